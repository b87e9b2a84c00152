#include "tools/visualdata/models.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "tools/hzcwriter.h"
#include "tools/pwriter.h"
#include "tools/visualdata/stage.h"

namespace visualdata {

bool parseParameters(const std::vector<std::string>& args, std::vector<bdaeWriterParameter>& out) {
    for (const std::string& arg : args) {
        const size_t eq = arg.find('=');
        if (eq == 0 || eq == std::string::npos || eq > 43) return false;
        std::vector<float> values;
        std::istringstream list(arg.substr(eq + 1));
        for (std::string v; std::getline(list, v, ',');) {
            char* end = nullptr;
            values.push_back(std::strtof(v.c_str(), &end));
            if (v.empty() || *end) return false;
        }
        if (values.size() != 1 && values.size() != 4) return false;
        bdaeWriterParameter p(arg.substr(0, eq), values.size() == 1 ? 2 : 4);
        std::copy(values.begin(), values.end(), p.value.begin());
        out.push_back(p);
    }
    return true;
}

bool cube(const std::string& name, const std::string& texture, uint32_t rgba,
          const std::vector<bdaeWriterParameter>& parameters) {
    addTexture(name, texture, rgba);
    bdaeWriterFile f = bdaeCube(name.substr(name.find_last_of('/') + 1), texture + ".dds");
    f.parameters = parameters;
    f.materials[0].parameterCount = uint32_t(parameters.size());
    return writeFile(name + ".bdae", writeBdaeFile(f));
}

// A prop: the cube ("box x0 y0 z0 x1 y1 z1" first gives two of its opposite
// corners), and a node per name drawing the cube again (a collision_ node
// draws nothing). A name followed by "at x y z" is an empty marker at that
// place instead, for the pages a menu hangs on the model; "turnx", "turny" or
// "turnz" after it turns the marker half about its own axis, so a page hung on
// it faces the way the menu's camera looks.
bool prop(const std::string& name, const std::string& texture, uint32_t rgba, const std::vector<std::string>& nodes) {
    addTexture(name, texture, rgba);
    bdaeWriterFile f = bdaeCube(name.substr(name.find_last_of('/') + 1), texture + ".dds");
    size_t first = 0;
    if (!nodes.empty() && nodes[0] == "box") {
        // The cube's two opposite corners, in place of (-1, -1, -1) and (1, 1, 1).
        if (nodes.size() < 7) return false;
        float corner[6];
        for (int k = 0; k < 6; ++k) {
            char* end = nullptr;
            corner[k] = std::strtof(nodes[size_t(1 + k)].c_str(), &end);
            if (!end || *end != 0 || !std::isfinite(corner[k])) return false;
        }
        float centre[3], half[3];
        for (int k = 0; k < 3; ++k) {
            if (!(corner[3 + k] > corner[k])) return false;
            centre[k] = 0.5f * (corner[k] + corner[3 + k]);
            half[k] = 0.5f * (corner[3 + k] - corner[k]);
        }
        for (size_t i = 0; i < f.streams[0].size(); i += 8)
            for (int k = 0; k < 3; ++k) f.streams[0][i + size_t(k)] = centre[k] + f.streams[0][i + size_t(k)] * half[k];
        float longest = 0.0f;
        for (int k = 0; k < 3; ++k) {
            f.nodes[0].boundsMin[k] = corner[k];
            f.nodes[0].boundsMax[k] = corner[3 + k];
            f.nodes[0].sphere[k] = centre[k];
            f.boundsSize[k] = 2.0f * half[k];
            f.boundsCentre[k] = centre[k];
            longest = std::max(longest, std::max(std::fabs(corner[k]), std::fabs(corner[3 + k])));
        }
        f.nodes[0].sphere[3] = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
        f.halfExtent = longest;
        first = 7;
    }
    bool marker = false;
    for (size_t i = first; i < nodes.size(); ++i) {
        const std::string& n = nodes[i];
        if (n == "at") {
            if (f.nodes.size() < 2 || marker || nodes.size() - i < 4) return false;
            bdaeWriterNode& node = f.nodes.back();
            for (int k = 0; k < 3; ++k) {
                char* end = nullptr;
                const float v = std::strtof(nodes[i + 1 + size_t(k)].c_str(), &end);
                if (!end || *end != 0 || !std::isfinite(v)) return false;
                node.local[9 + k] = v;
            }
            node.meshes.clear();
            marker = true;
            i += 3;
            continue;
        }
        if (n == "turnx" || n == "turny" || n == "turnz") {
            if (!marker) return false;
            const int keep = n[4] - 'x';
            bdaeWriterNode& node = f.nodes.back();
            for (int axis = 0; axis < 3; ++axis)
                if (axis != keep) node.local[axis * 3 + axis] = -node.local[axis * 3 + axis];
            continue;
        }
        bdaeWriterNode node;
        node.name = n;
        node.parent = 0;
        // The pieces and the collision node share the (boxed) cube's bounds.
        std::copy(f.nodes[0].boundsMin, f.nodes[0].boundsMin + 3, node.boundsMin);
        std::copy(f.nodes[0].boundsMax, f.nodes[0].boundsMax + 3, node.boundsMax);
        if (n.find("collision_") == std::string::npos) node.meshes = {0};
        f.nodes.push_back(node);
        marker = false;
    }
    return writeFile(name + ".bdae", writeBdaeFile(f));
}

bool turntable(const std::string& name, const std::string& texture, uint32_t rgba, float radius,
               const std::vector<std::string>& nodes) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return false;
    addTexture(name, texture, rgba);
    bdaeWriterFile f = bdaeCube(name.substr(name.find_last_of('/') + 1), texture + ".dds");
    for (size_t i = 0; i < f.streams[0].size(); i += 8) {
        f.streams[0][i] *= radius;
        f.streams[0][i + 1] = f.streams[0][i + 1] * 0.05f - 0.06f;
        f.streams[0][i + 2] *= radius;
    }
    f.nodes[0].boundsMin[0] = f.nodes[0].boundsMin[2] = -radius;
    f.nodes[0].boundsMax[0] = f.nodes[0].boundsMax[2] = radius;
    f.nodes[0].sphere[3] = radius * 1.5f;
    f.boundsSize[0] = f.boundsSize[2] = 2 * radius;
    f.halfExtent = radius * 1.5f;
    for (const std::string& n : nodes) {
        bdaeWriterNode node;
        node.name = n;
        node.parent = 0;
        f.nodes.push_back(node);
    }
    return writeFile(name + ".bdae", writeBdaeFile(f));
}

