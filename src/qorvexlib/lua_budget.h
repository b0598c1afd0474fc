#ifndef QORVEXLIB_LUA_BUDGET_H
#define QORVEXLIB_LUA_BUDGET_H

#include <ctime>
#include <cstddef>
#include <string>

struct lua_State;

namespace qorvexlib {

// What one formation script may spend. A script runs at every think of a
// player (10 ms apart); one that never returns would stop the player for
// good. Tests set smaller values; a state takes the memory limit when it is
// made. Looked at every 1000 instructions and every 64 kB that a run
// allocates: one library call that neither allocates nor returns is not
// stopped. The measurements behind the numbers: docs/benchmarks.md.
struct script_budget {
    // Lua instructions a run may execute.
    static long long instructions;
    // Bytes of live data a state may hold: a state past it is collected
    // first, and only what is left is held to it; a block that would take
    // it past twice this (garbage included) is refused.
    static std::size_t memory;
    // Processor time of one run, in microseconds: past it the run is
    // stopped; a script so stopped at four runs in a row is stopped.
    static long long microseconds;
    // Processor time a script's runs may take on average, in microseconds
    // (the last eight or so, stopped runs included; judged once eight runs
    // are in, the first after a compile left out): a script over it is
    // stopped.
    static long long slow_microseconds;
    // Seconds before a script stopped for its time alone (the two limits
    // above) is compiled and tried again; doubled at each such stop of the
    // same file.
    static double retry_seconds;
};

// Time on the clock never decides: it bounds a run's processor time from
// above, so a run shorter than this on the clock is taken at its clock time
// (ns); a longer one is measured in processor time, from its first look,
// and its script's next run from its start (reading the thread's processor
// time is a system call: docs/benchmarks.md).
const long long kClockBoundNs = 500000;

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
    bool from_start = false;        // set by the caller: read the processor time at the call's start
    long long wall_start = 0;       // ns, monotonic clock, at the call's start
    long long wall = 0;             // ns on the clock of the last call
    long long cpu_mark = -1;        // ns, the thread's processor time at the start or first look; -1 before
    long long cpu_before_mark = 0;  // ns counted for what went before the mark
    bool before_known = true;       // what went before the mark is bounded (by the clock)
    long long spent = 0;            // ns of processor time of the last call (an upper bound)
    bool spent_known = false;       // spent bounds the last call's processor time
    std::size_t grown = 0;          // bytes added since the allocator last looked at the time
    stop_t stopped = NOT_STOPPED;   // the current or last call's
};

// A time in ns, and a clock's reading in ns.
inline long long nanoseconds(const timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}
long long nanosecondsOf(clockid_t clock);

// A new state whose memory is counted in account (which must outlive it);
// null when even that fails.
lua_State* newAccountedState(lua_account_t& account);

// Replaces, in the state's opened libraries, os.exit and debug.sethook by
// functions that raise an error naming them (a script must not end the
// program or lift its own budget); pcall, xpcall, coroutine.resume and
// coroutine.wrap by ones that let no stop of the budget be caught; and
// loadstring, load, loadfile, dofile and require's loader of Lua files by
// ones that take Lua text only (Lua 5.1 runs compiled code unchecked).
// Called protected.
void refuseEscapes(lua_State* L);

// A full collection, protected (a finalizer may raise an error); false,
// with the error left on the stack, when it failed.
bool collectProtected(lua_State* L);

// lua_pcall under the budget of the state's account (a state of
// newAccountedState): at most script_budget::instructions instructions,
// script_budget::microseconds of processor time and the state's memory
// limit. On failure the message of the error, with the limit passed named
// as the reason, goes to why and the error is popped; the account's
// stopped then tells whether the budget stopped it, and its spent (where
// spent_known) what the call took. Once stopped, no instruction of the call
// runs any more, in any thread of the state.
bool pcallWithinBudget(lua_State* L, int nargs, int nresults, std::string& why);

// In a run that the budget stopped, raises the stop's reason again: for
// functions that would otherwise let a script go on after it.
void raiseIfStopped(lua_State* L);

// lua_cpcall with the state's memory limit enforced; a failure as above.
bool cpcallWithinMemory(lua_State* L, int (*f)(lua_State*), void* ud, std::string& why);

// The reason given for a script that used more than its memory.
std::string memoryExceeded();

// The reason given for a script whose runs took more than
// script_budget::slow_microseconds on average.
std::string tooSlow();

}  // namespace qorvexlib

#endif
