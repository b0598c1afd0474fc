#include "qorvexlib/lua_budget.h"

#include <time.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "qorvexlib/lua_error.h"
#include "qorvexlib/script_file.h"

namespace qorvexlib {

long long script_budget::instructions = 20000;
std::size_t script_budget::memory = 4u << 20;
long long script_budget::microseconds = 20000;
long long script_budget::slow_microseconds = 2000;
double script_budget::retry_seconds = 10.0;

namespace {

// The count hook is called every so many instructions (fewer under a smaller
// limit): often enough to keep the limits within that many, rarely enough to
// cost nothing (the shipped script never reaches it).
const long long kHookStep = 1000;

lua_account_t& accountOf(lua_State* L)
{
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return *static_cast<lua_account_t*>(ud);
}

// What a state may hold, garbage included, before a block is refused. Lua
// 5.1 cannot collect when a block is refused, so the limit of live data is
// checked (after a collection) at the count hook and before each call; this
// only stops what grows faster than the hook looks.
std::size_t hardLimit(const lua_account_t& a)
{
    const std::size_t most = static_cast<std::size_t>(-1);
    return a.limit <= most / 2 ? 2 * a.limit : most;
}

// The processor time the call has spent, in ns. The thread's processor
// time is a system call (about 1 us, as much as a fifth of a query of the
// shipped script): unless the caller asked for it at the call's start, it
// is read first at the call's first look (after 1000 instructions or 64
// kB), which the shipped script never reaches. What went before that look
// counts at its time on the clock when that is under kClockBoundNs, and
// not at all (the call's time then unknown) when it is longer: the thread
// may have been descheduled.
long long processorTime(lua_account_t& a)
{
    const long long now = nanosecondsOf(CLOCK_THREAD_CPUTIME_ID);
    if (a.cpu_mark < 0) {
        a.cpu_mark = now;
        const long long before = nanosecondsOf(CLOCK_MONOTONIC) - a.wall_start;
        a.before_known = before <= kClockBoundNs;
        a.cpu_before_mark = a.before_known ? before : 0;
    }
    return a.cpu_before_mark + (now - a.cpu_mark);
}

// Whether the call has spent more than limit ns of processor time. The
// monotonic clock is cheap and comes first (the call cannot have spent
// more than the time since it began); the processor time decides.
bool pastTime(lua_account_t& a, long long limit)
{
    const long long wall = nanosecondsOf(CLOCK_MONOTONIC) - a.wall_start;
    if (a.cpu_mark < 0) processorTime(a);
    return wall > limit && processorTime(a) > limit;
}

// Bytes a call may add between two looks at its time from the allocator:
// a library call that runs long (string.rep of a billion characters)
// allocates as it goes and is stopped by a refused block. The shipped
// script adds far less in a call and is never looked at.
const std::size_t kTimeCheckBytes = 64 * 1024;

// Lua's allocator, counting; a block that would take the state past its
// hard limit, or that a call past its time asks for, is refused (Lua then
// raises "not enough memory"). Shrinking and freeing are never refused:
// Lua does not expect them to fail.
void* accountedAlloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize)
{
    lua_account_t& a = *static_cast<lua_account_t*>(ud);
    if (nsize == 0) {
        std::free(ptr);
        a.used -= osize;
        return nullptr;
    }
    if (nsize > osize && a.enforced) {
        const std::size_t more = nsize - osize, hard = hardLimit(a);
        if (more > hard || a.used + more > hard) {
            a.refused = true;
            // In a run, a stop like any other: it cannot be caught.
            if (a.timed && a.stopped == lua_account_t::NOT_STOPPED) a.stopped = lua_account_t::MEMORY;
            return nullptr;
        }
        if (a.timed && a.stopped == lua_account_t::NOT_STOPPED) {
            a.grown += more;
            if (a.grown >= kTimeCheckBytes) {
                a.grown = 0;
                if (pastTime(a, a.time_limit)) a.stopped = lua_account_t::TIME;
            }
        }
        // A stopped call gets nothing more, should it catch the error.
        if (a.timed && a.stopped != lua_account_t::NOT_STOPPED) return nullptr;
    }
    void* p = std::realloc(ptr, nsize);
    if (p) a.used = a.used - osize + nsize;
    return p;
}

void memoryText(char* why, std::size_t n)
{
    const std::size_t mb = std::size_t(1) << 20;
    if (script_budget::memory % mb == 0)
        std::snprintf(why, n, "used more than %zu MB", script_budget::memory / mb);
    else
        std::snprintf(why, n, "used more than %zu bytes", script_budget::memory);
}

// The reason of a stopped call, written into a buffer: the count hook
// raises it by a long jump, which would skip a std::string's destructor.
void reasonText(const lua_account_t& a, char* why, std::size_t n)
{
    if (a.stopped == lua_account_t::INSTRUCTIONS)
        std::snprintf(why, n, "ran past %lld instructions (a loop that never ends?)", a.instructions);
    else if (a.stopped == lua_account_t::TIME)
        std::snprintf(why, n, "ran past %g ms (slow library calls?)", a.time_limit / 1e6);
    else
        memoryText(why, n);
}

std::string reasonOf(const lua_account_t& a)
{
    char why[80];
    reasonText(a, why, sizeof why);
    return why;
}

// Every kHookStep instructions, of any coroutine of the state: past a
// limit, an error, raised again at every instruction of this thread after
// it (the catching functions raise it again in the others).
void countHook(lua_State* L, lua_Debug*)
{
    lua_account_t& a = accountOf(L);
    if (a.stopped == lua_account_t::NOT_STOPPED) {
        a.counted += lua_gethookcount(L);
        if (a.counted > a.instructions) {
            a.stopped = lua_account_t::INSTRUCTIONS;
        } else if (a.used > a.limit) {
            // Garbage may be most of it: only live data counts.
            lua_gc(L, LUA_GCCOLLECT, 0);
            if (a.used > a.limit) a.stopped = lua_account_t::MEMORY;
        }
        if (a.stopped == lua_account_t::NOT_STOPPED && pastTime(a, a.time_limit))
            a.stopped = lua_account_t::TIME;
        if (a.stopped == lua_account_t::NOT_STOPPED) return;
    }
    lua_sethook(L, &countHook, LUA_MASKCOUNT, 1);
    char why[80];
    reasonText(a, why, sizeof why);
    // (Past a stop its allocation is refused: the error is then Lua's own.)
    lua_pushstring(L, why);
    lua_error(L);
}

int collectAll(lua_State* L)
{
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

// Raised in place of a function a script must not call; upvalue 1 names it.
// The message begins with the script's line that called it.
int refused(lua_State* L)
{
    return luaL_error(L, "%s is not allowed in a formation script", lua_tostring(L, lua_upvalueindex(1)));
}

void refuse(lua_State* L, const char* library, const char* function)
{
    lua_getglobal(L, library);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushfstring(L, "%s.%s", library, function);
    lua_pushcclosure(L, &refused, 1);
    lua_setfield(L, -2, function);
    lua_pop(L, 1);
}

bool stoppedRun(lua_State* L)
{
    const lua_account_t& a = accountOf(L);
    return a.timed && a.stopped != lua_account_t::NOT_STOPPED;
}

// ---- Functions that catch errors, letting no stop through ----
//
// Each raises the stop again, before and after what it calls, so that no
// instruction of a stopped run runs in any thread. They keep no original
// library function (debug.getupvalue would hand it out).

int pcallGuarded(lua_State* L)
{
    luaL_checkany(L, 1);
    raiseIfStopped(L);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    raiseIfStopped(L);
    lua_pushboolean(L, status == 0);
    lua_insert(L, 1);
    return lua_gettop(L);
}

// xpcall's handler (upvalue 1), which does not run for a stop.
int handlerUnlessStopped(lua_State* L)
{
    if (stoppedRun(L)) return 1;
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

int xpcallGuarded(lua_State* L)
{
    luaL_checkany(L, 2);
    raiseIfStopped(L);
    lua_settop(L, 2);
    lua_pushcclosure(L, &handlerUnlessStopped, 1);
    lua_insert(L, 1);
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    raiseIfStopped(L);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

// Whether co may be resumed: neither running, nor resuming another, nor
// dead.
bool resumable(lua_State* L, lua_State* co)
{
    if (co == L) return false;
    if (lua_status(co) == LUA_YIELD) return true;
    lua_Debug ar;
    return lua_status(co) == 0 && lua_getstack(co, 0, &ar) == 0 && lua_gettop(co) > 0;
}

// Resumes co with the narg values on top of L: the number of its results,
// moved onto L, or -1 with its error on L.
int resumeCoroutine(lua_State* L, lua_State* co, int narg)
{
    raiseIfStopped(L);
    if (!resumable(L, co)) {
        lua_pushliteral(L, "cannot resume non-suspended coroutine");
        return -1;
    }
    if (!lua_checkstack(co, narg)) luaL_error(L, "too many arguments to resume");
    lua_xmove(L, co, narg);
    lua_setlevel(L, co);
    const int status = lua_resume(co, narg);
    raiseIfStopped(L);
    if (status != 0 && status != LUA_YIELD) {
        lua_xmove(co, L, 1);
        return -1;
    }
    const int n = lua_gettop(co);
    if (!lua_checkstack(L, n + 1)) luaL_error(L, "too many results to resume");
    lua_xmove(co, L, n);
    return n;
}

int resumeGuarded(lua_State* L)
{
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    const int n = resumeCoroutine(L, co, lua_gettop(L) - 1);
    if (n < 0) {
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 1);
    lua_insert(L, -(n + 1));
    return n + 1;
}

// The function of coroutine.wrap: resumes its coroutine (upvalue 1), an
// error raised again in the caller.
int resumeWrapped(lua_State* L)
{
    const int n = resumeCoroutine(L, lua_tothread(L, lua_upvalueindex(1)), lua_gettop(L));
    if (n < 0) {
        if (lua_isstring(L, -1)) {
            luaL_where(L, 1);
            lua_insert(L, -2);
            lua_concat(L, 2);
        }
        lua_error(L);
    }
    return n;
}

int wrapGuarded(lua_State* L)
{
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, &resumeWrapped, 1);
    return 1;
}

void replace(lua_State* L, const char* library, const char* function, lua_CFunction f)
{
    if (library)
        lua_getglobal(L, library);
    else
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, f);
        lua_setfield(L, -2, function);
    }
    lua_pop(L, 1);
}

}  // namespace

