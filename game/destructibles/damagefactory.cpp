/*
 * Creates destructible objects from scene entities and connects the destructibles code to the rest
 * of the game through service callbacks. create reads the model path and the ground-placement
 * flag, adds a gaDamageObj to the damage manager singleton and asks the level environment for
 * destruction smoke. gaInstallDestructiblesWiring fills gaDamageServices, gaPropServices and
 * gaCarDamageServices with lambdas that look up singletons at call time. When a singleton is
 * absent, each lambda returns null, 0 or false, or does nothing.
 */
#include "game/destructibles/damagefactory.h"

#include "engine/audio/audiomanager.h"
#include "engine/physics/gaanimphys.h"
#include "game/audio/audiomanager.h"
#include "game/audio/drivingsounds.h"
#include "game/destructibles/damagemanager.h"
#include "game/destructibles/damageobj.h"
#include "game/destructibles/damageservices.h"
#include "game/base/game.h"
#include "game/base/steptime.h"
#include "game/level/entitymanager.h"
#include "game/level/factories/sceneprops.h"
#include "game/level/levelenvironment.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/props/propservices.h"
#include "game/base/raceclocks.h"
#include "game/stats/datatracker.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/handling/vehiclephys.h"

int32_t gaDamageFactory::create(const char*, const char*, const elMatrix43& transform,
                                const elScenePropertyList& properties) {
    const char* model = gaSceneProps::text(properties, "ResourcePath");
    const bool place = gaSceneProps::flagOf(properties, "PlaceOnGround", false);
    elMatrix43 placed = transform;
    // Removes any scale or skew in the scene transform before it becomes the object's placement.
    placed.orthonormalise();
    gaDamageManager* manager = gaDamageManager::create();
    // No manager means the entity is dropped without any object.
    if (!manager) return 0;
    // A missing ResourcePath becomes an empty model name rather than a null pointer.
    manager->objects.push_back(std::make_unique<gaDamageObj>(model ? model : "", placed, place));
    // Destructible scenery asks the level for its destruction smoke systems.
    if (gaLevelEnvironment* environment = gaLevelEnvironment::instance()) environment->destructionSmokeWanted = 1;
    // Returns 0 whether or not an object was added.
    return 0;
}

namespace {

// Ignores its integer argument and makes a new factory on each call.
elSceneEntityFactory* makeDamageFactory(int32_t) { return new gaDamageFactory(); }

}  // namespace

void gaInstallDestructiblesWiring() {
    // Registered for the damageCar kind, so those entities are created through
    // gaDamageFactory::create.
    gaEntityManager::setFactoryMaker(gaEntityFactoryKind::damageCar, &makeDamageFactory);
    gaDamageServices::frameSeconds = [] { return stepTimeScaled; };
    gaDamageServices::raceClock = [] { return raceClock; };
    gaDamageServices::randomMT = []() -> elRandomMT* {
        gaGame* game = gaGame::instance();
        return game ? &game->randomMT : nullptr;
    };
    gaDamageServices::randomWord = []() -> uint32_t* {
        gaGame* game = gaGame::instance();
        return game ? &game->randomWord : nullptr;
    };
    gaDamageServices::firstVehicleBody = []() -> gaPhys* {
        gaPlayerList* players = gaPlayerList::instance();
        // Only the first player's vehicle counts; an empty list or a null first entry gives null.
        if (!players || players->allPlayers.empty() || !players->allPlayers[0]) return nullptr;
        return players->allPlayers[0]->vehicle();
    };
    gaDamageServices::scoreSmash = [](uint32_t points) {
        // Without a data tracker the points are dropped.
        if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->scoreFixedMessage(int32_t(points), 67, 0, true);
    };
    // Props score their smashes as smash points in a level with destructibles, and
    // the level-wide explosion pushes the objects with four times its strength.
    gaPropServices::hasDestructibles = [] {
        gaDamageManager* manager = gaDamageManager::instance();
        return manager && !manager->objects.empty();
    };
    // Cars score their own hits as smash points in a level with destructibles.
    gaCarDamageServices::destructiblesPresent = gaPropServices::hasDestructibles;
    gaCarDamageServices::smashPoints = [](float strength) -> uint32_t {
        gaDamageManager* manager = gaDamageManager::instance();
        // A negative cooldown makes smashPoints use its default of 0.1 s.
        return manager ? manager->smashPoints(strength, -1.0f) : 0u;
    };
    // The integer argument is ignored; the points are scored the same way as smashes reported
    // through gaDamageServices.
    gaCarDamageServices::scoreSmash = [](uint32_t points, int32_t) {
        if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->scoreFixedMessage(int32_t(points), 67, 0, true);
    };
    // The vehicles' hits on an object or on one of its collision parts.
    gaCarDamageServices::recordLevelImpact = [](elPhysBody* body, const elVec3& point, float magnitude) {
        if (!body) return;
        // Bodies of the destructible-object kind take the impact themselves. Any other body may be
        // a bone collision part, which passes the impact to its owning object when it has one.
        if (body->kind() == gaDamageObj::kKind) {
            if (auto* object = dynamic_cast<gaDamageObj*>(body)) object->recordImpact(point, magnitude);
        } else if (auto* part = dynamic_cast<gaAnimCollidingObj*>(body)) {
            if (part->owner) part->owner->recordImpact(point, magnitude);
        }
    };
    // Breaking glass and parts sound through the driving sounds.
    gaDamageServices::playDrivingSound = [](int32_t entry, const elVec3& position, float pitch, bool profileVolume) {
        elAudioManager* engine = elAudioManager::instance();
        // Entries outside the driving sounds table are rejected before the name lookup.
        if (!engine || entry < 0 || entry >= gaDrivingSounds::kCount) return;
        gaAudioManager* game = gaAudioManager::instance();
        // profileVolume uses the game's general volume; otherwise the sound plays at full volume
        // 1.
        const float volume = profileVolume && game ? game->generalVolume : 1.0f;
        // The sound handle is local, so no reference to the playing sound is kept.
        elSSP<elAudio> sound;
        engine->playSound(sound, gaDrivingSounds::instance()->name(entry), 1, volume, pitch, &position, 32, nullptr);
    };
    // The damaged pose comes from the same animation sampling as the cars' damage.
    gaDamageServices::sampleBonePose = [](const char* animation, const char* bone, float frame, elMatrix43& out) {
        // Returns false when the car damage sampler is not installed.
        return gaCarDamageServices::sampleBonePose && gaCarDamageServices::sampleBonePose(animation, bone, frame, out);
    };
    gaPropServices::explodeDestructibles = [](const elVec3& centre, float inner, float outer, float strength) {
        // Forwards the level-wide explosion to the damage manager, if one exists.
        if (gaDamageManager* manager = gaDamageManager::instance()) manager->applyExplosion(centre, inner, outer, strength);
    };
}
