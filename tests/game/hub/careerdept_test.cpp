// The career department: its resources (the camera's path as an animation),
// the display node found whatever its capitals, the phases of opening and of
// choosing an option, input held off by a phase or by the delay after a
// confirm or back, and the achievements option's new marker.
#include <gtest/gtest.h>

#include "tests/game/hub/careerworld.h"

namespace {

TEST(CareerDept, LoadsItsPathAsAnAnimationAndHangsOnTheDisplayNode) {
    careerWorld w;
    w.device.models.clear();
    openDept open(w);
    gaCareerDept& dept = open.dept;
    ASSERT_EQ(1u, w.device.animations.size());
    EXPECT_TRUE(w.device.animations[0] == elAnimationResource(gaCareerDept::kCameraPath));
    for (const elModelResource& m : w.device.models) EXPECT_FALSE(m == elModelResource(gaCareerDept::kCameraPath));
    // The node is found with its capitals ignored.
    EXPECT_FLOAT_EQ(1.0f, dept.displayNode.translation().x);
    EXPECT_FLOAT_EQ(3.0f, dept.displayNode.translation().z);
    ASSERT_TRUE(dept.subMenus[0] && dept.subMenus[1]);
    EXPECT_EQ(gaCareerDept::kAchievements, dept.subMenus[0]->optionIndex);
    EXPECT_EQ(gaCareerDept::kStatistics, dept.subMenus[1]->optionIndex);
    EXPECT_EQ(3, dept.getMenuId());
}

TEST(CareerDept, OpeningRunsItsPhasesAndOptionOneOpensTheStatistics) {
    careerWorld w;
    openDept open(w);
    gaCareerDept& dept = open.dept;
    EXPECT_EQ(gaCareerDept::kAppearing, dept.phase);
    // The list appears: 1, 2, 3, then 0, and both options reach full size.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 0}), open.settle());
    for (const elSSP<elUIItem>& option : dept.options) {
        ASSERT_TRUE(option);
        EXPECT_FLOAT_EQ(1.0f, option->scale.x);
        EXPECT_FLOAT_EQ(1.0f, option->colour.a);
    }
    EXPECT_EQ(0, dept.highlighted);
    // Down, then confirm: the statistics open and the title names them.
    dept.promptScreen->selectItemById(gaCareerDept::kStatistics);
    open.frame();
    open.frame(ga3DMenu::kConfirmButton);
    EXPECT_EQ(gaCareerDept::kStatisticsOpen, dept.menuState);
    EXPECT_EQ(gaCareerDept::kOptionChosen, dept.phase);
    EXPECT_EQ((std::vector<int32_t>{4, 5, 0}), open.settle());
    EXPECT_EQ(std::string("statsOption"), dept.title->key);
    open.settlePage();
    EXPECT_EQ(gaCareerSubMenu::kOpen, dept.subMenus[1]->state);
    EXPECT_TRUE(dept.isSubMenuOpen());
    // Back: the page fades out and hands the list back with its title.
    for (int i = 0; i < 30; ++i) open.frame();
    open.frame(ga3DMenu::kBackButton);
    EXPECT_EQ(gaCareerSubMenu::kClosing, dept.subMenus[1]->state);
    EXPECT_EQ(std::string("statsOption"), dept.title->key);
    for (int i = 0; i < 200 && dept.isSubMenuOpen(); ++i) open.frame();
    EXPECT_FALSE(dept.isSubMenuOpen());
    EXPECT_EQ(std::string("careerDeptTitle"), dept.title->key);
    open.settle();
    EXPECT_EQ(gaCareerDept::kStatistics, dept.promptScreen->getSelectedItemId());
    EXPECT_TRUE(dept.confirmPrompt.label == nullptr || dept.confirmPrompt.label->isVisible());
}

TEST(CareerDept, InputIsIgnoredDuringAPhaseAndJustAfterConfirmOrBack) {
    careerWorld w;
    openDept open(w);
    gaCareerDept& dept = open.dept;
    // During the opening phases neither confirm nor back does anything.
    for (unsigned button : {ga3DMenu::kConfirmButton, ga3DMenu::kBackButton}) {
        open.frame(button);
        open.frame();
        EXPECT_EQ(gaCareerDept::kOptionList, dept.menuState);
        EXPECT_EQ(0, dept.closing);
        EXPECT_NE(gaCareerDept::kIdle, dept.phase);
    }
    open.settle();
    // A back sets the delay; confirms inside the next 0.35 s are dropped.
    const struct {
        unsigned first;
    } cases[] = {{ga3DMenu::kBackButton}, {ga3DMenu::kConfirmButton}};
    for (const auto& c : cases) {
        open.frame(c.first);
        EXPECT_NEAR(0.35f, dept.inputDelay, 1e-6f);
        // Back to the plain list, as if nothing had followed.
        dept.closing = 0;
        dept.menuState = gaCareerDept::kOptionList;
        dept.phase = gaCareerDept::kIdle;
        dept.controller.stopTweens();
        int frames = 0;
        for (; frames < 60 && dept.menuState == gaCareerDept::kOptionList; ++frames) {
            open.frame(0);
            open.frame(ga3DMenu::kConfirmButton);
        }
        // Taken only once 0.35 s (21 frames of 1/60 s, here every second one pressed) had passed.
        EXPECT_EQ(gaCareerDept::kAchievementsOpen, dept.menuState);
        EXPECT_GE(frames * 2, 21);
        EXPECT_LE(frames * 2, 26);
        dept.menuState = gaCareerDept::kOptionList;
        dept.phase = gaCareerDept::kIdle;
        dept.controller.stopTweens();
        for (int i = 0; i < 30; ++i) open.frame();
    }
}

TEST(CareerDept, BackOnTheListAsksToCloseWithTheConfirmSound) {
    careerWorld w;
    openDept open(w);
    open.settle();
    const size_t before = w.ui.sounds.played.size();
    open.frame(ga3DMenu::kBackButton);
    EXPECT_EQ(1, open.dept.closing);
    EXPECT_EQ(before + 1, w.ui.sounds.played.size());
    // The prompts stand at the department's places while it is open.
    if (open.dept.confirmPrompt.label) {
        EXPECT_FLOAT_EQ(1280.0f / 2 + 0.65f * 640.0f - 35.0f, open.dept.confirmPrompt.label->position.x);
        EXPECT_FLOAT_EQ(360.0f + 0.8f * 360.0f, open.dept.confirmPrompt.label->position.y);
    }
    open.dept.restorePromptPositions();
    if (open.dept.confirmPrompt.label) EXPECT_FLOAT_EQ(1149.0f, open.dept.confirmPrompt.label->position.x);
}

TEST(CareerDept, AnAwardShowsTheMarkerUntilTheAchievementsWereOpened) {
    careerWorld w;
    gaEventSetup::create()->mode = 1;
    openDept open(w);
    gaCareerDept& dept = open.dept;
    ASSERT_TRUE(dept.newMarkers[0]);
    EXPECT_FALSE(dept.newMarkers[0]->isVisible());
    w.achievements->award(4);
    ASSERT_EQ(1, w.save->stats.achievementsUnseen);
    dept.refreshNewMarkers(true);
    EXPECT_TRUE(dept.newMarkers[0]->isVisible());
    EXPECT_FALSE(dept.newMarkers[1]->isVisible());
    open.settle();
    // The highlighted option's marker pulses between 0.85 and 0.9 of its option.
    for (int i = 0; i < 20; ++i) open.frame();
    EXPECT_GE(dept.newMarkers[0]->scale.x, 0.85f - 1e-4f);
    EXPECT_LE(dept.newMarkers[0]->scale.x, 0.9f + 1e-4f);
    EXPECT_GT(dept.newMarkers[0]->scale.x, 0.85f);
    // Open the achievements and back out.
    w.save->stats.dirty = 0;
    open.frame(ga3DMenu::kConfirmButton);
    open.settle();
    EXPECT_EQ(0, w.save->stats.achievementsUnseen);
    EXPECT_EQ(1, w.save->stats.dirty);
    open.settlePage();
    for (int i = 0; i < 30; ++i) open.frame();
    open.frame(ga3DMenu::kBackButton);
    EXPECT_FALSE(dept.newMarkers[0]->isVisible());
    for (int i = 0; i < 200 && dept.isSubMenuOpen(); ++i) open.frame();
    EXPECT_FALSE(dept.isSubMenuOpen());
    EXPECT_FALSE(dept.newMarkers[0]->isVisible());
    // The cleared flag is what the chunk writes now.
    gaSaveGameChunkStats copy;
    w.save->stats.copyTo(&copy);
    EXPECT_EQ(0, copy.achievementsUnseen);
}

TEST(CareerDept, ResetKeepsThePhaseAndLeavesTheListClosed) {
    careerWorld w;
    openDept open(w);
    open.frame();
    const int32_t phase = open.dept.phase;
    open.dept.menuState = gaCareerDept::kStatisticsOpen;
    open.dept.reset();
    EXPECT_EQ(phase, open.dept.phase);
    EXPECT_EQ(gaCareerDept::kOptionList, open.dept.menuState);
    EXPECT_EQ(0, open.dept.active);
    EXPECT_EQ(0, open.dept.visible);
    EXPECT_EQ(-2, open.dept.highlighted);
}

}  // namespace
