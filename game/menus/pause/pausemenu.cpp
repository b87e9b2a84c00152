/*
 * Runs the pause state. Entering darkens each local view, hides the HUD and subtitles, and builds
 * a UI screen with a sheet panel, two prompts and text entries on up to three pages: main list,
 * travel (hub only) and options. Each update runs the race manager, waits out any host fade, then
 * either issues a requested state change or reads input. handleInput turns the selected id into an
 * action, a page change or a confirmation popup. Page changes queue tweens on a controller whose
 * target bits group visuals: 1, 2, 4 and 8 for panel pieces, then a per-page bit base plus the row
 * index.
 */
#include "game/menus/pause/pausemenu.h"

#include <cstdio>

#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/audio/audiomanager.h"
#include "game/audio/subtitle.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/effects/fxmanager.h"
#include "game/hud/hudmanager.h"
#include "game/input/inputmanager.h"
#include "game/menus/pause/pauseoptionsmenu.h"
#include "game/menus/popup/confirmmenu.h"
#include "game/players/playerlist.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/ui/layoutmanager.h"

using namespace gaPauseScreen;

namespace {

constexpr int32_t kPanelOrder = 50;
constexpr int32_t kIconOrder = 11;
constexpr int32_t kMainFont = 5;
constexpr int32_t kPageFont = 6;
constexpr int32_t kHudPauseReason = 3;
constexpr float kSelectedScale = 1.3f;
constexpr float kIconScale = 0.8f;
constexpr float kTweenSeconds = 0.2f;
const elColour kPageColour(0.96f, 0.54f, 0.2f, 1.0f);

const char* const kEntryKeys[gaPauseMenu::kEntryCount] = {
    "MenusMsg", "resumeMsg", "RetryButton", "envSelectOption", "driverSelectOption", "careerDeptOption",
    "archivesOption", "OptionsMsg", "controlsOption", "displayOption", "audioOption", "QuitMsg"};

// The event setup's driver colour, kept to 0..3 because it indexes the four colour words in
// activate. Without a setup, or out of range, it is 0.
int32_t pauseDriverColour() {
    gaEventSetup* setup = gaEventSetup::instance();
    const int32_t colour = setup ? setup->driverColour : 0;
    return colour >= 0 && colour <= 3 ? colour : 0;
}

elColour pauseListColour(float alpha) {
    elColour c;
    getDriverColour(pauseDriverColour(), c);
    c.a = alpha;
    return c;
}

bool hotSeatOn() {
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    return hotSeat && hotSeat->active;
}

// The count of active game views, taken as the number of local players whose screens darken; 0
// without a game.
int32_t localCount() {
    gaGame* game = gaGame::instance();
    return game ? game->activeViewCount : 0;
}

}  // namespace

// ---- item records ----

elSSP<elUIItem> gaPauseMenu::PauseItemRecord::getSelectableItem() const { return elSSP<elUIItem>(text.get()); }

// True only when the record has a text item with that id, so an unbuilt record never matches.
bool gaPauseMenu::PauseItemRecord::hasId(int32_t id) const { return text && text->id == id; }

// Only the focus and selection flags change here; the item's alpha and visibility are left to the
// tweens.
void gaPauseMenu::PauseItemRecord::setShown(bool shown) {
    if (!text) return;
    if (shown)
        text->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
    else
        text->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
}

// ---- the state ----

gaPauseMenu::gaPauseMenu() : gaState(kStatePause, kInLevel) {
    const elVec2 size = getUIScreenSize();
    uiWidth = size.x;
    uiHeight = size.y;
}

gaPauseMenu::~gaPauseMenu() { releaseScreen(); }

// The pause state registered with the state manager, or null when there is no manager or the state
// has another type.
gaPauseMenu* gaPauseMenu::find() {
    gaStateManager* states = gaStateManager::instance();
    return states ? dynamic_cast<gaPauseMenu*>(states->getState(kStatePause)) : nullptr;
}

