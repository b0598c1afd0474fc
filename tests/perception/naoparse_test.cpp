/*
 * Exercises NaoParse, which turns the simulation server's parenthesised messages into joint
 * angles, game state, fall flags, a vision record and heard ball positions. Each test gets a fresh
 * fixture whose constructor resets the class's static state before Init. Joint angles, fall flags
 * and the acceleration history are static, so without that reset they would carry over from one
 * test to the next. Tests pass Parse hand-written or recorded messages with an integer second
 * argument. They then check public fields, static flags, and what was written to stderr or stdout.
 * Recorded traffic is loaded through read_data_lines.
 */
#include "perception/naoparse.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Shared fixture: one parser named "Probe", the team name that the vision and hearing tests use
// for their own side.
class NaoParseTest : public ::testing::Test {
protected:
    // The name given here is the team the parser counts as its own: players of "Probe" become
    // teammates, and only "Probe" hear messages are taken.
    NaoParseTest() : p("Probe")
    {
        // Must come before Init: static angles, fall flags, the fall-detection switch and the
        // acceleration history would otherwise keep values from an earlier test.
        NaoParse::reset_static_state();
        // Without Init, Parse does nothing (see NothingHappensBeforeInit), so every test relies on
        // this call.
        p.Init();
    }
    NaoParse p;
};

// ---------------------------------------------------------------- tables

TEST_F(NaoParseTest, JointTablesFollowEffectorOrder)
{
    // Perceptor names in joint id order: the index into this array is the id the map must return.
    const char* perceptors[22] = {"hj1",  "hj2",  "llj1", "rlj1", "llj2", "rlj2", "llj3", "rlj3",
                                  "llj4", "rlj4", "llj5", "rlj5", "llj6", "rlj6", "laj1", "raj1",
                                  "laj2", "raj2", "laj3", "raj3", "laj4", "raj4"};
    // Exactly 22 entries, so no perceptor is mapped twice or left out.
    ASSERT_EQ(p.mJointIDMap.size(), 22u);
    for (int id = 0; id < 22; ++id) {
        std::string per = perceptors[id];
        EXPECT_EQ(p.mJointIDMap.at(per), id) << per;
        // The effector name is the perceptor name with 'j' turned into 'e'.
        std::string eff = per;
        // Every name here contains a 'j', so find never returns npos; for example "llj3" becomes
        // "lle3".
        eff[eff.find('j')] = 'e';
        EXPECT_EQ(NaoParse::joint_to_str[id], eff) << id;
        // Ids 6 to 11 (the third to fifth leg joints of both sides) and ids 14 and 15 (the first
        // arm joints) are the only inverted ones.
        bool inverted = (id >= 6 && id <= 11) || id == 14 || id == 15;
        EXPECT_EQ(NaoParse::inverted_joint[id], inverted) << id;
    }
    // Pins a few enumerators to the table's positions, so a reordered enum fails here rather than
    // in motion code.
    EXPECT_EQ(NaoParse::JID_HEAD_1, 0);
    EXPECT_EQ(NaoParse::JID_RLEG_6, 13);
    EXPECT_EQ(NaoParse::JID_RARM_4, 21);
}

