// The real binary, headless, by keyboard (career_road.keys): a green driver with a
// first-start profile passes the top-speed run of the first stage page, which
// opens the second green vehicle: the unlock screen announces it. Back in the hub
// the pause's travel page takes the car to the career department, whose
// achievements and statistics pages are pictured and audited: the achievements'
// detail of the highlighted row stands on its own plate beside the list, the
// statistics' title stands clear of its first row, and the total time holds the
// race clock of the run the unlock screen put into the career.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/picturecheck.h"
#include "support/profileedit.h"
#include "support/runfolder.h"
#include "support/runlogaudit.h"

namespace {

namespace fs = std::filesystem;

class careerRoad : public e2e::runFolderTest {
protected:
    careerRoad() : runFolderTest("careerroad") {}
};

// The career department's display model's flat colour.
constexpr uint32_t kDisplay = 0x00a0a0;

TEST_F(careerRoad, TheFirstUnlockOfAGreenDriverThenTheCareerPages) {
    // A first-start profile whose total time is 5388 s: with the run's 12 s race
    // clock the statistics show 5400 s, "1h 30m" ("1h 29m" without it).
    const std::vector<uint8_t> profile =
        e2e::withProfileValues(e2e::firstStartProfile(), {{"statistics.counters[0]", 5388}});
    ASSERT_FALSE(profile.empty());
    fs::create_directories(fs::path(e2e::savePath(work)).parent_path());
    std::ofstream(e2e::savePath(work), std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.data()), std::streamsize(profile.size()));

    e2e::gameRun game(work, {"PELMAR_EVENT=g1_event", "PELMAR_FIXED_STEP=0.016667,3",
                             "PELMAR_KEY_SCRIPT=" + e2e::padScript("career_road.keys"),
                             "PELMAR_CAPTURE=window:unlock@920,window:achievements@1280,window:statistics@1470"});
    ASSERT_TRUE(game.waitFor("pelmar: captured statistics.bmp", 600)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    const std::string& out = game.output;
    for (const std::string& fault : e2e::runLogFaults(out)) ADD_FAILURE() << fault;

    // The run passed, and its pass opened the vehicle: the unlock screen shows it
    // and waits for the continue.
    const size_t results = out.find("pelmar: results shown passed");
    ASSERT_NE(std::string::npos, results) << out;
    const size_t unlock = out.find("pelmar: state 16 gaResults -> 18 gaUnlockScreen", results);
    ASSERT_NE(std::string::npos, unlock) << out;
    const size_t line = out.find("pelmar: unlock line kq9", unlock);
    ASSERT_NE(std::string::npos, line) << out;
    EXPECT_EQ(std::string::npos, out.find("pelmar: unlock line", line + 1)) << "one line only";
    EXPECT_LT(out.find("pelmar: captured unlock.bmp", line), out.find("pelmar: unlock continue", line));
    EXPECT_NE(std::string::npos, out.find("pelmar: state 27 gaLoadSaveScreen -> 30 gaRaceFacility", line));
    const e2e::CheckedPicture shown = e2e::checkPicture(work, "careerRoad", "unlock");
    EXPECT_EQ(shown.drawList.textsWith("Unlocked!").size(), 1u);
    EXPECT_EQ(shown.drawList.textsWith("KQ-9").size(), 1u);
    // The continue prompt names its key once, after the word.
    EXPECT_EQ(shown.drawList.textsWith("Continue [Return]").size(), 1u);

    // The achievements: the list's top row is the highlighted one, and the
    // detail panel repeats it on a plate of its own, not on the bare display.
    ASSERT_NE(std::string::npos, out.find("pelmar: career page 0 open", line)) << out;
    const e2e::CheckedPicture achievements = e2e::checkPicture(work, "careerRoad", "achievements");
    const std::vector<const drawaudit::Item*> names = achievements.drawList.textsWith("What Is This?");
    ASSERT_EQ(names.size(), 2u);
    const drawaudit::Item* detail = names[0]->left > names[1]->left ? names[0] : names[1];
    const drawaudit::Item* row = detail == names[0] ? names[1] : names[0];
    EXPECT_GT(detail->left, row->right + 100.0f) << drawaudit::describe(*detail);
    // Below the detail's texts, within its plate: not the display's colour.
    const uint32_t x = uint32_t(detail->left + 20.0f), y = uint32_t(detail->bottom + 60.0f);
    EXPECT_FALSE(achievements.picture.near(x, y, kDisplay, 12)) << "no plate under the detail at " << x << "," << y;
    EXPECT_TRUE(achievements.picture.near(uint32_t(row->left + 20.0f), y, kDisplay, 12)) << "the list stands on the display";

    // The statistics: the title a row's gap above the first row, and the total
    // time with the run in it.
    ASSERT_NE(std::string::npos, out.find("pelmar: career page 1 open", line)) << out;
    const e2e::CheckedPicture statistics = e2e::checkPicture(work, "careerRoad", "statistics");
    const std::vector<const drawaudit::Item*> title = statistics.drawList.textsWith("STATISTICS");
    const std::vector<const drawaudit::Item*> first = statistics.drawList.textsWith("Total play time");
    ASSERT_EQ(title.size(), 1u);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_GE(first[0]->top - title[0]->bottom, 8.0f) << drawaudit::describe(*title[0]) << " / " << drawaudit::describe(*first[0]);
    EXPECT_EQ(statistics.drawList.textsWith("1h 30m").size(), 1u);
}

}  // namespace
