#include "runtime/server_link.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "perception/SimBehavior.h"
#include "runtime/cycle_loop.h"
#include "support/scripted_server.h"

namespace {

// The names the init message carries, by the team scripts' rule.
TEST(TeamName, LettersDigitsUnderscoreDashAndDot)
{
    for (const std::string& ok :
         std::vector<std::string>{"Qorvex-SIM", "Race1", "a.b", "_x-y_", "...", "A", std::string(64, 'x')}) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(check_team_name(ok)) << ok;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << ok;
    }
    // Other players see the name in their view, up to 21 times a message.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(check_team_name(std::string(65, 'x')));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad team name of 65 characters: at most 64\n");
    for (const char* option_like : {"-h", "--help", "-"}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(check_team_name(option_like)) << option_like;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "bad team name '" + std::string(option_like) +
                      "': it may not begin with '-', which reads as an option\n");
    }
    for (const char* bad : {"", ".", "..", "a b", "a(b", "a)b", "a\"b", "a\tb", "caf\xc3\xa9", "a/b"}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(check_team_name(bad)) << bad;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "bad team name '" + std::string(bad) + "': use letters, digits, '_', '-' and '.'\n");
    }
}

// ----------------------------------------------------------------- framing

std::string header(uint32_t n)
{
    std::string h(4, '\0');
    h[0] = static_cast<char>(n >> 24);
    h[1] = static_cast<char>(n >> 16);
    h[2] = static_cast<char>(n >> 8);
    h[3] = static_cast<char>(n);
    return h;
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen()) << server.error();
        gHost = server.host();
        gLoop = true;
        gLinkStatus = LINK_OK;
        ASSERT_TRUE(Init());
        ASSERT_TRUE(server.accept(2000)) << server.error();
    }
    void TearDown() override
    {
        Done();
        gLoop = true;
        gLinkStatus = LINK_OK;
        gLinkErrno = 0;
        gServerNoteMs = 3000;
        gServerWaitMs = 60000;
        gGameProgress = GameProgress();
    }
    ScriptedServer server;
};

TEST_F(LinkTest, PutMessagePrefixesTheBigEndianLength)
{
    std::string body(300, 'x');
    ASSERT_TRUE(PutMessage(body));
    ASSERT_TRUE(PutMessage("(syn)"));
    std::string got;
    ASSERT_TRUE(server.receive(got, 2000));
    EXPECT_EQ(got, body);  // 300 needs two length bytes: order matters
    ASSERT_TRUE(server.receive(got, 2000));
    EXPECT_EQ(got, "(syn)");
}

TEST_F(LinkTest, EmptyMessageSendsNoBytes)
{
    ASSERT_TRUE(PutMessage(""));
    ASSERT_TRUE(PutMessage("(a)"));
    std::string got;
    ASSERT_TRUE(server.receive(got, 2000));
    EXPECT_EQ(got, "(a)");  // nothing, not even a length, came before it
}

TEST_F(LinkTest, GetMessageReadsFramesInPieces)
{
    std::string msg;
    ASSERT_TRUE(server.send_raw(header(5).substr(0, 1)));
    ASSERT_TRUE(server.send_raw(header(5).substr(1) + "he"));
    ASSERT_TRUE(server.send_raw("llo"));
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg, "hello");
}

TEST_F(LinkTest, GetMessageEdgeLengths)
{
    std::string msg = "old";
    ASSERT_TRUE(server.send(""));
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg, "");

    ASSERT_TRUE(server.send(std::string("ab\0cd", 5)));
    ASSERT_TRUE(server.send("(next)"));
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg, "ab");
    ASSERT_TRUE(GetMessage(msg));  // the bytes after the NUL were consumed
    EXPECT_EQ(msg, "(next)");
}

// The server sends the view of every player in sight with its team's name,
// which it takes up to 20000 characters long: messages of several hundred
// KB are legal. Each is received whole, the buffer growing to it.
TEST_F(LinkTest, GetMessageTakesLongMessagesWhole)
{
    reset_receive_buffer();
    EXPECT_EQ(receive_buffer_size(), 0u);
    // A view with 21 players of a team named by 20000 characters.
    std::string view = "(time (now 1.00))(See";
    for (int i = 1; i <= 21; ++i)
        view +=
            " (P (team " + std::string(20000, 'a') + ") (id " + std::to_string(i) + ") (head (pol 3 0 0)))";
    view += ")";
    for (const std::size_t length :
         {std::size_t(32764), view.size(), std::size_t(100), std::size_t(kMaxMessageLength)}) {
        std::string body = length == view.size() ? view : std::string(length, 'y');
        body.back() = 'z';  // the last byte arrives too
        // The server's send blocks until the agent reads.
        std::thread sender([&] { server.send(body); });
        std::string msg;
        const bool got = GetMessage(msg);
        sender.join();
        ASSERT_TRUE(got) << length;
        EXPECT_EQ(msg.size(), length);
        EXPECT_TRUE(msg == body) << length;
        EXPECT_EQ(gLinkStatus, LINK_OK);
    }
    // It stays as long as the longest, until reset.
    EXPECT_EQ(receive_buffer_size(), std::size_t(kMaxMessageLength) + 1);
    reset_receive_buffer();
    EXPECT_EQ(receive_buffer_size(), 0u);
}

