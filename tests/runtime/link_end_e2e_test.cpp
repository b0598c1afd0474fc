// How each agent program's link to the server ends, the real programs
// against a scripted server: a close before the player was placed, in the
// middle of the game and after it; a silent server; a message beyond any
// real one. Each is said in one line, with the exit status it gives; and a
// legal message of several hundred KB is received and answered.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/agent_process.h"
#include "support/child_process.h"
#include "support/scripted_server.h"
#include "support/test_files.h"

namespace {

const char* const kPrograms[] = {"brevane", "brevane-b", "brevane-run"};

// The view of 21 players of a team whose name has 20000 characters, the
// longest the server takes, put into a recorded message.
std::string with_long_team_names(std::string msg)
{
    std::string players;
    for (int i = 1; i <= 21; ++i)
        players +=
            " (P (team " + std::string(20000, 'a') + ") (id " + std::to_string(i) + ") (head (pol 3 10 0)))";
    msg.insert(msg.find("(See ") + 4, players);
    return msg;
}

// A recorded message with 500 players and 500 lines in view, and 200
// hinge joints of no known name: reported once each per message.
std::string with_hostile_view(std::string msg)
{
    std::string view, joints;
    for (int i = 0; i < 500; ++i)
        view +=
            " (P (team x) (id 1) (rlowerarm (pol 3 10 0)) (llowerarm (pol 3 11 0))) (L (pol 4 -40 -8) (pol 7 "
            "20 -5))";
    msg.insert(msg.find("(See ") + 4, view);
    for (int i = 0; i < 200; ++i) joints += "(HJ (n xyz) (ax 5))";
    return joints + msg;
}

enum Script {
    CLOSE_AFTER_INIT,       // the first message (no side yet), then the close
    CLOSE_IN_GAME,          // six recorded messages, the side in the third
    CLOSE_AFTER_GAME_OVER,  // the same, the last in play mode GameOver
    RESET_AFTER_GAME_OVER,  // the same, then a reset (a server gone with data unread)
    SILENT,                 // nothing at all
    BEYOND_THE_BOUND,       // a length of 16 MiB and one byte
    LONG_VIEW,              // placed, then a view of 437 KB, answered
    HOSTILE_VIEW,           // placed, then views beyond every table
};

struct EndCase {
    const char* name;
    Script script;
    int status;
    std::vector<std::string> lines;  // the last lines of standard error
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

const EndCase kCases[] = {
    {"closed_before_placed", CLOSE_AFTER_INIT, 1, {kClosedBeforePlaced.line}},
    {"closed_in_game", CLOSE_IN_GAME, 1, {kClosedInGame.line}},
    {"closed_after_game_over", CLOSE_AFTER_GAME_OVER, 0, {kClosedAfterGame.line}},
    {"reset_after_game_over",
     RESET_AFTER_GAME_OVER,
     0,
     {"connection closed by the server after the game's end (Connection reset by peer); exit status 0\n"}},
    {"silent",
     SILENT,
     1,
     {"no message from the server for 0.1 s (waiting up to 1.5 s)\n",
      "no message from the server for 1.5 s; exit status 1\n"}},
    {"beyond_the_bound",
     BEYOND_THE_BOUND,
     1,
     {"message of 16777217 bytes from the server: more than the 16777216 this agent takes; exit status 1\n"}},
    {"long_view_answered", LONG_VIEW, 1, {kClosedInGame.line}},
    {"hostile_view_said_once_per_message", HOSTILE_VIEW, 1, {kClosedInGame.line}},
};

class LinkEnd : public ::testing::TestWithParam<std::tuple<const char*, EndCase>> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.ok());
        ASSERT_TRUE(server.listen()) << server.error();
        lines = read_data_lines("server_before_kickoff.txt");
        ASSERT_EQ(lines.size(), 6u);
        // The waits for a silent server, shortened for the test.
        setenv("BREVANE_TEST_NOTE_MS", "100", 1);
        setenv("BREVANE_TEST_WAIT_MS", "1500", 1);
    }
    void TearDown() override
    {
        unsetenv("BREVANE_TEST_NOTE_MS");
        unsetenv("BREVANE_TEST_WAIT_MS");
    }
    ScratchWorkDir scratch;
    ScriptedServer server;
    ChildProcess agent;
    std::vector<std::string> lines;
};

