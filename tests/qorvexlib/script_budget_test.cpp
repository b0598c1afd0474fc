// A formation script that never ends, never stops allocating or runs too
// long is stopped by its budget, reported like any failing script, its
// state dropped and not compiled again until the file changes; once the
// file is mended its places come back. A script may neither lift its budget
// nor end the program. A script whose live data stays under the memory
// limit never fails on memory. The shipped script runs far within the
// budget.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "qorvexlib/Strategy.h"
#include "qorvexlib/lua_budget.h"
#include "qorvexlib/temp_dir.h"

using qorvexlib::formation_t;
using qorvexlib::script_budget;
using qorvexlib::Strategy;
using qorvexlib::vec2d;

namespace {

// Sets the budget for one test, and puts the program's back.
class Budget {
public:
    // The time bound stops a call; a run past slow_microseconds is slow
    // (the time bound itself when not given).
    Budget(long long instructions, size_t memory, long long microseconds, long long slow_microseconds = 0)
        : m_instructions(script_budget::instructions),
          m_memory(script_budget::memory),
          m_microseconds(script_budget::microseconds),
          m_slow_microseconds(script_budget::slow_microseconds)
    {
        script_budget::instructions = instructions;
        script_budget::memory = memory;
        script_budget::microseconds = microseconds;
        script_budget::slow_microseconds = slow_microseconds > 0 ? slow_microseconds : microseconds;
    }
    ~Budget()
    {
        script_budget::instructions = m_instructions;
        script_budget::memory = m_memory;
        script_budget::microseconds = m_microseconds;
        script_budget::slow_microseconds = m_slow_microseconds;
    }

private:
    long long m_instructions;
    size_t m_memory;
    long long m_microseconds;
    long long m_slow_microseconds;
};

// A time bound that the scripts of a test never reach, where the test is
// about another limit (sanitizer builds run scripts many times slower).
const long long kNoTimeBound = 1000000;

bool endsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

const char* const kLoop = "ran past 5000 instructions (a loop that never ends?)";
const char* const kMemory = "used more than 1 MB";
const char* const kTime = "ran past 0.2 ms (slow library calls?)";

struct Runaway {
    const char* what;
    const char* script;
    const char* why;  // the end of the message
    // Compiles over five queries: a script stopped by its budget is not
    // compiled again until its file changes (1), by its time bound only
    // after four runs in a row (4); one that raised its own error is tried
    // again at each query (5).
    int compiles;
    long long microseconds;  // the time bound; 0: none within reach
};

const Runaway kRunaways[] = {
    {"endless loop", "while true do end\n", kLoop, 1, 0},
    {"loop in a function the script calls",
     "local function wait()\n  while formation.inputX < 1e9 do end\nend\nformation.playerX_0 = 9\nwait()\n",
     kLoop, 1, 0},
    {"loop that catches the error", "while true do pcall(function() while true do end end) end\n", kLoop, 1,
     0},
    {"loop in a coroutine", "coroutine.wrap(function() while true do end end)()\n", kLoop, 1, 0},
    {"coroutines resumed without end",
     "while true do coroutine.resume(coroutine.create(function() for i = 1, 900 do end end)) end\n", kLoop, 1,
     0},
    {"endless table growth", "local t = {} while true do t[#t+1] = string.rep('x', 1000) end\n", kLoop, 1, 0},
    {"endless string growth", "local s = 'x' while true do s = s .. s end\n", kMemory, 1, 0},
    {"memory kept by a caught error", "local t = {} while true do pcall(function() t[#t+1] = {} end) end\n",
     kLoop, 1, 0},
    {"one block too large", "local s = string.rep('x', 1e9)\n", kMemory, 1, 0},
    // Sound, within its instructions, but each of them a slow library call.
    {"slow library calls",
     "local s = string.rep('x', 300000)\nfor i = 1, 600 do s:find('y', 1, true) end\nformation.playerX_0 = "
     "9\n",
     kTime, 4, 200},
    {"slow library calls, the error caught",
     "local s = string.rep('x', 300000)\n"
     "for i = 1, 600 do pcall(string.find, s, 'y', 1, true) end\nformation.playerX_0 = 9\n",
     kTime, 4, 200},
    // One library call, between two instructions: looked at as it allocates.
    {"one long library call", "local s = string.rep('x', 1e9)\n", kTime, 4, 200},
    // Ways out of the budget, closed.
    {"the hook removed", "debug.sethook() while true do end\n",
     "s.lua:1: debug.sethook is not allowed in a formation script", 5, 0},
    {"the hook removed, the error caught", "pcall(debug.sethook) while true do end\n", kLoop, 1, 0},
    {"the hook removed in a coroutine",
     "local co = coroutine.create(function() while true do end end)\n"
     "pcall(debug.sethook, co) coroutine.resume(co) while true do end\n",
     kLoop, 1, 0},
    {"the program ended", "formation.playerX_0 = 9\nos.exit(0)\n",
     "s.lua:2: os.exit is not allowed in a formation script", 5, 0},
    {"the program ended through require", "require('os').exit(0)\n",
     "s.lua:1: os.exit is not allowed in a formation script", 5, 0},
};

const char* const kMended = "formation.playerX_0 = formation.inputX + 1\n";

const char* const kStrategy = R"(<strategy><formation script="s.lua">
  <ball x="0" y="0"/><ballArea x="-100" y="-100" l="200" w="200"/>
  <players><player x="3" y="4"/><player x="-5" y="6"/></players></formation></strategy>)";

}  // namespace