bool track(const std::string& name, const std::vector<std::string>& objects) {
    const std::string dir = directoryOf(name);
    addTexture(name, "road", 0x404040FF);
    pWriterFile p;
    p.objects = objects;
    bool ok = writeFile(name + ".bdae", writeBdaeFile(bdaeCube("track", "road.dds")));
    for (size_t i = 0; i < objects.size(); ++i) {
        bdaeWriterFile f = bdaeCube(objects[i], "road.dds");
        f.nodes[0].local[9] = float(i) * 40;  // along x
        // The set's directory: up to its last "/", or the whole name without one.
        ok = ok && writeFile((dir.empty() ? name : dir + "/") + objects[i] + ".bdae", writeBdaeFile(f));
        // Cell i spans 40 units around object i and sees it and its neighbours.
        pWriterCell c;
        c.centre[0] = float(i) * 40;
        c.min[0] = c.centre[0] - 20;
        c.max[0] = c.centre[0] + 20;
        c.min[1] = c.min[2] = -50;
        c.max[1] = c.max[2] = 50;
        c.visible.assign(objects.size(), 0);
        for (size_t j = 0; j < objects.size(); ++j) c.visible[j] = (j + 1 >= i && j <= i + 1) ? 1 : 0;
        p.cells.push_back(c);
    }
    return ok && writeFile(name + ".p", writePFile(p));
}

