/*
 * Runs the pause options state. Each enter builds a fresh UI screen holding the controller layout,
 * the prompt bar, the tab list and the option items. Each update then steps the screen, restyles
 * the selected tab or option, and passes confirm and back to handlePage according to the current
 * page. All page changes go through setPage, which switches tab and page item visibility and
 * chooses the first selected item. Leaving is deferred: requestState only records a target, and a
 * later update passes it to the state manager once no fade runs. releaseAll runs in enter, exit
 * and the destructor, so re-entering first drops the previous screen's items.
 */
#include "game/menus/pause/pauseoptionsmenu.h"

#include <cstdio>

#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uiitemselect.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "game/audio/audiomanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"

using namespace gaPauseScreen;

namespace {

constexpr int32_t kTabFont = 5;
constexpr float kTabSpacing = 50.0f;
// Scale given to the selected tab on the page list; every other tab is set back to 1.
constexpr float kTabHighlightScale = 1.4f;
// Indexed by page number (kControls, kDisplay, kAudio), so a tab's index is also the page it
// opens.
const char* const kTabKeys[gaPauseOptionsMenu::kTabs] = {"controlsOption", "displayOption", "audioOption"};
// State 23 has no state in this build; leaving a page treats it as the pause menu.
constexpr int32_t kStateUnusedPause = 23;

// Narrow-aspect screens use the 4_3 controller art; any other screen, or no graphics device, uses
// HD.
const char* aspectWord() {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    return graphics && graphics->isNarrowAspect() ? "4_3" : "HD";
}

// Maps the event setup's driver colour 0 to 3 onto the controller sheet's colour folder; any other
// value, or no setup, returns an empty name.
const char* colourWord() {
    gaEventSetup* setup = gaEventSetup::instance();
    switch (setup ? setup->driverColour : -1) {
    case 0: return "Green";
    case 1: return "Blue";
    case 2: return "Yellow";
    case 3: return "Red";
    default: return "";
    }
}

// Does nothing when no graphics device exists.
void loadSet(const char* name) {
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->loadTextureSet(elTextureResource(name), false);
}

}  // namespace

// The mode list is filled once here, while the UI size is read again on every enter.
gaPauseOptionsMenu::gaPauseOptionsMenu() : gaState(kStatePauseOptions, kInLevel) {
    fillModeList();
    const elVec2 size = getUIScreenSize();
    uiWidth = size.x;
    uiHeight = size.y;
}

gaPauseOptionsMenu::~gaPauseOptionsMenu() { releaseAll(); }

// Loads the shared UI sets first, then the two controller sheets whose paths depend on aspect and
// driver colour; snprintf cuts each path at 128 bytes.
void gaPauseOptionsMenu::activate(int32_t value) {
    gaState::activate(value);
    for (const char* set : {"fe/common/buttons/xbox_buttons", "Common/StandardUI/Misc", "Common/StandardUI/Arrows",
                            "Common/StandardUI/Misc", "FE/Common/StandardUI", "Misc/invisibleBox"})
        loadSet(set);
    // For example, a narrow screen with colour 1 gives Common/ControllerGraphics/4_3/x360/Blue.
    std::snprintf(controllerSheetPath, sizeof controllerSheetPath, "Common/ControllerGraphics/%s/x360/%s", aspectWord(),
                  colourWord());
    loadSet(controllerSheetPath);
    std::snprintf(layoutLinesSheetPath, sizeof layoutLinesSheetPath, "Common/ControllerGraphics/%s/x360/Layout_Lines",
                  aspectWord());
    loadSet(layoutLinesSheetPath);
}

// Sub-states opened from here (redefine keys, controller map, confirm, load/save) come back
// through enter, so they must not overwrite returnStateId, or back would return into the
// sub-state.
void gaPauseOptionsMenu::enter(int32_t previousId) {
    if (previousId != kStateRedefineKeys && previousId != kStateControllerMap && previousId != kStateConfirm &&
        previousId != kStateLoadSave)
        returnStateId = previousId;
    // Drops any earlier screen before creating one, then resets the selection and page so the tab
    // list shows first.
    releaseAll();
    elSSP<gaView> view = mainView();
    screen = new elUIScreen(view ? view->engineView() : nullptr, kScreenLayer, nullptr);
    activatedItemId = -1;
    const elVec2 size = getUIScreenSize();
    uiWidth = size.x;
    uiHeight = size.y;
    shownLayout = -1;
    selectedItemId = 0;
    currentPage = kPageList;
    buildControllerLayout();
    buildPromptBar();
    buildTabs();
    buildOptions();
    // initialPage opens straight onto one page; -1 keeps the page list.
    if (initialPage != -1) setPage(initialPage, false);
}