void gaPauseMenu::activate(int32_t value) {
    gaState::activate(value);
    static const char* const kColourWords[4] = {"driverGreen", "driverBlue", "driverYellow", "driverRed"};
    // For example, colour 2 gives "BE/PauseMenu/driverYellow"; the panel and the icons all draw
    // from this set.
    std::snprintf(sheetSet, sizeof sheetSet, "%s/%s", "BE/PauseMenu", kColourWords[pauseDriverColour()]);
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        graphics->loadTextureSet(elTextureResource("fe/common/buttons/xbox_buttons"), false);
        graphics->loadTextureSet(elTextureResource(sheetSet), false);
    }
}

void gaPauseMenu::enter(int32_t previousId) {
    // Returns from the options, confirm or load/save states keep returnStateId at the state the
    // pause was first opened from.
    if (previousId != kStatePauseOptions && previousId != kStateConfirm && previousId != kStateLoadSave)
        returnStateId = previousId;
    // A yes runs the pending retry or quit and returns before anything is built; the tear-downs
    // accept that nothing exists.
    if (previousId == kStateConfirm) {
        gaConfirmMenu* confirm = gaConfirmMenu::find();
        if (confirm && confirm->answeredYes) {
            carryOutPending();
            return;
        }
    }
    if (gaHUDManager* huds = gaHUDManager::instance()) huds->setVisible(false, kHudPauseReason, false);
    if (gaSubtitle* subtitle = gaSubtitle::instance()) subtitle->setVisible(false);
    // Every local player's view goes dark.
    elScreenFade* fade = elScreenFade::instance();
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    // Each local view gets every fade channel at kDarkLevel and two device fade levels, 0 and
    // kDarkLevel.
    for (int32_t i = 0; i < localCount(); ++i) {
        if (fade)
            for (uint32_t c = 0; c < elScreenFade::kChannels; ++c) fade->setChannel(i, c, kDarkLevel, kDarkLevel, 0, false);
        if (graphics) {
            graphics->setFadeLevel(0.0f, 1, uint32_t(i), 2);
            graphics->setFadeLevel(kDarkLevel, 0, uint32_t(i), 2);
        }
    }
    // A screen left over from an earlier entry is torn down before rebuilding.
    releaseScreen();
    elSSP<gaView> view = mainView();
    screen = new elUIScreen(view ? view->engineView() : nullptr, kScreenLayer, nullptr);
    activatedItemId = -1;
    resetLayout();
    controller.clear();
    // An empty sheetSet means activate has not run yet; it runs here so the sheets are loaded
    // before the panel reads them.
    if (!sheetSet[0]) activate(0);
    buildPanel();
    buildPromptBar();
    buildItems();
    // Back from the options state, the options page opens again with Options highlighted and
    // remembered for the later return to the main list.
    if (previousId == kStatePauseOptions) {
        setPage(kOptionsPage);
        highlightMainList(records[kOptions].text ? records[kOptions].text->id : -1);
        rememberedItem = records[kOptions].getSelectableItem();
    } else if (previousId == kStateConfirm) {
        PauseItemRecord* asked = pendingAction == kQuitAction    ? &records[kQuit]
                                 : pendingAction == kRetryAction ? &records[kRetry]
                                                                 : nullptr;
        if (asked && asked->text) {
            screen->selectItem(asked->text.get());
            rememberedItem = asked->getSelectableItem();
        }
    }
}

// Resets to the main page with zero bit bases, no main entries and empty page tables; the records
// themselves are emptied by destroyItems.
void gaPauseMenu::resetLayout() {
    const elVec2 size = getUIScreenSize();
    uiWidth = size.x;
    uiHeight = size.y;
    rememberedItem.reset();
    page = kMainPage;
    travelBitBase = optionsBitBase = 0;
    mainCount = 0;
    selectedItemId = 0;
    for (PauseItemRecord*& r : mainItems) r = nullptr;
    for (PauseItemRecord*& r : travelItems) r = nullptr;
    for (PauseItemRecord*& r : optionItems) r = nullptr;
}

