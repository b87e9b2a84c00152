// Connects props and pickups to the game: the entity manager's factory for the
// three prop type names, scoring, the save profile's pickup register, the
// achievements, the game's generator and the level-wide explosion.
#include <cstdio>

#include "game/flow/event/eventsetup.h"
#include "game/flow/game.h"
#include "game/flow/steptime.h"
#include "game/level/entitymanager.h"
#include "game/level/levelenvironment.h"
#include "game/online/achievementmanager.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/props/pickup.h"
#include "game/props/propfactory.h"
#include "game/props/propmanager.h"
#include "game/props/propservices.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/vehicle/vehiclephys.h"

namespace {

elSceneEntityFactory* makePropFactory(int32_t) { return new gaPropFactory(); }

gaSaveGameChunkProgression* progression() {
    gaSaveGame* save = gaSaveGame::instance();
    return save ? save->progression.get() : nullptr;
}

int32_t pickupCollected(const char* name, int32_t colour) {
    gaSaveGameChunkProgression* p = progression();
    if (!p || !name) return 0;
    // The register lower-cases the name in place: work on a copy.
    char copy[128];
    std::snprintf(copy, sizeof copy, "%s", name);
    gaSaveGameChunkProgression::PickupRecord* record = p->findTokenPickup(copy, colour, 0);
    if (!record) return -1;
    return record->collected ? 1 : 0;
}

void markPickupCollected(const char* name, int32_t colour) {
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->collectPickup(name, colour);
}

void levelExplosion(const elVec3& centre, float inner, float outer, float strength, int32_t phase) {
    gaPropManager* props = gaPropManager::instance();
    if (phase == 0) {
        if (props) {
            props->blastPass = 0;
            props->blast(centre, inner, outer, strength * 0.5f);
        }
        if (gaPropServices::explodeDestructibles) gaPropServices::explodeDestructibles(centre, inner, outer, strength * 4.0f);
    } else {
        if (props) {
            props->blast(centre, inner, outer, strength * 0.5f);
            props->blastPass = 1;
        }
        if (gaPlayerList* players = gaPlayerList::instance()) players->applyExplosion(centre, inner, outer, strength * 2.0f);
    }
}

}  // namespace

void gaInstallPropWiring() {
    gaEntityManager::setFactoryMaker(gaEntityFactoryKind::prop, &makePropFactory);
    gaPropServices::frameSeconds = [] { return stepTimeScaled; };
    gaPropServices::eventType = [] {
        gaEventSetup* setup = gaEventSetup::instance();
        return setup ? setup->eventType() : int32_t(-1);
    };
    gaPropServices::scorePoints = [](int32_t points, int32_t id, int32_t player) {
        if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->scoreFixedMessage(points, id, player, true);
    };
    gaPropServices::randomWord = []() -> uint32_t* {
        gaGame* game = gaGame::instance();
        return game ? &game->randomWord : nullptr;
    };
    gaPropServices::levelExplosion = [](const elVec3& centre, float inner, float outer, float strength) {
        if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->explode(centre, inner, outer, strength);
    };
    gaPropServices::firstPlayerPosition = [](elVec3& out) {
        gaPlayerList* players = gaPlayerList::instance();
        if (!players || players->allPlayers.empty() || !players->allPlayers[0]) return false;
        gaVehiclePhys* vehicle = players->allPlayers[0]->vehicle();
        if (!vehicle) return false;
        out = vehicle->m_transform.translation();
        return true;
    };
    gaPropServices::playerCount = [] {
        gaPlayerList* players = gaPlayerList::instance();
        return players ? int32_t(players->allPlayers.size()) : 0;
    };
    gaPropServices::playerPosition = [](int32_t slot, elVec3& out) {
        gaPlayerList* players = gaPlayerList::instance();
        if (!players || slot < 0 || size_t(slot) >= players->allPlayers.size() || !players->allPlayers[size_t(slot)])
            return false;
        gaVehiclePhys* vehicle = players->allPlayers[size_t(slot)]->vehicle();
        if (!vehicle) return false;
        out = vehicle->m_transform.translation();
        return true;
    };
    gaPropServices::randomMT = []() -> elRandomMT* {
        gaGame* game = gaGame::instance();
        return game ? &game->randomMT : nullptr;
    };
    gaPickupServices::driverColour = [] {
        gaEventSetup* setup = gaEventSetup::instance();
        return setup ? int32_t(setup->driverColour) : int32_t(-1);
    };
    gaPickupServices::isCollected = &pickupCollected;
    gaPickupServices::markCollected = &markPickupCollected;
    gaPickupServices::award = [](int32_t id) {
        if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->award(id);
    };
    gaPickupServices::profileTokenCount = [] {
        gaSaveGameChunkProgression* p = progression();
        return p ? p->countCollectedTokens() : 0u;
    };
    gaPickupServices::addRaceToken = [] {
        if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->countTokenPickup(0);
    };
    gaPickupServices::countTokenPickup = [] {
        if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->countTokenPickup(0);
    };
    gaLevelEnvironment::explosionHook = &levelExplosion;
}
