// The beam and the kick-off on their rare paths, through the agent's own
// think calls: scripted messages of a game, each thought twice as the
// cycle loop does. No physics answers the commands: a robot stays where
// the messages put it, and lies for as long as they say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "behavior/hfsm.h"
#include "motioninterface/naomove.h"
#include "motions/motion_type.h"
#include "perception/naoparse.h"
#include "skills/NaoBehavior.h"
#include "skills/skills_fixture.h"
#include "support/perception_scene.h"

namespace {

const char* const kUpright = "(ACC (n torso) (a 0.00 -0.00 9.81))";
const char* const kOnItsBack = "(ACC (n torso) (a 0.00 9.65 -1.79))";

// The last moment of a beam window: 3 s (the server's goal pause, or the
// match script's wait before a kick-off), less the 0.2 s of the beam's way.
const double kLastMoment = 2.8;

// When a robot still lying is beamed, messages `step` s apart: it takes
// the stand pose where it lies, beginning as late as that still ends by
// the last moment, and is beamed once it has: within the last message or
// two before the last moment (lying_beam give or take a message).
double lying_beam(double step = 0.02) { return kLastMoment - step; }

bool is_beam(const std::string& a) { return a.find("(beam ") != std::string::npos; }

// One answer and the motion state the think call left.
struct Answer {
    std::string text;
    bool kicking;
    bool fallen;
    bool standing_up;  // a stand-up motion under way
    bool turning;
    bool posing;           // taking the stand pose (settling)
    bool detecting_falls;  // the fall detection on
};

// The skills' agent fixture, fed whole messages through Think.
class KickOffThink : public skills_test::SkillsTest {
protected:
    const char* accel = kUpright;
    double message_step = 0.02;  // s of the server's clock between two messages
    bool game_clock_runs = true;

    void SetUp() override
    {
        SkillsTest::SetUp();
        scene.server_time = 200.0;
    }

    // A new agent: player unum of the team playing from the left at (x, y).
    void robot(int unum, double x, double y)
    {
        scene.unum = unum;
        scene.x = x;
        scene.y = y;
        restart();
    }
    void the_taker() { robot(1, -0.2, 0.1); }

    // The robot lies from its first messages, before the game state names
    // its team (no beam can go out until then): the fall is latched when
    // the beam's wait begins.
    void lying_before_the_team_is_named()
    {
        accel = kOnItsBack;
        const char* side = scene.team_side;
        scene.team_side = nullptr;
        message();
        message();
        ASSERT_TRUE(NaoParse::fall_down_detected);
        scene.team_side = side;
    }

    // Play on, the ball in view 3 m ahead and 1.5 m to the left.
    void ball_ahead_in_play()
    {
        scene.play_mode = "PlayOn";
        scene.ball = true;
        scene_local_to_field(scene, 3.0, 1.5, scene.ball_x, scene.ball_y);
    }

    // One server message, thought twice; then the clocks move on.
    std::vector<Answer> message()
    {
        const std::string m = scene_message(scene) + accel;
        std::vector<Answer> answers;
        for (int i = 0; i < 2; ++i) {
            std::string a = agent->Think(m);
            NaoMove& mv = *agent->move;
            answers.push_back({a, mv.kick, NaoParse::fall_down_detected,
                               mv.standup_back->IsActive() || mv.standup_front->IsActive(),
                               mv.rot && !mv.kick, mv.settling(), NaoParse::fall_down_detection_active});
        }
        clocks_on(message_step);
        return answers;
    }

    // The server's clock, the game's (when it runs) and the agent's own
    // move on by s: between two messages, or before one that comes late.
    void clocks_on(double s)
    {
        scene.server_time += s;
        if (game_clock_runs) scene.game_time += s;
        timeval& now = skills_test::fake_now();
        const long us = now.tv_usec + std::lround(s * 1e6);
        now.tv_sec += us / 1000000;
        now.tv_usec = us % 1000000;
    }

    void messages_for(double s)
    {
        for (double t0 = scene.server_time; scene.server_time < t0 + s - 1e-9;) message();
    }

