// The race's triggers play their sounds at the profile's volumes.
#include <gtest/gtest.h>

#include "game/flow/loaders/triggerrace.h"
#include "game/save/savegame.h"
#include "support/memorysavedevice.h"

namespace {

TEST(RaceTriggers, SoundVolumesComeFromTheProfile) {
    memorySaveDevice device;
    gaRaceTriggerRace race;
    // Before any save game exists the race reports full effects volume, 1.0.
    EXPECT_FLOAT_EQ(1.0f, race.profileEffectsVolume());
    gaSaveGame* save = gaSaveGame::create();
    save->settings.effectsVolume = 7;
    save->settings.voiceVolume = 3;
    save->settings.updateVolumeScales();
    // The race object was made before the save, so it reads the volumes when asked, and 7 and 3
    // come back as tenths: 0.7 and 0.3.
    EXPECT_FLOAT_EQ(0.7f, race.profileEffectsVolume());
    EXPECT_FLOAT_EQ(0.3f, race.profileVolume());
    gaSaveGame::destroy();
}

}  // namespace
