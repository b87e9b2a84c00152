/*
 * Implements the car host by looking up game-wide singletons on every call: the game object for
 * views and its MT generator, the event set-up for colour, vehicle, mode and event flags, the save
 * for paint, and the data tracker for combo multipliers. Sound, achievements and race achievement
 * flags receive its side effects. A missing singleton makes a method do nothing or return a
 * neutral value. instance hands out one function-local host.
 */
#include "game/flow/carhost.h"

#include "game/audio/soundmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/raceachievementflags.h"
#include "game/online/achievementmanager.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/stats/racestats.h"

int32_t gaGameCarHost::activeViewCount() const {
    const gaGame* game = gaGame::instance();
    return game ? game->activeViewCount : 1;
}

void gaGameCarHost::addVisualToViews(elVisual* visual) {
    if (gaGame* game = gaGame::instance()) game->addVisualToViews(visual, true);
}

void gaGameCarHost::removeVisualFromViews(elVisual* visual) {
    if (gaGame* game = gaGame::instance()) game->removeVisualFromViews(visual);
}

void gaGameCarHost::addVisualToView(int32_t view, elVisual* visual) {
    gaGame* game = gaGame::instance();
    if (!game) return;
    // A null view from getView skips the visual.
    if (elSSP<gaView> v = game->getView(view)) v->addVisual(visual);
}

void gaGameCarHost::removeVisualFromView(int32_t view, elVisual* visual) {
    gaGame* game = gaGame::instance();
    if (!game) return;
    if (elSSP<gaView> v = game->getView(view)) v->removeVisual(visual);
}

int32_t gaGameCarHost::driverColour() const {
    const gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->driverColour : -1;
}

const char* gaGameCarHost::eventVehicleId() const {
    const gaEventSetup* setup = gaEventSetup::instance();
    return setup && setup->event.vehicle.isValid() ? setup->event.vehicle.c_str() : "";
}

bool gaGameCarHost::paintOfSlot(int32_t slot, int32_t& kind, int32_t& choice) const {
    const gaSaveGame* save = gaSaveGame::instance();
    const int32_t colours = gaSaveGameChunkSettings::kColours, each = gaSaveGameChunkSettings::kVehiclesPerColour;
    // Slots run row by row over the colour-by-vehicle grid: if kVehiclesPerColour were 4, slot 6
    // would read row 1, column 2. An out-of-range slot leaves kind and choice untouched and
    // returns false.
    if (!save || slot < 0 || slot >= colours * each) return false;
    kind = save->settings.livery[slot / each][slot % each];
    choice = save->settings.paintColour[slot / each][slot % each];
    return true;
}

uint32_t gaGameCarHost::nextMT() {
    gaGame* game = gaGame::instance();
    // With no game object, the result is 0 and no generator advances.
    return game ? game->randomMT.next() : 0;
}

void gaGameCarHost::playBackfire(int32_t player, const elVec3& position) {
    if (gaSoundManager* sounds = gaSoundManager::instance()) sounds->playPooledSound(player, position, 3, 256, 1.0f);
}

bool gaGameCarHost::eventAirResistance() const {
    const gaEventSetup* setup = gaEventSetup::instance();
    return setup && setup->event.airResistance;
}

bool gaGameCarHost::eventSlowMotion(float& value) const {
    const gaEventSetup* setup = gaEventSetup::instance();
    // value is written only when slow motion is on; otherwise the caller's value stays as it was.
    if (!setup || !setup->event.stuntSlowMo) return false;
    value = setup->event.timeDilationFactor;
    return true;
}

int32_t gaGameCarHost::eventMode() const {
    const gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->mode : 0;
}

int32_t gaGameCarHost::comboMultiplier(int32_t player) const {
    gaDataTracker* tracker = gaDataTracker::instance();
    const gaRaceStats* stats = tracker ? tracker->getPlayerStats(player) : nullptr;
    // A player without stats gets multiplier 0.
    return stats ? stats->multiplier : 0;
}

void gaGameCarHost::awardAchievement(int32_t id) {
    if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->award(static_cast<uint32_t>(id));
}

const char* gaGameCarHost::wingParamsName(int32_t state) const {
    const gaEventSetup* setup = gaEventSetup::instance();
    // state must lie in 0..4; outside that range, or when that variant's name is invalid, an empty
    // name is returned.
    if (!setup || state < 0 || state > 4 || !setup->event.wingVariants[state].isValid()) return "";
    return setup->event.wingVariants[state].c_str();
}

void gaGameCarHost::wingLost(bool left) {
    // left selects partDamagedA, otherwise partDamagedB; the chosen flag is set to 1.
    if (gaRaceAchievementFlags* flags = gaRaceAchievementFlags::instance()) (left ? flags->partDamagedA : flags->partDamagedB) = 1;
}

gaGameCarHost& gaGameCarHost::instance() {
    static gaGameCarHost host;
    return host;
}
