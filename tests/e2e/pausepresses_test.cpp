// Quick presses in the hub's pause, as a player who knows the menu types them:
// from a first start (Return at the title, Return past the hub's lesson),
// Escape pauses the hub, and from the pause's first frames on the keys follow
// each other 0.15 s apart: Down, Down (to Quit), Up, Up (back on Menus),
// Return (the Menus page), Return (its first entry, the event select). One
// lost press leaves the cursor elsewhere: the pause stays, or Quit asks its
// question, and the event select never opens.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

class pausePresses : public e2e::runFolderTest {
protected:
    pausePresses() : runFolderTest("pausepresses") {}
};

TEST_F(pausePresses, EveryPressInTheHubsPauseIsTaken) {
    // The pause opens at 21.32 s (frame 1278); its first press comes 0.13 s later.
    std::ofstream(work + "/quick.keys") << "18.5 Return 0.1\n"
                                           "20.5 Return 0.1\n"
                                           "21.3 Escape 0.1\n"
                                           "21.45 Down 0.08\n"
                                           "21.6 Down 0.08\n"
                                           "21.75 Up 0.08\n"
                                           "21.9 Up 0.08\n"
                                           "22.05 Return 0.08\n"
                                           "22.2 Return 0.08\n";
    e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=hub:green",
                             "PELMAR_KEY_SCRIPT=" + work + "/quick.keys"});
    ASSERT_TRUE(game.waitFor("pelmar: state 30 gaRaceFacility -> 20 gaPauseMenu\n", 120)) << game.output;
    // The hub's trace names the open menu every second: 1 is the event select.
    EXPECT_TRUE(game.waitFor(" menu 1 speed", 30)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    EXPECT_EQ(game.output.find("-> 25 gaConfirmMenu"), std::string::npos) << "Quit asked its question";
    EXPECT_NE(game.output.find("pelmar: state 20 gaPauseMenu -> 30 gaRaceFacility"), std::string::npos);
}

}  // namespace