    // Messages for at most s seconds until a beam goes out; the answer with
    // it and the server time of its message since the first (negative: no
    // beam).
    double until_beam(double s, Answer* beam = nullptr)
    {
        const double t0 = scene.server_time;
        while (scene.server_time < t0 + s - 1e-9) {
            const double t = scene.server_time;
            for (const Answer& a : message())
                if (is_beam(a.text)) {
                    if (beam) *beam = a;
                    return t - t0;
                }
        }
        return -1;
    }

    // Player 2 in play falls on its back just before a goal and lies on
    // (the accelerometer says so throughout): it is beamed lying, once it
    // has taken the stand pose; `beam` gets the answer with the beam.
    void lying_at_a_goal(int unum = 2, double x = -2.2, double y = 2.6)
    {
        robot(unum, x, y);
        ball_ahead_in_play();
        messages_for(0.2);
        accel = kOnItsBack;
        messages_for(0.3);
        scene.play_mode = "Goal_Right";
        scene.ball = false;
    }
    void beamed_lying_at_a_goal(Answer* beam = nullptr)
    {
        lying_at_a_goal();
        ASSERT_NEAR(until_beam(3.0, beam), lying_beam(), 0.03) << "no beam lying once in the stand pose";
    }
};

// A kick under way when the goal falls (begun 0.7 s before it; a kick
// lasts about 3.3 s) ends before the beam, which still goes out within the
// goal's pause: beamed mid-kick, the taker fell 0.24 s after its beam. A
// robot far from the spot waits for it too.
struct KickingCase {
    const char* name;
    int unum;
    double x, y;
};

void PrintTo(const KickingCase& c, std::ostream* os) { *os << c.name; }

class KickingAtTheGoal : public KickOffThink, public ::testing::WithParamInterface<KickingCase> {};

TEST_P(KickingAtTheGoal, TheBeamWaitsForTheKicksEnd)
{
    const KickingCase& c = GetParam();
    robot(c.unum, c.x, c.y);
    ball_ahead_in_play();
    message();
    agent->startKick();
    ASSERT_TRUE(agent->move->kick);
    messages_for(0.7);
    scene.play_mode = "Goal_Right";
    scene.ball = false;  // in the own goal, behind
    Answer beam;
    const double at = until_beam(3.0, &beam);
    ASSERT_GE(at, 0.0) << "no beam in the goal's pause";
    EXPECT_FALSE(beam.kicking) << "beamed " << at << " s after the goal";
    EXPECT_LE(at, kLastMoment + 0.03);
}

INSTANTIATE_TEST_SUITE_P(Table, KickingAtTheGoal,
                         ::testing::Values(KickingCase{"the_taker", 1, -0.2, 0.1},
                                           KickingCase{"a_team_mate", 2, -2.2, 2.6}),
                         [](const ::testing::TestParamInfo<KickingCase>& i) {
                             return std::string(i.param.name);
                         });

// Still lying near the window's end (it fell just before the goal, and
// again once up: the accelerometer says so throughout), the robot is
// beamed lying. Set upright by the server, it does not play its stand-up,
// nor start another. The server answers the beam two messages late, and
// the body lands a little later: the readings until then say it lies (four
// of them latched a fall).
TEST_F(KickOffThink, ARobotBeamedLyingEndsItsStandUp)
{
    Answer beam;
    ASSERT_NO_FATAL_FAILURE(beamed_lying_at_a_goal(&beam));
    message();
    message();
    accel = "(ACC (n torso) (a 0.00 0.00 0.40))";  // falling onto its feet
    messages_for(0.1);
    accel = kUpright;
    int standing_up = 0;  // think calls after the beam with a stand-up under way
    for (int k = 0; k < 50; ++k)
        for (const Answer& a : message()) standing_up += a.fallen || a.standing_up;
    EXPECT_FALSE(beam.fallen);
    EXPECT_FALSE(beam.standing_up);
    EXPECT_EQ(standing_up, 0);
}

// The speed an answer commands to one effector ("lle4"); NaN when none.
double speed_of(const std::string& answer, const std::string& effector)
{
    const std::string key = "(" + effector + " ";
    const std::size_t at = answer.rfind(key);
    return at == std::string::npos ? std::nan("") : std::atof(answer.c_str() + at + key.size());
}

// Still lying in the window's last second, with the joints where the
// stand-up left them (the messages keep the legs at zero, far from the
// stand pose's bent knees), the robot ends its stand-up and takes the stand
// pose where it lies: set upright by the beam in any other pose it dropped
// onto its folded legs and fell again, or slid into the ball. Hip pitch,
// knee and ankle pitch are driven towards the pose (in the simulator's
// senses: knees negative, hips and ankles positive) in every answer from
// the second on until the beam; no stand-up runs meanwhile, nor after the beam.
TEST_F(KickOffThink, ARobotStillLyingTakesTheStandPoseBeforeItsBeam)
{
    lying_at_a_goal();
    messages_for(kLastMoment - 1.0);  // before its settling begins
    ASSERT_TRUE(NaoParse::fall_down_detected);
    int posing = 0;  // answers with the stand pose's speeds
    bool beamed = false;
    for (int k = 0; k < 60 && !beamed; ++k) {
        for (const Answer& a : message()) {
            SCOPED_TRACE(posing);
            if (posing == 0 && !a.posing) continue;  // not begun yet
            ASSERT_FALSE(a.standing_up || a.fallen);
            beamed = beamed || is_beam(a.text);
            // The first set-point is where the joints read.
            if (!a.posing || ++posing == 1) continue;
            for (const char* leg : {"l", "r"}) {
                EXPECT_GT(speed_of(a.text, std::string(leg) + "le3"), 0.0) << a.text;
                EXPECT_LT(speed_of(a.text, std::string(leg) + "le4"), 0.0) << a.text;
                EXPECT_GT(speed_of(a.text, std::string(leg) + "le5"), 0.0) << a.text;
            }
        }
    }
    ASSERT_TRUE(beamed);
    EXPECT_GE(posing, NaoMove::settle_stretch * 15 * 2 - 1);
    accel = kUpright;
    for (int k = 0; k < 50; ++k)
        for (const Answer& a : message()) ASSERT_FALSE(a.standing_up || a.fallen);
}

// The kick-off taker down at the goal lands 0.3 m farther behind the ball
// than its place, even in the stand pose: landing from lying it slid 0.07 m
// towards the ball and pushed it with its foot. (Here it sits up, its
// torso upright, before it takes the stand pose.)
TEST_F(KickOffThink, TheTakerBeamedDownLandsFartherBehindTheBall)
{
    lying_at_a_goal(1, -0.2, 0.1);
    messages_for(1.0);
    accel = kUpright;
    Answer beam;
    ASSERT_NEAR(until_beam(2.0, &beam), lying_beam() - 1.0, 0.03);
    EXPECT_NE(beam.text.find("(beam -0.5 0.1 0.0)"), std::string::npos) << beam.text;
}

// A robot that falls around the goal and gets up again: a stand-up that
// ends before the window's last moment is played to its end, and the robot
// beamed standing; one that would not takes the stand pose where the robot
// is in the window's last second, whether its torso is up or not, and the
// robot is beamed once it has. (With no physics here the stand-up from the
// back plays for 3.44 s, its first pose held the longest, and the torso is
// upright from `upright_at`.) The stand-up is timed by the server's step
// between messages: one message that comes late (a server behind real time
// runs several cycles for it) does not make a stand-up that ends in time
// look too long (the robot gave it up, took the stand pose lying and the
// taker was beamed 0.3 m farther back); a server steadily behind stretches
// it, and the robot settles.
struct StandingUpCase {
    const char* name;
    int unum;
    double x, y;
    double step;        // s between two messages
    double late;        // s the message 1 s after the goal comes late
    double lying_at;    // s after the goal at which the readings say it lies (negative: before)
    double upright_at;  // s after the goal from which they say its torso is upright
    bool settles;
    double beam_at;  // s after the goal
    const char* place;
};

void PrintTo(const StandingUpCase& c, std::ostream* os) { *os << c.name; }

class StandingUpAtTheGoal : public KickOffThink, public ::testing::WithParamInterface<StandingUpCase> {};

TEST_P(StandingUpAtTheGoal, IsBeamedStandingOrInTheStandPose)
{
    const StandingUpCase& c = GetParam();
    robot(c.unum, c.x, c.y);
    message_step = c.step;
    ball_ahead_in_play();
    messages_for(0.6 + std::min(c.lying_at, 0.0));
    accel = kOnItsBack;
    messages_for(-std::min(c.lying_at, 0.0));
    scene.play_mode = "Goal_Right";
    scene.ball = false;
    const double goal = scene.server_time;
    bool settled = false, late = c.late > 0;
    Answer beam{};
    double at = -1;
    while (at < 0 && scene.server_time < goal + 3.0) {
        if (late && scene.server_time >= goal + 1.0 - 1e-9) {
            clocks_on(c.late);
            late = false;
        }
        const double t = scene.server_time - goal;
        if (t >= c.lying_at - 1e-9 && t < c.upright_at - 1e-9) accel = kOnItsBack;
        if (t >= c.upright_at - 1e-9) accel = kUpright;
        for (const Answer& a : message()) {
            settled = settled || agent->move->settling();
            if (at < 0 && is_beam(a.text)) {
                beam = a;
                at = t;
            }
        }
    }
    EXPECT_EQ(settled, c.settles);
    EXPECT_NEAR(at, c.beam_at, c.step + 0.01);
    EXPECT_FALSE(beam.standing_up);
    EXPECT_NE(beam.text.find(c.place), std::string::npos) << beam.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StandingUpAtTheGoal,
    ::testing::Values(StandingUpCase{"up_before_the_last_moment", 2, -2.2, 2.6, 0.02, 0, -1.2, 1.2, false,
                                     2.26, "(beam -2.2 2.6 0.0)"},
                      StandingUpCase{"up_too_late", 2, -2.2, 2.6, 0.02, 0, 1.0, 1.6, true, lying_beam(),
                                     "(beam -2.2 2.6 0.0)"},
                      // the kick-off taker beams once it has taken the crouch
                      StandingUpCase{"the_taker_up_in_time", 1, -0.2, 0.1, 0.02, 0, -1.2, 1.2, false, 2.58,
                                     "(beam -0.2 0.1 0.0)"},
                      // one message late by 0.04, 0.06 or 0.10 s: all is as without it,
                      // that much later
                      StandingUpCase{"the_taker_one_message_4cs_late", 1, -0.2, 0.1, 0.02, 0.04, -1.2, 1.2,
                                     false, 2.62, "(beam -0.2 0.1 0.0)"},
                      StandingUpCase{"one_message_6cs_late", 2, -2.2, 2.6, 0.02, 0.06, -1.2, 1.2, false, 2.32,
                                     "(beam -2.2 2.6 0.0)"},
                      StandingUpCase{"the_taker_one_message_10cs_late", 1, -0.2, 0.1, 0.02, 0.10, -1.2, 1.2,
                                     false, 2.68, "(beam -0.2 0.1 0.0)"},
                      // a server steadily behind: every step 0.04 or 0.06 s, the stand-up
                      // takes two or three times as long, and the robot settles (at
                      // 0.06 s the stand pose outlasts the window: it is beamed mid-way at
                      // the last moment)
                      StandingUpCase{"the_taker_every_step_4cs", 1, -0.2, 0.1, 0.04, 0, -1.2, 1.2, true,
                                     lying_beam(0.04), "(beam -0.5 0.1 0.0)"},
                      StandingUpCase{"every_step_6cs", 2, -2.2, 2.6, 0.06, 0, -1.2, 1.2, true, kLastMoment,
                                     "(beam -2.2 2.6 0.0)"}),
    [](const ::testing::TestParamInfo<StandingUpCase>& i) { return std::string(i.param.name); });

// What a beam compares with the window's time left: the time a robot
// lying on its back needs to stand, on the server's clock, from the moment
// its fall is seen. With no physics here the back stand-up holds its first
// pose for the whole of its hold (0.6 s at the normal rate: left out, a
// stand-up of 3.44 s was told as 2.84 s); messages farther apart stretch
// it on the server's clock (each message is thought twice, a sample a
// think call).
class TimeToStand : public KickOffThink, public ::testing::WithParamInterface<double> {};

TEST_P(TimeToStand, IsTheServerTimeTheBackStandUpTakes)
{
    message_step = GetParam();
    robot(2, -2.2, 2.6);
    ball_ahead_in_play();
    messages_for(0.2);
    accel = kOnItsBack;
    double told = -1, seen = 0;
    for (int k = 0; k < 400 && told < 0; ++k) {
        message();
        if (NaoParse::fall_down_detected) {
            seen = scene.server_time;
            told = agent->fsm->server_seconds(agent->move->calls_to_stand());
        }
    }
    ASSERT_GT(told, 0.0);
    double stood = -1;
    for (int k = 0; k < 1000 && stood < 0; ++k) {
        const double t = scene.server_time;
        for (const Answer& a : message())
            if (!a.fallen && stood < 0) stood = t;
    }
    ASSERT_GT(stood, 0.0);
    EXPECT_NEAR(told, stood - seen, message_step + 1e-6);
    EXPECT_GT(stood - seen, 3.4 * message_step / 0.02);
}

INSTANTIATE_TEST_SUITE_P(Table, TimeToStand, ::testing::Values(0.02, 0.04, 0.06),
                         [](const ::testing::TestParamInfo<double>& i) {
                             return "step_" + std::to_string(std::lround(i.param * 100)) + "cs";
                         });

// A kick-in that nobody took, as the real server's messages to the kick-off
// taker showed it (the mode's first message at 6.54 s, the drop's play on
// at 21.52 s: 14.98 s; kept whole around both, one in 25 between): the
// server dropped the ball, nobody touched it, so nobody waits for a second
// touch. The same messages with the play on 14.6 s into the mode are a
// touch: the robot's team took the kick-in.
struct RecordedRestart {
    const char* name;
    double play_on_after;  // s into the mode at which the play on comes; 0: as recorded
    bool touched;
};

void PrintTo(const RecordedRestart& c, std::ostream* os) { *os << c.name; }

class RecordedKickIn : public KickOffThink, public ::testing::WithParamInterface<RecordedRestart> {};

TEST_P(RecordedKickIn, IsATouchOnlyBeforeTheDrop)
{
    const RecordedRestart& c = GetParam();
    robot(1, -0.2, 0.1);
    std::ifstream in(BREVANE_SOURCE_DIR "/tests/data/capture/kick_in_dropped.txt");
    ASSERT_TRUE(in.good());
    const std::regex game_state(R"(\(t ([0-9.]+)\) \(pm (\w+)\))");
    double mode_start = -1;
    std::string line;
    bool played_on = false;
    while (!played_on && std::getline(in, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, game_state)) << line.substr(0, 80);
        const double t = std::atof(m[1].str().c_str());
        if (m[2] == "KickIn_Left" && mode_start < 0) mode_start = t;
        if (c.play_on_after > 0 && mode_start >= 0 && t >= mode_start + c.play_on_after)
            line = std::regex_replace(line, std::regex(R"(\(pm KickIn_Left\))"), "(pm PlayOn)");
        played_on = mode_start >= 0 && line.find("(pm PlayOn)") != std::string::npos;
        for (int k = 0; k < agent->sub_steps; ++k) agent->Think(line);
    }
    ASSERT_TRUE(played_on);
    EXPECT_EQ(agent->kick_off_state.pending, c.touched);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordedKickIn,
                         ::testing::Values(RecordedRestart{"dropped_as_recorded", 0, false},
                                           RecordedRestart{"touched_at_14_6_s", 14.55, true}),
                         [](const ::testing::TestParamInfo<RecordedRestart>& i) {
                             return std::string(i.param.name);
                         });

