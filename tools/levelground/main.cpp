// Makes the sample levels' collision models and node models from a manifest
// of lines "<kind> <model name> <arguments...>" ('#' starts a comment). Model
// names are relative to "graphics/".
//
// Every ground model gets its ".btinfo" edge information beside it.
//
//   flat <name> <half size> <height> [flag word]
//        a square ".hzc" ground of 2 x half size around the origin at that
//        height, its flag word the model's first header value
//   nodes <name> (<node> <x> <y> <z> [turnx|turny|turnz] [scale <s>])...
//        a ".bdae" holding a unit cube and one named node per placement
//   bowl <name> <half size> <height> <inner radius> <outer radius> <rim height> <lip> <segments>
//        a square ".hzc" ground at that height, ringed by a banked wall rising
//        from the inner radius at ground height to the outer radius at the rim
//        height and a vertical lip of that many units above it, faces inward
//   ramps <name> <half size> <height> (<x> <z> <half width> <length> <rise>)...
//        a square ".hzc" ground at that height carrying ramps: each a wedge
//        centred on x that climbs along +z from z to z + length, rising by
//        rise, and ends in a vertical face, so that a car driving up it jumps
//
// Every line is read before anything is written: a malformed line is reported with
// the manifest's name and line number and no file is written.
//
// Usage: pelmar_levelground <manifest> <stage folder>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/bdaewriter.h"
#include "tools/btinfowriter.h"
#include "tools/hzcwriter.h"