// A sky dome of radius `radius` seen from inside: rings from the zenith down
// to a skirt below the horizon, uv v running from 0 at the zenith to 1 at the
// skirt, drawn with a vertical gradient texture.
bool sky(const std::string& name, const std::string& texture, uint32_t zenith, uint32_t horizon) {
    constexpr int kRings = 8, kSegments = 16;
    constexpr float kRadius = 1000.0f, kPi = 3.14159265f;
    brresWriterFile& set = g_sets[directoryOf(name)];
    std::vector<uint8_t> rgba(4 * 32 * 4);
    for (uint32_t y = 0; y < 32; ++y) {
        const float t = std::min(1.0f, float(y) / 24.0f);
        for (uint32_t x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c) {
                const float a = float((zenith >> (24 - 8 * c)) & 0xFF), b = float((horizon >> (24 - 8 * c)) & 0xFF);
                rgba[(size_t(y) * 4 + x) * 4 + size_t(c)] = uint8_t(a + (b - a) * t + 0.5f);
            }
    }
    set.textures.push_back({texture, 4, 32, 0, ddsFromRgba(4, 32, rgba)});

    bdaeWriterFile f = bdaeCube("sky", texture + ".dds");
    f.materials[0].name = "sky";
    // Material type 15: the sky shader, drawn behind everything else.
    f.materials[0].kind = 15;
    f.streams[0].clear();
    f.indices.clear();
    // Ring 0 is the zenith, ring kRings - 1 the horizon, ring kRings the skirt 10 degrees below.
    for (int r = 0; r <= kRings; ++r) {
        const float elevation = r < kRings ? kPi * 0.5f * (1.0f - float(r) / float(kRings - 1)) : -kPi / 18.0f;
        for (int s = 0; s <= kSegments; ++s) {
            const float around = 2.0f * kPi * float(s) / float(kSegments);
            const float x = std::cos(elevation) * std::cos(around), y = std::sin(elevation), z = std::cos(elevation) * std::sin(around);
            f.streams[0].insert(f.streams[0].end(), {x * kRadius, y * kRadius, z * kRadius, -x, -y, -z, float(s) / float(kSegments),
                                                     float(r) / float(kRings)});
        }
    }
    // Wound to face the centre.
    const uint32_t row = kSegments + 1;
    for (uint32_t r = 0; r < uint32_t(kRings); ++r)
        for (uint32_t s = 0; s < uint32_t(kSegments); ++s) {
            const uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            f.indices.insert(f.indices.end(), {a, c, b, b, c, d});
        }
    f.meshes[0].vertexCount = uint32_t(f.streams[0].size() / 8);
    f.meshes[0].indexCount = uint32_t(f.indices.size());
    bdaeWriterNode& node = f.nodes[0];
    for (int i = 0; i < 3; ++i) {
        node.boundsMin[i] = -kRadius;
        node.boundsMax[i] = kRadius;
        node.sphere[i] = 0.0f;
        f.boundsSize[i] = 2.0f * kRadius;
    }
    node.sphere[3] = kRadius;
    f.halfExtent = kRadius;
    return writeFile(name + ".bdae", writeBdaeFile(f));
}

// A pyramid on the y = 0 plane with its apex at (0, size, 0), every face wound so
// its normal points out of the solid.
bool mesh(const std::string& name, float size) {
    if (!(size > 0.0f) || !std::isfinite(size)) return false;
    const float h = size * 0.5f;
    const std::vector<float> vertices = {-h, 0, -h, h, 0, -h, h, 0, h, -h, 0, h, 0, size, 0};
    const std::vector<uint16_t> triangles = {0, 1, 2, 0, 2, 3, 0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0};
    return writeFile(name + ".hzc", writeHzc(makeHzcModel(vertices, triangles, {}, 1, 1, 1)));
}

}  // namespace visualdata