// Divides a pixel rectangle on Pause_Sheet by the sheet's size. For example, on a 256 by 256 sheet
// the rectangle (68, 0, 123, 90) gives lower (0.265625, 0) and upper (0.74609375, 0.3515625).
void gaPauseMenu::sheetRectToUv(float x, float y, float width, float height, elVec2& lower, elVec2& upper) const {
    float w = 0.0f, h = 0.0f;
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    const bool found = graphics && graphics->findTexture(elTextureResource(sheetSet), "Pause_Sheet", w, h);
    // A missing sheet has no size to divide by: its pictures take an empty region.
    if (!found || w <= 0.0f || h <= 0.0f) {
        lower = upper = elVec2(0.0f, 0.0f);
        return;
    }
    lower = elVec2(x / w, y / h);
    upper = elVec2(x / w + width / w, y / h + height / h);
}

void gaPauseMenu::buildPanel() {
    // The panel halves meet at 45% of the height and open to 35% and 55%; on a 720-pixel screen
    // that is 324, 252 and 396.
    const float w = uiWidth, h = uiHeight;
    panelTopClosed = elVec2(0.545f * w, 0.45f * h);
    panelTopOpen = elVec2(0.545f * w, 0.35f * h);
    panelBottomClosed = elVec2(0.545f * w, 0.45f * h);
    panelBottomOpen = elVec2(0.545f * w, 0.55f * h);
    elSSP<gaView> view = mainView();
    // Makes one sprite from a sheet rectangle, places it with the panel's render order and adds it
    // to the main view when there is one.
    auto sprite = [&](float x, float y, float rw, float rh, const elVec2& at, int32_t anchor, float alpha) {
        elSSP<elVisual2d> v(new elVisual2d(elTextureResource(sheetSet), elTextureResource("Pause_Sheet")));
        elVec2 lower, upper;
        sheetRectToUv(x, y, rw, rh, lower, upper);
        v->setFrameGrid(1, 1);
        v->setFrameRegion(lower, upper);
        // The region's one cell: frame -1 would draw the whole sheet.
        v->setFrame(0, true);
        v->setPosition(at.x, at.y);
        v->anchor = anchor;
        v->renderOrder = kPanelOrder;
        v->setAlpha(alpha);
        if (view) view->addVisual(v.get());
        return v;
    };
    // The badge and line mark the highlighted main entry. The panel pieces start transparent and
    // appear only through the page tweens.
    cursorBadge = sprite(0, 0, 68, 73, elVec2(0.52f * w, 0.35f * h), 4, 1.0f);
    cursorLine = sprite(196, 0, 17, 2, elVec2(0.539f * w, 0.35f * h), 3, 0.0f);
    panelTop = sprite(68, 0, 123, 90, panelTopOpen, 3, 0.0f);
    panelBottom = sprite(68, 0, 123, 90, panelBottomOpen, 3, 0.0f);
    // Both halves use one sheet region; the bottom one is flipped vertically to mirror the top.
    panelBottom->flipUv(false, true);
    panelBar = sprite(192, 0, 2, 32, elVec2(0.553f * w, 0.45f * h), 4, 0.0f);
    panelBar->setScale(1.0f, 3.25f);
    // pageTweens addresses these pieces by their bits: 1 the cursor line, 2 and 4 the halves, 8
    // the bar.
    controller.addTarget(1, cursorLine.get());
    controller.addTarget(2, panelTop.get());
    controller.addTarget(4, panelBottom.get());
    controller.addTarget(8, panelBar.get());
}

