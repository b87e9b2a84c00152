/*
 * Runs the hub as a game state: zones register with it, and it opens one of its three 3D menus at
 * a time, hiding the player, the track and the race's control while a menu is open and restoring
 * them on close. update drives each frame: a pending action waits out any fade and then runs
 * alone; otherwise menu input and update, the race, restart requests, a menu close once its fade
 * ends and zone travel run in turn. A requested state change is sent instead, through the
 * load-save screen or the state manager. activate inits the menus and ambience, enter rebuilds
 * them after a race, load or video, and exit releases them unless the next state is one of those
 * it lists.
 */
#include "game/hub/racefacility.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/audio/audiomanager.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/graphics/graphicsdevicepc.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/audio/audiomanager.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/camera/camerasplined.h"
#include "game/effects/fxmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/loader.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/hud/huditemlocator.h"
#include "game/hud/hudmanager.h"
#include "game/input/inputmanager.h"
#include "game/level/levelenvironment.h"
#include "game/menus/loading/tutorialmanager.h"
#include "game/menus/popup/confirmmenu.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/base/raceclocks.h"
#include "game/race/race.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/race/sceneswapper.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/trigger/hub/interactzone.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// Looped ambiences: the hub's while driving, the menu's while a menu is open.
constexpr const char* kHubAmbience = "Env/bxmo/AMB_BXMO";
constexpr const char* kMenuAmbience = "Env/MENU/AMB_Menu";
constexpr int32_t kHideReason = 3;
// The 16:9 width over height.
constexpr float kWideRatio = 1.7777778f;

elScreenFade* fade() { return elScreenFade::instance(); }

bool isFading() {
    elScreenFade* f = fade();
    return f && f->isFading();
}

void showHuds(bool show) {
    if (gaHUDManager* huds = gaHUDManager::instance()) huds->setVisible(show, kHideReason, false);
}

// First of all players, or null with none; the player the menus hide, stop and respawn.
gaPlayerBase* firstPlayer() {
    gaPlayerList* list = gaPlayerList::instance();
    return list && !list->allPlayers.empty() ? list->allPlayers.front() : nullptr;
}

gaCameraController* firstController() {
    gaCameraSet* cameras = gaCameraSet::instance();
    return cameras ? cameras->controllers[0] : nullptr;
}

// Hides or shows the level's track and reflection models; an open menu keeps them hidden.
void setTrackVisualsShown(bool shown) {
    gaLevelEnvironment* environment = gaLevelEnvironment::instance();
    if (!environment) return;
    for (elVisual3d* v : {environment->trackVisual.get(), environment->reflectionVisual.get()})
        if (v) {
            v->shown = shown ? 1 : 0;
            v->setVisible(shown);
        }
}

void playAmbience(const elSSP<elAudio>& audio) {
    if (audio) audio->play();
}

void stopAmbience(const elSSP<elAudio>& audio) {
    if (audio) audio->stop();
}

}  // namespace

gaRaceFacility::gaRaceFacility() : gaState(kId, gaState::kInLevel) {}

gaRaceFacility::~gaRaceFacility() {
    ambienceMenu.reset();
    ambienceHub.reset();
}

// Fits a 16:9 frame into width by height: the full width if its 16:9 height fits, else the full
// height. 1920 by 1200 gives 1920 by 1080; 2560 by 1080 gives 1920 by 1080, since 1440 is too
// tall.
void gaRaceFacility::frameSize(float width, float height, float& outWidth, float& outHeight) {
    outWidth = width;
    outHeight = height;
    const float h = std::floor(width / kWideRatio + 0.5f);
    if (h <= height)
        outHeight = h;
    else
        outWidth = std::floor(height * kWideRatio + 0.5f);
}

// Turns the letterbox on or off, then lays the game's views and the effect overlays out again at
// the screen size; without the PC interface nothing changes.
void gaRaceFacility::setMenuFrameMode(bool on) {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    elGraphicsDevicePC* pc = device ? device->getPCInterface() : nullptr;
    if (!pc) return;
    pc->setLetterbox(on);
    const elVec2 size = device->getScreenSize(false);
    if (gaGame* game = gaGame::instance())
        game->layoutViews(static_cast<int32_t>(size.x), static_cast<int32_t>(size.y));
    if (gaFxManager* fx = gaFxManager::instance()) fx->layoutOverlays();
}

