// The drag-race parachute: built hidden with the local player's car, deployed
// after the finish (open, then idle), released when the car has slowed or the
// run is over (fall), drifting away with the car's release velocity.
#include <cmath>

#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/animation/animcontroller.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualshadow.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/driver/parachute.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/vehicleframe.h"

namespace {

// Default services with the base class's behaviour; s_services points here until install is given
// a non-null object.
gaParachuteServices s_quiet;
gaParachuteServices* s_services = &s_quiet;

constexpr const char* kModel = "Misc/parachute/parachute";
constexpr const char* kAnims[3] = {"Misc/parachute/parachute_open", "Misc/parachute/parachute_idle",
                                   "Misc/parachute/parachute_fall"};
// Below this speed of the first local vehicle an open parachute is released.
constexpr float kReleaseSpeed = 2.2352f;  // 5 mph in m/s

// Stops and rewinds a layer, clears its fade and switches off its blend layer; a missing layer is
// ignored.
void stopLayer(elAnimController& anim, int32_t k) {
    elAnimLayer* l = anim.layer(k);
    if (!l) return;
    l->playing = 0;
    l->time = 0.0f;
    l->fadeRate = 0.0f;
    l->fadeTarget = -1.0f;
    if (l->blendLayer) {
        l->blendLayer->weight = 0.0f;
        l->blendLayer->time = 0.0f;
        l->blendLayer->enabled = 0;
    }
}

// Starts a layer from time 0 at full blend weight, rearms its markers and makes it the
// controller's current layer.
void playLayer(elAnimController& anim, int32_t k) {
    elAnimLayer* l = anim.layer(k);
    if (!l) return;
    l->playing = 1;
    l->time = 0.0f;
    if (l->blendLayer) {
        l->blendLayer->weight = 1.0f;
        l->blendLayer->time = 0.0f;
        l->blendLayer->enabled = 1;
    }
    l->rearmMarkers();
    anim.currentLayer = k;
}

}  // namespace

// With no first local vehicle this reads closed, and firstLocalSpeed reads 0.
bool gaParachuteServices::parachuteOpen() {
    gaVehiclePhys* v = firstLocalVehicle();
    return v && v->parachuteOpen;
}

void gaParachuteServices::setParachuteOpen(bool open) {
    if (gaVehiclePhys* v = firstLocalVehicle()) v->parachuteOpen = open ? 1 : 0;
}

float gaParachuteServices::firstLocalSpeed() {
    gaVehiclePhys* v = firstLocalVehicle();
    return v ? v->linearVelocity().length() : 0.0f;
}

gaParachuteServices& gaParachuteServices::get() { return *s_services; }
void gaParachuteServices::install(gaParachuteServices* services) { s_services = services ? services : &s_quiet; }

void gaCar::buildParachute() {
    gaCarHost& host = gaCarHost::get();
    gaParachuteServices& services = gaParachuteServices::get();
    elGraphicsDevice* device = elGraphicsDevice::instance();
    const elModelResource model(kModel);
    if (device) {
        device->loadModel(model, false);
        for (const char* a : kAnims) device->loadAnimation(elAnimationResource(a), false);
    }
    // The visual starts hidden; deployParachute shows it and resetParachute hides it again.
    parachuteVisual = new elVisual3d();
    parachuteVisual->shown = 0;
    parachuteVisual->setVisible(false);
    parachuteVisual->model = model;
    parachuteVisual->markDirty();
    parachuteVisual->scale = elVec3(1, 1, 1);
    parachuteVisual->flags = static_cast<uint8_t>(parachuteVisual->flags | elVisual3d::kFlagScale);
    elVisualShadow* shadow = new elVisualShadow();
    shadow->tokenPair[1] = model;
    shadow->flags3[0] = 1;
    shadow->flags2[1] = 1;
    shadow->shadowTag = -1;
    // The shadow group is 512 plus the player index, or 512 without a player.
    shadow->shadowGroup = (player ? player->playerIndex() : 0) + 512;
    shadow->sizeFactor = 2.0f;
    parachuteVisual->setShadow(shadow);
    if (device) device->createVisualContext(parachuteVisual.get(), player ? player->playerIndex() : 0);
    host.addVisualToViews(parachuteVisual.get());
    parachuteAnim = new elAnimController(parachuteVisual.get());
    // The order fixes the layer indices the other methods use: 0 opens once, 1 idles in a loop and
    // 2 falls once.
    parachuteAnim->layers.reserve(3);
    parachuteAnim->addAnimation(elAnimationResource(kAnims[0]), elAnimLayer::kOnce);
    parachuteAnim->addAnimation(elAnimationResource(kAnims[1]), elAnimLayer::kLoop);
    parachuteAnim->addAnimation(elAnimationResource(kAnims[2]), elAnimLayer::kOnce);
    // Either sound may be null when the table lacks its name, so every use checks it.
    parachuteFireSound = services.createSound("parachuteFire");
    parachuteReleaseSound = services.createSound("parachuteRelease");
}

// Removes the visual from the views before the pointers are dropped.
void gaCar::releaseParachuteVisual() {
    if (parachuteVisual) gaCarHost::get().removeVisualFromViews(parachuteVisual.get());
    if (parachuteAnim) parachuteAnim->resetLayers();
    parachuteAnim = nullptr;
    parachuteVisual = nullptr;
    parachuteFireSound.reset();
    parachuteReleaseSound.reset();
}

