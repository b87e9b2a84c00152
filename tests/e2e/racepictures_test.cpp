// The race's own screens as a player sees them, on the real binary, headless,
// on the fixed frame time: the sample time trial on the loop from a fresh
// profile, its heads-up display while the race runs, then its pause. Each
// picture is kept and audited, and each screen gets its own checks from the
// table below: the goal panel stands alone on its plates (no other item's
// pieces under its title), and the pause's cursor badge marks the chosen entry
// without standing over its letters.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/picturecheck.h"
#include "support/runfolder.h"
#include "support/runlogaudit.h"

namespace {

using e2e::gameRun;

class racePictures : public e2e::runFolderTest {
protected:
    racePictures() : runFolderTest("racepictures") {}
};

float area(const drawaudit::Item& i) { return (i.right - i.left) * (i.bottom - i.top); }

bool near(float a, float b) { return a - b < 2.0f && b - a < 2.0f; }

// The goal panel's title stands on its own pieces only: its two plates (227 x
// 155 on the panel's centre) and its badge (62 x 61, 74 left of and 40 below
// that centre, its mark in its cell's left fifth). No bar, digit, panel or
// mark of another item lies under "EVENT GOAL".
void checkGoalPanel(const e2e::CheckedPicture& shot) {
    const std::vector<const drawaudit::Item*> title = shot.drawList.textsWith("EVENT GOAL");
    ASSERT_EQ(title.size(), 1u);
    std::vector<const drawaudit::Item*> plates;
    for (const drawaudit::Item& i : shot.drawList.items)
        if (!i.text && i.texture == "ui_cutup_bg" && near(i.right - i.left, 227.0f) && near(i.bottom - i.top, 155.0f) &&
            i.overlaps(*title[0], 0.0f))
            plates.push_back(&i);
    ASSERT_EQ(plates.size(), 2u);
    const float cx = (plates[0]->left + plates[0]->right) / 2, cy = (plates[0]->top + plates[0]->bottom) / 2;
    for (const drawaudit::Item& other : shot.drawList.items) {
        if (other.text || &other == title[0] || !other.overlaps(*title[0], 0.0f)) continue;
        if (other.texture == "ui_cutup_bg" && near(other.left, plates[0]->left) && near(other.top, plates[0]->top) &&
            near(other.right, plates[0]->right) && near(other.bottom, plates[0]->bottom))
            continue;
        const bool badge = other.texture == "ui_cutup" && near(other.right - other.left, 62.0f) &&
                           near((other.left + other.right) / 2, cx - 74.0f) && near((other.top + other.bottom) / 2, cy + 40.0f);
        EXPECT_TRUE(badge) << drawaudit::describe(other) << " under " << drawaudit::describe(*title[0]);
    }
}

// The colour of the pause sheet's pieces for the green driver.
constexpr uint32_t kGreenPauseSheet = 0x2a9a3a;

// The cursor badge (the pause sheet's 68 x 73 piece) stands at the chosen
// entry, and none of its colour is drawn inside that entry's letters' box.
void checkPauseCursor(const e2e::CheckedPicture& shot) {
    const std::vector<const drawaudit::Item*> chosen = shot.drawList.textsWith("Resume");
    const drawaudit::Item* entry = nullptr;
    for (const drawaudit::Item* t : chosen)
        if (t->spelled == "Resume") entry = t;
    ASSERT_NE(entry, nullptr);
    const drawaudit::Item* badge = nullptr;
    for (const drawaudit::Item* s : shot.drawList.sprites("pause_sheet"))
        if (s->right - s->left > 60.0f && s->right - s->left < 76.0f && s->bottom - s->top > 65.0f &&
            s->bottom - s->top < 81.0f && (!badge || area(*s) > area(*badge)))
            badge = s;
    ASSERT_NE(badge, nullptr);
    // Beside the entry, on its line.
    EXPECT_LT(badge->top, (entry->top + entry->bottom) / 2) << drawaudit::describe(*badge);
    EXPECT_GT(badge->bottom, (entry->top + entry->bottom) / 2) << drawaudit::describe(*badge);
    int over = 0;
    for (float y = std::max(entry->top, badge->top); y < std::min(entry->bottom, badge->bottom); y += 1.0f)
        for (float x = std::max(entry->left, badge->left); x < std::min(entry->right, badge->right); x += 1.0f)
            over += shot.picture.near(uint32_t(x), uint32_t(y), kGreenPauseSheet, 40) ? 1 : 0;
    EXPECT_LT(over, 10) << drawaudit::describe(*badge) << " over " << drawaudit::describe(*entry);
}

struct Screen {
    const char* name;
    int frame;
    std::function<void(const e2e::CheckedPicture&)> check;
};

TEST_F(racePictures, TheHeadsUpDisplayAndThePauseOfTheLoopsTimeTrial) {
    const std::vector<Screen> screens = {
        {"racehud", 2100, checkGoalPanel},
        {"pause", 3060, checkPauseCursor},
    };
    std::ofstream(work + "/race.keys") << "18.1 Return 0.1\n18.6 Return 0.1\n19.1 Return 0.1\n"  // a new profile
                                          "50 Escape 0.1\n";                                    // the pause
    std::string captures = "PELMAR_CAPTURE=";
    for (const Screen& s : screens)
        captures += std::string(&s == &screens[0] ? "" : ",") + "window:" + s.name + "@" + std::to_string(s.frame);
    gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_EVENT=tst_timetrial",
                        "PELMAR_KEY_SCRIPT=" + work + "/race.keys", captures});
    ASSERT_TRUE(game.waitFor("pelmar: captured pause.bmp", 600)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0);
    for (const std::string& fault : e2e::runLogFaults(game.output)) ADD_FAILURE() << fault;
    const size_t started = game.output.find("pelmar: race start type 30");
    ASSERT_NE(started, std::string::npos) << game.output;
    EXPECT_NE(game.output.find("pelmar: captured racehud.bmp", started), std::string::npos) << "the race was not on";
    EXPECT_NE(game.output.find("state 28 gaRace -> 20 gaPauseMenu"), std::string::npos) << game.output;
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        s.check(e2e::checkPicture(work, "racePictures", s.name));
    }
}

}  // namespace
