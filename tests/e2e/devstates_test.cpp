// The real binary, headless: PELMAR_START_STATE takes the title's first entry
// to the debug launch menu or the vehicle test; other values are refused.
#include <gtest/gtest.h>

#include <string>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

using e2e::gameRun;

class devStates : public e2e::runFolderTest {
protected:
    devStates() : runFolderTest("devstates") {}
};

TEST_F(devStates, TheStartSwitchReachesBothDeveloperStates) {
    const struct {
        const char* value;
        const char* reached;
    } cases[] = {{"38", "-> 38 gaTestVehicleDamage"}, {"8", "-> 8 gaDebugLaunchMenu"}};
    for (const auto& c : cases) {
        gameRun game(work, {std::string("PELMAR_START_STATE=") + c.value});
        ASSERT_TRUE(game.waitFor(c.reached)) << game.output;
        const size_t at = game.output.find(c.reached);
        ASSERT_TRUE(game.waitFor("pelmar: frame", 60));
        // It stays there while the game runs a few more seconds.
        const size_t frames = game.output.size();
        game.waitFor("pelmar: frame 1000000", 5);
        EXPECT_GT(game.output.size(), frames);
        EXPECT_EQ(game.output.find("-> ", at + 1), std::string::npos) << game.output.substr(at);
        EXPECT_EQ(game.closeAndWait(), 0) << game.output;
    }
}

TEST_F(devStates, OtherStartStatesAreRefused) {
    gameRun game(work, {"PELMAR_START_STATE=30", "PELMAR_EVENT=no_such_event"});
    ASSERT_TRUE(game.waitFor("no event named")) << game.output;
    EXPECT_NE(game.output.find("PELMAR_START_STATE \"30\" is not a start state; ignored"), std::string::npos)
        << game.output;
    EXPECT_EQ(game.closeAndWait(), 0) << game.output;
}

}  // namespace
