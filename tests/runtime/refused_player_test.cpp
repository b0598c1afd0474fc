// Every agent program refuses, before it connects, a uniform number the
// server has no place for and a team name the init message
// "(init (unum N)(teamname NAME))" cannot carry: a clear line on standard
// error and status 1. The server crashed on some such numbers, and a name
// with brackets rewrote the init message.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/child_process.h"
#include "support/scripted_server.h"
#include "support/test_files.h"

namespace {

const char* const kPrograms[] = {"brevane", "brevane-b", "brevane-run"};

const std::string kNameRule = "': use letters, digits, '_', '-' and '.'\n";

struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    std::string line;  // on standard error
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const RefusalCase kCases[] = {
    {"num_minus_three", {"--num=-3"}, "player_number error: given -3\n"},
    {"num_minus_one", {"--num=-1"}, "player_number error: given -1\n"},
    {"num_zero", {"--num=0"}, "player_number error: given 0\n"},
    {"num_empty_is_zero", {"--num="}, "player_number error: given 0\n"},
    {"num_twelve", {"--num=12"}, "player_number error: given 12\n"},
    // Beyond an int: held at its largest, not wrapped round (2^32 + 5 gave
    // player 5).
    {"num_huge", {"--num=99999999999"}, "player_number error: given 2147483647\n"},
    {"num_wrapping_to_five", {"--num=4294967301"}, "player_number error: given 2147483647\n"},
    {"name_rewriting_the_init",
     {"--num=3", "--team=x))(init (unum 5)(teamname y"},
     "bad team name 'x))(init (unum 5)(teamname y" + kNameRule},
    {"name_with_space", {"--num=3", "--team=a b"}, "bad team name 'a b" + kNameRule},
    {"name_with_bracket", {"--num=3", "--team=a(b"}, "bad team name 'a(b" + kNameRule},
    {"name_with_quote", {"--num=3", "--team=a\"b"}, "bad team name 'a\"b" + kNameRule},
    {"name_dot", {"--num=3", "--team=."}, "bad team name '." + kNameRule},
    {"name_dot_dot", {"--num=3", "--team=.."}, "bad team name '.." + kNameRule},
    {"name_and_number", {"--num=12", "--team=a b"}, "bad team name 'a b" + kNameRule},
    // Every player that sees one of the team has the name in its view.
    {"name_too_long",
     {"--num=3", "--team=" + std::string(65, 'x')},
     "bad team name of 65 characters: at most 64\n"},
};

class Refused : public ::testing::TestWithParam<std::tuple<const char*, RefusalCase>> {};

TEST_P(Refused, BeforeConnectingWithALineAndStatusOne)
{
    const std::string program = std::get<0>(GetParam());
    const RefusalCase& c = std::get<1>(GetParam());
    ScratchWorkDir scratch;
    ASSERT_TRUE(scratch.ok());
    ScriptedServer server;
    ASSERT_TRUE(server.listen()) << server.error();
    std::vector<std::string> argv = {std::string(BREVANE_BINARY_DIR) + "/" + program,
                                     "--host=" + server.host()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    InWorkDir in(scratch.path());
    ChildProcess p;
    ASSERT_TRUE(p.start(argv));
    // A program that connected would wait for the server's messages.
    ASSERT_TRUE(p.wait(5000)) << p.stderr_text();
    ASSERT_TRUE(p.exited());
    EXPECT_EQ(p.exit_status(), 1);
    EXPECT_NE(p.stderr_text().find(c.line), std::string::npos) << p.stderr_text();
    EXPECT_FALSE(server.accept(100)) << "the program connected";
}

INSTANTIATE_TEST_SUITE_P(Table, Refused,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<Refused::ParamType>& i) {
                             std::string n =
                                 std::string(std::get<0>(i.param)) + "_" + std::get<1>(i.param).name;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

}  // namespace