// Beyond the bound (a length with the top bit set included): one line and
// the end of the link with status 1, never an abort.
TEST_F(LinkTest, GetMessageRefusesALengthBeyondTheBound)
{
    ASSERT_EQ(kMaxMessageLength, 16777216);
    for (const uint32_t length : {16777217u, 0x80000000u, 0xffffffffu}) {
        gLinkStatus = LINK_OK;
        ASSERT_TRUE(server.send_raw(header(length)));
        std::string msg = "old";
        testing::internal::CaptureStderr();
        EXPECT_FALSE(GetMessage(msg)) << length;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "message of " + std::to_string(length) +
                      " bytes from the server: more than the 16777216 this agent takes; exit status 1\n");
        EXPECT_EQ(gLinkStatus, LINK_ERROR);
        EXPECT_EQ(link_end_status(), 1);
    }
}

// ------------------------------------------------------ a silent server

struct SilenceCase {
    const char* name;
    std::string before;  // bytes the server sends at once
    int late_ms;         // then a whole message after this long (-1: none)
    bool received;
    std::string err;
};

void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }

class Silence : public LinkTest, public ::testing::WithParamInterface<SilenceCase> {};

const std::string kNote = "no message from the server for 0.05 s (waiting up to 1 s)\n";
const std::string kGiveUp = "no message from the server for 1 s; exit status 1\n";

// After the note's time the agent says once that it waits; after the wait's
// time it gives up with status 1, in the header as in the body.
TEST_P(Silence, IsSaidThenEndsTheLink)
{
    // The programs' own times: the team script looks for the note within
    // its wait of a few seconds per player.
    EXPECT_EQ(gServerNoteMs, 3000);
    EXPECT_EQ(gServerWaitMs, 60000);
    const SilenceCase& c = GetParam();
    gServerNoteMs = 50;
    gServerWaitMs = 1000;
    ASSERT_TRUE(server.send_raw(c.before));
    std::thread late([&] {
        if (c.late_ms < 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(c.late_ms));
        server.send("(late)");
    });
    std::string msg;
    testing::internal::CaptureStderr();
    const bool got = GetMessage(msg);
    const std::string err = testing::internal::GetCapturedStderr();
    late.join();
    EXPECT_EQ(got, c.received);
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(gLinkStatus, c.received ? LINK_OK : LINK_ERROR);
    if (c.received) {
        EXPECT_EQ(msg, "(late)");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Silence,
    ::testing::Values(SilenceCase{"in_time", header(6) + "(late)", -1, true, ""},
                      SilenceCase{"after_the_note", "", 150, true, kNote},
                      SilenceCase{"never", "", -1, false, kNote + kGiveUp},
                      SilenceCase{"inside_the_header", header(6).substr(0, 2), -1, false, kNote + kGiveUp},
                      SilenceCase{"inside_the_body", header(6) + "(ab", -1, false, kNote + kGiveUp}),
    [](const ::testing::TestParamInfo<SilenceCase>& i) { return std::string(i.param.name); });

// A wait that fails names its own cause (a time-out sets no errno).
TEST_F(LinkTest, FailedWaitNamesItsCause)
{
    gServerWaitMs = 300;  // should it not fail
    std::string msg;
    // The capture opens a file: first, so that it does not take the number.
    testing::internal::CaptureStderr();
    ::close(gSocket.getFD());  // select then fails with EBADF
    EXPECT_FALSE(GetMessage(msg));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "waiting for the server's messages failed: Bad file descriptor; exit status 1\n");
    EXPECT_EQ(gLinkStatus, LINK_ERROR);
}

// ------------------------------------------------------- the link's end