void gaPauseOptionsMenu::buildPromptBar() {
    // The prompt row sits three quarters of the half-height below centre, and the prompts sit 85%
    // of the half-width either side; at 1280x720 with scale 1 that gives y = 630, select at x =
    // 1184 and back at x = 96.
    const float y = uiHeight / 2 + 0.75f * uiHeight / 2 * uiScaleY;
    selectPrompt = makePrompt(*screen, true, "selectButtonText", uiWidth / 2 + 0.85f * uiWidth / 2 * uiScaleX, y,
                              kPromptTextGap * uiScaleX);
    backPrompt = makePrompt(*screen, false, "BackButtonText", uiWidth / 2 - 0.85f * uiWidth / 2 * uiScaleX, y,
                            kPromptTextGap * uiScaleX);
}

void gaPauseOptionsMenu::buildTabs() {
    for (int32_t i = 0; i < kTabs; ++i) {
        // Tabs stack downward from 35% of the height; at 720 high with scale 1, tab 1 sits at 252
        // + 50 = 302.
        tabs[i] = elUIItemText::create(text(kTabKeys[i]), 0.4f * uiWidth + kPromptTextGap * uiScaleX,
                                       0.35f * uiHeight + float(i) * kTabSpacing * uiScaleY, kTabFont, kTextAlignLeft,
                                       kTextVAlignMiddle, kWrapWidth, -1.0f);
        // Ids 202, 203 and 204 are what update and handlePage compare with the selected id to find
        // a tab.
        tabs[i]->id = kTabFirst + i;
        tabs[i]->layer = kPromptDrawOrder;
        // A text item is made for no player; the tabs must be reachable by every pad.
        tabs[i]->playerMask = 0xFFFFFFFFu;
        tabs[i]->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
        screen->addItem(elSSP<elUIItem>(tabs[i].get()));
        tabs[i]->setVisible(true);
    }
    screen->selectItem(tabs[0].get());
}

// Only records the target; update forwards it on a later pass that is not fading.
void gaPauseOptionsMenu::requestState(int32_t id) {
    pendingStateId = id;
    pendingRequest = 1;
}

// Returns straight to the caller only when it was the pause menu; otherwise steps back to the page
// list.
void gaPauseOptionsMenu::leavePage() {
    if (returnStateId == kStatePause || returnStateId == kStateUnusedPause)
        requestState(returnStateId);
    else
        setPage(kPageList, false);
}

// A pad press in the mask, or activation of the matching prompt item, both count.
bool gaPauseOptionsMenu::confirmPressed() const { return pressed(kConfirmMask) || activatedItemId == kSelectPromptId; }
bool gaPauseOptionsMenu::backPressed() const { return pressed(kBackMask) || activatedItemId == kBackPromptId; }

void gaPauseOptionsMenu::update() {
    // While fading nothing runs, so any pending request waits as well.
    if (gaGameHost::current().isFading()) return;
    if (pendingRequest) {
        // Cleared before sending, so the request goes out once; the screen is still updated in
        // this same pass.
        pendingRequest = 0;
        if (gaStateManager* states = gaStateManager::instance()) states->requestState(pendingStateId);
    }
    if (!screen) return;
    activatedItemId = screen->update(stepTimeUnscaled);
    const int32_t selected = screen->getSelectedItemId();
    // Any change of selected id plays the cycle sound; the first update after enter compares
    // against the 0 set there.
    if (selected != selectedItemId)
        if (gaAudioManager* audio = gaAudioManager::instance()) audio->playMenuCycleSound();
    if (currentPage == kPageList) {
        for (int32_t i = 0; i < kTabs; ++i) {
            if (!tabs[i]) continue;
            const bool on = tabs[i]->id == selected;
            tabs[i]->setScale(on ? elVec2(kTabHighlightScale, kTabHighlightScale) : elVec2(1.0f, 1.0f));
            tabs[i]->setColour(on ? kHighlightColour : kNormalColour);
        }
    } else {
        updateHighlights(selected);
    }
    // Stored before handlePage so the next update's sound check compares against this selection.
    selectedItemId = selected;
    handlePage(selected);
}

