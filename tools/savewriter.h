// Writer of "save.bin" profiles for fixtures and sample data, independent of
// the game's reader: its own field tables, bit writer and check register.
// A profile is a set of named field values over each chunk's defaults; names
// look like "settings.cameraMode", "settings.keyBindings[3]",
// "progression.events[2].grade", "highscores.entries[5][0].score".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace savewriter {

enum Chunk : int { kSettings = 0, kProgression = 1, kStatistics = 2, kHighScores = 3, kChunkCount = 4 };

struct Field {
    std::string name;
    uint32_t bits;
    uint32_t defaultValue;
};

// Chunk positions in the file for a table size.
struct Layout {
    uint32_t itemCount = 0;
    uint32_t eventCount = 0;
    uint32_t offset[kChunkCount] = {};
    uint32_t bufferSize[kChunkCount] = {};
    uint32_t fileSize = 0;
};
Layout layoutFor(uint32_t itemCount, uint32_t eventCount);

// The fields of a chunk after the version, in stream order.
std::vector<Field> chunkFields(Chunk chunk, uint32_t itemCount, uint32_t eventCount);

struct Profile {
    uint32_t itemCount = 0;
    uint32_t eventCount = 0;
    // Field values by name; fields not named keep their defaults.
    std::map<std::string, uint32_t> values;
    // Version written per chunk (4 is right).
    uint32_t version[kChunkCount] = {4, 4, 4, 4};
};

// The check register over `bits` bits of a buffer (LSB first), from 1.
uint32_t checkRegister(const uint8_t* bytes, uint32_t bits);

// Encodes one chunk: version, fields, check value. Returns the bytes (the
// encoded length, not the region).
std::vector<uint8_t> encodeChunk(const Profile& profile, Chunk chunk, std::string* error = nullptr);

// The whole file at the layout's size. False with a message when a field name
// is unknown.
bool encodeFile(const Profile& profile, std::vector<uint8_t>& file, std::string* error = nullptr);

// Damage done to an encoded file.
void flipBit(std::vector<uint8_t>& file, uint32_t bitIndex);

// Parses a text description: one instruction a line, '#' starts a comment.
//   items N / events N             table sizes
//   version <chunk> V              version written for a chunk
//   <field name> <value>           value as integer, 0x hex, or float with a
//                                  '.' (stored as its IEEE-754 bits)
// After the profile, file damage may follow; it is applied by writeFromText:
//   flip <chunk> <bit>             flip a bit of the chunk's encoded region
//   truncate <size>                cut the file to size bytes
//   extend <count>                 append count zero bytes
struct Damage {
    std::string kind;
    int chunk = -1;
    uint32_t value = 0;
};
bool parseProfileText(const std::string& text, Profile& profile, std::vector<Damage>& damage, std::string& error);
bool writeFromText(const std::string& text, std::vector<uint8_t>& file, std::string& error);

// Decodes every field of a file laid out for the sizes and prints
// "name value" lines, with each chunk's version and whether its check holds.
std::string dumpFile(const std::vector<uint8_t>& file, uint32_t itemCount, uint32_t eventCount);

// Named fixtures for tests and the fuzz corpus: a good profile, damaged ones
// (version, flipped bit, other table sizes, short, oversized) and hostile ones
// that carry a valid check.
std::map<std::string, std::vector<uint8_t>> makeFixtures(uint32_t itemCount, uint32_t eventCount);

}  // namespace savewriter
