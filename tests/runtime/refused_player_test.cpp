// Every agent program refuses, before it connects, a uniform number the
// server has no place for and a team name the init message
// "(init (unum N)(teamname NAME))" cannot carry: a clear line on standard
// error and status 1. The server crashed on some such numbers, and a name
// with brackets rewrote the init message. So are options the program does
// not know or cannot read: a player started with "--port=3101" joined the
// game on 3100, one with "--num=3abc" as player 3.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/child_process.h"
#include "support/scripted_server.h"
#include "support/test_files.h"

namespace {

const char* const kPrograms[] = {"brevane", "brevane-b", "brevane-run"};
const char* const kMatchPrograms[] = {"brevane", "brevane-b"};
const char* const kRunProgram[] = {"brevane-run"};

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
    {"num_empty", {"--num="}, "--num needs a value: --num=N\n"},
    {"num_as_two_words", {"--num", "3"}, "--num needs a value: --num=N\n"},
    {"num_with_letters", {"--num=3abc"}, "--num needs a whole number: '3abc'\n"},
    {"num_with_a_point", {"--num=7.9"}, "--num needs a whole number: '7.9'\n"},
    {"num_with_an_exponent", {"--num=1e1"}, "--num needs a whole number: '1e1'\n"},
    {"host_empty", {"--host="}, "--host needs a value: --host=IP\n"},
    {"host_as_two_words", {"--host", "127.0.0.1"}, "--host needs a value: --host=IP\n"},
    {"team_as_two_words", {"--team", "Foo"}, "--team needs a value: --team=NAME\n"},
    {"bare_word_after_options", {"--num=3", "x"}, "unknown option 'x' ("},
    {"single_dash", {"-num=4"}, "unknown option '-num=4' ("},
    {"prefix_of_host", {"--hostile=x"}, "unknown option '--hostile=x' ("},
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
    // The scripts could neither stop nor name it: it reads as an option.
    {"name_like_an_option",
     {"--num=3", "--team=-h"},
     "bad team name '-h': it may not begin with '-', which reads as an option\n"},
    // Every player that sees one of the team has the name in its view.
    {"name_too_long",
     {"--num=3", "--team=" + std::string(65, 'x')},
     "bad team name of 65 characters: at most 64\n"},
};

// Options of the one program only.
const RefusalCase kMatchCases[] = {
    {"port_unknown", {"--num=1", "--port=3101"}, "unknown option '--port=3101' ("},
    {"teamsize_word", {"--teamsize=x"}, "--teamsize needs a whole number: 'x'\n"},
};
const RefusalCase kRunCases[] = {
    {"port_zero", {"--port=0"}, "--port needs a port number from 1 to 65535: '0'\n"},
    {"port_too_large", {"--port=70000"}, "--port needs a port number from 1 to 65535: '70000'\n"},
    {"port_word", {"--port=abc"}, "--port needs a port number from 1 to 65535: 'abc'\n"},
    {"port_negative", {"--port=-1"}, "--port needs a port number from 1 to 65535: '-1'\n"},
    {"port_empty", {"--port="}, "--port needs a value: --port=N\n"},
    {"pen_alone", {"--pen"}, "--pen needs a value: --pen=N\n"},
    {"teamsize_unknown",
     {"--teamsize=5"},
     "unknown option '--teamsize=5' (brevane-run takes --host=IP, --port=N, --team=NAME, --num=N, --pen=N, "
     "--llc=N, --side=N, --ite=N, --calibrate=ID X Y Z and --help)\n"},
    {"calibrate_empty", {"--calibrate=", "1", "2", "3"}, "--calibrate needs a value: --calibrate=ID X Y Z\n"},
    {"calibrate_two_numbers",
     {"--calibrate=3", "1.5", "2"},
     "--calibrate needs three numbers after it: --calibrate=ID X Y Z\n"},
    {"calibrate_word", {"--calibrate=3", "1.5", "x", "2"}, "--calibrate needs three numbers after it: 'x'\n"},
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

std::string case_name(const ::testing::TestParamInfo<Refused::ParamType>& i)
{
    std::string n = std::string(std::get<0>(i.param)) + "_" + std::get<1>(i.param).name;
    for (char& ch : n)
        if (ch == '-') ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Table, Refused,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kCases)),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Match, Refused,
                         ::testing::Combine(::testing::ValuesIn(kMatchPrograms),
                                            ::testing::ValuesIn(kMatchCases)),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Run, Refused,
                         ::testing::Combine(::testing::ValuesIn(kRunProgram), ::testing::ValuesIn(kRunCases)),
                         case_name);

}  // namespace