void gaPauseOptionsMenu::handlePage(int32_t selectedId) {
    const bool confirm = confirmPressed();
    const bool back = backPressed();
    switch (currentPage) {
    case kPageList:
        if (confirm) {
            // The matching tab's index is the page to open.
            for (int32_t i = 0; i < kTabs; ++i)
                if (tabs[i] && tabs[i]->id == selectedId) setPage(i, false);
        } else if (back) {
            requestState(returnStateId);
        }
        break;
    case kControls: {
        // A confirm that hits neither of the page's two entries lets back act.
        bool handled = false;
        if (confirm && selectedId == kLayoutId) {
            storeLayout();
            leavePage();
            handled = true;
        } else if (confirm && selectedId == kRedefineKeysId) {
            requestState(kStateRedefineKeys);
            handled = true;
        }
        if (!handled && back) leavePage();
        // Runs on every update, so the picture follows the layout selector even without a confirm.
        refreshLayoutPicture();
        break;
    }
    case kDisplay:
        if (confirm) {
            if (selectedId == kGraphicsEntryId) setPage(kGraphics, false);
        } else if (back) {
            leavePage();
        }
        // Applied on every update rather than on confirm, so display changes take effect as the
        // selector moves.
        applyDisplayOptions();
        break;
    case kAudio:
        // On audio a confirm does nothing, yet it still suppresses back in the same update.
        if (!confirm && back) leavePage();
        applyVolumeOptions();
        break;
    case kGraphics:
        // Confirm applies the graphics page; back returns to display, not to the page list.
        if (confirm)
            updateGraphicsPage();
        else if (back)
            setPage(kDisplay, false);
        break;
    default:
        break;
    }
}

void gaPauseOptionsMenu::setPage(int32_t page, bool force) {
    // force re-runs the setup for the page already shown.
    if (page == currentPage && !force) return;
    const int32_t previous = currentPage;
    currentPage = page;
    for (elSSP<elUIItemText>& tab : tabs)
        if (tab) tab->setVisible(page == kPageList);
    // Returning to the list reselects the tab of the page just left.
    if (screen && page == kPageList && previous >= 0 && previous < kTabs && tabs[previous])
        screen->selectItem(tabs[previous].get());
    // Only the new page's items are shown; for the page list all of them are hidden.
    for (int32_t p = kControls; p <= kGraphics; ++p) showItems(p, p == page);
    if (screen) {
        elUIItem* first = nullptr;
        switch (page) {
        case kControls: first = layoutSelect.get(); break;
        case kDisplay: first = unitsSelect.get(); break;
        case kAudio: first = volumeSelects[0].get(); break;
        case kGraphics: first = resolutionSelect.get(); break;
        default: break;
        }
        // Leaving graphics for another page puts the cursor back on the graphics entry instead of
        // that page's first item.
        if (page >= kControls && page < kGraphics && previous == kGraphics && graphicsItem) first = graphicsItem.get();
        if (first) screen->selectItem(first);
    }
    // The audio page has nothing to confirm, so both the select text and its picture are hidden
    // there.
    const bool selectShown = page != kAudio;
    if (selectPrompt.text) selectPrompt.text->setVisible(selectShown);
    if (selectPrompt.picture) {
        selectPrompt.picture->shown = selectShown ? 1 : 0;
        selectPrompt.picture->setVisible(selectShown);
    }
    showVolumeBars();
}

void gaPauseOptionsMenu::exit(int32_t) {
    releaseAll();
    activatedItemId = -1;
    currentPage = kPageList;
}

// Each tab is removed from the screen before its pointer is dropped, and the view is detached only
// after every item is gone; every step allows a missing screen.
void gaPauseOptionsMenu::releaseAll() {
    destroyControllerLayout();
    elUIScreen* s = screen.get();
    for (elSSP<elUIItemText>& tab : tabs) {
        if (s && tab) s->removeItem(elSSP<elUIItem>(tab.get()));
        tab.reset();
    }
    releasePrompt(s, selectPrompt);
    releasePrompt(s, backPrompt);
    destroyOptions();
    if (s) s->detachView();
    screen.reset();
}
