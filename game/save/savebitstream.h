// gaSaveBitStream: the bit-packed stream of one save chunk, used both for
// reading and for writing. Stream bit i is bit (i mod 8) of byte i / 8; a field
// of n bits takes n consecutive stream bits, least significant first. Every
// bit read or written also goes through the check register.
#pragma once

#include <cstdint>

#include "engine/core/math/checkvalue.h"

struct gaSaveBitStream {
    uint8_t* buffer = nullptr;
    uint32_t bitPosition = 0;
    // Buffer size in bytes times 8.
    uint32_t bitLength = 0;
    uint32_t check = kCheckStart;
    // Set when a read or write would have gone past bitLength. Reads past the
    // end give zero bits and writes there store nothing; a chunk read with
    // this set is damaged.
    bool overrun = false;

    gaSaveBitStream() = default;
    gaSaveBitStream(uint8_t* bytes, uint32_t size) { start(bytes, size); }

    // Points the stream at a buffer of `size` bytes, at bit 0, register 1.
    void start(uint8_t* bytes, uint32_t size);

    // The next count (1..32) bits, the first one read becoming bit 0.
    uint32_t readBits(uint32_t count);
    // ORs the low count (1..8) bits of value in at bitPosition; the buffer
    // must be zeroed before writing starts, since bits are only ever set.
    void writeByteBits(uint32_t value, uint32_t count);
    // A count-bit (1..32) field as up to four writeByteBits calls, lowest
    // byte first.
    void writeBits(uint32_t value, uint32_t count);

    bool readBool() { return readBits(1) != 0; }
    void writeBool(bool value) { writeByteBits(value ? 1u : 0u, 1); }

    // Bytes the stream covers so far, the last partial byte included.
    uint32_t byteLength() const { return (bitPosition + 7) / 8; }
};
