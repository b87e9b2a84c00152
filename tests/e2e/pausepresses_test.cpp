// Quick presses in the pause, as a player who knows the menu types them: the
// keys follow each other 0.15 s apart from the pause's first frames on. One
// lost press leaves the cursor elsewhere, and the last Return does something
// else than the row expects.
//
// The hub's pause (from a first start: Return at the title, Return past the
// hub's lesson, Escape): Down, Down (to Quit), Up, Up (back on Menus), Return
// (the Menus page), Return (its first entry, the event select). A lost press
// keeps the pause, or Quit asks its question, and the event select never opens.
//
// The race's pause (the drag race started from the title, Escape after the
// go): a Down right after it opens, Down, Down (Resume, Retry, Options, Quit),
// then three Ups from Quit back to Resume, and Return resumes the race. A lost
// press ends on Retry (its question), Options (its page) or Quit (its
// question), and the race is not resumed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

class pausePresses : public e2e::runFolderTest {
protected:
    pausePresses() : runFolderTest("pausepresses") {}
};

TEST_F(pausePresses, EveryPressInThePauseIsTaken) {
    struct Case {
        const char* name;
        const char* event;
        const char* keys;
        const char* opened;     // the pause opening
        const char* afterward;  // what the presses lead to
        const char* closed;     // the pause closing
    } cases[] = {
        // The pause opens at 21.32 s (frame 1278); its first press comes 0.13 s later.
        {"hub", "hub:green",
         "18.5 Return 0.1\n"
         "20.5 Return 0.1\n"
         "21.3 Escape 0.1\n"
         "21.45 Down 0.08\n"
         "21.6 Down 0.08\n"
         "21.75 Up 0.08\n"
         "21.9 Up 0.08\n"
         "22.05 Return 0.08\n"
         "22.2 Return 0.08\n",
         "pelmar: state 30 gaRaceFacility -> 20 gaPauseMenu\n",
         // The hub's trace names the open menu every second: 1 is the event select.
         " menu 1 speed", "pelmar: state 20 gaPauseMenu -> 30 gaRaceFacility"},
        // The pause opens after frame 1380 (23.0 s), its first press 0.15 s later.
        {"race", "tst_dragrace",
         "18.5 Return 0.1\n"
         "23.0 Escape 0.1\n"
         "23.15 Down 0.08\n"
         "23.3 Down 0.08\n"
         "23.45 Down 0.08\n"
         "23.6 Up 0.08\n"
         "23.75 Up 0.08\n"
         "23.9 Up 0.08\n"
         "24.05 Return 0.08\n",
         "pelmar: state 28 gaRace -> 20 gaPauseMenu\n", "pelmar: state 20 gaPauseMenu -> 28 gaRace\n",
         "pelmar: state 20 gaPauseMenu -> 28 gaRace"},
    };
    for (const Case& c : cases) {
        const std::string keys = work + "/" + c.name + ".keys";
        std::ofstream(keys) << c.keys;
        // Each row from the profile a first start makes.
        std::filesystem::remove(e2e::savePath(work));
        e2e::gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", std::string("PELMAR_EVENT=") + c.event, "PELMAR_KEY_SCRIPT=" + keys});
        ASSERT_TRUE(game.waitFor(c.opened, 120)) << c.name << "\n" << game.output;
        EXPECT_TRUE(game.waitFor(c.afterward, 30)) << c.name << "\n" << game.output;
        EXPECT_EQ(game.closeAndWait(), 0) << c.name;
        EXPECT_EQ(game.output.find("-> 25 gaConfirmMenu"), std::string::npos) << c.name << ": a question was asked";
        EXPECT_NE(game.output.find(c.closed), std::string::npos) << c.name;
    }
}

}  // namespace
