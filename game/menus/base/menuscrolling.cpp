/*
 * Runs a menu state that rolls a column of subclass-built items up through a window between
 * kWindowTop and windowBottom(). createItems asks the subclass for its items and lines through
 * buildContent. rebuildScrollScreen then puts on a separate UI screen only those items that
 * already lie inside the window. Each updateActive moves scroll by a slow roll step, or by a fast
 * step forward or back from the first input device. Items are shown or hidden as they cross the
 * window's edges and faded near them, and onScrollEnd is called once the last item has passed
 * endMargin above the window. Setting rebuildPending makes the next update wait out the host's
 * fade, rebuild the screen and start a new fade.
 */
#include "game/menus/base/menuscrolling.h"

#include <algorithm>

#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/steptime.h"

// The window is derived from the UI screen size; for a 720-high screen lowerEdgeOffset is 201.6,
// so windowBottom() is 585.6.
gaMenuScrolling::gaMenuScrolling(int32_t stateId) : gaMenu(stateId) {
    const elVec2 size = getUIScreenSize();
    scrollCentre = elVec2(0.5f * size.x, 0.5f * size.y);
    scrollExtent = elVec2(0.9f * size.x, 0.9f * size.y);
    lowerEdgeOffset = 0.28f * size.y;
}

gaMenuScrolling::~gaMenuScrolling() {
    lineItems.clear();
    lines.clear();
    scrollScreen.reset();
    exitItem.reset();
}

// Scroll restarts at 0, so each item's own y is its place in the window. Items outside the window
// stay in lineItems but off the screen until show adds them as the column moves.
void gaMenuScrolling::rebuildScrollScreen() {
    scrollScreen.reset();
    scroll = 0.0f;
    // Drawn on the UI manager's view when there is one, as every screen.
    elUIManager* ui = elUIManager::instance();
    elViewport* uiView = ui ? ui->getUIView() : nullptr;
    gaGame* game = gaGame::instance();
    elSSP<gaView> view = game ? game->getView(0) : elSSP<gaView>();
    // Uses the UI manager's view if there is one, else the engine view of the game's first view,
    // else none.
    scrollScreen = new elUIScreen(uiView ? uiView : view ? view->engineView() : nullptr, screenLayer, nullptr);
    const float bottom = windowBottom();
    // Every item gets draw order 100; the comparisons are strict, so an item exactly on an edge
    // starts hidden.
    for (elSSP<elUIItem>& item : lineItems) {
        if (!item) continue;
        item->layer = kLineDrawOrder;
        if (item->position.y > kWindowTop && item->position.y < bottom) scrollScreen->addItem(item);
    }
}

// Both lists are cleared before buildContent, so the subclass always fills empty vectors, and the
// screen is rebuilt afterwards to hold the new items.
void gaMenuScrolling::createItems(elSSP<elUIScreen> s, elSSP<elUIScreen> background) {
    gaMenu::createItems(s, background);
    lineItems.clear();
    lines.clear();
    buildContent(lineItems, lines);
    rebuildScrollScreen();
}

void gaMenuScrolling::destroyItems(elSSP<elUIScreen> s, elSSP<elUIScreen> background) {
    scrollScreen.reset();
    gaMenu::destroyItems(s, background);
}

// Each entry starts from the top of the column with no rebuild pending.
void gaMenuScrolling::enter(int32_t previousId) {
    gaMenu::enter(previousId);
    scroll = 0.0f;
    rebuildPending = 0;
}

void gaMenuScrolling::exit(int32_t nextId) {
    exitItem.reset();
    gaMenu::exit(nextId);
}

// The hasChild check keeps an item that crosses an edge again from being added twice; hide removes
// it only when present.
void gaMenuScrolling::show(elUIItem* item) {
    if (scrollScreen && scrollScreen->root && !scrollScreen->root->hasChild(elSSP<elUIItem>(item)))
        scrollScreen->addItem(elSSP<elUIItem>(item));
}

void gaMenuScrolling::hide(elUIItem* item) {
    if (scrollScreen && scrollScreen->root && scrollScreen->root->hasChild(elSSP<elUIItem>(item)))
        scrollScreen->removeItem(elSSP<elUIItem>(item));
}