void gaRaceFacility::registerZone(const elVec3& offset, const std::string& label, gaTriggerInteractZone* zone) {
    gaFacilityZone record;
    record.locatorOffset = offset;
    // A long label is cut to the record's buffer.
    std::snprintf(record.label, sizeof record.label, "%s", label.c_str());
    record.zone = zone;
    zones.push_back(record);
}

void gaRaceFacility::addLocatorTargets() {
    // Every zone gets a marker on the hub's HUD, at the zone plus its label offset.
    if (!gaHUDItemLocator::current()) return;
    for (const gaFacilityZone& z : zones) {
        if (!z.zone) continue;
        gaHUDItemLocator::addTarget(z.zone->position() + z.locatorOffset, z.label, z.zone->zoneType);
        if (gaStateManager::traceChanges)
            std::fprintf(stderr, "pelmar: locator %s type %d\n", z.label, int(z.zone->zoneType));
    }
}

// The first zone of that type; the origin when none is registered.
elVec3 gaRaceFacility::getZoneLocation(int32_t type) const {
    for (const gaFacilityZone& z : zones)
        if (z.zone && z.zone->zoneType == type) return z.zone->position();
    return elVec3();
}

// Picks the first zone of that type; with none the target stays as it was. update activates the
// target on its next pass and clears it to -1.
void gaRaceFacility::setTargetZone(int32_t type) {
    for (size_t i = 0; i < zones.size(); ++i)
        if (zones[i].zone && zones[i].zone->zoneType == type) {
            travelTargetZone = static_cast<int32_t>(i);
            return;
        }
}

// Types 0, 2 and 3 anchor the event select, the archives and the career department; any other type
// is only traced.
void gaRaceFacility::setMenuAnchor(int32_t menuType, const elVec3& position) {
    switch (menuType) {
    case 0: environmentSelect.worldPosition = position; break;
    case 2: archiveMenu.worldPosition = position; break;
    case 3: careerDept.worldPosition = position; break;
    default: break;
    }
    if (gaStateManager::traceChanges)
        std::fprintf(stderr, "pelmar: hub menu %d at %.1f %.1f %.1f\n", int(menuType), position.x, position.y,
                     position.z);
}

// Does nothing if the menu is already open. Takes control from the race, saving its mask for
// closeMenu, fades in, stops and hides the first player, shows the menu with its prompts in the
// letterbox frame, hides the track, switches the camera and swaps the hub ambience for the menu's
// while game audio is paused.
void gaRaceFacility::openMenuAt(ga3DMenu& menu, const elVec3& at) {
    if (menu.active) return;
    gaRaceManager* race = gaRaceManager::instance();
    savedControlMask = race ? race->controlMask : 0;
    if (race) race->controlMask = 0;
    returnPosition = at;
    if (elScreenFade* f = fade()) f->startFade(0, 0.0f, kMenuFade, 1);
    playerInControl = 0;
    if (gaPlayerBase* first = firstPlayer()) {
        first->setVisible(false);
        if (gaVehiclePhys* vehicle = first->getVehicle()) {
            vehicle->setLinearVelocity(elVec3());
            vehicle->setAngularVelocity(elVec3());
        }
    }
    openMenu = &menu;
    // The event select is shown before it is made active, the others after; each gets its own back
    // prompt text.
    const bool eventSelect = &menu == &environmentSelect;
    if (eventSelect) {
        menu.setVisible(true);
        menu.setActive(true);
        menu.setPromptTexts("selectButtonText", "BackButtonText");
    } else {
        menu.setActive(true);
        menu.setVisible(true);
        menu.setPromptTexts("selectButtonText", "AM_ExitBtn");
    }
    setMenuFrameMode(true);
    // The career department's prompt positions are saved here and restored in closeMenu.
    if (&menu == &careerDept) menu.savePromptPositions();
    setTrackVisualsShown(false);
    // sEventSelectOpen tells restartHub to open the event select again after a restart.
    if (eventSelect) sEventSelectOpen = 1;
    // The switch to the menus' splined camera snaps, and a snap resets that
    // camera to rest at its path's start: it is made before the menu starts its
    // camera, so that the archives' and the career department's paths play.
    if (gaCameraController* c = firstController()) {
        c->requestSwitch(ga3DMenu::kSplinedCameraId, true);
        c->buttonEnabled = false;
    }
    menu.startCamera();
    // The event select fills its header and event info after its camera starts; the other menus'
    // cameras are set running along their path.
    if (eventSelect) {
        environmentSelect.refreshStageHeader();
        environmentSelect.refreshEventInfo();
    } else if (menu.camera) {
        menu.camera->finished = false;
    }
    stopAmbience(ambienceHub);
    playAmbience(ambienceMenu);
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->pause();
    ::raceClock = 0.0f;
    if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: hub menu %d open\n", int(menu.getMenuId()));
}

