/*
 * Reads and writes the ghost file layout. The header holds the frame rate at bytes 2-3, the
 * version at 4, the duration's float bits at 12, the data size at 16 and the lap count at 20, all
 * big-endian, with the stream after byte 24. parseGhostFile checks the header and copies out the
 * stream. writeGhostFile emits the same layout with zeros at bytes 0-1 and 8-11, which the parser
 * never reads.
 */
#include "game/ghost/ghostfile.h"

#include <cstring>

#include "game/level/levelservices.h"

namespace {

uint32_t readBig32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void writeBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

}  // namespace

bool parseGhostFile(const uint8_t* bytes, size_t size, gaGhostFileHeader& header, std::vector<uint8_t>& stream) {
    if (!bytes || size < gaGhostFileHeader::kSize) return false;
    gaGhostFileHeader h;
    h.frameRate = uint16_t((uint16_t(bytes[2]) << 8) | bytes[3]);
    h.version = readBig32(bytes + 4);
    const uint32_t durationBits = readBig32(bytes + 12);
    // The duration travels as raw IEEE bits, so memcpy reinterprets them rather than converting.
    std::memcpy(&h.duration, &durationBits, sizeof h.duration);
    h.dataSize = readBig32(bytes + 16);
    h.lapCount = int32_t(readBig32(bytes + 20));
    if (h.version != gaGhostFileHeader::kVersion || h.frameRate == 0) return false;
    if (h.dataSize > gaGhostFileHeader::kMaxData || h.dataSize > size - gaGhostFileHeader::kSize) return false;
    // Bytes beyond the data size are ignored.
    stream.assign(bytes + gaGhostFileHeader::kSize, bytes + gaGhostFileHeader::kSize + h.dataSize);
    // The header is written only on success, so a failed parse leaves the caller's header as it
    // was.
    header = h;
    return true;
}

float ghostFrameStep(uint16_t frameRate) {
    // A rate of 60 gives the 59.94 Hz step, not 1/60; a rate of 0 gives 0.
    if (frameRate == 60) return 0.016683333f;
    return frameRate ? 1.0f / float(frameRate) : 0.0f;
}

bool ghostFilePath(const char* eventName, int32_t number, std::string& path) {
    if (!eventName || !*eventName || !gaLevelServices::isSafeDataName(eventName)) return false;
    char buffer[128];
    if (!gaLevelServices::formatPath(buffer, sizeof buffer, "ghosts/%s/ghost_%03d.bin", eventName, number))
        return false;
    path = buffer;
    return true;
}

std::vector<uint8_t> writeGhostFile(const gaGhostFileHeader& header, const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> out;
    out.push_back(0);
    out.push_back(0);
    out.push_back(uint8_t(header.frameRate >> 8));
    out.push_back(uint8_t(header.frameRate & 0xFF));
    writeBig32(out, header.version);
    writeBig32(out, 0);
    uint32_t durationBits = 0;
    std::memcpy(&durationBits, &header.duration, sizeof durationBits);
    writeBig32(out, durationBits);
    // The data size is written as given and is not checked against the stream's length.
    writeBig32(out, header.dataSize);
    writeBig32(out, uint32_t(header.lapCount));
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}