TEST_F(NaoParseTest, LandmarksSitOnTheFieldBorder)
{
    // A 30 by 20 field, so its border lies at x = ±15 and y = ±10, the coordinates the flags are
    // checked against below.
    EXPECT_DOUBLE_EQ(NaoParse::DIM_FIELD_LENGTH, 30.0);
    EXPECT_DOUBLE_EQ(NaoParse::DIM_FIELD_WIDTH, 20.0);
    // Index 0 ("B") sits at the origin; indexes 1 to 4 are the corner flags at (±15, ±10), and 5
    // to 8 the goal posts at x = ±15.
    const double x[9] = {0, -15, -15, 15, 15, -15, -15, 15, 15};
    // The server's posts: its goals are 2.1 m wide.
    const double y[9] = {0, 10, -10, 10, -10, 1.05, -1.05, 1.05, -1.05};
    for (int i = 0; i < 9; ++i) {
        EXPECT_DOUBLE_EQ(NaoParse::vo_x_coord[i], x[i]) << i;
        EXPECT_DOUBLE_EQ(NaoParse::vo_y_coord[i], y[i]) << i;
    }
    // Object names map to the same indexes as the coordinate tables above.
    const char* names[] = {"B", "F1L", "F2L", "F1R", "F2R", "G1L", "G2L", "G1R", "G2R"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(p.mVisionObjectMap.at(names[i]), i);
    // "L" and "P" take 10 and 11; with 11 entries in all, no name maps to 9.
    EXPECT_EQ(p.mVisionObjectMap.at("L"), 10);
    EXPECT_EQ(p.mVisionObjectMap.at("P"), 11);
    EXPECT_EQ(p.mVisionObjectMap.size(), 11u);
}

TEST_F(NaoParseTest, StartsInADefinedState)
{
    // Built without Init, to see the constructor's defaults on their own.
    NaoParse fresh("X");
    // The constructor's play mode, 17, is also the value an unknown play-mode text leads back to
    // (see UnknownPlayModeTexts).
    EXPECT_EQ(fresh.play_mode, 17);
    EXPECT_EQ(fresh.unum, -1);
    EXPECT_EQ(fresh.side, 0);
    EXPECT_DOUBLE_EQ(fresh.game_time, -1.0);
    EXPECT_FALSE(fresh.hear_active);
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(fresh.nv.seen[i]);
    EXPECT_EQ(fresh.nv.nb_player, 0);
    EXPECT_EQ(fresh.nv.nb_line, 0);
    // A static flag; it reads true here because the fixture's reset ran first.
    EXPECT_TRUE(NaoParse::fall_down_detection_active);
    fresh.Init();
    // Init moves game_time from -1 to 0 and creates the parser object that Parse needs.
    EXPECT_DOUBLE_EQ(fresh.game_time, 0.0);
    EXPECT_TRUE(fresh.parser != nullptr);
}

// ---------------------------------------------------------------- joints

TEST_F(NaoParseTest, StoresHingeJointAnglesInDegrees)
{
    // Angles are stored in degrees as read; radians come from the getter, where 180 degrees gives
    // exactly 3.1415926.
    p.Parse("(HJ (n llj3) (ax -12.5))(HJ (n raj4) (ax 180))", 0);
    EXPECT_FLOAT_EQ(NaoParse::GetJointAngleDeg(NaoParse::JID_LLEG_3), -12.5f);
    EXPECT_DOUBLE_EQ(NaoParse::GetJointAngleRad(NaoParse::JID_RARM_4), 3.1415926);
    // A joint with no reading since the reset reads 0.
    EXPECT_DOUBLE_EQ(NaoParse::GetJointAngleDeg(NaoParse::JID_HEAD_1), 0.0);  // never perceived
}

TEST_F(NaoParseTest, SkipsUnknownJointsAndUnreadableAngles)
{
    // Sets a known value that the broken predicates below must not overwrite.
    p.Parse("(HJ (n hj1) (ax 10))", 0);
    testing::internal::CaptureStderr();
    // Five broken predicates: an unknown name, a NaN angle, an infinite angle, a missing angle and
    // a missing name.
    p.Parse("(HJ (n xyz) (ax 5))(HJ (n hj1) (ax nan))(HJ (n hj1) (ax inf))(HJ (n hj1))(HJ (ax 7))", 0);
    std::string err = testing::internal::GetCapturedStderr();
    // The unknown name and the missing one: one line for the message.
    EXPECT_EQ(err, "(NaoBehavior) unknown joint id! (2 in this message)\n");
    // None of the NaN, infinite or missing angles reached the stored value: it is still the 10 set
    // above.
    EXPECT_DOUBLE_EQ(NaoParse::GetJointAngleDeg(NaoParse::JID_HEAD_1), 10.0);
}

TEST_F(NaoParseTest, ReadsUniversalJointsWhenBothAnglesArePresent)
{
    testing::internal::CaptureStderr();
    // One complete universal joint, one missing ax2, and one with an unknown name.
    p.Parse("(UJ (n llj1) (ax1 1.5) (ax2 -2.5))(UJ (n rlj1) (ax1 3))(UJ (n foo) (ax1 1) (ax2 2))", 0);
    std::string err = testing::internal::GetCapturedStderr();
    // Only a predicate with a known name and both angles gets an entry; the partial one is not
    // stored with a single angle.
    ASSERT_EQ(p.mUniversalJointSenseMap.count(NaoParse::JID_LLEG_1), 1u);
    EXPECT_FLOAT_EQ(p.mUniversalJointSenseMap[NaoParse::JID_LLEG_1].angle1, 1.5f);
    EXPECT_FLOAT_EQ(p.mUniversalJointSenseMap[NaoParse::JID_LLEG_1].angle2, -2.5f);
    EXPECT_EQ(p.mUniversalJointSenseMap.count(NaoParse::JID_RLEG_1), 0u);
    // With a single occurrence in the message, the report has no count suffix, unlike the "(2 in
    // this message)" form above.
    EXPECT_NE(err.find("(NaoBehavior) could not parse universal joint angle2!\n"), std::string::npos);
    EXPECT_NE(err.find("(NaoBehavior) unknown joint id!\n"), std::string::npos);
}

// ------------------------------------------------------------ game state

TEST_F(NaoParseTest, GameStateWithoutUnumKeepsUnumAndSide)
{
    // With unum present, "right" gives side -1.
    p.Parse("(GS (unum 7) (team right) (t 1.00) (pm BeforeKickOff))", 0);
    // No unum here, so unum and side keep 7 and -1, while time and play mode are still read.
    p.Parse("(GS (t 5.00) (pm PlayOn))", 0);
    EXPECT_EQ(p.unum, 7);
    EXPECT_EQ(p.side, -1);
    EXPECT_DOUBLE_EQ(p.game_time, 5.0);
    // PlayOn is code 3, its index in the PlayModeTable list.
    EXPECT_EQ(p.play_mode, 3);
}

TEST_F(NaoParseTest, GameStateWithoutTimeKeepsThePlayMode)
{
    // No time in the message: the play mode text is not applied, yet unum and team still are.
    p.Parse("(GS (unum 3) (team left) (pm PlayOn))", 0);
    EXPECT_EQ(p.unum, 3);
    EXPECT_EQ(p.side, 1);
    // Still the constructor's 17, not PlayOn's 3.
    EXPECT_EQ(p.play_mode, 17);
}

TEST_F(NaoParseTest, TeamIsReadOnlyWithUnum)
{
    // A team without unum is not read at all.
    p.Parse("(GS (team left) (t 1) (pm PlayOn))", 0);
    EXPECT_EQ(p.side, 0);
    // An unrecognised team text leaves side at 0.
    p.Parse("(GS (unum 2) (team middle) (t 1) (pm PlayOn))", 0);
    EXPECT_EQ(p.side, 0);
}

TEST_F(NaoParseTest, PlayModeTable)
{
    // Play-mode texts in code order: each text's index is the code it must map to, including the
    // mixed-case spellings.
    const char* modes[] = {"BeforeKickOff",  "KickOff_Left",    "KickOff_Right",    "PlayOn",
                           "KickIn_Left",    "KickIn_Right",    "corner_kick_left", "corner_kick_right",
                           "goal_kick_left", "goal_kick_right", "offside_left",     "offside_right",
                           "GameOver",       "Goal_Left",       "Goal_Right",       "free_kick_left",
                           "free_kick_right"};
    for (int code = 0; code < 17; ++code) {
        // Each message carries a time, without which the mode would be ignored (see
        // GameStateWithoutTimeKeepsThePlayMode).
        p.Parse(std::string("(GS (t 1.0) (pm ") + modes[code] + "))", 0);
        EXPECT_EQ(p.play_mode, code) << modes[code];
    }
}

TEST_F(NaoParseTest, UnknownPlayModeTexts)
{
    p.Parse("(GS (t 1.0) (pm PlayOn))", 0);
    testing::internal::CaptureStderr();
    // Texts that match none of the table's spellings: the mode stays 3 and nothing is printed.
    p.Parse("(GS (t 1.0) (pm playon))(GS (t 1.0) (pm KICKOFF_LEFT))", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(p.play_mode, 3);
    testing::internal::CaptureStderr();
    // Only the text "unknown" is both reported and mapped back to 17.
    p.Parse("(GS (t 1.0) (pm unknown))", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "unknown gamestate ?\n");
    EXPECT_EQ(p.play_mode, 17);
}

TEST_F(NaoParseTest, RealServerGameStateKeepsUnumAndTeamFromTheThirdMessage)
{
    // Six or more recorded lines from before kick-off.
    std::vector<std::string> lines = read_data_lines("server_before_kickoff.txt");
    ASSERT_GE(lines.size(), 6u);
    // The first two messages set the play mode (0, BeforeKickOff) but carry no unum or team.
    for (int i = 0; i < 2; ++i) p.Parse(lines[i], i);
    EXPECT_EQ(p.unum, -1);
    EXPECT_EQ(p.side, 0);
    EXPECT_EQ(p.play_mode, 0);
    // From the third message on, unum 1 and side left arrive.
    for (size_t i = 2; i < lines.size(); ++i) p.Parse(lines[i], static_cast<int>(i));
    EXPECT_EQ(p.unum, 1);
    EXPECT_EQ(p.side, 1);
    EXPECT_EQ(p.play_mode, 0);
}

TEST_F(NaoParseTest, RealServerKickOffThenPlayOn)
{
    std::vector<std::string> lines = read_data_lines("server_play_on.txt");
    ASSERT_GE(lines.size(), 20u);
    // The first message already reports KickOff_Left (code 1) at 0.02 s.
    p.Parse(lines[0], 0);
    EXPECT_EQ(p.play_mode, 1);
    EXPECT_NEAR(p.game_time, 0.02, 1e-9);
    // Feeding every line, the first included again, ends in PlayOn with the clock past half a
    // second.
    for (const std::string& l : lines) p.Parse(l, 0);
    EXPECT_EQ(p.play_mode, 3);
    EXPECT_GT(p.game_time, 0.5);
}

// The server's clock steps by its cycle between two messages, or by more
// when it runs behind real time; a message thought again, or one without
// a time, changes nothing, and until two have told their time the step is
// the server's cycle.
TEST_F(NaoParseTest, MessageStepIsTheServersClockBetweenTwoMessages)
{
    // Before any "(time (now ...))" has been read, the step holds the server cycle, 0.02 s.
    EXPECT_DOUBLE_EQ(p.message_step, 0.02);
    // One time alone cannot give a difference.
    p.Parse("(time (now 200.00))(GS (t 0.00) (pm BeforeKickOff))", 0);
    EXPECT_DOUBLE_EQ(p.message_step, 0.02);
    const std::string m = "(time (now 200.06))(GS (t 0.00) (pm BeforeKickOff))";
    // 200.06 - 200.00 = 0.06 s.
    p.Parse(m, 1);
    EXPECT_NEAR(p.message_step, 0.06, 1e-9);
    // The same message parsed again gives no second step of zero.
    p.Parse(m, 2);
    EXPECT_NEAR(p.message_step, 0.06, 1e-9);
    // A message without a time changes neither the step nor the last time seen.
    p.Parse("(GS (t 0.00) (pm BeforeKickOff))", 3);
    // The step is measured from the last time seen, 200.06, not from the message without a time:
    // 200.10 - 200.06 = 0.04.
    p.Parse("(time (now 200.10))(GS (t 0.00) (pm BeforeKickOff))", 4);
    EXPECT_NEAR(p.message_step, 0.04, 1e-9);
    EXPECT_NEAR(p.server_time, 200.10, 1e-9);
}

// The steady step of the server's clock: the median of the last eight
// steps (of those told until then). A few late messages among eight leave
// it; a server steadily behind moves it; one alternating two steps is told
// between them.
struct StepCase {
    const char* name;
    std::vector<double> steps;  // s between successive messages
    double expected;
};

TEST_F(NaoParseTest, ServerStepIsTheMedianOfTheLastSteps)
{
    // Worked cases: "three_late_of_eight" sorts to five 0.02s, two 0.06s and a 0.08, so the median
    // is 0.02. In "alternating" the last eight steps hold four 0.02s and four 0.06s, and the
    // median is their middle pair's mean, 0.04. In "steadily_behind" the first step has left the
    // window, leaving three 0.02s and five 0.04s.
    const StepCase cases[] = {
        {"none_told", {}, 0.02},
        {"the_first_one", {0.06}, 0.06},
        {"one_late_in_play", {0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.10}, 0.02},
        {"three_late_of_eight", {0.02, 0.06, 0.02, 0.02, 0.08, 0.02, 0.02, 0.06}, 0.02},
        {"steadily_behind", {0.02, 0.02, 0.02, 0.02, 0.04, 0.04, 0.04, 0.04, 0.04}, 0.04},
        {"behind_then_caught_up", {0.06, 0.06, 0.06, 0.06, 0.02, 0.02, 0.02, 0.02, 0.02}, 0.02},
        {"alternating", {0.02, 0.06, 0.02, 0.06, 0.02, 0.06, 0.02, 0.06, 0.02}, 0.04},
    };
    for (const StepCase& c : cases) {
        // A fresh parser per case, so one case's steps never enter another's window.
        NaoParse q("t");
        q.Init();
        double now = 200.0;
        char m[80];
        // Printing the time with two decimals rounds away the drift of summing 0.02 in doubles, so
        // each step reads exactly as listed.
        std::snprintf(m, sizeof m, "(time (now %.2f))", now);
        q.Parse(m, 0);
        for (double step : c.steps) {
            now += step;
            std::snprintf(m, sizeof m, "(time (now %.2f))", now);
            q.Parse(m, 0);
            // A re-parse of the same message must not add a zero step to the window.
            q.Parse(m, 1);  // thought again: no step
        }
        EXPECT_NEAR(q.server_step, c.expected, 1e-9) << c.name;
    }
}

// ------------------------------------------------------- fall detection

std::string acc(double x, double y, double z)
{
    // std::to_string writes six decimals, for example 9.8 as "9.800000", which the parser reads
    // back.
    return "(ACC (n torso) (a " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) +
           "))";
}

// One row of the fall table: a reading and the three flags expected after it.
struct FallCase {
    const char* name;
    double x, y, z;
    bool fallen, back, front;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const FallCase& c, std::ostream* os) { *os << c.name; }

class FallDetection : public NaoParseTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FallDetection, FourIdenticalReadings)
{
    const FallCase& c = GetParam();
    // Four equal readings fill the four-sample history, so the mean equals the reading (see
    // FirstReadingsAreAveragedWithZeros).
    for (int i = 0; i < 4; ++i) p.Parse(acc(c.x, c.y, c.z), i);
    EXPECT_EQ(NaoParse::fall_down_detected, c.fallen);
    EXPECT_EQ(NaoParse::back_fall_down_detected, c.back);
    EXPECT_EQ(NaoParse::front_fall_down_detected, c.front);
}

