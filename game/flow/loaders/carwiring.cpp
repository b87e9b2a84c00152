#include "game/flow/loaders/carwiring.h"

#include <cmath>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/math/random.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "game/audio/audiomanager.h"
#include "game/audio/voeventmanager.h"
#include "game/camera/cameracontroller.h"
#include "game/effects/fxmanager.h"
#include "game/base/game.h"
#include "game/base/raceachievementflags.h"
#include "game/hud/huditempressa.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelparticles.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/base/raceclocks.h"
#include "game/race/racemanager.h"
#include "game/results/snapshot.h"
#include "game/stats/datatracker.h"
#include "game/stunts/specialsrecord.h"
#include "game/stunts/stunttracker.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/driver/cartricks.h"
#include "game/vehicle/driver/driveranim.h"
#include "game/vehicle/driver/parachute.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "game/vehicle/carsnapshots.h"
#include "game/vehicle/effects/careffectservices.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

gaPlayerLocal* firstLocal() {
    gaPlayerList* list = gaPlayerList::instance();
    return list && !list->localPlayers.empty() ? list->localPlayers.front() : nullptr;
}

// ---- effects -----------------------------------------------------------------

elSSP<elVisual3d> acquireModel(int32_t pool) {
    gaFxManager* fx = gaFxManager::instance();
    return fx ? fx->acquirePooledModel(pool) : elSSP<elVisual3d>();
}

void releaseModel(int32_t pool, const elSSP<elVisual3d>& model) {
    if (gaFxManager* fx = gaFxManager::instance()) fx->releasePooledModel(pool, 0, model);
}

// The scene's "dirt<n>" pairs: the build-up speed and the rate (stored inverted).
bool buildUpOf(int32_t surface, float& speed, float& rate) {
    const gaLevelEnvironment* env = gaLevelEnvironment::instance();
    if (!env || surface < 0 || surface > 15) return false;
    speed = env->dirt[surface].x;
    rate = env->dirt[surface].y;
    return true;
}

void kickupWindows(float& min, float& max, float& min2, float& max2) {
    const gaLevelEnvironment* env = gaLevelEnvironment::instance();
    if (!env) return;
    min = env->minSpeedEmitKickup;
    max = env->maxSpeedEmitKickup;
    min2 = env->minSpeedEmitKickupAlpha;
    max2 = env->maxSpeedEmitKickupAlpha;
}

// Puffs of the level's smoke: each moved by up to 1.5 m from the point.
void spawnPuffs(const elVec3& at, int32_t count, const float colour[4], float size) {
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    gaLevelParticleSystem* smoke = env ? env->system(gaLevelParticleKind::skidSmoke) : nullptr;
    gaGame* game = gaGame::instance();
    if (!smoke || count <= 0) return;
    static uint32_t fallbackWord = 0x2468ACEu;
    uint32_t& word = game ? game->randomWord : fallbackWord;
    for (int32_t i = 0; i < count && i < 64; ++i) {
        gaParticleEmit e;
        e.position = at + elRandom::pointInSphere(word, 1.5f);
        e.colour = elVec4(colour[0], colour[1], colour[2], colour[3]);
        e.values[0] = at.x;
        e.values[1] = at.y;
        e.values[2] = at.z;
        e.values[3] = size;
        e.values[4] = 0.0f;
        smoke->emit(e);
    }
}

// A damaged car's engine smoke: the level has no engine-smoke system of its own,
// so the puffs go into its side-skid smoke, grey and standing still.
void emitEngineSmoke(const elVec3& at, float, float) {
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    gaLevelParticleSystem* smoke = env ? env->system(gaLevelParticleKind::skidSmoke) : nullptr;
    if (!smoke) return;
    gaParticleEmit e;
    e.position = at;
    e.colour = elVec4(0.35f, 0.35f, 0.35f, 0.8f);
    e.values[0] = at.x;
    e.values[1] = at.y;
    e.values[2] = at.z;
    e.values[3] = 1.0f;
    smoke->emit(e);
}

// ---- damage particles --------------------------------------------------------