struct EndCase {
    const char* name;
    LinkStatus link;
    GameProgress progress;
    int link_errno;
    std::string line;
    int status;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class LinkEndTable : public ::testing::TestWithParam<EndCase> {};

// A close is orderly only after the game's end; before the player was
// placed or in the middle of the game the program ends with status 1. Any
// other end was said where it happened.
TEST_P(LinkEndTable, SaysTheEndInOneLineWithItsStatus)
{
    const EndCase& c = GetParam();
    gLinkStatus = c.link;
    gGameProgress = c.progress;
    gLinkErrno = c.link_errno;
    testing::internal::CaptureStderr();
    EXPECT_EQ(link_end_status(), c.status);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    gLinkStatus = LINK_OK;
    gGameProgress = GameProgress();
    gLinkErrno = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkEndTable,
    ::testing::Values(EndCase{"interrupted", LINK_OK, {true, false}, 0, "", 0},
                      EndCase{"receive_failed", LINK_ERROR, {true, false}, 0, "", 1},
                      EndCase{"closed_before_placed",
                              LINK_CLOSED,
                              {false, false},
                              0,
                              "connection closed by the server before it placed the player; exit status 1\n",
                              1},
                      EndCase{"closed_in_game",
                              LINK_CLOSED,
                              {true, false},
                              0,
                              "connection closed by the server; exit status 1\n",
                              1},
                      EndCase{"closed_after_game_over",
                              LINK_CLOSED,
                              {true, true},
                              0,
                              "connection closed by the server after the game's end; exit status 0\n",
                              0},
                      EndCase{"send_failed_in_game",
                              LINK_CLOSED,
                              {true, false},
                              EPIPE,
                              "connection closed by the server (Broken pipe); exit status 1\n",
                              1},
                      EndCase{"reset_after_game_over",
                              LINK_CLOSED,
                              {true, true},
                              ECONNRESET,
                              "connection closed by the server after the game's end (Connection reset by "
                              "peer); exit status 0\n",
                              0}),
    [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

TEST_F(LinkTest, EndOfStreamEndsReceiving)
{
    std::string msg;
    ASSERT_TRUE(server.send_raw(header(10) + "abc"));  // cut inside the body
    server.close_client();
    EXPECT_FALSE(GetMessage(msg));
    EXPECT_EQ(gLinkStatus, LINK_CLOSED);
}

TEST_F(LinkTest, EndOfStreamInTheHeader)
{
    std::string msg;
    server.close_client();
    EXPECT_FALSE(GetMessage(msg));
    EXPECT_EQ(gLinkStatus, LINK_CLOSED);
}

// A server that goes away with data unread resets the connection: its
// close all the same, said with the link's end.
TEST_F(LinkTest, ResetIsTheServersClose)
{
    std::string msg;
    server.reset_client();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GetMessage(msg));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(gLinkStatus, LINK_CLOSED);
    EXPECT_EQ(gLinkErrno, ECONNRESET);
}

TEST_F(LinkTest, SendToAClosedPeerEndsTheLinkWithoutSigpipe)
{
    server.reset_client();
    testing::internal::CaptureStderr();
    bool ok = true;
    // The first send may still be accepted by the kernel; a later one fails.
    for (int i = 0; i < 50 && ok; ++i) ok = PutMessage(std::string(1000, 'z'));
    // Said once, with the link's end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(gLinkStatus, LINK_CLOSED);
    EXPECT_NE(gLinkErrno, 0);
}

// -------------------------------------------------------------- cycle loop

struct FakeAgent : public SimBehavior {
    int sub_steps = 2;
    std::vector<std::string> seen;
    bool quiet_second = false;  // the second sub-step answers nothing
    std::string Init() override { return "(scene fake)"; }
    std::string Think(const std::string& msg) override
    {
        seen.push_back(msg);
        if (quiet_second && seen.size() % 2 == 0) return "";
        return "(answer " + std::to_string(seen.size()) + " to " + msg + ")";
    }
};

std::vector<std::string> expected_answers(int sub_steps, bool quiet_second)
{
    std::vector<std::string> e = {"(scene fake)"};
    int n = 0;
    for (int m = 1; m <= 3; ++m) {
        for (int s = 0; s < sub_steps; ++s) {
            ++n;
            if (quiet_second && n % 2 == 0) continue;
            e.push_back("(answer " + std::to_string(n) + " to (m" + std::to_string(m) + "))");
        }
    }
    return e;
}

struct LoopCase {
    int sub_steps;
    bool quiet_second;
    bool timer;
};

void PrintTo(const LoopCase& c, std::ostream* os)
{
    *os << (c.timer ? "timer" : "sleeping") << " sub_steps=" << c.sub_steps
        << (c.quiet_second ? " quiet_second" : "");
}

class LoopTest : public LinkTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopTest, AnswersEverySubStepOfEveryMessage)
{
    const LoopCase& c = GetParam();
    ASSERT_TRUE(server.send("(m1)") && server.send("(m2)") && server.send("(m3)"));
    server.finish_sending();  // end of stream after the third message
    FakeAgent agent;
    agent.sub_steps = c.sub_steps;
    agent.quiet_second = c.quiet_second;
    if (c.timer) {
        reset_timer_loop();
        run_timer_loop(agent);
    } else {
        run_sleeping_loop(agent);
    }
    std::vector<std::string> want = expected_answers(c.sub_steps, c.quiet_second);
    std::vector<std::string> got = server.receive_n(static_cast<int>(want.size()), 2000);
    EXPECT_EQ(got, want);
    std::string extra;
    EXPECT_FALSE(server.receive(extra, 50));  // an empty answer sends nothing
    ASSERT_EQ(agent.seen.size(), static_cast<size_t>(3 * c.sub_steps));
    for (int i = 0; i < 3 * c.sub_steps; ++i)
        EXPECT_EQ(agent.seen[i], "(m" + std::to_string(i / c.sub_steps + 1) + ")");
    EXPECT_EQ(gLinkStatus, LINK_CLOSED);
}

INSTANTIATE_TEST_SUITE_P(Table, LoopTest,
                         ::testing::Values(LoopCase{1, false, false}, LoopCase{2, false, false},
                                           LoopCase{2, true, false}, LoopCase{3, false, false},
                                           LoopCase{1, false, true}, LoopCase{2, false, true},
                                           LoopCase{2, true, true}));

// The interval-measuring loop answers every message once, whatever the
// agent's own sub-steps.
TEST_F(LinkTest, IntervalLoopAnswersEachMessageOnce)
{
    ASSERT_TRUE(server.send("(m1)") && server.send("(m2)") && server.send("(m3)"));
    server.finish_sending();
    FakeAgent agent;
    agent.sub_steps = 2;
    run_interval_loop(agent);
    std::vector<std::string> got = server.receive_n(4, 2000);
    EXPECT_EQ(got, (std::vector<std::string>{"(scene fake)", "(answer 1 to (m1))", "(answer 2 to (m2))",
                                             "(answer 3 to (m3))"}));
    EXPECT_EQ(agent.seen, (std::vector<std::string>{"(m1)", "(m2)", "(m3)"}));
    EXPECT_EQ(gLinkStatus, LINK_CLOSED);
}

TEST_F(LinkTest, ClearedLoopFlagSendsTheSceneAndReadsNothing)
{
    ASSERT_TRUE(server.send("(m1)"));
    FakeAgent agent;
    gLoop = false;
    run_sleeping_loop(agent);
    std::string got;
    ASSERT_TRUE(server.receive(got, 2000));
    EXPECT_EQ(got, "(scene fake)");
    EXPECT_TRUE(agent.seen.empty());
}

TEST_F(LinkTest, LostLinkEndsTheLoop)
{
    ASSERT_TRUE(server.send("(m1)"));
    server.reset_client();
    FakeAgent agent;
    testing::internal::CaptureStderr();
    run_sleeping_loop(agent);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(gLinkStatus, LINK_OK);
    EXPECT_LE(agent.seen.size(), 2u);
}

}  // namespace