void gaPauseMenu::buildPromptBar() {
    // Both prompts sit 37.5% of the height below the centre, scaled by uiScaleY. Select is 42.5%
    // of the width right of the centre, back the same distance left.
    const float y = 0.5f * uiHeight + 0.375f * uiHeight * uiScaleY;
    selectPrompt = makePrompt(*screen, true, "selectButtonText", 0.5f * uiWidth + 0.425f * uiWidth * uiScaleX, y,
                              kPromptTextGap * uiScaleX);
    backPrompt = makePrompt(*screen, false, "ResumeMsg", 0.5f * uiWidth - 0.425f * uiWidth * uiScaleX, y,
                            kPromptTextGap * uiScaleX);
    // The prompts never take the selection.
    for (Prompt* p : {&selectPrompt, &backPrompt}) p->text->flags &= uint8_t(~elUIItem::kFocusable);
}

void gaPauseMenu::buildItems() {
    // The main list by where the pause was opened.
    if (pausedInHub) {
        mainItems[0] = &records[kMenus];
        mainItems[1] = &records[kOptions];
        mainItems[2] = &records[kQuit];
        mainCount = 3;
    } else if (hotSeatOn()) {
        mainItems[0] = &records[kResume];
        mainItems[1] = &records[kOptions];
        mainItems[2] = &records[kQuit];
        mainCount = 3;
    } else {
        mainItems[0] = &records[kResume];
        mainItems[1] = &records[kRetry];
        mainItems[2] = &records[kOptions];
        mainItems[3] = &records[kQuit];
        mainCount = 4;
    }
    const float w = uiWidth, h = uiHeight;
    for (int32_t i = 0; i < mainCount; ++i) {
        PauseItemRecord& r = *mainItems[i];
        // The key is found by the record's position in records, so records and kEntryKeys share
        // the Entry order. Rows are 0.0694444 of the height apart, which is 50 pixels at 720.
        r.text = elUIItemText::createFromKey(kEntryKeys[&r - records], 0.5f * w + 35.0f * uiScaleX,
                                      0.35f * h + float(i) * 0.0694444f * h * uiScaleY, kMainFont, kTextAlignRight,
                                      kTextVAlignMiddle, kWrapWidth, -1.0f);
        r.text->setColour(pauseListColour(1.0f));
        // Main ids run from kFirstEntryId in list order; sub-page ids continue after mainCount.
        r.text->id = kFirstEntryId + i;
        r.text->layer = kPanelOrder;
        r.text->playerMask = 0xFFFFFFFFu;
        r.text->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
        screen->addItem(elSSP<elUIItem>(r.text.get()));
        r.text->setVisible(true);
    }
    screen->selectItem(mainItems[0]->text.get());

    elSSP<gaView> view = mainView();
    // The sub-pages' items share their ids: only the shown page's are compared.
    auto buildPage = [&](PauseItemRecord** items, const Entry* entries, int32_t count, int32_t bitBase) {
        for (int32_t i = 0; i < count; ++i) {
            PauseItemRecord& r = records[entries[i]];
            items[i] = &r;
            const float y = 0.36f * h + float(i) * 0.0555556f * h * uiScaleY;
            r.text = elUIItemText::createFromKey(kEntryKeys[entries[i]], 0.59f * w + 35.0f * uiScaleX, y, kPageFont,
                                          kTextAlignLeft, kTextVAlignMiddle, kWrapWidth, -1.0f);
            r.text->setColour(kPageColour);
            r.text->id = kFirstEntryId + mainCount + i;
            r.text->layer = kPanelOrder;
            r.text->playerMask = 0xFFFFFFFFu;
            r.setShown(false);
            r.text->setAlpha(0.0f);
            screen->addItem(elSSP<elUIItem>(r.text.get()));
            r.text->setVisible(true);
            r.icon = new elVisual2d(elTextureResource(sheetSet), elTextureResource("Pause_Sheet"));
            elVec2 lower, upper;
            sheetRectToUv(0, 90, 192, 128, lower, upper);
            r.icon->setFrameGrid(2, 3);
            r.icon->setFrameRegion(lower, upper);
            // Kept as is: the icon grid's frames 4 and 5 are never shown; the options
            // page repeats the first three travel icons.
            r.icon->setFrame(i, true);
            r.icon->anchor = 4;
            r.icon->renderOrder = kIconOrder;
            r.icon->setScale(kIconScale, kIconScale);
            r.icon->setAlpha(0.0f);
            r.icon->setPosition(0.59f * w, y);
            if (view) view->addVisual(r.icon.get());
            // For example, a travel row 2 with base 4 uses bit 1 << 6 = 64.
            const uint32_t bit = 1u << uint32_t(bitBase + i);
            controller.addTarget(bit, r.icon.get());
            controller.addTarget(bit, static_cast<elUIItem*>(r.text.get()));
        }
    };
    static const Entry kTravel[kTravelCount] = {kEnvironmentSelect, kDriverSelect, kCareerDepartment, kArchives};
    static const Entry kOptionEntries[kOptionCount] = {kControls, kDisplay, kAudio};
    // Only the hub builds a travel page, with bits 16 to 128 and options bits 256 to 1024.
    // Elsewhere travelBitBase stays 0, so the options use 16, 32 and 64. Both layouts stay clear
    // of the panel bits 1 to 8.
    if (pausedInHub) {
        travelBitBase = 4;
        buildPage(travelItems, kTravel, kTravelCount, travelBitBase);
    }
    optionsBitBase = travelBitBase + 4;
    buildPage(optionItems, kOptionEntries, kOptionCount, optionsBitBase);
}

