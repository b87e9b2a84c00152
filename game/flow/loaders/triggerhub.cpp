/*
 * Answers the hub interaction zones' requests by forwarding them to the engine and game
 * singletons. Each call gives a neutral result when its singleton is absent: false, -1, 0,
 * "(ERROR)" or an empty list. Calls with nothing behind them yet only append a text line to the
 * bounded record through note(). Driving a hub event takes two calls in order: setupHubDriver()
 * fills the event set-up, then loadIntoHub() asks the load/save screen to load into the hub state.
 */
#include "game/flow/loaders/triggerhub.h"

#include <cstdio>

#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/visual2d.h"
#include "engine/visual/viewports/screenfade.h"
#include "game/audio/audiomanager.h"
#include "game/effects/fxmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/gamehost.h"
#include "game/trigger/hub/interactzone.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/loader.h"
#include "game/base/statemanager.h"
#include "game/hud/huditemcompassmanager.h"
#include "game/hud/hudmanager.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/base/raceclocks.h"
#include "game/race/racemanager.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/ui/keyprompts.h"

namespace {

// The keyboard action bit of confirm.
constexpr uint32_t kConfirmButton = 1;

// Prints each coordinate with %g, so (1, 2.5, -3) becomes "(1, 2.5, -3)"; the 96-byte buffer
// truncates anything longer.
std::string at(const elVec3& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", double(p.x), double(p.y), double(p.z));
    return text;
}

}  // namespace

// Appends, then drops the oldest entries until at most kRecordSize (64) remain, so the 65th call
// evicts the first.
void gaGameTriggerHub::note(const std::string& call) {
    record.push_back(call);
    while (record.size() > kRecordSize) record.pop_front();
}

// The hub counts as present only when the state manager has a state registered under kStateHub.
bool gaGameTriggerHub::hubExists() const {
    gaStateManager* states = gaStateManager::instance();
    return states && states->getState(kStateHub) != nullptr;
}

// The zone pointer is not used; only the label and the offset reach the record.
void gaGameTriggerHub::registerWithHub(const elVec3& offset, const std::string& label, gaTriggerInteractZone*) {
    note("registerWithHub " + label + " " + at(offset));
}
void gaGameTriggerHub::openEventSelect(const elVec3& p) { note("openEventSelect " + at(p)); }
void gaGameTriggerHub::openVehicleSelect() { note("openVehicleSelect"); }
void gaGameTriggerHub::openCareerDepartment(const elVec3& p) { note("openCareerDepartment " + at(p)); }
void gaGameTriggerHub::openArchives(const elVec3& p) { note("openArchives " + at(p)); }
void gaGameTriggerHub::launchEvent(const std::string& eventName) { note("launchEvent " + eventName); }
// The call is recorded even when no compass list exists.
void gaGameTriggerHub::addCompassMarker(const elVec3& p, float radius, int32_t kind) {
    note("addCompassMarker " + at(p));
    // The loader makes the list before the scenes load; without it (a zone
    // built outside a level load) there is nowhere to put the marker.
    if (gaHUDItemCompassManager* compass = gaHUDItemCompassManager::instance()) compass->add(p, radius, kind);
}

// Without a string manager every key answers "(ERROR)" instead of an empty string.
std::string gaGameTriggerHub::localise(const char* key) const {
    const elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : "(ERROR)";
}

bool gaGameTriggerHub::isKeyboardPromptMode() const { return ::isKeyboardPromptMode(); }

std::string gaGameTriggerHub::confirmKeyPrompt() const { return formatKeyPrompt(nullptr, kConfirmButton); }

void gaGameTriggerHub::fadeToBlack(float seconds) {
    if (elScreenFade* fade = elScreenFade::instance()) fade->fadeToBlack(0, 0, seconds);
}

void gaGameTriggerHub::screenSize(float& w, float& h) const {
    const elVec2 size = getUIScreenSize(false);
    w = size.x;
    h = size.y;
}

// Both outputs are zeroed first, so a missing UI manager or font reports a size of 0 by 0.
void gaGameTriggerHub::measureText(const std::string& text, int32_t fontIndex, float& w, float& h) const {
    w = h = 0.0f;
    elUIManager* ui = elUIManager::instance();
    const elSSP<elUIFont> font = ui ? ui->getFont(fontIndex) : elSSP<elUIFont>();
    if (!font) return;
    // The text is laid out into a throwaway 2D visual only to get its size back; the width limit
    // is gaHubPromptItem::kBoxWidth.
    elSSP<elVisual2d> scratch(new elVisual2d());
    const elVec2 size = font->buildText(text.c_str(), scratch.get(), elVec2(0.0f, 0.0f), kTextAlignLeft, kTextVAlignTop,
                                        gaHubPromptItem::kBoxWidth, -1.0f);
    w = size.x;
    h = size.y;
}

// Finished means the game host is no longer fading, whichever fade started it.
bool gaGameTriggerHub::fadeFinished() const { return !gaGameHost::current().isFading(); }

// -1 stands for no state manager.
int32_t gaGameTriggerHub::currentState() const {
    gaStateManager* states = gaStateManager::instance();
    return states ? states->currentId() : -1;
}