// Before a kick-off the game clock stands still; the beam's wait is
// counted on the server's clock, however many messages come in that time
// (a server behind real time runs several cycles between two messages).
// A robot still lying takes the stand pose where it lies, which lasts a
// number of think calls, so more of the server's clock the farther apart
// the messages come: it begins in time for the pose to end by the window's
// last moment, and the robot is beamed in the stand pose, not mid-way
// (whose rest, played upright, left it settled for the next window). Once
// it has landed the fall detection is on, and nothing of the settling is
// left.
class MessagesApart : public KickOffThink, public ::testing::WithParamInterface<double> {};

TEST_P(MessagesApart, ARobotLyingBeforeAKickOffIsBeamedInTheStandPose)
{
    message_step = GetParam();
    game_clock_runs = false;
    scene.play_mode = "BeforeKickOff";
    scene.game_time = 0;
    robot(2, -2.2, 2.6);
    lying_before_the_team_is_named();  // it never stands up in time
    bool posed = false;
    Answer beam{};
    double at = -1;
    for (const double t0 = scene.server_time; at < 0 && scene.server_time < t0 + 3.0 - 1e-9;) {
        const double t = scene.server_time - t0;
        for (const Answer& a : message()) {
            posed = posed || a.posing;
            if (at < 0 && is_beam(a.text)) {
                beam = a;
                at = t;
            }
        }
    }
    EXPECT_TRUE(posed);
    EXPECT_NEAR(at, lying_beam(message_step), message_step + 1e-6);
    EXPECT_FALSE(beam.posing) << "beamed mid-way through the stand pose";
    accel = kUpright;
    bool posing_after = false;
    Answer last{};
    for (double t0 = scene.server_time; scene.server_time < t0 + 1.0 - 1e-9;)
        for (const Answer& a : message()) {
            posing_after = posing_after || a.posing;
            last = a;
        }
    EXPECT_FALSE(posing_after);
    EXPECT_TRUE(last.detecting_falls);
}

