/*
 * Encodes save profiles independently of the game's reader. chunkFields fixes each chunk's fields
 * in stream order, layoutFor places the four chunk regions, and encodeChunk packs a 16-bit
 * version, every field and a 32-bit check value, bits taken least significant first. encodeFile
 * checks every value name against those tables before writing all chunks into a zeroed file. The
 * text form, dumpFile and makeFixtures all go through the same tables, so an edit to a table
 * changes written files and decoding together.
 */
#include "tools/savewriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

namespace savewriter {

namespace {

// Indexed by Chunk; these are the prefixes of value names and the chunk words of the text form.
const char* const kChunkNames[kChunkCount] = {"settings", "progression", "statistics", "highscores"};

// Fixed region sizes; progression's region follows from the counts in layoutFor.
constexpr uint32_t kRegionSettings = 448;
constexpr uint32_t kRegionStatistics = 2880;
constexpr uint32_t kRegionHighScores = 6848;

std::string idx(const std::string& base, uint32_t i) { return base + "[" + std::to_string(i) + "]"; }

// defaultValue is written when a profile names no value and is left out of dumpFile's listing.
void add(std::vector<Field>& f, const std::string& name, uint32_t bits, uint32_t def = 0) {
    f.push_back(Field{name, bits, def});
}

// Its own little-endian bit writer, with the register run bit by bit.
struct BitWriter {
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    uint32_t reg = 1;
    // Appends the low count bits of value, least significant first, starting a zero byte whenever
    // bits reaches a new one; put(5, 3) on an empty writer gives byte 0x05. reg starts at 1 and
    // takes every bit written.
    void put(uint32_t value, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t bit = (value >> i) & 1u;
            if (bits / 8 >= bytes.size()) bytes.push_back(0);
            bytes[bits / 8] = static_cast<uint8_t>(bytes[bits / 8] | (bit << (bits % 8)));
            ++bits;
            reg = (reg << 1) | bit;
            // The same register step appears in BitReader and checkRegister, so all three agree
            // bit for bit.
            if (reg & 0x80000000u) reg ^= 0x04C11DB7u;
        }
    }
};

// Bits past size read as 0 and set past, so a short or clamped buffer still yields every field but
// reports its check as bad.
struct BitReader {
    const uint8_t* bytes;
    uint32_t size;
    uint32_t bits = 0;
    uint32_t reg = 1;
    bool past = false;
    uint32_t get(uint32_t count) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t bit = 0;
            if (bits / 8 < size) bit = (bytes[bits / 8] >> (bits % 8)) & 1u;
            else past = true;
            ++bits;
            value |= bit << i;
            reg = (reg << 1) | bit;
            if (reg & 0x80000000u) reg ^= 0x04C11DB7u;
        }
        return value;
    }
};

// With a '.', the text is parsed as a float and its bit pattern returned; otherwise strtoll base 0
// takes 0x hex and leading-0 octal ("010" is 8) and a negative wraps, "-1" giving 0xFFFFFFFF. ok
// fails on empty text or trailing characters.
uint32_t parseValue(const std::string& text, bool& ok) {
    ok = !text.empty();
    if (!ok) return 0;
    char* end = nullptr;
    if (text.find('.') != std::string::npos) {
        float f = std::strtof(text.c_str(), &end);
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        ok = end && *end == 0;
        return u;
    }
    long long v = std::strtoll(text.c_str(), &end, 0);
    ok = end && *end == 0;
    return static_cast<uint32_t>(v);
}

int chunkByName(const std::string& name) {
    for (int c = 0; c < kChunkCount; ++c)
        if (name == kChunkNames[c]) return c;
    return -1;
}

}  // namespace

