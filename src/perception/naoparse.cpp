/*
 * Turns each server message, a list of s-expression predicates, into the robot's view of the game:
 * joint angles, game state and side, seen objects, heard ball positions, server step timing and
 * fall detection from the accelerometer. Init must run first: it builds the parser and the two
 * name maps, and without a parser Parse returns at once. Parse sends each predicate to a Parse
 * helper by its first letter. While a parse runs, report only counts problems; each one is printed
 * once after the message. The hinge joint map and the fall flags are static, so every NaoParse
 * instance shares them, and reset_static_state clears them.
 */
#include "perception/naoparse.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <new>

#include "simclient/sexp_parser.h"

// Indexed by JointID. The array is sized NB_JOINTS, so a shorter initializer list still compiles
// and leaves the missing entries null.
const char* const NaoParse::joint_to_str[NaoParse::NB_JOINTS] = {
    "he1",  "he2",  "lle1", "rle1", "lle2", "rle2", "lle3", "rle3", "lle4", "rle4", "lle5",
    "rle5", "lle6", "rle6", "lae1", "rae1", "lae2", "rae2", "lae3", "rae3", "lae4", "rae4"};

// One flag per JointID, in the same order as joint_to_str. A short list here would also compile,
// leaving the missing flags false.
const bool NaoParse::inverted_joint[NaoParse::NB_JOINTS] = {
    false, false, false, false, false, false, true,  true,  true,  true,  true,
    true,  false, false, true,  true,  false, false, false, false, false, false};

// Out-of-class definitions of the constexpr static members. Before C++17 they are needed whenever
// a member is odr-used, for example bound to a const reference; from C++17 on they are redundant
// but allowed.
constexpr double NaoParse::DIM_FIELD_LENGTH;
constexpr double NaoParse::DIM_FIELD_WIDTH;
constexpr double NaoParse::DIM_GOAL_WIDTH;

// Field x of each fixed vision object, paired with vo_y_coord by index. Entries 1 to 4 lie at
// ±half the field length, and entries 5 to 8 on the same goal lines. These arrays are not const.
double NaoParse::vo_x_coord[NaoParse::NB_VISION_OBJECTS] = {0.0,
                                                            -DIM_FIELD_LENGTH / 2,
                                                            -DIM_FIELD_LENGTH / 2,
                                                            DIM_FIELD_LENGTH / 2,
                                                            DIM_FIELD_LENGTH / 2,
                                                            -DIM_FIELD_LENGTH / 2,
                                                            -DIM_FIELD_LENGTH / 2,
                                                            DIM_FIELD_LENGTH / 2,
                                                            DIM_FIELD_LENGTH / 2};

// The posts where the server puts them: a landmark 5 cm off moved a fix
// near a goal by up to about 0.25 m.
double NaoParse::vo_y_coord[NaoParse::NB_VISION_OBJECTS] = {0.0,
                                                            DIM_FIELD_WIDTH / 2,
                                                            -DIM_FIELD_WIDTH / 2,
                                                            DIM_FIELD_WIDTH / 2,
                                                            -DIM_FIELD_WIDTH / 2,
                                                            DIM_GOAL_WIDTH / 2,
                                                            -DIM_GOAL_WIDTH / 2,
                                                            DIM_GOAL_WIDTH / 2,
                                                            -DIM_GOAL_WIDTH / 2};

// Static, so it is shared by every instance and also outlives them; reset_static_state empties it.
std::map<NaoParse::JointID, NaoParse::HingeJointSense> NaoParse::mHingeJointSenseMap;

// The constructor sets these shared flags again, so building a second NaoParse clears a fall the
// first one had latched.
bool NaoParse::fall_down_detection_active = false;
bool NaoParse::fall_down_detected = false;
bool NaoParse::back_fall_down_detected = false;
bool NaoParse::front_fall_down_detected = false;
// Set by reset_accel_filter and consumed at the start of the next ParseAccelerometer call.
bool NaoParse::accel_filter_reset_pending = false;
// Recomputed only when the mean gravity felt exceeds 7, so between such readings it keeps its last
// value.
bool NaoParse::torso_upright = true;

