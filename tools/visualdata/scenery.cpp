/*
 * Builds level scenery: each block call adds a material, a cube mesh scaled to the block and a
 * node to the in-memory model kept under that name in g_blocks. Every block of a model shares one
 * vertex stream and one index list, and the model's bounds grow to take in each new block. alias
 * only records a second name in the same folder for a model. writeBlockModels must run after all
 * block and alias calls: it writes each model, then each alias, and fails if an alias names no
 * model.
 */
#include "tools/visualdata/scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

#include "tools/bdaewriter.h"
#include "tools/visualdata/stage.h"

namespace visualdata {

namespace {

// Level scenery: one model per name, a node per block, each with its own material.
std::map<std::string, bdaeWriterFile> g_blocks;

// Fails on empty text, trailing characters (as in "1.5x") and non-finite values.
bool parseFloat(const std::string& text, float& out) {
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return !text.empty() && end && *end == 0 && std::isfinite(out);
}

// "<texture>=<rgba>[,<texture>=<rgba>]...": at most eight, colours of eight hex digits.
bool parseTextures(const std::string& text, std::vector<std::pair<std::string, uint32_t>>& out) {
    std::istringstream list(text);
    for (std::string item; std::getline(list, item, ',');) {
        const size_t eq = item.find('=');
        // Needs a non-empty name and exactly eight characters after '='; "grass=336633FF" has 14
        // characters with '=' at 5, and 14 - 5 - 1 = 8.
        if (eq == 0 || eq == std::string::npos || item.size() - eq - 1 != 8) return false;
        char* end = nullptr;
        const uint32_t rgba = uint32_t(std::strtoul(item.c_str() + eq + 1, &end, 16));
        // strtoul stops at the first non-hex character, so any such character leaves end short of
        // the terminator and fails.
        if (!end || *end || !fitsModelTexture(item.substr(0, eq))) return false;
        out.emplace_back(item.substr(0, eq), rgba);
    }
    // Empty text yields no items and fails, and so does a ninth item.
    return !out.empty() && out.size() <= 8;
}

// Block models written again under another name of the same folder (hub stages
// that share one scenery), by name.
std::vector<std::pair<std::string, std::string>> g_aliases;

}  // namespace

bool block(const std::string& name, const std::vector<std::string>& args) {
    // The node name, the material type, x y z, three half extents, the tile size and the texture
    // list.
    if (args.size() != 10) return false;
    const std::string& node = args[0];
    char* end = nullptr;
    const long type = std::strtol(args[1].c_str(), &end, 10);
    if (args[1].empty() || *end || type < 0 || type > 89) return false;
    float v[7];
    for (int i = 0; i < 7; ++i)
        if (!parseFloat(args[size_t(2 + i)], v[i])) return false;
    const float at[3] = {v[0], v[1], v[2]}, half[3] = {v[3], v[4], v[5]}, tile = v[6];
    if (!(half[0] > 0 && half[1] > 0 && half[2] > 0 && tile > 0)) return false;
    std::vector<std::pair<std::string, uint32_t>> textures;
    if (!parseTextures(args[9], textures)) return false;

    bdaeWriterFile& f = g_blocks[name];
    f.index16 = false;
    for (const bdaeWriterNode& n : f.nodes)
        if (n.name == node) return false;
    // The material index is stored in the low 12 bits of the mesh word (mask 0xFFF), so this cap
    // keeps every index at 4094 or below.
    if (f.materials.size() >= 4095) return false;
    bdaeWriterMaterial m;
    m.name = node;
    m.kind = uint32_t(type);
    for (size_t i = 0; i < textures.size(); ++i) {
        addTexture(name, textures[i].first, textures[i].second);
        m.textures[i] = textures[i].first + ".dds";
    }
    const uint32_t material = uint32_t(f.materials.size());
    f.materials.push_back(m);

    // The unit cube scaled to the block, its uv taken from the two
    // coordinates across each face, so that the texture keeps its size.
    const bdaeWriterFile cube = bdaeCube("box", "");
    // Vertices are eight floats each (position, normal, uv), so this is the number of vertices
    // already in the model.
    const uint32_t firstVertex = uint32_t(f.streams[0].size() / 8);
    const uint32_t firstIndex = uint32_t(f.indices.size());
    for (size_t i = 0; i < cube.streams[0].size(); i += 8) {
        const float* c = &cube.streams[0][i];
        float p[3];
        for (int k = 0; k < 3; ++k) p[k] = c[k] * half[k];
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(c[3 + k]) > std::fabs(c[3 + axis])) axis = k;
        // u and w are the two axes across the face picked by its dominant normal: z and y for an x
        // face, x and z for a y face, x and y for a z face. World positions divided by tile make
        // the uv; with half 2, at x = 3 and tile 4, p = -2 gives u = 0.25.
        const int u = axis == 0 ? 2 : 0, w = axis == 1 ? 2 : 1;
        f.streams[0].insert(f.streams[0].end(), {p[0], p[1], p[2], c[3], c[4], c[5], (p[u] + at[u]) / tile,
                                                 -(p[w] + at[w]) / tile});
    }
    // The cube's indices are shifted past the vertices of earlier blocks.
    for (uint32_t i : cube.indices) f.indices.push_back(firstVertex + i);
    bdaeWriterMesh mesh = cube.meshes[0];
    mesh.word = (mesh.word & ~0xFFFu) | material;
    mesh.minVertex = firstVertex;
    mesh.firstIndex = firstIndex;
    f.meshes.push_back(mesh);

