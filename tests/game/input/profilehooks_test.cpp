// The input services' profile hooks read and change the save game's settings.
#include <gtest/gtest.h>

#include "game/input/inputmanager.h"
#include "game/input/inputservices.h"
#include "game/save/savegame.h"

namespace {

// Uses whatever services are installed globally, with no test override; before a save game exists,
// the hooks give scheme 0 and the default keys.
TEST(ProfileHooks, ReadAndChangeTheSettingsChunk) {
    gaInputServices& services = gaGetInputServices();
    // Before the save game exists: a fresh profile's keys.
    EXPECT_EQ(services.profileControlScheme(), 0);
    for (int k = 0; k < gaInputManager::kControlKeys; ++k)
        EXPECT_EQ(services.profileControlKey(k), gaSaveGameChunkSettings::kDefaultKeys[k]) << k;

    gaSaveGame::create();
    gaSaveGame* current = gaSaveGame::instance();
    current->settings.controllerConfig = 1;
    current->settings.keyBindings[3] = 70;
    // dirty is cleared first, so the next checks show which writes mark it.
    current->settings.dirty = 0;
    EXPECT_EQ(services.profileControlScheme(), 1);
    EXPECT_EQ(services.profileControlKey(3), 70);
    // Writing the value already stored leaves dirty clear; a new value is stored and marks the
    // settings dirty.
    services.setProfileControlKey(3, 70);
    EXPECT_FALSE(current->settings.dirty);
    services.setProfileControlKey(3, 71);
    EXPECT_EQ(current->settings.keyBindings[3], 71);
    EXPECT_TRUE(current->settings.dirty);
    // Index 99 reads as 0, and the write at -1 is made without checking its result.
    EXPECT_EQ(services.profileControlKey(99), 0);
    services.setProfileControlKey(-1, 5);
    gaSaveGame::destroy();
}

}  // namespace