namespace {

// Timer expiries that arrive after the last sub-step are still pending when
// the loop ends; unblocking the timer signal must not deliver them (their
// default action would end the process).
struct SlowLastAgent : public SimBehavior {
    int sub_steps = 2;
    int calls = 0;
    std::string Init() override { return "(scene slow)"; }
    std::string Think(const std::string&) override
    {
        if (++calls == 2 * sub_steps) usleep(50000);  // five timer periods
        return "(a)";
    }
};

TEST_F(LinkTest, TimerLoopEndsCleanlyWithExpiriesPending)
{
    ASSERT_TRUE(server.send("(m1)") && server.send("(m2)"));
    server.finish_sending();
    // In a child process: a fault ends that process, not the test program.
    EXPECT_EXIT(
        {
            SlowLastAgent agent;
            reset_timer_loop();
            run_timer_loop(agent);
            std::exit(agent.calls == 4 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(server.receive_n(5, 2000).size(), 5u);
}

}  // namespace

namespace {

bool timer_signal_pending()
{
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGRTMIN) == 1;
}

// The wait of a sub-step counts from the message's arrival: expiries that
// queued up while the loop waited for the message are dropped at re-arming.
TEST(TimerLoop, RearmingDropsExpiriesQueuedWhileWaiting)
{
    EXPECT_EXIT(
        {
            reset_timer_loop();
            if (!timer_loop_set_up(1000)) std::exit(3);
            timer_loop_rearm();
            usleep(5000);  // five periods without a wait
            const bool queued = timer_signal_pending();
            timer_loop_rearm();
            const bool after = timer_signal_pending();
            timer_loop_tear_down();
            std::exit(queued && !after && !timer_signal_pending() ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
