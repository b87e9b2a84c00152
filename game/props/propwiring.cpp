// Connects props and pickups to the game: the entity manager's factory for the
// three prop type names, scoring, the save profile's pickup register, the
// achievements, the game's generator, the level-wide explosion, sounds and effects.
#include <algorithm>
#include <cstdio>

#include "engine/audio/audiomanager.h"
#include "engine/core/math/random.h"

#include "game/audio/audiomanager.h"
#include "game/audio/soundmanager.h"
#include "game/effects/fxmanager.h"
#include "game/effects/vfxinstance.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/steptime.h"
#include "game/level/entitymanager.h"
#include "game/level/factories/factoryservices.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelservices.h"
#include "game/online/achievementmanager.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/props/pickup.h"
#include "game/props/propfactory.h"
#include "game/props/propmanager.h"
#include "game/props/propservices.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// The int argument is ignored; each call returns a new prop factory.
elSceneEntityFactory* makePropFactory(int32_t) { return new gaPropFactory(); }

// Null when there is no save game.
gaSaveGameChunkProgression* progression() {
    gaSaveGame* save = gaSaveGame::instance();
    return save ? save->progression.get() : nullptr;
}

// Returns 0 when there is no profile or name, -1 when the register has no record, and otherwise 1
// if collected, 0 if not. Names longer than 127 characters are truncated in the copy.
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

// Two-phase explosion. Phase 0 clears blastPass, pushes props at half strength and the
// destructible scenery at four times strength. Any other phase pushes props again at half
// strength, then sets blastPass to 1 and hits the players at double strength. Example: strength 10
// gives props 5 in each phase, destructibles 40 and players 20.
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

// A prop's effect instance, owned by the level's effect list; a name already in the
// list keeps its first instance.
gaVFXInstance* makePropVfx(const char* script, const char* instanceName, const elMatrix43& at) {
    gaVFXInstanceMap* map = gaVFXInstanceMap::level();
    if (!map || !script || !instanceName) return nullptr;
    // The script name is checked before anything is entered in the map, so a refused name creates
    // no map entry.
    if (!gaLevelServices::isSafeDataName(script)) {
        std::fprintf(stderr, "prop effect \"%s\" refused: unsafe name\n", script);
        return nullptr;
    }
    char path[160];
    const int n = std::snprintf(path, sizeof path, "scripts/vfx/%s", script);
    // snprintf reports the length it would have written, so a result of 160 or more means the path
    // was cut, and the name is refused rather than a truncated path being loaded.
    if (n < 0 || size_t(n) >= sizeof path) {
        std::fprintf(stderr, "prop effect \"%s\" refused: name too long\n", script);
        return nullptr;
    }
    // operator[] adds an empty entry for a new name; an existing instance is returned unchanged,
    // and the new placement is not applied to it.
    gaVFXInstance*& slot = (*map)[elLinkName(instanceName)];
    if (slot) return slot;
    // The new instance is loaded from the path, placed at `at`, left inactive with cull distance
    // 300, added to the views, and then stored in the map, which holds it from then on.
    auto* instance = new gaVFXInstance();
    instance->cullDistance = 300.0f;
    instance->load(elResource(path));
    instance->setTransform(at);
    instance->setActive(false, 0.0f);
    instance->addToViews();
    slot = instance;
    return instance;
}

// The velocity and position of a player's vehicle; false without one.
bool playerVehicle(int32_t slot, elVec3& velocity, elVec3& position) {
    gaPlayerList* players = gaPlayerList::instance();
    // On failure, velocity and position are left as the caller passed them.
    if (!players || slot < 0 || size_t(slot) >= players->allPlayers.size() || !players->allPlayers[size_t(slot)])
        return false;
    gaVehiclePhys* vehicle = players->allPlayers[size_t(slot)]->vehicle();
    if (!vehicle) return false;
    velocity = vehicle->linearVelocity();
    position = vehicle->m_transform.translation();
    return true;
}

