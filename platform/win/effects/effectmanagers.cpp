/*
 * Creates the post-effect, shadow and tyre-track managers and seats them on the render device, and
 * tears them down again. Each make returns at once if its manager already exists, so a repeat call
 * neither leaks nor reseats. Each destroy clears only the device seats that still point at this
 * maker's manager, then deletes it and nulls the pointer, so calling it twice is harmless. The
 * destructor deletes whatever is left without touching any device.
 */
#include "platform/win/effects/effectmanagers.h"

#include "platform/win/effects/decalcontext.h"
#include "platform/win/effects/postfxframepasses.h"
#include "platform/win/effects/postfxmanager.h"
#include "platform/win/effects/shadowmanager.h"
#include "platform/win/effects/tyretrackmanager.h"

wsEffectManagers::~wsEffectManagers() {
    // A device shut down has destroyed them already; these are the leftovers
    // of a device that never was.
    delete tyreTracks;
    delete shadows;
    delete postEffectPasses;
    // Cleared before the delete so the static never points at a freed manager.
    if (wsPostFxManager::instance == postEffects) wsPostFxManager::instance = nullptr;
    delete postEffects;
}

void wsEffectManagers::makePostEffects(wsRenderDevice& device) {
    if (postEffects) return;
    postEffects = new wsPostFxManager(device);
    // The frame passes are built on the manager, so every teardown deletes them before it.
    postEffectPasses = new wsPostFxFramePasses(*postEffects);
    device.postEffectManager = postEffects;
    device.postEffectTargets = postEffects;
    device.passServices.postEffects = postEffectPasses;
    // These two function seats are cleared unconditionally by destroyPostEffects, unlike the
    // pointer seats.
    device.passServices.updateDecalViews = &wsDecalContext::updateDecalViews;
    device.passServices.hasDistortionGlows = &wsPostFxManager::hasSunGlows;
    wsPostFxManager::instance = postEffects;
}

void wsEffectManagers::makeShadows(wsRenderDevice& device) {
    if (shadows) return;
    shadows = new wsShadowManager(device);
    device.passServices.shadows = shadows;
    device.shadowMaps = shadows;
}

void wsEffectManagers::makeTyreTracks(wsRenderDevice& device) {
    if (tyreTracks) return;
    tyreTracks = new wsTyreTrackManager();
    device.passServices.tyreTracks = tyreTracks;
}

void wsEffectManagers::sizePostEffectTargets(uint32_t width, uint32_t height) {
    // Does nothing until makePostEffects has run, so a size given earlier is not kept.
    if (postEffects) postEffects->computeTargetSizes(int32_t(width), int32_t(height));
}

void wsEffectManagers::destroyTyreTracks(wsRenderDevice& device) {
    // The seat is cleared only if it is still ours, so a manager seated by someone else stays.
    if (device.passServices.tyreTracks == tyreTracks) device.passServices.tyreTracks = nullptr;
    delete tyreTracks;
    tyreTracks = nullptr;
}

void wsEffectManagers::destroyShadows(wsRenderDevice& device) {
    if (device.passServices.shadows == shadows) device.passServices.shadows = nullptr;
    if (device.shadowMaps == shadows) device.shadowMaps = nullptr;
    delete shadows;
    shadows = nullptr;
}

void wsEffectManagers::destroyPostEffects(wsRenderDevice& device) {
    // These are cleared unconditionally, because the only thing that sets them is makePostEffects.
    device.passServices.hasDistortionGlows = nullptr;
    device.passServices.updateDecalViews = nullptr;
    if (device.passServices.postEffects == postEffectPasses) device.passServices.postEffects = nullptr;
    if (device.postEffectTargets == postEffects) device.postEffectTargets = nullptr;
    if (device.postEffectManager == postEffects) device.postEffectManager = nullptr;
    if (wsPostFxManager::instance == postEffects) wsPostFxManager::instance = nullptr;
    delete postEffectPasses;
    postEffectPasses = nullptr;
    delete postEffects;
    postEffects = nullptr;
}
