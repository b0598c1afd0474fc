#ifndef QORVEXLIB_LUA_BUDGET_H
#define QORVEXLIB_LUA_BUDGET_H

#include <cstddef>
#include <string>

struct lua_State;

namespace qorvexlib {

// What one formation script may spend: a script runs at every think of a
// player, inside the 10 ms between two server messages, and one that never
// returns would stop the player for good (no answer, no Ctrl-C). Tests set
// smaller values; a state takes the memory limit when it is made.
struct script_budget {
    // Lua instructions per call. The shipped play.lua runs at most 345 per
    // call. A script that always runs out of them costs each think about
    // 0.1 ms (the compile of its dropped state included) when it loops in
    // Lua alone, and about 4 ms when each turn of its loop calls a slow
    // library function (string.rep of 1000 characters, 1.8 us): medians of
    // bench_strategy_bench (RunawayScript) on the 8-core Xeon build host.
    static long long instructions;
    // Bytes a state may hold. The shipped play.lua's state keeps about
    // 40 kB alive and holds up to about 380 kB between two collections
    // (the cache lets its garbage grow tenfold). Filling the 4 MB costs
    // about 2.5 ms (a string doubled) to 5 ms (string.rep of 1e9
    // characters); a script that allocates in small pieces runs out of
    // instructions first.
    static std::size_t memory;
};

// The spending of one state, kept as its allocator's data.
struct lua_account_t {
    std::size_t used = 0;        // bytes held
    std::size_t limit = 0;       // bytes, while enforced
    bool enforced = false;       // only while a script is compiled or runs
    bool refused = false;        // an allocation was refused past the limit
    long long counted = 0;       // instructions of the current call
    long long instructions = 0;  // the limit of the current call
};

// A new state whose memory is counted in account (which must outlive it);
// null when even that fails.
lua_State* newAccountedState(lua_account_t& account);

// lua_pcall under the budget of the state's account (a state of
// newAccountedState): at most script_budget::instructions instructions and
// the state's memory limit. On failure the message of the error, with
// either limit named as the reason, goes to why and the error is popped.
bool pcallWithinBudget(lua_State* L, int nargs, int nresults, std::string& why);

// lua_cpcall with the state's memory limit enforced; a failure as above.
bool cpcallWithinMemory(lua_State* L, int (*f)(lua_State*), void* ud, std::string& why);

// The reason given for a script that used more than its memory.
std::string memoryExceeded();

}  // namespace qorvexlib

#endif
