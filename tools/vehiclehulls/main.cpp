// Writes "graphics/vehicles/<id>/collision.hzc" for every vehicle of a
// "config/vehicles" script: the hull of the vehicle's reference box
// ("RI_BoxWidth", "RI_BoxHeight", "RI_BoxLength"), standing 0.15 above the
// model's ground level, until the full car models exist.
//
// usage: pelmar_vehiclehulls <vehicles.lua> <stage folder> <stamp file>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "tools/hzcwriter.h"

namespace {

// Reads the number under name in the table at the stack top. lua_isnumber also accepts numeric
// strings, and a missing or non-number field gives the fallback. The pop puts the table back at
// -1, so calls can follow one another.
float field(lua_State* L, const char* name, float fallback) {
    lua_getfield(L, -1, name);
    const float v = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : fallback;
    lua_pop(L, 1);
    return v;
}

// Eight corners centred on x and z, the bottom four at y0 and the top four at y1, with two
// triangles a face. With the defaults 2, 1 and 4 the hull spans x -1 to 1, y 0.15 to 1.15 and z -2
// to 2.
std::vector<uint8_t> boxModel(float w, float h, float l) {
    const float x = w * 0.5f, z = l * 0.5f, y0 = 0.15f, y1 = 0.15f + h;
    const std::vector<float> v = {-x, y0, -z, x, y0, -z, x, y0, z, -x, y0, z,
                                  -x, y1, -z, x, y1, -z, x, y1, z, -x, y1, z};
    const std::vector<uint16_t> t = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                     1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    return writeHzc(makeHzcModel(v, t, {}, 1, 1, 1));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <vehicles.lua> <stage folder> <stamp file>\n", argv[0]);
        return 2;
    }
    lua_State* L = luaL_newstate();
    if (!L || luaL_dofile(L, argv[1]) != 0) {
        std::fprintf(stderr, "%s: cannot run %s\n", argv[0], argv[1]);
        return 1;
    }
    lua_getglobal(L, "carParams");
    if (!lua_istable(L, -1)) {
        std::fprintf(stderr, "%s: %s has no carParams table\n", argv[0], argv[1]);
        return 1;
    }
    int written = 0;
    lua_pushnil(L);
    // With the table at -2 and a nil key, lua_next pushes each key and value in turn. Popping only
    // the value keeps the key for the next step.
    while (lua_next(L, -2) != 0) {
        // Entries without a string key or a table value are skipped and not counted.
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            std::string id = lua_tostring(L, -2);
            // Only the ASCII letters are lowered, so a key "Car_A" is written to the folder
            // "car_a".
            for (char& c : id)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            const std::vector<uint8_t> bytes =
                boxModel(field(L, "RI_BoxWidth", 2.0f), field(L, "RI_BoxHeight", 1.0f), field(L, "RI_BoxLength", 4.0f));
            const std::filesystem::path dir = std::filesystem::path(argv[2]) / "graphics" / "vehicles" / id;
            std::filesystem::create_directories(dir);
            std::ofstream out(dir / "collision.hzc", std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], (dir / "collision.hzc").c_str());
                return 1;
            }
            ++written;
        }
        lua_pop(L, 1);
    }
    lua_close(L);
    // This is reached only when every hull was written, since a failed write returns first.
    std::ofstream(argv[3]) << written << " vehicle hulls\n";
    return 0;
}
