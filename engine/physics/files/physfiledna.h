#pragma once
// The parts of a ".bullet" file's type description ("DNA1") that the file
// check needs: member names, types with their lengths, and structs as lists of
// members, decoded with every count, index and text bounded by the chunk.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace bulletfile {

// The file's bytes, read in its byte order.
struct Bytes {
    const uint8_t* data;
    size_t size;
    bool big;

    uint32_t u32(size_t at) const {
        const uint8_t* p = data + at;
        return big ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                   : uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    int32_t i32(size_t at) const { return int32_t(u32(at)); }
    int16_t i16(size_t at) const {
        const uint8_t* p = data + at;
        return int16_t(big ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8));
    }
    bool is(size_t at, const char* text) const {
        const size_t n = std::strlen(text);
        return at <= size && n <= size - at && std::memcmp(data + at, text, n) == 0;
    }
};

// A member name: a pointer when it starts with '*', an array when it ends
// in dimensions.
struct Name {
    bool pointer = false;
    uint64_t count = 1;  // product of the array dimensions
};

struct Member {
    int type;
    int name;
};

struct Struct {
    int type;
    std::vector<Member> members;
};

struct Dna {
    std::vector<Name> names;
    std::vector<std::string_view> nameTexts;  // as written, pointer marks included
    std::vector<std::string_view> types;
    std::vector<int> lengths;
    std::vector<Struct> structs;
    std::vector<int> structOfType;  // -1 for a plain type
};

// A pointer of the file's size at `at`, widened.
uint64_t readPointer(const Bytes& b, size_t at, size_t pointerSize);

// Decodes the description in [base, base + len) of `b`. False with a reason
// unless every name, type and struct lies inside it, every index is within
// its table, the pointer size agrees with ListBase, members fill each struct
// exactly and no struct contains itself.
bool parseDna(const Bytes& b, size_t base, size_t len, size_t pointerSize, Dna& dna, std::string* error);

// Sets the error text (with the file kind in front); always false.
bool fail(std::string* error, const char* text);

} // namespace bulletfile