// The case names become the test names through the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Table, FallDetection,
    ::testing::Values(FallCase{"back", 0, 9.8, 0, true, true, false},
                      FallCase{"front", 0, -9.8, 0, true, false, true},
                      FallCase{"left_side", 9.8, 0, 0, true, true, false},
                      FallCase{"right_side", -9.8, 0, 0, true, true, false},
                      FallCase{"standing", 0, 0, 9.8, false, false, false},
                      FallCase{"tilted_back", 0, 9.0, 3.9, true, true, false},
                      FallCase{"too_upright", 0, 9.0, 4.1, false, false, false},
                      // Turned over: only once it lasts (below).
                      FallCase{"front_head_below_hips", 2.0, -5.3, -8.1, false, false, false},
                      FallCase{"too_weak", 0, 8.9, 0, false, false, false},
                      // 12 is clamped to 10: a magnitude of exactly 10 counts.
                      FallCase{"clamped", 0, 12.0, 0, true, true, false},
                      FallCase{"weightless", 0, 0, 0, false, false, false}),
    [](const ::testing::TestParamInfo<FallCase>& i) { return std::string(i.param.name); });

// A torso turned over, its up axis pointing down, lies once it has stayed
// so for half a second (50 readings); a landing's impact, a few such
// readings, does not decide the direction of the fall.
struct InvertedCase {
    const char* name;
    double x, y, z;
    bool back, front;
};