INSTANTIATE_TEST_SUITE_P(Table, MessagesApart, ::testing::Values(0.02, 0.04, 0.06),
                         [](const ::testing::TestParamInfo<double>& i) {
                             return "step_" + std::to_string(std::lround(i.param * 100)) + "cs";
                         });

// A robot lying at a goal, its stand-up begun 1.2 s before it ended again
// lying (the stand-up failed), is seen fallen again late in the window and
// starts the stand pose too late to end it: it is beamed mid-way at the
// last moment and ends the pose upright. Nothing of it is left for the next
// goal: there a robot lying waits for its beam, or settles, as at the first
// (it was beamed at once, 0.02 s after the goal, and played its stand-up
// upright), and the kick-off taker standing is beamed to its own place
// (it was beamed 0.3 m behind it, as if down).
struct SecondGoalCase {
    const char* name;
    int unum;
    double x, y;
    bool lying;
    double beam_at;  // s after the second goal
    double give;     // s either way
    const char* place;
};

void PrintTo(const SecondGoalCase& c, std::ostream* os) { *os << c.name; }

class AfterABeamMidSettling : public KickOffThink, public ::testing::WithParamInterface<SecondGoalCase> {};

TEST_P(AfterABeamMidSettling, TheNextGoalIsAsTheFirst)
{
    const SecondGoalCase& c = GetParam();
    robot(c.unum, c.x, c.y);
    ball_ahead_in_play();
    messages_for(0.4);
    accel = kOnItsBack;
    messages_for(1.2);
    double goal = scene.game_time;
    scene.play_mode = "Goal_Right";
    scene.ball = false;
    Answer beam{};
    const double first = until_beam(3.0, &beam);
    ASSERT_NEAR(first, kLastMoment, 0.03);
    ASSERT_TRUE(beam.posing) << "not beamed mid-way through the stand pose";
    // The server sets it upright two messages late; it falls onto its feet.
    messages_for(0.04);
    accel = "(ACC (n torso) (a 0.00 0.00 0.40))";
    messages_for(0.1);
    accel = kUpright;
    while (scene.game_time < goal + 3.0 - 1e-9) message();
    scene.play_mode = "KickOff_Left";
    scene.ball = true;
    scene.ball_x = scene.ball_y = 0;
    messages_for(0.5);
    ball_ahead_in_play();
    messages_for(3.0);
    if (c.lying) {
        accel = kOnItsBack;
        messages_for(0.3);
    }
    goal = scene.game_time;
    scene.play_mode = "Goal_Right";
    scene.ball = false;
    const double second = until_beam(3.0, &beam);
    EXPECT_NEAR(second, c.beam_at, c.give);
    EXPECT_NE(beam.text.find(c.place), std::string::npos) << beam.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AfterABeamMidSettling,
    ::testing::Values(SecondGoalCase{"lying", 2, -2.2, 2.6, true, lying_beam(), 0.03, "(beam -2.2 2.6 0.0)"},
                      SecondGoalCase{"the_taker_lying", 1, -0.2, 0.1, true, lying_beam(), 0.03,
                                     "(beam -0.5 0.1 0.0)"},
                      // once it has taken the stand pose's crouch
                      SecondGoalCase{"the_taker_standing", 1, -0.2, 0.1, false, hfsm::CROUCH_TIME / 2,
                                     hfsm::CROUCH_TIME / 2, "(beam -0.2 0.1 0.0)"}),
    [](const ::testing::TestParamInfo<SecondGoalCase>& i) { return std::string(i.param.name); });

