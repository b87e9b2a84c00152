// Focus and input of UI items and the screen's per-frame input: scored,
// row and explicit navigation, presses by buttons and clicks, key repeat,
// activation repeat and group moves.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/link/link.h"
#include "engine/ui/uiitem.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "support/fakegraphicsdevice.h"
#include "uiinputdoubles.h"

namespace {

// Makes a plain item; width and height default to 10.
elSSP<elUIItem> screenItem(int32_t id, float x, float y, float w = 10, float h = 10) {
    return elSSP<elUIItem>(new elUIItem(id, kUIItemPlain, x, y, w, h));
}

// Input doubles, a sound log and a 1280 x 720 fake device for tests that read input or play
// sounds.
struct Rig {
    UIFakeInput input;
    UISoundLog sounds;
    FakeGraphicsDevice gd{1280.0f, 720.0f};
    UIFakeDevice& pad = input.devices[0];
};

}  // namespace

TEST(UIItemInput, NavigationScoreFavoursStraightAhead) {
    const elVec2 right(1, 0);
    // Straight ahead at distance 10 scores 10, and a point behind scores 9999. At 45 degrees a
    // distance of 8 scores about 10.343, so an item 10 units straight ahead beats one 8 units off
    // on the diagonal.
    EXPECT_FLOAT_EQ(elUIItem::navigationScore(elVec2(10, 0), elVec2(0, 0), right), 10.0f);
    const float diag = 8.0f / std::sqrt(2.0f);
    const float s45 = elUIItem::navigationScore(elVec2(diag, diag), elVec2(0, 0), right);
    EXPECT_NEAR(s45, 10.343f, 0.01f);
    EXPECT_GT(s45, 10.0f);
    EXPECT_FLOAT_EQ(elUIItem::navigationScore(elVec2(-1, 0), elVec2(0, 0), right), 9999.0f);
    // Edges are outside; a degenerate triangle holds nothing.
    EXPECT_TRUE(elUIItem::pointInTriangle(elVec2(1, 1), elVec2(0, 0), elVec2(4, 0), elVec2(0, 4)));
    // A point on an edge is outside, and a collinear triangle holds no point.
    EXPECT_FALSE(elUIItem::pointInTriangle(elVec2(2, 0), elVec2(0, 0), elVec2(4, 0), elVec2(0, 4)));
    EXPECT_FALSE(elUIItem::pointInTriangle(elVec2(1, 1), elVec2(0, 0), elVec2(1, 1), elVec2(2, 2)));
    // An item's centre lies on the diagonal its two triangles share: inside.
    elUIItem box(1, kUIItemPlain, 10, 10, 20, 20);
    // The box spans 10 to 30 on both axes: its centre counts as inside, its left edge at x = 10
    // does not, and x = 31 is past the right edge.
    EXPECT_TRUE(box.isPointInside(elVec2(20, 20)));
    EXPECT_FALSE(box.isPointInside(elVec2(10, 20)));
    EXPECT_FALSE(box.isPointInside(elVec2(31, 20)));
    EXPECT_EQ(elUIItem::combineButtons(0x1 | 0x40, 0x1 | 0x80, 0x80 | 0x1), 0x81u);
}

