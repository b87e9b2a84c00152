// Writes the flat landscape collision model "graphics/tracks/<folder>/<level>.hzc"
// of a sample level: a rectangle at height 0 from (x0, z0) to (x1, z1), until
// the levels bring their own track geometry.
//
// usage: pelmar_trackground <stage folder> <stamp file> (<folder/level> <x0> <x1> <z0> <z1>)...

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/hzcwriter.h"

int main(int argc, char** argv) {
    if (argc < 3 || (argc - 3) % 5 != 0) {
        std::fprintf(stderr, "usage: %s <stage folder> <stamp file> (<folder/level> <x0> <x1> <z0> <z1>)...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path stage = argv[1];
    for (int i = 3; i < argc; i += 5) {
        const std::string level = argv[i];
        const float x0 = std::strtof(argv[i + 1], nullptr), x1 = std::strtof(argv[i + 2], nullptr);
        const float z0 = std::strtof(argv[i + 3], nullptr), z1 = std::strtof(argv[i + 4], nullptr);
        if (!(x0 < x1) || !(z0 < z1)) {
            std::fprintf(stderr, "%s: empty rectangle\n", level.c_str());
            return 1;
        }
        const std::vector<float> v = {x0, 0.0f, z0, x0, 0.0f, z1, x1, 0.0f, z1, x1, 0.0f, z0};
        const std::vector<uint16_t> t = {0, 1, 2, 0, 2, 3};
        const std::vector<uint8_t> bytes = writeHzc(makeHzcModel(v, t, {0, 0}, 4, 1, 16));
        const std::filesystem::path out = stage / "graphics" / "tracks" / (level + ".hzc");
        std::filesystem::create_directories(out.parent_path());
        std::ofstream file(out, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", out.string().c_str());
            return 1;
        }
    }
    std::ofstream(argv[2]) << "done\n";
    return 0;
}
