#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/math/checkvalue.h"
#include "game/save/savegame.h"
#include "support/memorysavedevice.h"
#include "tools/savewriter.h"

namespace {

constexpr uint32_t kGameItems = 9;
constexpr uint32_t kGameEvents = 6;

class SaveGameTest : public ::testing::Test {
protected:
    memorySaveDevice device;
};

TEST_F(SaveGameTest, LayoutFollowsTheTableSizes) {
    struct Case {
        uint32_t items, events;
    } cases[] = {{0, 0}, {kGameItems, kGameEvents}, {130, 72}, {3, 1}};
    for (const Case& c : cases) {
        gaSaveGame save(c.items, c.events);
        uint32_t progression = c.items / 4 + 8 * c.events + 20856;
        uint32_t region = (progression + 31) / 32 * 32;
        EXPECT_EQ(save.fileCount, 1);
        EXPECT_STREQ(save.getFileName(0), "save.bin");
        EXPECT_EQ(save.slots[0].fileOffset, 0u);
        EXPECT_EQ(save.slots[1].fileOffset, 448u);
        EXPECT_EQ(save.slots[2].fileOffset, 448u + region);
        EXPECT_EQ(save.slots[3].fileOffset, 448u + region + 2880u);
        EXPECT_EQ(save.getFileSize("SAVE.BIN"), 448u + region + 2880u + 6848u);
        EXPECT_EQ(savewriter::layoutFor(c.items, c.events).fileSize, save.getFileSize("save.bin"));
        for (const auto& slot : save.slots) EXPECT_EQ(slot.fileIndex, 0);
    }
    EXPECT_GE(device.initialisations, 1);
}

TEST_F(SaveGameTest, SavingWithNothingDirtyOpensNoFile) {
    gaSaveGame save(kGameItems, kGameEvents);
    ASSERT_TRUE(device.create("save.bin", save.getFileSize("save.bin")));
    ASSERT_TRUE(save.save());
    EXPECT_FALSE(save.isDirty());
    int opens = device.opens;
    EXPECT_TRUE(save.save());
    EXPECT_EQ(device.opens, opens);

    save.stats.dirty = 1;
    save.savingSuspended = 1;
    EXPECT_FALSE(save.isDirty());
    EXPECT_TRUE(save.save());
    EXPECT_EQ(device.opens, opens);
    EXPECT_TRUE(save.stats.dirty);
    save.savingSuspended = 0;
    EXPECT_TRUE(save.isDirty());
}

TEST_F(SaveGameTest, SaveAndLoadRoundTrip) {
    gaSaveGame save(kGameItems, kGameEvents);
    ASSERT_TRUE(device.create("save.bin", save.getFileSize("save.bin")));
    save.settings.cameraMode = 2;
    save.progression->itemStates[4].locked = 0;
    save.progression->eventRecords[5].setGrade(3);
    save.stats.counters[6].value = 12.0f;
    save.highScores.insertScore(2, 10.0f, 1.0f, false, 1);
    ASSERT_TRUE(save.save());
    EXPECT_EQ(device.files["save.bin"], [&] {
        // The file the independent writer makes for the same profile.
        savewriter::Profile p;
        p.itemCount = kGameItems;
        p.eventCount = kGameEvents;
        p.values["settings.cameraMode"] = 2;
        p.values["progression.items[4].locked"] = 0;
        p.values["progression.events[5].grade"] = 3;
        p.values["statistics.counters[6]"] = 12;
        p.values["highscores.entries[2][0].score"] = 0x41200000u;
        p.values["highscores.entries[2][0].tag"] = 1;
        p.values["highscores.entries[2][0].secondary"] = 0x3F800000u;
        std::vector<uint8_t> bytes;
        savewriter::encodeFile(p, bytes);
        return bytes;
    }());

    gaSaveGame other(kGameItems, kGameEvents);
    EXPECT_TRUE(other.load());
    EXPECT_FALSE(other.damaged);
    EXPECT_FALSE(other.isDirty());
    EXPECT_EQ(other.settings.cameraMode, 2);
    EXPECT_EQ(other.progression->itemStates[4].locked, 0);
    EXPECT_EQ(other.progression->eventRecords[5].grade(), 3u);
    EXPECT_FLOAT_EQ(other.stats.counters[6].value, 12.0f);
    EXPECT_EQ(other.slots[0].encodedSize, 337u);
}

TEST_F(SaveGameTest, OneBadChunkResetsAllFour) {
    auto fixtures = savewriter::makeFixtures(kGameItems, kGameEvents);
    for (const char* name : {"flipped_statistics", "version_settings", "other_events", "other_items", "short",
                             "oversized", "zeros", "hostile_pickups"}) {
        device.files["save.bin"] = fixtures[name];
        gaSaveGame save(kGameItems, kGameEvents);
        save.settings.dirty = save.progression->dirty = save.stats.dirty = save.highScores.dirty = 0;
        save.settings.cameraMode = 1;
        EXPECT_FALSE(save.load()) << name;
        EXPECT_TRUE(save.damaged) << name;
        EXPECT_EQ(save.settings.cameraMode, 0) << name;
        EXPECT_EQ(save.progression->itemStates[0].locked, 1) << name;
        EXPECT_FLOAT_EQ(save.stats.counters[6].value, 0.0f) << name;
        EXPECT_FLOAT_EQ(save.highScores.entries[3][0].score, -1.0f) << name;
        EXPECT_TRUE(save.settings.dirty && save.progression->dirty && save.stats.dirty && save.highScores.dirty) << name;
        // The next save writes a complete, good file at the layout's size.
        ASSERT_TRUE(save.save()) << name;
        EXPECT_EQ(device.files["save.bin"].size(), save.getFileSize("save.bin")) << name;
        gaSaveGame again(kGameItems, kGameEvents);
        EXPECT_TRUE(again.load()) << name;
    }
    device.files["save.bin"] = fixtures["good"];
    gaSaveGame good(kGameItems, kGameEvents);
    EXPECT_TRUE(good.load());
    EXPECT_EQ(good.settings.cameraMode, 2);
    // Hostile settings under a valid check load good, repaired and dirty.
    device.files["save.bin"] = fixtures["hostile_settings"];
    gaSaveGame hostile(kGameItems, kGameEvents);
    EXPECT_TRUE(hostile.load());
    EXPECT_EQ(hostile.settings.cameraMode, 0);
    EXPECT_EQ(hostile.settings.keyBindings[4], 84);
    EXPECT_EQ(hostile.settings.livery[0][1], 0);
    EXPECT_TRUE(hostile.settings.dirty);
    EXPECT_FALSE(hostile.stats.dirty);
}

TEST_F(SaveGameTest, MissingFileTouchesNothing) {
    gaSaveGame save(kGameItems, kGameEvents);
    save.settings.cameraMode = 2;
    save.settings.dirty = 0;
    EXPECT_FALSE(save.load());
    EXPECT_TRUE(save.loaded);
    EXPECT_EQ(save.settings.cameraMode, 2);
    EXPECT_FALSE(save.settings.dirty);
    EXPECT_FALSE(save.damaged);
    // Saving without a file fails: the flow creates it first.
    save.settings.dirty = 1;
    EXPECT_FALSE(save.save());
    EXPECT_FALSE(device.exists("save.bin"));
}

TEST_F(SaveGameTest, FailedWritesKeepTheOldBytesAndTheDirtyFlags) {
    gaSaveGame save(kGameItems, kGameEvents);
    ASSERT_TRUE(device.create("save.bin", save.getFileSize("save.bin")));
    ASSERT_TRUE(save.save());
    std::vector<uint8_t> before = device.files["save.bin"];
    save.settings.musicVolume = 3;
    save.settings.dirty = 1;
    device.failWrite = true;
    EXPECT_FALSE(save.save());
    EXPECT_TRUE(save.settings.dirty);
    device.failWrite = false;
    device.failCommit = true;
    EXPECT_FALSE(save.save());
    EXPECT_TRUE(save.settings.dirty);
    EXPECT_EQ(device.files["save.bin"], before);
    device.failCommit = false;
    EXPECT_TRUE(save.save());
    EXPECT_FALSE(save.settings.dirty);
    EXPECT_NE(device.files["save.bin"], before);
}

TEST_F(SaveGameTest, BackupAndRestoreLeaveOutWhatCopyKeeps) {
    gaSaveGame save(kGameItems, kGameEvents);
    save.settings.musicVolume = 4;
    save.settings.keyBindings[0] = 70;
    save.progression->stageLinePlayed[2] = 0;
    save.progression->eventRecords[1].setGrade(2);
    save.stats.counters[1].value = 5.0f;
    save.highScores.insertScore(0, 3.0f, 0.0f, false, 0);
    save.backupCurrentProfile();

    save.settings.musicVolume = 9;
    save.settings.keyBindings[0] = 71;
    save.progression->stageLinePlayed[2] = 1;
    save.progression->eventRecords[1].setGrade(4);
    save.stats.counters[1].value = 50.0f;
    save.highScores.insertScore(0, 30.0f, 0.0f, false, 0);
    save.restoreFromBackup();

    EXPECT_EQ(save.settings.musicVolume, 4);
    EXPECT_EQ(save.settings.keyBindings[0], 71);
    EXPECT_EQ(save.progression->stageLinePlayed[2], 1);
    EXPECT_EQ(save.progression->eventRecords[1].grade(), 2u);
    EXPECT_FLOAT_EQ(save.stats.counters[1].value, 5.0f);
    EXPECT_FLOAT_EQ(save.highScores.entries[0][0].score, 3.0f);
    EXPECT_TRUE(save.isDirty());
}

TEST_F(SaveGameTest, TokenBalance) {
    gaSaveGame save(kGameItems, kGameEvents);
    for (int i = 0; i < 12; ++i) {
        std::string name = "t" + std::to_string(i);
        save.progression->findTokenPickup(name.data(), i % 4, 0);
        save.progression->collectTokenPickup(name.data(), i % 4);
    }
    save.stats.counters[gaSaveGameChunkStats::STAT_TokensSpent].value = 4.9f;
    EXPECT_EQ(save.getTokenBalance(save.progression.get()), 8);
    EXPECT_EQ(save.getTokenBalance(nullptr), -4);
    EXPECT_EQ(save.getOwnGhost(nullptr), nullptr);
}

// A ghost chunk whose tail the test fills; it is in no slot, so reading its
// tail opens no file.
class testGhostChunk : public gaSaveGameGhostChunk {
public:
    void reset() override { dirty = 1; }
    void read(gaSaveBitStream&) override {}
    void write(gaSaveBitStream&) override {}
    void copyTo(gaSaveGameChunk*) override {}
    uint32_t getBufferSize() const override { return 16; }
    uint32_t getTailSize() const override { return kTail; }
    static constexpr uint32_t kTail = 40;
};

// Check value, the covered word and `frames` frame bytes, as a ghost tail.
std::vector<uint8_t> ghostTail(uint32_t frames) {
    std::vector<uint8_t> covered(4 + frames);
    for (size_t i = 0; i < covered.size(); ++i) covered[i] = uint8_t(0x80 + i * 7);
    const uint32_t check = computeCheckValue(covered.data(), covered.size());
    std::vector<uint8_t> tail = {uint8_t(check), uint8_t(check >> 8), uint8_t(check >> 16), uint8_t(check >> 24)};
    tail.insert(tail.end(), covered.begin(), covered.end());
    return tail;
}

TEST_F(SaveGameTest, OwnGhostIsCheckedAgainstItsTail) {
    gaSaveGame save(kGameItems, kGameEvents);
    struct Case {
        const char* what;
        uint32_t frames;      // frame bytes written into the tail
        uint32_t length;      // length the chunk states
        int flipByte;         // byte of the tail to flip, -1 none
        bool good;
    } cases[] = {
        {"whole tail", 32, 32, -1, true},
        {"shorter ghost", 10, 10, -1, true},
        {"empty ghost", 0, 0, -1, true},
        {"length past the tail size", 32, 33, -1, false},
        {"length past the bytes read", 10, 20, -1, false},
        {"length that wraps", 32, 0xFFFFFFFFu, -1, false},
        {"length that wraps to a small sum", 32, 0xFFFFFFFCu, -1, false},
        {"flipped check", 10, 10, 1, false},
        {"flipped frame", 10, 10, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testGhostChunk ghost;
        ghost.tail = ghostTail(c.frames);
        if (c.flipByte >= 0) ghost.tail[size_t(c.flipByte)] ^= 0x10;
        // Exactly the bytes read: a read past them is caught by the sanitizer.
        ghost.tail.shrink_to_fit();
        ghost.ghostLength = c.length;
        ghost.ghostState = 5;
        uint32_t length = 99;
        const uint8_t* frames = save.getOwnGhost(&ghost, &length);
        if (c.good) {
            ASSERT_NE(frames, nullptr);
            EXPECT_EQ(frames, ghost.tail.data() + 8);
            EXPECT_EQ(length, c.length);
            EXPECT_EQ(ghost.ghostState, 0);
        } else {
            EXPECT_EQ(frames, nullptr);
            EXPECT_EQ(length, 0u);
            EXPECT_EQ(ghost.ghostState, -1);
        }
    }
    // The four chunks of "save.bin" hold no ghost.
    EXPECT_EQ(save.getOwnGhost(&save.stats), nullptr);
}

TEST_F(SaveGameTest, DeleteFilesRemovesTheSave) {
    gaSaveGame save(kGameItems, kGameEvents);
    ASSERT_TRUE(device.create("save.bin", save.getFileSize("save.bin")));
    EXPECT_TRUE(save.deleteFiles());
    EXPECT_FALSE(device.exists("save.bin"));
    EXPECT_TRUE(save.deleteFiles());
}

}  // namespace
