// The sample career as a new player meets it: the game's own progression and
// locked-items tables, a fresh profile, and the events each driver's stage pages
// show (the first four of each stage group). Every such event can be passed,
// every vehicle that an event opens is opened by one of those events, and the
// green driver's first stage page holds the first unlock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "game/base/event/eventsetup.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "support/flowworld.h"
#include "support/sourcetext.h"
#include "support/memorysavedevice.h"

namespace {

std::string sampleTable(const char* name) { return sourceText(std::string("data/config/") + name + ".lua"); }

// The English ("gb") text of a key in the sample string tables, empty when none has it.
std::string englishText(const std::string& key) {
    for (const char* table : {"data/strings/careerevents.txt", "data/strings/eventselect.txt",
                              "data/strings/loading.txt", "data/strings/lessons.txt"}) {
        const std::string text = sourceText(table);
        const size_t at = text.find("\nkey " + key + " ");
        if (at == std::string::npos) continue;
        const size_t gb = text.find("\ngb ", at + 1);
        const size_t next = text.find("\nkey ", at + 1);
        if (gb == std::string::npos || (next != std::string::npos && gb > next)) return "";
        return text.substr(gb + 4, text.find('\n', gb + 1) - gb - 4);
    }
    return "";
}

bool contains(const gaProgression::Group& g, const char* text) { return g.text.find(text) != std::string::npos; }

class SampleCareerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string career = sampleTable("progression"), locked = sampleTable("locked");
        ASSERT_FALSE(career.empty());
        ASSERT_FALSE(locked.empty());
        world.files.add("config/progression.luac", career);
        world.files.add("config/locked.luac", locked);
        setup = gaEventSetup::create();
        progression = gaProgression::create();
        unlocks = gaUnlockManager::create();
        save = gaSaveGame::create();
        // The game's initialisation refreshes once the save game exists.
        progression->refreshUnlocks();
    }
    // The events a colour's stage pages show, page by page: the first four of
    // each stage group, the oil-rig and challenge groups left out.
    std::vector<std::vector<const gaEventInfo*>> pages(int32_t colour) const {
        std::vector<std::vector<const gaEventInfo*>> out;
        for (const gaProgression::Group& g : progression->groups) {
            const bool own = contains(g, colour == 0 ? "green" : colour == 1 ? "blue" : colour == 2 ? "yellow" : "red");
            if (!own || !contains(g, "stage") || contains(g, "oilrig") || contains(g, "challenge")) continue;
            std::vector<const gaEventInfo*> page;
            for (size_t i = 0; i < g.events.size() && i < 4; ++i) page.push_back(&g.events[i]);
            out.push_back(page);
        }
        return out;
    }
    // The event is passed at a grade, as the results record it, then the unlock
    // screen's collection: what it would announce.
    std::vector<std::string> pass(const gaEventInfo& event, int32_t grade) {
        const int32_t stageBefore = getHubStage();
        event.raiseProgressionGrade(grade);
        event.setProgressState(4);
        std::vector<elName> opened;
        progression->collectNewUnlocks(opened);
        std::vector<std::string> out;
        for (const elName& n : opened) out.push_back(n.c_str());
        if (getHubStage() > stageBefore) out.push_back("hub stage " + std::to_string(getHubStage()));
        return out;
    }

    flowWorld world;
    memorySaveDevice device;
    gaEventSetup* setup = nullptr;
    gaProgression* progression = nullptr;
    gaUnlockManager* unlocks = nullptr;
    gaSaveGame* save = nullptr;
};

// A new green driver plays the first stage page in its order, the first two at
// the top grade: nothing opens until the top-speed run, whose pass (at any
// grade) opens the second green vehicle, the first unlock screen.
TEST_F(SampleCareerTest, TheGreenDriversFirstUnlockIsOnTheFirstStagePage) {
    setup->driverColour = 0;
    const std::vector<std::vector<const gaEventInfo*>> green = pages(0);
    ASSERT_FALSE(green.empty());
    const struct {
        const char* event;
        int32_t grade;
        std::vector<std::string> announced;
    } road[] = {{"tst_timetrial", 4, {}}, {"tst_dragrace", 4, {}}, {"g1_event", 1, {"kq9"}}, {"g3_event", 4, {}}};
    ASSERT_EQ(green[0].size(), std::size(road));
    for (size_t i = 0; i < std::size(road); ++i) {
        const gaEventInfo& event = *green[0][i];
        ASSERT_STREQ(road[i].event, event.eventName.c_str());
        EXPECT_EQ(1, event.getProgressState()) << road[i].event << ": open from the start";
        EXPECT_EQ(road[i].announced, pass(event, road[i].grade)) << road[i].event;
    }
    EXPECT_FALSE(unlocks->isLocked(elName("kq9")));
}

// Every event a driver's pages show awards the grades 1, 2 and 3, one per goal,
// so that it can be passed and counts towards the hub's stages.
TEST_F(SampleCareerTest, EveryEventThePagesShowCanBePassed) {
    for (int32_t colour = 0; colour < 4; ++colour)
        for (const std::vector<const gaEventInfo*>& page : pages(colour))
            for (const gaEventInfo* event : page) {
                std::multiset<int32_t> grades;
                for (const gaEventGoal& goal : event->goals) grades.insert(goal.parameter);
                EXPECT_EQ((std::multiset<int32_t>{1, 2, 3}), grades) << event->eventName.c_str();
            }
}