namespace {

// SetupJointIDMap maps the name at index i to JointID i, so this order must match the JointID
// enum.
const char* const kPerceptorNames[NaoParse::NB_JOINTS] = {
    "hj1",  "hj2",  "llj1", "rlj1", "llj2", "rlj2", "llj3", "rlj3", "llj4", "rlj4", "llj5",
    "rlj5", "llj6", "rlj6", "laj1", "raj1", "laj2", "raj2", "laj3", "raj3", "laj4", "raj4"};

struct PlayModeName {
    const char* text;
    int code;
};

// Matched against the pm text exactly, including case. Text missing from this table leaves
// play_mode as it was.
const PlayModeName kPlayModes[] = {{"BeforeKickOff", 0},    {"KickOff_Left", 1},      {"KickOff_Right", 2},
                                   {"PlayOn", 3},           {"KickIn_Left", 4},       {"KickIn_Right", 5},
                                   {"corner_kick_left", 6}, {"corner_kick_right", 7}, {"goal_kick_left", 8},
                                   {"goal_kick_right", 9},  {"offside_left", 10},     {"offside_right", 11},
                                   {"GameOver", 12},        {"Goal_Left", 13},        {"Goal_Right", 14},
                                   {"free_kick_left", 15},  {"free_kick_right", 16}};

// Reads (word d a e) from an end-point list such as (pol 3.1 5.0 -20.4);
// the word is not checked.
bool read_polar(const sexp::Node* list, double& d, double& a, double& e)
{
    // A null list, such as the result of next_list when no sub-list is left, returns false and
    // leaves d, a and e untouched.
    if (list == nullptr) return false;
    sexp::ValueCursor c(list, 0);
    std::string word;
    float fd, fa, fe;
    // All four values are read before any output is written, so a partial list also leaves the
    // outputs unchanged.
    if (!c.next(word) || !c.next(fd) || !c.next(fa) || !c.next(fe)) return false;
    d = fd;
    a = fa;
    e = fe;
    return true;
}

// The polar values of a lower arm, from its first sub-list:
// (rlowerarm (pol d a e)).
bool read_arm(const sexp::Node& player, const char* name, double& d, double& a, double& e)
{
    const sexp::Node* arm = player.find(name);
    if (arm == nullptr) return false;
    // Starts at 1 to skip the arm's own name, and reads only the first sub-list. If that sub-list
    // is not a full polar triple, the arm counts as unread.
    for (std::size_t i = 1; i < arm->items.size(); ++i)
        if (arm->items[i].is_list) return read_polar(&arm->items[i], d, a, e);
    return false;
}

}  // namespace

// Only the seen flags and the counts are cleared; pol, player and line keep stale contents, so
// readers must go by seen and the counts.
void NaoParse::NaoVis::reset()
{
    for (int i = 0; i < NB_VISION_OBJECTS; ++i) seen[i] = false;
    nb_player = 0;
    nb_teammate = 0;
    nb_opponent = 0;
    nb_line = 0;
}

NaoParse::NaoParse(std::string name)
    : team_name(name),
      play_mode(PM_UNKNOWN),  // no game state read yet
      game_time(-1.0),
      unum(-1),
      side(0),
      hear_active(false),
      hear_time(0.0),
      hear_x(0.0),
      hear_y(0.0),
      hear_dir(0.0),
      hear_count(0),
      vision_count(0),
      server_time(0.0),
      message_step(SERVER_CYCLE),
      server_step(SERVER_CYCLE),
      step_gaps_told(0),
      side_received(false),
      side_copy(0),
      hear_form(HEAR_TEAM_BALL),
      parsing(false)
{
    std::fill(parse_reports, parse_reports + NB_PARSE_REPORTS, 0);
    // Nothing seen before the first vision predicate.
    nv.reset();
    // note_step reads only the first min(told, STEP_GAPS) entries, so these starting values never
    // enter the median.
    std::fill(step_gaps, step_gaps + STEP_GAPS, SERVER_CYCLE);
    for (int i = 0; i < NB_VISION_OBJECTS; ++i) nv.pol[i][0] = nv.pol[i][1] = nv.pol[i][2] = 0.0;
    for (int i = 0; i < MAX_PLAYER_SEEN; ++i) nv.player[i] = vis_player_t();
    for (int i = 0; i < MAX_LINE_SEEN; ++i) nv.line[i] = vis_line_t();
    fall_down_detection_active = true;
    fall_down_detected = false;
    back_fall_down_detected = false;
    front_fall_down_detected = false;
}

