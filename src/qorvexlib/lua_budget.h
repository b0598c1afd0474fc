#ifndef QORVEXLIB_LUA_BUDGET_H
#define QORVEXLIB_LUA_BUDGET_H

#include <cstddef>
#include <string>

struct lua_State;

namespace qorvexlib {

// What one formation script may spend: a script runs at every think of a
// player, inside the 10 ms between two server messages, and one that never
// returns would stop the player for good (no answer, no Ctrl-C). Tests set
// smaller values; a state takes the memory limit when it is made. Checked
// every 1000 instructions (the count hook) and every 64 kB that a call
// allocates: one library call that neither allocates nor returns (a slow
// pattern, a blocking read) is not stopped.
struct script_budget {
    // Lua instructions per call. The shipped play.lua runs at most 345 per
    // call (a query costs about 5 us in all).
    static long long instructions;
    // Bytes of live data a state may hold. The shipped play.lua's state
    // keeps about 40 kB alive, up to about 90 kB with its garbage. Garbage
    // does not count: a state found holding more than this (at the count
    // hook, or before a call) is collected, and only what is left is held to
    // it. Lua 5.1 cannot collect when a block is refused, so a block is
    // refused only past twice this, which the collector, at Lua's own pace
    // (a cycle once the memory has doubled), keeps a state from reaching
    // while its live data stays under the limit: 200 runs holding 0.5 MB
    // (3000 small tables) or 1.5 MB (one string, with 2 MB of strings
    // coming and going) never failed.
    static std::size_t memory;
    // Processor time per call, in microseconds: past it the call is
    // stopped. A think has 10 ms (two per 20 ms server cycle) and needs
    // about 30 us besides the script; a run is let go on to a whole cycle,
    // two thinks, since a sound script's first runs after an edit went past
    // 8 ms in some players (below), and a failed run is said to the user.
    // What is too slow for a think is judged on the mean (below).
    static long long microseconds;
    // Processor time, in microseconds, that a script's runs may take on
    // average (over its last eight or so, script_cache.h); a script over it,
    // or stopped by the bound above at four runs in a row, is stopped. A
    // script that took 3.4-5 ms at every think made the robots fall; the
    // shipped one takes 5 us. Single runs vary much more than the mean: a
    // script building 3000 small tables per run took 0.55 ms at the median
    // in a player, 1.2 ms at the 99th percentile and up to 4 ms in a busy
    // spell (three runs in a row over 2 ms), and its first runs after an
    // edit went past 8 ms in some players (caches cold, the machine busy,
    // page faults). Processor time rather than time on
    // the clock: a player descheduled while its script runs must not have
    // its script stopped.
    static long long slow_microseconds;
};

// The spending of one state, kept as its allocator's data.
struct lua_account_t {
    // Why a call was stopped by its budget.
    enum stop_t { NOT_STOPPED, INSTRUCTIONS, MEMORY, TIME };

    std::size_t used = 0;           // bytes held, garbage included
    std::size_t limit = 0;          // bytes of live data, while enforced
    bool enforced = false;          // only while a script is compiled or runs
    bool timed = false;             // only while a script runs
    bool refused = false;           // an allocation was refused past the limit
    long long counted = 0;          // instructions of the current call
    long long instructions = 0;     // the limit of the current call
    long long time_limit = 0;       // ns of processor time, the current call's
    long long spent = 0;            // ns of processor time of the last call
    long long wall_start = 0;       // ns, monotonic clock, at the call's start
    long long cpu_mark = -1;        // ns, the thread's processor time at the call's first look; -1 before
    long long cpu_before_mark = 0;  // ns on the clock before that look
    std::size_t grown = 0;          // bytes added since the allocator last looked at the time
    stop_t stopped = NOT_STOPPED;   // the current or last call's
};

// A new state whose memory is counted in account (which must outlive it);
// null when even that fails.
lua_State* newAccountedState(lua_account_t& account);

// Replaces os.exit and debug.sethook of the state's opened libraries by
// functions that raise an error naming them: a script must not end the
// program or lift its own budget. Called protected.
void refuseEscapes(lua_State* L);

// A full collection, protected (a finalizer may raise an error); false,
// with the error left on the stack, when it failed.
bool collectProtected(lua_State* L);

// lua_pcall under the budget of the state's account (a state of
// newAccountedState): at most script_budget::instructions instructions,
// script_budget::microseconds of processor time and the state's memory
// limit. On failure the message of the error, with the limit passed named
// as the reason, goes to why and the error is popped; the account's
// stopped then tells whether the budget stopped it, and its spent what the
// call took.
bool pcallWithinBudget(lua_State* L, int nargs, int nresults, std::string& why);

// lua_cpcall with the state's memory limit enforced; a failure as above.
bool cpcallWithinMemory(lua_State* L, int (*f)(lua_State*), void* ud, std::string& why);

// The reason given for a script that used more than its memory.
std::string memoryExceeded();

// The reason given for a script whose runs took more than
// script_budget::slow_microseconds on average.
std::string tooSlow();

}  // namespace qorvexlib

#endif