// A window that ends without a beam after the robot lying began to take the
// stand pose for it (a kick-off 2.3 s into the window): the fall detection
// it had off is on again. A fall in play is seen and stood up from, and the
// next window (the second half) waits for the robot lying as the first did
// (left settled, it was beamed at once; the fall detection off, it lay for
// the rest of the half).
TEST_F(KickOffThink, AWindowEndedWhileSettlingLeavesTheFallDetectionOn)
{
    game_clock_runs = false;
    scene.play_mode = "BeforeKickOff";
    scene.game_time = 0;
    robot(2, -2.2, 2.6);
    lying_before_the_team_is_named();
    bool posed = false;
    for (double t0 = scene.server_time; scene.server_time < t0 + 2.3 - 1e-9;)
        for (const Answer& a : message()) {
            ASSERT_FALSE(is_beam(a.text));
            posed = posed || a.posing;
        }
    ASSERT_TRUE(posed);
    game_clock_runs = true;
    accel = kUpright;
    scene.play_mode = "KickOff_Left";
    messages_for(0.1);
    ball_ahead_in_play();
    messages_for(2.0);
    EXPECT_TRUE(NaoParse::fall_down_detection_active);
    accel = kOnItsBack;
    bool fallen = false, standing_up = false;
    for (int k = 0; k < 50; ++k)
        for (const Answer& a : message()) {
            fallen = fallen || a.fallen;
            standing_up = standing_up || a.standing_up;
        }
    EXPECT_TRUE(fallen);
    EXPECT_TRUE(standing_up);
    accel = kUpright;
    messages_for(4.0);
    game_clock_runs = false;
    scene.play_mode = "BeforeKickOff";
    accel = kOnItsBack;
    EXPECT_NEAR(until_beam(3.0), lying_beam(), 0.05);
}