Layout layoutFor(uint32_t itemCount, uint32_t eventCount) {
    Layout l;
    l.itemCount = itemCount;
    l.eventCount = eventCount;
    // With 8 items and 2 events: 2 + 16 + 20856 = 20874 bytes, rounded up below to a 20896-byte
    // region, so statistics starts at 21344, highscores at 24224 and the file is 31072 bytes.
    uint32_t progression = itemCount / 4 + 8 * eventCount + 20856;
    l.bufferSize[kSettings] = 424;
    l.bufferSize[kProgression] = progression;
    l.bufferSize[kStatistics] = 2874;
    l.bufferSize[kHighScores] = 6848;
    l.offset[kSettings] = 0;
    l.offset[kProgression] = kRegionSettings;
    l.offset[kStatistics] = kRegionSettings + (progression + 31) / 32 * 32;
    l.offset[kHighScores] = l.offset[kStatistics] + kRegionStatistics;
    l.fileSize = l.offset[kHighScores] + kRegionHighScores;
    return l;
}

// Entries are in stream order: adding, removing or resizing one moves every later field of the
// chunk.
std::vector<Field> chunkFields(Chunk chunk, uint32_t itemCount, uint32_t eventCount) {
    std::vector<Field> f;
    switch (chunk) {
        case kSettings: {
            add(f, "reservedFlagA", 1, 1);
            add(f, "creationStamp", 32);
            add(f, "reservedIndex", 3, 7);
            add(f, "rumbleEnabled", 1, 1);
            add(f, "controlPadStyle", 1, 1);
            add(f, "controllerConfig", 8);
            add(f, "cameraMode", 2);
            add(f, "splitScreenVertical", 1);
            add(f, "reservedFlagB", 1, 1);
            add(f, "reservedFlagC", 1);
            add(f, "reservedFlagD", 1, 1);
            add(f, "imperialUnits", 1, 1);
            add(f, "subtitlesEnabled", 1);
            add(f, "musicVolume", 8, 10);
            add(f, "effectsVolume", 8, 10);
            add(f, "voiceVolume", 8, 10);
            add(f, "reservedFlagE", 1, 1);
            add(f, "reservedFlagF", 1, 1);
            for (uint32_t i = 0; i < 11; ++i) add(f, idx("reservedText", i), 8);
            for (uint32_t i = 0; i < 4; ++i) add(f, idx("reservedShortText", i), 8);
            for (uint32_t c = 0; c < 4; ++c) {
                add(f, idx("chosenVehicle", c), 32);
                for (uint32_t v = 0; v < 6; ++v) {
                    add(f, idx(idx("livery", c), v), 32);
                    add(f, idx(idx("paintColour", c), v), 32);
                }
            }
            add(f, "reservedFlagG", 1, 1);
            add(f, "ownerUserIndex", 32, 0xFFFFFFFFu);
            for (uint32_t i = 0; i < 8; ++i) add(f, idx("ownerUserId", i), 8);
            add(f, "ownerUserValue", 3);
            add(f, "inUse", 1);
            add(f, "reservedFlagH", 1);
            add(f, "mobileHudSetting", 4);
            add(f, "mobileHudFlag", 1, 1);
            static const uint32_t keys[21] = {256, 258, 65, 68, 84, 82, 88, 13, 87, 83, 90,
                                              67,  81,  69, 160, 27, 71, 72, 27, 79, 80};
            for (uint32_t i = 0; i < 21; ++i) add(f, idx("keyBindings", i), 32, keys[i]);
            break;
        }
        case kProgression: {
            for (uint32_t i = 0; i < itemCount; ++i) {
                add(f, idx("items", i) + ".locked", 1, 1);
                add(f, idx("items", i) + ".unlockShown", 1);
            }
            for (uint32_t e = 0; e < eventCount; ++e) {
                add(f, idx("events", e) + ".grade", 3);
                add(f, idx("events", e) + ".state", 4);
                add(f, idx("events", e) + ".bestValue", 32);
            }
            add(f, "reservedValue", 32);
            for (uint32_t i = 0; i < 4; ++i) add(f, idx("reservedSmall", i), 3);
            for (uint32_t i = 0; i < 4; ++i) add(f, idx("reservedFlags", i), 1);
            for (uint32_t i = 0; i < 4; ++i) add(f, idx("pickupCount", i), 32);
            for (uint32_t l = 0; l < 4; ++l) {
                // Each of the four pickups lists has 650 fixed slots of 34 bits, whatever its
                // pickupCount holds.
                for (uint32_t r = 0; r < 650; ++r) {
                    std::string base = idx(idx("pickups", l), r);
                    add(f, base + ".collected", 1);
                    add(f, base + ".nameHash", 32);
                    add(f, base + ".isUniversal", 1);
                }
            }
            for (uint32_t i = 0; i < 19; ++i) add(f, idx("tutorialSeen", i), 1);
            for (uint32_t i = 0; i < 24; ++i) add(f, idx("voiceLinePlayed", i), 1);
            for (uint32_t i = 0; i < 4; ++i) add(f, idx("stageLinePlayed", i), 1);
            break;
        }
        case kStatistics: {
            for (uint32_t i = 0; i < 23; ++i) add(f, idx("counters", i), 32);
            for (uint32_t i = 0; i < 50; ++i) add(f, idx("achievementEarned", i), 1);
            for (uint32_t i = 0; i < 4; ++i) add(f, idx("driverUse", i), 16);
            for (uint32_t i = 0; i < 30; ++i) add(f, idx("vehicleUse", i), 16);
            for (uint32_t i = 0; i < 32; ++i) add(f, idx("challengeUse", i), 16);
            for (uint32_t i = 0; i < 107; ++i) add(f, idx("trickUse", i), 16);
            add(f, "achievementsUnseen", 1);
            break;
        }
        case kHighScores: {
            for (uint32_t e = 0; e < 76; ++e) {
                for (uint32_t k = 0; k < 10; ++k) {
                    std::string base = idx(idx("entries", e), k);
                    // The default is nonzero, so dumpFile lists a zero score as a set value.
                    add(f, base + ".score", 32, 0xBF800000u);
                    add(f, base + ".tag", 8);
                    add(f, base + ".secondary", 32);
                }
            }
            break;
        }
        default: break;
    }
    return f;
}

