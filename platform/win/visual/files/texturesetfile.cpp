/*
 * Validates a texture set's header, then reads its entry table, name block and data block into
 * wsTextureSetFileData. The three sections follow the header back to back, and each entry's name
 * and data range are checked against their blocks.
 */
#include "platform/win/visual/files/texturesetfile.h"

#include <cstring>

#include "platform/win/visual/files/visualfile.h"

namespace {
bool textureSetFail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}
}  // namespace

// Checks only size, magic and version, so a caller can reject a file before a full read.
bool wsCheckTextureSetHeader(const uint8_t* data, size_t size, std::string* error) {
    const wsByteReader r(data, size);
    if (!data || !r.has(0, kTextureSetHeaderBytes)) return textureSetFail(error, "file shorter than its header");
    if (r.u32(0) != kTextureSetMagic) return textureSetFail(error, "bad magic");
    if (r.u32(8) != kTextureSetVersion) return textureSetFail(error, "unsupported version");
    return true;
}

bool wsReadTextureSetFile(const uint8_t* data, size_t size, wsTextureSetFileData& out, std::string* error) {
    out = wsTextureSetFileData();
    if (!wsCheckTextureSetHeader(data, size, error)) return false;
    const wsByteReader r(data, size);
    const uint32_t count = r.u32(16), nameBytes = r.u32(20), dataBytes = r.u32(24);
    const uint64_t entriesAt = kTextureSetHeaderBytes;
    const uint64_t namesAt = entriesAt + uint64_t(count) * kTextureSetEntryBytes;
    // Block positions are summed in 64 bits, so huge counts cannot wrap before r.has checks them.
    const uint64_t dataAt = namesAt + nameBytes;
    if (!r.has(entriesAt, count, kTextureSetEntryBytes) || !r.has(namesAt, nameBytes) || !r.has(dataAt, dataBytes))
        return textureSetFail(error, "entries or blocks outside the file");
    out.entries.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t b = size_t(entriesAt) + size_t(i) * kTextureSetEntryBytes;
        wsTextureSetEntry& e = out.entries[i];
        const uint32_t nameOffset = r.u32(b);
        e.dataOffset = r.u32(b + 4);
        e.dataSize = r.u32(b + 8);
        e.width = r.u32(b + 12);
        e.height = r.u32(b + 16);
        e.kind = r.u32(b + 20);
        if (nameOffset >= nameBytes) return textureSetFail(error, "texture name outside the name block");
        const uint8_t* name = data + namesAt + nameOffset;
        const void* end = std::memchr(name, 0, nameBytes - nameOffset);
        if (!end) return textureSetFail(error, "unterminated texture name");
        e.name.assign(reinterpret_cast<const char*>(name), static_cast<const uint8_t*>(end) - name);
        // Offsets are relative to the data block: a dataOffset of 100 with a dataSize of 50 needs
        // dataBytes of at least 150.
        if (uint64_t(e.dataOffset) + e.dataSize > dataBytes) return textureSetFail(error, "texture data outside the data block");
    }
    // The block is copied whole, so each entry's dataOffset indexes directly into dataBlock.
    out.dataBlock.assign(data + dataAt, data + dataAt + dataBytes);
    return true;
}