TEST(ScriptBudget, ARunawayScriptFailsWithItsReasonAndRecoversOnceMended)
{
    for (const Runaway& r : kRunaways) {
        Budget budget(5000, 1u << 20, r.microseconds > 0 ? r.microseconds : kNoTimeBound);
        TempDir tmp;
        tmp.write("s.lua", r.script);
        Strategy s;
        s.m_scripts.settle_time = 0;
        ASSERT_TRUE(s.load(tmp.write("s.xml", kStrategy)));
        formation_t out;
        // Again and again, with the same reason.
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(s.interpolate(vec2d(1, 0), qorvexlib::BLUE, out)) << r.what;
            EXPECT_PRED2(endsWith, out.lua().errMsg(), r.why) << r.what;
        }
        EXPECT_EQ(s.m_scripts.compiles(), r.compiles) << r.what;
        // The formation's own state, with its own load and run, alike.
        formation_t own;
        own.script = "s.lua";
        EXPECT_FALSE(own.interpolate(vec2d(1, 0), tmp.dir())) << r.what;
        EXPECT_PRED2(endsWith, own.lua().errMsg(), r.why) << r.what;

        tmp.write("s.lua", kMended);
        ASSERT_TRUE(s.interpolate(vec2d(2, 0), qorvexlib::BLUE, out)) << r.what << ": " << out.lua().errMsg();
        EXPECT_EQ(out.players[0].x, 3.0) << r.what;
        EXPECT_TRUE(own.interpolate(vec2d(2, 0), tmp.dir())) << r.what << ": " << own.lua().errMsg();
        EXPECT_EQ(own.players.size(), 0u);  // (no places of its own; the run is what counts)
    }
}

// A time is the machine's as much as the script's: a script stopped by
// its time bound for some balls only is tried again at the next query;
// stopped at four runs in a row, it is stopped until its file changes. A
// script whose runs take more than the slow mark on average is stopped
// too, each of its runs completing until then.
TEST(ScriptBudget, AScriptStoppedByItsTimeFourTimesInARowOrSlowOnAverageIsStopped)
{
    const char* const slow =
        "local s = string.rep('x', 400000)\nfor i = 1, 400 do s:find('y', 1, true) end\n";
    {
        Budget budget(5000, 1u << 20, 200, kNoTimeBound);
        TempDir tmp;
        tmp.write("s.lua",
                  std::string("if formation.inputX > 0 then\n") + slow + "end\nformation.playerX_0 = 9\n");
        Strategy s;
        s.m_scripts.settle_time = 0;
        ASSERT_TRUE(s.load(tmp.write("s.xml", kStrategy)));
        formation_t out;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(s.interpolate(vec2d(i % 2 ? -1 : 1, 0), qorvexlib::BLUE, out), i % 2 == 1) << i;
            if (i % 2 == 0) {
                EXPECT_EQ(out.lua().errMsg(), kTime) << i;
            }
        }
        EXPECT_EQ(s.m_scripts.compiles(), 4);  // after each stop
        for (int i = 0; i < 6; ++i) {
            EXPECT_FALSE(s.interpolate(vec2d(1, 0), qorvexlib::BLUE, out));
            EXPECT_EQ(out.lua().errMsg(), kTime) << i;
        }
        EXPECT_EQ(s.m_scripts.compiles(), 7);
    }
    {
        Budget budget(5000, 1u << 20, kNoTimeBound, 200);
        TempDir tmp;
        tmp.write("s.lua", std::string(slow) + "formation.playerX_0 = 9\n");
        Strategy s;
        s.m_scripts.settle_time = 0;
        ASSERT_TRUE(s.load(tmp.write("s.xml", kStrategy)));
        formation_t out;
        int runs = 0;
        while (runs < 20 && s.interpolate(vec2d(1, 0), qorvexlib::BLUE, out)) ++runs;
        EXPECT_LT(runs, 20);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(out.lua().errMsg(), "took over 0.2 ms a run (slow library calls?)");
            EXPECT_FALSE(s.interpolate(vec2d(1, 0), qorvexlib::BLUE, out));
        }
        EXPECT_EQ(s.m_scripts.compiles(), 1);
    }
}

