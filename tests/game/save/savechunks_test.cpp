/*
 * Tests the settings, progression, statistics and high-score chunks, both end to end and through
 * their own helpers. Each chunk is encoded with gaEncodeChunk and compared with the independent
 * savewriter tool. It is then decoded with gaDecodeChunk, which fills the chunk and clears dirty,
 * or returns false and sets damaged on a bad version, check value or table size. Per-chunk tests
 * cover how reading repairs out-of-range fields, what copyTo carries over, and the rules of pickup
 * lists, statistics counters and high-score tables. The last tests decode whole files that
 * savewriter builds from fixtures and from a text description.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/save/savechunkhighscores.h"
#include "game/save/savechunkprogression.h"
#include "game/save/savechunksettings.h"
#include "game/save/savechunkstats.h"
#include "tools/savewriter.h"

namespace {

// Table sizes passed both to the progression chunk and to savewriter; the progression sizes below
// scale with them.
constexpr uint32_t kItems = 10;
constexpr uint32_t kEvents = 7;

// One row per chunk: the savewriter chunk id, a factory for a new chunk, the exact encoded length
// in bits, and the size getBufferSize must report.
struct ChunkCase {
    const char* name;
    savewriter::Chunk which;
    std::function<std::unique_ptr<gaSaveGameChunk>()> make;
    uint32_t encodedBits;
    uint32_t bufferSize;
};

// With kItems 10 and kEvents 7, progression encodes 88671 + 20 + 273 = 88964 bits, or 11121 bytes.
// Its buffer is 2 + 56 + 20856 = 20914 bytes, with integer division dropping the remainder of 10 /
// 4.
std::vector<ChunkCase> chunkCases() {
    return {
        {"settings", savewriter::kSettings, [] { return std::make_unique<gaSaveGameChunkSettings>(); }, 2691, 424},
        {"progression", savewriter::kProgression,
         [] { return std::make_unique<gaSaveGameChunkProgression>(kItems, kEvents); },
         88671 + 2 * kItems + 39 * kEvents, kItems / 4 + 8 * kEvents + 20856},
        {"statistics", savewriter::kStatistics, [] { return std::make_unique<gaSaveGameChunkStats>(); }, 3603, 2874},
        {"highscores", savewriter::kHighScores, [] { return std::make_unique<gaSaveGameChunkHighScores>(); }, 54768,
         6848},
    };
}

// The buffer is cut to the byte length gaEncodeChunk returns, so a chunk that overruns gives an
// empty vector.
std::vector<uint8_t> encode(gaSaveGameChunk& chunk) {
    std::vector<uint8_t> buffer;
    uint32_t length = gaEncodeChunk(chunk, buffer);
    buffer.resize(length);
    return buffer;
}

TEST(SaveChunks, ResetEncodingMatchesTheIndependentWriterAtTheStatedSize) {
    for (const ChunkCase& c : chunkCases()) {
        auto chunk = c.make();
        EXPECT_EQ(chunk->getBufferSize(), c.bufferSize) << c.name;
        std::vector<uint8_t> bytes = encode(*chunk);
        // Bits are padded to whole bytes, so settings' 2691 bits take 337 bytes.
        EXPECT_EQ(bytes.size(), (c.encodedBits + 7) / 8) << c.name;
        // A default Profile with the same table sizes must encode byte for byte like a new chunk.
        savewriter::Profile defaults;
        defaults.itemCount = kItems;
        defaults.eventCount = kEvents;
        EXPECT_EQ(bytes, savewriter::encodeChunk(defaults, c.which)) << c.name;
    }
}

TEST(SaveChunks, ResetWriteReadGivesBackTheResetValues) {
    for (const ChunkCase& c : chunkCases()) {
        auto written = c.make();
        std::vector<uint8_t> bytes = encode(*written);
        auto readBack = c.make();
        // dirty is raised first, so the check below shows that decoding clears it.
        readBack->dirty = 1;
        uint32_t length = 0;
        ASSERT_TRUE(gaDecodeChunk(*readBack, bytes.data(), static_cast<uint32_t>(bytes.size()), &length)) << c.name;
        // The reported length is the encoded length, not anything larger.
        EXPECT_EQ(length, bytes.size()) << c.name;
        EXPECT_FALSE(readBack->dirty) << c.name;
        EXPECT_FALSE(readBack->damaged) << c.name;
        // Re-encoding what was read must reproduce the bytes, so every field survives the round
        // trip.
        EXPECT_EQ(encode(*readBack), bytes) << c.name;
    }
    gaSaveGameChunkSettings settings;
    auto bytes = encode(settings);
    gaSaveGameChunkSettings back;
    // These differ from the reset values, so the checks below show that decoding overwrites fields
    // instead of leaving them.
    back.reservedIndex = 3;
    back.keyBindings[0] = 1;
    ASSERT_TRUE(gaDecodeChunk(back, bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(back.reservedIndex, -1);
    EXPECT_EQ(back.keyBindings[0], 256);
    EXPECT_EQ(back.musicVolume, 10);
    EXPECT_FLOAT_EQ(back.voiceVolumeScale, 1.0f);
}

TEST(SaveChunks, EncodingIsRepeatableAndTrailingBytesDoNotCount) {
    for (const ChunkCase& c : chunkCases()) {
        auto chunk = c.make();
        std::vector<uint8_t> first = encode(*chunk);
        EXPECT_EQ(encode(*chunk), first) << c.name;
        // The encoding is followed by 0xA5 filler up to the full buffer size, and decoding must
        // ignore everything past its own length.
        std::vector<uint8_t> region(c.bufferSize, 0xA5);
        std::memcpy(region.data(), first.data(), first.size());
        auto back = c.make();
        EXPECT_TRUE(gaDecodeChunk(*back, region.data(), static_cast<uint32_t>(region.size()))) << c.name;
    }
}

TEST(SaveChunks, OneFlippedBitMakesTheChunkDamaged) {
    for (const ChunkCase& c : chunkCases()) {
        auto chunk = c.make();
        std::vector<uint8_t> good = encode(*chunk);
        // The version, a field early and late, the check value.
        for (uint32_t bit : {0u, 2u, 17u, c.encodedBits / 2, c.encodedBits - 33, c.encodedBits - 20, c.encodedBits - 1}) {
            std::vector<uint8_t> bad = good;
            // Flips bit bit % 8 of byte bit / 8, matching the stream's low-bit-first order.
            bad[bit / 8] = static_cast<uint8_t>(bad[bit / 8] ^ (1u << (bit % 8)));
            auto back = c.make();
            EXPECT_FALSE(gaDecodeChunk(*back, bad.data(), static_cast<uint32_t>(bad.size()))) << c.name << " bit " << bit;
            EXPECT_TRUE(back->damaged) << c.name;
        }
        // A cut encoding reads zeros past the cut and fails as well.
        auto cut = c.make();
        EXPECT_FALSE(gaDecodeChunk(*cut, good.data(), static_cast<uint32_t>(good.size() - 3))) << c.name;
    }
}

TEST(SaveChunks, AllZeroRegionIsDamaged) {
    for (const ChunkCase& c : chunkCases()) {
        std::vector<uint8_t> zeros(c.bufferSize, 0);
        auto chunk = c.make();
        EXPECT_FALSE(gaDecodeChunk(*chunk, zeros.data(), c.bufferSize)) << c.name;
    }
}

// ---- Settings

TEST(SaveChunkSettings, ReservedIndexMinusOneIsStoredAsSeven) {
    gaSaveGameChunkSettings s;
    auto bytes = encode(s);
    // Version 16, flag 1, stamp 32: the index takes stream bits 49..51.
    uint32_t bits = (bytes[6] >> 1) & 7u;
    // reservedIndex resets to -1, which a three-bit field holds as 7. The round trip in the test
    // above shows that 7 reads back as -1.
    EXPECT_EQ(bits, 7u);
    // A value inside the range is stored as itself and reads back unchanged.
    s.reservedIndex = 5;
    bytes = encode(s);
    EXPECT_EQ((bytes[6] >> 1) & 7u, 5u);
    gaSaveGameChunkSettings back;
    ASSERT_TRUE(gaDecodeChunk(back, bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(back.reservedIndex, 5);
}

TEST(SaveChunkSettings, VolumeScales) {
    struct Case {
        uint8_t volume;
        float scale;
    } cases[] = {{0, 0.0f}, {7, 0.7f}, {10, 1.0f}, {15, 1.5f}};
    // Each scale is the volume divided by 10, so 7 gives 0.7 and 15 gives 1.5. voiceVolumeScale
    // does not follow these two volumes and stays 1.0.
    for (const Case& c : cases) {
        gaSaveGameChunkSettings s;
        s.musicVolume = c.volume;
        s.effectsVolume = c.volume;
        auto bytes = encode(s);
        gaSaveGameChunkSettings back;
        ASSERT_TRUE(gaDecodeChunk(back, bytes.data(), static_cast<uint32_t>(bytes.size())));
        EXPECT_FLOAT_EQ(back.musicVolumeScale, c.scale);
        EXPECT_FLOAT_EQ(back.effectsVolumeScale, c.scale);
        EXPECT_FLOAT_EQ(back.voiceVolumeScale, 1.0f);
    }
}

TEST(SaveChunkSettings, CopyKeepsTheDestinationsKeysStampAndFlagB) {
    gaSaveGameChunkSettings from, to;
    from.keyBindings[3] = 99;
    from.creationStamp = 1234;
    from.reservedFlagB = 0;
    from.musicVolume = 3;
    from.musicVolumeScale = 0.3f;
    from.livery[2][4] = 3;
    from.cameraMode = 2;
    to.keyBindings[3] = 77;
    to.creationStamp = 55;
    to.dirty = 0;
    // copyTo carries volumes, scales, livery and camera mode. It keeps the destination's key
    // bindings, creation stamp and reservedFlagB, and marks the destination dirty.
    from.copyTo(&to);
    EXPECT_EQ(to.keyBindings[3], 77);
    EXPECT_EQ(to.creationStamp, 55u);
    // The source's 0 is not copied, so the destination keeps its own 1.
    EXPECT_EQ(to.reservedFlagB, 1);
    EXPECT_EQ(to.musicVolume, 3);
    EXPECT_FLOAT_EQ(to.musicVolumeScale, 0.3f);
    EXPECT_EQ(to.livery[2][4], 3);
    EXPECT_EQ(to.cameraMode, 2);
    EXPECT_TRUE(to.dirty);
    // A null destination is ignored, and so is a chunk of another type, which stays clean.
    from.copyTo(nullptr);
    gaSaveGameChunkStats other;
    other.dirty = 0;
    from.copyTo(&other);
    EXPECT_FALSE(other.dirty);
}

TEST(SaveChunkSettings, ResetKeepsTheCreationStamp) {
    gaSaveGameChunkSettings s;
    s.creationStamp = 9;
    s.cameraMode = 2;
    s.dirty = 0;
    // reset restores defaults such as cameraMode 0 and marks dirty, but leaves creationStamp as it
    // was.
    s.reset();
    EXPECT_EQ(s.creationStamp, 9u);
    EXPECT_EQ(s.cameraMode, 0);
    EXPECT_TRUE(s.dirty);
}

TEST(SaveChunkSettings, OutOfRangeIndexFieldsTakeTheirResetValues) {
    struct Case {
        const char* field;
        uint32_t value;
        std::function<bool(const gaSaveGameChunkSettings&)> repaired;
    } cases[] = {
        {"settings.cameraMode", 3, [](auto& s) { return s.cameraMode == 0; }},
        {"settings.keyBindings[4]", 261, [](auto& s) { return s.keyBindings[4] == 84; }},
        {"settings.keyBindings[5]", 0xFFFFFFFFu, [](auto& s) { return s.keyBindings[5] == 82; }},
        {"settings.livery[0][1]", 7, [](auto& s) { return s.livery[0][1] == 0; }},
        {"settings.livery[3][5]", 4, [](auto& s) { return s.livery[3][5] == 0; }},
        {"settings.paintColour[1][1]", 6, [](auto& s) { return s.paintColour[1][1] == 0; }},
        {"settings.chosenVehicle[2]", 6, [](auto& s) { return s.chosenVehicle[2] == 0; }},
        {"settings.controllerConfig", 2, [](auto& s) { return s.controllerConfig == 0; }},
    };
    // Each case writes one out-of-range value with savewriter. The chunk still decodes, puts that
    // field back to its reset value and is left dirty.
    for (const Case& c : cases) {
        // Reset values differ by field: keyBindings[4] goes back to 84 and keyBindings[5] to 82,
        // while the camera, livery, paint, vehicle and controller fields go back to 0.
        savewriter::Profile p;
        p.values[c.field] = c.value;
        auto bytes = savewriter::encodeChunk(p, savewriter::kSettings);
        gaSaveGameChunkSettings s;
        EXPECT_TRUE(gaDecodeChunk(s, bytes.data(), static_cast<uint32_t>(bytes.size()))) << c.field;
        EXPECT_TRUE(c.repaired(s)) << c.field;
        EXPECT_TRUE(s.dirty) << c.field;
    }
    // Values at the top of each range are kept, and the chunk is clean.
    savewriter::Profile p;
    // These are the largest values kept: cameraMode up to 2, keyBindings up to 260, livery up to
    // 3, paintColour and chosenVehicle up to 5, and controllerConfig up to 1.
    p.values["settings.cameraMode"] = 2;
    p.values["settings.keyBindings[4]"] = 260;
    p.values["settings.livery[0][1]"] = 3;
    p.values["settings.paintColour[0][1]"] = 5;
    p.values["settings.chosenVehicle[0]"] = 5;
    p.values["settings.controllerConfig"] = 1;
    // musicVolume is not range-checked on read: 200 decodes clean and gives a scale of 20.
    p.values["settings.musicVolume"] = 200;
    auto bytes = savewriter::encodeChunk(p, savewriter::kSettings);
    gaSaveGameChunkSettings s;
    ASSERT_TRUE(gaDecodeChunk(s, bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_FALSE(s.dirty);
    EXPECT_EQ(s.cameraMode, 2);
    EXPECT_EQ(s.keyBindings[4], 260);
    EXPECT_EQ(s.livery[0][1], 3);
    EXPECT_EQ(s.paintColour[0][1], 5);
    EXPECT_EQ(s.chosenVehicle[0], 5);
    EXPECT_EQ(s.controllerConfig, 1);
    EXPECT_FLOAT_EQ(s.musicVolumeScale, 20.0f);
}

// ---- Progression

uint32_t referenceFnv(const std::string& text) {
    // 32-bit FNV-1a with its usual offset basis and prime, except that each char is sign-extended
    // before the XOR, so 0xE9 goes in as 0xFFFFFFE9.
    uint32_t h = 2166136261u;
    for (char ch : text) {
        h ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(ch)));
        h *= 16777619u;
    }
    return h;
}

TEST(SaveChunkProgression, HashWidensBytesAsSigned) {
    const std::string text = "tok\xE9n\xFF";
    // The text holds bytes above 0x7F, where signed and unsigned widening give different hashes.
    EXPECT_EQ(gaSaveGameChunkProgression::hashName(text.c_str()), referenceFnv(text));
    uint32_t unsignedHash = 2166136261u;
    for (unsigned char ch : text) unsignedHash = (unsignedHash ^ ch) * 16777619u;
    EXPECT_NE(gaSaveGameChunkProgression::hashName(text.c_str()), unsignedHash);
}

TEST(SaveChunkProgression, PickupNamesAreLowerCasedInPlace) {
    gaSaveGameChunkProgression p(0, 0);
    // A writable array, because findTokenPickup lower-cases the caller's name in place, 0xC9 to
    // 0xE9 included, before hashing.
    char name[] = "Token_\xC9X";
    auto* record = p.findTokenPickup(name, 1, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(name, "token_\xE9x");
    EXPECT_EQ(record->nameHash, referenceFnv("token_\xE9x"));
    char same[] = "TOKEN_\xE9x";
    // Lookup goes by the hash of the lowered name, so another casing finds the same record and
    // adds none.
    EXPECT_EQ(p.findTokenPickup(same, 1, 0), record);
    EXPECT_EQ(p.pickupCount[1], 1u);
}

TEST(SaveChunkProgression, FullListGivesNoneAndStaysDirty) {
    gaSaveGameChunkProgression p(0, 0);
    // Each list holds at most 650 pickups, filled in call order.
    for (int i = 0; i < 650; ++i) {
        std::string n = "pickup" + std::to_string(i);
        ASSERT_NE(p.findTokenPickup(n.data(), 2, 0), nullptr) << i;
    }
    EXPECT_EQ(p.pickupCount[2], 650u);
    p.dirty = 0;
    char extra[] = "pickup650";
    // A new name in a full list gets nullptr. The count stays at 650 and the chunk is still marked
    // dirty.
    EXPECT_EQ(p.findTokenPickup(extra, 2, 0), nullptr);
    EXPECT_EQ(p.pickupCount[2], 650u);
    EXPECT_TRUE(p.dirty);
    EXPECT_FALSE(p.isTokenPickupCollected(0, 2, extra));
    // Names already in the full list are still found.
    char first[] = "pickup0";
    EXPECT_EQ(p.findTokenPickup(first, 2, 0), &p.pickups[2][0]);
    char last[] = "pickup649";
    EXPECT_EQ(p.findTokenPickup(last, 2, 0), &p.pickups[2][649]);
    // Another list is not affected, nor is a list index out of range.
    EXPECT_NE(p.findTokenPickup(extra, 3, 0), nullptr);
    EXPECT_EQ(p.findTokenPickup(extra, 4, 0), nullptr);
    EXPECT_EQ(p.findTokenPickup(extra, -1, 0), nullptr);
}

TEST(SaveChunkProgression, CollectingCountsTokensAndUniversalPickupsApart) {
    gaSaveGameChunkProgression p(0, 0);
    EXPECT_EQ(p.countCollectedTokens(), 0u);
    char a[] = "a", b[] = "b", u[] = "u", unknown[] = "zz";
    p.findTokenPickup(a, 0, 1);
    p.findTokenPickup(a, 0, 1);
    EXPECT_EQ(p.pickupCount[0], 1u);
    p.findTokenPickup(b, 3, 2);
    p.findTokenPickup(u, 1, 4);
    // These counters are globals rather than chunk fields, so they are cleared before counting.
    collectedSeenCount = collectedSeenUniversalCount = 0;
    p.dirty = 0;
    // A name never registered is not collected and leaves the chunk clean.
    p.collectTokenPickup(unknown, 0);
    EXPECT_FALSE(p.dirty);
    p.collectTokenPickup(a, 0);
    p.collectTokenPickup(u, 1);
    EXPECT_TRUE(p.dirty);
    // a and u land in different counts: one token and one universal pickup.
    EXPECT_EQ(p.countCollectedTokens(), 1u);
    EXPECT_EQ(p.countCollectedUniversalPickups(), 1u);
    EXPECT_EQ(collectedSeenCount, 1u);
    EXPECT_EQ(collectedSeenUniversalCount, 1u);
    EXPECT_TRUE(p.isTokenPickupCollected(1, 0, a));
    EXPECT_FALSE(p.isTokenPickupCollected(2, 3, b));
    // Queries can raise collectedSeenCount too: it goes from 1 to 2 across these two.
    EXPECT_EQ(collectedSeenCount, 2u);
    // reset also zeroes the global seen count along with the chunk's collected state.
    p.reset();
    EXPECT_EQ(collectedSeenCount, 0u);
    EXPECT_EQ(p.countCollectedTokens(), 0u);
}

TEST(SaveChunkProgression, TutorialIndexNineteenOnlyMarksDirty) {
    gaSaveGameChunkProgression p(0, 0);
    p.dirty = 0;
    // Index 19 sets no flag, yet dirty is still raised.
    p.setTutorialSeen(19);
    EXPECT_TRUE(p.dirty);
    for (uint8_t f : p.tutorialSeen) EXPECT_EQ(f, 0);
    p.setTutorialSeen(18);
    EXPECT_EQ(p.tutorialSeen[18], 1);
}

TEST(SaveChunkProgression, CopyLeavesStageLinesWithTheDestination) {
    gaSaveGameChunkProgression from(3, 2), to(3, 2);
    from.stageLinePlayed[1] = 1;
    from.voiceLinePlayed[5] = 1;
    from.itemStates[2].locked = 0;
    from.eventRecords[1].setGrade(4);
    from.eventRecords[1].bestValue = 2.5f;
    to.stageLinePlayed[3] = 1;
    to.dirty = 0;
    // copyTo carries voice lines, item states and event records, but stageLinePlayed stays as the
    // destination had it.
    from.copyTo(&to);
    EXPECT_EQ(to.stageLinePlayed[1], 0);
    EXPECT_EQ(to.stageLinePlayed[3], 1);
    EXPECT_EQ(to.voiceLinePlayed[5], 1);
    EXPECT_EQ(to.itemStates[2].locked, 0);
    EXPECT_EQ(to.eventRecords[1].grade(), 4u);
    EXPECT_FLOAT_EQ(to.eventRecords[1].bestValue, 2.5f);
    EXPECT_TRUE(to.dirty);
}

TEST(SaveChunkProgression, ReadKeepsBitSevenOfTheStateByte) {
    gaSaveGameChunkProgression p(0, 2);
    p.eventRecords[1].setState(1);
    p.eventRecords[1].setGrade(3);
    auto bytes = encode(p);
    gaSaveGameChunkProgression back(0, 2);
    back.eventRecords[1].stateByte = 0x80;
    ASSERT_TRUE(gaDecodeChunk(back, bytes.data(), static_cast<uint32_t>(bytes.size())));
    // The read fills 0x31 from state 1 and grade 3, and keeps bit 7, which the destination already
    // had.
    EXPECT_EQ(back.eventRecords[1].stateByte, 0x80 | 0x31);
}

TEST(SaveChunkProgression, OtherTableSizesAndHostileCountsAreDamaged) {
    savewriter::Profile p;
    p.itemCount = kItems;
    p.eventCount = kEvents + 1;
    auto bytes = savewriter::encodeChunk(p, savewriter::kProgression);
    gaSaveGameChunkProgression chunk(kItems, kEvents);
    // A file written for one more event than the chunk expects is rejected.
    EXPECT_FALSE(gaDecodeChunk(chunk, bytes.data(), static_cast<uint32_t>(bytes.size())));

    // A pickup count above the 650 capacity fails, including the largest 32-bit value.
    for (uint32_t count : {651u, 0xFFFFFFFFu}) {
        savewriter::Profile h;
        h.itemCount = kItems;
        h.eventCount = kEvents;
        h.values["progression.pickupCount[2]"] = count;
        auto hostile = savewriter::encodeChunk(h, savewriter::kProgression);
        gaSaveGameChunkProgression c(kItems, kEvents);
        EXPECT_FALSE(gaDecodeChunk(c, hostile.data(), static_cast<uint32_t>(hostile.size()))) << count;
    }
    savewriter::Profile full;
    full.itemCount = kItems;
    full.eventCount = kEvents;
    // Exactly 650 is accepted.
    full.values["progression.pickupCount[2]"] = 650;
    auto ok = savewriter::encodeChunk(full, savewriter::kProgression);
    gaSaveGameChunkProgression c(kItems, kEvents);
    EXPECT_TRUE(gaDecodeChunk(c, ok.data(), static_cast<uint32_t>(ok.size())));
}

// ---- Statistics

TEST(SaveChunkStats, CountersAreStoredTruncatedAndClamped) {
    struct Case {
        float value;
        float back;
    } cases[] = {{12.75f, 12.0f}, {0.99f, 0.0f}, {-5.0f, 0.0f}, {NAN, 0.0f}, {5e9f, 4294967295.0f}, {INFINITY, 4294967295.0f}};
    for (const Case& c : cases) {
        gaSaveGameChunkStats s;
        // Counters are floats in memory but come back as whole numbers from 0 to 4294967295.
        // Fractions are cut toward zero, negatives and NaN become 0, and larger values and
        // infinity clamp to the top.
        s.counters[gaSaveGameChunkStats::STAT_TokensSpent].value = c.value;
        auto bytes = encode(s);
        gaSaveGameChunkStats back;
        ASSERT_TRUE(gaDecodeChunk(back, bytes.data(), static_cast<uint32_t>(bytes.size())));
        EXPECT_FLOAT_EQ(back.counters[gaSaveGameChunkStats::STAT_TokensSpent].value, c.back) << c.value;
    }
}

TEST(SaveChunkStats, StatNames) {
    // Indices 0 to 22 have names; 23 and -1 fall back to the name at index 0.
    EXPECT_STREQ(gaSaveGameChunkStats::getStatName(0), "STAT_TotalTime");
    EXPECT_STREQ(gaSaveGameChunkStats::getStatName(4), "STAT_FavChallange");
    EXPECT_STREQ(gaSaveGameChunkStats::getStatName(22), "STAT_SpecialsUsed");
    EXPECT_STREQ(gaSaveGameChunkStats::getStatName(23), "STAT_TotalTime");
    EXPECT_STREQ(gaSaveGameChunkStats::getStatName(-1), "STAT_TotalTime");
}

TEST(SaveChunkStats, FavouriteTakesTheLowerIndexOnATie) {
    gaSaveGameChunkStats s;
    // With no uses recorded, every id gives -1, including 0 and 6.
    for (int id : {2, 3, 4, 5, 0, 6}) EXPECT_FLOAT_EQ(s.getFavourite(id), -1.0f) << id;
    s.vehicleUse[7] = 4;
    s.vehicleUse[3] = 4;
    s.vehicleUse[29] = 2;
    // Ids 3, 5, 2 and 4 read the vehicle, trick, driver and challenge counts. Vehicles 3 and 7 tie
    // at 4 uses, the lower index 3 wins, and 29 has fewer.
    EXPECT_FLOAT_EQ(s.getFavourite(3), 3.0f);
    s.trickUse[106] = 1;
    EXPECT_FLOAT_EQ(s.getFavourite(5), 106.0f);
    s.driverUse[0] = 1;
    EXPECT_FLOAT_EQ(s.getFavourite(2), 0.0f);
    s.challengeUse[31] = 9;
    EXPECT_FLOAT_EQ(s.getFavourite(4), 31.0f);
}

TEST(SaveChunkStats, VehicleIndexInItsColoursRow) {
    const struct {
        const char* name;
        int32_t slot;
    } cases[] = {{"quontel", 0}, {"QWV", 5}, {"kelvo", 2}, {"grumbo", 1}, {"Grumbo", 1},
                 {"vorgatr", 5},  {"nosuch", 0}, {"", 0}, {nullptr, 0}};
    // Matching ignores case. Unknown names, the empty string and null all give 0, the same as the
    // first vehicle.
    for (const auto& c : cases)
        EXPECT_EQ(c.slot, gaSaveGameChunkStats::findVehicleIndex(c.name)) << (c.name ? c.name : "null");
}

TEST(SaveChunkStats, CopyCarriesAllButTheSyncFlag) {
    gaSaveGameChunkStats from, to;
    from.counters[3].value = 8.0f;
    from.achievementEarned[49] = 1;
    from.trickUse[100] = 3;
    from.achievementsUnseen = 1;
    from.achievementsSynced = 1;
    to.dirty = 0;
    // Everything but the sync flag comes across: achievementsSynced reads 0 though the source
    // holds 1, and the destination is dirty.
    from.copyTo(&to);
    EXPECT_FLOAT_EQ(to.counters[3].value, 8.0f);
    EXPECT_EQ(to.achievementEarned[49], 1);
    EXPECT_EQ(to.trickUse[100], 3);
    EXPECT_EQ(to.achievementsUnseen, 1);
    EXPECT_EQ(to.achievementsSynced, 0);
    EXPECT_TRUE(to.dirty);
}

// ---- High scores

TEST(SaveChunkHighScores, EqualScoreGoesFirstInBothDirections) {
    for (bool lower : {false, true}) {
        gaSaveGameChunkHighScores h;
        // Arguments are slot, score, secondary value, the ranking direction and tag. With lower
        // set, smaller scores rank first.
        h.insertScore(5, 50.0f, 1.0f, lower, 1);
        // A score equal to one already kept goes in front of it, so tag 2 ends up first.
        h.insertScore(5, 50.0f, 2.0f, lower, 2);
        EXPECT_EQ(h.entries[5][0].tag, 2) << lower;
        EXPECT_EQ(h.entries[5][1].tag, 1) << lower;
        EXPECT_FLOAT_EQ(h.entries[5][0].secondary, 2.0f);
        h.insertScore(5, lower ? 40.0f : 60.0f, 0.0f, lower, 3);
        EXPECT_EQ(h.entries[5][0].tag, 3) << lower;
        // The worst score goes after the three earlier ones at index 3, and the unused index 4
        // still holds -1.
        h.insertScore(5, lower ? 70.0f : 30.0f, 0.0f, lower, 4);
        EXPECT_EQ(h.entries[5][3].tag, 4) << lower;
        EXPECT_FLOAT_EQ(h.entries[5][4].score, -1.0f);
    }
}

TEST(SaveChunkHighScores, FullTableOfBetterScoresStaysClean) {
    gaSaveGameChunkHighScores h;
    // A slot keeps ten entries, here 100 down to 91.
    for (int k = 0; k < 10; ++k) h.insertScore(75, 100.0f - k, 0.0f, false, static_cast<uint8_t>(k));
    EXPECT_FLOAT_EQ(h.entries[75][9].score, 91.0f);
    h.dirty = 0;
    // 90 is worse than the last kept score of 91, so nothing changes and the chunk stays clean.
    h.insertScore(75, 90.0f, 0.0f, false, 99);
    EXPECT_FALSE(h.dirty);
    EXPECT_FLOAT_EQ(h.entries[75][9].score, 91.0f);
    // 95.5 lands after 100 to 96 at index 5. This pushes 91 out, so 92 is now last.
    h.insertScore(75, 95.5f, 0.0f, false, 42);
    EXPECT_TRUE(h.dirty);
    EXPECT_EQ(h.entries[75][5].tag, 42);
    EXPECT_FLOAT_EQ(h.entries[75][9].score, 92.0f);
}

TEST(SaveChunkHighScores, SlotsOutsideTheTableAreIgnored) {
    gaSaveGameChunkHighScores h;
    h.dirty = 0;
    // Slots run 0 to 75; 76 and -1 are dropped without marking dirty.
    h.insertScore(76, 1.0f, 0.0f, false, 1);
    h.insertScore(-1, 1.0f, 0.0f, false, 1);
    EXPECT_FALSE(h.dirty);
}

// ---- Fixtures of the independent writer

TEST(SaveChunks, WriterFixturesDecodeAsExpected) {
    auto fixtures = savewriter::makeFixtures(kItems, kEvents);
    // The layout gives each chunk's byte offset and the total file size for these table sizes.
    savewriter::Layout l = savewriter::layoutFor(kItems, kEvents);
    auto decodeAll = [&](const std::vector<uint8_t>& file, std::vector<bool>& good) {
        gaSaveGameChunkSettings s;
        gaSaveGameChunkProgression p(kItems, kEvents);
        gaSaveGameChunkStats st;
        gaSaveGameChunkHighScores h;
        gaSaveGameChunk* chunks[4] = {&s, &p, &st, &h};
        good.clear();
        for (int c = 0; c < 4; ++c) {
            uint32_t off = l.offset[c];
            // Each chunk gets every byte from its offset to the end of the file, which works
            // because bytes after an encoding do not count. An offset at or past the end gives
            // zero bytes.
            uint32_t avail = off < file.size() ? static_cast<uint32_t>(file.size() - off) : 0;
            good.push_back(gaDecodeChunk(*chunks[c], file.data() + (avail ? off : 0), avail));
        }
        // Returns one decoded field per chunk, so the good file can be checked by value.
        return std::make_tuple(s.cameraMode, p.itemStates[0].locked, st.counters[6].value, h.entries[3][0].score);
    };
    std::vector<bool> good;
    auto [camera, locked, tokens, score] = decodeAll(fixtures["good"], good);
    EXPECT_EQ(good, std::vector<bool>({true, true, true, true}));
    EXPECT_EQ(camera, 2);
    EXPECT_EQ(locked, 0);
    EXPECT_FLOAT_EQ(tokens, 12.0f);
    EXPECT_FLOAT_EQ(score, 100.0f);
    EXPECT_EQ(fixtures["good"].size(), l.fileSize);

    struct Case {
        const char* name;
        std::vector<bool> good;
    } cases[] = {
        {"version_settings", {false, true, true, true}},
        {"version_progression", {true, false, true, true}},
        {"flipped_statistics", {true, true, false, true}},
        {"flipped_highscores", {true, true, true, false}},
        {"other_items", {true, false, true, true}},
        {"other_events", {true, false, false, false}},
        {"short", {true, true, true, false}},
        {"oversized", {true, true, true, true}},
        {"zeros", {false, false, false, false}},
        {"hostile_pickups", {true, false, true, true}},
        {"hostile_settings", {true, true, true, true}},
    };
    // Most damage fails only the chunk it touches. other_events also fails every later chunk, and
    // hostile_settings passes because settings repairs out-of-range values instead of rejecting
    // them.
    for (const Case& c : cases) {
        ASSERT_TRUE(fixtures.count(c.name)) << c.name;
        decodeAll(fixtures[c.name], good);
        EXPECT_EQ(good, c.good) << c.name;
    }
    // dumpFile prints one line per field and a check verdict per chunk.
    std::string dump = savewriter::dumpFile(fixtures["good"], kItems, kEvents);
    EXPECT_NE(dump.find("settings.cameraMode 2"), std::string::npos);
    EXPECT_NE(dump.find("highscores.check good"), std::string::npos);
}

TEST(SaveWriter, TextDescriptionWithDamage) {
    std::vector<uint8_t> file;
    std::string error;
    // Lines are a field name and a value, with # starting a comment. items and events set the
    // table sizes, and the flip line damages statistics, so its check shows bad.
    ASSERT_TRUE(savewriter::writeFromText("items 4\nevents 2\nsettings.cameraMode 1 # chosen\n"
                                          "progression.events[1].bestValue 2.5\nflip statistics 3\n",
                                          file, error))
        << error;
    std::string dump = savewriter::dumpFile(file, 4, 2);
    EXPECT_NE(dump.find("settings.cameraMode 1"), std::string::npos);
    // The dump prints a float field as its raw 32-bit pattern: 2.5 is 0x40200000, or 1075838976.
    EXPECT_NE(dump.find("progression.events[1].bestValue 1075838976"), std::string::npos);
    EXPECT_NE(dump.find("statistics.check bad"), std::string::npos);
    // An unknown field name and a non-numeric value are both rejected, and the error names the
    // field.
    EXPECT_FALSE(savewriter::writeFromText("settings.noSuchField 1\n", file, error));
    EXPECT_NE(error.find("noSuchField"), std::string::npos);
    EXPECT_FALSE(savewriter::writeFromText("settings.cameraMode x\n", file, error));
}

}  // namespace