bool gaPauseMenu::waitForFade() const { return gaGameHost::current().isFading(); }

void gaPauseMenu::update() {
    gaGame* game = gaGame::instance();
    // Nothing runs while the game is closing.
    if (game && game->closing) return;
    // The race manager updates every frame, even while a fade holds back the menu.
    if (gaRaceManager* race = gaRaceManager::instance()) race->update(true);
    if (waitForFade()) return;
    // A requested leave is issued only once the fade is over, and the flag is cleared so it is
    // issued once.
    if (leavePending) {
        leavePending = false;
        if (gaStateManager* states = gaStateManager::instance()) states->requestState(leaveTarget);
    } else if (screen) {
        handleInput();
    }
    // Tweens advance after input, except on frames a fade returned early.
    controller.update();
}

void gaPauseMenu::handleInput() {
    // Holds the id of an item activated this frame; the prompts have their own ids, and entry ids
    // lie above kBackPromptId.
    activatedItemId = screen->update(stepTimeUnscaled);
    const int32_t selected = screen->getSelectedItemId();
    if (selected != selectedItemId)
        if (gaAudioManager* audio = gaAudioManager::instance()) audio->playMenuCycleSound();
    updateHighlight(selected);
    selectedItemId = selected;

    const bool pause = pressed(kPauseMask);
    // Activating the select or back prompt counts as the matching button.
    const bool confirm = pressed(kConfirmMask) || activatedItemId == kSelectPromptId;
    const bool back = pressed(kBackMask) || activatedItemId == kBackPromptId;
    // Any activated entry, or confirm, acts on the currently selected id.
    if (activatedItemId > kBackPromptId || confirm) {
        if (gaAudioManager* audio = gaAudioManager::instance()) audio->playMenuConfirmSound();
        // Entries missing from this pause's list have no text, so hasId never matches them.
        if (page == kMainPage) {
            if (records[kMenus].hasId(selected))
                setPage(kTravelPage);
            else if (records[kResume].hasId(selected))
                resumeRace();
            else if (records[kRetry].hasId(selected)) {
                pendingAction = kRetryAction;
                openConfirm("RetryConfirmMsg");
            } else if (records[kOptions].hasId(selected))
                setPage(kOptionsPage);
            else if (records[kQuit].hasId(selected)) {
                pendingAction = kQuitAction;
                gaEventSetup* setup = gaEventSetup::instance();
                // Event mode 0 asks the hub quit question; other modes ask the normal one.
                openConfirm(setup && setup->mode == 0 ? "QuitHubConfirmMsg" : "QuitConfirmMsg");
            }
        } else if (page == kTravelPage) {
            static const int32_t kZones[kTravelCount] = {kZoneEvents, kZoneDriverSelect, kZoneCareer, kZoneArchives};
            // On a sub-page the selected row picks the zone or options page. With no row matched
            // on the options page, the pause-options state is requested directly.
            const int32_t i = selectedOnPage(travelItems, kTravelCount, selected);
            if (i >= 0) travelToZone(kZones[i]);
        } else {
            const int32_t i = selectedOnPage(optionItems, kOptionCount, selected);
            if (i >= 0)
                openOptions(i);
            else
                setDirectStateRequest(kStatePauseOptions);
        }
    } else if (back || pause) {
        if (page == kMainPage) {
            if (pausedInHub)
                returnToHub();
            else
                resumeRace();
        } else if (back) {
            setPage(kMainPage);
        }
    }
}