// The limits are those of each call and each state: a script that stays
// within them at every run never trips, however often it runs.
TEST(ScriptBudget, AScriptWithinTheBudgetRunsAsOftenAsAskedAndKeepsItsState)
{
    Budget budget(5000, 1u << 20, kNoTimeBound);
    TempDir tmp;
    tmp.write("s.lua",
              "local s = 0 for i = 1, 200 do s = s + i end\n"
              "local t = {} for i = 1, 200 do t[i] = {i} end\n"
              "formation.playerX_0 = s\n");
    Strategy s;
    s.m_scripts.settle_time = 0;
    ASSERT_TRUE(s.load(tmp.write("s.xml", kStrategy)));
    formation_t out;
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(s.interpolate(vec2d(1, 0), qorvexlib::BLUE, out)) << i << ": " << out.lua().errMsg();
    EXPECT_EQ(out.players[0].x, 20100.0);
    EXPECT_EQ(s.m_scripts.compiles(), 1);
}

// The shipped play script all over the field, for either side, with a
// tenth of the instructions and a quarter of the memory of the budget.
TEST(ScriptBudget, TheShippedPlayScriptRunsFarWithinTheBudget)
{
    Budget budget(script_budget::instructions / 10, script_budget::memory / 4, script_budget::microseconds);
    Strategy s;
    ASSERT_TRUE(s.load("strategies/marvessa/common.xml"));
    formation_t out;
    for (int round = 0; round < 3; ++round)
        for (double x = -17.0; x <= 17.0; x += 0.5)
            for (double y = -12.0; y <= 12.0; y += 0.5)
                for (qorvexlib::Side side : {qorvexlib::BLUE, qorvexlib::RED})
                    ASSERT_TRUE(s.interpolate(vec2d(x, y), side, out))
                        << x << " " << y << ": " << out.lua().errMsg();
    EXPECT_EQ(s.m_scripts.compiles(), 1);
}

// Scripts that make much garbage, before the shipped play script, with the
// program's instructions and memory: their live data stays under the memory
// limit, so they never fail on memory, however often they run (Lua 5.1
// cannot collect when a block is refused; the garbage must never get there).
TEST(ScriptBudget, AScriptWhoseLiveDataStaysUnderTheMemoryLimitNeverFailsOnMemory)
{
    Budget budget(script_budget::instructions, script_budget::memory, kNoTimeBound);
    struct Case {
        const char* what;
        const char* before;  // put before the shipped script
    } cases[] = {
        {"3000 small tables (0.5 MB)", "local t = {} for i = 1, 3000 do t[i] = {x = i, y = i} end\n"},
        // (string.rep holds its result twice while it builds it.)
        {"a 1.5 MB string kept while 100 kB strings come and go",
         "local keep = string.rep('k', 1500000)\n"
         "for i = 1, 20 do local g = string.rep('g', 100000) .. i end\n"},
    };
    const std::string play = fileText("strategies/marvessa/play.lua");
    ASSERT_FALSE(play.empty());
    for (const Case& c : cases) {
        TempDir tmp;
        tmp.write("common.xml", fileText("strategies/marvessa/common.xml"));
        tmp.write("play.lua", std::string(c.before) + play);
        Strategy s;
        // Compiled once, as a file that was not just written is: the runs
        // share the state and its garbage.
        s.m_scripts.settle_time = 0;
        ASSERT_TRUE(s.load(tmp.file("common.xml"))) << c.what;
        formation_t out;
        int failures = 0;
        std::string why;
        for (int run = 0; run < 200; ++run) {
            const vec2d ball(-14.0 + 28.0 * (run % 29) / 28.0, -9.0 + 18.0 * (run % 13) / 12.0);
            if (!s.interpolate(ball, run % 2 ? qorvexlib::RED : qorvexlib::BLUE, out)) {
                ++failures;
                why = out.lua().errMsg();
            }
        }
        EXPECT_EQ(failures, 0) << c.what << ": " << why;
        EXPECT_EQ(s.m_scripts.compiles(), 1) << c.what;
    }
}