// Hides the visual and clears the run's flags, timer and drift, but keeps the visual, animation
// and sounds for the next run.
void gaCar::resetParachute() {
    if (parachuteReleaseSound) parachuteReleaseSound->stop();
    if (parachuteFireSound) parachuteFireSound->stop();
    if (parachuteAnim) parachuteAnim->resetLayers();
    parachuteDrift = elVec3();
    parachuteTime = 0.0f;
    parachuteDeployed = parachuteReleased = 0;
    if (parachuteVisual) {
        parachuteVisual->shown = 0;
        parachuteVisual->setVisible(false);
    }
}

void gaCar::deployParachute() {
    // Only a local player's car deploys or releases.
    if (!player || !player->isLocal()) return;
    gaParachuteServices& services = gaParachuteServices::get();
    services.clearParachuteReady();
    // A prompt in state 1 moves to 2; any other state, including -1 for no HUD, is left alone.
    if (services.pressAState() == 1) services.setPressAState(2);
    if (parachuteVisual) {
        parachuteVisual->shown = 1;
        parachuteVisual->setVisible(true);
    }
    if (parachuteAnim) {
        // Idle and fall are stopped so that only the open layer plays.
        stopLayer(*parachuteAnim, 2);
        stopLayer(*parachuteAnim, 1);
        playLayer(*parachuteAnim, 0);
    }
    // The open flag lives on the services' first local vehicle, not on this car.
    services.setParachuteOpen(true);
    parachuteTime = 0.0f;
    parachuteDeployed = 1;
    const int32_t camera = services.currentCamera();
    // Unless camera 17 or 18 is already current, a single active camera blends to 17 and several
    // apply their pending switch.
    if (camera != 17 && camera != 18) {
        if (services.activeCameras() == 1)
            services.blendCameraTo(17, 1.0f);
        else
            services.applyPendingCameraSwitch();
    }
    if (parachuteFireSound) parachuteFireSound->play();
    // No rumble while input is locked.
    if (!services.inputLocked()) services.rumble(1.0f, 0.1f);
    services.armSnapshotMoment(8);
    services.setParachuteAchievement();
}

void gaCar::releaseParachute() {
    if (!player || !player->isLocal()) return;
    gaParachuteServices& services = gaParachuteServices::get();
    parachuteTime = 0.0f;
    parachuteReleased = 1;
    if (parachuteAnim) {
        stopLayer(*parachuteAnim, 1);
        stopLayer(*parachuteAnim, 0);
        playLayer(*parachuteAnim, 2);
    }
    if (parachuteReleaseSound) parachuteReleaseSound->play();
    services.setParachuteOpen(false);
    // The drift starts at this car's velocity at release.
    parachuteDrift = velocity;
    services.blendCameraTo(3, 1.0f);
    services.setPressAState(6);
}

void gaCar::updateParachute() {
    if (!parachuteVisual || !parachuteAnim) return;
    gaParachuteServices& services = gaParachuteServices::get();
    const float dt = frameSeconds();
    parachuteAnim->update(dt);
    const float firstSpeed = services.firstLocalSpeed();
    if (services.parachuteOpen()) {
        parachuteTime += dt;
        // The layer length is read at 30 per second, so 45 gives 1.5 s. Idle starts on the single
        // frame whose step carries the timer across that length, for example from 1.49 to 1.51.
        const float openLength = static_cast<float>(parachuteAnim->getLayerLength(0)) / 30.0f;
        if (openLength > parachuteTime - dt && openLength <= parachuteTime) {
            stopLayer(*parachuteAnim, 2);
            stopLayer(*parachuteAnim, 0);
            playLayer(*parachuteAnim, 1);
        }
        // While open, the parachute follows the car's transform.
        parachuteVisual->transform = transform;
        float distance = 0.0f;
        // Releases when the first local speed is under 2.2352 m/s, when no drag distance is
        // available, or when the distance is below 10.
        if (firstSpeed < kReleaseSpeed)
            releaseParachute();
        else if (!services.dragDistance(distance) || distance < 10.0f)
            releaseParachute();
    } else if (!services.parachuteReady()) {
        // The drift decays by 0.9 each frame, not each second: 20 m/s becomes 18, then 16.2.
        parachuteVisual->transform.row[3] = parachuteVisual->transform.row[3] + parachuteDrift * dt;
        parachuteDrift = parachuteDrift * 0.9f;
    }
    parachuteVisual->markDirty();
    if (!services.presentation()) {
        float distance = 0.0f;
        // Without race statistics the distance counts as 0, which passes the under-85 test.
        if (!services.dragDistance(distance)) distance = 0.0f;
        // The speed is converted to mph; 10 m/s is about 22.4 mph, under 25, so after 10 s of game
        // clock the view blends to camera 18 unless 18 or 19 is current.
        if (services.gameClock() > 10.0f && distance < 85.0f && firstSpeed * 2.2369363f < 25.0f) {
            const int32_t camera = services.currentCamera();
            if (camera != 18 && camera != 19) services.blendCameraTo(18, 1.0f);
        }
    }
    // Both sounds follow the visual, drift included.
    const elVec3 at = parachuteVisual->transform.row[3];
    if (parachuteFireSound) parachuteFireSound->setPosition(at);
    if (parachuteReleaseSound) parachuteReleaseSound->setPosition(at);
}
