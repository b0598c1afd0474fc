// A play.lua that never ends, never stops allocating, runs far too slowly,
// catches the stop of its budget, tries to lift its budget or end the
// program, or does not compile, in a running team: the real programs report
// it once (one ERROR line and the reason, not a line per query), keep
// answering every message of the server and still end at once on Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/agent_process.h"
#include "support/child_process.h"
#include "support/perception_scene.h"
#include "support/scripted_server.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

const char* const kPrograms[] = {"brevane", "brevane-b"};

struct Runaway {
    const char* name;
    const char* script;
    const char* why;
};

const Runaway kRunaways[] = {
    {"endless_loop", "while true do end\n", "ran past 20000 instructions (a loop that never ends?)"},
    {"endless_growth", "local t = {} while true do t[#t+1] = string.rep(\"x\", 100) end\n",
     "ran past 20000 instructions (a loop that never ends?)"},
    // Doubled until the block is refused: a few milliseconds, on any machine.
    {"doubling_string", "local s = 'x' while true do s = s .. s end\n", "used more than 4 MB"},
    // Sound, but each run far too slow for a think.
    {"slow_calls", "local s = string.rep('x', 2000000) for i = 1, 1500 do s:find('y', 1, true) end\n",
     "ran past 20 ms (slow library calls?)"},
    // Ways out of the budget, closed.
    {"hook_removed", "debug.sethook() while true do end\n",
     "strategies/marvessa/play.lua:1: debug.sethook is not allowed in a formation script"},
    {"hook_removed_error_caught", "pcall(debug.sethook) while true do end\n",
     "ran past 20000 instructions (a loop that never ends?)"},
    {"program_ended", "os.exit(0)\n",
     "strategies/marvessa/play.lua:1: os.exit is not allowed in a formation script"},
    {"stop_caught",
     "local function g() while true do end end\n"
     "coroutine.resume(coroutine.create(g)) while true do pcall(g) end\n",
     "ran past 20000 instructions (a loop that never ends?)"},
    {"syntax_error", "formation.playerX_0 =\n",
     "strategies/marvessa/play.lua:2: unexpected symbol near '<eof>'"},
};

void PrintTo(const Runaway& r, std::ostream* os) { *os << r.name; }

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class RunawayScript : public ::testing::TestWithParam<std::tuple<const char*, Runaway>> {};

TEST_P(RunawayScript, IsReportedOnceWhileEveryMessageIsAnsweredAndCtrlCEndsTheProgram)
{
    const Runaway& r = std::get<1>(GetParam());
    ScratchWorkDir scratch;
    ASSERT_TRUE(scratch.ok());
    // The team's own strategies, with the play script broken.
    fs::remove(scratch.path() / "strategies");
    fs::copy(fs::path(BREVANE_SOURCE_DIR) / "strategies", scratch.path() / "strategies",
             fs::copy_options::recursive);
    std::ofstream(scratch.path() / "strategies/marvessa/play.lua", std::ios::trunc) << r.script;

    ScriptedServer server;
    ASSERT_TRUE(server.listen()) << server.error();
    ChildProcess agent;
    start_agent(agent, server, std::string(BREVANE_BINARY_DIR "/") + std::get<0>(GetParam()), scratch.path(),
                {"--num=2", "--team=Probe"}, nullptr);
    // In play, its place known, the ball ahead and a team-mate at it: the
    // player takes its place in the formation, from the script.
    Scene scene;
    scene.team_name = "Probe";
    scene.x = -4;
    scene.y = 2.3;
    scene.ball_x = 1;
    scene.ball_y = 0.5;
    scene.heading = std::atan2(scene.ball_y - scene.y, scene.ball_x - scene.x);
    scene.players = {{3, 0.8, 0.6, 0.0, ""}};
    const int kCycles = 50;
    for (int k = 0; k < kCycles; ++k) {
        scene.game_time = 10.0 + 0.02 * k;
        ASSERT_TRUE(server.send(scene_message(scene)));
        // Two answers to each message (the first: the init message and one).
        ASSERT_EQ(server.receive_n(2, 5000).size(), 2u) << "message " << k << "\n" << agent.stderr_text();
    }
    EXPECT_EQ(count(agent.stderr_text(), "play_on_strategy script strategies/marvessa/play.lua failed: " +
                                             std::string(r.why) + "\n"),
              1)
        << agent.stderr_text();
    EXPECT_EQ(count(agent.stderr_text(), "play_on_strategy.interpolate ("), 1) << agent.stderr_text();
    // Ctrl-C: the program ends once the next message is answered.
    agent.signal(SIGINT);
    scene.game_time += 0.02;
    ASSERT_TRUE(server.send(scene_message(scene)));
    ASSERT_TRUE(agent.wait(5000)) << agent.stderr_text();
    ASSERT_TRUE(agent.exited()) << "signal " << agent.term_signal();
    EXPECT_EQ(agent.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, RunawayScript,
                         ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::ValuesIn(kRunaways)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, Runaway>>& i) {
                             return std::string(std::get<0>(i.param)) == "brevane-b"
                                        ? std::string("b_") + std::get<1>(i.param).name
                                        : std::string(std::get<1>(i.param).name);
                         });

}  // namespace