void gaRaceFacility::openEventSelect(const elVec3& at) { openMenuAt(environmentSelect, at); }
void gaRaceFacility::openArchives(const elVec3& at) { openMenuAt(archiveMenu, at); }
void gaRaceFacility::openCareerDept(const elVec3& at) { openMenuAt(careerDept, at); }

void gaRaceFacility::openVehicleSelect() {
    if (gaEventSetup* setup = gaEventSetup::instance()) setup->driverColour = -1;
    gaStateManager* states = gaStateManager::instance();
    auto* screen = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
    if (screen) screen->request(gaLoadSaveScreen::kSaveWhenDirty, gaLoader::kFrontEnd, kStateDriverSelect, true, true);
}

// Fills the confirm popup with keys made from the event name: "race1" gives "race1_desc" and
// "race1_brief", cut to 31 characters. It then records a direct change to the confirm state, which
// update sends on its next pass.
void gaRaceFacility::showEventBriefing(const char* eventName) {
    if (gaConfirmMenu* popup = gaConfirmMenu::find()) {
        char key[32];
        std::snprintf(key, sizeof key, "%s_%s", eventName ? eventName : "", "desc");
        popup->setConfirmMenuTitle(key);
        std::snprintf(key, sizeof key, "%s_%s", eventName ? eventName : "", "brief");
        popup->setConfirmMenuMessage(key);
        popup->withSelectBar = popup->withBackBar = true;
        popup->setConfirmMenuDriverColour(-1);
    }
    changeViaLoadSave = 0;
    changeLoaderMode = 3;
    changeTarget = kStateConfirm;
    changeUnloadPrevious = 0;
    changeMakeCurrent = 1;
    changeAction = 5;
    changeRequested = 1;
}

// Undoes openMenuAt when the menu is open: ambience and audio back, control and visibility back to
// the first player, who respawns where the menu was opened from, the screen snapped to black, the
// menu hidden, the frame and track restored, and the camera mode from the save.
void gaRaceFacility::closeMenu(ga3DMenu& menu) {
    if (!menu.active) return;
    stopAmbience(ambienceMenu);
    playAmbience(ambienceHub);
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->resume();
    playerInControl = 1;
    if (gaPlayerBase* first = firstPlayer()) {
        first->setVisible(true);
        // The zone's hold is let go whatever the player's state: a hold left
        // set would keep the car from driving for the rest of the visit.
        if (gaVehiclePhys* vehicle = first->getVehicle()) vehicle->zoneHold = 0;
        elMatrix43 at;
        at.setTranslation(returnPosition);
        first->respawnAt(at);
    }
    if (elScreenFade* f = fade()) {
        f->snapToBlack(0, 0);
        f->snapToBlack(0, 1);
    }
    menu.setVisible(false);
    menu.setActive(false);
    if (&menu == &careerDept) menu.restorePromptPositions();
    openMenu = nullptr;
    setMenuFrameMode(false);
    setTrackVisualsShown(true);
    if (&menu == &environmentSelect) sEventSelectOpen = 0;
    if (gaCameraController* c = firstController()) {
        gaSaveGame* save = gaSaveGame::instance();
        int32_t mode = save ? save->settings.cameraMode : 0;
        // A saved mode outside 0 to 2, such as 5, falls back to 0.
        if (mode < 0 || mode > 2) mode = 0;
        c->requestSwitch(gaCameraModeTable[mode], true);
        c->buttonEnabled = true;
    }
    // runPendingAction fades back in once nothing is fading.
    pendingAction = kFadeIn;
    if (gaRaceManager* race = gaRaceManager::instance()) race->controlMask = savedControlMask;
    closeRequested = 0;
    showHuds(true);
    if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: hub menu %d closed\n", int(menu.getMenuId()));
}

