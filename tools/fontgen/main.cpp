// pelmar_fontgen <pixelfont.txt> <stage>: draws the pixel font at the ten UI
// sizes into "<stage>/graphics/ui/fonts/batchTextures.brres".
// pelmar_fontgen <pixelfont.txt> --lua <out.lua>: writes the font tables of the
// UI configuration; pelmar_fontgen <pixelfont.txt> --check <ui.lua> answers 1
// when the file differs from what the source gives.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/fontwriter.h"

namespace {

bool readText(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pelmar_fontgen <pixelfont.txt> <stage> | --lua <out> | --check <ui.lua>\n");
        return 2;
    }
    std::string source, error;
    std::vector<pixelFontGlyph> glyphs;
    if (!readText(argv[1], source) || !parsePixelFont(source, glyphs, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.empty() ? "cannot read" : error.c_str());
        return 1;
    }
    const std::string mode = argv[2];
    if ((mode == "--lua" || mode == "--check") && argc >= 4) {
        const std::string lua = fontTablesLua(glyphs);
        if (mode == "--check") {
            std::string existing;
            if (!readText(argv[3], existing) || existing != lua) {
                std::fprintf(stderr, "%s differs from %s: run pelmar_fontgen --lua\n", argv[3], argv[1]);
                return 1;
            }
            return 0;
        }
        std::ofstream out(argv[3], std::ios::binary);
        out << lua;
        return out ? 0 : 1;
    }
    const std::string dir = mode + "/graphics/" + kFontTextureSet;
    std::system(("mkdir -p '" + dir + "'").c_str());
    const std::vector<uint8_t> bytes = writeBrresFile(fontTextureSet(glyphs));
    std::ofstream out(dir + "/batchTextures.brres", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s/batchTextures.brres\n", dir.c_str());
        return 1;
    }
    return 0;
}