long long nanosecondsOf(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return nanoseconds(t);
}

lua_State* newAccountedState(lua_account_t& account)
{
    account = lua_account_t();
    account.limit = script_budget::memory;
    return lua_newstate(&accountedAlloc, &account);
}

void refuseEscapes(lua_State* L)
{
    // The library tables are the only holders of these functions: once
    // replaced, require and package.loaded give the replacements. Only
    // native code loaded anew (package.loadlib of Lua's own library, whose
    // luaopen_os would put the real exit back) gets past this; a script
    // that loads native code is past any budget.
    refuse(L, "os", "exit");
    refuse(L, "debug", "sethook");
    replace(L, nullptr, "pcall", &pcallGuarded);
    replace(L, nullptr, "xpcall", &xpcallGuarded);
    replace(L, "coroutine", "resume", &resumeGuarded);
    replace(L, "coroutine", "wrap", &wrapGuarded);
    takeTextOnly(L);
}

void raiseIfStopped(lua_State* L)
{
    if (!stoppedRun(L)) return;
    char why[80];
    reasonText(accountOf(L), why, sizeof why);
    lua_pushstring(L, why);
    lua_error(L);
}

std::string memoryExceeded()
{
    char why[80];
    memoryText(why, sizeof why);
    return why;
}

std::string tooSlow()
{
    char why[80];
    std::snprintf(why, sizeof why, "took over %g ms a run (slow library calls?)",
                  script_budget::slow_microseconds / 1e3);
    return why;
}

