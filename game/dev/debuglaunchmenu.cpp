/*
 * Debug front-end state that lists the events of the progression's merged group as pages of text
 * items and launches the chosen one. enter remembers the state and event it came from, builds the
 * screen, sprites and one item per event, and exit tears all of it down again. Each update waits
 * for any screen fade, then handleControls reads pad and screen results to move the selection,
 * change pages, launch or go back. Paging and highlighting share selectedIndex, highlightedIndex
 * and page, which showPage and updateHighlight keep in range. Launching writes the profile, player
 * setup and selected event; going back returns to the hub or relaunches the remembered event.
 */
#include "game/dev/debuglaunchmenu.h"

#include "engine/audio/audiomanager.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicex360.h"
#include "engine/input/inputmanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"
#include "game/base/event/eventsetup.h"
#include "game/base/event/playersetup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/loader.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"

namespace {

const elColour kEntryColour(0.62f, 0.81f, 0.40f, 1.0f);
const elColour kHighlightColour(0.5f, 0.5f, 0.5f, 1.0f);
constexpr const char* kHubLevel = "hub_s6";
constexpr const char* kHubTracks[4] = {"hub_green", "hub_blue", "hub_yellow", "hub_red"};

elVec2 screenSize() {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    // Falls back to 1280 × 720 per axis when there is no device or a reported size is not
    // positive.
    const elVec2 size = graphics ? graphics->getScreenSize(false) : elVec2(1280.0f, 720.0f);
    return elVec2(size.x > 0.0f ? size.x : 1280.0f, size.y > 0.0f ? size.y : 720.0f);
}

elVisual2d* makeSprite(const char* set, const char* texture, float x, float y, int32_t order) {
    elVisual2d* sprite = new elVisual2d(elTextureResource(set), elTextureResource(texture));
    sprite->anchor = 4;
    sprite->renderOrder = order;
    sprite->setPosition(x, y);
    return sprite;
}

}  // namespace

gaDebugLaunchMenu::gaDebugLaunchMenu() : gaState(kId, gaState::kFrontEnd) {
    const elVec2 size = screenSize();
    screenWidth = size.x;
    screenHeight = size.y;
    // The list fills 15 % to 90 % of the height: at 720 that is 108 to 648, and with
    // entriesPerPage 12 each line is 540 / 12 = 45 apart.
    listTop = 0.15f * screenHeight;
    listBottom = 0.9f * screenHeight;
    lineSpacing = (listBottom - listTop) / static_cast<float>(entriesPerPage);
    cursorOffsetX = -0.03f * screenWidth;
}

gaDebugLaunchMenu::~gaDebugLaunchMenu() = default;

void gaDebugLaunchMenu::activate(int32_t value) {
    gaState::activate(value);
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) {
        graphics->loadTextureSet(elTextureResource("Common/DebugScreen"), false);
        graphics->loadTextureSet(elTextureResource("fe/common/buttons/xbox_buttons"), false);
    }
}

void gaDebugLaunchMenu::deactivate(int32_t value) {
    gaState::deactivate(value);
    // Swapping with an empty vector drops the items and frees the storage.
    std::vector<elSSP<elUIItemText>>().swap(entryItems);
}

void gaDebugLaunchMenu::enter(int32_t) {
    gaStateManager* states = gaStateManager::instance();
    // The current state and event are kept so goBack can return to them.
    returnState = states ? states->current() : nullptr;
    gaEventSetup* setup = gaEventSetup::instance();
    returnEvent = setup ? setup->event : gaEventInfo();

    events.clear();
    if (gaProgression* progression = gaProgression::instance()) progression->mergeGroup(events);
    entryCount = static_cast<uint32_t>(events.size());
    entryItems.assign(entryCount, elSSP<elUIItemText>());

    view.reset();
    if (gaGame* game = gaGame::instance())
        if (elSSP<gaView> main = game->getView(0)) view = main->engineView();

    // The screen is made before any item is added, since every item below is added to it.
    screen = new elUIScreen(view.get(), kScreenLayer, nullptr);

    title = elUIItemText::create("Debug Launch Menu", 0.5f * screenWidth, 0.03f * screenHeight, kTitleFont,
                                 kTextAlignCentre, kTextVAlignTop, kTextWidth, -1.0f);
    title->setColour(elColour(1.0f, 1.0f, 1.0f, 1.0f));
    screen->addItem(title);

    selectedIndex = 0;
    background = makeSprite("Common/DebugScreen", "DebugScreen", 0.5f * screenWidth, 0.5f * screenHeight, 1);
    if (view) view->addVisual(background.get());

    float y = listTop;
    for (uint32_t k = 0; k < entryCount; ++k) {
        const char* name = events[k].eventName.isValid() ? events[k].eventName.c_str() : "";
        elSSP<elUIItemText> item = elUIItemText::create(name, 0.1f * screenWidth, y, kEntryFont, kTextAlignLeft,
                                                        kTextVAlignTop, kTextWidth, -1.0f);
        // The item id is the event index, matching selectedIndex.
        item->id = static_cast<int32_t>(k);
        item->playerMask = 0xFFFFFFFFu;
        item->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
        item->setColour(kEntryColour);
        screen->addItem(item);
        entryItems[k] = item;
        y += lineSpacing;
        // Rows wrap back to the top once they reach the bottom, so every page reuses the same row
        // positions and showPage decides which are visible.
        if (y >= listBottom) y = listTop;
    }

    cursorSprite = makeSprite("fe/common/buttons/xbox_buttons", "confirm_button", 0.5f * screenWidth, 0.8f * screenHeight, 11);
    backPrompt = makeSprite("fe/common/buttons/xbox_buttons", "back_button", 0.5f * screenWidth, 0.875f * screenHeight, 11);
    if (view) {
        view->addVisual(cursorSprite.get());
        view->addVisual(backPrompt.get());
    }
    showPage(0);
    updateHighlight();
    if (elScreenFade* fade = elScreenFade::instance()) fade->startFade(0, 0.0f, 0.3f, 1);
}

