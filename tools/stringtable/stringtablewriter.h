// The string-table writer: text sources (UTF-8) of localised strings made into the
// token table "strings/tokens.dat" and one text file "strings/<group>/<language>.str"
// per group and language, texts in Latin-1 (with the Windows-1252 letters at
// 0x80..0x9F).
//
// Source format, one item a line ('#' starts a comment line, blank lines are skipped):
//   key <name> <group>         starts a key; group 0 common, 1 front end, 2 level
//   <language> <text>          the key's text in one language ("gb", "us", "fr", ...)
// The text is the rest of the line after one space; "\n" stands for a line feed and
// "\\" for a backslash. A language a key lacks takes its "us" text, else its "gb" text.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct stringTableEntry {
    std::string key;
    uint32_t group = 0;
    std::map<std::string, std::string> texts;  // language code -> Latin-1 text
};

struct stringTable {
    std::vector<std::string> groupNames{"common", "frontend", "level"};
    std::vector<std::string> languages;  // codes written, in first-seen order
    std::vector<stringTableEntry> entries;
};

// The folded hash the reader buckets names by.
uint32_t stringTableHash(const std::string& name);

// UTF-8 to Latin-1 (U+0000..U+00FF, and the Windows-1252 letters such as U+0152 to 0x8C).
bool utf8ToLatin1(const std::string& utf8, std::string& latin1);

// Adds the keys of one source text. Errors name the line.
bool parseStringSource(const std::string& text, const std::string& sourceName, stringTable& table, std::string& error);

// The entries in the order of the name blob: by bucket, then by name.
std::vector<const stringTableEntry*> blobOrder(const stringTable& table);
// The text of an entry in a language (with the fallbacks above).
const std::string& entryText(const stringTableEntry& entry, const std::string& language);

std::vector<uint8_t> writeTokensDat(const stringTable& table);
std::vector<uint8_t> writeGroupFile(const stringTable& table, uint32_t group, const std::string& language);
// Writes every file under <root>/strings. False with a message when one cannot be written.
bool writeStringTable(const stringTable& table, const std::string& root, std::string& error);

// Raw pieces for fixtures: a tokens.dat from given group records and bucket contents.
struct stringTableRawGroup {
    std::string name;
    uint32_t nameLength;   // as written (may differ from name.size() in malformed files)
    uint32_t tokenCount;
    uint32_t bufferSize;
};
std::vector<uint8_t> writeRawTokensDat(uint32_t groupCount, const std::vector<stringTableRawGroup>& groups,
                                       const std::vector<uint32_t>& bucketLengths, const std::string& blob);
// A .str file from texts (records written as given).
std::vector<uint8_t> writeRawGroupFile(const std::vector<std::string>& texts);

// One input of the string-table fuzzer: a little-endian length, that many bytes of
// tokens.dat, and the rest a group text file.
std::vector<uint8_t> stringTableFuzzInput(const std::vector<uint8_t>& tokens, const std::vector<uint8_t>& groupFile);
// Writes the fuzzer's seeds into a folder: a good table and the damaged files the
// reader must refuse or stop at.
bool writeStringTableSeeds(const std::string& folder, std::string& error);
