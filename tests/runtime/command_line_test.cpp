// The command lines of the match agent and of the run-challenge agent: one
// parser, a table of options each. Every argument is an option matched by
// its whole name with a value that is wholly what it must be, or the
// command line is refused with one line naming it.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "runtime/run_challenge.h"
#include "runtime/server_link.h"

namespace {

// Makes the argv a reader expects by pointing into each string of args. The vector is taken by
// reference, so the pointers stay valid only as long as the caller's strings live and are not
// resized.
std::vector<char*> argv_of(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    return argv;
}

// Reads the arguments with read; the refusal line (empty when taken).
std::string read_with(bool (*read)(int, char*[]), std::vector<std::string> args, bool& taken)
{
    // args is this function's own copy, so the pointers in argv stay valid until the reader has
    // returned.
    std::vector<char*> argv = argv_of(args);
    // Capture begins before the reader runs, so the result holds everything it wrote to stderr. A
    // case therefore checks both the refusal line and that nothing else was printed.
    testing::internal::CaptureStderr();
    taken = read(static_cast<int>(argv.size()), argv.data());
    return testing::internal::GetCapturedStderr();
}

// Follows the quoted option in every agent refusal. It starts with a space and ends the line, so
// "unknown option 'x'" + kAgentList is the whole single line.
const std::string kAgentList = " (brevane takes --host=IP, --team=NAME, --num=N, --teamsize=N and --help)\n";

// One row of the agent table. The expected host, num, size and team are compared only when refusal
// is empty, so refused rows leave them at their defaults.
struct AgentCase {
    const char* name;
    std::vector<std::string> args;  // after the program's name
    std::string refusal;            // the line, "" when taken
    std::string host = "";
    int num = 0;
    int size = 0;
    std::string team = "";
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const AgentCase& c, std::ostream* os) { *os << c.name; }

class AgentOptions : public ::testing::TestWithParam<AgentCase> {};

TEST_P(AgentOptions, SetTheGlobalsOrRefuseWithOneLine)
{
    // The globals outlive each case, so they are set back before every read. The "defaults" row
    // expects exactly these values, which shows that an option not given leaves its global
    // untouched.
    gHost = "127.0.0.1";
    player_number = 2;
    team_size = 0;
    team_name = "Qorvex-SIM";
    const AgentCase& c = GetParam();
    // Stands in for argv[0]; the reader has to skip it and not treat it as an option.
    std::vector<std::string> args = {"/some/dir/brevane"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    bool taken = false;
    EXPECT_EQ(read_with(ReadOptions, args, taken), c.refusal);
    // Taken and refused must agree: a reader that accepts the arguments writes nothing, and one
    // that refuses writes its line.
    EXPECT_EQ(taken, c.refusal.empty());
    // After a refusal the globals are not compared. The reader may already have set some of them,
    // as the "port" row sets --num=1 before reaching --port.
    if (!taken) return;
    EXPECT_EQ(gHost, c.host);
    EXPECT_EQ(player_number, c.num);
    EXPECT_EQ(team_size, c.size);
    EXPECT_EQ(team_name, c.team);
}

// These repeat the values set above, so "defaults" rows and rows that leave an option alone can
// expect them.
const std::string kDefHost = "127.0.0.1";
const std::string kDefTeam = "Qorvex-SIM";

// The name lambda makes each row's name its test name, so names must be unique and made of
// letters, digits and underscores. In "last_wins", --num=3 then --num=11 gives 11, and --host=a
// then --host=b gives "b".
INSTANTIATE_TEST_SUITE_P(
    Table, AgentOptions,
    ::testing::Values(
        AgentCase{"defaults", {}, "", kDefHost, 2, 0, kDefTeam},
        AgentCase{"all",
                  {"--host=10.0.0.5", "--num=7", "--team=Blue", "--teamsize=5"},
                  "",
                  "10.0.0.5",
                  7,
                  5,
                  "Blue"},
        AgentCase{"teamsize_keeps_team", {"--teamsize=5"}, "", kDefHost, 2, 5, kDefTeam},
        AgentCase{"last_wins", {"--num=3", "--num=11", "--host=a", "--host=b"}, "", "b", 11, 0, kDefTeam},
        AgentCase{"signed_numbers", {"--num=-3", "--teamsize=+4"}, "", kDefHost, -3, 4, kDefTeam},
        // Numbers beyond an int are held at its ends: 2^32 + 5 must not
        // become player 5 (the number's own check refuses it).
        AgentCase{"num_beyond_an_int",
                  {"--num=4294967301", "--teamsize=-4294967301"},
                  "",
                  kDefHost,
                  INT_MAX,
                  INT_MIN,
                  kDefTeam},
        // Refused: options it does not know, matched whole up to the "=".
        AgentCase{"port", {"--num=1", "--port=3101"}, "unknown option '--port=3101'" + kAgentList},
        AgentCase{"prefix_of_host", {"--hostile=x"}, "unknown option '--hostile=x'" + kAgentList},
        AgentCase{"other_separator", {"--host:server"}, "unknown option '--host:server'" + kAgentList},
        AgentCase{"longer_than_num", {"--numx=5"}, "unknown option '--numx=5'" + kAgentList},
        AgentCase{"single_dash", {"-v"}, "unknown option '-v'" + kAgentList},
        AgentCase{"bare_word", {"--num=3", "x"}, "unknown option 'x'" + kAgentList},
        AgentCase{"help_with_value", {"--help=1"}, "unknown option '--help=1'" + kAgentList},
        // Options without their value.
        AgentCase{"num_alone", {"--num"}, "--num needs a value: --num=N\n"},
        AgentCase{"num_empty", {"--num="}, "--num needs a value: --num=N\n"},
        AgentCase{"num_as_two_words", {"--num", "3"}, "--num needs a value: --num=N\n"},
        AgentCase{"host_empty", {"--host="}, "--host needs a value: --host=IP\n"},
        AgentCase{"host_as_two_words", {"--host", "127.0.0.1"}, "--host needs a value: --host=IP\n"},
        AgentCase{"team_as_two_words", {"--team", "Foo"}, "--team needs a value: --team=NAME\n"},
        AgentCase{"teamsize_empty", {"--teamsize="}, "--teamsize needs a value: --teamsize=N\n"},
        // Values that are not wholly a whole number.
        AgentCase{"num_letters", {"--num=3abc"}, "--num needs a whole number: '3abc'\n"},
        AgentCase{"num_point", {"--num=7.9"}, "--num needs a whole number: '7.9'\n"},
        AgentCase{"num_exponent", {"--num=1e1"}, "--num needs a whole number: '1e1'\n"},
        AgentCase{"num_leading_space", {"--num= 3"}, "--num needs a whole number: ' 3'\n"},
        AgentCase{"num_sign_alone", {"--num=-"}, "--num needs a whole number: '-'\n"},
        AgentCase{"teamsize_word", {"--teamsize=x"}, "--teamsize needs a whole number: 'x'\n"}),
    [](const ::testing::TestParamInfo<AgentCase>& i) { return std::string(i.param.name); });

// The trial tools read the agent's options among their own.
TEST(AgentOptionsAmong, LeaveOtherArgumentsToTheCaller)
{
    // Reset from the value an earlier test may have left, so reading 4 shows this call set it.
    player_number = 2;
    bool taken = false;
    // ReadOptionsAmong passes over "--seconds=5" and the bare "x", which ReadOptions refuses in
    // the "bare_word" row, and still reads --num.
    EXPECT_EQ(read_with(ReadOptionsAmong, {"t", "--seconds=5", "--num=4", "x"}, taken), "");
    EXPECT_TRUE(taken);
    EXPECT_EQ(player_number, 4);
    // A malformed agent option is refused here just as ReadOptions refuses it, even among the
    // caller's own arguments.
    EXPECT_EQ(read_with(ReadOptionsAmong, {"t", "--seconds=5", "--num=4x"}, taken),
              "--num needs a whole number: '4x'\n");
    EXPECT_FALSE(taken);
}

// One row of the run-challenge table. calibrate is compared against the three values the reader
// stores, so taken rows must give exactly three numbers.
struct RunCase {
    const char* name;
    std::vector<std::string> args;
    std::string refusal;
    int port = 0;
    int num = 0;
    int pen = 0;
    int llc = 0;
    int side = 0;
    int ite = 0;
    int calibrate_id = 0;
    std::vector<double> calibrate = {};
    std::string team = "";
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunOptions : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunOptions, SetTheSettingsOrRefuseWithOneLine)
{
    // Restores every run setting, including the shared player_number. The "defaults" row expects
    // port 3100, player 2, team kDefTeam and calibration 0, 0, 0 afterwards.
    run::reset_options();
    const RunCase& c = GetParam();
    std::vector<std::string> args = {"brevane-run"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    bool taken = false;
    EXPECT_EQ(read_with(run::ReadOptions, args, taken), c.refusal);
    EXPECT_EQ(taken, c.refusal.empty());
    if (!taken) return;
    EXPECT_EQ(gPort, c.port);
    EXPECT_EQ(player_number, c.num);
    EXPECT_EQ(run::penalty_player, c.pen);
    EXPECT_EQ(run::llc_player_number, c.llc);
    EXPECT_EQ(run::side_number, c.side);
    EXPECT_EQ(run::ite_number, c.ite);
    EXPECT_EQ(run::calibrate_id, c.calibrate_id);
    // The three stored calibration values are copied into a vector so one comparison checks all of
    // them.
    EXPECT_EQ(std::vector<double>(run::calibrate_val, run::calibrate_val + 3), c.calibrate);
    EXPECT_EQ(run::gTeam, c.team);
}

const std::vector<double> kNoCalibration = {0, 0, 0};
// Start of every range refusal for --port; the quoted value and the newline follow it.
const std::string kPortRange = "--port needs a port number from 1 to 65535: ";

// In "all", the numbers after --calibrate=7 are decimals, and "2e-1" is taken as 0.2, unlike
// whole-number options, which refuse "1e1". "port_far_beyond" is 2^32 + 3100 = 4294970396; it is
// refused instead of being held at an int's end as --num is, so it cannot wrap to the default
// port.
INSTANTIATE_TEST_SUITE_P(
    Table, RunOptions,
    ::testing::Values(
        RunCase{"defaults", {}, "", 3100, 2, 0, 0, 0, 0, 0, kNoCalibration, kDefTeam},
        RunCase{"all",
                {"--port=3201", "--num=3", "--pen=1", "--llc=4", "--side=-1", "--ite=12", "--team=Probe",
                 "--calibrate=7", "0.5", "-1", "2e-1"},
                "",
                3201,
                3,
                1,
                4,
                -1,
                12,
                7,
                {0.5, -1, 0.2},
                "Probe"},
        RunCase{"port_bounds_and_last_wins",
                {"--port=1", "--port=65535"},
                "",
                65535,
                2,
                0,
                0,
                0,
                0,
                0,
                kNoCalibration,
                kDefTeam},
        RunCase{"port_zero", {"--port=0"}, kPortRange + "'0'\n"},
        RunCase{"port_too_large", {"--port=65536"}, kPortRange + "'65536'\n"},
        RunCase{"port_negative", {"--port=-1"}, kPortRange + "'-1'\n"},
        RunCase{"port_word", {"--port=abc"}, kPortRange + "'abc'\n"},
        RunCase{"port_far_beyond", {"--port=4294970396"}, kPortRange + "'4294970396'\n"},
        RunCase{"port_empty", {"--port="}, "--port needs a value: --port=N\n"},
        RunCase{"ite_point", {"--ite=1.5"}, "--ite needs a whole number: '1.5'\n"},
        RunCase{"side_alone", {"--side"}, "--side needs a value: --side=N\n"},
        RunCase{"teamsize_unknown",
                {"--teamsize=5"},
                "unknown option '--teamsize=5' (brevane-run takes --host=IP, --port=N, --team=NAME, --num=N, "
                "--pen=N, --llc=N, --side=N, --ite=N, --calibrate=ID X Y Z and --help)\n"},
        // The three numbers after --calibrate are its own: an option there
        // is no number.
        RunCase{"calibrate_takes_the_next_three",
                {"--calibrate=1", "--num=2", "3", "4"},
                "--calibrate needs three numbers after it: '--num=2'\n"},
        RunCase{"calibrate_two_numbers",
                {"--calibrate=3", "1.5", "2"},
                "--calibrate needs three numbers after it: --calibrate=ID X Y Z\n"},
        RunCase{"calibrate_not_finite",
                {"--calibrate=3", "1", "nan", "2"},
                "--calibrate needs three numbers after it: 'nan'\n"},
        RunCase{
            "calibrate_id_word", {"--calibrate=a", "1", "2", "3"}, "--calibrate needs a whole number: 'a'\n"},
        RunCase{"calibrate_empty",
                {"--calibrate=", "1", "2", "3"},
                "--calibrate needs a value: --calibrate=ID X Y Z\n"}),
    [](const ::testing::TestParamInfo<RunCase>& i) { return std::string(i.param.name); });

// --help ends the process, so each read runs in a child under EXPECT_EXIT and must exit with
// status 0. The empty pattern accepts any output.
TEST(OptionsDeathTest, HelpPrintsTheUsageAndEndsWithStatusZero)
{
    // The second case shows that --help still exits after an option has been read.
    const std::vector<std::vector<std::string>> cases = {{"b", "--help"}, {"b", "--num=3", "--help"}};
    // Each case is copied because argv_of needs strings it can point into as char*. Both readers
    // are tried with the same argv.
    for (std::vector<std::string> c : cases) {
        std::vector<char*> argv = argv_of(c);
        EXPECT_EXIT(ReadOptions(static_cast<int>(argv.size()), argv.data()), ::testing::ExitedWithCode(0), "")
            << c.back();
        EXPECT_EXIT(run::ReadOptions(static_cast<int>(argv.size()), argv.data()),
                    ::testing::ExitedWithCode(0), "")
            << c.back();
    }
}

}  // namespace