TEST_P(LinkEnd, IsSaidInOneLineWithItsStatus)
{
    const std::string program = std::string(BREVANE_BINARY_DIR) + "/" + std::get<0>(GetParam());
    const EndCase& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(start_agent(agent, server, program, scratch.path(), {"--num=3"}, nullptr));
    switch (c.script) {
        case CLOSE_AFTER_INIT: {
            ASSERT_TRUE(server.send(lines[0]));
            std::string init;
            ASSERT_TRUE(server.receive(init, 5000)) << server.error();
            server.close_client();
            break;
        }
        case CLOSE_IN_GAME:
        case CLOSE_AFTER_GAME_OVER:
        case RESET_AFTER_GAME_OVER:
            for (size_t i = 0; i < lines.size(); ++i)
                ASSERT_TRUE(server.send(c.script != CLOSE_IN_GAME && i + 1 == lines.size()
                                            ? with_play_mode(lines[i], "GameOver")
                                            : lines[i]));
            if (c.script == RESET_AFTER_GAME_OVER) {
                server.receive_n(1000, 500);  // every message read and answered
                server.reset_client();
                break;
            }
            server.finish_sending();
            server.receive_n(1000, 5000);
            break;
        case SILENT:
            break;
        case BEYOND_THE_BOUND:
            ASSERT_TRUE(server.send_raw(std::string("\x01\x00\x00\x01", 4)));
            break;
        case LONG_VIEW: {
            for (const std::string& l : lines) ASSERT_TRUE(server.send(l));
            server.receive_n(1000, 300);  // the answers so far
            ASSERT_TRUE(server.send(with_long_team_names(lines[3])));
            std::string answer;
            EXPECT_TRUE(server.receive(answer, 5000)) << agent.stderr_text();
            server.finish_sending();
            server.receive_n(1000, 5000);
            break;
        }
        case HOSTILE_VIEW:
            for (const std::string& l : lines) ASSERT_TRUE(server.send(l));
            for (int i = 0; i < 10; ++i) ASSERT_TRUE(server.send(with_hostile_view(lines[3])));
            server.finish_sending();
            server.receive_n(1000, 5000);
            break;
    }
    ASSERT_TRUE(agent.wait(5000)) << agent.stderr_text();
    ASSERT_TRUE(agent.exited()) << "signal " << agent.term_signal();
    EXPECT_EQ(agent.exit_status(), c.status) << agent.stderr_text();
    std::string last;
    for (const std::string& l : c.lines) last += l;
    const std::string err = agent.stderr_text();
    EXPECT_TRUE(err.size() >= last.size() && err.compare(err.size() - last.size(), last.size(), last) == 0)
        << "standard error does not end in\n"
        << last << "but is\n"
        << err;
    // On lines of their own.
    EXPECT_TRUE(err.size() == last.size() || err[err.size() - last.size() - 1] == '\n') << err;
    if (c.script == HOSTILE_VIEW) {
        // A line per message and kind, each with its count.
        int reports = 0;
        std::istringstream in(err);
        for (std::string l; std::getline(in, l);) {
            if (l.find("unknown joint id!") == std::string::npos &&
                l.find("MAX_PLAYER_SEEN") == std::string::npos &&
                l.find("MAX_LINE_SEEN") == std::string::npos)
                continue;
            ++reports;
            EXPECT_NE(l.find(" in this message)"), std::string::npos) << l;
        }
        EXPECT_GE(reports, 3);
        EXPECT_LE(reports, 3 * 10 * 2);  // ten messages, two think calls each at most
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LinkEnd,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<LinkEnd::ParamType>& i) {
                             std::string n =
                                 std::string(std::get<0>(i.param)) + "_" + std::get<1>(i.param).name;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

}  // namespace