// game_time becomes 0 here, whereas the constructor leaves it at -1.
void NaoParse::Init()
{
    game_time = 0.0;
    // nothrow new: if the allocation fails, parser stays empty and every later Parse call returns
    // without reading anything.
    parser.reset(new (std::nothrow) sexp::SexpParser());
    if (!parser) std::cerr << "unable to create SexpParser instance." << std::endl;
    SetupJointIDMap();
    SetupVisionObjectMap();
}

void NaoParse::SetupJointIDMap()
{
    // Both maps are cleared before they are filled, so calling Init again rebuilds them rather
    // than adding to them.
    mJointIDMap.clear();
    for (int i = 0; i < NB_JOINTS; ++i) mJointIDMap[kPerceptorNames[i]] = static_cast<JointID>(i);
}

void NaoParse::SetupVisionObjectMap()
{
    mVisionObjectMap.clear();
    mVisionObjectMap["B"] = VO_BALL;
    mVisionObjectMap["F1L"] = VO_F1L;
    mVisionObjectMap["F2L"] = VO_F2L;
    mVisionObjectMap["F1R"] = VO_F1R;
    mVisionObjectMap["F2R"] = VO_F2R;
    mVisionObjectMap["G1L"] = VO_G1L;
    mVisionObjectMap["G2L"] = VO_G2L;
    mVisionObjectMap["G1R"] = VO_G1R;
    mVisionObjectMap["G2R"] = VO_G2R;
    mVisionObjectMap["L"] = VO_LINE;
    mVisionObjectMap["P"] = VO_PLAYER;
}

void NaoParse::note_step(double step)
{
    // step_gaps is a ring of the last STEP_GAPS gaps, written at told modulo STEP_GAPS.
    step_gaps[step_gaps_told % STEP_GAPS] = step;
    ++step_gaps_told;
    const int n = std::min(step_gaps_told, STEP_GAPS);
    // Sorted on the stack, by insertion: this runs for every message.
    double sorted[STEP_GAPS];
    // Insertion sort of the n stored gaps. For example, gaps 0.02, 0.04, 0.02 sort to 0.02, 0.02,
    // 0.04, and the median is 0.02; gaps 0.02 and 0.04 alone give 0.03.
    for (int i = 0; i < n; ++i) {
        int j = i;
        for (; j > 0 && sorted[j - 1] > step_gaps[i]; --j) sorted[j] = sorted[j - 1];
        sorted[j] = step_gaps[i];
    }
    // Of an even count the mean of the middle two: a server that alternates
    // two steps is told between them, not by whichever came last.
    server_step = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// Indexed by ParseReport, so the order must follow that enum, and NB_PARSE_REPORTS must equal the
// number of texts.
const char* const NaoParse::parse_report_text[NB_PARSE_REPORTS] = {
    "(NaoBehavior) unknown joint id!",
    "(NaoBehavior) could not parse universal joint angle1!",
    "(NaoBehavior) could not parse universal joint angle2!",
    "unknown gamestate ?",
    "nv.nb_player >= MAX_PLAYER_SEEN ",
    "nv.nb_line >= MAX_LINE_SEEN ",
    "could not get hear_team ",
    "could not get hear_time ",
    "could not get hear_angle ",
    "could not get hear_message ",
    "could not get hear time ",
    "could not get sender ",
    "could not get message ",
};

namespace {

// One report's line: its text, with the count when more than one.
void say_report(const char* text, int count)
{
    std::string line = text;
    if (count > 1) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        line += " (" + std::to_string(count) + " in this message)";
    }
    line += '\n';
    // The line is built whole and then written with a single insertion.
    std::cerr << line;
}

}  // namespace

void NaoParse::report(ParseReport r)
{
    // Inside Parse the report is only counted, to be printed once after the loop; outside Parse it
    // is printed at once with no count.
    if (parsing)
        ++parse_reports[r];
    else
        say_report(parse_report_text[r], 1);
}