class InvertedTorso : public NaoParseTest, public ::testing::WithParamInterface<InvertedCase> {};

TEST_P(InvertedTorso, LiesOnceItLasts)
{
    const InvertedCase& c = GetParam();
    // The first three readings are averaged with the empty history's zeros.
    for (int i = 0; i < 3 + 49; ++i) p.Parse(acc(c.x, c.y, c.z), i);
    EXPECT_FALSE(NaoParse::fall_down_detected);
    // The fiftieth fully inverted mean (readings 3 to 52) decides the fall.
    p.Parse(acc(c.x, c.y, c.z), 52);
    EXPECT_TRUE(NaoParse::fall_down_detected);
    // The cases show a positive y as back and a negative y as front; with y at 0 ("upside_down")
    // the fall counts as on the back.
    EXPECT_EQ(NaoParse::back_fall_down_detected, c.back);
    EXPECT_EQ(NaoParse::front_fall_down_detected, c.front);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InvertedTorso,
    ::testing::Values(InvertedCase{"front_head_below_hips", 2.0, -5.3, -8.1, false, true},
                      InvertedCase{"back_head_below_hips", 1.0, 5.0, -8.4, true, false},
                      InvertedCase{"upside_down", 0, 0, -9.8, true, false}),
    [](const ::testing::TestParamInfo<InvertedCase>& i) { return std::string(i.param.name); });

TEST_F(NaoParseTest, ImpactOfALandingOnTheBackIsNotAFrontFall)
{
    // The impact reads turned over and towards the front for a moment...
    for (int i = 0; i < 6; ++i) p.Parse(acc(0.4, -10, -10), i);
    EXPECT_FALSE(NaoParse::fall_down_detected);
    // ... then the robot lies on its back.
    for (int i = 0; i < 4; ++i) p.Parse(acc(0, 9.8, 0.5), i);
    EXPECT_TRUE(NaoParse::back_fall_down_detected);
    EXPECT_FALSE(NaoParse::front_fall_down_detected);
}

// Whether the torso is upright, by the mean of the readings since the
// history was emptied: a beam waits for a robot that lies, and one beamed
// lying takes the stand pose first. Readings that feel no gravity (in the
// air, at the start) tell nothing: the last answer stands.
struct UprightReadings {
    const char* name;
    std::vector<std::array<double, 3>> readings;
    bool upright;
};

void PrintTo(const UprightReadings& c, std::ostream* os) { *os << c.name; }

class TorsoUpright : public NaoParseTest, public ::testing::WithParamInterface<UprightReadings> {};

TEST_P(TorsoUpright, FollowsTheReadingsThatFeelGravity)
{
    const UprightReadings& c = GetParam();
    int n = 0;
    // Readings are numbered only to give Parse a second argument; the flag is read after the last.
    for (const auto& r : c.readings) p.Parse(acc(r[0], r[1], r[2]), n++);
    EXPECT_EQ(NaoParse::torso_upright, c.upright);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TorsoUpright,
    ::testing::Values(UprightReadings{"no_reading_yet", {}, true},
                      UprightReadings{"start_with_no_gravity", {{0, 0, 0}, {0, 0, 0}}, true},
                      UprightReadings{"standing", {{0, 0, 9.81}}, true},
                      UprightReadings{"crouched_rising", {{0, -3.3, 10.0}, {0, -2.6, 10.5}}, true},
                      UprightReadings{"on_its_back", {{0, 9.65, -1.79}}, false},
                      UprightReadings{"tilted_more_than_45_degrees", {{0, 7.5, 6.5}, {0, 7.5, 6.5}}, false},
                      UprightReadings{"falling_after_it_tilted",
                                      {{0, 7.5, 6.5},
                                       {0, 7.5, 6.5},
                                       {0, 7.5, 6.5},
                                       {0, 7.5, 6.5},
                                       {0, 0.3, 0.4},
                                       {0, 0.3, 0.4},
                                       {0, 0.3, 0.4},
                                       {0, 0.3, 0.4}},
                                      false}),
    [](const ::testing::TestParamInfo<UprightReadings>& i) { return std::string(i.param.name); });

TEST_F(NaoParseTest, AnEmptiedHistoryTakesTheTorsoForUpright)
{
    // Four readings on the back, enough to fill the history with a lying torso.
    for (int i = 0; i < 4; ++i) p.Parse(acc(0, 9.65, -1.79), i);
    ASSERT_FALSE(NaoParse::torso_upright);
    // Empties the acceleration history; the upright answer starts over from it.
    NaoParse::reset_accel_filter();
    p.Parse(acc(0, 0, 0.4), 4);  // set upright, in the air
    EXPECT_TRUE(NaoParse::torso_upright);
}

TEST_F(NaoParseTest, FirstReadingsAreAveragedWithZeros)
{
    // After three readings the mean is 3 × -9.8 / 4 = -7.35, too weak for a fall.
    for (int i = 0; i < 3; ++i) {
        p.Parse(acc(0, -9.8, 0), i);
        EXPECT_FALSE(NaoParse::fall_down_detected) << i;
    }
    // The fourth reading fills the history, and the mean reaches -9.8.
    p.Parse(acc(0, -9.8, 0), 3);
    EXPECT_TRUE(NaoParse::front_fall_down_detected);
}

// Worked: (3 × 7.6 + 10) / 4 = 8.2, below the lying limit; unclamped, (3 × 7.6 + 40) / 4 = 15.7.
TEST_F(NaoParseTest, ClampingDecidesAtTheLimit)
{
    // Unclamped, 40 in one sample would lift the mean of (0, 7.6, 0) to
    // 15.7; clamped to 10 the mean is 8.2 and the robot is not lying.
    for (int i = 0; i < 3; ++i) p.Parse(acc(0, 7.6, 0), i);
    p.Parse(acc(0, 40, 0), 3);
    EXPECT_FALSE(NaoParse::fall_down_detected);
    // Clamped to -10 each, a mean of (0, -10, 0): on the front.
    for (int i = 0; i < 4; ++i) p.Parse(acc(0, -50, 0), i);
    EXPECT_TRUE(NaoParse::front_fall_down_detected);
}

