// Little-endian byte output shared by the visual data writers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Collects little-endian output in bytes; putU32 and putF32 overwrite four bytes already written,
// so a count or offset can be reserved first and filled in once known.
struct byteWriter {
    std::vector<uint8_t> bytes;

    size_t size() const { return bytes.size(); }
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
    }
    // The float's bit pattern is copied unchanged, so 1.0f is written as 00 00 80 3F.
    void f32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    }
    // A name in a fixed field, zero-filled (cut to leave a terminator).
    void name(const std::string& s, size_t field) {
        // A string as long as the field keeps field-1 bytes so a zero always follows: "wheel" in a
        // 4-byte field writes "whe" and one zero.
        const size_t n = s.size() < field ? s.size() : field - 1;
        bytes.insert(bytes.end(), s.begin(), s.begin() + long(n));
        bytes.insert(bytes.end(), field - n, 0);
    }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    // With alignment 4 and size 5, three zeros are appended.
    void padTo(size_t alignment) {
        while (bytes.size() % alignment) u8(0);
    }
    // The four bytes from at must already exist, since indexing here never grows the vector.
    void putU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    void putF32(size_t at, float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        putU32(at, v);
    }
};