void NaoParse::Parse(const std::string& msg, int /*n*/)
{
    if (!parser) return;
    // A message equal to the previous one counts no new vision, adds no time step and takes no
    // team hearing a second time.
    const bool again = msg == last_message;
    if (!again) last_message = msg;
    sexp::PredicateList preds = parser->parse(msg);
    // The counts are zeroed per message, so each printed count covers one message only.
    std::fill(parse_reports, parse_reports + NB_PARSE_REPORTS, 0);
    parsing = true;
    for (const sexp::Node& pred : preds) {
        const std::string& name = pred.name();
        if (name.empty()) continue;
        // Only the first character is tested, except under 'G' and 't'. Any name starting with 'S'
        // goes to vision, and 'G' goes to game state or gyroscope by its second letter.
        switch (name[0]) {
            case 'A':
                ParseAccelerometer(pred);
                break;
            case 'F': {
                // Foot pressure: read, not stored.
                std::string foot;
                float v[3];
                sexp::get_value(pred, "n", foot);
                const sexp::Node* c = pred.find("c");
                const sexp::Node* f = pred.find("f");
                sexp::ValueCursor cc(c), fc(f);
                for (float& x : v) cc.next(x);
                for (float& x : v) fc.next(x);
                break;
            }
            case 'G':
                if (name.size() > 1 && name[1] == 'S') {
                    ParseGameState(pred);
                } else if (name.size() > 1 && name[1] == 'Y') {
                    // Gyroscope: read, not stored.
                    std::string n;
                    float v[3];
                    sexp::get_value(pred, "n", n);
                    sexp::ValueCursor rc(pred.find("rt"));
                    for (float& x : v) rc.next(x);
                }
                break;
            case 'H':
                ParseHingeJointInfo(pred);
                break;
            case 'S':
                ParseVisionInfo(pred);
                if (!again) ++vision_count;
                break;
            case 'U':
                ParseUniversalJointInfo(pred);
                break;
            case 't':
                if (name == "time") {
                    double t;
                    if (sexp::get_value(pred, "now", t)) {
                        // A step is taken only when the message is new, a previous time exists and
                        // the time rose. For example, 10.00 followed by 10.04 notes 0.04; a time
                        // that falls just replaces server_time.
                        if (!again && server_time > 0 && t > server_time) {
                            message_step = t - server_time;
                            note_step(message_step);
                        }
                        server_time = t;
                    }
                }
                break;
            case 'h':
                // A ball position heard is taken once, on the first think
                // of the server message that carries it (the echo form
                // only prints).
                if (hear_form == HEAR_ECHO)
                    ParseHearEcho(pred);
                else if (!again)
                    ParseHearInfo(pred);
                break;
            default:
                break;
        }
    }
    parsing = false;
    // Each report that occurred is printed once, with its count.
    for (int r = 0; r < NB_PARSE_REPORTS; ++r)
        if (parse_reports[r] > 0) say_report(parse_report_text[r], parse_reports[r]);
}

void NaoParse::ParseHingeJointInfo(const sexp::Node& pred)
{
    // A predicate without a name is reported like one with an unknown name.
    std::string name;
    sexp::get_value(pred, "n", name);
    std::map<std::string, JointID>::const_iterator it = mJointIDMap.find(name);
    if (it == mJointIDMap.end()) {
        report(REPORT_UNKNOWN_JOINT);
        return;
    }
    float angle;
    // A missing angle returns silently, unlike the universal joint's, which reports it.
    if (!sexp::get_value(pred, "ax", angle)) return;
    if (it->second < 0 || it->second >= NB_JOINTS) return;
    HingeJointSense s;
    s.angle = angle;
    s.rate = 0.0f;
    // The angle is stored as given and the rate is set to 0. GetJointAngleRad treats the stored
    // value as degrees.
    mHingeJointSenseMap[it->second] = s;
}

