#pragma once
// Limits for running arbitrary script text in the fuzzers: a 64 MiB memory
// budget over the script pools and an instruction limit, so an input can
// neither exhaust memory nor stall the run.
#include <cstddef>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/core/scripts/scriptcontext.h"

namespace scriptlimits {

inline size_t g_budget = 0;

inline void* budgetAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    if (nsize > osize && g_budget + (nsize - osize) > (64u << 20)) return nullptr;
    void* out = scriptAlloc(ud, ptr, osize, nsize);
    if (nsize == 0 || out != nullptr) g_budget = g_budget - (ptr ? osize : 0) + nsize;
    return out;
}

inline void stopHook(lua_State* L, lua_Debug*) { luaL_error(L, "instruction limit"); }

// Puts a fresh state under the limits; call before it allocates anything more.
inline void apply(lua_State* L) {
    g_budget = 0;
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    lua_setallocf(L, budgetAlloc, ud);
    lua_sethook(L, stopHook, LUA_MASKCOUNT, 200000);
}

}  // namespace scriptlimits