// The break particles of a smashed prop at one of its particle nodes (or above it):
// kinds 1..4 through the environment's prop kinds 3, 2, 0, 1; kind 5 a burst of aerial
// shards thrown along the node's axis and the hitter's direction of travel.
void propBreakParticles(gaPropBase* prop, int32_t kind, const elMatrix43& at) {
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    if (!env || !prop) return;
    // hitter starts at the prop's position, so the outputs stay as they were when the player has
    // no vehicle.
    elVec3 velocity, hitter = prop->position();
    // A negative smashPlayer is read as slot 0.
    playerVehicle(prop->smashPlayer < 0 ? 0 : prop->smashPlayer, velocity, hitter);
    // Index 0 is never used: kinds 1, 2, 3, 4 map to environment kinds 3, 2, 0, 1.
    static const int32_t kEnvironmentKind[5] = {-1, 3, 2, 0, 1};
    if (kind >= 1 && kind <= 4) {
        env->spawnPropBreakParticles(velocity, kEnvironmentKind[kind], at.translation(), prop->tintColour());
        return;
    }
    if (kind != 5) return;
    // Half the hitter's speed, held between 7.5 and 25: speed 30 gives 15, speed 10 gives 7.5,
    // speed 60 gives 25.
    const float strength = std::clamp(0.5f * velocity.length(), 7.5f, 25.0f);
    const elVec3 travel = velocity.lengthSquared() > 1e-12f ? velocity.normalised() : elVec3(0.0f, 0.0f, 1.0f);
    elVec3 axis = at.row[1].lengthSquared() > 1e-12f ? at.row[1].normalised() : elVec3(0.0f, 1.0f, 0.0f);
    // The node's y axis is flipped to face the direction of travel before the travel direction is
    // added at 0.75 weight.
    if (elVec3::dot(axis, travel) < 0.0f) axis = axis * -1.0f;
    elVec3 direction = axis + travel * 0.75f;
    direction = direction.lengthSquared() > 1e-12f ? direction.normalised() : axis;
    gaGame* game = gaGame::instance();
    // With a game, the game's shared random word is advanced; without one, a static local word is
    // used.
    static uint32_t fallbackWord = 0x2468ACEu;
    uint32_t& word = game ? game->randomWord : fallbackWord;
    gaParticleEmit e;
    e.position = at.translation();
    e.velocity = direction * strength;
    // The masked word modulo 51 gives 0..50, so 125 to 175 shards are emitted.
    e.count = 125 + int32_t((elRandom::advance(word) & 0x7FFFFFFFu) % 51u);
    e.values[0] = 9.8f;
    e.values[1] = elRandom::nextRange(word, 0.5f, 1.0f);
    e.colour = prop->tintColour();
    env->emitAerial(e);
}

// The cameras of the game's active views, in view order.
int32_t activeCameras(elVec3* positions, elVec3* forwards, int32_t max) {
    gaGame* game = gaGame::instance();
    if (!game) return 0;
    int32_t n = 0;
    // At most 12 views are read; null views are skipped without using a slot, so camera i may not
    // be view i.
    for (int32_t i = 0; i < game->activeViewCount && i < 12 && n < max; ++i)
        if (elSSP<gaView> view = game->getView(i)) {
            // Row 3 is taken as the camera position and row 2 as its forward direction.
            if (positions) positions[n] = view->camera.transform.row[3];
            if (forwards) forwards[n] = view->camera.transform.row[2];
            ++n;
        }
    return n;
}

void wirePropSoundsAndEffects() {
    gaPropServices::preloadSound = [](const elAudioName& name) {
        if (gaAudioManager* audio = gaAudioManager::instance()) audio->preloadSound(name);
    };
    gaPropServices::playSound = [](const elAudioName& name, const elVec3& position, bool randomPitch) {
        if (gaSoundManager* sounds = gaSoundManager::instance()) sounds->playOneShotAt(name, &position, randomPitch);
    };
    // The result is empty when the audio table has no entry, the engine manager is missing or
    // sound creation fails. Otherwise the sound loops at the position with the record's volume and
    // pitch, and the caller must keep it.
    gaPropServices::playLoop = [](const elAudioName& name, const elVec3& position) -> elSSP<elAudio> {
        elSSP<elAudio> sound;
        gaAudioManager* game = gaAudioManager::instance();
        elAudioManager* engine = elAudioManager::instance();
        const gaSoundRecord* record = game ? game->findSound(name) : nullptr;
        if (!record || !engine) return sound;
        engine->createSound(sound, record->name, 1, record->groupMask);
        if (!sound) return sound;
        sound->looped = true;
        sound->position = position;
        sound->volume[0] = record->volume;
        sound->pitch = record->pitch;
        sound->play();
        return sound;
    };
    gaPropServices::eventName = []() -> const char* {
        gaEventSetup* setup = gaEventSetup::instance();
        // Returns "" when there is no setup or the event name is not valid.
        return setup && setup->event.eventName.isValid() ? setup->event.eventName.c_str() : "";
    };
    gaPropServices::makeVfx = &makePropVfx;
    gaPropServices::startVfx = [](gaVFXInstance* vfx, const elMatrix43& at) {
        vfx->setTransform(at);
        vfx->setActive(true, 0.0f);
    };
    gaPropServices::stopVfx = [](gaVFXInstance* vfx) { vfx->setActive(false, 0.0f); };
    gaPropServices::spawnPooledVfx = [](int32_t kind, const elMatrix43& at) {
        if (gaFxManager* fx = gaFxManager::instance()) fx->spawnPooledVfx(at, kind);
    };
    gaPropServices::explosiveKindPresent = [](int32_t kind) {
        gaLevelEnvironment* env = gaLevelEnvironment::instance();
        if (!env) return;
        if (kind == 5) env->boomBarrelsPresent = 1;
        if (kind == 6) env->minesPresent = 1;
    };
    gaPropServices::breakParticles = &propBreakParticles;
    gaPropServices::cameraPositions = [](elVec3* out, int32_t max) { return activeCameras(out, nullptr, max); };
    // The camera list is rebuilt on each call; an index outside it gives (0, 0, 1).
    gaPropServices::cameraForward = [](int32_t index) {
        elVec3 forwards[12];
        const int32_t n = activeCameras(nullptr, forwards, 12);
        return index >= 0 && index < n ? forwards[index] : elVec3(0.0f, 0.0f, 1.0f);
    };
    // Push planes placed by the level's scenes score the props pushed past them.
    gaLevelFactoryServices::addPushPlane = [](const elVec3& normal, float d) {
        // The plane is stored as (normal, d) in the manager's plane list; nothing is stored when
        // there is no manager.
        if (gaPropManager* props = gaPropManager::instance()) props->planes.push_back(elVec4(normal.x, normal.y, normal.z, d));
    };
    gaPropServices::scrapeSource = [](int32_t material, const elVec3& position) {
        if (gaSoundManager* sounds = gaSoundManager::instance()) sounds->recordNearestSource(material, position);
    };
}

}  // namespace

