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
    if (count >= 8 && buffer && bitPosition <= bitLength && bitLength - bitPosition >= 8) {
        // A whole byte that fits: ORed in with one or two stores and fed to the
        // register as one byte (its bits least significant first, as below).
        const uint8_t byte = static_cast<uint8_t>(value);
        const uint32_t at = bitPosition >> 3, shift = bitPosition & 7;
        buffer[at] = static_cast<uint8_t>(buffer[at] | (byte << shift));
        if (shift != 0) buffer[at + 1] = static_cast<uint8_t>(buffer[at + 1] | (byte >> (8 - shift)));
        bitPosition += 8;
        check = checkFeedBytes(check, &byte, 1);
        return;
    }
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
    const uint32_t whole = count / 8;
    if (whole > 1 && buffer && bitPosition <= bitLength && bitLength - bitPosition >= whole * 8) {
        // The field's whole bytes fit: each ORed in as writeByteBits would, and
        // fed to the register together; then the bits left over.
        uint8_t bytes[4];
        const uint32_t shift = bitPosition & 7;
        uint32_t at = bitPosition >> 3;
        for (uint32_t k = 0; k < whole; ++k, ++at) {
            bytes[k] = static_cast<uint8_t>(value >> (8 * k));
            buffer[at] = static_cast<uint8_t>(buffer[at] | (bytes[k] << shift));
            if (shift != 0) buffer[at + 1] = static_cast<uint8_t>(buffer[at + 1] | (bytes[k] >> (8 - shift)));
        }
        bitPosition += whole * 8;
        check = checkFeedBytes(check, bytes, whole);
        if (count > whole * 8) writeByteBits(value >> (whole * 8), count - whole * 8);
        return;
    }
    for (uint32_t shift = 0; shift < count; shift += 8) {
        uint32_t piece = count - shift < 8 ? count - shift : 8;
        writeByteBits((value >> shift) & 0xFFu, piece);
    }
}