// The row whose record holds selectedId among the first count items, or -1; empty slots are
// skipped.
int32_t gaPauseMenu::selectedOnPage(PauseItemRecord* const* items, int32_t count, int32_t selectedId) const {
    for (int32_t i = 0; i < count; ++i)
        if (items[i] && items[i]->hasId(selectedId)) return i;
    return -1;
}

void gaPauseMenu::setPage(int32_t newPage) {
    // The same page, or no screen, changes nothing.
    if (newPage == page || !screen) return;
    // A reference to the screen is held for the whole switch.
    elSSP<elUIScreen> hold = screen;
    if (backPrompt.text) backPrompt.text->setText(promptText(newPage == kMainPage ? "ResumeMsg" : "BackButtonText", kBackMask));
    // The old page is hidden before the new one is shown, so its closing tweens are queued first.
    if (page == kMainPage) showMainPage(false);
    if (page == kTravelPage) showTravelPage(false);
    if (page == kOptionsPage) showOptionsPage(false);
    if (newPage == kMainPage) showMainPage(true);
    if (newPage == kTravelPage) showTravelPage(true);
    if (newPage == kOptionsPage) showOptionsPage(true);
    page = newPage;
}

void gaPauseMenu::showMainPage(bool show) {
    for (int32_t i = 0; i < mainCount; ++i)
        if (mainItems[i]) mainItems[i]->setShown(show);
    if (!show || !screen) return;
    // Returning to the main list reselects the entry remembered when the sub-page opened, or else
    // Menus' text.
    elUIItem* again = rememberedItem ? rememberedItem.get() : records[kMenus].text.get();
    if (again) screen->selectItem(again);
}

void gaPauseMenu::showTravelPage(bool show) { pageTweens(kTravelPage, show); }
void gaPauseMenu::showOptionsPage(bool show) { pageTweens(kOptionsPage, show); }