void glassParticles(const elVec3& position, const elVec3& direction, const elVec3& velocity, float sizeMin,
                    float sizeMax, int32_t count, float groundHeight, const float colour[4]) {
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    if (!env) return;
    gaParticleEmit e;
    e.position = position;
    e.velocity = velocity;
    e.floorHeight = groundHeight;
    e.count = count;
    e.colour = elVec4(colour[0], colour[1], colour[2], colour[3]);
    e.values[0] = direction.x;
    e.values[1] = direction.y;
    e.values[2] = direction.z;
    e.values[3] = sizeMin;
    e.values[4] = sizeMax;
    env->emitGlass(e);
}

void partsParticles(const elVec3& position, const elVec3& velocity, const elVec3&, float strength) {
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    if (!env) return;
    const float values[2] = {1.0f, 0.0f};
    env->spawnPartsParticles(position, velocity, strength, elVec4(1, 1, 1, 1), values);
}

void damageParticles(const elVec3& position, const elVec3& velocity, float strength) {
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    if (!env) return;
    const float values[2] = {6.0f, 1.0f};
    env->spawnDamageParticles(position, velocity, strength, elVec4(1, 1, 1, 1), 1.0f, true, values);
}

// ---- tricks ------------------------------------------------------------------

// A trick completed inside an air circle, or within its grace after leaving
// one, also scores the circle bonus for the same car, after the trick's own
// message.
void scoreCircleBonus(gaDataTracker* tracker, int32_t player, int32_t message) {
    if (gaSpecialsRecord::current().completesTrickForBonus(player, message) && tracker)
        tracker->scoreMessage(gaSpecialsRecord::kCircleBonusMessage, player, 0.0f);
}

bool scoreTrick(int32_t player, int32_t message, float value) {
    gaDataTracker* tracker = gaDataTracker::instance();
    const bool points = tracker && tracker->scoreMessage(message, player, value) > 0;
    scoreCircleBonus(tracker, player, message);
    return points;
}

void scoreTrickWithVoice(int32_t player, int32_t message, float value, int32_t voice) {
    gaDataTracker* tracker = gaDataTracker::instance();
    if (tracker) tracker->scoreMessageWithVoice(message, player, value, voice);
    scoreCircleBonus(tracker, player, message);
}

void trickVoice(int32_t, int32_t voice) {
    if (gaVoEventManager* vo = gaVoEventManager::instance()) vo->triggerEvent(voice);
}

// The stunt tracker watches the first local player only.
bool readTrickRequests(int32_t player, uint8_t flags[4], float& heldTime) {
    const gaStuntTracker* stunts = gaStuntTracker::instance();
    const gaPlayerLocal* local = firstLocal();
    if (!stunts || !local || local->index != player) return false;
    // The car counts only the first requested trick, in the stunt tracker's
    // order (1, 0, 2, 3; tricks 2 and 3 through its own queries): that one flag
    // alone is handed on.
    const int32_t requested = stunts->requestedTrick();
    for (int32_t i = 0; i < 4; ++i) flags[i] = i == requested ? 1 : 0;
    heldTime = stunts->trickHoldTime;
    return true;
}

void debris(const elVec3& from, const elVec3& to, float count, float speed, const float colour[4]) {
    if (gaLevelEnvironment* env = gaLevelEnvironment::instance())
        env->spawnDebris(from, to, count, speed, elVec4(colour[0], colour[1], colour[2], colour[3]));
}

// The ground kinds the level holds: one bit per surface kind (the low four bits of
// a surface value) of every triangle of its collision meshes and of its planes.
uint32_t levelSurfaceMask() {
    const gaLevelEnvironment* env = gaLevelEnvironment::instance();
    if (!env) return 0;
    uint32_t mask = 0;
    for (const elSSP<elCollisionPrimitive3d>& p : env->collisionPrimitives) {
        if (auto* mesh = dynamic_cast<elTrimeshPrimitive*>(p.get())) {
            const uint16_t* surfaces = mesh->surfaceValues();
            const uint32_t n = surfaces ? mesh->triangleCount() : 0;
            for (uint32_t i = 0; i < n; ++i) mask |= 1u << (surfaces[i] & 15u);
        } else if (auto* plane = dynamic_cast<elPlane3dPrimitive*>(p.get())) {
            if (plane->m_surfaceValue >= 0) mask |= 1u << (uint32_t(plane->m_surfaceValue) & 15u);
        }
    }
    return mask;
}

