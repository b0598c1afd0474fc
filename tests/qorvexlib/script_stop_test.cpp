// A formation script is judged by what it spends itself, with the
// program's own limits: a pause of the player on the clock neither stops
// nor slows a sound script; a script slow at every other run is stopped; a
// stop of the budget cannot be caught, in any thread of the script.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "qorvexlib/Strategy.h"
#include "qorvexlib/lua_budget.h"
#include "qorvexlib/temp_dir.h"

using qorvexlib::formation_t;
using qorvexlib::script_budget;
using qorvexlib::Strategy;
using qorvexlib::vec2d;

namespace {

// The shipped strategy in a folder of its own, play.lua with the given
// lines before the shipped script (after it when end is set).
struct ShippedWith {
    TempDir tmp;
    Strategy s;
    bool loaded;

    ShippedWith(const std::string& lines, bool end = false)
    {
        const std::string play = fileText("strategies/marvessa/play.lua");
        tmp.write("common.xml", fileText("strategies/marvessa/common.xml"));
        tmp.write("play.lua", end ? play + lines : lines + play);
        // Compiled once, as a file that was not just written is.
        s.m_scripts.settle_time = 0;
        loaded = !play.empty() && s.load(tmp.file("common.xml"));
    }
};

// A ball somewhere on the field for query i, never x = 7.
vec2d ballOf(int i) { return vec2d(-14.0 + 28.0 * (i % 29) / 29.0, -9.0 + 18.0 * (i % 13) / 12.0); }

}  // namespace

// The player stopped for 30 ms during one run (os.execute waits for a
// child that sleeps: the clock goes on, the thread's processor time does
// not): the script is neither stopped nor taken for slow, at that query
// or any later one.
TEST(ScriptStop, APauseOfThePlayerDuringARunNeitherStopsNorSlowsASoundScript)
{
    const char* const pause = "if formation.inputX == 7 then os.execute('sleep 0.03') end\n";
    const struct {
        const char* what;
        std::string before;
    } cases[] = {
        {"the shipped script, paused", pause},
        // Reaches its first look at the budget (1000 instructions) after
        // the pause.
        {"300 small tables, paused before them",
         std::string(pause) + "local t = {} for i = 1, 300 do t[i] = {x = i} end\n"},
    };
    for (const auto& c : cases) {
        ShippedWith team(c.before);
        ASSERT_TRUE(team.loaded) << c.what;
        formation_t out;
        for (int i = 0; i < 60; ++i) {
            const vec2d ball = i == 20 ? vec2d(7, 1) : ballOf(i);
            ASSERT_TRUE(team.s.interpolate(ball, i % 2 ? qorvexlib::RED : qorvexlib::BLUE, out))
                << c.what << ", query " << i << ": " << out.lua().errMsg();
        }
        EXPECT_EQ(team.s.m_scripts.compiles(), 1) << c.what;
    }
}

// Runs stopped at their time bound count in the mean at what they took: a
// script that runs past it at every other query (and takes next to nothing
// at the others) costs its player half a cycle a think, and is stopped.
TEST(ScriptStop, AScriptSlowAtEveryOtherRunIsStopped)
{
    ShippedWith team(
        "if formation.inputX > 0 then\n"
        "  local s = string.rep('x', 2000000) for i = 1, 1500 do s:find('y', 1, true) end\n"
        "end\n");
    ASSERT_TRUE(team.loaded);
    formation_t out;
    int queries = 0;
    bool stopped = false;
    for (; queries < 40 && !stopped; ++queries) {
        const bool slow = queries % 2 == 0;
        const bool ok = team.s.interpolate(vec2d(slow ? 5 : -5, 1), qorvexlib::BLUE, out);
        if (slow) {
            EXPECT_FALSE(ok) << queries;
        } else if (!ok) {
            EXPECT_EQ(out.lua().errMsg(), "took over 2 ms a run (slow library calls?)") << queries;
            stopped = true;
        }
    }
    EXPECT_TRUE(stopped) << "still run after " << queries << " queries";
    EXPECT_FALSE(team.s.interpolate(vec2d(-5, 1), qorvexlib::BLUE, out));
}

namespace {

// Runs the query in a child process: whether it returned within the
// seconds given, false with a stop of the budget for its reason.
::testing::AssertionResult stopsWithin(const Strategy& s, double seconds)
{
    const pid_t child = fork();
    if (child == 0) {
        formation_t out;
        const bool ok = s.interpolate(vec2d(1, 1), qorvexlib::BLUE, out);
        const std::string& why = out.lua().errMsg();
        const bool budget =
            why.find("ran past") != std::string::npos || why.find("used more") != std::string::npos;
        _exit(!ok && budget ? 0 : 1);
    }
    if (child < 0) return ::testing::AssertionFailure() << "cannot fork";
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return ::testing::AssertionFailure() << "the query never returned";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the query did not fail with a stop of the budget";
}

}  // namespace