void gaDebugLaunchMenu::showPage(int32_t p) {
    // With 25 entries and 12 per page the last page is 24 / 12 = 2; an empty list has only page 0.
    const int32_t last = entryCount ? static_cast<int32_t>((entryCount - 1) / entriesPerPage) : 0;
    page = p < 0 ? 0 : p > last ? last : p;
    for (elSSP<elUIItemText>& item : entryItems)
        if (item) item->setVisible(false);
    const uint32_t first = static_cast<uint32_t>(page) * entriesPerPage;
    for (uint32_t k = first; k < first + entriesPerPage && k < entryCount; ++k)
        if (entryItems[k]) entryItems[k]->setVisible(true);
    updateHighlight();
}

void gaDebugLaunchMenu::updateHighlight() {
    if (!cursorSprite) return;
    if (entryCount == 0) {
        // An empty list has no entry to mark: the cursor keeps its place.
        selectedIndex = 0;
        return;
    }
    const int32_t last = static_cast<int32_t>(entryCount) - 1;
    selectedIndex = selectedIndex < 0 ? 0 : selectedIndex > last ? last : selectedIndex;
    // The previously highlighted item gets its normal colour and scale back only when it is still
    // a valid index and differs from the new selection.
    if (highlightedIndex != selectedIndex && highlightedIndex >= 0 && highlightedIndex <= last)
        if (elUIItemText* old = entryItems[static_cast<size_t>(highlightedIndex)].get()) {
            old->setColour(kEntryColour);
            old->setScale(elVec2(1.0f, 1.0f));
        }
    highlightedIndex = selectedIndex;
    elUIItemText* selected = entryItems[static_cast<size_t>(selectedIndex)].get();
    if (!selected) return;
    selected->setColour(kHighlightColour);
    selected->setScale(elVec2(1.2f, 1.2f));
    // The cursor sits left of the selected entry by 3 % of the screen width, level with it.
    cursorSprite->setPosition(selected->position.x + cursorOffsetX, selected->position.y);
}

void gaDebugLaunchMenu::update() {
    if (elScreenFade* fade = elScreenFade::instance())
        if (fade->isFading()) return;
    handleControls(screen ? screen->update(stepTimeUnscaled) : -1);
}

void gaDebugLaunchMenu::handleControls(int32_t result) {
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    elInputDeviceX360* pad = device ? device->getX360Pad() : nullptr;
    // Each action can come from the pad or from the screen's result, and every one of them is
    // handled in the same frame.
    const bool back = (device && device->wasPressed(kBack)) || result == kResultBack;
    const bool launch = (device && (device->wasPressed(kAction) || device->wasPressed(kStart))) || result == kResultConfirm;
    const bool down = device && device->wasPressed(kDown);
    const bool up = device && device->wasPressed(kUp);
    const bool pageDown = (pad && pad->wasPressed(kRightShoulder)) || result == kResultPageDown;
    const bool pageUp = (pad && pad->wasPressed(kLeftShoulder)) || result == kResultPageUp;
    const int32_t last = static_cast<int32_t>(entryCount) - 1;

    if (back) goBack();
    if (launch) {
        playSound(kConfirmSound);
        launchSelectedEvent();
    }
    if (down) {
        // Moving stops at the list's ends; crossing a page boundary shows the selection's page
        // before highlighting.
        if (selectedIndex + 1 < static_cast<int32_t>(entryCount)) ++selectedIndex;
        const int32_t newPage = selectedIndex / static_cast<int32_t>(entriesPerPage);
        if (newPage != page) showPage(newPage);
        updateHighlight();
        playSound(kCycleSound);
    }
    if (up) {
        if (selectedIndex - 1 >= 0) --selectedIndex;
        const int32_t newPage = selectedIndex / static_cast<int32_t>(entriesPerPage);
        if (newPage != page) showPage(newPage);
        updateHighlight();
        playSound(kCycleSound);
    }
    if (pageDown) {
        // The selection moves by a page and is clamped to the list, while showPage clamps the page
        // number itself.
        selectedIndex += static_cast<int32_t>(entriesPerPage);
        selectedIndex = selectedIndex > last ? last : selectedIndex;
        if (selectedIndex < 0) selectedIndex = 0;
        showPage(page + 1);
    }
    if (pageUp) {
        selectedIndex -= static_cast<int32_t>(entriesPerPage);
        if (selectedIndex < 0) selectedIndex = 0;
        else if (selectedIndex > last) selectedIndex = last < 0 ? 0 : last;
        showPage(page - 1);
    }
}

