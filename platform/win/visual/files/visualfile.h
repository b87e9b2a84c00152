// Shared pieces of the visual resource readers: the one ASCII case-insensitive
// name compare, the check that turns a name from data into a safe path, little-
// endian field reads with range checks, and whole-file reads with a size cap.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// ASCII-only case-insensitive equality (A-Z against a-z; other bytes exact).
bool wsNameEquals(const char* a, const char* b);
bool wsNameEquals(const char* a, size_t aLength, const char* b);

// Whether a name read from data or given by game code may become part of a
// path: not empty, at most `maxLength` characters, no control characters, no
// ".." path element, no leading "/" or "\", and no "prefix:" anywhere.
bool wsIsSafeResourceName(const char* name, size_t maxLength = 127);

// The largest file a visual resource reads whole; larger files are refused
// before any allocation.
inline constexpr uint32_t kMaxVisualFileBytes = 64u << 20;

// Reads the whole file through the engine's file manager. False (with a
// message in `error`) when there is no file manager, the file is missing,
// empty, larger than the cap, or the read comes up short.
bool wsReadVisualFile(const std::string& path, std::vector<uint8_t>& out, std::string* error);
bool wsVisualFileExists(const std::string& path);

// Reports one clear message per failed resource load.
void wsReportVisualError(const std::string& path, const std::string& what);

// Bounds-checked little-endian reads over a byte range.
class wsByteReader {
public:
    wsByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t size() const { return m_size; }
    const uint8_t* data() const { return m_data; }
    // Whether [offset, offset + count x each) lies inside, in 64-bit arithmetic.
    bool has(uint64_t offset, uint64_t count, uint64_t each = 1) const {
        if (each != 0 && count > (UINT64_MAX / each)) return false;
        const uint64_t bytes = count * each;
        return offset <= m_size && bytes <= m_size - offset;
    }
    uint32_t u32(size_t offset) const {
        if constexpr (std::endian::native == std::endian::little) {
            uint32_t v;
            std::memcpy(&v, m_data + offset, 4);
            return v;
        } else {
            uint32_t v = 0;
            for (int i = 3; i >= 0; --i) v = (v << 8) | m_data[offset + size_t(i)];
            return v;
        }
    }
    uint16_t u16(size_t offset) const { return uint16_t(m_data[offset] | (m_data[offset + 1] << 8)); }
    int32_t s32(size_t offset) const { return static_cast<int32_t>(u32(offset)); }
    float f32(size_t offset) const {
        const uint32_t bits = u32(offset);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    uint8_t u8(size_t offset) const { return m_data[offset]; }
    // A zero-terminated name inside [offset, offset + field); false when the
    // field is not inside or holds no terminator. Names are short and their
    // fields small: a plain scan for the terminator costs less than a library
    // call, and appending to the cleared string makes no replacement.
    bool name(size_t offset, size_t field, std::string& out) const {
        if (!has(offset, field)) return false;
        const char* text = reinterpret_cast<const char*>(m_data + offset);
        size_t length = 0;
        while (length < field && text[length] != 0) ++length;
        if (length == field) return false;
        out.clear();
        out.append(text, length);
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};
