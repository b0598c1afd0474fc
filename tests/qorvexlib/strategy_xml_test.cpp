// Reading and writing strategy files, and the lookup of a formation by the
// ball position.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qorvexlib/Strategy.h"
#include "qorvexlib/temp_dir.h"
#include "support/test_files.h"

using qorvexlib::formation_t;
using qorvexlib::Strategy;
using qorvexlib::vec2d;

namespace {

// Two formations, the first with three players; numbers with fractions that
// a round trip must keep to the last bit.
const char* kTwoFormations = R"(<strategy>
  <formation script="a.lua">
    <ball x="-3.25" y="0.1"/>
    <ballArea x="-15" y="-10" l="15" w="20"/>
    <players>
      <player x="-14" y="0"/>
      <player x="-7.5" y="2.0000000000000004"/>
      <player x="0.30000000000000004" y="-3"/>
    </players>
  </formation>
  <formation script="sub/b.lua">
    <ball x="5" y="1"/>
    <ballArea x="0" y="-10" l="15" w="20"/>
    <players>
      <player x="1" y="1"/>
    </players>
  </formation>
</strategy>
)";

// An input stream that fails to open gives an empty buffer, so a missing file reads as "".
std::string slurp(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The players vector is taken by value and assigned, so the caller's list is left as it was.
formation_t makeFormation(const std::string& script, vec2d ball, vec2d origin, vec2d size,
                          std::vector<vec2d> players)
{
    formation_t f;
    f.script = script;
    f.ball = ball;
    f.ballArea.origin = origin;
    f.ballArea.size = size;
    f.players = players;
    return f;
}

}  // namespace

// The first formation's fields are checked one by one, and the second formation's script shows
// that formations keep their order in the file.
TEST(StrategyLoad, ReadsEveryFieldInFileOrder)
{
    TempDir tmp;
    Strategy s;
    ASSERT_TRUE(s.load(tmp.write("s.xml", kTwoFormations)));
    ASSERT_EQ(s.formations().size(), 2u);
    const formation_t& f = s.formations()[0];
    EXPECT_EQ(f.script, "a.lua");
    // EXPECT_DOUBLE_EQ allows a few units in the last place; the bit-exact check is in the
    // round-trip test.
    EXPECT_DOUBLE_EQ(f.ball.x, -3.25);
    EXPECT_DOUBLE_EQ(f.ball.y, 0.1);
    EXPECT_DOUBLE_EQ(f.ballArea.origin.x, -15);
    EXPECT_DOUBLE_EQ(f.ballArea.origin.y, -10);
    EXPECT_DOUBLE_EQ(f.ballArea.size.x, 15);
    EXPECT_DOUBLE_EQ(f.ballArea.size.y, 20);
    ASSERT_EQ(f.players.size(), 3u);
    EXPECT_DOUBLE_EQ(f.players[1].x, -7.5);
    EXPECT_DOUBLE_EQ(f.players[2].x, 0.30000000000000004);
    EXPECT_EQ(s.formations()[1].script, "sub/b.lua");
    EXPECT_EQ(s.prefix(), tmp.dir());
}

TEST(StrategyLoad, PrefixIsTheFilesDirectory)
{
    Strategy s;
    // Before any load the prefix is "."; after a relative path it is that path's folder, with no
    // trailing slash.
    EXPECT_EQ(s.prefix(), ".");
    ASSERT_TRUE(s.load("strategies/marvessa/common.xml"));
    EXPECT_EQ(s.prefix(), "strategies/marvessa");
}

TEST(StrategyLoad, BareFileNameGivesEmptyPrefix)
{
    TempDir tmp;
    tmp.write("bare.xml", kTwoFormations);
    // The working directory is restored before the assertion, because a failed ASSERT returns from
    // the test and would leave the process inside the temporary folder.
    const boost::filesystem::path old = boost::filesystem::current_path();
    boost::filesystem::current_path(tmp.dir());
    Strategy s;
    const bool ok = s.load("bare.xml");
    boost::filesystem::current_path(old);
    ASSERT_TRUE(ok);
    // A name with no folder gives "" rather than the default ".".
    EXPECT_EQ(s.prefix(), "");
}

