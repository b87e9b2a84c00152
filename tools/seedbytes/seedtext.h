// Text form of fuzzing seeds, so that byte-driven seeds live in the tree as
// readable sources and the build writes the bytes:
//
//   # comment (to the end of the line, outside quotes)
//   seed <file name>           starts a seed; its bytes follow
//   hex 00 1f c0ffee            hex digits, two per byte, spaces anywhere between bytes
//   text "a\tb\x00\\ \""        the characters, with C escapes (\n \r \t \0 \\ \" \xHH)
//   u8 | u16 | u32 | u64 <v>..  unsigned integers, little-endian (decimal or 0x hex)
//   i8 | i16 | i32 | i64 <v>..  signed integers, little-endian
//   f32 | f64 <v>..             IEEE floats, little-endian (also nan, inf, -inf, -0)
//   u16be u32be i16be i32be f32be   the same, big-endian
//   fill <count> <hex byte>     the byte, count times
//
// Several values may follow one keyword. A seed may be empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SeedFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// False with "line N: reason" in *error on a malformed line, an unsafe or
// repeated file name or content before the first seed line.
bool parseSeedText(const std::string& text, std::vector<SeedFile>& out, std::string* error);
