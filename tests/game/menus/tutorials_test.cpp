// Lessons: which one is due, the pictures' variants, layout and arrival, the end of
// a lesson, and the video state that shows it and is skipped by a press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scripts/scriptcontext.h"
#include "game/base/steptime.h"
#include "game/menus/loading/tutorialmanager.h"
#include "game/menus/loading/videoplayer.h"
#include "game/players/playerlist.h"
#include "game/save/savegame.h"
#include "game/save/unlockmanager.h"
#include "support/fakegraphicsdevice.h"
#include "support/fakeinput.h"
#include "support/flowworld.h"
#include "support/memorysavedevice.h"

namespace {

// Item names for the four stunt buttons; the fixture gives item i row i, so unlockStuntButton(3)
// opens the last of them, the red one.
const char* const kStuntButtons[4] = {"AM_GreenStuntBtn", "AM_BlueStuntBtn", "AM_YellowStuntBtn", "AM_RedStuntBtn"};

class Tutorials : public ::testing::Test {
protected:
    // Builds what the tutorial manager reads: the script pool, a save game, an unlock manager
    // whose four items match four item states, an event setup in mode 1, the player list and the
    // state machine.
    void SetUp() override {
        elScriptContext::initPool();
        save = gaSaveGame::create();
        ASSERT_TRUE(save && save->progression);
        unlocks = gaUnlockManager::create();
        unlocks->items.assign(4, gaLockedItem());
        save->progression->itemStates.assign(4, gaSaveGameChunkProgression::ItemState());
        for (int i = 0; i < 4; ++i) {
            unlocks->items[i].name = kStuntButtons[i];
            unlocks->items[i].rowIndex = i;
        }
        setup = gaEventSetup::create();
        setup->mode = 1;
        gaPlayerList::create();
        states = gaStateManager::create();
        // The front end puts the video state in over the flow's stand-in.
        states->replaceState(new gaVideoPlayer());
        tutorials = gaTutorialManager::instance();
        gaSubtitle::create();
        // One sixtieth of a second per update, which is the rate the unskipped-lesson test counts
        // its frames at.
        stepTimeScaled = 1.0f / 60.0f;
    }
    // Destroys only the tutorial manager and the player list; the other singletons are created
    // again by the next SetUp.
    void TearDown() override {
        gaTutorialManager::destroy();
        gaPlayerList::destroy();
    }
    // Marks each listed lesson index as seen, so an empty list changes nothing.
    void markSeen(std::initializer_list<int> indices) {
        for (int i : indices) save->progression->tutorialSeen[i] = 1;
    }
    // Clears the locked flag on that colour's item state, where 3 is red.
    void unlockStuntButton(int colour) { save->progression->itemStates[colour].locked = 0; }