void gaRaceFacility::closeOpenMenu() {
    if (environmentSelect.active)
        closeMenu(environmentSelect);
    else if (archiveMenu.active)
        closeMenu(archiveMenu);
    else if (careerDept.active)
        closeMenu(careerDept);
}

// Reads the open menu's input; back closes a menu only at its first level.
void gaRaceFacility::handleMenuInput() {
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    const bool backPressed = device && device->wasPressed(ga3DMenu::kBackButton);
    // Fades out once and marks the close; update closes the menu when the fade ends, and back
    // presses meanwhile are ignored.
    auto startClose = [this] {
        if (closeRequested) return;
        if (elScreenFade* f = fade()) f->startFade(0, -1.0f, kMenuFade, 1);
        closeRequested = 1;
    };
    ga3DMenu* menu = environmentSelect.active ? static_cast<ga3DMenu*>(&environmentSelect)
                     : careerDept.active      ? static_cast<ga3DMenu*>(&careerDept)
                     : archiveMenu.active     ? static_cast<ga3DMenu*>(&archiveMenu)
                                              : nullptr;
    if (!menu) return;
    // The archives close through their own closing flag and only with no sub-menu open; otherwise
    // they take input unless a close is under way.
    if (menu == &archiveMenu) {
        if (!archiveMenu.isSubMenuOpen() && archiveMenu.closing) {
            startClose();
            archiveMenu.closing = 0;
        } else if (!closeRequested) {
            archiveMenu.handleInput();
        }
        return;
    }
    const bool back =
        (backPressed || menu->isPromptPressed(ga3DMenu::kBackId)) && !menu->isBackBlocked();
    // The first level is the event select in Browse mode, or the career department with no
    // sub-menu open; deeper, back goes to the menu's own input.
    const bool firstLevel = menu == &environmentSelect ? environmentSelect.mode == gaEnvironmentSelect::Browse
                                                       : !careerDept.isSubMenuOpen();
    if (firstLevel && (back || menu->closing)) {
        if (!closeRequested) {
            startClose();
            menu->closing = 0;
            if (menu == &environmentSelect) {
                // Leaving the event select forgets the last started page and event.
                gaEnvironmentSelect::lastStartedPage = -1;
                gaEnvironmentSelect::lastStartedEvent = -1;
            }
        }
        return;
    }
    if (!closeRequested) menu->handleInput();
}

void gaRaceFacility::updateOpenMenu() {
    handleMenuInput();
    if (environmentSelect.active)
        environmentSelect.update();
    else if (archiveMenu.active)
        archiveMenu.update();
    else if (careerDept.active)
        careerDept.update();
}