void NaoParse::ParseUniversalJointInfo(const sexp::Node& pred)
{
    std::string name;
    sexp::get_value(pred, "n", name);
    std::map<std::string, JointID>::const_iterator it = mJointIDMap.find(name);
    if (it == mJointIDMap.end()) {
        report(REPORT_UNKNOWN_JOINT);
        return;
    }
    float a1, a2;
    if (!sexp::get_value(pred, "ax1", a1)) {
        report(REPORT_UJ_ANGLE1);
        return;
    }
    if (!sexp::get_value(pred, "ax2", a2)) {
        report(REPORT_UJ_ANGLE2);
        return;
    }
    UniversalJointSense s;
    s.angle1 = a1;
    s.rate1 = 0.0f;
    s.angle2 = a2;
    s.rate2 = 0.0f;
    // This map is per instance, unlike the hinge map, and reset_static_state leaves it alone.
    mUniversalJointSenseMap[it->second] = s;
}

void NaoParse::ParseGameState(const sexp::Node& pred)
{
    int u;
    // Team and side are read only when unum is present. "left" gives side 1, "right" gives -1, and
    // any other text keeps the old side.
    if (sexp::get_value(pred, "unum", u)) {
        unum = u;
        std::string team;
        if (sexp::get_value(pred, "team", team)) {
            if (team == "right" || team == "left") {
                side = team == "right" ? -1 : 1;
                side_copy = side;
                side_received = true;
            }
        }
    }
    double t;
    // The play mode is read only when the time t is present.
    if (sexp::get_value(pred, "t", t)) {
        game_time = t;
        std::string pm;
        if (sexp::get_value(pred, "pm", pm)) {
            if (pm == "unknown") {
                play_mode = PM_UNKNOWN;
                report(REPORT_UNKNOWN_GAMESTATE);
            } else {
                for (const PlayModeName& m : kPlayModes) {
                    if (pm == m.text) {
                        play_mode = m.code;
                        break;
                    }
                }
            }
        }
    }
}

void NaoParse::ParseAccelerometer(const sexp::Node& pred)
{
    // Sliding history of the last four samples per axis; starts at zero.
    static double hx[4] = {0, 0, 0, 0};
    static double hy[4] = {0, 0, 0, 0};
    static double hz[4] = {0, 0, 0, 0};
    // Consecutive readings of a torso turned over (see below).
    static int inverted_readings = 0;
    // Readings in the history since it was emptied (at most 4).
    static int filled = 0;
    // The pending reset is applied before the reading is parsed, so even a malformed predicate
    // empties the history.
    if (accel_filter_reset_pending) {
        for (int i = 0; i < 4; ++i) hx[i] = hy[i] = hz[i] = 0.0;
        inverted_readings = 0;
        filled = 0;
        torso_upright = true;
        accel_filter_reset_pending = false;
    }

    std::string name;
    if (!sexp::get_value(pred, "n", name)) return;
    sexp::ValueCursor c(pred.find("a"));
    float x, y, z;
    if (!c.next(x) || !c.next(y) || !c.next(z)) return;
    // While detection is off, readings are parsed but kept out of the history.
    if (!fall_down_detection_active) return;

    for (int i = 0; i < 3; ++i) {
        hx[i] = hx[i + 1];
        hy[i] = hy[i + 1];
        hz[i] = hz[i + 1];
    }
    // Clamping to ±10 limits a single spike. A reading of 40 moves the four-sample mean by at most
    // 10/4 = 2.5.
    auto clamp = [](double v) { return v < -10.0 ? -10.0 : (v > 10.0 ? 10.0 : v); };
    hx[3] = clamp(x);
    hy[3] = clamp(y);
    hz[3] = clamp(z);

    const double sx = hx[0] + hx[1] + hx[2] + hx[3];
    const double sy = hy[0] + hy[1] + hy[2] + hy[3];
    const double sz = hz[0] + hz[1] + hz[2] + hz[3];
    double ax = sx / 4.0;
    double ay = sy / 4.0;
    // Until the history is full the mean still divides by 4. A first upright reading of z = 9.8
    // gives az = 2.45 and m well below 9, so nothing lies yet.
    double az = sz / 4.0;
    // At least cos 45 degrees of the gravity felt along the up axis, by the
    // mean of the readings since the history was emptied. A robot in the
    // air, landing or at the start feels next to none: no telling, the last
    // answer stands (a falling robot lies until it is seen standing again).
    if (filled < 4) ++filled;
    // Unlike the means above, g divides by filled. After two readings of (0, 0, 9.8), sz = 19.6, g
    // = 9.8, and sz/2 = 9.8 ≥ 0.7071·9.8, so the torso is upright.
    const double g = std::sqrt(sx * sx + sy * sy + sz * sz) / filled;
    if (g > 7.0) torso_upright = sz / filled >= 0.7071 * g;
    float m = static_cast<float>(std::sqrt(ax * ax + ay * ay + az * az));
    bool lies = m > 9.0f && m < 11.0f && std::fabs(az) < 4.0;
    // A torso turned further over, its up axis pointing down (a robot on
    // its front with the head below the hips reads about (2, -5.3, -8.1)),
    // lies too, or it would never stand up again. A landing's impact gives
    // such averages for a moment, so it counts only once it has lasted
    // kInvertedReadings readings.
    const int kInvertedReadings = 50;  // half a second: two readings a message
    const bool inverted = m > 9.0f && m < 11.0f && az <= -4.0;
    inverted_readings = inverted ? inverted_readings + 1 : 0;
    if (inverted_readings >= kInvertedReadings) lies = true;
    bool front = false;
    bool back = false;
    if (lies) {
        // When y dominates, positive y means lying on the back and negative y on the front;
        // otherwise the robot is taken to lie on a side and counts as on its back.
        if (std::fabs(ay) > std::fabs(ax)) {
            back = ay > 0;
            front = !back;
        } else {
            back = true;  // on a side
        }
    }
    // Latched: once a fall is detected, later readings change none of the three flags until they
    // are cleared elsewhere.
    if (!fall_down_detected) {
        fall_down_detected = lies;
        front_fall_down_detected = front;
        back_fall_down_detected = back;
    }
}