namespace {

std::string g_stage;

bool writeFile(const std::string& rel, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path path = std::filesystem::path(g_stage) / "graphics" / rel;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The ground's collision model and, beside it, the edge information of the
// body the level builds on it, so that the load need not compute it.
bool writeGround(const std::string& name, const std::vector<float>& vertices, const std::vector<uint16_t>& triangles,
                 const elHzcData& model)
{
    return writeFile(name + ".hzc", writeHzc(model)) &&
           writeFile(name + ".btinfo", writeTriangleInfo(computeTriangleInfo(vertices, triangles)));
}

// Eight by eight quads, so that the grid has cells to sort them into.
void addGround(std::vector<float>& vertices, std::vector<uint16_t>& triangles, float half, float height)
{
    constexpr int kQuads = 8;
    for (int z = 0; z <= kQuads; ++z)
        for (int x = 0; x <= kQuads; ++x)
            vertices.insert(vertices.end(), {-half + 2 * half * float(x) / kQuads, height,
                                             -half + 2 * half * float(z) / kQuads});
    for (int z = 0; z < kQuads; ++z)
        for (int x = 0; x < kQuads; ++x) {
            const uint16_t a = uint16_t(z * (kQuads + 1) + x), b = uint16_t(a + 1),
                           c = uint16_t(a + kQuads + 1), d = uint16_t(c + 1);
            triangles.insert(triangles.end(), {a, c, d, a, d, b});
        }
}

bool flat(const std::string& name, float half, float height, uint32_t flags)
{
    std::vector<float> vertices;
    std::vector<uint16_t> triangles;
    addGround(vertices, triangles, half, height);
    elHzcData model = makeHzcModel(vertices, triangles, {}, 4, 1, 4);
    model.headerValue0 = flags;
    return writeGround(name, vertices, triangles, model);
}

struct bowlShape {
    float half = 0, height = 0, inner = 0, outer = 0, rim = 0, lip = 0;
    int segments = 0;
};

// The ground, then three rings of vertices (inner foot, outer rim, top of the lip)
// joined by quads whose faces look inward and up.
bool bowl(const std::string& name, const bowlShape& b)
{
    std::vector<float> vertices;
    std::vector<uint16_t> triangles;
    addGround(vertices, triangles, b.half, b.height);
    const uint16_t first = uint16_t(vertices.size() / 3);
    const float rings[3][2] = {{b.inner, b.height}, {b.outer, b.rim}, {b.outer, b.rim + b.lip}};
    for (const auto& ring : rings)
        for (int j = 0; j < b.segments; ++j) {
            const float a = 6.2831853f * float(j) / float(b.segments);
            vertices.insert(vertices.end(), {ring[0] * std::sin(a), ring[1], ring[0] * std::cos(a)});
        }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < b.segments; ++j) {
            const int k = (j + 1) % b.segments;
            const uint16_t p = uint16_t(first + i * b.segments + j), q = uint16_t(first + i * b.segments + k),
                           r = uint16_t(p + b.segments), t = uint16_t(q + b.segments);
            triangles.insert(triangles.end(), {p, r, t, p, t, q});
        }
    return writeGround(name, vertices, triangles, makeHzcModel(vertices, triangles, {}, 4, 1, 4));
}

struct rampShape {
    float x = 0, z = 0, halfWidth = 0, length = 0, rise = 0;
};

// Each ramp: its slope (facing -z and up), its two sides and its back face
// (facing +z), wound outwards like the ground.
bool ramps(const std::string& name, float half, float height, const std::vector<rampShape>& list)
{
    std::vector<float> vertices;
    std::vector<uint16_t> triangles;
    addGround(vertices, triangles, half, height);
    for (const rampShape& r : list) {
        const uint16_t first = uint16_t(vertices.size() / 3);
        const float x0 = r.x - r.halfWidth, x1 = r.x + r.halfWidth, z0 = r.z, z1 = r.z + r.length;
        const float top = height + r.rise;
        // 0, 1: the foot; 2, 3: the top edge; 4, 5: the foot of the back face.
        vertices.insert(vertices.end(), {x0, height, z0, x1, height, z0, x0, top, z1, x1, top, z1, x0, height, z1,
                                         x1, height, z1});
        const uint16_t a = first, b = uint16_t(first + 1), c = uint16_t(first + 2), d = uint16_t(first + 3),
                       e = uint16_t(first + 4), f = uint16_t(first + 5);
        triangles.insert(triangles.end(), {a, c, d, a, d, b, e, f, d, e, d, c, a, e, c, b, d, f});
    }
    return writeGround(name, vertices, triangles, makeHzcModel(vertices, triangles, {}, 4, 1, 4));
}

// A node's place, then optionally "turnx", "turny" or "turnz": a half turn of
// the node about its own axis, for pages hung on the node that must face the
// way its menu's camera looks; and "scale <s>": the node's axes that long, for
// a page hung on the node as it stands, whose units must become the world's.
bool readNodes(std::istringstream& words, bdaeWriterFile& file)
{
    std::string node;
    while (words >> node) {
        if (node == "turnx" || node == "turny" || node == "turnz") {
            if (file.nodes.size() < 2)
                return false;
            const int keep = node[4] - 'x';
            for (int axis = 0; axis < 3; ++axis)
                if (axis != keep)
                    file.nodes.back().local[axis * 3 + axis] = -file.nodes.back().local[axis * 3 + axis];
            continue;
        }
        if (node == "scale") {
            float s = 0;
            if (file.nodes.size() < 2 || !(words >> s) || !(s > 0) || !std::isfinite(s))
                return false;
            for (int k = 0; k < 9; ++k)
                file.nodes.back().local[k] *= s;
            continue;
        }
        float p[3];
        if (!(words >> p[0] >> p[1] >> p[2]))
            return false;
        bdaeWriterNode n;
        n.name = node;
        n.local[9] = p[0];
        n.local[10] = p[1];
        n.local[11] = p[2];
        n.parent = 0;
        file.nodes.push_back(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <manifest> <stage folder>\n", argv[0]);
        return 2;
    }
    g_stage = argv[2];
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::function<bool()>> jobs;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.find('#') != std::string::npos)
            line.resize(line.find('#'));
        std::istringstream words(line);
        std::string kind, name;
        if (!(words >> kind))
            continue;
        bool ok = false;
        if (words >> name) {
            if (kind == "flat") {
                float half = 0, height = 0;
                uint32_t flags = 0;
                ok = bool(words >> half >> height) && half > 0;
                std::string f;
                if (ok && (words >> f)) {
                    char* end = nullptr;
                    flags = uint32_t(std::strtoul(f.c_str(), &end, 0));
                    ok = end && *end == 0;
                }
                jobs.push_back([=] { return flat(name, half, height, flags); });
            } else if (kind == "bowl") {
                bowlShape b;
                ok = bool(words >> b.half >> b.height >> b.inner >> b.outer >> b.rim >> b.lip >> b.segments) &&
                     b.half > 0 && b.inner > 0 && b.outer >= b.inner && b.lip >= 0 && b.segments >= 3 &&
                     b.segments <= 1000;
                jobs.push_back([=] { return bowl(name, b); });
            } else if (kind == "ramps") {
                float half = 0, height = 0;
                std::vector<rampShape> list;
                ok = bool(words >> half >> height) && half > 0;
                rampShape r;
                while (ok && (words >> r.x)) {
                    ok = bool(words >> r.z >> r.halfWidth >> r.length >> r.rise) && r.halfWidth > 0 &&
                         r.length > 0 && r.rise > 0 && list.size() < 64;
                    list.push_back(r);
                }
                ok = ok && !list.empty() && words.eof();
                jobs.push_back([=] { return ramps(name, half, height, list); });
            } else if (kind == "nodes") {
                bdaeWriterFile file = bdaeCube(name.substr(name.find_last_of('/') + 1), "node.dds");
                ok = readNodes(words, file);
                jobs.push_back([=] { return writeFile(name + ".bdae", writeBdaeFile(file)); });
            }
            std::string extra;
            if (ok && kind != "nodes" && kind != "ramps" && (words >> extra))
                ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "%s:%d: bad line\n", argv[1], number);
            return 1;
        }
    }
    for (const auto& job : jobs)
        if (!job())
            return 1;
    return 0;
}
