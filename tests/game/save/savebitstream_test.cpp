/*
 * Checks the save bit stream and its running check value against hand-built references. A
 * gaSaveBitStream packs fields low bit first into a caller's buffer, folds every bit it writes or
 * reads into check, and sets overrun rather than go past the end. BitByBitWriter and bitwiseCheck
 * redo those rules one bit at a time. The stream's byte paths and the table-driven
 * computeCheckValue are compared with them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/core/math/checkvalue.h"
#include "game/save/savebitstream.h"
#include "game/save/savegamechunk.h"

namespace {

// Reference check: each byte enters low bit first and is shifted into a register that starts at 1,
// with the polynomial XORed in whenever bit 31 is set after a shift. For {4, 0} the starting bit
// climbs to 1 << 16. The one set bit of 4 enters third and climbs 13 places to 0x2000, giving
// 0x00012000 with no XOR. An empty input returns 1.
uint32_t bitwiseCheck(const std::vector<uint8_t>& bytes) {
    uint32_t reg = 1;
    for (uint8_t b : bytes)
        for (int i = 0; i < 8; ++i) {
            reg = (reg << 1) | ((b >> i) & 1u);
            if (reg & 0x80000000u) reg ^= 0x04C11DB7u;
        }
    return reg;
}

TEST(SaveBitStream, WorkedCheckValues) {
    uint8_t buffer[8] = {};
    gaSaveBitStream s(buffer, sizeof buffer);
    s.writeByteBits(4, 8);
    s.writeByteBits(0, 8);
    EXPECT_EQ(s.check, 0x00012000u);
    EXPECT_EQ(buffer[0], 0x04);
    EXPECT_EQ(buffer[1], 0x00);
    s.writeBits(0xFFFFFFFFu, 32);
    EXPECT_EQ(s.check, 0xDA8205F6u);

    gaSaveBitStream r(buffer, sizeof buffer);
    EXPECT_EQ(r.readBits(16), 4u);
    EXPECT_EQ(r.check, 0x00012000u);
    EXPECT_EQ(r.readBits(32), 0xFFFFFFFFu);
    EXPECT_EQ(r.check, 0xDA8205F6u);
}

TEST(SaveBitStream, ThirtyTwoBitFieldFromEveryStartBit) {
    for (uint32_t start = 0; start < 8; ++start) {
        uint8_t buffer[8] = {};
        gaSaveBitStream w(buffer, sizeof buffer);
        if (start) w.writeBits(0x55u, start);
        w.writeBits(0xDEADBEEFu, 32);
        w.writeBits(1, 1);
        gaSaveBitStream r(buffer, sizeof buffer);
        if (start) EXPECT_EQ(r.readBits(start), 0x55u & ((1u << start) - 1)) << start;
        EXPECT_EQ(r.readBits(32), 0xDEADBEEFu) << "start bit " << start;
        EXPECT_EQ(r.readBits(1), 1u);
        EXPECT_EQ(r.check, w.check);
        EXPECT_FALSE(r.overrun);
    }
}

TEST(SaveBitStream, LittleEndianOnByteBoundaries) {
    uint8_t buffer[4] = {};
    gaSaveBitStream w(buffer, sizeof buffer);
    w.writeBits(0x11223344u, 32);
    EXPECT_EQ(buffer[0], 0x44);
    EXPECT_EQ(buffer[3], 0x11);
}

TEST(SaveBitStream, OverrunStopsAtTheEnd) {
    uint8_t buffer[2] = {0xFF, 0xFF};
    gaSaveBitStream r(buffer, sizeof buffer);
    EXPECT_EQ(r.readBits(12), 0xFFFu);
    EXPECT_FALSE(r.overrun);
    // Only 4 bits remain, so they come back as 0x0F with zeros above, and overrun is set.
    EXPECT_EQ(r.readBits(8), 0x0Fu);
    EXPECT_TRUE(r.overrun);

    uint8_t out[2] = {};
    gaSaveBitStream w(out, sizeof out);
    // Sixteen of the twenty bits fill both bytes, and the rest set overrun.
    w.writeBits(0xFFFFFFFFu, 20);
    EXPECT_TRUE(w.overrun);
    EXPECT_EQ(out[1], 0xFF);
}

// A chunk whose fields need more than its buffer.
class WideChunk : public gaSaveGameChunk {
public:
    void reset() override { dirty = 1; }
    void read(gaSaveBitStream& s) override {
        if (!readVersion(s)) return;
        for (int i = 0; i < 8; ++i) s.readBits(32);
    }
    void write(gaSaveBitStream& s) override {
        writeVersion(s);
        for (int i = 0; i < 8; ++i) s.writeBits(0, 32);
    }
    void copyTo(gaSaveGameChunk*) override {}
    // Sixteen bytes are 128 bits, but write needs the 16-bit version plus eight 32-bit fields, 272
    // bits, so encoding always overruns.
    uint32_t getBufferSize() const override { return 16; }
};

// The stream's writes as single bits, the way they are defined.
struct BitByBitWriter {
    std::vector<uint8_t> bytes;
    uint32_t position = 0, check = 1;
    bool overrun = false;
    void write(uint32_t value, uint32_t count) {
        for (uint32_t i = 0; i < count && i < 8; ++i) {
            const uint32_t bit = (value >> i) & 1u;
            // Past the end the bit is dropped and position stays put, but the bit still goes into
            // check, which the stream must match. Bits are ORed in, so set bits already in the
            // buffer survive a write of zero.
            if (position < bytes.size() * 8) {
                bytes[position >> 3] = static_cast<uint8_t>(bytes[position >> 3] | (bit << (position & 7)));
                ++position;
            } else {
                overrun = true;
            }
            check = checkStepBit(check, bit);
        }
    }
};

TEST(SaveBitStream, WholeBytesWriteAsTheirBitsDo) {
    // Fields of every width from every start bit, over buffers that already hold
    // bits, up to and past the end: bytes, register, position and overrun agree.
    std::mt19937 random(5);
    for (uint32_t size : {1u, 2u, 3u, 9u}) {
        for (uint32_t lead = 0; lead < 16; ++lead) {
            for (int round = 0; round < 8; ++round) {
                std::vector<uint8_t> start(size);
                for (uint8_t& b : start) b = round % 2 ? static_cast<uint8_t>(random() & 0x11) : 0;
                BitByBitWriter want;
                want.bytes = start;
                std::vector<uint8_t> got = start;
                gaSaveBitStream s(got.data(), size);
                // A lead of 0 to 15 zero bits is written as a short piece and then a whole byte
                // when lead is 8 or more, which puts the fields at every start bit through both
                // writing paths.
                want.write(0, lead % 8);
                want.write(0, lead / 8 * 8);
                s.writeByteBits(0, lead % 8);
                s.writeByteBits(0, lead / 8 * 8);
                for (int field = 0; field < 6; ++field) {
                    const uint32_t value = static_cast<uint32_t>(random());
                    const uint32_t count = 1 + static_cast<uint32_t>(random() % 32);
                    s.writeBits(value, count);
                    // Wider fields go to the reference in 8-bit pieces from the low end, so a
                    // 13-bit field becomes 8 bits then 5.
                    for (uint32_t shift = 0; shift < count; shift += 8)
                        want.write((value >> shift) & 0xFFu, count - shift < 8 ? count - shift : 8);
                    s.writeByteBits(value, 8);
                    want.write(value, 8);
                }
                EXPECT_EQ(got, want.bytes) << "size " << size << " lead " << lead;
                EXPECT_EQ(s.check, want.check) << "size " << size << " lead " << lead;
                EXPECT_EQ(s.bitPosition, want.position);
                EXPECT_EQ(s.overrun, want.overrun);
            }
        }
    }
}

TEST(SaveBitStream, OverrunMakesAChunkDamaged) {
    WideChunk chunk;
    std::vector<uint8_t> buffer;
    EXPECT_EQ(gaEncodeChunk(chunk, buffer), 0u);
    std::vector<uint8_t> bytes(16, 0);
    // Encoding returned 0. Here the first 16 bits hold 4, so decoding can reach the field reads,
    // whose 272 bits overrun the 128 given and mark the chunk damaged.
    bytes[0] = 4;
    EXPECT_FALSE(gaDecodeChunk(chunk, bytes.data(), 16));
    EXPECT_TRUE(chunk.damaged);
}

TEST(CheckValue, TableDrivenMatchesBitByBit) {
    std::mt19937 rng(7);
    for (size_t size : {0u, 1u, 3u, 4u, 5u, 63u, 1000u}) {
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        EXPECT_EQ(computeCheckValue(bytes.data(), bytes.size()), bitwiseCheck(bytes)) << size;
    }
    const uint8_t version[2] = {4, 0};
    EXPECT_EQ(computeCheckValue(version, 2), 0x00012000u);
}

}  // namespace