// Scripts that catch the stop and go on, each in its own way: each query
// still ends, failing with the stop. (A child process runs each: on a
// failure it would never return.)
TEST(ScriptStop, NoStopOfTheBudgetCanBeCaught)
{
    const char* const loop = "local function g() while true do end end\n";
    const struct {
        const char* what;
        std::string script;
        long long microseconds;  // the time bound; 0: the program's
    } cases[] = {
        {"pcall in the main thread, stopped in a coroutine",
         std::string(loop) + "coroutine.resume(coroutine.create(g)) while true do pcall(g) end\n", 0},
        {"pcall, stopped by the allocator's time check",
         std::string(loop) + "pcall(function() for i = 1, 100 do local s = string.rep('x', 400000) end end)\n"
                             "while true do pcall(g) end\n",
         200},
        {"xpcall with a handler that loops",
         std::string(loop) + "while true do xpcall(g, function(m) while true do end end) end\n", 0},
        {"a coroutine created before the stop",
         std::string(loop) + "local co = coroutine.create(function() while true do pcall(g) end end)\n"
                             "pcall(g) while true do coroutine.resume(co) end\n",
         0},
        {"coroutine.wrap",
         std::string(loop) + "local f = coroutine.wrap(function() while true do pcall(g) end end)\n"
                             "while true do pcall(f) end\n",
         0},
        {"load with a reader that loops", std::string(loop) + "while true do load(g) end\n", 0},
    };
    const long long program = script_budget::microseconds;
    for (const auto& c : cases) {
        ShippedWith team(c.script);
        ASSERT_TRUE(team.loaded) << c.what;
        script_budget::microseconds = c.microseconds > 0 ? c.microseconds : program;
        EXPECT_TRUE(stopsWithin(team.s, 10.0)) << c.what;
        script_budget::microseconds = program;
    }
}

// A script stopped for its time alone (it may have been the machine) is
// compiled and tried again after a wait, which doubles at each such stop
// of the same file: one misjudged comes back.
TEST(ScriptStop, AScriptStoppedForItsTimeAloneIsTriedAgainAfterAWaitThatDoubles)
{
    const double program = script_budget::retry_seconds;
    const long long bound = script_budget::microseconds;
    script_budget::retry_seconds = 0.05;
    script_budget::microseconds = 1000000;  // each run completes, slow or not
    // Slow (over 2 ms a run) while the file "busy" is there, as if the
    // machine were.
    ShippedWith team(
        "local busy = io.open(BUSY)\n"
        "if busy then busy:close()\n"
        "  local s = string.rep('x', 2000000) for i = 1, 300 do s:find('y', 1, true) end\n"
        "end\n");
    ASSERT_TRUE(team.loaded);
    const std::string busy = team.tmp.write("BUSY", "");
    const std::string script = fileText(team.tmp.file("play.lua"));
    team.tmp.write("play.lua", "local BUSY = '" + busy + "'\n" + script);
    formation_t out;
    auto runsUntilStopped = [&]() {
        for (int i = 0; i < 20; ++i)
            if (!team.s.interpolate(vec2d(1, 1), qorvexlib::BLUE, out)) return i;
        return -1;
    };
    auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    // Stopped, a query costs a look at the file: nothing is compiled.
    auto stillStopped = [&]() {
        const int compiles = team.s.m_scripts.compiles();
        return !team.s.interpolate(vec2d(1, 1), qorvexlib::BLUE, out) &&
               team.s.m_scripts.compiles() == compiles;
    };
    EXPECT_GE(runsUntilStopped(), 0);
    EXPECT_TRUE(stillStopped());
    sleep(60);  // past the first wait: tried again, still slow
    int compiles = team.s.m_scripts.compiles();
    EXPECT_GE(runsUntilStopped(), 0);
    EXPECT_GT(team.s.m_scripts.compiles(), compiles);
    sleep(60);  // the wait is now twice as long
    EXPECT_TRUE(stillStopped());
    ASSERT_EQ(std::remove(busy.c_str()), 0);
    sleep(60);
    compiles = team.s.m_scripts.compiles();
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(team.s.interpolate(vec2d(1, 1), qorvexlib::BLUE, out)) << i << ": " << out.lua().errMsg();
    EXPECT_EQ(team.s.m_scripts.compiles(), compiles + 1);
    script_budget::retry_seconds = program;
    script_budget::microseconds = bound;
}