    flowWorld world;
    memorySaveDevice device;
    FakeGraphicsDevice graphics{1280.0f, 720.0f};
    FakeInputManager input;
    gaSaveGame* save = nullptr;
    gaUnlockManager* unlocks = nullptr;
    gaEventSetup* setup = nullptr;
    gaStateManager* states = nullptr;
    gaTutorialManager* tutorials = nullptr;
};

// Each case clears every seen flag and locks all buttons before it applies its own state; for
// example, mode 1 with red unlocked gives the red stunt lesson, but once lesson 9 is seen it falls
// back to the event lesson.
TEST_F(Tutorials, TheLastApplicableUnseenRuleWins) {
    struct Case {
        int32_t mode, raceType;
        std::vector<int> seen;
        int redButton;
        int32_t expected;
    } const cases[] = {
        {0, -1, {}, 0, kTutorialHub},
        {0, -1, {0}, 0, kTutorialNone},
        {1, -1, {}, 0, kTutorialEvent},
        {1, -1, {}, 1, kTutorialRedStunt},
        {1, -1, {9}, 1, kTutorialEvent},
        {1, 0, {7}, 0, kTutorialRaceType0},
        {1, 7, {}, 0, kTutorialRaceType7Or28},
        {1, 14, {7}, 0, kTutorialRaceType14},
        {1, 2, {7}, 0, kTutorialRaceType2},
        {1, 0, {4, 7}, 0, kTutorialNone},
    };
    for (const Case& c : cases) {
        for (uint8_t& flag : save->progression->tutorialSeen) flag = 0;
        for (auto& state : save->progression->itemStates) state.locked = 1;
        markSeen({});
        for (int i : c.seen) save->progression->tutorialSeen[i] = 1;
        if (c.redButton) unlockStuntButton(3);
        setup->mode = c.mode;
        setup->event.goals[0].type = c.raceType;
        const bool due = tutorials->chooseTutorial();
        EXPECT_EQ(tutorials->tutorialIndex, c.expected) << c.mode << " " << c.raceType;
        // The return value of chooseTutorial tells whether a lesson was chosen, which means its
        // index is not kTutorialNone.
        EXPECT_EQ(due, c.expected != kTutorialNone);
    }
}

// With no player list, chooseTutorial returns false and leaves the earlier index, 5 here,
// untouched.
TEST_F(Tutorials, NoPlayerListMeansNoLessonAndTheIndexStays) {
    gaPlayerList::destroy();
    tutorials->tutorialIndex = 5;
    EXPECT_FALSE(tutorials->chooseTutorial());
    EXPECT_EQ(tutorials->tutorialIndex, 5);
}

TEST_F(Tutorials, PictureVariantsFollowTheLesson) {
    const std::vector<int> variantA = {0, 2, 6, 9, 10, 11, 12, 13, 16, 18};
    // Every lesson builds exactly three pictures; the third picture's image and the subtitle side
    // column depend on whether the index is in variantA.
    for (int index = 0; index < kTutorialCount; ++index) {
        tutorials->buildTutorialPages(index);
        ASSERT_EQ(tutorials->images.size(), 3u);
        const bool a = std::find(variantA.begin(), variantA.end(), index) != variantA.end();
        EXPECT_EQ(tutorials->images[2].image, a ? "image3a" : "image3b") << index;
        // The picture sheet and the voice path are both built from the last part of the lesson's
        // movie path.
        const std::string name = fileNameOfPath(gaTutorialManager::kMovies[index]);
        EXPECT_EQ(tutorials->images[0].sheet, "common/tutorials/" + name);
        EXPECT_EQ(tutorials->voicePath, "VO/US/TUTORIAL/" + name + "/" + name);
        EXPECT_EQ(gaSubtitle::instance()->sideColumn, a ? 1 : 0) << index;
        tutorials->releasePages();
    }
    // fileNameOfPath gives what follows the last slash, gives an empty string when there is no
    // slash, and keeps at most 63 characters of a 100-character name.
    EXPECT_EQ(fileNameOfPath("Movies/VOGMT1"), "VOGMT1");
    EXPECT_EQ(fileNameOfPath("NoSlash"), "");
    EXPECT_EQ(fileNameOfPath(("a/" + std::string(100, 'x')).c_str()).size(), 63u);
}

// A game world torn down by an earlier test must not leave its audio link behind:
// with it, a lesson built outside the video state wants no subtitles.
TEST(TutorialsAfterAGameWorld, TheWorldsTearDownPutsBackTheStandAloneAudioLink) {
    // Taken before any game world exists, so it is the stand-alone link that the world's teardown
    // has to put back.
    gaAudioGame* const standAlone = &gaAudioGameLink();
    {
        FakeGraphicsDevice graphics{1280.0f, 720.0f};
        FakeInputManager input;
        flowWorld world;
        world.initGame();
        EXPECT_NE(&gaAudioGameLink(), standAlone) << "the game installs its own link";
    }
    EXPECT_EQ(&gaAudioGameLink(), standAlone);
    EXPECT_TRUE(gaAudioGameLink().subtitlesWanted());
}

// At 1280 x 720 the vertical targets sit at x 640 and step y by 100 from 140, each starting 1440
// higher; the horizontal targets sit at y 360 and step x by 160 from 280, starting 2560, 2360 and
// 2160 to their left.
TEST_F(Tutorials, LayoutsAt1280By720) {
    const gaTutorialLayout vertical = computeTutorialPageLayout(true);
    const gaTutorialLayout horizontal = computeTutorialPageLayout(false);
    const float vy[3] = {140, 240, 340};
    const float hx[3] = {280, 440, 600};
    const float hs[3] = {-2280, -1920, -1560};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(vertical.targets[i].x, 640.0f);
        EXPECT_FLOAT_EQ(vertical.targets[i].y, vy[i]);
        EXPECT_FLOAT_EQ(vertical.starts[i].y, vy[i] - 1440.0f);
        EXPECT_FLOAT_EQ(horizontal.targets[i].x, hx[i]);
        EXPECT_FLOAT_EQ(horizontal.targets[i].y, 360.0f);
        EXPECT_FLOAT_EQ(horizontal.starts[i].x, hs[i]);
    }
}

// One picture with a 3 s delay moving from x -1000 to 0: it does not move with 1.5 s left, moves a
// fifth of its gap at 0.9 s left (-1000 to -800), and moves another fifth of what remains next
// (-800 to -640).
TEST_F(Tutorials, APictureWaitsThenSlidesAFifthAnUpdateAndTheLessonEndsThreeSecondsLater) {
    std::vector<gaTutorialImage> pictures;
    pictures.emplace_back("sheet", "image1a", elVec2(-1000.0f, 0.0f), elVec2(0.0f, 0.0f), 3.0f);
    tutorials->buildPages(pictures, "", false);
    elVisual2d* v = tutorials->images[0].visual.get();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->renderOrder, gaTutorialManager::kPictureOrder);
    tutorials->updatePages(1.5f);  // 1.5 s left: still waiting
    EXPECT_FLOAT_EQ(v->position.x, -1000.0f);
    tutorials->updatePages(0.6f);  // 0.9 s left: a fifth of the way
    EXPECT_FLOAT_EQ(v->position.x, -800.0f);
    tutorials->updatePages(0.4f);
    EXPECT_FLOAT_EQ(v->position.x, -640.0f);
    EXPECT_FALSE(tutorials->allArrived);
    tutorials->updatePages(1.0f);  // the delay runs out: exactly on target
    EXPECT_EQ(v->position.x, 0.0f);
    EXPECT_FALSE(tutorials->isFinished());
    tutorials->updatePages(2.9f);
    EXPECT_TRUE(tutorials->allArrived);
    EXPECT_FALSE(tutorials->isFinished()) << "0.1 s of the hold left";
    tutorials->updatePages(0.2f);
    EXPECT_TRUE(tutorials->isFinished());
}