// Queues tweens for the panel and the page's rows; closing swaps each from/to pair, so the same
// ranges run backwards.
void gaPauseMenu::pageTweens(int32_t which, bool open) {
    const bool travel = which == kTravelPage;
    const float w = uiWidth, h = uiHeight;
    if (panelBar) panelBar->setPosition(0.553f * w, 0.45f * h - 10.0f);
    // The options page has three rows, so its bottom half opens 50 pixels less far and the bar
    // scales to 2 instead of 3.25.
    const elVec2 bottomOpen = travel ? panelBottomOpen : panelBottomOpen - elVec2(0.0f, 50.0f);
    const elVec2 barOpen(1.0f, travel ? 3.25f : 2.0f);
    auto scale = [&](uint32_t bit, elVec2 from, elVec2 to) {
        if (!open) std::swap(from, to);
        controller.addScale(bit, kTweenSeconds, from.x, from.y, to.x, to.y);
    };
    auto move = [&](uint32_t bit, elVec2 from, elVec2 to) {
        if (!open) std::swap(from, to);
        controller.addMove(bit, kTweenSeconds, from.x, from.y, to.x, to.y);
    };
    // The cursor line grows from almost no width, the halves slide apart from the middle, and the
    // bar grows from almost no height.
    scale(1, elVec2(0.001f, 1.0f), elVec2(1.0f, 1.0f));
    move(2, panelTopClosed, panelTopOpen);
    move(4, panelBottomClosed, bottomOpen);
    scale(8, elVec2(1.0f, 0.01f), barOpen);
    if (open)
        controller.addFade(1 | 2 | 4 | 8, 0.0f, 1.0f, 0.05f);
    else
        controller.addFade(1 | 2 | 4 | 8, 1.0f, 0.0f, 0.15f);

    PauseItemRecord* const* items = travel ? travelItems : optionItems;
    const int32_t count = travel ? kTravelCount : kOptionCount;
    const int32_t base = travel ? travelBitBase : optionsBitBase;
    elSSP<elUIItem> selected = screen ? screen->getSelectedItem() : elSSP<elUIItem>();
    for (int32_t i = 0; i < count; ++i) {
        if (!items[i] || !items[i]->text) continue;
        items[i]->setShown(open);
        const uint32_t bit = 1u << uint32_t(base + i);
        // Opening fades the selected row to 1 and the others to 0.2; closing fades each row from
        // its present alpha to 0.
        if (open)
            controller.addFade(bit, 0.0f, items[i]->text.get() == selected.get() ? 1.0f : 0.2f, 0.15f);
        else
            controller.addFade(bit, items[i]->text->colour.a, 0.0f, 0.05f);
    }
    if (!open || !screen) return;
    // Taken before the first row is selected, so it is the main entry that opened the page.
    rememberedItem = screen->getSelectedItem();
    PauseItemRecord* first = items[0];
    if (!travel) {
        gaStateManager* states = gaStateManager::instance();
        auto* options = states ? dynamic_cast<gaPauseOptionsMenu*>(states->getState(kStatePauseOptions)) : nullptr;
        const int32_t initial = options ? options->initialPage : -1;
        // The options state's initialPage 1 or 2 starts the page on Display or Audio; any other
        // value keeps the first row.
        if (initial == 1 || initial == 2) first = items[initial];
    }
    if (first && first->text) screen->selectItem(first->text.get());
}

void gaPauseMenu::updateHighlight(int32_t selectedId) {
    // While tweens run the highlights are left alone, so the fades are not overwritten.
    if (!controller.tweens.empty()) return;
    if (page == kMainPage) {
        highlightMainList(selectedId);
        return;
    }
    PauseItemRecord* const* items = page == kTravelPage ? travelItems : optionItems;
    const int32_t count = page == kTravelPage ? kTravelCount : kOptionCount;
    for (int32_t i = 0; i < count; ++i) {
        PauseItemRecord* r = items[i];
        if (!r || !r->text) continue;
        const bool on = r->hasId(selectedId);
        if (r->icon) {
            // The selected row gets scale 1.3 and full alpha; the others get icon scale 0.8 at
            // alpha 0.2 and text scale 1 at alpha 0.6.
            r->icon->setScale(on ? kSelectedScale : kIconScale, on ? kSelectedScale : kIconScale);
            r->icon->setAlpha(on ? 1.0f : 0.2f);
        }
        r->text->setScale(on ? elVec2(kSelectedScale, kSelectedScale) : elVec2(1.0f, 1.0f));
        elColour c = kPageColour;
        c.a = on ? 1.0f : 0.6f;
        r->text->setColour(c);
    }
}

