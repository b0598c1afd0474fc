#include "qorvexlib/lua_budget.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "qorvexlib/lua_error.h"

namespace qorvexlib {

long long script_budget::instructions = 20000;
std::size_t script_budget::memory = 4u << 20;

namespace {

// The count hook is called every so many instructions (fewer under a smaller
// limit): often enough to keep the limit within that many, rarely enough to
// cost nothing.
const long long kHookStep = 1000;

lua_account_t& accountOf(lua_State* L)
{
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return *static_cast<lua_account_t*>(ud);
}

// Lua's allocator, counting; a block that would take the state past its
// limit is refused (Lua then raises "not enough memory"). Shrinking and
// freeing are never refused: Lua does not expect them to fail.
void* accountedAlloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize)
{
    lua_account_t& a = *static_cast<lua_account_t*>(ud);
    if (nsize == 0) {
        std::free(ptr);
        a.used -= osize;
        return nullptr;
    }
    if (nsize > osize && a.enforced && (nsize - osize > a.limit || a.used + (nsize - osize) > a.limit)) {
        a.refused = true;
        return nullptr;
    }
    void* p = std::realloc(ptr, nsize);
    if (p) a.used = a.used - osize + nsize;
    return p;
}

// Every kHookStep instructions, of any coroutine of the state: past the
// limit, an error, raised again at every instruction after it, so that a
// script that catches it (pcall) still ends at its next instruction.
void countHook(lua_State* L, lua_Debug*)
{
    lua_account_t& a = accountOf(L);
    a.counted += lua_gethookcount(L);
    if (a.counted <= a.instructions) return;
    lua_sethook(L, &countHook, LUA_MASKCOUNT, 1);
    char why[80];
    std::snprintf(why, sizeof why, "ran past %lld instructions (a loop that never ends?)", a.instructions);
    lua_pushstring(L, why);
    lua_error(L);
}

}  // namespace

lua_State* newAccountedState(lua_account_t& account)
{
    account = lua_account_t();
    account.limit = script_budget::memory;
    return lua_newstate(&accountedAlloc, &account);
}

std::string memoryExceeded()
{
    const std::size_t mb = std::size_t(1) << 20;
    if (script_budget::memory % mb == 0)
        return "used more than " + std::to_string(script_budget::memory / mb) + " MB";
    return "used more than " + std::to_string(script_budget::memory) + " bytes";
}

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
    a.refused = false;
    // Set again for each call: this also restarts the hook's count.
    const long long step = std::max(1LL, std::min(kHookStep, a.instructions));
    lua_sethook(L, &countHook, LUA_MASKCOUNT, static_cast<int>(step));
    a.enforced = true;
    const int status = lua_pcall(L, nargs, nresults, 0);
    a.enforced = false;
    lua_sethook(L, nullptr, 0, 0);
    if (status == 0) return true;
    why = status == LUA_ERRMEM && a.refused ? memoryExceeded() : luaErrorText(L);
    lua_pop(L, 1);
    return false;
}

}  // namespace qorvexlib
