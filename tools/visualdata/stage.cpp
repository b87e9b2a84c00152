/*
 * Collects the tool's output in memory and writes it only at the end. writeFile queues a path
 * under the stage's graphics folder together with its bytes. addTexture gathers textures into one
 * set per model folder, and writeTextureSets queues every sprite sheet and texture set through
 * writeFile. flushFiles then creates the folders and writes the queue in order. Paths are built
 * when a file is queued, so g_stage must be set before that.
 */
#include "tools/visualdata/stage.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tools/bdaewriter.h"

namespace visualdata {

std::string g_stage;
std::map<std::string, brresWriterFile> g_sets;
std::map<std::string, brresWriterFile> g_sheets;
bool g_flat = false;
std::vector<pixelFontGlyph> g_font;

namespace {
// Files are kept until the whole manifest has been read, so that a malformed
// line leaves the stage as it was.
std::vector<std::pair<std::string, std::vector<uint8_t>>> g_pending;
}  // namespace

bool writeFile(const std::string& rel, const std::vector<uint8_t>& bytes) {
    g_pending.emplace_back(g_stage + "/graphics/" + rel, bytes);
    return true;
}

bool flushFiles() {
    for (const auto& [path, bytes] : g_pending) {
        // Everything before the last slash. A failed write ends the loop, and the files written
        // before it stay on disk.
        const std::string dir = path.substr(0, path.find_last_of('/'));
        std::system(("mkdir -p '" + dir + "'").c_str());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

std::string directoryOf(const std::string& name) {
    // 'cars/red/body' gives 'cars/red'. A name without a slash gives the empty string, which is
    // the key of the root folder's set.
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

void addTexture(const std::string& model, const std::string& texture, uint32_t rgba) {
    brresWriterFile& set = g_sets[directoryOf(model)];
    // The first colour given for a texture name wins, and later calls with that name change
    // nothing.
    for (const brresWriterTexture& t : set.textures)
        if (t.name == texture) return;
    set.textures.push_back({texture, 16, 16, (rgba & 0xFF) < 0xFF ? 2u : 0u, ddsSolid(16, 16, rgba, !g_flat)});
}

bool fitsModelTexture(const std::string& texture) {
    constexpr size_t kTextureField = 32;
    // The name, '.dds' and the closing zero must fit in 32 bytes. A 27-character name uses all of
    // them (27 + 4 + 1), and a 28-character name does not fit.
    return !texture.empty() && texture.size() + 4 < kTextureField;
}

bool writeTextureSets() {
    for (const auto& [name, set] : g_sheets)
        if (!writeFile(name + "/batchTextures.brres", writeBrresFile(set))) return false;
    for (const auto& [dir, set] : g_sets)
        if (!writeFile((dir.empty() ? "" : dir + "/") + "textures/batchTextures.brres", writeBrresFile(set))) return false;
    return true;
}

}  // namespace visualdata