// Lays all three menus out whether open or not, centred on half the UI screen. Each pass runs for
// every menu before the next: layout sets positions, attachToDisplay hangs the items,
// mirrorPositions negates them once; a second mirror would undo the first.
void gaRaceFacility::layoutMenus() {
    const elVec2 half = getUIScreenSize() * 0.5f;
    ga3DMenu* menus[3] = {&environmentSelect, &archiveMenu, &careerDept};
    for (ga3DMenu* m : menus) m->centre = half;
    for (ga3DMenu* m : menus) m->layout();
    for (ga3DMenu* m : menus) m->attachToDisplay();
    for (ga3DMenu* m : menus) m->mirrorPositions();
    // The event select's frame takes the camera button from the player, as it
    // must while it has control; this pass only lays the menus out, so the
    // button stays as it was (with no menu open, the player changes camera).
    gaCameraController* c = firstController();
    const bool cameraButton = c && c->buttonEnabled;
    environmentSelect.update();
    // Only the event select hangs its groups on model nodes here, after its update.
    environmentSelect.placeNodeGroups();
    archiveMenu.update();
    careerDept.update();
    if (c) c->buttonEnabled = cameraButton;
}

// Layout constants are reset before any menu is rebuilt, and the event pages are built before the
// event select, whose build reads the page.
void gaRaceFacility::rebuildMenus() {
    environmentSelect.prepareLayout();
    archiveMenu.prepareLayout();
    careerDept.prepareLayout();
    environmentSelect.release();
    environmentSelect.buildEventPages();
    environmentSelect.build();
    archiveMenu.release();
    archiveMenu.build();
    careerDept.release();
    careerDept.build();
    layoutMenus();
}

void gaRaceFacility::releaseMenus() {
    careerDept.release();
    environmentSelect.release();
    archiveMenu.release();
}

// Banks every non-ghost player's combo before the menus reset; layout runs again only when a menu
// is open.
void gaRaceFacility::resetMenus() {
    gaDataTracker* tracker = gaDataTracker::instance();
    if (gaPlayerList* list = gaPlayerList::instance(); list && tracker)
        for (gaPlayerBase* p : list->allPlayers)
            if (p && !p->isGhost()) tracker->bankCombo(p->index);
    playerInControl = 1;
    environmentSelect.reset();
    archiveMenu.reset();
    careerDept.reset();
    returnPosition = elVec3();
    closeRequested = 0;
    if (environmentSelect.active || archiveMenu.active || careerDept.active) layoutMenus();
}

// Shows every player and claims stats for the first non-ghost one only, resets the menus, opens
// the event select again if it was open, then clears the race's restart request and updates it
// once.
void gaRaceFacility::restartHub() {
    gaDataTracker* tracker = gaDataTracker::instance();
    if (gaPlayerList* list = gaPlayerList::instance()) {
        bool claimed = false;
        for (gaPlayerBase* p : list->allPlayers) {
            if (!p) continue;
            p->setVisible(true);
            if (!claimed && !p->isGhost() && tracker) {
                tracker->claimStats(p->index);
                claimed = true;
            }
        }
    }
    resetMenus();
    if (sEventSelectOpen) {
        openEventSelect(getZoneLocation(kEventSelectZone));
        showHuds(false);
        // The menu's camera starts the hub's race at once: the arrival intro
        // would otherwise take the player's camera from the menu to its
        // countdown path, and then behind the hidden car.
        if (gaRaceManager* race = gaRaceManager::instance()) race->intro.raceStart();
    }
    if (gaRaceManager* race = gaRaceManager::instance()) {
        race->restartRequested = 0;
        race->update(true);
    }
}

// A restart asked for by the level's input fades out over 0.2 and leaves runPendingAction to run
// it once the fade is done.
void gaRaceFacility::checkRestartRequest() {
    gaInputManager* input = gaLevelInputManager;
    if (!input || !input->restartRequested) return;
    input->restartRequested = 0;
    pendingAction = kRestartHub;
    if (elScreenFade* f = fade()) f->startFade(0, -1.0f, 0.2f, 1);
}

// Returns true, so update does nothing else, while an action waits for a fade and on the frame it
// runs; the scene swapper is updated either way.
bool gaRaceFacility::runPendingAction() {
    if (gaSceneSwapper* swapper = gaSceneSwapper::instance()) swapper->update();
    if (pendingAction == kNoAction) return false;
    if (isFading()) return true;
    switch (pendingAction) {
    case kAllowRestart:
        if (gaInputManager* input = gaLevelInputManager) {
            input->restartAllowed = 1;
            input->restartRequested = 0;
        }
        break;
    case kRestartHub:
        // The restart runs as the pause menu's retry, back to this state.
        if (gaRace::retryFromRequest) gaRace::retryFromRequest(id);
        break;
    case kFadeIn:
        if (elScreenFade* f = fade()) f->startFade(0, 0.0f, kMenuFade, 1);
        break;
    default: break;
    }
    pendingAction = kNoAction;
    return true;
}