// Reads each byte least significant bit first and needs (bits + 7) / 8 bytes; run over a chunk's
// version and fields, it gives the value encodeChunk stores after them.
uint32_t checkRegister(const uint8_t* bytes, uint32_t bits) {
    uint32_t reg = 1;
    for (uint32_t i = 0; i < bits; ++i) {
        uint32_t bit = (bytes[i / 8] >> (i % 8)) & 1u;
        reg = (reg << 1) | bit;
        if (reg & 0x80000000u) reg ^= 0x04C11DB7u;
    }
    return reg;
}

std::vector<uint8_t> encodeChunk(const Profile& profile, Chunk chunk, std::string* error) {
    BitWriter w;
    w.put(profile.version[chunk], 16);
    std::string prefix = std::string(kChunkNames[chunk]) + ".";
    for (const Field& field : chunkFields(chunk, profile.itemCount, profile.eventCount)) {
        auto it = profile.values.find(prefix + field.name);
        // Profile keys carry the chunk prefix, like settings.cameraMode; a missing key takes the
        // field default.
        w.put(it == profile.values.end() ? field.defaultValue : it->second, field.bits);
    }
    // w.reg is copied before put runs, so the stored value covers version and fields only; the
    // last byte is padded with zero bits.
    w.put(w.reg, 32);
    (void)error;
    return w.bytes;
}