TEST_F(NaoParseTest, FallFlagsLatchUntilCleared)
{
    for (int i = 0; i < 4; ++i) p.Parse(acc(0, 9.8, 0), i);
    ASSERT_TRUE(NaoParse::back_fall_down_detected);
    // Once a fall is flagged, the direction is not updated: the front flag stays false although
    // these readings lie on the front.
    for (int i = 0; i < 8; ++i) p.Parse(acc(0, -9.8, 0), i);  // front now
    // Standing up does not clear the flags either; only code outside the parser does, as below.
    for (int i = 0; i < 8; ++i) p.Parse(acc(0, 0, 9.8), i);   // standing
    EXPECT_TRUE(NaoParse::fall_down_detected);
    EXPECT_TRUE(NaoParse::back_fall_down_detected);
    EXPECT_FALSE(NaoParse::front_fall_down_detected);

    // The stand-up clears them; the next readings decide again.
    NaoParse::fall_down_detected = false;
    NaoParse::back_fall_down_detected = false;
    // The history already holds standing readings, so one more finds no fall.
    p.Parse(acc(0, 0, 9.8), 0);
    EXPECT_FALSE(NaoParse::fall_down_detected);
}

TEST_F(NaoParseTest, NoDetectionWhenSwitchedOff)
{
    // A static switch; the fixture's reset turns it on again for the next test.
    NaoParse::fall_down_detection_active = false;
    for (int i = 0; i < 4; ++i) p.Parse(acc(0, 9.8, 0), i);
    EXPECT_FALSE(NaoParse::fall_down_detected);
}

TEST_F(NaoParseTest, NonFiniteAccelerationIsIgnored)
{
    for (int i = 0; i < 3; ++i) p.Parse(acc(0, 9.8, 0), i);
    // NaN, infinity and 1e999, which reads as infinity, are each dropped without taking a place in
    // the history.
    p.Parse("(ACC (n torso) (a 0 nan 0))(ACC (n torso) (a 0 inf 0))(ACC (n torso) (a 0 1e999 0))", 0);
    EXPECT_FALSE(NaoParse::fall_down_detected);  // still 3 samples of 4
    // Only this reading makes the fourth finite sample.
    p.Parse(acc(0, 9.8, 0), 3);
    EXPECT_TRUE(NaoParse::back_fall_down_detected);
}

TEST_F(NaoParseTest, RealServerFallOnTheBack)
{
    // A recorded run of 100 messages ending with the robot on its back.
    std::vector<std::string> lines = read_data_lines("server_fallen.txt");
    ASSERT_EQ(lines.size(), 100u);
    // Standing until the leg commands start (message 30); the agent parses
    // every message twice (two sub-steps).
    for (int i = 0; i < 32; ++i) {
        // Each message is parsed twice, with indexes 2i and 2i + 1.
        p.Parse(lines[i], 2 * i);
        p.Parse(lines[i], 2 * i + 1);
        EXPECT_FALSE(NaoParse::fall_down_detected) << "message " << i + 1;
    }
    for (size_t i = 32; i < lines.size(); ++i) {
        // The rest of the run is parsed twice per message too, without a check in between.
        p.Parse(lines[i], 0);
        p.Parse(lines[i], 1);
    }
    EXPECT_TRUE(NaoParse::fall_down_detected);
    EXPECT_TRUE(NaoParse::back_fall_down_detected);
    EXPECT_FALSE(NaoParse::front_fall_down_detected);
}

// ------------------------------------------------------------------ vision

TEST_F(NaoParseTest, VisionWithOnlyTheBall)
{
    // A goal post, a player and a line, so the next message has something to replace.
    p.Parse(
        "(See (G1L (pol 12.5 -30.2 -2.1)) (P (team Probe) (id 3) (rlowerarm (pol 1 2 3)) "
        "(llowerarm (pol 1 2 3))) (L (pol 1 2 3) (pol 4 5 6)))",
        0);
    ASSERT_TRUE(p.nv.seen[5]);
    // A See with only the ball replaces the whole record: seen flags, player and line counts.
    p.Parse("(See (B (pol 3.1 5.0 -20.4)))", 0);
    EXPECT_TRUE(p.nv.seen[0]);
    for (int i = 1; i < 9; ++i) EXPECT_FALSE(p.nv.seen[i]) << i;
    EXPECT_EQ(p.nv.nb_player, 0);
    EXPECT_EQ(p.nv.nb_line, 0);
    // pol holds distance, azimuth and elevation; the tolerances allow for values kept as floats.
    EXPECT_NEAR(p.nv.pol[0][0], 3.1, 1e-6);
    EXPECT_NEAR(p.nv.pol[0][1], 5.0, 1e-6);
    EXPECT_NEAR(p.nv.pol[0][2], -20.4, 1e-5);
}

TEST_F(NaoParseTest, VisionRecordStaysInCyclesWithoutSee)
{
    p.Parse("(See (B (pol 3.1 5.0 -20.4)))", 0);
    // A message without See leaves the last vision record in place.
    p.Parse("(GS (t 1.0) (pm PlayOn))", 0);
    EXPECT_TRUE(p.nv.seen[0]);
}

TEST_F(NaoParseTest, PlayersNeedBothLowerArms)
{
    // Six players; only the first two are complete. The third lacks a left lower arm, the fourth
    // has only head and foot, the fifth has no id, and the sixth has a NaN azimuth.
    p.Parse(
        "(See (P (team Probe) (id 4) (rlowerarm (pol 6.1 10.2 -3.0)) (llowerarm (pol 6.2 9.1 -3.1)))"
        " (P (team Other) (id 5) (rlowerarm (pol 1 2 3)) (llowerarm (pol 4 5 6)))"
        " (P (team Probe) (id 6) (rlowerarm (pol 1 2 3)))"
        " (P (team Probe) (id 7) (head (pol 1 2 3)) (rfoot (pol 1 2 3)))"
        " (P (team Probe) (rlowerarm (pol 1 2 3)) (llowerarm (pol 4 5 6)))"
        " (P (team Probe) (id 8) (rlowerarm (pol 1 nan 3)) (llowerarm (pol 4 5 6))))",
        0);
    ASSERT_EQ(p.nv.nb_player, 2);
    // Team "Probe" is the parser's own and counts as teammate; "Other" counts as opponent.
    EXPECT_EQ(p.nv.nb_teammate, 1);
    EXPECT_EQ(p.nv.nb_opponent, 1);
    const NaoParse::vis_player_t& a = p.nv.player[0];
    EXPECT_TRUE(a.teammate);
    EXPECT_EQ(a.id, 4);
    // Index 0 holds the right lower arm and index 1 the left, as the asserts on dist, azimuth and
    // elevation show.
    EXPECT_NEAR(a.dist[0], 6.1, 1e-6);  // right lower arm first
    EXPECT_NEAR(a.dist[1], 6.2, 1e-6);
    EXPECT_NEAR(a.azimuth[0], 10.2, 1e-5);
    EXPECT_NEAR(a.azimuth[1], 9.1, 1e-5);
    EXPECT_NEAR(a.elevation[0], -3.0, 1e-6);
    EXPECT_NEAR(a.elevation[1], -3.1, 1e-6);
    EXPECT_FALSE(p.nv.player[1].teammate);
    EXPECT_EQ(p.nv.player[1].id, 5);
}

