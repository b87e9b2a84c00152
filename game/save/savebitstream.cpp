#include "game/save/savebitstream.h"

void gaSaveBitStream::start(uint8_t* bytes, uint32_t size) {
    buffer = bytes;
    bitPosition = 0;
    // Buffers beyond 512 MB never occur; the cap keeps the bit count in 32 bits.
    bitLength = size > 0x1FFFFFFFu ? 0xFFFFFFF8u : size * 8u;
    check = kCheckStart;
    overrun = false;
}

uint32_t gaSaveBitStream::readBits(uint32_t count) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < count && i < 32; ++i) {
        uint32_t bit = 0;
        if (bitPosition < bitLength && buffer) {
            bit = (buffer[bitPosition >> 3] >> (bitPosition & 7)) & 1u;
            ++bitPosition;
        } else {
            overrun = true;
        }
        check = checkStepBit(check, bit);
        value |= bit << i;
    }
    return value;
}

void gaSaveBitStream::writeByteBits(uint32_t value, uint32_t count) {
    for (uint32_t i = 0; i < count && i < 8; ++i) {
        uint32_t bit = (value >> i) & 1u;
        if (bitPosition < bitLength && buffer) {
            buffer[bitPosition >> 3] = static_cast<uint8_t>(buffer[bitPosition >> 3] | (bit << (bitPosition & 7)));
            ++bitPosition;
        } else {
            overrun = true;
        }
        check = checkStepBit(check, bit);
    }
}

void gaSaveBitStream::writeBits(uint32_t value, uint32_t count) {
    if (count > 32) count = 32;
    for (uint32_t shift = 0; shift < count; shift += 8) {
        uint32_t piece = count - shift < 8 ? count - shift : 8;
        writeByteBits((value >> shift) & 0xFFu, piece);
    }
}
