// Writes the flat landscape of a sample level, a rectangle at height 0 from
// (x0, z0) to (x1, z1): its collision model "graphics/tracks/<folder>/<level>.hzc"
// and the model "<level>.bdae" that draws it with the track's "road" texture
// (from the folder's texture set), until the levels bring
// their own track geometry. With --collision-only the drawn model is left to
// the level's own scenery (the visuals writer's blocks).
//
// usage: pelmar_trackground [--collision-only] <stage folder> <stamp file> (<folder/level> <x0> <x1> <z0> <z1>)...

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/bdaewriter.h"
#include "tools/hzcwriter.h"

namespace {

// One quad over the rectangle with an upward normal, wound to face a camera above it.
bdaeWriterFile groundModel(float x0, float x1, float z0, float z1) {
    bdaeWriterFile f = bdaeCube("ground", "road.dds");
    f.materials[0].name = "ground";
    f.streams[0].clear();
    for (int corner = 0; corner < 4; ++corner) {
        const float x = (corner & 1) ? x1 : x0, z = (corner & 2) ? z1 : z0;
        // The road texture repeats every 8 metres.
        f.streams[0].insert(f.streams[0].end(), {x, 0.0f, z, 0.0f, 1.0f, 0.0f, x / 8.0f, z / 8.0f});
    }
    f.indices = {0, 2, 1, 1, 2, 3};
    f.meshes[0].vertexCount = 4;
    f.meshes[0].indexCount = 6;
    const float cx = (x0 + x1) * 0.5f, cz = (z0 + z1) * 0.5f, hx = (x1 - x0) * 0.5f, hz = (z1 - z0) * 0.5f;
    bdaeWriterNode& node = f.nodes[0];
    node.boundsMin[0] = x0, node.boundsMin[1] = 0.0f, node.boundsMin[2] = z0;
    node.boundsMax[0] = x1, node.boundsMax[1] = 0.0f, node.boundsMax[2] = z1;
    node.sphere[0] = cx, node.sphere[1] = 0.0f, node.sphere[2] = cz;
    node.sphere[3] = std::sqrt(hx * hx + hz * hz);
    f.boundsSize[0] = x1 - x0, f.boundsSize[1] = 0.0f, f.boundsSize[2] = z1 - z0;
    f.boundsCentre[0] = cx, f.boundsCentre[1] = 0.0f, f.boundsCentre[2] = cz;
    f.halfExtent = node.sphere[3];
    return f;
}

bool writeBytes(const std::filesystem::path& out, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(out.parent_path());
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (file) return true;
    std::fprintf(stderr, "cannot write %s\n", out.string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool collisionOnly = argc > 1 && std::string(argv[1]) == "--collision-only";
    if (collisionOnly) {
        --argc;
        ++argv;
    }
    if (argc < 3 || (argc - 3) % 5 != 0) {
        std::fprintf(stderr, "usage: %s [--collision-only] <stage folder> <stamp file> (<folder/level> <x0> <x1> <z0> <z1>)...\n", argv[0]);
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
        const std::filesystem::path tracks = stage / "graphics" / "tracks";
        if (!writeBytes(tracks / (level + ".hzc"), bytes)) return 1;
        if (!collisionOnly && !writeBytes(tracks / (level + ".bdae"), writeBdaeFile(groundModel(x0, x1, z0, z1))))
            return 1;
    }
    std::ofstream(argv[2]) << "done\n";
    return 0;
}