// A window that ends without a beam (the kick-off came while the robot
// still lay) leaves the next window its whole wait: at the second half the
// robot lying again is beamed in its last second, not before.
TEST_F(KickOffThink, AWindowEndedWithoutABeamLeavesTheNextOneItsWholeWait)
{
    game_clock_runs = false;
    scene.play_mode = "BeforeKickOff";
    scene.game_time = 0;
    robot(2, -2.2, 2.6);
    lying_before_the_team_is_named();
    ASSERT_LT(until_beam(1.5), 0.0);
    game_clock_runs = true;
    scene.play_mode = "KickOff_Left";
    ASSERT_LT(until_beam(1.0), 0.0);
    scene.play_mode = "PlayOn";
    ASSERT_LT(until_beam(1.0), 0.0);
    game_clock_runs = false;
    scene.play_mode = "BeforeKickOff";
    EXPECT_NEAR(until_beam(3.0), lying_beam(), 0.05);
}

// After a goal the server puts the ball on the spot only at the kick-off,
// out of the taker's view below it. The taker waits for the head to find
// it only while the head can turn to the spot: a taker that stood up facing
// away turns to look for the ball at once.
struct FacingCase {
    const char* name;
    double heading;  // rad, the taker's (the spot's bearing beside each case)
    bool turns;
};

void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }

class TakerAfterAGoal : public KickOffThink, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(TakerAfterAGoal, WaitsForTheBallOnTheSpotOnlyWhenTheHeadCanTurnThere)
{
    const FacingCase& c = GetParam();
    the_taker();
    ball_ahead_in_play();
    messages_for(0.5);
    scene.play_mode = "Goal_Right";
    scene.ball = false;
    ASSERT_GE(until_beam(3.0), 0.0);
    scene.heading = c.heading;
    while (scene.game_time < 13.5 - 1e-9) message();  // the goal's pause of 3 s
    scene.play_mode = "KickOff_Left";
    bool turned = false;
    for (int k = 0; k < 50; ++k)
        for (const Answer& a : message()) turned = turned || a.turning;
    EXPECT_EQ(turned, c.turns);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TakerAfterAGoal,
    ::testing::Values(FacingCase{"facing_the_spot", 0.0, false},             // 27 degrees
                      FacingCase{"the_spot_to_its_left", -M_PI / 2, false},  // 63 degrees
                      FacingCase{"facing_away", M_PI, true}),                // 153 degrees
    [](const ::testing::TestParamInfo<FacingCase>& i) { return std::string(i.param.name); });

}  // namespace
