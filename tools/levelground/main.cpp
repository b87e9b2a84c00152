// Makes the sample levels' collision models and node models from a manifest
// of lines "<kind> <model name> <arguments...>" ('#' starts a comment). Model
// names are relative to "graphics/".
//
//   flat <name> <half size> <height> [flag word]
//        a square ".hzc" ground of 2 x half size around the origin at that
//        height, its flag word the model's first header value
//   nodes <name> (<node> <x> <y> <z>)...
//        a ".bdae" holding a unit cube and one named node per placement
//
// Usage: pelmar_levelground <manifest> <stage folder>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/bdaewriter.h"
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

bool flat(const std::string& name, float half, float height, uint32_t flags)
{
    // Eight by eight quads, so that the grid has cells to sort them into.
    constexpr int kQuads = 8;
    std::vector<float> vertices;
    std::vector<uint16_t> triangles;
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
    elHzcData model = makeHzcModel(vertices, triangles, {}, 4, 1, 4);
    model.headerValue0 = flags;
    return writeFile(name + ".hzc", writeHzc(model));
}

bool nodes(const std::string& name, std::istringstream& words)
{
    bdaeWriterFile file = bdaeCube(name.substr(name.find_last_of('/') + 1), "node.dds");
    std::string node;
    while (words >> node) {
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
    return writeFile(name + ".bdae", writeBdaeFile(file));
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
                if (ok && (words >> f))
                    flags = uint32_t(std::strtoul(f.c_str(), nullptr, 0));
                ok = ok && flat(name, half, height, flags);
            } else if (kind == "nodes") {
                ok = nodes(name, words);
            }
        }
        if (!ok) {
            std::fprintf(stderr, "%s:%d: bad line\n", argv[1], number);
            return 1;
        }
    }
    return 0;
}