bool encodeFile(const Profile& profile, std::vector<uint8_t>& file, std::string* error) {
    // Every named field must exist, so a typing error never passes silently.
    std::set<std::string> known;
    // Valid names depend on the profile's own counts: progression.items[9].locked is unknown
    // unless itemCount is at least 10.
    for (int c = 0; c < kChunkCount; ++c)
        for (const Field& f : chunkFields(static_cast<Chunk>(c), profile.itemCount, profile.eventCount))
            known.insert(std::string(kChunkNames[c]) + "." + f.name);
    for (const auto& [name, value] : profile.values) {
        if (!known.count(name)) {
            if (error) *error = "unknown field " + name;
            return false;
        }
    }
    Layout l = layoutFor(profile.itemCount, profile.eventCount);
    // Region bytes past a chunk's encoded length stay zero.
    file.assign(l.fileSize, 0);
    for (int c = 0; c < kChunkCount; ++c) {
        std::vector<uint8_t> bytes = encodeChunk(profile, static_cast<Chunk>(c));
        std::memcpy(file.data() + l.offset[c], bytes.data(), bytes.size());
    }
    return true;
}

// Bit 0 is the low bit of byte 0, matching the stream order; an index past the end changes
// nothing.
void flipBit(std::vector<uint8_t>& file, uint32_t bitIndex) {
    if (bitIndex / 8 < file.size()) file[bitIndex / 8] = static_cast<uint8_t>(file[bitIndex / 8] ^ (1u << (bitIndex % 8)));
}

bool parseProfileText(const std::string& text, Profile& profile, std::vector<Damage>& damage, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Everything from the first '#' is dropped, so no word can contain one.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string word, a, b;
        if (!(words >> word)) continue;
        // Only three words are read: more are ignored, and a missing one stays empty, which
        // parseValue rejects.
        words >> a >> b;
        bool ok = true;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        // Counts may follow field lines, as they are only used at encoding.
        if (word == "items" || word == "events") {
            uint32_t v = parseValue(a, ok);
            if (!ok) return fail("bad count");
            (word == "items" ? profile.itemCount : profile.eventCount) = v;
        } else if (word == "version") {
            int c = chunkByName(a);
            uint32_t v = parseValue(b, ok);
            if (c < 0 || !ok) return fail("bad version line");
            profile.version[c] = v;
        } else if (word == "flip") {
            int c = chunkByName(a);
            uint32_t v = parseValue(b, ok);
            if (c < 0 || !ok) return fail("bad flip line");
            damage.push_back(Damage{"flip", c, v});
        } else if (word == "truncate" || word == "extend") {
            uint32_t v = parseValue(a, ok);
            if (!ok) return fail("bad size");
            damage.push_back(Damage{word, -1, v});
        } else {
            uint32_t v = parseValue(a, ok);
            if (!ok) return fail("bad value for " + word);
            profile.values[word] = v;
        }
    }
    return true;
}

bool writeFromText(const std::string& text, std::vector<uint8_t>& file, std::string& error) {
    Profile profile;
    std::vector<Damage> damage;
    if (!parseProfileText(text, profile, damage, error)) return false;
    if (!encodeFile(profile, file, &error)) return false;
    Layout l = layoutFor(profile.itemCount, profile.eventCount);
    for (const Damage& d : damage) {
        // flip progression 3 flips bit 448 * 8 + 3, bit 3 of byte 448; steps run in order, so a
        // flip past an earlier truncate changes nothing.
        if (d.kind == "flip") flipBit(file, l.offset[d.chunk] * 8 + d.value);
        else if (d.kind == "truncate") file.resize(d.value < file.size() ? d.value : file.size());
        else if (d.kind == "extend") file.resize(file.size() + d.value, 0);
    }
    return true;
}