    bdaeWriterNode n;
    n.name = node;
    for (int k = 0; k < 3; ++k) {
        n.local[9 + k] = at[k];
        n.boundsMin[k] = -half[k];
        n.boundsMax[k] = half[k];
        n.sphere[k] = 0.0f;
    }
    n.sphere[3] = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    n.meshes = {uint16_t(f.meshes.size() - 1)};
    f.nodes.push_back(n);

    // The model's bounds take in every block.
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = at[k] - half[k];
        hi[k] = at[k] + half[k];
        // The first node uses this block's box alone. Later ones merge with the old box: -2..2 and
        // a block spanning 4..6 give centre 2 and size 8.
        if (f.nodes.size() > 1) {
            lo[k] = std::min(lo[k], f.boundsCentre[k] - f.boundsSize[k] * 0.5f);
            hi[k] = std::max(hi[k], f.boundsCentre[k] + f.boundsSize[k] * 0.5f);
        }
        f.boundsCentre[k] = (lo[k] + hi[k]) * 0.5f;
        f.boundsSize[k] = hi[k] - lo[k];
    }
    // Half the diagonal of the merged box.
    f.halfExtent = 0.5f * std::sqrt(f.boundsSize[0] * f.boundsSize[0] + f.boundsSize[1] * f.boundsSize[1] +
                                     f.boundsSize[2] * f.boundsSize[2]);
    return true;
}

bool alias(const std::string& name, const std::string& model) {
    // An alias is only checked against its model's name here; whether that model exists is checked
    // in writeBlockModels.
    if (name == model || directoryOf(name) != directoryOf(model)) return false;
    g_aliases.emplace_back(name, model);
    return true;
}

bool writeBlockModels(const std::string& manifest) {
    // Writes models in name order and stops at the first failed write.
    for (const auto& [name, model] : g_blocks)
        if (!writeFile(name + ".bdae", writeBdaeFile(model))) return false;
    for (const auto& [name, model] : g_aliases) {
        const auto found = g_blocks.find(model);
        if (found == g_blocks.end()) {
            std::fprintf(stderr, "%s: alias %s names no block model %s\n", manifest.c_str(), name.c_str(), model.c_str());
            return false;
        }
        if (!writeFile(name + ".bdae", writeBdaeFile(found->second))) return false;
    }
    return true;
}

}  // namespace visualdata