bool collectProtected(lua_State* L) { return lua_cpcall(L, &collectAll, nullptr) == 0; }

bool cpcallWithinMemory(lua_State* L, int (*f)(lua_State*), void* ud, std::string& why)
{
    lua_account_t& a = accountOf(L);
    a.refused = false;
    a.enforced = true;
    const int status = lua_cpcall(L, f, ud);
    a.enforced = false;
    if (status == 0) return true;
    why = status == LUA_ERRMEM && a.refused ? memoryExceeded() : luaErrorText(L);
    lua_pop(L, 1);
    return false;
}

bool pcallWithinBudget(lua_State* L, int nargs, int nresults, std::string& why)
{
    lua_account_t& a = accountOf(L);
    a.counted = 0;
    a.instructions = script_budget::instructions;
    a.time_limit = script_budget::microseconds * 1000;
    a.refused = false;
    a.stopped = lua_account_t::NOT_STOPPED;
    a.spent = 0;
    // What an earlier call left alive beyond the limit (in a library table)
    // would stop this one at its first look; a call too short to be looked
    // at must not start from it either.
    if (a.used > a.limit) {
        const int top = lua_gettop(L);
        if (!collectProtected(L)) lua_settop(L, top);
        if (a.used > a.limit) {
            a.stopped = lua_account_t::MEMORY;
            why = memoryExceeded();
            lua_pop(L, nargs + 1);
            return false;
        }
    }
    a.grown = 0;
    a.spent_known = false;
    a.wall_start = nanosecondsOf(CLOCK_MONOTONIC);
    a.cpu_mark = a.from_start ? nanosecondsOf(CLOCK_THREAD_CPUTIME_ID) : -1;
    a.cpu_before_mark = 0;
    a.before_known = true;
    // Set again for each call: this also restarts the hook's count.
    const long long step = std::max(1LL, std::min(kHookStep, a.instructions));
    lua_sethook(L, &countHook, LUA_MASKCOUNT, static_cast<int>(step));
    a.enforced = a.timed = true;
    const int status = lua_pcall(L, nargs, nresults, 0);
    a.enforced = a.timed = false;
    lua_sethook(L, nullptr, 0, 0);
    // What the call spent: its processor time where it was read, else the
    // clock's time, which bounds it when it is short.
    a.wall = nanosecondsOf(CLOCK_MONOTONIC) - a.wall_start;
    if (a.cpu_mark >= 0) {
        a.spent = processorTime(a);
        a.spent_known = a.before_known;
    } else {
        a.spent = a.wall;
        a.spent_known = a.wall <= kClockBoundNs;
    }
    if (status == 0) {
        a.stopped = lua_account_t::NOT_STOPPED;
        return true;
    }
    if (a.stopped == lua_account_t::NOT_STOPPED && status == LUA_ERRMEM && a.refused)
        a.stopped = lua_account_t::MEMORY;
    why = a.stopped != lua_account_t::NOT_STOPPED ? reasonOf(a) : luaErrorText(L);
    lua_pop(L, 1);
    return false;
}

}  // namespace qorvexlib
