// The archives' option list: nothing is chosen while it opens, back on the list
// and back or confirm inside a page, the return from the credits with its
// selection and prompts, and the gallery option's badge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hub/archives/archivecredits.h"
#include "game/hub/archives/archivesubmenu.h"
#include "tests/game/hub/archivesworld.h"

namespace {

// Records the calls the archives make on a page.
class recordingPage : public gaArchiveSubMenu {
public:
    explicit recordingPage(gaArchiveMenu* archive) : gaArchiveSubMenu(2, archive) {}
    void init() override {}
    void build() override {}
    void open() override { calls.push_back("open"); }
    void update() override {}
    void close() override {}
    void release() override {}
    void shutdown() override {}
    void onConfirm() override { calls.push_back("confirm"); }
    void onBack() override { calls.push_back("back"); }
    bool hasNewContent() override { return false; }
    void refreshPrompts() override {}
    std::vector<std::string> calls;
};

class ArchiveMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        menu.init(false);
        menu.build();
        menu.layout();
        menu.attachToDisplay();
        menu.setActive(true);
        menu.setVisible(true);
    }
    void TearDown() override {
        menu.release();
        menu.shutdown();
    }
    // One frame of the hub: input, then the update.
    void frame(unsigned buttons = 0) {
        world.hold(buttons);
        menu.handleInput();
        menu.update();
        world.fade.update(1, stepTimeScaled);
    }
    void runToIdle() {
        for (int i = 0; i < 600 && menu.transition != gaArchiveMenu::kIdle; ++i) frame();
    }
    std::string label(const gaButtonPromptBar& prompt) const { return prompt.label ? prompt.label->text : ""; }

    archiveWorld world;
    gaArchiveMenu menu;
};

TEST_F(ArchiveMenuTest, ConfirmWhileOpeningActivatesNothing) {
    ASSERT_EQ(gaArchiveMenu::kOpenDelay, menu.transition);
    std::vector<int32_t> seen;
    for (int i = 0; i < 600 && menu.transition != gaArchiveMenu::kIdle; ++i) {
        if (seen.empty() || seen.back() != menu.transition) seen.push_back(menu.transition);
        // Pressed afresh every other frame.
        frame(i % 2 == 0 ? gaArchiveMenu::kConfirmButton : 0);
        ASSERT_EQ(gaArchiveMenu::kNone, menu.subMenu) << "frame " << i;
    }
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), seen);
    EXPECT_EQ(0, world.sound("UI/MenuSelect"));
    // Every option stands at full size once the list is idle.
    for (const elSSP<elUIItem>& option : menu.options) EXPECT_FLOAT_EQ(1.0f, option->scale.x);
    // Now a confirm opens the selected option's page (the gallery, option 0).
    world.hold(0);
    frame(gaArchiveMenu::kConfirmButton);
    EXPECT_EQ(gaArchiveMenu::kGallery, menu.subMenu);
    EXPECT_EQ(gaArchiveMenu::kChosen, menu.transition);
    EXPECT_EQ(1, world.sound("UI/MenuSelect"));
}

TEST_F(ArchiveMenuTest, BackOnTheListAndInsideAPage) {
    runToIdle();
    auto* page = new recordingPage(&menu);
    delete menu.subMenus[2];
    menu.subMenus[2] = page;
    const struct {
        const char* name;
        int32_t subMenu;
        unsigned buttons;
        uint8_t closing;
        std::vector<std::string> calls;
        int sounds;
    } cases[] = {
        {"back on the list", gaArchiveMenu::kNone, gaArchiveMenu::kBackButton, 1, {}, 1},
        {"back in a page", gaArchiveMenu::kCredits, gaArchiveMenu::kBackButton, 0, {"back"}, 1},
        {"confirm and back in a page", gaArchiveMenu::kCredits,
         gaArchiveMenu::kConfirmButton | gaArchiveMenu::kBackButton, 0, {"confirm"}, 0},
    };
    for (const auto& c : cases) {
        page->calls.clear();
        menu.closing = 0;
        menu.subMenu = c.subMenu;
        menu.transition = gaArchiveMenu::kIdle;
        const int before = world.sound("UI/MenuSelect");
        world.hold(0);
        world.hold(c.buttons);
        menu.handleInput();
        EXPECT_EQ(c.closing, menu.closing) << c.name;
        EXPECT_EQ(c.calls, page->calls) << c.name;
        EXPECT_EQ(c.sounds, world.sound("UI/MenuSelect") - before) << c.name;
    }
    // While a page opens or the list returns, and once closing, input does nothing.
    for (int32_t t : {gaArchiveMenu::kSubMenuOpening, gaArchiveMenu::kReturning}) {
        page->calls.clear();
        menu.transition = t;
        world.hold(0);
        world.hold(gaArchiveMenu::kBackButton);
        menu.handleInput();
        EXPECT_TRUE(page->calls.empty()) << t;
    }
    menu.subMenu = gaArchiveMenu::kNone;
}

