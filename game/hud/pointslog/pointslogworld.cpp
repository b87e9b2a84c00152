// The points log's view of the running game: the race statistics, the
// player's vehicle and start grace, the profile's units, sounds and texts.
#include <algorithm>

#include "engine/core/math/random.h"
#include "engine/ui/stringmanager.h"
#include "game/audio/audiomanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/hud/pointslog/huditempointslog.h"
#include "game/hud/huditempressa.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// Scans every player in the list for a matching index, returning null when there is no list or no
// match.
gaPlayerBase* playerOf(int32_t index) {
    gaPlayerList* list = gaPlayerList::instance();
    if (!list) return nullptr;
    for (gaPlayerBase* p : list->allPlayers)
        if (p && p->index == index) return p;
    return nullptr;
}

}  // namespace

gaPointsLogWorld& gaPointsLogWorld::game() {
    static gaPointsLogWorld world;
    return world;
}

gaRaceStats* gaPointsLogWorld::stats(int32_t player) {
    gaDataTracker* tracker = gaDataTracker::instance();
    return tracker ? tracker->getPlayerStats(player) : nullptr;
}

int32_t gaPointsLogWorld::vehicleState(int32_t player) {
    gaPlayerBase* p = playerOf(player);
    gaVehiclePhys* v = p ? p->getVehicle() : nullptr;
    // -1 means no player with this index, or the player has no vehicle.
    if (!v) return -1;
    // The contact state: 2 while airborne, else 0.
    return v->airborne ? 2 : 0;
}

bool gaPointsLogWorld::withinStartGrace(int32_t player) {
    gaPlayerList* list = gaPlayerList::instance();
    if (!list) return false;
    // Only local players are searched, so a remote player's index always yields false.
    for (gaPlayerLocal* p : list->localPlayers)
        if (p && p->index == player) return p->isWithinGraceTime();
    return false;
}

int32_t gaPointsLogWorld::eventType() {
    gaEventSetup* setup = gaEventSetup::instance();
    // A mode of 0 is treated like a missing setup and reads -1.
    return setup && setup->mode != 0 ? setup->eventType() : -1;
}

int32_t gaPointsLogWorld::driverColour() {
    gaEventSetup* setup = gaEventSetup::instance();
    return setup ? setup->driverColour : 0;
}

bool gaPointsLogWorld::imperialUnits() {
    gaSaveGame* save = gaSaveGame::instance();
    return save && save->settings.imperialUnits;
}

bool gaPointsLogWorld::raceVoiceFlag() { return false; }

void gaPointsLogWorld::endCombo(int32_t player, bool withVoice) {
    gaDataTracker* tracker = gaDataTracker::instance();
    if (!tracker) return;
    tracker->endCombo(player, withVoice);
    // After the combo ends, the player's multiplier is put back to 1.
    tracker->setComboMultiplier(player, 1, true);
}

void gaPointsLogWorld::resetDriverSpecials() {
    // The hook is a static function pointer and is called only when one is set.
    if (gaHUDItemPointsLog::driverSpecialsChainEnded) gaHUDItemPointsLog::driverSpecialsChainEnded();
}

void gaPointsLogWorld::playSound(const char* name) {
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->playSound(elAudioName(name));
}

void gaPointsLogWorld::loadSound(const char* name) {
    if (gaAudioManager* audio = gaAudioManager::instance()) audio->preloadSound(elAudioName(name));
}

std::string gaPointsLogWorld::text(const char* key) {
    // A null or empty key gives an empty string, while a key with no text gives a single space.
    if (!key || !*key) return "";
    const elStringManager* strings = elStringManager::instance();
    const char* t = strings ? strings->getText(key) : nullptr;
    return t ? t : " ";
}

uint32_t gaPointsLogWorld::random() {
    gaGame* game = gaGame::instance();
    if (!game) return 0;
    // Advances the generator word stored on the game object, so every call changes state that
    // other users of randomWord also see. Without a game it returns 0 and changes nothing.
    game->randomWord = elRandom::step(game->randomWord);
    return game->randomWord;
}

void gaPointsLogWorld::clearPrompt() {
    // Only the first Press-A item is touched, and only while it is visible.
    if (gaHUDItemPressA* prompt = gaHUDItemPressA::first())
        if (prompt->visible) prompt->setState(0);
}