// The counts must be those the file was written with, since they decide the progression fields and
// the offsets of later chunks.
std::string dumpFile(const std::vector<uint8_t>& file, uint32_t itemCount, uint32_t eventCount) {
    std::ostringstream out;
    Layout l = layoutFor(itemCount, eventCount);
    out << "size " << file.size() << " expected " << l.fileSize << "\n";
    for (int c = 0; c < kChunkCount; ++c) {
        uint32_t start = l.offset[c];
        // A chunk starting at or past the file's end gets an empty buffer, so all its bits read as
        // 0 and its check is bad.
        BitReader r{file.data() + (start < file.size() ? start : file.size()),
                    static_cast<uint32_t>(start < file.size() ? file.size() - start : 0)};
        // Stopping at the buffer size keeps a chunk's fields from reading into the next region.
        if (r.size > l.bufferSize[c]) r.size = l.bufferSize[c];
        uint32_t version = r.get(16);
        out << kChunkNames[c] << ".version " << version << "\n";
        for (const Field& f : chunkFields(static_cast<Chunk>(c), itemCount, eventCount)) {
            uint32_t v = r.get(f.bits);
            if (v != f.defaultValue) out << kChunkNames[c] << "." << f.name << " " << v << "\n";
        }
        uint32_t expected = r.reg;
        uint32_t stored = r.get(32);
        // Good needs the stored value to match the register taken before it and no bit read past
        // the buffer.
        out << kChunkNames[c] << ".check " << (stored == expected && !r.past ? "good" : "bad") << "\n";
    }
    return out.str();
}

std::map<std::string, std::vector<uint8_t>> makeFixtures(uint32_t itemCount, uint32_t eventCount) {
    std::map<std::string, std::vector<uint8_t>> out;
    Profile good;
    good.itemCount = itemCount;
    good.eventCount = eventCount;
    good.values["settings.cameraMode"] = 2;
    good.values["settings.musicVolume"] = 7;
    good.values["settings.keyBindings[2]"] = 66;
    good.values["settings.livery[1][2]"] = 3;
    // Item and event fields exist only for nonzero counts; naming them otherwise would make
    // encodeFile fail.
    if (itemCount > 0) good.values["progression.items[0].locked"] = 0;
    if (eventCount > 0) {
        good.values["progression.events[0].state"] = 1;
        good.values["progression.events[0].grade"] = 3;
    }
    good.values["progression.pickupCount[1]"] = 2;
    good.values["progression.pickups[1][0].nameHash"] = 0x12345678u;
    good.values["progression.pickups[1][0].collected"] = 1;
    good.values["progression.pickups[1][1].nameHash"] = 0x9ABCDEF0u;
    good.values["statistics.counters[6]"] = 12;
    good.values["statistics.driverUse[2]"] = 5;
    good.values["highscores.entries[3][0].score"] = 0x42C80000u;  // 100.0
    encodeFile(good, out["good"]);

    Layout l = layoutFor(itemCount, eventCount);
    for (int c = 0; c < kChunkCount; ++c) {
        Profile p = good;
        p.version[c] = 5;
        encodeFile(p, out[std::string("version_") + kChunkNames[c]]);
        std::vector<uint8_t> flipped = out["good"];
        // Bit 40 lies past the 16-bit version, so a field bit changes under an unchanged stored
        // check.
        flipBit(flipped, l.offset[c] * 8 + 40);
        out[std::string("flipped_") + kChunkNames[c]] = flipped;
    }
    Profile moreItems = good;
    // Written with larger counts, so its progression chunk and later offsets differ from the
    // layout for itemCount and eventCount.
    moreItems.itemCount = itemCount + 4;
    encodeFile(moreItems, out["other_items"]);
    Profile moreEvents = good;
    moreEvents.eventCount = eventCount + 5;
    encodeFile(moreEvents, out["other_events"]);
    out["short"] = out["good"];
    // Cut 100 bytes into the highscores region, so only that chunk runs short.
    out["short"].resize(l.offset[kHighScores] + 100);
    out["oversized"] = out["good"];
    out["oversized"].resize(l.fileSize + 4096, 0xA5);
    out["zeros"].assign(l.fileSize, 0);

    Profile hostile = good;
    // One more than the 650 slots of a pickups list; encodeFile recomputes the checks, so these
    // files pass them.
    hostile.values["progression.pickupCount[2]"] = 651;
    encodeFile(hostile, out["hostile_pickups"]);
    hostile = good;
    hostile.values["settings.cameraMode"] = 3;
    hostile.values["settings.keyBindings[4]"] = 261;
    hostile.values["settings.livery[0][1]"] = 7;
    encodeFile(hostile, out["hostile_settings"]);
    return out;
}

}  // namespace savewriter
