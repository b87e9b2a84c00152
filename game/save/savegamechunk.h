// gaSaveGameChunk: base of the four chunks of "save.bin". Each chunk is
// encoded as a 16-bit version (always 4), its fields, and the 32-bit check
// register taken after the last field bit.
#pragma once

#include <cstdint>
#include <vector>

#include "game/save/savebitstream.h"

class gaSaveGameChunk {
public:
    static constexpr uint32_t kVersion = 4;

    gaSaveGameChunk() = default;
    gaSaveGameChunk(const gaSaveGameChunk&) = delete;
    gaSaveGameChunk& operator=(const gaSaveGameChunk&) = delete;

    // Virtual operations in their fixed order.
    virtual ~gaSaveGameChunk() = default;
    virtual void onEvent() {}
    // Sets the chunk's defaults and marks it dirty.
    virtual void reset() = 0;
    // Decodes the version and the fields. A version other than 4 sets
    // `damaged` and reads no further.
    virtual void read(gaSaveBitStream& stream) = 0;
    // Encodes the version and the fields; `dirty` is left as it is.
    virtual void write(gaSaveBitStream& stream) = 0;
    // Copies the saved fields into another chunk of the same class and marks
    // it dirty; null (or another class) does nothing.
    virtual void copyTo(gaSaveGameChunk* destination) = 0;
    // Byte size of the buffer the chunk is encoded into.
    virtual uint32_t getBufferSize() const = 0;
    // Extension points for a chunk kept in a file of its own or followed by
    // raw data; no chunk of "save.bin" uses them. Null means "save.bin".
    virtual const char* getFileName() const { return nullptr; }
    virtual bool mayCreateFile() const { return false; }
    virtual bool hasTailData() const { return false; }
    virtual uint32_t getTailSize() const { return 0; }
    virtual uint32_t getExtraSize() const { return 0; }
    virtual bool writeTailData(uint32_t fileOffset) { return true; }
    virtual bool readTailData(uint32_t fileOffset) { return true; }

    // Reads the version; false (and `damaged` set) when it is not 4.
    bool readVersion(gaSaveBitStream& stream);
    // Writes the version as two 8-bit pieces.
    static void writeVersion(gaSaveBitStream& stream);

    uint8_t dirty = 0;
    uint8_t enabled = 1;
    uint8_t damaged = 0;
    // Set by `read` when a stored value was out of range and took its reset
    // value: the chunk stays dirty after a good decode so the repair is saved.
    uint8_t repaired = 0;
};

// Encodes a chunk into a zeroed buffer of getBufferSize bytes and appends
// the check value. Returns the encoded length in bytes, or 0 when the fields
// did not fit the buffer.
uint32_t gaEncodeChunk(gaSaveGameChunk& chunk, std::vector<uint8_t>& buffer);

// Decodes a chunk from `size` bytes (missing bytes up to the buffer size
// read as zero). Returns true when the version and the check value are good:
// `dirty` is then cleared (unless the read repaired a value) and the encoded
// length stored in `encodedLength`. Otherwise `damaged` is set; the caller
// resets the chunk.
bool gaDecodeChunk(gaSaveGameChunk& chunk, const uint8_t* bytes, uint32_t size, uint32_t* encodedLength = nullptr);
