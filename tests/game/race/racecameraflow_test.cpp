// The cameras read and keep the player's camera mode and split-screen
// orientation in the profile's settings.
#include <gtest/gtest.h>

#include "game/race/racecameraflow.h"
#include "game/save/savegame.h"
#include "support/memorysavedevice.h"

namespace {

TEST(RaceCameraFlow, CameraModeAndSplitComeFromTheProfile) {
    memorySaveDevice device;
    gaRaceCameraFlow flow;
    EXPECT_FALSE(flow.isProfileInUse(0));
    gaSaveGame* save = gaSaveGame::create();
    save->settings.cameraMode = 2;
    save->settings.splitScreenVertical = 1;
    save->settings.dirty = 0;
    EXPECT_TRUE(flow.isProfileInUse(0));
    EXPECT_FALSE(flow.isProfileInUse(1));
    EXPECT_EQ(2, flow.getProfileCameraMode(0));
    flow.refresh();
    EXPECT_TRUE(flow.splitVertical);

    flow.setProfileCameraMode(0, 2);
    EXPECT_FALSE(save->settings.dirty);
    flow.setProfileCameraMode(0, 3);
    EXPECT_EQ(2, save->settings.cameraMode);
    EXPECT_FALSE(save->settings.dirty);
    flow.setProfileCameraMode(0, 1);
    EXPECT_EQ(1, save->settings.cameraMode);
    EXPECT_TRUE(save->settings.dirty);
    gaSaveGame::destroy();
}

}  // namespace
