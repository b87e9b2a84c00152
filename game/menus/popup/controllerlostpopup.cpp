/*
 * Watches the players' pads and shows a pop-up naming a player whose pad was lost. createUI builds
 * a screen on view 0 with a hidden box, title and message; update polls every frame and calls show
 * or hide; show fills the texts, opens the box and forces view 0 visible, saving its prior state
 * once; hide closes the box and restores that state. The pop-up is hidden while the title state is
 * current or requested. Pad checks apply only if player 0's pad was connected when the object was
 * made.
 */
#include "game/menus/popup/controllerlostpopup.h"

#include <cstdio>

#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicex360.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/localisedformat.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "game/base/game.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/common/fixeduiscreen.h"
#include "game/ui/popupgrid.h"

namespace {

constexpr uint32_t kViewFlagHidden = 0x2000;
constexpr int16_t kPopupScreenLayer = 100;
constexpr int32_t kTitleFont = 5;
constexpr int32_t kMessageFont = 6;
const elColour kTitleColour(1.0f, 0.36f, 0.055f, 1.0f);
const elColour kMessageColour(0.984f, 0.686f, 0.365f, 1.0f);

elSSP<gaView> popupMainView() {
    gaGame* game = gaGame::instance();
    return game ? game->getView(0) : elSSP<gaView>();
}

// The pad of a player's device reports itself connected; no pad counts as gone.
bool padConnected(elInputDevice* device) {
    elInputDeviceX360* pad = device ? device->getX360Pad() : nullptr;
    return pad && pad->isConnected();
}

const char* popupText(const std::string& key) {
    elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key.c_str()) : key.c_str();
}

}  // namespace

gaControllerLostPopup::gaControllerLostPopup() {
    elInputManager* input = elInputManager::instance();
    // Read once here; with no pad at construction no device is ever treated as disconnected.
    padAtStart = input && padConnected(input->getDevice(0));
}

gaControllerLostPopup::~gaControllerLostPopup() { destroyUI(); }

void gaControllerLostPopup::createUI() {
    // Calling again rebuilds everything, hiding any pop-up first.
    if (screen) destroyUI();
    elSSP<gaView> view = popupMainView();
    screen = new elUIScreen(view ? view->engineView() : nullptr, kPopupScreenLayer, nullptr);
    // The box stays made across screens: centred in the drawn screen without
    // leaving the fixed UI size on.
    const elVec2 ui = gaFixedUiScreen::drawnSize();
    const float w = boxSize.x * boxScale.x;
    const float h = boxSize.y * boxScale.y;
    box = new gaUIPopUpGrid(0.5f * ui.x, 0.5f * ui.y, w, h);
    box->setVisible(false);
    box->setDrawOrder(kDrawOrder);
    screen->addItem(elSSP<elUIItem>(box.get()));

    // "NULL" is only placeholder text, replaced by show. For w 500 the title stands at x -217.5,
    // near the box's left edge.
    titleItem = elUIItemText::create("NULL", 0.015f * w - 0.45f * w, -0.05f * h - 0.45f * h, kTitleFont,
                                     kTextAlignLeft, kTextVAlignTop, 0.9f * w, -1.0f);
    titleItem->setColour(kTitleColour);
    titleItem->setVisible(false);
    box->addChild(elSSP<elUIItem>(titleItem.get()));
    messageItem = elUIItemText::create("NULL", 0.0f, 0.15f * h, kMessageFont, kTextAlignCentre, kTextVAlignMiddle,
                                       0.9f * w, -1.0f);
    messageItem->setColour(kMessageColour);
    messageItem->setVisible(false);
    box->addChild(elSSP<elUIItem>(messageItem.get()));
}

void gaControllerLostPopup::destroyUI() {
    // Hiding first restores view 0's saved state before the items go.
    hide();
    if (box) {
        if (messageItem) box->removeChild(elSSP<elUIItem>(messageItem.get()));
        if (titleItem) box->removeChild(elSSP<elUIItem>(titleItem.get()));
        if (screen) screen->removeItem(elSSP<elUIItem>(box.get()));
    }
    messageItem.reset();
    titleItem.reset();
    box.reset();
    if (screen) screen->detachView();
    screen.reset();
}

void gaControllerLostPopup::update() {
    if (!screen) return;
    screen->update(stepTimeUnscaled);

    gaStateManager* states = gaStateManager::instance();
    if (states && (states->currentId() == kStateTitle ||
                   (states->requested() && states->requested()->id == kStateTitle))) {
        hide();
        return;
    }
    elInputManager* input = elInputManager::instance();
    if (!input) return;
    const unsigned mask = input->getActiveDevices();
    // A pad arms the first time it is active and connected, and stays armed. The first armed pad
    // found disconnected shows the pop-up and ends the scan, so lower pads win.
    for (int32_t i = 0; i < kPads; ++i) {
        elInputDevice* device = input->getDevice(i);
        // The device's general answer is always connected here; only the pad tells.
        bool connected = true;
        if (padAtStart && !padConnected(device)) connected = false;
        if ((mask & (1u << i)) && !armed[i]) armed[i] = connected;
        if (!armed[i]) continue;
        if (!connected) {
            show(i);
            return;
        }
        // The shown pad is connected again, so the pop-up closes.
        if (showing && shownPad == i) {
            hide();
            return;
        }
    }
}

void gaControllerLostPopup::show(int32_t pad) {
    // The same pad already shown: nothing to redo.
    if (showing == 1 && shownPad == pad) return;
    const bool wasShowing = showing != 0;
    showing = 1;
    shownPad = pad;
    if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: controller lost, pad %d\n", int(pad));
    char title[128];
    char message[256];
    // Players are numbered from 1 in the text, so pad 0 shows as 1.
    formatLocalised(title, sizeof title, popupText(titleKey), {pad + 1});
    formatLocalised(message, sizeof message, popupText(messageKey), {pad + 1});
    if (titleItem) {
        titleItem->setText(title);
        titleItem->setVisible(true);
    }
    if (messageItem) {
        messageItem->setText(message);
        messageItem->setVisible(true);
    }
    if (box) {
        box->setVisible(true);
        if (box->animState != gaUIPopUpGrid::kOpen) box->animState = gaUIPopUpGrid::kOpening;
    }
    if (elSSP<gaView> view = popupMainView()) {
        // The view's own values are saved once: moving to another pad while up
        // must not save the pop-up's changes as the values to restore.
        if (!wasShowing) {
            savedViewEnabled = view->onScreen != 0;
            savedViewFlags = view->flags;
        }
        view->onScreen = 1;
        view->flags &= ~kViewFlagHidden;
    }
}

void gaControllerLostPopup::hide() {
    if (!showing) return;
    // Only starts closing; the box plays its animation.
    if (box && box->animState != gaUIPopUpGrid::kClosed) box->animState = gaUIPopUpGrid::kClosing;
    showing = 0;
    shownPad = -1;
    if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: controller pop-up hidden\n");
    if (elSSP<gaView> view = popupMainView()) {
        // Puts back the values saved when the pop-up first appeared.
        view->onScreen = savedViewEnabled ? 1 : 0;
        view->flags = savedViewFlags;
    }
}
