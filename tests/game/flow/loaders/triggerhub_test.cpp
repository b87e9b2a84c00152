// The game's hub as the interaction zones see it: the zone prompt's button part
// follows the player's device, the keyboard's confirm key by name without a pad.
#include <gtest/gtest.h>

#include "game/flow/loaders/triggerhub.h"
#include "tests/engine/ui/uiinputdoubles.h"

namespace {

TEST(GameTriggerHub, WithoutAConnectedPadThePromptNamesTheConfirmKey) {
    UIFakeInput input;
    UIFakeDevice& player0 = input.devices[0];
    player0.mouse.setKeyBinding(0x1, 'H');
    gaGameTriggerHub hub;
    player0.hasPad = true;
    player0.pad.connected = true;
    EXPECT_FALSE(hub.isKeyboardPromptMode());
    player0.pad.connected = false;
    EXPECT_TRUE(hub.isKeyboardPromptMode());
    EXPECT_EQ("[H]", hub.confirmKeyPrompt());
    player0.mouse.setKeyBinding(0x1, '7');
    EXPECT_EQ("[7]", hub.confirmKeyPrompt());
}

}  // namespace