bool gaGameTriggerHub::hotSeatRunning() const {
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    return hotSeat && hotSeat->active;
}

// The tracker's stats are cleared right after they are committed with the race clock.
void gaGameTriggerHub::commitCareerStats() {
    gaDataTracker* tracker = gaDataTracker::instance();
    if (!tracker) return;
    tracker->commitCareerStats(::raceClock);
    tracker->stats.reset();
}

// -1 when there is no player list, no local player, or a null first entry; otherwise that player's
// race state.
int32_t gaGameTriggerHub::firstLocalPlayerState() const {
    gaPlayerList* players = gaPlayerList::instance();
    if (!players || players->localPlayers.empty() || !players->localPlayers[0]) return -1;
    return players->localPlayers[0]->raceState;
}

void gaGameTriggerHub::requestHold() { note("requestHold"); }

// Reads button A on input device 0, not the keyboard confirm bit used for the prompt text.
bool gaGameTriggerHub::confirmPressed() const {
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    return device && device->wasPressed(elButtonA);
}

bool gaGameTriggerHub::racePaused() const {
    gaRaceManager* race = gaRaceManager::instance();
    return race && race->paused;
}

void gaGameTriggerHub::pauseSoundGroups() {
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->pause();
}

void gaGameTriggerHub::hideHuds() {
    // The reason the hub's menus hide and show the HUD by.
    if (gaHUDManager* huds = gaHUDManager::instance()) huds->setVisible(false, 3, false);
}

void gaGameTriggerHub::resetPlayersForRace() {
    if (gaPlayerList* players = gaPlayerList::instance()) players->resetForRace();
}

void gaGameTriggerHub::resetLevelEffects() {
    if (gaFxManager* fx = gaFxManager::instance()) fx->reset();
}

void gaGameTriggerHub::playMenuConfirmSound() {
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->playMenuConfirmSound();
}

// Only colours 0 to 3 give vehicles; null ids become empty strings, so each entry keeps its
// position in the colour's list.
std::vector<std::string> gaGameTriggerHub::colourVehicles(int32_t colour) const {
    std::vector<std::string> out;
    if (colour < 0 || colour >= 4) return out;
    for (const char* id : vehicleIdsByColour[colour]) out.push_back(id ? id : "");
    return out;
}

// Out-of-range colours and a missing save both answer 0.
int32_t gaGameTriggerHub::profileVehicleIndex(int32_t colour) const {
    gaSaveGame* save = gaSaveGame::instance();
    if (!save || colour < 0 || colour >= 4) return 0;
    return save->settings.chosenVehicle[colour];
}

// The set-up is reset first so nothing from an earlier event remains. It then gets mode 0, the hub
// flag and exactly one local player. That player's vehicle name is also written as the event's
// vehicle and vehicle parameter.
void gaGameTriggerHub::setupHubDriver(const gaHubDriverSetup& s) {
    gaEventSetup* setup = gaEventSetup::instance();
    if (!setup) return;
    setup->reset();
    setup->levelName = elName(s.level.c_str());
    setup->driverColour = s.driverColour;
    setup->mode = 0;
    setup->hubFlag = 1;
    setup->lapCount = s.lapCount;
    setup->timeLimit = s.timeLimit;
    setup->trackName = elName(s.track.c_str());
    setup->players.clear();
    const elName vehicle(s.vehicle.c_str());
    setup->addLocalPlayer(gaVehicleChoice{vehicle, 0, 0});
    setup->event.vehicle = vehicle;
    setup->event.vehicleParam = vehicle;
}

void gaGameTriggerHub::loadIntoHub() {
    gaStateManager* states = gaStateManager::instance();
    // Nothing happens unless the load/save state exists and really is a gaLoadSaveScreen.
    auto* screen = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
    if (screen) screen->request(gaLoadSaveScreen::kNothing, gaLoader::kInGame, kStateHub, true, true);
}

// Groups are searched in order, and only the first whose name contains "testfacility" is examined.
// index and available are written only when the event is found.
bool gaGameTriggerHub::findTestFacilityEvent(const std::string& name, int32_t& index, bool& available) const {
    gaProgression* progression = gaProgression::instance();
    if (!progression) return false;
    for (const gaProgression::Group& group : progression->groups) {
        if (std::string(group.name.c_str()).find("testfacility") == std::string::npos) continue;
        for (const gaEventInfo& event : group.events) {
            if (name != event.eventName.c_str()) continue;
            index = event.eventIndex;
            available = event.excluded == 0;
            return true;
        }
        return false;  // only the first test-facility stage counts
    }
    return false;
}

// The event is looked up by its save index, and flags is left untouched when there is no
// progression or no such event.
bool gaGameTriggerHub::profileEventFlags(int32_t index, uint32_t& flags) const {
    gaProgression* progression = gaProgression::instance();
    const gaEventInfo* event = progression ? progression->findEventBySaveIndex(index) : nullptr;
    if (!event) return false;
    flags = static_cast<uint32_t>(event->getProgressState());
    return true;
}