void gaPauseMenu::highlightMainList(int32_t selectedId) {
    for (int32_t i = 0; i < mainCount; ++i) {
        PauseItemRecord* r = mainItems[i];
        if (!r || !r->text) continue;
        const bool on = r->hasId(selectedId);
        r->text->setScale(on ? elVec2(kSelectedScale, kSelectedScale) : elVec2(1.0f, 1.0f));
        r->text->setColour(pauseListColour(on ? 1.0f : 0.6f));
        if (!on) continue;
        // The badge and line move to the highlighted row's height and keep their x.
        const float y = r->text->position.y;
        if (cursorBadge) cursorBadge->setPosition(cursorBadge->position.x, y);
        if (cursorLine) cursorLine->setPosition(cursorLine->position.x, y);
    }
}

void gaPauseMenu::exit(int32_t nextId) {
    // A yes fades out and a no does not; with more than one player the popup goes to the pausing
    // player.
    if (nextId == kStateConfirm) {
        if (gaConfirmMenu* confirm = gaConfirmMenu::find()) {
            confirm->fadeOnYes = true;
            confirm->fadeOnNo = false;
            gaPlayerList* list = gaPlayerList::instance();
            if (list && list->allPlayers.size() > 1 && gaLevelInputManager) {
                // A player outside 0..3 (none paused) reads as player 0.
                const int32_t player = gaLevelInputManager->pausingPlayer;
                confirm->playerIndex = player >= 0 && player <= 3 ? player : 0;
            }
        }
    }
    // Only a real leave unpauses the race, restores screen effects and subtitles and clears the
    // pausing player, because the options, confirm and load/save states come back here.
    if (nextId != kStatePauseOptions && nextId != kStateConfirm && nextId != kStateLoadSave) {
        if (gaRaceManager* race = gaRaceManager::instance()) race->paused = 0;
        if (gaFxManager* fx = gaFxManager::instance()) fx->setScreenEffectsEnabled(true);
        if (gaLevelInputManager) gaLevelInputManager->pausingPlayer = -1;
        if (gaSubtitle* subtitle = gaSubtitle::instance()) subtitle->setVisible(true);
    }
    // initialPage survives only a move to the options state, so a later entry starts the options
    // page at its first row.
    if (nextId != kStatePauseOptions) {
        gaStateManager* states = gaStateManager::instance();
        if (auto* options = states ? dynamic_cast<gaPauseOptionsMenu*>(states->getState(kStatePauseOptions)) : nullptr)
            options->initialPage = -1;
    }
    // Every exit re-enables the race's input update and tears the screen down; enter rebuilds it.
    if (gaRaceManager* race = gaRaceManager::instance()) race->inputUpdateEnabled = 1;
    releaseScreen();
}

// Tears down items, prompts and panel first, then the controller's targets and the screen itself,
// and resets to the main page.
void gaPauseMenu::releaseScreen() {
    destroyItems();
    destroyPromptBar();
    destroyPanel();
    controller.clear();
    if (screen) {
        screen->removeAllItems();
        screen->detachView();
    }
    activatedItemId = -1;
    screen.reset();
    page = kMainPage;
}

void gaPauseMenu::destroyItems() {
    // Every tear-down takes what is there: after a confirmed yes nothing was built.
    for (PauseItemRecord& r : records) {
        if (screen && r.text) screen->removeItem(elSSP<elUIItem>(r.text.get()));
        r.text.reset();
        removePicture(r.icon);
    }
    // Page tables are emptied so no slot keeps pointing at a cleared record.
    for (PauseItemRecord*& r : mainItems) r = nullptr;
    for (PauseItemRecord*& r : travelItems) r = nullptr;
    for (PauseItemRecord*& r : optionItems) r = nullptr;
    rememberedItem.reset();
}

void gaPauseMenu::destroyPromptBar() {
    releasePrompt(screen.get(), selectPrompt);
    releasePrompt(screen.get(), backPrompt);
}

void gaPauseMenu::destroyPanel() {
    // Each panel piece goes through removePicture, which also covers pieces that were never built.
    for (elSSP<elVisual2d>* v : {&cursorBadge, &cursorLine, &panelTop, &panelBottom, &panelBar}) removePicture(*v);
}