TEST_F(ArchiveMenuTest, ReturningFromTheCreditsSelectsThemAndRestoresThePrompts) {
    // No "config/credits": the roll has no line and leaves on its first update.
    runToIdle();
    world.hold(elButtonDown);
    menu.listScreen->selectItem(menu.options[2].get());
    frame(gaArchiveMenu::kConfirmButton);
    ASSERT_EQ(gaArchiveMenu::kCredits, menu.subMenu);
    int frames = 0;
    for (; frames < 600 && !(menu.subMenu == gaArchiveMenu::kCredits && menu.transition == gaArchiveMenu::kIdle); ++frames)
        frame();
    ASSERT_EQ(gaArchiveMenu::kCredits, menu.subMenu);
    EXPECT_EQ(world.text("CreditsTitle"), menu.title->text);
    // The credits hid the confirm prompt; a page's prompts stand in until the list is back.
    menu.setPromptTexts("AM_WatchBtn", "BackButtonText");
    bool returned = false;
    for (int i = 0; i < 600; ++i) {
        frame();
        if (menu.subMenu == gaArchiveMenu::kNone && menu.transition == gaArchiveMenu::kReturning) {
            returned = true;
            EXPECT_EQ(world.text("AM_WatchBtn"), label(menu.confirmPrompt));
        }
        if (returned && menu.transition == gaArchiveMenu::kIdle) break;
    }
    ASSERT_TRUE(returned);
    EXPECT_EQ(gaArchiveMenu::kIdle, menu.transition);
    EXPECT_EQ(2, menu.listScreen->getSelectedItemId());
    EXPECT_EQ(2, menu.selected);
    EXPECT_EQ(world.text("selectButtonText"), label(menu.confirmPrompt));
    EXPECT_EQ(world.text("AM_ExitBtn"), label(menu.backPrompt));
    EXPECT_TRUE(menu.confirmPrompt.label->isVisible());
    EXPECT_EQ(world.text("archivesOption"), menu.title->text);
    // The credits never carry a badge.
    EXPECT_FALSE(menu.badges[2]->isVisible());
}

TEST_F(ArchiveMenuTest, APointerActivationIsTakenOnce) {
    runToIdle();
    menu.listScreen->activatedId = 1;
    frame();
    EXPECT_EQ(gaArchiveMenu::kTutorials, menu.subMenu);
    EXPECT_EQ(-1, menu.listScreen->activatedId);
}

TEST(ArchiveMenu, TheGalleryBadgeFollowsNewContent) {
    archiveWorld world;
    gaArchiveMenu menu;
    menu.init(false);
    menu.build();
    menu.setActive(true);
    menu.setVisible(true);
    EXPECT_FALSE(menu.badges[0]->isVisible());
    menu.setVisible(false);
    world.unlocks->unlock(elName("CON03"));
    menu.setVisible(true);
    EXPECT_TRUE(menu.badges[0]->isVisible());
    EXPECT_FALSE(menu.badges[2]->isVisible());
    menu.release();
    menu.shutdown();
}

}  // namespace

namespace {

TEST(ArchiveMenu, TheListHangsOnTheDisplayNode) {
    archiveWorld world;
    gaArchiveMenu menu;
    menu.init(false);
    menu.build();
    menu.layout();
    menu.attachToDisplay();
    ASSERT_TRUE(menu.displayGroup);
    EXPECT_EQ(world.game->getView(0)->engineView()->camera.get(), menu.displayGroup->camera.get());
    for (const elSSP<elUIItem>& option : menu.options) {
        ASSERT_FALSE(option->visuals.empty());
        ASSERT_TRUE(option->visuals[0].visual);
        EXPECT_EQ(menu.displayGroup.get(), option->visuals[0].visual->spriteGroup.get());
    }
    EXPECT_EQ(menu.displayGroup.get(), menu.header->spriteGroup.get());
    // 28 units a pixel of the 1024-wide design, at the menu's place.
    EXPECT_NEAR(28.0f / 1024.0f, menu.displayGroup->transform.row[0].x, 1e-6f);
    menu.release();
    menu.shutdown();
}

}  // namespace
