// Texture-set files are outside data: any bytes, raw or as damage applied to
// a well-formed file, must build a set (without a render device) or fail
// cleanly, and every texture's data range must lie in the set's data block.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/win/visual/files/texturesetfile.h"
#include "platform/win/visual/resources/textureset.h"
#include "tools/brreswriter.h"

namespace {

const std::vector<uint8_t>& wellFormed() {
    static const std::vector<uint8_t> bytes = [] {
        brresWriterFile f;
        f.textures.push_back({"a", 4, 4, 2, ddsSolid(4, 4, 0xFF00FFFF)});
        f.textures.push_back({"b", 2, 2, 1, ddsSolid(2, 2, 0x00FF00FF)});
        return writeBrresFile(f);
    }();
    return bytes;
}

void exercise(const uint8_t* data, size_t size) {
    wsTextureSetFileData file;
    if (wsReadTextureSetFile(data, size, file, nullptr))
        for (const wsTextureSetEntry& e : file.entries)
            if (uint64_t(e.dataOffset) + e.dataSize > file.dataBlock.size()) std::abort();
    wsTextureSet set;
    if (!set.loadFromMemory("graphics/f/textures/batchTextures.brres", data, size, false, nullptr)) return;
    for (uint32_t i = 0; i <= set.textureCount(); ++i) (void)set.getTexture(i);
    (void)set.findTexture("A");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    exercise(data, size);
    std::vector<uint8_t> bytes = wellFormed();
    for (size_t i = 0; i + 3 <= size; i += 3) {
        const size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % bytes.size();
        bytes[at] = data[i + 2];
    }
    if (size % 3 == 1) bytes.resize(size_t(data[size - 1]) * bytes.size() / 256);
    exercise(bytes.data(), bytes.size());
    return 0;
}