TEST_F(Tutorials, ScriptPageTimesGiveTheDelays) {
    std::vector<gaTutorialImage> pictures(3);
    tutorials->buildPages(pictures, "", false);  // no script: 3i + 0.5
    EXPECT_FLOAT_EQ(tutorials->images[2].delay, 6.5f);
    tutorials->releasePages();
    // The length passed is sizeof minus one, which leaves out the terminating zero.
    const char script[] = "[2 5]<0>Look";
    gaSubtitle::instance()->loadScript(script, sizeof script - 1);
    tutorials->images = pictures;
    for (size_t i = 0; i < 3; ++i)
        tutorials->images[i].delay = gaSubtitle::instance()->getPageTime(static_cast<int32_t>(i));
    EXPECT_FLOAT_EQ(tutorials->images[1].delay, 5.0f);
    EXPECT_FLOAT_EQ(tutorials->images[2].delay, 8.0f);
}

// With no pictures, updatePages leaves remaining, skipped and the finished state as they were,
// even with a press on pad 0.
TEST_F(Tutorials, WithoutPicturesNothingCountsDown) {
    tutorials->remaining = 1.0f;
    input.devices[0].pressed = 1;
    tutorials->updatePages(5.0f);
    EXPECT_FLOAT_EQ(tutorials->remaining, 1.0f);
    EXPECT_FALSE(tutorials->skipped);
    EXPECT_FALSE(tutorials->isFinished());
}

// For each mask, startTutorial requests the video state with the event lesson's movie and marks
// the lesson seen at once; a press on the first active frame closes straight to the race with a
// black fade, and exit releases the pictures and clears the movie name.
TEST_F(Tutorials, AFirstFrameSkipLeavesTheVideoStateWithABlackFadeAndTheLessonStaysSeen) {
    auto* video = dynamic_cast<gaVideoPlayer*>(states->getState(kStateVideo));
    ASSERT_TRUE(video) << "the video state replaces its stand-in";
    for (unsigned mask : {1u, 2u, 16u}) {
        // Only the seen flags are reset, so each mask starts from the same unseen event lesson.
        for (uint8_t& flag : save->progression->tutorialSeen) flag = 0;
        ASSERT_TRUE(tutorials->startTutorial());
        EXPECT_EQ(states->requested(), video);
        EXPECT_EQ(video->movieName, "Movies/VOGMT8");
        EXPECT_EQ(save->progression->tutorialSeen[kTutorialEvent], 1);
        video->enter(kStateRace);
        video->update();  // opening
        ASSERT_EQ(video->phase, gaMenu::kActive);
        input.devices[0].pressed = mask;
        video->update();
        input.devices[0].pressed = 0;
        EXPECT_EQ(video->phase, gaMenu::kClosing) << mask;
        EXPECT_EQ(video->nextStateId, int32_t(kStateRace));
        EXPECT_EQ(video->fadeKind, int32_t(gaMenu::kFadeBlack));
        EXPECT_EQ(video->transitionKind, int32_t(gaMenu::kTransitionDirect));
        video->exit(kStateRace);
        EXPECT_TRUE(tutorials->images.empty());
        EXPECT_TRUE(video->movieName.empty());
    }
    // Seen: the same event has no lesson left.
    EXPECT_FALSE(tutorials->startTutorial());
}

}  // namespace

namespace {

// Runs the video state with no input until it asks for the race; the 2000-frame cap makes a stuck
// state fail the test instead of looping forever.
TEST_F(Tutorials, AnUnskippedLessonEndsAndTheVideoStateHandsBack) {
    auto* video = dynamic_cast<gaVideoPlayer*>(states->getState(kStateVideo));
    ASSERT_TRUE(video);
    ASSERT_TRUE(tutorials->startTutorial());
    // Replaces the request made by startTutorial, so the loop stops only on the video state's own
    // hand-back.
    states->requestState(kStateNone);
    video->enter(kStateRace);
    int frames = 0;
    while (states->requested() != states->getState(kStateRace) && frames < 2000) {
        video->update();
        ++frames;
    }
    // The third picture arrives at 6.5 s, then the 3 s hold.
    EXPECT_NEAR(frames, 9.5 * 60, 30) << "phase " << video->phase;
    video->exit(kStateRace);
}

}  // namespace