void NaoParse::ParseVisionInfo(const sexp::Node& pred)
{
    // Reset first, so any object absent from this vision predicate reads as unseen.
    nv.reset();
    for (std::size_t i = 1; i < pred.items.size(); ++i) {
        const sexp::Node& obj = pred.items[i];
        if (!obj.is_list) continue;
        std::string oname;
        sexp::ValueCursor oc(&obj, 0);
        if (!oc.next(oname)) continue;
        std::map<std::string, int>::const_iterator it = mVisionObjectMap.find(oname);
        if (it == mVisionObjectMap.end()) continue;
        int id = it->second;
        // Only ids inside the fixed-object range store a polar triple; players and lines are
        // handled by their own branches.
        if (id >= 0 && id < NB_VISION_OBJECTS) {
            sexp::ValueCursor pc(obj.find("pol"));
            float d, a, e;
            if (pc.next(d) && pc.next(a) && pc.next(e)) {
                nv.seen[id] = true;
                nv.pol[id][0] = d;
                nv.pol[id][1] = a;
                nv.pol[id][2] = e;
            }
        } else if (id == VO_PLAYER) {
            std::string team;
            int pid;
            vis_player_t p;
            // A player lacking its team, its id or either lower arm is skipped without a report.
            if (!sexp::get_value(obj, "team", team) || !sexp::get_value(obj, "id", pid) ||
                !read_arm(obj, "rlowerarm", p.dist[0], p.azimuth[0], p.elevation[0]) ||
                !read_arm(obj, "llowerarm", p.dist[1], p.azimuth[1], p.elevation[1]))
                continue;
            if (nv.nb_player >= MAX_PLAYER_SEEN) {
                report(REPORT_PLAYERS_FULL);
                continue;
            }
            // Exact string comparison with this instance's team name.
            p.teammate = (team == team_name);
            p.id = pid;
            nv.player[nv.nb_player] = p;
            if (p.teammate)
                ++nv.nb_teammate;
            else
                ++nv.nb_opponent;
            ++nv.nb_player;
        } else if (id == VO_LINE) {
            // The cursor starts at item 1; the line's first two sub-lists are its two end points.
            sexp::ValueCursor lc(&obj, 1);
            vis_line_t l;
            if (!read_polar(lc.next_list(), l.dist[0], l.azimuth[0], l.elevation[0]) ||
                !read_polar(lc.next_list(), l.dist[1], l.azimuth[1], l.elevation[1]))
                continue;
            if (nv.nb_line >= MAX_LINE_SEEN) {
                report(REPORT_LINES_FULL);
                continue;
            }
            nv.line[nv.nb_line++] = l;
        }
    }
}