// Only for kTypeValue with the event setup in mode 0: reserves room for zones, inits the three
// menus with ownCamera false, and loads each ambience's bank and sound, looped in the ambience
// group.
void gaRaceFacility::activate(int32_t value) {
    if (value != kTypeValue) return;
    gaEventSetup* setup = gaEventSetup::instance();
    if (!setup || setup->mode != 0) return;
    zones.reserve(10);
    active = 1;
    environmentSelect.init(false);
    archiveMenu.init(false);
    careerDept.init(false);
    elAudioManager* audio = elAudioManager::instance();
    for (elSSP<elAudio>* ambience : {&ambienceHub, &ambienceMenu}) {
        const char* name = ambience == &ambienceHub ? kHubAmbience : kMenuAmbience;
        if (!audio) continue;
        audio->loadBank(name);
        audio->createSound(*ambience, elAudioName(name), 0, 0);
        if (*ambience) {
            (*ambience)->looped = true;
            (*ambience)->groupMask = kAmbienceGroup;
        }
    }
}

// Stops and drops both ambiences, shuts the menus down before releasing them, and forgets the
// zones before the base deactivate.
void gaRaceFacility::deactivate(int32_t value) {
    for (elSSP<elAudio>* ambience : {&ambienceMenu, &ambienceHub}) {
        stopAmbience(*ambience);
        ambience->reset();
    }
    careerDept.shutdown();
    environmentSelect.shutdown();
    archiveMenu.shutdown();
    careerDept.release();
    environmentSelect.release();
    archiveMenu.release();
    zones.clear();
    gaState::deactivate(value);
}

void gaRaceFacility::enter(int32_t previousId) {
    // The hub's lesson, when due, plays first; the hub is entered again after it.
    if (gaTutorialManager::instance()->startTutorial()) return;
    switch (previousId) {
    case kStateInternetPopup: environmentSelect.closeLeaderboard(); break;
    case kStateConfirm:
        if (gaConfirmMenu* popup = gaConfirmMenu::find()) {
            // A chosen number is kept, else -1; the event select hears accept or decline only when
            // it is the open menu.
            popupConfirmed = popup->answeredYes;
            popupNumber = popup->numberChosen ? popup->chosenNumber : -1;
        }
        if (openMenu == &environmentSelect) {
            if (popupConfirmed)
                environmentSelect.onHotSeatAccepted(popupNumber >= 0, popupNumber);
            else
                environmentSelect.onHotSeatDeclined();
        }
        break;
    case kStateLoadSave:
    case kStateRace:
    case kStateVideo:
        // After a race, a load-save or a video, the menus are rebuilt, and the race and the hub
        // restart.
        rebuildMenus();
        if (gaRaceManager* race = gaRaceManager::instance()) {
            race->restartedFromPause = 0;
            race->restart();
        }
        restartHub();
        break;
    case kStateSignIn:
        if (openMenu == &environmentSelect) environmentSelect.onSignInReturn();
        break;
    default:
        if (gaRaceManager* race = gaRaceManager::instance(); race && race->restartRequested) restartHub();
        break;
    }
    // The popup's answer counts only for this entry.
    popupConfirmed = false;
    popupNumber = -1;
    // Restarts are allowed again once the entry fade ends.
    pendingAction = kAllowRestart;
    if (elScreenFade* f = fade()) {
        // The pause's way to the vehicle select leaves the hub for the driver
        // select: the screen stays black from the pause on, and the loading
        // screen follows, instead of the hub coming back lit first.
        if (previousId == kStatePause && travelLeavesHub())
            f->snapToBlack(0, 2);
        else
            f->startFade(0, 0.0f, kEntryFade, 1);
    }
    playAmbience(ambienceHub);
}