void gaDebugLaunchMenu::playSound(const char* name) {
    // The name is recorded even when there is no audio manager.
    soundsPlayed.emplace_back(name);
    if (elAudioManager* audio = elAudioManager::instance()) {
        elSSP<elAudio> handle;
        audio->playSound(handle, elAudioName(name), 0, 1.0f, 0.0f, nullptr, 1, nullptr);
    }
}

void gaDebugLaunchMenu::launchSelectedEvent() {
    // Nothing to launch from an empty list.
    if (selectedIndex < 0 || static_cast<uint32_t>(selectedIndex) >= entryCount) return;
    const gaEventInfo& e = events[static_cast<size_t>(selectedIndex)];
    launchEvent(e.vehicle.c_str(), e.eventName.c_str());
}

void gaDebugLaunchMenu::launchEvent(const std::string& vehicle, const std::string& eventName) {
    if (gaSaveGame* save = gaSaveGame::instance()) {
        // Profile 0 becomes the active profile; the settings are marked dirty only when their
        // in-use flag actually changes.
        save->currentProfile = 0;
        save->profileActive = 1;
        if (save->settings.inUse != 1) {
            save->settings.inUse = 1;
            save->settings.dirty = 1;
        }
    }
    if (gaPlayerSetup* players = gaPlayerSetup::instance()) {
        // The debug launch always runs as a single player with the event's vehicle.
        players->setSinglePlayer();
        players->setVehicle(elName(vehicle.c_str()));
    }
    if (gaProgression* progression = gaProgression::instance())
        progression->selectEvent(elName(eventName.c_str()), true, true);
}

void gaDebugLaunchMenu::goBack() {
    // Returning to the hub wins when the menu was opened from the hub state.
    if (returnState && returnState->id == kStateHub) {
        launchHub();
        return;
    }
    // Otherwise the remembered event is relaunched, but only when both its event name and vehicle
    // are valid; if not, back does nothing.
    if (returnEvent.eventName.isValid() && returnEvent.vehicle.isValid())
        launchEvent(returnEvent.vehicle.c_str(), returnEvent.eventName.c_str());
}

void gaDebugLaunchMenu::launchHub() {
    gaEventSetup* setup = gaEventSetup::instance();
    if (!setup) return;
    // No colour chosen yet: the first colour's hub.
    int32_t colour = setup->driverColour;
    // A driver colour outside 0..3 falls back to 0, which also keeps the index inside kHubTracks.
    if (colour < 0 || colour > 3) colour = 0;
    setup->setupHub(colour);
    setup->levelName = kHubLevel;
    setup->trackName = kHubTracks[colour];
    gaStateManager* states = gaStateManager::instance();
    auto* screen = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
    // The load-save screen is asked to save if dirty and then load into the hub state.
    if (screen) screen->request(gaLoadSaveScreen::kSaveWhenDirty, gaLoader::kInGame, kStateHub, true, true);
}

void gaDebugLaunchMenu::exit(int32_t) {
    if (screen) {
        // Items are removed from the screen and sprites from the view before being released, then
        // the screen and view are dropped.
        if (title) screen->removeItem(title);
        for (elSSP<elUIItemText>& item : entryItems)
            if (item) screen->removeItem(item);
    }
    title.reset();
    for (elSSP<elUIItemText>& item : entryItems) item.reset();
    if (view) {
        if (background) view->removeVisual(background.get());
        if (cursorSprite) view->removeVisual(cursorSprite.get());
        if (backPrompt) view->removeVisual(backPrompt.get());
    }
    background.reset();
    cursorSprite.reset();
    backPrompt.reset();
    screen.reset();
    view.reset();
    std::vector<elSSP<elUIItemText>>().swap(entryItems);
    std::vector<gaEventInfo>().swap(events);
    entryCount = 0;
    returnState = nullptr;
}
