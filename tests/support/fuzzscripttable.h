// Script values built from fuzzer bytes through the Lua API, so table readers see
// every shape of value without any script code running.
//
// Byte language, one value: op % 6 = 0 nil, 1 boolean, 2 number (a signed byte times
// the caller's scale, or a raw float when the next byte is odd), 3 one of the caller's
// known keys, 4 a short raw string, 5 a table of up to 11 entries (keys alternate
// between positions and known keys); tables nest four deep at most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {
#include <lua.h>
}

namespace fuzzscript {

struct byteReader {
    const uint8_t* p;
    size_t n;
    uint8_t next() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

struct keySet {
    const char* const* keys;
    size_t count;
    double byteScale = 1.0;  // what one step of a signed-byte number is worth
};

inline void pushValue(lua_State* L, byteReader& in, const keySet& keys, int depth = 0) {
    switch (in.next() % 6) {
        case 0: lua_pushnil(L); break;
        case 1: lua_pushboolean(L, in.next() & 1); break;
        case 2: {
            const uint8_t b = in.next();
            if (b & 1) {
                uint8_t raw[4] = {in.next(), in.next(), in.next(), in.next()};
                float f;
                std::memcpy(&f, raw, 4);
                lua_pushnumber(L, f);
            } else {
                lua_pushnumber(L, static_cast<int8_t>(b) * keys.byteScale);
            }
            break;
        }
        case 3: lua_pushstring(L, keys.keys[in.next() % keys.count]); break;
        case 4: {
            char text[16];
            const size_t length = in.next() % sizeof text;
            for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(in.next());
            lua_pushlstring(L, text, length);
            break;
        }
        default: {
            if (depth >= 4 || !lua_checkstack(L, 4)) {
                lua_pushnil(L);
                break;
            }
            lua_newtable(L);
            const int count = in.next() % 12;
            for (int i = 0; i < count; ++i) {
                const uint8_t k = in.next();
                if (k & 1)
                    lua_pushnumber(L, (k >> 1) % 12 + 1);
                else
                    lua_pushstring(L, keys.keys[(k >> 1) % keys.count]);
                pushValue(L, in, keys, depth + 1);
                if (lua_isnil(L, -1)) {
                    lua_pop(L, 2);
                    continue;
                }
                lua_rawset(L, -3);
            }
            break;
        }
    }
}

}  // namespace fuzzscript