// Sets every prop and pickup hook. The level explosion hook is set last, after the prop services
// it calls through have been installed.
void gaInstallPropWiring() {
    wirePropSoundsAndEffects();
    gaEntityManager::setFactoryMaker(gaEntityFactoryKind::prop, &makePropFactory);
    // The hook reads stepTimeScaled on each call, so it follows the current sub-step.
    gaPropServices::frameSeconds = [] { return stepTimeScaled; };
    gaPropServices::eventType = [] {
        gaEventSetup* setup = gaEventSetup::instance();
        // Returns -1 without an event setup.
        return setup ? setup->eventType() : int32_t(-1);
    };
    gaPropServices::scorePoints = [](int32_t points, int32_t id, int32_t player) {
        if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->scoreFixedMessage(points, id, player, true);
    };
    gaPropServices::randomWord = []() -> uint32_t* {
        gaGame* game = gaGame::instance();
        // Null without a game; propBreakParticles does not use this hook and has its own fallback
        // word.
        return game ? &game->randomWord : nullptr;
    };
    gaPropServices::levelExplosion = [](const elVec3& centre, float inner, float outer, float strength) {
        if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->explode(centre, inner, outer, strength);
    };
    gaPropServices::firstPlayerPosition = [](elVec3& out) {
        gaPlayerList* players = gaPlayerList::instance();
        // Only player slot 0 is used, and there is no position when that slot is empty or has no
        // vehicle.
        if (!players || players->allPlayers.empty() || !players->allPlayers[0]) return false;
        gaVehiclePhys* vehicle = players->allPlayers[0]->vehicle();
        if (!vehicle) return false;
        out = vehicle->m_transform.translation();
        return true;
    };
    gaPropServices::playerCount = [] {
        gaPlayerList* players = gaPlayerList::instance();
        // The count includes empty slots, and playerPosition returns false for those.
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
        // Returns -1 without an event setup.
        return setup ? int32_t(setup->driverColour) : int32_t(-1);
    };
    gaPickupServices::isCollected = &pickupCollected;
    gaPickupServices::markCollected = &markPickupCollected;
    gaPickupServices::award = [](int32_t id) {
        if (gaAchievementManager* achievements = gaAchievementManager::instance()) achievements->award(id);
    };
    gaPickupServices::profileTokenCount = [] {
        gaSaveGameChunkProgression* p = progression();
        // 0 when there is no save profile.
        return p ? p->countCollectedTokens() : 0u;
    };
    // Secret tokens are the register's records of kind 4.
    gaPickupServices::profileSecretCount = [] {
        gaSaveGameChunkProgression* p = progression();
        return p ? p->countCollectedUniversalPickups() : 0u;
    };
    gaPickupServices::addRaceToken = [] {
        // Both tracker calls pass 0 and do nothing without a tracker.
        if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->addRaceToken(0);
    };
    gaPickupServices::countTokenPickup = [] {
        if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->countTokenPickup(0);
    };
    // Receives the phase argument that the prop-side levelExplosion service does not have.
    gaLevelEnvironment::explosionHook = &levelExplosion;
}