// Pads rumble unless the race manager holds them back.
bool rumbleAllowed() {
    const gaRaceManager* race = gaRaceManager::instance();
    return !race || race->inputLock == 0;
}

// The cars' smoke follows the race manager's effects flag.
bool raceEffectsOn() {
    const gaRaceManager* race = gaRaceManager::instance();
    return !race || race->effects != 0;
}

// ---- parachute ---------------------------------------------------------------

class tableSound final : public gaCarSound {
public:
    explicit tableSound(elSSP<elAudio> s) : sound(std::move(s)) {}
    void play() override { sound->play(); }
    void stop() override { sound->stop(); }
    void setPosition(const elVec3& position) override { sound->position = position; }
    elSSP<elAudio> sound;
};

class raceParachuteServices final : public gaParachuteServices {
public:
    // The button prompt of the first HUD; "none" without one.
    int32_t pressAState() const override {
        const gaHUDItemPressA* prompt = gaHUDItemPressA::first();
        return prompt ? prompt->promptState : -1;
    }
    void setPressAState(int32_t state) override {
        if (gaHUDItemPressA* prompt = gaHUDItemPressA::first()) prompt->setState(state);
    }
    gaVehiclePhys* firstLocalVehicle() override {
        gaPlayerLocal* local = firstLocal();
        return local ? local->getVehicle() : nullptr;
    }
    float gameClock() const override { return raceClock; }
    // The parachute zone arms the first local player's action button: that is the
    // ready flag; deploying clears it.
    bool parachuteReady() const override {
        const gaPlayerLocal* local = firstLocal();
        return local && local->promptActive;
    }
    void clearParachuteReady() override {
        if (gaPlayerLocal* local = firstLocal()) local->promptActive = 0;
    }
    // The distance still to go to the end line (feet), as the player measures it each frame.
    bool dragDistance(float& out) const override {
        const gaPlayerLocal* local = firstLocal();
        gaDataTracker* tracker = gaDataTracker::instance();
        const gaRaceStats* stats = local && tracker ? tracker->getPlayerStats(local->index) : nullptr;
        if (!stats) return false;
        out = stats->goalDistance;
        return true;
    }
    bool presentation() const override {
        const gaRaceManager* race = gaRaceManager::instance();
        return race && race->presentation;
    }
    bool inputLocked() const override { return !rumbleAllowed(); }
    // The first pad; its device's rumble is the full 0.1 s one.
    void rumble(float, float) override {
        if (elInputManager* input = elInputManager::instance())
            if (elInputDevice* pad = input->getDevice(0)) pad->rumble();
    }
    int32_t currentCamera() const override {
        const gaCameraController* c = controller();
        return c ? c->currentId : -1;
    }
    void blendCameraTo(int32_t camera, float rate) override {
        if (gaCameraController* c = controller()) c->blendTo(camera, rate, false);
    }
    void applyPendingCameraSwitch() override {
        if (gaCameraController* c = controller()) c->applyPendingSwitch();
    }
    std::unique_ptr<gaCarSound> createSound(const char* name) override {
        gaAudioManager* audio = gaAudioManager::instance();
        if (!audio || !name) return nullptr;
        elSSP<elAudio> sound = audio->createSound(elAudioName(name), true);
        if (!sound) return nullptr;
        return std::make_unique<tableSound>(sound);
    }
    // The snapshot's delayed requests: reason 5 + n is timer n (the parachute asks
    // for reason 8, a capture a second after it opens).
    void armSnapshotMoment(int32_t reason) override {
        const int32_t timer = reason - 5;
        if (ga3dSnapShot* snap = ga3dSnapShot::current; snap && timer >= 0 && timer < 4) snap->delayedRequest[timer] = 0.0f;
    }
    void setParachuteAchievement() override {
        if (gaRaceAchievementFlags* flags = gaRaceAchievementFlags::instance()) flags->parachuteUsed = 1;
    }

private:
    static gaCameraController* controller() {
        gaPlayerLocal* local = firstLocal();
        return local ? local->cameraView.cameraController : nullptr;
    }
};

raceParachuteServices g_parachute;

// ---- snapshots ---------------------------------------------------------------

bool snapshotShowing() { return ga3dSnapShot::current && ga3dSnapShot::current->showing(); }