// Every drag race (event type 14) of the sample career runs on the drag strip,
// whose end line lies 400 m (1312 ft) from the grid. Its result is the distance
// still to go to that line, lower is better, and a car over the line has no
// result: its goals are drag goals whose grades 1, 2 and 3 ask for ever shorter
// distances left, the easiest one for a car that has covered most of the strip
// (at most a quarter of it left), and its description and briefing say so.
TEST_F(SampleCareerTest, EveryDragRaceAsksForTheDistanceLeftShortOfTheEndLine) {
    constexpr float kStripFeet = 400.0f * 3.2808399f;
    int drags = 0;
    for (const gaProgression::Group& g : progression->groups)
        for (const gaEventInfo& event : g.events) {
            if (event.eventType() != 14) continue;
            const std::string name = event.eventName.c_str();
            // The developer's grade-points check names a drag event without playing it.
            if (name == "test_points") continue;
            ++drags;
            EXPECT_STREQ("tst_d1", event.design.c_str()) << name;
            float byGrade[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
            for (const gaEventGoal& goal : event.goals) {
                EXPECT_EQ(14, goal.type) << name;
                ASSERT_TRUE(goal.parameter >= 1 && goal.parameter <= 3) << name;
                byGrade[goal.parameter] = goal.value;
            }
            EXPECT_GT(byGrade[1], byGrade[2]) << name << ": a higher grade leaves less to go";
            EXPECT_GT(byGrade[2], byGrade[3]) << name << ": a higher grade leaves less to go";
            EXPECT_GT(byGrade[3], 0.0f) << name << ": a car stopped short of the line can reach every grade";
            EXPECT_LE(byGrade[1], kStripFeet / 4.0f) << name << ": the easiest goal asks for most of the strip";
            EXPECT_EQ("Stop before the end line", englishText(name + "_desc")) << name;
            const std::string brief = englishText(name + "_brief");
            EXPECT_NE(std::string::npos, brief.find("end line")) << name << ": " << brief;
            EXPECT_NE(std::string::npos, brief.find("distance left")) << name << ": " << brief;
            EXPECT_NE(std::string::npos, brief.find("Cross it and the run fails")) << name << ": " << brief;
            EXPECT_FALSE(englishText(name).empty()) << name << ": no title";
        }
    EXPECT_GE(drags, 12);
}

// A first drag race plays the lesson every first event is due (the movie table's
// "VOGMT8", about the HUD) and then the drag race's own ("VOGMT6"), over the drag
// strip's loading pages ("VOGNCITST"). Together they state the rule the drag race
// scores, as its briefing does: the end line is the aim and the distance left short
// of it is the result; no page tells the player to stop before the end of the strip.
TEST_F(SampleCareerTest, TheFirstDragRacesLessonsStateTheRuleTheRaceScores) {
    const std::string lessons = englishText("VOGMT8") + englishText("VOGMT6");
    EXPECT_NE(std::string::npos, lessons.find("end line")) << lessons;
    EXPECT_NE(std::string::npos, lessons.find("distance left")) << lessons;
    for (const char* key : {"VOGMT8", "VOGMT6", "VOGNCITST"}) {
        const std::string pages = englishText(key);
        ASSERT_FALSE(pages.empty()) << key;
        EXPECT_EQ(std::string::npos, pages.find("before the end")) << key << ": " << pages;
        EXPECT_EQ(std::string::npos, pages.find("stand still")) << key << ": " << pages;
    }
}

// The lesson each event kind plays before its first race (the movie table's
// name by the race type's rule) speaks of that event: the top-speed run's
// of its speed and not of landings, the drag race's of its parachute (and how
// to let it go) and end line, the drift event's of drifting.
TEST_F(SampleCareerTest, EachEventKindsLessonSpeaksOfThatEvent) {
    const struct {
        const char* lesson;
        const char* says;
        const char* never;
    } cases[] = {{"VOGMT5", "top-speed", "land"}, {"VOGMT5", "speed you reach", "pad as you"},
                 {"VOGMT6", "parachute", "top speed"}, {"VOGMT6", "end line", "land"},
                 // The open chute brakes harder than the throttle drives: the
                 // lesson says how to let it go.
                 {"VOGMT6", "press again to let it go", "hold"},
                 {"VOGMT4", "drift", "parachute"}};
    for (const auto& c : cases) {
        const std::string pages = englishText(c.lesson);
        EXPECT_NE(std::string::npos, pages.find(c.says)) << c.lesson << ": " << pages;
        EXPECT_EQ(std::string::npos, pages.find(c.never)) << c.lesson << ": " << pages;
    }
}

// Every locked vehicle of a driver's row opens with an event that driver's pages
// show, so a player can open it.
TEST_F(SampleCareerTest, EveryLockedVehicleOpensByAnEventOfItsDriversPages) {
    for (int32_t colour = 0; colour < 4; ++colour) {
        std::set<std::string> shown;
        for (const std::vector<const gaEventInfo*>& page : pages(colour))
            for (const gaEventInfo* event : page) shown.insert(event->eventName.c_str());
        for (const char* vehicle : vehicleIdsByColour[colour]) {
            const gaLockedItem* row = unlocks->find(elName(vehicle));
            if (!row) continue;
            ASSERT_TRUE(row->unlockEvent.isValid()) << vehicle;
            EXPECT_EQ(1u, shown.count(row->unlockEvent.c_str())) << vehicle << " opens with " << row->unlockEvent.c_str();
        }
    }
}

}  // namespace