// True only when the travel target is a registered vehicle select zone.
bool gaRaceFacility::travelLeavesHub() const {
    if (travelTargetZone < 0 || static_cast<size_t>(travelTargetZone) >= zones.size()) return false;
    const gaTriggerInteractZone* zone = zones[static_cast<size_t>(travelTargetZone)].zone;
    return zone && zone->zoneType == gaTriggerInteractZone::kVehicleSelect;
}

void gaRaceFacility::update() {
    if (runPendingAction()) return;
    if (!changeRequested) {
        if (gaSceneSwapper* swapper = gaSceneSwapper::instance()) swapper->update();
        updateOpenMenu();
        if (gaRaceManager* race = gaRaceManager::instance()) race->update(openMenu == nullptr);
        if (playerInControl) checkRestartRequest();
        if (closeRequested && !isFading()) closeOpenMenu();
        // The target zone is activated once, then cleared.
        if (travelTargetZone >= 0) {
            if (static_cast<size_t>(travelTargetZone) < zones.size() && zones[static_cast<size_t>(travelTargetZone)].zone)
                zones[static_cast<size_t>(travelTargetZone)].zone->activate();
            travelTargetZone = -1;
        }
        for (gaFacilityZone& z : zones)
            if (z.zone) z.zone->refreshPrompt();
        traceSecond();
        return;
    }
    // Both channels of view 0 held at a fixed dimmed level while the change runs.
    if (elScreenFade* f = fade()) f->startFade(0, -0.75f, 0.0f, 0);
    gaStateManager* states = gaStateManager::instance();
    // The change is sent once: through the load-save screen when changeViaLoadSave is set, else
    // straight to the state manager; game audio fades out over 0.5.
    if (changeViaLoadSave) {
        auto* screen = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
        if (screen)
            screen->request(changeAction, changeLoaderMode, changeTarget, changeUnloadPrevious != 0,
                            changeMakeCurrent != 0);
    } else if (states) {
        states->requestState(changeTarget);
    }
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->fadeVolume(0.0f, 0.5f, 0);
    changeRequested = 0;
}

// With tracing on, logs the first player's position, open menu and speed once per second of scaled
// time; 1.3 seconds of steps logs once and carries 0.3.
void gaRaceFacility::traceSecond() {
    if (!gaStateManager::traceChanges) return;
    traceClock += stepTimeScaled;
    if (traceClock < 1.0f) return;
    traceClock -= 1.0f;
    ++traceSeconds;
    gaPlayerBase* first = firstPlayer();
    if (!first) return;
    const elVec3 at = first->position();
    gaVehiclePhys* vehicle = first->getVehicle();
    const elVec3 v = vehicle ? vehicle->linearVelocity() : elVec3();
    std::fprintf(stderr, "pelmar: hub %d s player 0 at %.1f %.1f %.1f menu %d speed %.2f\n", int(traceSeconds), at.x,
                 at.y, at.z, openMenu ? int(openMenu->getMenuId()) : -1, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    // The vehicle the player drives, whenever it is another than last traced.
    const char* driven = first->vehicleId.isValid() ? first->vehicleId.c_str() : "";
    if (std::strcmp(driven, tracedVehicle) != 0) {
        std::snprintf(tracedVehicle, sizeof tracedVehicle, "%s", driven);
        std::fprintf(stderr, "pelmar: hub player 0 drives %s\n", tracedVehicle);
    }
}

// The listed next states keep the hub loaded, so only the ambience stops; any other state turns
// the frame off, forgets the zones and releases the menus.
void gaRaceFacility::exit(int32_t nextId) {
    stopAmbience(ambienceHub);
    switch (nextId) {
    case kStateInternetPopup:
    case kStatePause:
    case 23:
    case kStateConfirm:
    case kStateHub:
    case 36:
    case kStateVideo:
    case kStateSignIn: return;
    default: break;
    }
    setMenuFrameMode(false);
    zones.clear();
    releaseMenus();
}