// A car body's node callback as the snapshots know it: one record of poses per car.
class carNodeSnapshot final : public gaCarNodeSnapshot, public snapshotNodeCallback {
public:
    void onNodes(float frameValue, elMatrix43* matrices, uint8_t* visibility, int32_t count) override {
        snapshotNodeCallback::onNodes(frameValue, matrices, visibility, count);
    }
};

std::unique_ptr<gaCarNodeSnapshot> makeNodeSnapshot() { return std::make_unique<carNodeSnapshot>(); }

// A tyre-track point becomes a surface segment: slot, on-ground flag, point,
// normal, (u right, u left, v per unit), half width and colour; the results'
// snapshot scene hands it back to the device the same way.
void recordTrackPoint(const gaCarTrackPoint& p) {
    ga3dSnapShot* snap = ga3dSnapShot::current;
    if (!snap) return;
    gaSurfaceSegment s;
    s.kind = p.slot;
    s.flag = p.onGround ? 1 : 0;
    s.points[0] = p.point;
    s.points[1] = p.normal;
    s.points[2] = elVec3(p.uRight, p.uLeft, p.vPerUnit);
    s.width = p.halfWidth;
    s.values[0] = p.colour.r;
    s.values[1] = p.colour.g;
    s.values[2] = p.colour.b;
    s.values[3] = p.colour.a;
    snap->addSurfaceSegment(s);
}

}  // namespace

void gaInstallCarWiring() {
    gaCarEffectServices::acquirePooledModel = &acquireModel;
    gaCarEffectServices::releasePooledModel = &releaseModel;
    gaCarEffectServices::buildUpOf = &buildUpOf;
    gaCarEffectServices::kickupWindows = &kickupWindows;
    gaCarEffectServices::spawnPuffs = &spawnPuffs;
    gaCarEffectServices::emitEngineSmoke = &emitEngineSmoke;
    gaCarDamageServices::glassParticles = &glassParticles;
    gaCarDamageServices::partsParticles = &partsParticles;
    gaCarDamageServices::damageParticles = &damageParticles;
    gaCarDamageServices::debris = &debris;
    gaCarDamageServices::rumbleAllowed = &rumbleAllowed;
    gaCarEffectServices::surfaceMask = &levelSurfaceMask;
    gaCarEffectServices::raceEffectsOn = &raceEffectsOn;
    gaCarTrickScoring::scoreMessage = &scoreTrick;
    gaCarTrickScoring::scoreMessageWithVoice = &scoreTrickWithVoice;
    gaCarTrickScoring::voiceEvent = &trickVoice;
    gaCarTrickRequests::read = &readTrickRequests;
    gaParachuteServices::install(&g_parachute);
    gaCarSnapshots::showingHook = &snapshotShowing;
    gaCarSnapshots::makeNodes = &makeNodeSnapshot;
    gaCarSnapshots::recordTrackPoint = &recordTrackPoint;
}

void gaUninstallCarWiring() {
    gaCarEffectServices::acquirePooledModel = nullptr;
    gaCarEffectServices::releasePooledModel = nullptr;
    gaCarEffectServices::buildUpOf = nullptr;
    gaCarEffectServices::kickupWindows = nullptr;
    gaCarEffectServices::spawnPuffs = nullptr;
    gaCarEffectServices::emitEngineSmoke = nullptr;
    gaCarDamageServices::glassParticles = nullptr;
    gaCarDamageServices::partsParticles = nullptr;
    gaCarDamageServices::damageParticles = nullptr;
    gaCarDamageServices::debris = nullptr;
    gaCarDamageServices::rumbleAllowed = nullptr;
    gaCarEffectServices::surfaceMask = nullptr;
    gaCarEffectServices::raceEffectsOn = nullptr;
    gaCarTrickScoring::scoreMessage = nullptr;
    gaCarTrickScoring::scoreMessageWithVoice = nullptr;
    gaCarTrickScoring::voiceEvent = nullptr;
    gaCarTrickRequests::read = nullptr;
    if (&gaParachuteServices::get() == &g_parachute) gaParachuteServices::install(nullptr);
    gaCarSnapshots::showingHook = nullptr;
    gaCarSnapshots::makeNodes = nullptr;
    gaCarSnapshots::recordTrackPoint = nullptr;
}