TEST_F(NaoParseTest, LinesKeepTheirEndPointsInOrder)
{
    // Only the first line has two pol end points; one with a single pol, and one whose second
    // element is not a pol, are dropped.
    p.Parse("(See (L (pol 4.0 -40.0 -8.0) (pol 7.5 20.0 -5.0)) (L (pol 1 2 3)) (L (pol 1 2 3) (x 1 2)))", 0);
    ASSERT_EQ(p.nv.nb_line, 1);
    const NaoParse::vis_line_t& l = p.nv.line[0];
    EXPECT_DOUBLE_EQ(l.dist[0], 4.0);
    EXPECT_DOUBLE_EQ(l.dist[1], 7.5);
    EXPECT_DOUBLE_EQ(l.azimuth[0], -40.0);
    EXPECT_DOUBLE_EQ(l.azimuth[1], 20.0);
    EXPECT_DOUBLE_EQ(l.elevation[0], -8.0);
    EXPECT_DOUBLE_EQ(l.elevation[1], -5.0);
}

// 33 of each kind against a table of 32: the 33rd is reported and dropped.
TEST_F(NaoParseTest, FullTablesStopAt32)
{
    std::string see = "(See";
    for (int i = 0; i < 33; ++i) {
        // Team "T" is not the parser's own, so all kept players are opponents.
        see += " (P (team T) (id 1) (rlowerarm (pol 1 2 3)) (llowerarm (pol 1 2 3)))";
        see += " (L (pol 1 2 3) (pol 4 5 6))";
    }
    see += ")";
    testing::internal::CaptureStderr();
    p.Parse(see, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.nv.nb_player, 32);
    EXPECT_EQ(p.nv.nb_opponent, 32);
    EXPECT_EQ(p.nv.nb_line, 32);
    // A single excess gives the bare report, ending in a space, with no count.
    EXPECT_NE(err.find("nv.nb_player >= MAX_PLAYER_SEEN \n"), std::string::npos);
    EXPECT_NE(err.find("nv.nb_line >= MAX_LINE_SEEN \n"), std::string::npos);
}

// A server may send hundreds of objects the parser cannot take in one
// message: each kind is said once per message, on a line of its own, with
// how many there were; once again when the message is parsed again (the
// hear predicate is read only the first time).
TEST_F(NaoParseTest, HostileMessagesAreReportedOnceALineEach)
{
    // Builds a message part from n copies of s.
    auto repeat = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    };
    const std::string players =
        repeat(" (P (team T) (id 1) (rlowerarm (pol 1 2 3)) (llowerarm (pol 1 2 3)))", 500);
    const std::string lines = repeat(" (L (pol 1 2 3) (pol 4 5 6))", 500);
    // Each case has a message, the text expected for one parse, and whether that text comes again
    // when the message is parsed again.
    const struct {
        const char* name;
        std::string msg;
        std::string said;
        bool said_again = true;
    } cases[] = {
        {"players", "(See" + players + ")", "nv.nb_player >= MAX_PLAYER_SEEN (468 in this message)\n"},
        {"lines", "(See" + lines + ")", "nv.nb_line >= MAX_LINE_SEEN (468 in this message)\n"},
        {"hinge joints", repeat("(HJ (n xyz) (ax 5))", 200),
         "(NaoBehavior) unknown joint id! (200 in this message)\n"},
        {"universal joints", repeat("(UJ (n llj1) (ax1 1))", 200),
         "(NaoBehavior) could not parse universal joint angle2! (200 in this message)\n"},
        {"game states", repeat("(GS (t 1) (pm unknown))", 200),
         "unknown gamestate ? (200 in this message)\n"},
        {"hear", repeat("(hear Probe)", 200), "could not get hear_time (200 in this message)\n", false},
        {"all at once", "(HJ (n a) (ax 1))(See" + players + lines + ")" + repeat("(HJ (n xyz) (ax 5))", 199),
         "(NaoBehavior) unknown joint id! (200 in this message)\n"
         "nv.nb_player >= MAX_PLAYER_SEEN (468 in this message)\n"
         "nv.nb_line >= MAX_LINE_SEEN (468 in this message)\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        p.Parse(c.msg, 0);
        p.Parse(c.msg, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said + (c.said_again ? c.said : "")) << c.name;
    }
    // The last case left both tables at their limit of 32.
    EXPECT_EQ(p.nv.nb_player, 32);
    EXPECT_EQ(p.nv.nb_line, 32);
}

TEST_F(NaoParseTest, IncompleteOrNonFiniteObjectsAreNotSeen)
{
    // The ball with two values, a NaN distance, an infinite elevation, a post without pol, an
    // unknown name, and one complete post.
    p.Parse(
        "(See (B (pol 3.1 5.0)) (F1L (pol nan 1 2)) (F2L (pol 1 2 inf)) (G1R) (XYZ (pol 1 2 3))"
        " (G2R (pol 1 2 3)))",
        0);
    // Only G2R, index 8, is complete; none of the incomplete or non-finite objects is marked seen.
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(p.nv.seen[i]) << i;
    EXPECT_TRUE(p.nv.seen[8]);
}