TEST(StrategyLoad, MissingAttributesAndExtraElements)
{
    // Missing numbers read as 0; unknown elements and attributes, and second
    // copies of ball, ballArea and players, are ignored.
    TempDir tmp;
    Strategy s;
    ASSERT_TRUE(s.load(tmp.write("s.xml", R"(<strategy>
    <formation script="x.lua" colour="red">
      <note/>
      <ball y="2"/>
      <ball x="9" y="9"/>
      <ballArea x="1" y="abc" l="4"/>
      <players><player x="1"/><other x="5" y="5"/><player x="2" y="3"/></players>
      <players><player x="7" y="7"/></players>
    </formation></strategy>)")));
    ASSERT_EQ(s.formations().size(), 1u);
    const formation_t& f = s.formations()[0];
    // The first ball has no x, so x reads 0. The second ball, with x 9, is ignored.
    EXPECT_EQ(f.ball.x, 0.0);
    EXPECT_EQ(f.ball.y, 2.0);
    // y="abc" does not read as a number and is taken as 0.
    EXPECT_EQ(f.ballArea.origin.y, 0.0);
    EXPECT_EQ(f.ballArea.size.y, 0.0);
    // The <other> element is skipped and the second players list is ignored, which leaves two
    // players. The first of them has no y.
    ASSERT_EQ(f.players.size(), 2u);
    EXPECT_EQ(f.players[0].y, 0.0);
    EXPECT_EQ(f.players[1].x, 2.0);

    // No "w": only balls exactly on the bottom edge select it.
    formation_t out;
    // With origin (1, 0), an l of 4 and no w, the area spans x 1 to 5 at y 0 exactly. (3, 0) lies
    // on it, while (3, 1e-9) is just above it.
    EXPECT_TRUE(s.fetchFormation(vec2d(3, 0), out));
    EXPECT_FALSE(s.fetchFormation(vec2d(3, 1e-9), out));
}

TEST(StrategyLoad, EmptyStrategyEmptiesAndLookupsFail)
{
    TempDir tmp;
    Strategy s;
    ASSERT_TRUE(s.load(tmp.write("full.xml", kTwoFormations)));
    // A second successful load replaces the two formations rather than adding to them.
    ASSERT_TRUE(s.load(tmp.write("empty.xml", "<strategy/>")));
    EXPECT_TRUE(s.formations().empty());
    formation_t out;
    EXPECT_FALSE(s.fetchFormation(vec2d(0, 0), out));
    EXPECT_FALSE(s.interpolate(vec2d(0, 0), qorvexlib::BLUE, out));
}

TEST(StrategyLoad, EmptyPlayersGivesEmptyList)
{
    TempDir tmp;
    Strategy s;
    // An empty <players/> is accepted, whereas a formation with no players element at all is
    // refused by the cases below.
    ASSERT_TRUE(s.load(tmp.write("s.xml", R"(<strategy><formation script="x.lua">
      <ball x="0" y="0"/><ballArea x="0" y="0" l="1" w="1"/><players/>
    </formation></strategy>)")));
    ASSERT_EQ(s.formations().size(), 1u);
    EXPECT_TRUE(s.formations()[0].players.empty());
}

// Every malformed file is refused and leaves the strategy as it was,
// prefix included.
struct Malformed {
    const char* name;
    const char* text;  // null: the file does not exist
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

class StrategyLoadRefuses : public ::testing::TestWithParam<Malformed> {};

TEST_P(StrategyLoadRefuses, AndChangesNothing)
{
    TempDir tmp;
    Strategy s;
    ASSERT_TRUE(s.load(tmp.write("good.xml", kTwoFormations)));
    // The copy is taken before the prefix changes, and == compares formations only. The prefix is
    // therefore checked on its own, and it differs from the loaded one, so a load that reset it
    // before failing would show.
    const Strategy before = s;
    s.setPrefix("kept/prefix");

    // A null text stands for a file name that is never written.
    const std::string file =
        GetParam().text ? tmp.write("bad.xml", GetParam().text) : tmp.file("missing.xml");
    EXPECT_FALSE(s.load(file));
    EXPECT_TRUE(s == before);
    EXPECT_EQ(s.formations().size(), 2u);
    EXPECT_EQ(s.prefix(), "kept/prefix");
}

// Only the third formation lacks players. Refusing the file shows that the two formations already
// read are not kept.
const char* kThirdWithoutPlayers = R"(<strategy>
  <formation script="a.lua"><ball x="0" y="0"/><ballArea x="0" y="0" l="1" w="1"/><players/></formation>
  <formation script="b.lua"><ball x="0" y="0"/><ballArea x="0" y="0" l="1" w="1"/><players/></formation>
  <formation script="c.lua"><ball x="0" y="0"/><ballArea x="0" y="0" l="1" w="1"/></formation>
</strategy>)";

// The name lambda turns each Malformed name into the instance's suffix, such as missing_file.
INSTANTIATE_TEST_SUITE_P(
    MalformedStrategyFiles, StrategyLoadRefuses,
    ::testing::Values(Malformed{"missing_file", nullptr}, Malformed{"not_xml", "this is not XML at all\n"},
                      Malformed{"empty_file", ""},
                      Malformed{"unclosed", "<strategy><formation script=\"a.lua\">"},
                      Malformed{"no_strategy", "<plan><formation script=\"a.lua\"/></plan>"},
                      Malformed{"strategy_not_top_level", "<root><strategy/></root>"},
                      Malformed{"no_script",
                                "<strategy><formation><ball x=\"0\" y=\"0\"/><ballArea/><players/>"
                                "</formation></strategy>"},
                      Malformed{"no_ball",
                                "<strategy><formation script=\"a.lua\"><ballArea/><players/>"
                                "</formation></strategy>"},
                      Malformed{"no_ball_area",
                                "<strategy><formation script=\"a.lua\"><ball/><players/>"
                                "</formation></strategy>"},
                      Malformed{"no_players",
                                "<strategy><formation script=\"a.lua\"><ball/><ballArea/>"
                                "</formation></strategy>"},
                      Malformed{"third_without_players", kThirdWithoutPlayers}),
    [](const ::testing::TestParamInfo<Malformed>& i) { return std::string(i.param.name); });

TEST(StrategySave, RoundTripKeepsEveryValue)
{
    TempDir tmp;
    Strategy s;
    ASSERT_TRUE(s.load(tmp.write("in.xml", kTwoFormations)));
    // Values like 1/3 and -2/7 have no short decimal form, so save must write enough digits to
    // read them back exactly.
    s.addFormation(
        makeFormation("c.lua", vec2d(1.0 / 3.0, -2.0 / 7.0), vec2d(-1e-3, 1e5), vec2d(0.1, 0.7), {}));

    const std::string out = tmp.file("out.xml");
    s.setPrefix("elsewhere");
    ASSERT_TRUE(s.save(out));
    // After saving, the prefix becomes the saved file's folder, replacing "elsewhere".
    EXPECT_EQ(s.prefix(), tmp.dir());

    Strategy back;
    ASSERT_TRUE(back.load(out));
    // == compares within a tolerance; the EXPECT_EQ checks below need the exact bits.
    ASSERT_TRUE(back == s);
    // Bit-exact, not only within the equality tolerance.
    EXPECT_EQ(back.formations()[2].ball.x, 1.0 / 3.0);
    EXPECT_EQ(back.formations()[0].players[1].y, 2.0000000000000004);
    EXPECT_EQ(back.formations()[1].script, "sub/b.lua");
}

TEST(StrategySave, WritesTheDocumentedLayout)
{
    TempDir tmp;
    Strategy s;
    s.addFormation(makeFormation("f.lua", vec2d(0.5, 0), vec2d(-1, -2), vec2d(3, 4), {vec2d(0.1, 2)}));
    const std::string out = tmp.file("out.xml");
    ASSERT_TRUE(s.save(out));
    const std::string text = slurp(out);
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    EXPECT_NE(text.find("<formation script=\"f.lua\">"), std::string::npos);
    EXPECT_NE(text.find("<ballArea x=\"-1\" y=\"-2\" l=\"3\" w=\"4\"/>"), std::string::npos);
    // 0.1 is written with 17 significant digits, enough to restore the same double, while 2 is
    // written without a fraction.
    EXPECT_NE(text.find("<player x=\"0.10000000000000001\" y=\"2\"/>"), std::string::npos);
    // Indented: ball, ballArea and players in this order, each on its own line.
    const size_t b = text.find("\n        <ball "), a = text.find("\n        <ballArea "),
                 p = text.find("\n        <players>");
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(p, std::string::npos);
    EXPECT_LT(b, a);
    EXPECT_LT(a, p);
}

TEST(StrategySave, FailureChangesNothing)
{
    TempDir tmp;
    Strategy s;
    s.setPrefix("kept");
    // Saving into a folder that does not exist fails and leaves the prefix unchanged.
    EXPECT_FALSE(s.save(tmp.file("no/such/dir/out.xml")));
    EXPECT_EQ(s.prefix(), "kept");
    // Nor does a folder or a pipe in the file's place, and nothing waits
    // for a pipe's reader.
    for (StandIn in : {StandIn::folder, StandIn::fifo}) {
        ASSERT_TRUE(put_stand_in(tmp.file("out.xml"), in));
        HangGuard guard;
        EXPECT_FALSE(s.save(tmp.file("out.xml"))) << stand_in_name(in);
        EXPECT_EQ(s.prefix(), "kept");
    }
}

TEST(StrategyFetch, EdgesAndOrder)
{
    Strategy s;
    // The first area spans x 0 to 15, y -5 to 5. The second spans x -15 to 15, y -5 to 5, so it
    // also covers all of the first.
    s.addFormation(makeFormation("first", vec2d(), vec2d(0, -5), vec2d(15, 10), {}));
    s.addFormation(makeFormation("second", vec2d(), vec2d(-15, -5), vec2d(30, 10), {}));

    struct Case {
        vec2d ball;
        const char* script;  // null: none found
    } cases[] = {
        {vec2d(15, 5), "first"},  // far corner, bounds included
        {vec2d(0, -5), "first"},  // origin corner
        {vec2d(5, 0), "first"},   // overlap: listed first wins
        {vec2d(-0.001, 0), "second"}, {vec2d(-15, -5), "second"},
        {vec2d(15.001, 0), nullptr},  {vec2d(0, 5.001), nullptr},
    };
    for (const Case& c : cases) {
        formation_t out;
        // The script is preset so that a failed lookup which wrote to out would show.
        out.script = "untouched";
        const bool found = s.fetchFormation(c.ball, out);
        EXPECT_EQ(found, c.script != nullptr) << c.ball.x << " " << c.ball.y;
        EXPECT_EQ(out.script, c.script ? c.script : "untouched") << c.ball.x << " " << c.ball.y;
    }
}

TEST(StrategyEquality, ComparesFormationsNotPrefix)
{
    Strategy a, b;
    a.addFormation(makeFormation("s", vec2d(1, 2), vec2d(), vec2d(1, 1), {vec2d(1, 1)}));
    // Copying gives equal formations; the differing prefix set next must not break equality.
    b = a;
    b.setPrefix("other");
    EXPECT_TRUE(a == b);
    b.m_formations[0].players[0].x += 1e-11;  // within the tolerance
    EXPECT_TRUE(a == b);
    // The total offset is then 1.01e-9, so the tolerance lies between 1e-11 and 1.01e-9.
    b.m_formations[0].players[0].x += 1e-9;
    EXPECT_TRUE(a != b);
    b = a;
    // A repeated formation, equal to the first, still makes the lists unequal because their
    // lengths differ.
    b.addFormation(a.formations()[0]);
    EXPECT_TRUE(a != b);
    b.clear();
    EXPECT_TRUE(b.formations().empty());
}

TEST(StrategyInterpolate, RedLooksUpAndReturnsThroughTheCentre)
{
    // The script sees the ball in the BLUE frame and writes a BLUE place.
    TempDir tmp;
    tmp.write("put.lua",
              "assert(formation.inputX == -3 and formation.inputY == 2)\n"
              "formation.playerX_0 = -1; formation.playerY_0 = 0.5\n");
    Strategy s;
    ASSERT_TRUE(s.load(tmp.write("s.xml", R"(<strategy><formation script="put.lua">
      <ball x="-4" y="1"/><ballArea x="-5" y="0" l="5" w="5"/>
      <players><player x="0" y="0"/></players></formation></strategy>)")));

    formation_t out;
    // Traced: RED (3, -2) is mirrored through the centre to (-3, 2), which lies inside the area x
    // -5..0, y 0..5. The script writes (-1, 0.5), which comes back as (1, -0.5).
    ASSERT_TRUE(s.interpolate(vec2d(3, -2), qorvexlib::RED, out)) << out.lua().errMsg();
    EXPECT_EQ(out.players[0], vec2d(1, -0.5));
    EXPECT_EQ(out.input(), vec2d(3, -2));
    EXPECT_EQ(out.ball, vec2d(4, -1));
    // The mirrored area runs from (0, -5) to (5, 0). Its origin is the new lower corner, not the
    // negated old origin (5, 0).
    EXPECT_EQ(out.ballArea.origin, vec2d(0, -5));

    formation_t blue;
    // BLUE takes (3, -2) as given, and that point lies outside x -5..0.
    EXPECT_FALSE(s.interpolate(vec2d(3, -2), qorvexlib::BLUE, blue));  // no area holds it
    ASSERT_TRUE(s.interpolate(vec2d(-3, 2), qorvexlib::NONE, blue));
    EXPECT_EQ(blue.players[0], vec2d(-1, 0.5));
    // The strategy's own formation is untouched: the script ran in out's state.
    EXPECT_EQ(s.formations()[0].players[0], vec2d(0, 0));
}

TEST(StrategyInterpolate, ScriptThatDoesNotExistIsRefused)
{
    TempDir tmp;
    Strategy s;
    ASSERT_TRUE(s.load(tmp.write("s.xml", R"(<strategy><formation script="gone.lua">
      <ball x="0" y="0"/><ballArea x="-1" y="-1" l="2" w="2"/>
      <players><player x="0.5" y="0"/></players></formation></strategy>)")));
    formation_t out;
    // input is preset so that an unchanged (7, 7) shows the script never started.
    out.m_input = vec2d(7, 7);
    EXPECT_FALSE(s.interpolate(vec2d(0.5, 0.5), qorvexlib::BLUE, out));
    EXPECT_NE(out.lua().errMsg().find("gone.lua"), std::string::npos) << out.lua().errMsg();
    EXPECT_EQ(out.input(), vec2d(7, 7));  // the script never ran
    // The lookup has already copied the formation's player (0.5, 0) into out before the script
    // fails to load.
    EXPECT_EQ(out.players[0], vec2d(0.5, 0));

    // A script that fails half-way keeps what it wrote, in the lookup frame.
    tmp.write("gone.lua", "formation.playerX_0 = 2\nerror('half-way')\n");
    formation_t red;
    // RED mirrors (0.5, 0.5) to (-0.5, -0.5), which is inside the area -1..1.
    EXPECT_FALSE(s.interpolate(vec2d(0.5, 0.5), qorvexlib::RED, red));
    EXPECT_EQ(red.players[0], vec2d(2, 0));
    // Unlike the successful RED run, where input() gave back the caller's ball, here it holds the
    // mirrored ball.
    EXPECT_EQ(red.input(), vec2d(-0.5, -0.5));
}

// A value that is not finite, or a player's place off the 30 m by 20 m
// field, is refused as the file is read, in one line naming the file, the
// formation, the element and the attribute, and taken as 0, as a value
// that does not read as a number is. A finite ball position or ball area
// far out is read as before (ball areas reach beyond the field).
TEST(StrategyLoad, ValuesNotFiniteAndPlacesOffTheFieldAreRefused)
{
    struct Case {
        const char* element;  // its attribute "x" (of a ball area "l") gets the value
        const char* value;
        bool refused;
    };
    std::vector<Case> cases;
    // Every value is refused for a player. For a ball or ball area, only nan and the infinities
    // are refused, because 1e308, 1e300 and -1e9 are finite.
    for (const char* v : {"nan", "inf", "-inf", "1e308", "1e300", "-1e9"}) {
        cases.push_back({"player", v, true});
        const bool finite =
            std::string(v) == "1e308" || std::string(v) == "1e300" || std::string(v) == "-1e9";
        cases.push_back({"ball", v, !finite});
        cases.push_back({"ballArea", v, !finite});
    }
    // 15.5 lies past the half-length of 15, while -15, on the edge, is accepted.
    cases.push_back({"player", "15.5", true});
    cases.push_back({"player", "-15", false});
    for (const Case& c : cases) {
        const std::string e(c.element), v(c.value);
        SCOPED_TRACE(e + " " + v);
        // The value goes into the second formation, in its second player for the player cases, so
        // a refusal message names "formation 2 player 2". The first formation stays plain.
        const std::string text =
            "<strategy><formation script=\"a.lua\"><ball x=\"1\" y=\"2\"/>"
            "<ballArea x=\"-15\" y=\"-10\" l=\"30\" w=\"20\"/><players>"
            "<player x=\"-3\" y=\"1\"/></players></formation>"
            "<formation script=\"b.lua\"><ball x=\"" +
            (e == "ball" ? v : "1") + "\" y=\"2\"/><ballArea x=\"-15\" y=\"-10\" l=\"" +
            (e == "ballArea" ? v : "30") + "\" w=\"20\"/><players><player x=\"-3\" y=\"1\"/><player x=\"" +
            (e == "player" ? v : "-4") + "\" y=\"-9.5\"/></players></formation></strategy>";
        TempDir tmp;
        const std::string file = tmp.write("s.xml", text);
        Strategy s;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(s.load(file));
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(s.formations().size(), 2u);
        const formation_t& f = s.formations()[1];
        // A ball area's value is set on l, which reads into size.x.
        const double read = e == "player" ? f.players[1].x : e == "ball" ? f.ball.x : f.ballArea.size.x;
        EXPECT_EQ(s.refused(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(read, 0.0);
            EXPECT_EQ(err, "Strategy::load " + file + ": formation 2 " + e + (e == "player" ? " 2" : "") +
                               " " + (e == "ballArea" ? "l" : "x") + "=\"" + v + "\" refused (" +
                               (std::isfinite(std::stod(v)) ? "off the field" : "not a finite number") +
                               "), taken as 0\n");
        } else {
            EXPECT_EQ(read, std::stod(v));
            EXPECT_EQ(err, "");
        }
        // The rest of the file is read as before.
        EXPECT_DOUBLE_EQ(f.players[1].y, -9.5);
        EXPECT_DOUBLE_EQ(s.formations()[0].players[0].x, -3);
    }
}
