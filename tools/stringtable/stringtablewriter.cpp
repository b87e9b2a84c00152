/*
 * Turns text sources into binary string tables. parseStringSource reads key lines and two-letter
 * language lines into a stringTable, converting UTF-8 to single bytes (Latin-1 plus the
 * Windows-1252 letters). writeTokensDat and writeGroupFile both use blobOrder, sorting by the low
 * byte of stringTableHash and then by key. Because tokens.dat holds the keys and each
 * group/language file the texts in the same order, a key's position within its group finds its
 * text. writeStringTable saves tokens.dat and one file per group and language.
 * writeStringTableSeeds uses the raw writers to build well-formed and deliberately malformed fuzz
 * inputs.
 */
#include "tools/stringtable/stringtablewriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/bytewriter.h"

namespace {

// Windows-1252 letters at 0x80..0x9F.
const std::map<uint32_t, uint8_t>& windows1252() {
    // Maps a code point to its single byte. It is consulted only for code points outside 0x00 to
    // 0x7F and 0xA0 to 0xFF.
    static const std::map<uint32_t, uint8_t> table{
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
        {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
        {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
        {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
    return table;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (next == '\\') {
                out += '\\';
                ++i;
                continue;
            }
            // A space that no editor trims: the word space at either end of a
            // text that a prompt puts beside a button or a key name.
            if (next == 's') {
                out += ' ';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Equal length, and every byte pair equal once bit 0x20 is ignored, so "HUD_Title" matches
// "hud_title". The same bit is dropped by stringTableHash, so keys that match here also hash
// alike. Non-letters such as '[' and '{' also fold together.
bool sameFolded(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (((uint8_t(a[i]) ^ uint8_t(b[i])) & 0xDF) != 0) return false;
    return true;
}

}  // namespace

// Starts at 5381 and, for each byte with bit 0x20 cleared, sets hash = hash * 33 + byte, wrapping
// at 32 bits. Example: "a" gives 5381 * 33 + 0x41 = 177638, whose low byte is 230, the bucket of
// key "a".
uint32_t stringTableHash(const std::string& name) {
    uint32_t hash = 5381;
    for (unsigned char c : name) hash = hash * 33u + (c & 0xDFu);
    return hash;
}

// Decodes one sequence per step from its lead byte. Example: C3 A9 gives (3 << 6) | 0x29 = 0xE9,
// written as that single byte. Invalid lead bytes, missing continuation bytes, code point 0 and
// anything beyond the Windows-1252 table all return false, leaving latin1 partly filled.
bool utf8ToLatin1(const std::string& utf8, std::string& latin1) {
    latin1.clear();
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t c = uint8_t(utf8[i]);
        uint32_t code;
        size_t more;
        if (c < 0x80) {
            code = c;
            more = 0;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            more = 1;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            more = 2;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            more = 3;
        } else {
            return false;
        }
        for (size_t k = 1; k <= more; ++k) {
            // Checks bounds before each continuation byte is read, so a sequence cut off at the
            // end fails.
            if (i + k >= utf8.size() || (uint8_t(utf8[i + k]) & 0xC0) != 0x80) return false;
            code = code << 6 | (uint8_t(utf8[i + k]) & 0x3F);
        }
        i += more + 1;
        if (code == 0) return false;
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            latin1 += char(code);
            continue;
        }
        const auto it = windows1252().find(code);
        if (it == windows1252().end()) return false;
        latin1 += char(it->second);
    }
    return true;
}

// The group number in a key line indexes table.groupNames, which must be filled before parsing. A
// language line's text is everything after the first space after the code, unescaped. languages
// records codes in first-seen order across all entries.
bool parseStringSource(const std::string& text, const std::string& sourceName, stringTable& table, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    stringTableEntry* current = nullptr;
    const auto fail = [&](const std::string& why) {
        error = sourceName + ":" + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        // Strips a trailing carriage return, so CRLF sources parse like LF ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        // The word ends at the first space only. A tab after it stays part of the word, which then
        // fails the two-letter check.
        const size_t space = line.find(' ', start);
        const std::string word = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (word == "key") {
            std::istringstream fields(rest);
            std::string name;
            int64_t group = -1;
            std::string extra;
            // Exactly two fields are required; a third fails.
            if (!(fields >> name >> group) || (fields >> extra)) return fail("expected: key <name> <group>");
            if (group < 0 || group >= int64_t(table.groupNames.size())) return fail("group out of range");
            std::string latin;
            if (!utf8ToLatin1(name, latin)) return fail("key is not Latin-1");
            for (const stringTableEntry& e : table.entries)
                if (sameFolded(e.key, latin)) return fail("key " + name + " given twice");
            table.entries.push_back({latin, uint32_t(group), {}});
            // current points into entries and is reset right after every push_back, so it never
            // outlives a reallocation.
            current = &table.entries.back();
            continue;
        }
        if (word.size() != 2) return fail("expected a key line or a two-letter language code");
        if (!current) return fail("text before the first key");
        std::string latin;
        if (!utf8ToLatin1(unescape(rest), latin)) return fail("text is not Latin-1");
        if (current->texts.count(word)) return fail("language " + word + " given twice");
        current->texts[word] = latin;
        if (std::find(table.languages.begin(), table.languages.end(), word) == table.languages.end())
            table.languages.push_back(word);
    }
    return true;
}

std::vector<const stringTableEntry*> blobOrder(const stringTable& table) {
    std::vector<const stringTableEntry*> order;
    for (const stringTableEntry& e : table.entries) order.push_back(&e);
    std::stable_sort(order.begin(), order.end(), [](const stringTableEntry* a, const stringTableEntry* b) {
        const uint32_t ba = stringTableHash(a->key) & 0xFF;
        const uint32_t bb = stringTableHash(b->key) & 0xFF;
        return ba != bb ? ba < bb : a->key < b->key;
    });
    return order;
}

// Falls back from the requested language to "us", then "gb", then the alphabetically first
// language the entry has. Returns a static empty string if the entry has no texts.
const std::string& entryText(const stringTableEntry& entry, const std::string& language) {
    static const std::string empty;
    for (const char* code : {language.c_str(), "us", "gb"}) {
        const auto it = entry.texts.find(code);
        if (it != entry.texts.end()) return it->second;
    }
    return entry.texts.empty() ? empty : entry.texts.begin()->second;
}

std::vector<uint8_t> writeTokensDat(const stringTable& table) {
    const std::vector<const stringTableEntry*> order = blobOrder(table);
    std::vector<stringTableRawGroup> groups;
    // Per group, bufferSize is the largest, over all languages, of the summed text lengths plus
    // one per text. Example: "feet" and "Title" in gb give 5 + 6 = 11.
    for (uint32_t g = 0; g < table.groupNames.size(); ++g) {
        uint32_t count = 0;
        uint32_t largest = 0;
        for (const std::string& language : table.languages) {
            uint32_t size = 0;
            for (const stringTableEntry* e : order)
                if (e->group == g) size += uint32_t(entryText(*e, language).size()) + 1;
            largest = std::max(largest, size);
        }
        for (const stringTableEntry* e : order) count += e->group == g ? 1 : 0;
        groups.push_back({table.groupNames[g], uint32_t(table.groupNames[g].size()), count, largest});
    }
    std::vector<uint32_t> lengths(256, 0);
    std::string blob;
    for (const stringTableEntry* e : order) {
        // Each bucket's length counts exactly the bytes appended to the blob for its keys: the
        // group byte, the key and a terminating zero. For example, key "a" adds 3 to bucket 230.
        lengths[stringTableHash(e->key) & 0xFF] += uint32_t(e->key.size()) + 2;
        blob += char(e->group);
        blob += e->key;
        blob += '\0';
    }
    return writeRawTokensDat(uint32_t(groups.size()), groups, lengths, blob);
}

std::vector<uint8_t> writeGroupFile(const stringTable& table, uint32_t group, const std::string& language) {
    std::vector<std::string> texts;
    for (const stringTableEntry* e : blobOrder(table))
        if (e->group == group) texts.push_back(entryText(*e, language));
    return writeRawGroupFile(texts);
}

// Writes two zero u32s, the group count, one record per group (name length, token count, buffer
// size, then the name with no terminator), 256 bucket lengths padded with zeros, and the blob.
// groupCount is taken separately from groups.size(), so seeds can make the two disagree.
std::vector<uint8_t> writeRawTokensDat(uint32_t groupCount, const std::vector<stringTableRawGroup>& groups,
                                       const std::vector<uint32_t>& bucketLengths, const std::string& blob) {
    byteWriter out;
    out.u32(0);
    out.u32(0);
    out.u32(groupCount);
    for (const stringTableRawGroup& g : groups) {
        out.u32(g.nameLength);
        out.u32(g.tokenCount);
        out.u32(g.bufferSize);
        out.bytes.insert(out.bytes.end(), g.name.begin(), g.name.end());
    }
    for (size_t b = 0; b < 256; ++b) out.u32(b < bucketLengths.size() ? bucketLengths[b] : 0);
    out.bytes.insert(out.bytes.end(), blob.begin(), blob.end());
    return out.bytes;
}

// Writes two zero u32s, then each text as a u32 length followed by its bytes, with no terminator.
std::vector<uint8_t> writeRawGroupFile(const std::vector<std::string>& texts) {
    byteWriter out;
    out.u32(0);
    out.u32(0);
    for (const std::string& text : texts) {
        out.u32(uint32_t(text.size()));
        out.bytes.insert(out.bytes.end(), text.begin(), text.end());
    }
    return out.bytes;
}

bool writeStringTable(const stringTable& table, const std::string& root, std::string& error) {
    namespace fs = std::filesystem;
    // Errors from creating directories are ignored. Only a failed open or write is reported.
    const auto save = [&](const fs::path& path, const std::vector<uint8_t>& bytes) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file) {
            error = "cannot write " + path.string();
            return false;
        }
        return true;
    };
    const fs::path folder = fs::path(root) / "strings";
    if (!save(folder / "tokens.dat", writeTokensDat(table))) return false;
    // Writes one file for every group and every language seen. An entry missing a language still
    // contributes its fallback text.
    for (uint32_t g = 0; g < table.groupNames.size(); ++g)
        for (const std::string& language : table.languages)
            if (!save(folder / table.groupNames[g] / (language + ".str"), writeGroupFile(table, g, language))) return false;
    return true;
}

// Lays out a fuzz input as the u32 length of tokens, then tokens, then the group file up to the
// end.
std::vector<uint8_t> stringTableFuzzInput(const std::vector<uint8_t>& tokens, const std::vector<uint8_t>& groupFile) {
    byteWriter out;
    out.u32(uint32_t(tokens.size()));
    out.bytes.insert(out.bytes.end(), tokens.begin(), tokens.end());
    out.bytes.insert(out.bytes.end(), groupFile.begin(), groupFile.end());
    return out.bytes;
}

bool writeStringTableSeeds(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    stringTable table;
    table.groupNames = {"common"};
    std::string parseError;
    // The sample source has no "key hud_title" line that would clash with HUD_Title under case
    // folding. The parse result is ignored.
    parseStringSource("key hud_feet 0\ngb feet\nus feet\nkey HUD_Title 0\ngb Title\n"
                      "key HUD_Title_PC 0\ngb Title (PC)\nkey [x 0\ngb bracket\n",
                      "seed", table, parseError);
    const std::vector<uint8_t> tokens = writeTokensDat(table);
    const std::vector<uint8_t> texts = writeGroupFile(table, 0, "gb");

    // One entry "a" in its bucket, group 0 of `groups` (with one token each in group 0).
    const auto oneEntry = [](uint32_t groupCount, uint32_t nameLength, uint32_t tokenCount, const std::string& blob,
                             uint32_t bucketLength) {
        std::vector<stringTableRawGroup> groups;
        // Group 0 gets the given name length and token count. Every other group is named "g" with
        // no tokens, and every group has bufferSize 64.
        for (uint32_t g = 0; g < groupCount; ++g) groups.push_back({"g", g == 0 ? nameLength : 1, g == 0 ? tokenCount : 0, 64});
        // The name becomes 'n' repeated up to 200 times. From 201 upward the declared length
        // exceeds the name bytes written.
        if (nameLength != 1) groups[0].name.assign(std::min<uint32_t>(nameLength, 200), 'n');
        std::vector<uint32_t> lengths(256, 0);
        // Only the bucket of "a" (230) gets a length; the other 255 stay zero.
        lengths[stringTableHash("a") & 0xFF] = bucketLength;
        return writeRawTokensDat(groupCount, groups, lengths, blob);
    };
    // Group byte 0, then "a", then a zero: 3 bytes, matching a bucket length of 3.
    const std::string good("\0a\0", 3);
    std::vector<uint8_t> truncated = tokens;
    // 20 bytes is the 12-byte header plus two of the first group record's three u32s.
    truncated.resize(20);
    std::vector<uint8_t> pastBlob = oneEntry(1, 1, 1, good, 3);
    pastBlob.pop_back();  // the bucket's length now reaches past the blob
    // Each seed breaks one rule. groups_33 writes 33 group records. group_byte_past_count gives
    // group byte 5 with only one group. count_past_blob claims 1000 tokens for one key.
    // text_past_buffer writes 100 characters against bufferSize 64. short_text drops the group
    // file's last 2 bytes.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds{
        {"good", stringTableFuzzInput(tokens, texts)},
        {"one_entry", stringTableFuzzInput(oneEntry(1, 1, 1, good, 3), writeRawGroupFile({"x"}))},
        {"groups_33", stringTableFuzzInput(oneEntry(33, 1, 1, good, 3), texts)},
        {"group_name_128", stringTableFuzzInput(oneEntry(1, 128, 1, good, 3), texts)},
        {"group_record_cut", stringTableFuzzInput(truncated, texts)},
        {"bucket_past_blob", stringTableFuzzInput(pastBlob, texts)},
        {"group_byte_past_count", stringTableFuzzInput(oneEntry(1, 1, 1, std::string("\x05" "a\0", 3), 3), texts)},
        {"entry_without_zero", stringTableFuzzInput(oneEntry(1, 1, 1, std::string("\0a", 2), 2), texts)},
        {"count_past_blob", stringTableFuzzInput(oneEntry(1, 1, 1000, good, 3), texts)},
        {"text_past_buffer", stringTableFuzzInput(oneEntry(1, 1, 1, good, 3), writeRawGroupFile({std::string(100, 'x')}))},
        {"records_past_count", stringTableFuzzInput(oneEntry(1, 1, 1, good, 3), writeRawGroupFile({"x", "y", "z"}))},
        {"short_text", stringTableFuzzInput(tokens, std::vector<uint8_t>(texts.begin(), texts.end() - 2))},
    };
    std::error_code ec;
    // Errors from creating the folder are ignored. Seeds are written as strings_<name>, and the
    // first failed write stops the rest.
    fs::create_directories(folder, ec);
    for (const auto& [name, bytes] : seeds) {
        std::ofstream file(fs::path(folder) / ("strings_" + name), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file) {
            error = "cannot write seed " + name;
            return false;
        }
    }
    return true;
}