TEST_F(NaoParseTest, RealServerVision)
{
    std::vector<std::string> lines = read_data_lines("server_before_kickoff.txt");
    // The first recorded message, sent at the spawn point.
    p.Parse(lines[0], 0);  // from the spawn point
    EXPECT_TRUE(p.nv.seen[0]);
    EXPECT_TRUE(p.nv.seen[1]);  // F1L
    EXPECT_TRUE(p.nv.seen[3]);  // F1R
    EXPECT_FALSE(p.nv.seen[5]);
    EXPECT_EQ(p.nv.nb_line, 9);
    // The distance is compared with a tolerance because it is kept as a float.
    EXPECT_NEAR(p.nv.pol[0][0], 1.89, 1e-6);  // read as a float
    EXPECT_NEAR(p.nv.line[0].dist[1], 11.12, 1e-5);

    // A second recording, of a game with two players of team Probe.
    std::vector<std::string> hearing = read_data_lines("server_hearing.txt");
    p.Parse(hearing[0], 0);
    // A teammate with head and feet, and the own lower arms as player 2.
    ASSERT_EQ(p.nv.nb_player, 2);
    EXPECT_EQ(p.nv.nb_teammate, 2);
    EXPECT_EQ(p.nv.player[0].id, 1);
    EXPECT_EQ(p.nv.player[1].id, 2);
    EXPECT_TRUE(p.nv.seen[5] && p.nv.seen[6] && p.nv.seen[1] && p.nv.seen[2]);
}

TEST_F(NaoParseTest, SideCopyFollowsEverySideRead)
{
    // side_copy and side_received change only where side is read, which needs unum and a known
    // team.
    EXPECT_FALSE(p.side_received);
    EXPECT_EQ(p.side_copy, 0);
    const struct {
        const char* msg;
        bool received;
        int side;
    } steps[] = {{"(GS (team left) (t 1) (pm PlayOn))", false, 0},
                 {"(GS (unum 2) (team middle) (t 1) (pm PlayOn))", false, 0},
                 {"(GS (unum 2) (team right) (t 1) (pm PlayOn))", true, -1},
                 {"(GS (t 2) (pm PlayOn))", true, -1},
                 {"(GS (unum 2) (team left) (t 3) (pm PlayOn))", true, 1}};
    for (const auto& s : steps) {
        p.Parse(s.msg, 0);
        EXPECT_EQ(p.side_received, s.received) << s.msg;
        EXPECT_EQ(p.side_copy, s.side) << s.msg;
        EXPECT_EQ(p.side, s.side) << s.msg;
    }
}

// ----------------------------------------------------------------- hearing

TEST_F(NaoParseTest, HearsTheTeamsBallMessages)
{
    // Hear messages are stored only while hear_active is true.
    p.hear_active = true;
    // Fields in order: team, time, direction and message; the message "3.5_-2.0" gives x 3.5 and y
    // -2.0.
    p.Parse("(hear Probe 12.50 -30.5 3.5_-2.0)", 0);
    EXPECT_DOUBLE_EQ(p.hear_time, 12.5);
    EXPECT_DOUBLE_EQ(p.hear_x, 3.5);
    EXPECT_DOUBLE_EQ(p.hear_y, -2.0);
    EXPECT_DOUBLE_EQ(p.hear_dir, -30.5);
    EXPECT_EQ(p.hear_count, 1);
    // A direction that is no number: the position is kept all the same.
    p.Parse("(hear Probe 13.00 left 1.0_2.0)", 0);
    EXPECT_DOUBLE_EQ(p.hear_x, 1.0);
    EXPECT_TRUE(std::isnan(p.hear_dir));
    EXPECT_EQ(p.hear_count, 2);
}

struct HearCase {
    const char* name;
    bool active;
    const char* msg;
};

void PrintTo(const HearCase& c, std::ostream* os) { *os << c.name; }

class HearIgnored : public NaoParseTest, public ::testing::WithParamInterface<HearCase> {};

TEST_P(HearIgnored, LeavesTheLastBallMessage)
{
    // Stores a first ball message that each case must leave untouched.
    p.hear_active = true;
    p.Parse("(hear Probe 1.0 10 1.5_2.5)", 0);
    p.hear_active = GetParam().active;
    testing::internal::CaptureStderr();
    p.Parse(GetParam().msg, 0);
    // The stderr text is discarded; only the stored values are checked.
    testing::internal::GetCapturedStderr();
    EXPECT_DOUBLE_EQ(p.hear_time, 1.0);
    EXPECT_DOUBLE_EQ(p.hear_x, 1.5);
    EXPECT_DOUBLE_EQ(p.hear_y, 2.5);
    EXPECT_DOUBLE_EQ(p.hear_dir, 10.0);
    EXPECT_EQ(p.hear_count, 1);
}