// Each case builds a fresh parent with `self` at `from` and the others with ids 10, 11 and so on.
// It focuses `self`, navigates once and checks which item holds the focus. Clearing
// `kWrapNavigation` turns off wrapping.
TEST(UIItemInput, ScoredRowAndExplicitNavigation) {
    Rig rig;
    struct Case {
        const char* what;
        int32_t mode;
        elVec2 from;
        std::vector<elVec2> others;
        uint32_t direction;
        bool wrap;
        int32_t expected;  // index into others, -1 stays
    };
    // In these cases 0x200 is right, 0x80 down, 0x100 left and 0x40 up. (5.657, 5.657) is 8 units
    // along the diagonal, the pair checked by the score test. In mode 2, y = 100.5 still counts as
    // the row at 100, and x = 95 is nearest to 90.
    const Case cases[] = {
        {"mode 0 right keeps x greater", 0, {0, 0}, {{100, 0}, {0, 100}}, 0x200, false, 0},
        {"mode 0 down keeps y greater", 0, {0, 0}, {{100, 0}, {0, 100}}, 0x80, false, 1},
        {"mode 0 straight beats 45 degrees", 0, {0, 0}, {{5.657f, 5.657f}, {10, 0}}, 0x200, false, 1},
        {"mode 2 row nearest in x", 2, {90, 0}, {{0, 100}, {100, 100}, {200, 100}}, 0x80, false, 1},
        {"mode 2 row within one unit", 2, {90, 0}, {{0, 100}, {200, 100}, {95, 100.5f}}, 0x80, false, 2},
        {"mode 2 wrap to the same row stays", 2, {0, 100}, {{50, 100}}, 0x80, true, -1},
        {"mode 2 wrap down to the top row", 2, {0, 100}, {{0, 0}, {0, 50}}, 0x80, true, 0},
        {"mode 3 right goes up", 3, {0, 50}, {{0, 0}, {0, 100}}, 0x200, false, 0},
        {"mode 3 left goes down", 3, {0, 50}, {{0, 0}, {0, 100}}, 0x100, false, 1},
        {"mode 0 wrap up from the top", 0, {600, 0}, {{600, 300}, {600, 600}, {100, 650}}, 0x40, true, 1},
        {"mode 0 no wrap stays", 0, {600, 0}, {{600, 300}}, 0x40, false, -1},
        {"unknown mode stays", 7, {0, 0}, {{100, 0}}, 0x200, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        elSSP<elUIItem> parent = screenItem(-1, 0, 0, 0, 0);
        elSSP<elUIItem> self = screenItem(1, c.from.x, c.from.y);
        self->navigationMode = c.mode;
        if (!c.wrap) self->flags &= ~elUIItem::kWrapNavigation;
        parent->addChild(self);
        std::vector<elSSP<elUIItem>> others;
        for (size_t i = 0; i < c.others.size(); ++i) {
            others.push_back(screenItem(int32_t(10 + i), c.others[i].x, c.others[i].y));
            parent->addChild(others.back());
        }
        self->setSelectState(kSelectFocused);
        self->navigate(c.direction, 0);
        elUIItem* focused = parent->findFocused();
        EXPECT_EQ(focused, c.expected < 0 ? self.get() : others[size_t(c.expected)].get());
    }
    // The wrap origin is the UI safe area's bottom-right corner.
    const elVec2 corner = getUISafeCorner();
    EXPECT_FLOAT_EQ(corner.x, 1184.0f);
    EXPECT_FLOAT_EQ(corner.y, 666.0f);

    // Explicit neighbours: a missing id or an unselectable target stays.
    elSSP<elUIItem> parent = screenItem(-1, 0, 0, 0, 0);
    elSSP<elUIItem> a = screenItem(1, 0, 0), b = screenItem(2, 500, 500), c = screenItem(3, 9, 9);
    // By the moves below, the neighbour entries 0 to 3 serve up, down, left and right. Left names
    // id 77, which does not exist, and right names `c`, which is not selectable, so both moves
    // keep the focus on `a`.
    a->navigationMode = 1;
    a->neighbourIds[1] = 2;
    a->neighbourIds[3] = 3;
    a->neighbourIds[2] = 77;
    c->flags &= ~elUIItem::kSelectable;
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(c);
    a->setSelectState(kSelectFocused);
    a->navigate(0x100, 0);
    a->navigate(0x200, 0);
    EXPECT_EQ(parent->findFocused(), a.get());
    a->focusSound = elAudioName("UI/MenuNav/UI_Cycle");
    b->focusSound = elAudioName("UI/MenuNav/UI_Cycle");
    // With up and down held together, up is tried first; its entry is -1, so the focus stays.
    a->navigate(0x80 | 0x40, 0);  // up first: entry 0 is -1
    EXPECT_EQ(parent->findFocused(), a.get());
    a->navigate(0x80, 0);
    EXPECT_EQ(parent->findFocused(), b.get());
    EXPECT_EQ(a->selectState, kSelectNormal);
    // Only the one successful move plays a focus sound.
    EXPECT_EQ(rig.sounds.count("UI/MenuNav/UI_Cycle"), 1);
}

TEST(UIItemInput, ButtonAndClickPresses) {
    Rig rig;
    elSSP<elUIItem> root = screenItem(-1, 0, 0, 0, 0);
    elSSP<elUIItem> a = screenItem(5, 100, 100, 50, 20);
    a->buttonMask = elButtonA;
    a->confirmSound = elAudioName("UI/MenuNav/UI_Confirm");
    root->addChild(a);
    int32_t player = -1;

    // Held: pressed; released: normal.
    rig.pad.buttons = elButtonA;
    // A held A presses the item, reports its id and player 0, and marks the press as coming from a
    // button (source 1). The next frame reports -1 while the item stays pressed, and the release
    // returns it to normal and plays the confirm sound once.
    EXPECT_EQ(root->handleButtons(player), 5);
    EXPECT_EQ(player, 0);
    EXPECT_EQ(a->selectState, kSelectPressed);
    EXPECT_EQ(a->pressSource, 1);
    rig.input.step();
    root->update(0.016f);
    EXPECT_EQ(root->handleButtons(player), -1);
    EXPECT_EQ(a->selectState, kSelectPressed);
    rig.pad.buttons = 0;
    rig.input.step();
    root->update(0.016f);
    EXPECT_EQ(a->selectState, kSelectNormal);
    EXPECT_EQ(a->pressSource, 0);
    EXPECT_EQ(rig.sounds.count("UI/MenuNav/UI_Confirm"), 1);

    // Faint items ignore buttons.
    a->setAlpha(0.05f);
    rig.pad.buttons = elButtonA;
    EXPECT_EQ(root->handleButtons(player), -1);
    a->setAlpha(1.0f);
    rig.pad.buttons = 0;
    rig.input.step();

    // Click: down activates, held stays pressed, up focuses.
    rig.pad.click(elVec2(120, 110));
    EXPECT_EQ(root->handleClick(), 5);
    EXPECT_EQ(a->selectState, kSelectPressed);
    EXPECT_TRUE(a->flags2 & elUIItem::kActivatedFromIdle);
    rig.input.step();
    EXPECT_EQ(root->handleClick(), -1);
    EXPECT_EQ(a->selectState, kSelectPressed);
    rig.pad.release();
    EXPECT_EQ(root->handleClick(), -1);
    EXPECT_EQ(a->selectState, kSelectFocused);
    // Outside the quad: nothing.
    rig.input.step();
    rig.pad.click(elVec2(10, 10));
    EXPECT_EQ(root->handleClick(), -1);
    rig.pad.release();
    rig.input.step();

    // stayPressed keeps it pressed after the release.
    a->stayPressed = true;
    rig.pad.click(elVec2(120, 110));
    EXPECT_EQ(root->handleClick(), 5);
    rig.input.step();
    rig.pad.release();
    root->handleClick();
    EXPECT_EQ(a->selectState, kSelectPressed);

    // Disabled: never pressed or focused by input.
    a->stayPressed = false;
    // The state and press source are reset first, so the disabled check starts from a plain item.
    a->setSelectState(kSelectNormal);
    a->pressSource = 0;
    a->setDisabled(true);
    rig.input.step();
    rig.pad.click(elVec2(120, 110));
    EXPECT_EQ(root->handleClick(), -1);
    rig.pad.buttons = elButtonA;
    EXPECT_EQ(root->handleButtons(player), -1);
    root->updatePointer(player);
    EXPECT_EQ(a->selectState, kSelectDisabled);
}

TEST(UIItemInput, HoverFocusesAndLeaveReturnsToNormal) {
    Rig rig;
    elSSP<elUIItem> root = screenItem(-1, 0, 0, 0, 0);
    elSSP<elUIItem> a = screenItem(5, 100, 100, 50, 20);
    a->hoverSound = elAudioName("UI/MenuNav/UI_Cycle");
    a->flags |= elUIItem::kRumbleOnHover;
    root->addChild(a);
    int32_t player = -1;
    // A shown, active pointer over the item focuses it, sets bit 0 of `hoverMask` for player 0,
    // rumbles once and plays the hover sound once. Moving away clears the mask and returns the
    // item to normal.
    rig.pad.mouse.position = elVec2(110, 105);
    rig.pad.pointerActive = true;
    EXPECT_EQ(root->updatePointer(player), -1);
    EXPECT_EQ(a->selectState, kSelectFocused);
    EXPECT_EQ(a->hoverMask, 1u);
    EXPECT_EQ(rig.pad.rumbles, 1);
    EXPECT_EQ(rig.sounds.count("UI/MenuNav/UI_Cycle"), 1);
    rig.pad.mouse.position = elVec2(400, 400);
    root->updatePointer(player);
    EXPECT_EQ(a->hoverMask, 0u);
    EXPECT_EQ(a->selectState, kSelectNormal);
    // A hidden cursor is never over the item.
    rig.pad.mouse.position = elVec2(110, 105);
    // With the cursor hidden, the same position no longer counts as over the item.
    rig.pad.mouse.cursorShown = false;
    root->updatePointer(player);
    EXPECT_EQ(a->hoverMask, 0u);
}

TEST(UIScreen, HeldDirectionRepeatsAtOnceAfterTwentyThenEveryTen) {
    Rig rig;
    elUIScreen screen(nullptr, 0);
    std::vector<elSSP<elUIItem>> list;
    // Sixty items are stacked 30 apart with wrapping off, so holding down never runs out of
    // targets in 45 frames.
    for (int i = 0; i < 60; ++i) {
        list.push_back(screenItem(i, 0, float(i) * 30));
        list.back()->flags &= ~elUIItem::kWrapNavigation;
        screen.addItem(list.back());
    }
    screen.selectItemById(0);
    std::vector<int> moves;
    int last = 0;
    rig.pad.directions = elButtonDown;
    for (int frame = 0; frame < 45; ++frame) {
        screen.update(0.016f);
        if (screen.getSelectedItemId() != last) moves.push_back(frame);
        last = screen.getSelectedItemId();
        rig.input.step();
    }
    // The move made by the repeat shows in the next update's selection.
    EXPECT_EQ(moves, (std::vector<int>{1, 21, 31, 41}));
    EXPECT_EQ(screen.repeatDirection, 0x80u);
    rig.pad.directions = 0;
    // Releasing the direction clears `repeatDirection`; `repeatPlayer` reads 0.
    screen.update(0.016f);
    EXPECT_EQ(screen.repeatDirection, 0u);
    EXPECT_EQ(screen.repeatPlayer, 0);
}

// A direction key let go and pressed again between two frames reads as held
// throughout, with a new press: it moves at once instead of waiting out the
// repeat delay.
TEST(UIScreen, APressAgainWhileHeldMovesAtOnce) {
    Rig rig;
    elUIScreen screen(nullptr, 0);
    std::vector<elSSP<elUIItem>> list;
    for (int i = 0; i < 10; ++i) {
        list.push_back(screenItem(i, 0, float(i) * 30));
        screen.addItem(list.back());
    }
    screen.selectItemById(0);
    rig.pad.buttons = elButtonDown;
    screen.update(0.016f);
    rig.input.step();
    for (int frame = 0; frame < 4; ++frame) {
        screen.update(0.016f);
        rig.input.step();
    }
    EXPECT_EQ(screen.getSelectedItemId(), 1);
    // Clearing the previous buttons makes the held down button read as a new press on the next
    // update.
    rig.pad.previousButtons = 0;  // the new press
    screen.update(0.016f);
    rig.input.step();
    screen.update(0.016f);
    EXPECT_EQ(screen.getSelectedItemId(), 2);
}

TEST(UIScreen, TwoDirectionsInOneStepBothNavigateTheLaterRepeats) {
    Rig rig;
    elUIScreen screen(nullptr, 0);
    elSSP<elUIItem> centre = screenItem(1, 100, 100), below = screenItem(2, 100, 200), right = screenItem(3, 200, 100);
    for (auto& i : {centre, below, right}) screen.addItem(i);
    screen.selectItemById(1);
    rig.pad.directions = elButtonDown | elButtonRight;
    // Down and right in the same step both navigate from the centre. Right ends with the focus,
    // and right (0x200) is the direction kept for repeating.
    screen.update(0.016f);
    EXPECT_EQ(screen.repeatDirection, 0x200u);
    // Both moved from the centre: the right one ends focused, the lower was focused on the way.
    EXPECT_EQ(screen.root->findFocused(), right.get());
}

TEST(UIScreen, ActivationRepeatByFlags) {
    struct Case {
        const char* what;
        uint8_t flags, flags2;
        std::vector<int> frames;
        int sounds;
    };
    // Fast repeat activates at frame 0, then at 20, then every 4 frames; slow repeat goes at 0, 20
    // and then every 10. Every-frame repeat reports the id on each of the 40 frames but plays the
    // confirm sound once, and without auto repeat only frame 0 reports.
    const Case cases[] = {
        {"auto and fast", elUIItem::kFastRepeat, elUIItem::kAutoRepeat, {0, 20, 24, 28, 32, 36}, 6},
        {"auto, slow", 0, elUIItem::kAutoRepeat, {0, 20, 30}, 3},
        {"every frame", elUIItem::kRepeatEveryFrame, elUIItem::kAutoRepeat, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}, 1},
        {"no auto repeat", 0, 0, {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        elUIScreen screen(nullptr, 0);
        elSSP<elUIItem> b = screenItem(7, 0, 0);
        b->buttonMask = elButtonA;
        b->pointerButtonMask = 0;
        b->flags |= c.flags;
        b->flags2 |= c.flags2;
        b->confirmSound = elAudioName("UI/MenuNav/UI_Confirm");
        screen.addItem(b);
        std::vector<int> got;
        for (int frame = 0; frame < 40; ++frame) {
            // The activation is a fresh press on every frame here: the screen
            // swallows it while the repeat counter runs.
            rig.pad.buttons = elButtonA;
            rig.pad.previousButtons = 0;
            // Clearing the press source each frame lets the item take the fresh press again.
            b->pressSource = 0;
            if (screen.update(0.016f) == 7) got.push_back(frame);
        }
        EXPECT_EQ(got, c.frames);
        EXPECT_EQ(rig.sounds.count("UI/MenuNav/UI_Confirm"), c.sounds);
    }
}

TEST(UIScreen, HeldActivationOfAVanishedItemEndsTheRepeat) {
    Rig rig;
    elUIScreen screen(nullptr, 0);
    // The repeat fields are set by hand so that a repeat comes due on the next update.
    screen.activatedId = 7;
    screen.lastActivatedId = 7;
    screen.activatingPlayer = 0;
    screen.repeatPlayer = 0;
    screen.repeatCounter = 1;
    // Nothing on the screen has id 7 when its repeat comes due.
    elSSP<elUIItem> other = screenItem(8, 0, 0);
    other->buttonMask = elButtonA;
    screen.addItem(other);
    // Drive the private step through a real update: the item activates
    // with a stale id in the repeat record.
    other->id = 7;
    rig.pad.buttons = elButtonA;
    EXPECT_EQ(screen.update(0.016f), 7);  // counter 1 -> 0: repeat due, item found
    screen.removeItem(other);
    screen.lastActivatedId = 7;
    screen.repeatCounter = 1;
    screen.activatingPlayer = 0;
    elSSP<elUIItem> ghost = screenItem(7, 0, 0);
    ghost->buttonMask = elButtonA;
    screen.addItem(ghost);
    // The hidden item is not found when its repeat comes due, so the update reports -1 and the
    // repeat ends.
    ghost->setVisible(false);  // hidden: findItem no longer finds it
    rig.input.step();
    rig.pad.previousButtons = 0;
    EXPECT_EQ(screen.update(0.016f), -1);
}

TEST(UIScreen, DirectionWithNothingFocusedAndGroupMoveOn) {
    Rig rig;
    elUIScreen screen(nullptr, 0);
    elSSP<elUIItem> a = screenItem(12, 0, 0), b = screenItem(4, 50, 0), c = screenItem(9, 100, 0);
    b->flags &= ~elUIItem::kSelectable;
    for (auto& i : {a, b, c}) screen.addItem(i);
    // Nothing is focused at first. `b` is not selectable, and pressing up focuses `c` (id 9).
    EXPECT_EQ(screen.getSelectedItemId(), -1);
    rig.pad.directions = elButtonUp;
    screen.update(0.016f);
    EXPECT_EQ(screen.getSelectedItemId(), 9);
    EXPECT_EQ(c->selectState, kSelectFocused);

    a->groupMask = elUIScreen::kGroupMoveBit;
    // `groupMoveOn` moves only items whose `groupMask` is `kGroupMoveBit`: `a` jumps to the offset
    // (0, 720) and slides back to its place within 0.5 s of updates, while `c` stays put.
    // `groupMove` with time 0 moves by (30, 0) at once.
    screen.groupMoveOn(elVec2(0, 720), 0.5f);
    EXPECT_FLOAT_EQ(a->position.y, 720.0f);
    EXPECT_FLOAT_EQ(c->position.y, 0.0f);
    for (int i = 0; i < 10; ++i) screen.update(0.1f);
    EXPECT_FLOAT_EQ(a->position.y, 0.0f);
    screen.groupMove(elVec2(30, 0), 0.0f);
    EXPECT_FLOAT_EQ(a->position.x, 30.0f);
    EXPECT_FLOAT_EQ(c->position.x, 100.0f);
}

namespace {

// Projects world points straight to (x, y), except that points with z below 0
// lie behind the camera (outputs untouched, as the device does).
class ProjectingDevice : public FakeGraphicsDevice {
public:
    // Fixes the screen at 1280 x 720.
    ProjectingDevice() : FakeGraphicsDevice(1280, 720) {}
    // Gives false for points with z below 0, leaving x and y untouched.
    bool worldToScreen(const elCamera&, const elVec3& p, float& x, float& y, const elViewport&) override {
        if (p.z < 0.0f) return false;
        x = p.x;
        y = p.y;
        return true;
    }
};

}  // namespace

TEST(UIItemInput, A3DItemWithACornerBehindTheCameraIsNotHit) {
    ProjectingDevice gd;
    elSSP<elViewport> view(new elViewport("test", 0, 4, 0, 0));
    elSSP<elVisual2d::group> group(new elVisual2d::group());
    group->camera = new elCamera();
    elUIItem box(1, kUIItemPlain, 10, 10, 20, 20);
    box.group = group;
    box.viewport = view;
    // In front: the y rows are mirrored into the screen's y.
    group->transform.setIdentity();
    group->transform.row[3] = elVec3(0, 0, 5);
    EXPECT_TRUE(box.isPointInside(elVec2(15, -15)));
    EXPECT_FALSE(box.isPointInside(elVec2(15, 15)));
    // Tilted so that the bottom corners go behind the camera: never hit.
    group->transform.row[1] = elVec3(0, 1, -1);
    group->transform.row[3] = elVec3(0, 0, 15);
    EXPECT_FALSE(box.isPointInside(elVec2(15, -15)));
    box.viewport.reset();
}

TEST(UIScreen, LinkParametersColourTheScreen) {
    elLink link("screen");
    elUIScreen screen(nullptr, 0, &link);
    // The screen registers its Colour and Render_In_3D parameters on the link it is given.
    ASSERT_NE(link.findParam("Colour"), nullptr);
    ASSERT_NE(link.findParam("Render_In_3D"), nullptr);
    EXPECT_EQ(link.findParam("Colour")->flags, 0x200001u);
    elSSP<elUIItem> a = screenItem(3, 0, 0);
    screen.addItem(a);
    screen.colour = elColour(1, 0, 0, 1);
    // A Colour change pushes the screen colour to its items, so the item's green becomes 0.
    screen.onLinkParamChanged(*link.findParam("Colour"));
    EXPECT_FLOAT_EQ(a->colour.g, 0.0f);
    EXPECT_STREQ(screen.getLinkTypeLabel(), "Fix");
    screen.anchor3D = new elVisual2d::group();
    // With 3D rendering on, the parent group becomes `anchor3D`; with it off, the parent group is
    // cleared.
    screen.onLinkParamChanged(*link.findParam("Render_In_3D"));
    EXPECT_EQ(screen.parentGroup.get(), screen.anchor3D.get());
    screen.renderIn3D = false;
    screen.onLinkParamChanged(*link.findParam("Render_In_3D"));
    EXPECT_FALSE(screen.parentGroup);
}

TEST(UIScreen, TheSelectedItemIsTheFirstFocusedOrSelectablePressedItemInTreeOrder) {
    // No input at all: the update leaves every state as set and only reads
    // which item holds the focus.
    elUIScreen screen(nullptr, 0);
    elSSP<elUIItem> group = screenItem(1, 0, 0, 200, 40);
    elSSP<elUIItem> pressedFixed = screenItem(2, 0, 0), focusedDeep = screenItem(3, 20, 0), later = screenItem(4, 0, 50);
    pressedFixed->flags &= ~elUIItem::kSelectable;
    group->addChild(pressedFixed);
    group->addChild(focusedDeep);
    screen.addItem(group);
    screen.addItem(later);
    // Trace of the first case: `pressedFixed` is pressed but not selectable, so it is skipped, and
    // `focusedDeep` (id 3) comes before `later` in tree order. In the second case a selectable
    // pressed item counts, so `later` (id 4) is chosen; when nothing is focused or pressed, the
    // result is -1.
    const struct {
        int32_t pressedFixed, focusedDeep, later, selected;
    } cases[] = {
        {kSelectPressed, kSelectFocused, kSelectFocused, 3},  // a pressed item counts only when selectable
        {kSelectPressed, kSelectNormal, kSelectPressed, 4},
        {kSelectNormal, kSelectPressed, kSelectFocused, 3},
        {kSelectNormal, kSelectNormal, kSelectNormal, -1},
    };
    for (const auto& c : cases) {
        pressedFixed->selectState = c.pressedFixed;
        focusedDeep->selectState = c.focusedDeep;
        later->selectState = c.later;
        screen.update(0.016f);
        EXPECT_EQ(screen.getSelectedItemId(), c.selected) << c.pressedFixed << c.focusedDeep << c.later;
    }
}
