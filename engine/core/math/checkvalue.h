// The save file's check register: a 32-bit shift register that starts at 1
// and takes one bit at a time (each byte's bits least significant first):
// shift left, put the bit in at the bottom, and XOR 0x04C11DB7 when the new
// top bit is set. It is not the published CRC-32 (no reflection, no final
// inversion, the bit shifted out is dropped); stored profiles depend on it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kCheckPolynomial = 0x04C11DB7u;
constexpr uint32_t kCheckStart = 1u;

// One bit into the register.
constexpr uint32_t checkStepBit(uint32_t reg, uint32_t bit) {
    reg = (reg << 1) | (bit & 1u);
    if (reg & 0x80000000u) reg ^= kCheckPolynomial;
    return reg;
}

// Feeds whole bytes into a register, table-driven (sixteen bytes per step); gives
// exactly what feeding the bits one by one gives.
uint32_t checkFeedBytes(uint32_t reg, const void* data, size_t size);

// The check value of a byte range with the register started at 1.
inline uint32_t computeCheckValue(const void* data, size_t size) {
    return checkFeedBytes(kCheckStart, data, size);
}