// y is the item's place in the window. At y = 37.5 the top band gives a gradient of (0.5, 1). With
// bottom 585.6, a y of 578.1 gives (0.5, 0). Only text items take a gradient; every other y sets
// full alpha.
void gaMenuScrolling::fadeAtEdges(elUIItem* item, float y) {
    const float bottom = windowBottom();
    elUIItemText* text = item->kind == kUIItemText ? static_cast<elUIItemText*>(item) : nullptr;
    auto gradient = [&](float top, float low) {
        if (text) text->setAlphaGradient(top, low);
    };
    if (y > 30.0f && y < 45.0f)
        gradient((y - 30.0f) / kEdgeFade, 1.0f);
    else if (y > kWindowTop && y <= 30.0f)
        gradient(0.0f, (y - kWindowTop) / kEdgeFade);
    else if (y > bottom - 30.0f && y <= bottom - kEdgeFade)
        gradient(1.0f, (bottom - kEdgeFade - y) / kEdgeFade);
    else if (y > bottom - kEdgeFade && y < bottom)
        gradient(1.0f - (y - (bottom - kEdgeFade)) / kEdgeFade, 0.0f);
    else
        item->setAlpha(1.0f);
}

void gaMenuScrolling::updateActive() {
    // The screen is updated even while fading or rebuilding, so its items keep animating.
    if (scrollScreen) scrollScreen->update(stepTimeScaled);
    gaGameHost& host = gaGameHost::current();
    // A pending rebuild waits for the current fade to end, then rebuilds, starts a fade and skips
    // scrolling for this call.
    if (rebuildPending) {
        if (!host.isFading()) {
            rebuildScrollScreen();
            host.startFade(0, 0.0f, kFadeSeconds);
            rebuildPending = 0;
        }
        return;
    }
    if (host.isFading()) return;

    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    const elVec2 stick = device ? device->getStick(0) : elVec2(0.0f, 0.0f);
    // The stick counts at half deflection or more; when both up and down hold, up wins.
    const bool up = device && (device->isDown(kUpMask) || stick.y >= 0.5f);
    const bool down = device && (device->isDown(kDownMask) || stick.y <= -0.5f);

    const float previous = scroll;
    // Up rolls the column back and down speeds it forward; with no input it rolls on, for example
    // 60 calls move it 32 units.
    if (up)
        scroll -= kFastStep;
    else if (down)
        scroll += kFastStep;
    else
        scroll += kRollStep;
    // The offset is set from the value before the clamp and the reset below; the adjusted value
    // reaches the screen on the next call.
    if (scrollScreen) scrollScreen->setScrollOffset(elVec2(0.0f, scroll));  // the root goes to (0, -scroll)

    // The end comes when the last item stands more than endMargin (30) above the window's top.
    // Scroll then returns to 0, and the loop below sees a backward move, which shows and hides
    // items back into their starting places.
    if (!lineItems.empty() && lineItems.back() && lineItems.back()->position.y - scroll < -endMargin) {
        onScrollEnd();
        scroll = 0.0f;
    } else if (scroll < 0.0f) {
        scroll = 0.0f;
    }

    // The lines and their items are walked together, as far as both go.
    const size_t count = std::min(lines.size(), lineItems.size());
    const float bottom = windowBottom();
    // A scroll equal to the previous one counts as backward, but then no item crosses, since every
    // test is strict on the new side.
    const bool forwards = scroll > previous;
    for (size_t i = 0; i < count; ++i) {
        elUIItem* item = lineItems[i].get();
        if (!item) continue;
        const float y = item->position.y - scroll;
        const float before = item->position.y - previous;
        if (forwards) {
            // Moving forward, an item that passes above the top is hidden, and one that rises past
            // the bottom edge is shown; the backward branch mirrors this.
            if (before >= kWindowTop && kWindowTop > y) hide(item);
            if (before >= bottom && bottom > y) show(item);
        } else {
            if (before <= kWindowTop && kWindowTop < y) show(item);
            if (before <= bottom && bottom < y) hide(item);
        }
        fadeAtEdges(item, y);
    }
}
