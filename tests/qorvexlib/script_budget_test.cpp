// A formation script that never ends or never stops allocating is stopped
// by its budget, reported like any failing script, and its state dropped;
// once the file is mended its places come back. The shipped script runs far
// within the budget.
#include <gtest/gtest.h>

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
    Budget(long long instructions, size_t memory)
        : m_instructions(script_budget::instructions), m_memory(script_budget::memory)
    {
        script_budget::instructions = instructions;
        script_budget::memory = memory;
    }
    ~Budget()
    {
        script_budget::instructions = m_instructions;
        script_budget::memory = m_memory;
    }

private:
    long long m_instructions;
    size_t m_memory;
};

bool endsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

const char* const kLoop = "ran past 5000 instructions (a loop that never ends?)";
const char* const kMemory = "used more than 1 MB";

struct Runaway {
    const char* what;
    const char* script;
    const char* why;  // the end of the message
};

const Runaway kRunaways[] = {
    {"endless loop", "while true do end\n", kLoop},
    {"loop in a function the script calls",
     "local function wait()\n  while formation.inputX < 1e9 do end\nend\nformation.playerX_0 = 9\nwait()\n",
     kLoop},
    {"loop that catches the error", "while true do pcall(function() while true do end end) end\n", kLoop},
    {"loop in a coroutine", "coroutine.wrap(function() while true do end end)()\n", kLoop},
    {"coroutines resumed without end",
     "while true do coroutine.resume(coroutine.create(function() for i = 1, 900 do end end)) end\n", kLoop},
    {"endless table growth", "local t = {} while true do t[#t+1] = string.rep('x', 1000) end\n", kLoop},
    {"endless string growth", "local s = 'x' while true do s = s .. s end\n", kMemory},
    {"memory kept by a caught error", "local t = {} while true do pcall(function() t[#t+1] = {} end) end\n",
     kLoop},
    {"one block too large", "local s = string.rep('x', 1e9)\n", kMemory},
};

const char* const kMended = "formation.playerX_0 = formation.inputX + 1\n";

const char* const kStrategy = R"(<strategy><formation script="s.lua">
  <ball x="0" y="0"/><ballArea x="-100" y="-100" l="200" w="200"/>
  <players><player x="3" y="4"/><player x="-5" y="6"/></players></formation></strategy>)";

}  // namespace

TEST(ScriptBudget, ARunawayScriptFailsWithItsReasonAndRecoversOnceMended)
{
    Budget budget(5000, 1u << 20);
    for (const Runaway& r : kRunaways) {
        TempDir tmp;
        tmp.write("s.lua", r.script);
        Strategy s;
        s.m_scripts.settle_time = 0;
        ASSERT_TRUE(s.load(tmp.write("s.xml", kStrategy)));
        formation_t out;
        // Again and again: each query stops and starts from a new state.
        for (int i = 0; i < 3; ++i) {
            const int compiles = s.m_scripts.compiles();
            EXPECT_FALSE(s.interpolate(vec2d(1, 0), qorvexlib::BLUE, out)) << r.what;
            EXPECT_PRED2(endsWith, out.lua().errMsg(), r.why) << r.what;
            EXPECT_EQ(s.m_scripts.compiles(), compiles + 1) << r.what;
        }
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

// The limits are those of each call and each state: a script that stays
// within them at every run never trips, however often it runs.
TEST(ScriptBudget, AScriptWithinTheBudgetRunsAsOftenAsAskedAndKeepsItsState)
{
    Budget budget(5000, 1u << 20);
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
    Budget budget(script_budget::instructions / 10, script_budget::memory / 4);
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
