#include "engine/core/math/checkvalue.h"

#include <array>

namespace {

// The register step is linear over bits: after 32 input bits the register is
// A(old register) XOR B(32 input bits). Both maps split into per-byte tables.
struct CheckTables {
    // The same split over 128 input bits: state16[k][v] is A128 of register
    // byte k holding v, data16[k][v] the contribution of input byte k.
    uint32_t state16[4][256];
    uint32_t data16[16][256];
    // stateTables[k][v]: A applied to byte k of the old register holding v.
    uint32_t stateTables[4][256];
    // dataTables[k][v]: B applied to input byte k holding v.
    uint32_t dataTables[4][256];
    // One byte at a time for the tail: A8 of the old register and B8 of the byte.
    uint32_t stateByte[4][256];
    uint32_t dataByte[256];
};

uint32_t feedBits(uint32_t reg, uint64_t bits, int count) {
    for (int i = 0; i < count; ++i) reg = checkStepBit(reg, static_cast<uint32_t>(bits >> i) & 1u);
    return reg;
}

// The register after `count` zero bits following `before` bytes of which only
// byte `at` holds v (count counts the bits after those bytes).
uint32_t feedByteAt(uint32_t reg, int bytes, int at, uint32_t v) {
    for (int b = 0; b < bytes; ++b) reg = feedBits(reg, b == at ? v : 0, 8);
    return reg;
}

CheckTables makeTables() {
    CheckTables t{};
    for (int k = 0; k < 4; ++k) {
        for (uint32_t v = 0; v < 256; ++v) {
            t.stateTables[k][v] = feedBits(v << (8 * k), 0, 32);
            t.dataTables[k][v] = feedBits(0, static_cast<uint64_t>(v) << (8 * k), 32);
            t.stateByte[k][v] = feedBits(v << (8 * k), 0, 8);
        }
    }
    for (uint32_t v = 0; v < 256; ++v) t.dataByte[v] = feedBits(0, v, 8);
    for (int k = 0; k < 4; ++k)
        for (uint32_t v = 0; v < 256; ++v) t.state16[k][v] = feedByteAt(v << (8 * k), 16, -1, 0);
    for (int k = 0; k < 16; ++k)
        for (uint32_t v = 0; v < 256; ++v) t.data16[k][v] = feedByteAt(0, 16, k, v);
    return t;
}

const CheckTables& tables() {
    static const CheckTables t = makeTables();
    return t;
}

}  // namespace

uint32_t checkFeedBytes(uint32_t reg, const void* data, size_t size) {
    const CheckTables& t = tables();
    const auto* p = static_cast<const uint8_t*>(data);
    while (size >= 16) {
        uint32_t in = 0;
        for (int k = 0; k < 16; ++k) in ^= t.data16[k][p[k]];
        reg = t.state16[0][reg & 0xFF] ^ t.state16[1][(reg >> 8) & 0xFF] ^ t.state16[2][(reg >> 16) & 0xFF] ^
              t.state16[3][reg >> 24] ^ in;
        p += 16;
        size -= 16;
    }
    while (size >= 4) {
        reg = t.stateTables[0][reg & 0xFF] ^ t.stateTables[1][(reg >> 8) & 0xFF] ^
              t.stateTables[2][(reg >> 16) & 0xFF] ^ t.stateTables[3][reg >> 24] ^ t.dataTables[0][p[0]] ^
              t.dataTables[1][p[1]] ^ t.dataTables[2][p[2]] ^ t.dataTables[3][p[3]];
        p += 4;
        size -= 4;
    }
    while (size > 0) {
        reg = t.stateByte[0][reg & 0xFF] ^ t.stateByte[1][(reg >> 8) & 0xFF] ^ t.stateByte[2][(reg >> 16) & 0xFF] ^
              t.stateByte[3][reg >> 24] ^ t.dataByte[*p];
        ++p;
        --size;
    }
    return reg;
}
