/*
 * Frames each chunk's encoding: the 16-bit version, the fields the chunk writes itself, then the
 * stream's 32-bit check value in four 8-bit pieces. Decoding copies the input into a zeroed buffer
 * of the chunk's own size, so short input reads as zeros, and accepts the chunk only when the
 * version, the stream bounds and the stored check all agree.
 */
#include "game/save/savegamechunk.h"

#include <algorithm>
#include <cstring>

bool gaSaveGameChunk::readVersion(gaSaveBitStream& stream) {
    if (stream.readBits(16) != kVersion) {
        damaged = 1;
        return false;
    }
    return true;
}

void gaSaveGameChunk::writeVersion(gaSaveBitStream& stream) {
    // Low byte then high byte; for version 4 the pieces are 4 and 0.
    stream.writeByteBits(kVersion & 0xFF, 8);
    stream.writeByteBits(kVersion >> 8, 8);
}

uint32_t gaEncodeChunk(gaSaveGameChunk& chunk, std::vector<uint8_t>& buffer) {
    uint32_t size = chunk.getBufferSize();
    buffer.assign(size, 0);
    gaSaveBitStream stream(buffer.data(), size);
    chunk.write(stream);
    // Taken before the check's own bytes go in, so the check covers only the version and the
    // fields.
    uint32_t check = stream.check;
    for (int piece = 0; piece < 4; ++piece) stream.writeByteBits((check >> (8 * piece)) & 0xFF, 8);
    // An overrun means the fields outgrew getBufferSize, and 0 tells the caller there is nothing
    // to write.
    if (stream.overrun) return 0;
    return stream.byteLength();
}

bool gaDecodeChunk(gaSaveGameChunk& chunk, const uint8_t* bytes, uint32_t size, uint32_t* encodedLength) {
    uint32_t bufferSize = chunk.getBufferSize();
    std::vector<uint8_t> buffer(bufferSize, 0);
    // Bytes beyond the chunk's buffer size are ignored.
    if (bytes) std::memcpy(buffer.data(), bytes, std::min(size, bufferSize));
    gaSaveBitStream stream(buffer.data(), bufferSize);
    // Cleared first so that flags left by an earlier decode cannot fail this one.
    chunk.damaged = 0;
    chunk.repaired = 0;
    chunk.read(stream);
    if (!chunk.damaged && !stream.overrun) {
        uint32_t expected = stream.check;
        uint32_t stored = stream.readBits(32);
        if (!stream.overrun && stored == expected) {
            if (encodedLength) *encodedLength = stream.byteLength();
            // A good decode leaves the chunk dirty only when read repaired a value, so the repair
            // reaches the next save.
            chunk.dirty = chunk.repaired;
            return true;
        }
    }
    chunk.damaged = 1;
    return false;
}