void NaoParse::ParseHearInfo(const sexp::Node& pred)
{
    sexp::ValueCursor c(&pred);
    std::string team, time, dir, message;
    if (!c.next(team)) {
        report(REPORT_HEAR_TEAM);
        return;
    }
    if (!c.next(time)) {
        report(REPORT_HEAR_TIME);
        return;
    }
    if (!c.next(dir)) {
        report(REPORT_HEAR_ANGLE);
        return;
    }
    if (!c.next(message)) {
        report(REPORT_HEAR_MESSAGE);
        return;
    }
    // All four fields must be read before any is judged. The rest is then ignored unless hearing
    // is on, the team is ours and the speaker is not self.
    if (!hear_active || team != team_name || dir == "self") return;
    double t, x, y;
    if (std::sscanf(time.c_str(), "%lg", &t) != 1) return;
    // The message must read as two numbers joined by an underscore: "1.5_-2.25" gives x 1.5 and y
    // -2.25.
    if (std::sscanf(message.c_str(), "%lg_%lg", &x, &y) != 2) return;
    if (!std::isfinite(t) || !std::isfinite(x) || !std::isfinite(y)) return;
    hear_time = t;
    hear_x = x;
    hear_y = y;
    double d;
    // When the direction text is not a finite number, hear_dir becomes NaN while the position is
    // still kept.
    hear_dir = std::sscanf(dir.c_str(), "%lg", &d) == 1 && std::isfinite(d) ? d : std::nan("");
    ++hear_count;
}

bool NaoParse::ReadHearEcho(const sexp::Node& pred, double& time, std::string& sender, std::string& message)
{
    // Always prints the missing value at once through say_report, even during a parse, where
    // report would only count it.
    const ParseReport missing = ReadHearEchoValues(pred, time, sender, message);
    if (missing == NB_PARSE_REPORTS) return true;
    say_report(parse_report_text[missing], 1);
    return false;
}

NaoParse::ParseReport NaoParse::ReadHearEchoValues(const sexp::Node& pred, double& time, std::string& sender,
                                                   std::string& message)
{
    // The server labels each heard message with the speaker's team,
    // (hear team time sender message), unless its LabelMessages is off.
    // Neither the team nor a message holds a space, so the number of
    // values tells the two forms apart; the label is skipped.
    const std::size_t labelled = 5;  // name, team, time, sender, message
    // With the label, (hear left 12.3 self msg) has 5 items, so reading starts at item 2; the
    // unlabelled form has 4 items and starts at 1.
    sexp::ValueCursor c(&pred, pred.items.size() >= labelled ? 2 : 1);
    if (!c.next(time)) return REPORT_ECHO_TIME;
    if (!c.next(sender)) return REPORT_ECHO_SENDER;
    if (!c.next(message)) return REPORT_ECHO_MESSAGE;
    // NB_PARSE_REPORTS serves as the result meaning that nothing was missing.
    return NB_PARSE_REPORTS;
}

void NaoParse::ParseHearEcho(const sexp::Node& pred)
{
    double t;
    std::string sender, message;
    const ParseReport missing = ReadHearEchoValues(pred, t, sender, message);
    if (missing != NB_PARSE_REPORTS) {
        report(missing);
        return;
    }
    // Only messages spoken by this robot itself are printed; nothing is stored.
    if (sender == "self") std::cout << "I said " << message << " at " << t << std::endl;
}

// operator[] inserts a default entry for a joint never reported, so the map grows on reads too.
double NaoParse::GetJointAngleDeg(JointID id) { return mHingeJointSenseMap[id].angle; }

double NaoParse::GetJointAngleRad(JointID id) { return GetJointAngleDeg(id) * 3.1415926 / 180.0; }

// Only marks the filter; the history is cleared at the next accelerometer reading, not here.
void NaoParse::reset_accel_filter() { accel_filter_reset_pending = true; }

// Clears the state shared by every instance: the joint map and the fall flags. The filter history
// itself is emptied later, at the next accelerometer reading.
void NaoParse::reset_static_state()
{
    mHingeJointSenseMap.clear();
    fall_down_detection_active = true;
    fall_down_detected = false;
    back_fall_down_detected = false;
    front_fall_down_detected = false;
    torso_upright = true;
    reset_accel_filter();
}