// Cases that must not be taken: an own message ("self"), another team, a message without the
// underscore pair, non-finite or overflowing numbers, a bad time, a missing message, and hearing
// switched off.
INSTANTIATE_TEST_SUITE_P(Table, HearIgnored,
                         ::testing::Values(HearCase{"self", true, "(hear Probe 2.0 self 3.5_-2.0)"},
                                           HearCase{"other_team", true, "(hear Other 2.0 10 3.5_-2.0)"},
                                           HearCase{"one_number", true, "(hear Probe 2.0 10 3.5)"},
                                           HearCase{"word", true, "(hear Probe 2.0 10 hello)"},
                                           HearCase{"bad_time", true, "(hear Probe x 10 3.5_-2.0)"},
                                           HearCase{"nan", true, "(hear Probe 2.0 10 nan_1)"},
                                           HearCase{"inf", true, "(hear Probe 2.0 10 1_inf)"},
                                           HearCase{"huge", true, "(hear Probe 2.0 10 1e999_1)"},
                                           HearCase{"missing_message", true, "(hear Probe 2.0 10)"},
                                           HearCase{"not_active", false, "(hear Probe 2.0 10 3.5_-2.0)"}),
                         [](const ::testing::TestParamInfo<HearCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(NaoParseTest, ReportsTheFirstMissingHearValue)
{
    p.hear_active = true;
    // Each message lacks one more field than the next; only the first missing one is reported.
    const char* cases[][2] = {{"(hear)", "could not get hear_team \n"},
                              {"(hear Probe)", "could not get hear_time \n"},
                              {"(hear Probe 1.0)", "could not get hear_angle \n"},
                              {"(hear Probe 1.0 10)", "could not get hear_message \n"}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        p.Parse(c[0], 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c[1]) << c[0];
    }
}

// The run-challenge program's hear form: (hear time sender message), or
// with the speaker's team in front as the server labels it; its own
// messages are echoed, nothing is stored.
TEST_F(NaoParseTest, EchoFormPrintsOnlyTheOwnMessages)
{
    // The echo form prints the parser's own messages and stores nothing.
    p.hear_form = NaoParse::HEAR_ECHO;
    p.hear_active = true;
    const struct {
        const char* msg;
        const char* out;
        const char* err;
    } cases[] = {
        {"(hear 12.5 self abc)", "I said abc at 12.5\n", ""},
        {"(hear 12.5 -30.5 abc)", "", ""},
        {"(hear 3 self 3.5_-2.0)", "I said 3.5_-2.0 at 3\n", ""},
        {"(hear)", "", "could not get hear time \n"},
        {"(hear 1.0)", "", "could not get sender \n"},
        {"(hear 1.0 self)", "", "could not get message \n"},
        // Labelled by the server with the speaker's team.
        {"(hear Probe 1.5 self hi)", "I said hi at 1.5\n", ""},
        {"(hear Other 1.5 self hi)", "I said hi at 1.5\n", ""},
        {"(hear Probe 1.5 -30.5 hi)", "", ""},
        {"(hear Probe 1.5 self 3.5_-2.0)", "I said 3.5_-2.0 at 1.5\n", ""},
        // A label with a value missing reads as the unlabelled form.
        {"(hear Probe 1.0 self)", "", "could not get hear time \n"},
        {"(hear Probe x self hi)", "", "could not get hear time \n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        p.Parse(c.msg, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.msg;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.msg;
    }
    // No case stored a ball message, even ones that look like a position.
    EXPECT_EQ(p.hear_time, 0);
    EXPECT_EQ(p.hear_x, 0);
    EXPECT_EQ(p.hear_y, 0);
}

// What the real server sent unum 2 of team Probe: its own "hi2" back and
// unum 1's "hello".
TEST_F(NaoParseTest, EchoFormReadsTheRealServersHearing)
{
    // Six recorded lines; the only one with sender "self" is the own "hi2".
    std::vector<std::string> lines = read_data_lines("server_hearing.txt");
    ASSERT_EQ(lines.size(), 6u);
    p.hear_form = NaoParse::HEAR_ECHO;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const std::string& l : lines) p.Parse(l, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Only the own message is printed, at time 0; the teammate's "hello" is not.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "I said hi2 at 0\n");
}

TEST_F(NaoParseTest, RealServerHearing)
{
    std::vector<std::string> lines = read_data_lines("server_hearing.txt");
    ASSERT_EQ(lines.size(), 6u);
    p.hear_active = true;
    // "hello" and "hi2" are not ball messages; nothing is stored, nothing
    // else in the record breaks.
    p.hear_time = -7;
    for (const std::string& l : lines) p.Parse(l, 0);
    EXPECT_DOUBLE_EQ(p.hear_time, -7);
    std::string with_ball = lines[5];
    std::string::size_type at = with_ball.find("hello");
    ASSERT_NE(at, std::string::npos);
    // Puts a ball position where the teammate's "hello" was, keeping the rest of the real message.
    with_ball.replace(at, 5, "-4.0_1.5");
    p.Parse(with_ball, 0);
    EXPECT_DOUBLE_EQ(p.hear_time, 0.0);
    EXPECT_DOUBLE_EQ(p.hear_x, -4.0);
    EXPECT_DOUBLE_EQ(p.hear_y, 1.5);
}

// A real team-mate's ball message and its own echo, as the server sent
// them to two players of team Probe: unum 2 heard unum 3's "-0.3_0.2"
// from -80.83 degrees, unum 3 heard itself.
TEST_F(NaoParseTest, RealServerBallMessageOfATeamMate)
{
    std::vector<std::string> lines = read_data_lines("server_hearing_ball.txt");
    ASSERT_EQ(lines.size(), 2u);
    p.hear_active = true;
    // The own echo carries "self" and is not taken.
    p.Parse(lines[1], 0);  // its own: not taken
    EXPECT_DOUBLE_EQ(p.hear_time, 0.0);
    EXPECT_DOUBLE_EQ(p.hear_x, 0.0);
    p.Parse(lines[0], 0);
    EXPECT_DOUBLE_EQ(p.hear_time, 6.06);
    EXPECT_DOUBLE_EQ(p.hear_x, -0.3);
    EXPECT_DOUBLE_EQ(p.hear_y, 0.2);

    // A parser of another team ignores the same message, since its team label is "Probe".
    NaoParse other("Other");
    other.Init();
    other.hear_active = true;
    other.Parse(lines[0], 0);  // another team's players hear it too
    EXPECT_DOUBLE_EQ(other.hear_time, 0.0);
}

// ------------------------------------------------------------ broken input

TEST_F(NaoParseTest, BrokenPartsChangeNothingElse)
{
    std::vector<std::string> lines = read_data_lines("server_play_on.txt");
    // The last recorded message sets the baseline that all the broken input below must leave.
    p.Parse(lines.back(), 0);
    const int mode = p.play_mode;
    const double t = p.game_time;
    const double hj2 = NaoParse::GetJointAngleDeg(NaoParse::JID_HEAD_2);
    const bool ball = p.nv.seen[0];
    const double ball_d = p.nv.pol[0][0];

    // A truncated copy of the message: the predicates before the cut are
    // read again, the cut one is dropped.
    std::string cut = lines.back().substr(0, lines.back().find("(HJ (n hj2)") + 8);
    p.Parse(cut, 0);
    // Junk, unbalanced parentheses and empty lists.
    p.Parse(std::string(32768, '('), 0);
    p.Parse(")))((()))(()", 0);
    p.Parse("(GS)(HJ)(See)(ACC)(hear)(UJ)(GYR)(FRP)", 0);
    // A NaN time stops GameOver from being applied, and unum 99999999999 does not set the side.
    p.Parse("(GS (t nan) (pm GameOver))(GS (unum 99999999999) (team right))", 0);
    std::string junk;
    // 32768 characters drawn from the eight-character literal by a fixed stride.
    for (int i = 0; i < 32768; ++i) junk += static_cast<char>("(a)1 .e-"[(i * 7919) % 8]);
    p.Parse(junk, 0);

    EXPECT_EQ(p.play_mode, mode);
    EXPECT_DOUBLE_EQ(p.game_time, t);
    EXPECT_EQ(p.side, 0);
    EXPECT_DOUBLE_EQ(NaoParse::GetJointAngleDeg(NaoParse::JID_HEAD_2), hj2);
    // "(See)" is a vision predicate without objects: nothing seen.
    EXPECT_FALSE(p.nv.seen[0]);
    // The baseline had the ball seen, so the false above comes from "(See)" and not from the
    // recording.
    EXPECT_TRUE(ball);
    EXPECT_DOUBLE_EQ(p.nv.pol[0][0], ball_d);
}

TEST_F(NaoParseTest, NothingHappensBeforeInit)
{
    // Not given Init: Parse must leave every field at its constructor value.
    NaoParse raw("Probe");
    raw.Parse("(GS (t 1.0) (pm PlayOn))", 0);
    // 17, not PlayOn's 3: the message was not read.
    EXPECT_EQ(raw.play_mode, 17);
}

}  // namespace
