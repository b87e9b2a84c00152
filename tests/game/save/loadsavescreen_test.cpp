// The load/save state on its own: checking loads the profile, or after the
// player's answer makes a fresh file; later passes save what changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/loading/loadsavescreen.h"
#include "game/save/savegame.h"
#include "support/memorysavedevice.h"
#include "tools/savewriter.h"

namespace {

// Each test gets a fresh gaSaveGame singleton, created in SetUp and destroyed in TearDown, and an
// in-memory device whose files map holds "save.bin".
class LoadSaveScreenTest : public ::testing::Test {
protected:
    void SetUp() override { gaSaveGame::create(); }
    void TearDown() override { gaSaveGame::destroy(); }
    gaSaveGame& save() { return *gaSaveGame::instance(); }
    // One pass of the state with an action, answering each prompt with its
    // first button; the keys of the prompts shown.
    std::vector<std::string> pass(gaLoadSaveScreen& screen, int32_t action) {
        // The prompt count before this pass, so only the prompts shown during it are returned.
        const size_t before = screen.prompts.size();
        // The action is requested before enter(0) starts the state.
        screen.request(action, 3, 30, false, false);
        screen.enter(0);
        // At most 100 updates: step 0 marks the state as finished, and the bound ends the loop for
        // a state that never gets there.
        for (int i = 0; i < 100; ++i) {
            // A prompt on screen is answered before the update that reads it, always with the
            // first button, so QueryCreateSave is accepted.
            if (!screen.currentPrompt().empty()) screen.chooseButton(gaLoadSaveScreen::kButtonFirst);
            screen.update();
            if (screen.step == 0) break;
        }
        screen.exit(30);
        return std::vector<std::string>(screen.prompts.begin() + static_cast<long>(before), screen.prompts.end());
    }
    // Encodes a profile sized to the live progression's item and event counts, so its layout
    // matches what the save expects; only the camera mode and counter 1 are set.
    std::vector<uint8_t> writerFile(uint32_t cameraMode) {
        savewriter::Profile p;
        p.itemCount = static_cast<uint32_t>(save().progression->itemStates.size());
        p.eventCount = static_cast<uint32_t>(save().progression->eventRecords.size());
        p.values["settings.cameraMode"] = cameraMode;
        p.values["statistics.counters[1]"] = 7;
        std::vector<uint8_t> bytes;
        savewriter::encodeFile(p, bytes);
        return bytes;
    }
    memorySaveDevice device;
};

TEST_F(LoadSaveScreenTest, AWriterProfileIsLoadedNotRecreated) {
    device.files["save.bin"] = writerFile(2);
    // Kept to prove that loading a good file leaves its bytes unchanged.
    const std::vector<uint8_t> before = device.files["save.bin"];
    gaLoadSaveScreen screen;
    EXPECT_TRUE(pass(screen, gaLoadSaveScreen::kCheckAndLoad).empty());
    EXPECT_EQ(save().settings.cameraMode, 2);
    EXPECT_FLOAT_EQ(save().stats.counters[1].value, 7.0f);
    EXPECT_FALSE(save().isDirty());
    EXPECT_EQ(device.files["save.bin"], before);

    // Later enters save only what changed.
    save().settings.musicVolume = 4;
    // The dirty flag is raised by hand beside the change; the kSaveWhenDirty pass writes the
    // profile and clears it.
    save().settings.dirty = 1;
    pass(screen, gaLoadSaveScreen::kSaveWhenDirty);
    EXPECT_FALSE(save().isDirty());
    // A second save object with the same counts reads the device file back, showing the new volume
    // was written and the loaded camera mode 2 kept.
    gaSaveGame reread(static_cast<uint32_t>(save().progression->itemStates.size()),
                      static_cast<uint32_t>(save().progression->eventRecords.size()));
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.settings.musicVolume, 4);
    EXPECT_EQ(reread.settings.cameraMode, 2);
}

TEST_F(LoadSaveScreenTest, AMissingFileIsCreatedWithAFreshProfile) {
    gaLoadSaveScreen screen;
    // With no file there is exactly one prompt, and answering it with the first button writes a
    // profile whose size equals getFileSize.
    EXPECT_EQ(std::vector<std::string>{"QueryCreateSave"}, pass(screen, gaLoadSaveScreen::kCheckAndLoad));
    ASSERT_TRUE(device.exists("save.bin"));
    EXPECT_EQ(device.files["save.bin"].size(), save().getFileSize("save.bin"));
    EXPECT_TRUE(save().profileActive);
    EXPECT_FALSE(save().isDirty());
    gaSaveGame reread(static_cast<uint32_t>(save().progression->itemStates.size()),
                      static_cast<uint32_t>(save().progression->eventRecords.size()));
    EXPECT_TRUE(reread.load());
}

TEST_F(LoadSaveScreenTest, ACorruptedFileIsReplacedByAGoodResetProfile) {
    std::vector<uint8_t> bad = writerFile(1);
    // Flips bit 3684 (byte 460, bit 4) of a good file, so the load is rejected: the pass shows
    // NAND_07, then the create prompt.
    savewriter::flipBit(bad, 448 * 8 + 100);
    device.files["save.bin"] = bad;
    gaLoadSaveScreen screen;
    EXPECT_EQ((std::vector<std::string>{"NAND_07", "QueryCreateSave"}), pass(screen, gaLoadSaveScreen::kCheckAndLoad));
    // The replacement is a reset profile, camera mode 0 rather than the 1 that was written.
    EXPECT_EQ(save().settings.cameraMode, 0);
    EXPECT_FALSE(save().isDirty());
    EXPECT_NE(device.files["save.bin"], bad);
    gaSaveGame reread(static_cast<uint32_t>(save().progression->itemStates.size()),
                      static_cast<uint32_t>(save().progression->eventRecords.size()));
    EXPECT_TRUE(reread.load());
    EXPECT_EQ(reread.settings.cameraMode, 0);
}

}  // namespace
