/*
 * Sets up and tears down the jet duel's presentation: the jet model, its exhaust and boom
 * emitters, engine sounds, the level's firework and explosion effects, and crash-camera sampling.
 * The jet's node handler learns the exhaust node indices in `bindNodes` and moves the emitters
 * onto those nodes in `updateNodes` each time the model is posed. `soundPhaseChanged` switches
 * smoke, boom and sounds as the duel advances. `resetPresentation` restores the pre-duel state but
 * keeps the objects, while `releasePresentation` drops them all.
 */
#include "game/events/jetlook.h"

#include <cstdio>
#include <strings.h>

#include "game/effects/vfxinstance.h"
#include "game/events/eventlevel.h"
#include "game/events/eventshadow.h"
#include "game/level/factories/levelviews.h"

namespace {

// Emitters start idle and already visible in the views, so only `setEmitting` is needed to start
// them.
elSSP<elParticleEmitter> makeEmitter(const char* script) {
    elSSP<elParticleEmitter> e(new elParticleEmitter());
    e->loadScript(script);
    e->setEmitting(false);
    if (e->visual) gaLevelViews::showInViews(e->visual.get());
    return e;
}

// Hides the emitter's visual before releasing it, the reverse of `makeEmitter`.
void dropEmitter(elSSP<elParticleEmitter>& e) {
    if (!e) return;
    if (e->visual) gaLevelViews::hideFromViews(e->visual.get());
    e->releaseVisual();
    e.reset();
}

// Stops the emitter and clears its live particles but keeps it for reuse.
void stopEmitter(elParticleEmitter* e) {
    if (!e) return;
    e->setEmitting(false);
    e->killAllParticles(true);
}

}  // namespace

// Both smoke emitters share one script; the boom has its own.
gaRaceDuel::jetNodeHandler::jetNodeHandler()
    : leftSmoke(makeEmitter(kSmokeScript)), rightSmoke(makeEmitter(kSmokeScript)), boom(makeEmitter(kBoomScript)) {}

gaRaceDuel::jetNodeHandler::~jetNodeHandler() {
    dropEmitter(leftSmoke);
    dropEmitter(rightSmoke);
    dropEmitter(boom);
}

void gaRaceDuel::jetNodeHandler::bindNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43*,
                                           uint32_t count, void*) {
    // Reset first, so a model lacking an exhaust node leaves that emitter unplaced. Names match
    // case-insensitively, a null name matches nothing, and a later duplicate name wins.
    exhaustLeft = exhaustRight = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = nodes[i].name ? nodes[i].name : "";
        // Without an index table, a node's index is its position in the list.
        const int32_t index = indices ? indices[i] : int32_t(i);
        if (strcasecmp(name, "exhaustLeft") == 0) exhaustLeft = index;
        if (strcasecmp(name, "exhaustRight") == 0) exhaustRight = index;
    }
}

void gaRaceDuel::jetNodeHandler::updateNodes(int32_t, elMatrix43* nodeMatrices, uint8_t*, uint32_t count) {
    if (!nodeMatrices) return;
    // The indices are checked against `count`, so a node list shorter than at binding places
    // nothing.
    if (exhaustLeft >= 0 && uint32_t(exhaustLeft) < count && leftSmoke) leftSmoke->setTransform(nodeMatrices[exhaustLeft]);
    if (exhaustRight >= 0 && uint32_t(exhaustRight) < count) {
        if (rightSmoke) rightSmoke->setTransform(nodeMatrices[exhaustRight]);
        // The boom rides the right exhaust together with the right smoke.
        if (boom) boom->setTransform(nodeMatrices[exhaustRight]);
    }
}

void gaRaceDuel::jetNodeHandler::setSmoke(bool on) {
    if (leftSmoke) leftSmoke->setEmitting(on);
    if (rightSmoke) rightSmoke->setEmitting(on);
}

void gaRaceDuel::jetNodeHandler::setBoom(bool on) {
    if (boom) boom->setEmitting(on);
}

// The emitters advance only through this call, by the given seconds.
void gaRaceDuel::jetNodeHandler::update(float seconds) {
    for (elParticleEmitter* e : {leftSmoke.get(), rightSmoke.get(), boom.get()})
        if (e) e->update(seconds);
}

void gaRaceDuel::jetNodeHandler::stopAll() {
    stopEmitter(leftSmoke.get());
    stopEmitter(rightSmoke.get());
    stopEmitter(boom.get());
}

void gaRaceDuel::createJetModel(const char* trackId) {
    gaEventLevel& level = gaEventLevel::current();
    char name[64];
    std::snprintf(name, sizeof name, "tracks/%s/%s", trackId, kJetModelName);
    jetModel = level.showModel(name);
    // The handler is made even without a model, so the smoke and boom calls still find emitters.
    jetNodes = std::make_unique<jetNodeHandler>();
    if (jetModel) {
        // Neither culled nor run on three clocks: the path poses it whole.
        jetModel->flags &= uint8_t(~(elVisual3d::kFlagCull | elVisual3d::kFlagThreeClocks));
        jetModel->nodeCb = jetNodes.get();
        // Its shadow comes from a flat model of its own; a level without that
        // model flies the jet without a shadow.
        std::snprintf(name, sizeof name, "tracks/%s/%s_shadow", trackId, kJetModelName);
        if (level.loadModel(name)) {
            jetModel->setShadow(gaMakeJetShadow(name).get());
            level.createShadowContexts(jetModel.get());
        }
    }
}

void gaRaceDuel::createJetSounds() {
    // Sounds start at the model's position, or at the origin without a model; table entries
    // without a name are left uncreated.
    const elVec3 at = jetModel ? jetModel->transform.row[3] : elVec3();
    for (int32_t i = 0; i < kJetSounds; ++i) {
        const gaJetSoundDef& d = gaJetSoundTable[i];
        if (d.name) jetSounds[i].create(d.name, d.minDistance, d.maxDistance, d.looped, d.active, at);
    }
}

void gaRaceDuel::placeJetSounds(const elMatrix43& jet) {
    const elVec3 p = jet.row[3];
    const elVec3 f = jet.row[2];
    // Each sound sits at the jet's position moved along its third row by the table's offset; an
    // offset of 0 keeps it at the jet.
    for (int32_t i = 0; i < kJetSounds; ++i) jetSounds[i].place(p + f * gaJetSoundTable[i].offset);
}

void gaRaceDuel::findLevelEffects() {
    gaEventLevel& level = gaEventLevel::current();
    char name[32];
    for (int32_t i = 0; i < kFireworks; ++i) {
        std::snprintf(name, sizeof name, "pyro%d", int(i + 1));
        fireworks[i] = level.levelEffect(name);
    }
    crashSmokeEffect = level.levelEffect("crashSmoke1");
    for (int32_t i = 0; i < 2; ++i) {
        std::snprintf(name, sizeof name, "explosion%d", int(i + 1));
        explosions[i] = level.levelEffect(name);
    }
}

void gaRaceDuel::startFirework(int32_t number) {
    // Numbers are 1-based: 17 starts `fireworks[16]`, and 0 or 18 does nothing.
    if (number >= 1 && number <= kFireworks) gaStartEventEffect(fireworks[number - 1]);
}

// Phases 2 and 4 stop only the smoke; the boom keeps emitting until `stopAll`.
void gaRaceDuel::soundPhaseChanged(int32_t phase) {
    switch (phase) {
    case 1:
        // Past the runway's threshold: the exhaust smoke and boom, the
        // afterburner in place of the take-off and idle.
        if (jetNodes) {
            jetNodes->setSmoke(true);
            jetNodes->setBoom(true);
        }
        jetSounds[kAfterburner].start();
        jetSounds[kTakeOff].setOn(false);
        jetSounds[kIdle].setOn(false);
        break;
    case 2:
        if (jetNodes) jetNodes->setSmoke(false);
        break;
    case 3:
        if (jetNodes) {
            jetNodes->setSmoke(true);
            jetNodes->setBoom(true);
        }
        jetSounds[kAfterburner].start();
        break;
    case 4:
        if (jetNodes) jetNodes->setSmoke(false);
        break;
    default:
        break;
    }
}

// Returns every effect, overlay, camera and sound to the duel's opening state (only the idle
// engine running) without releasing the model or emitters, so a restart can reuse them.
void gaRaceDuel::resetPresentation() {
    gaEventLevel& level = gaEventLevel::current();
    if (staticSound) staticSound->stop();
    staticSound.reset();
    stopEmitter(crashSmoke.get());
    if (jetNodes) jetNodes->stopAll();
    gaStopEventEffect(crashSmokeEffect);
    for (gaVFXInstance* f : fireworks) gaStopEventEffect(f);
    for (gaVFXInstance* e : explosions) gaStopEventEffect(e);
    level.setChaseCameraEnabled(true);
    level.setStaticOverlay(false, 0.0f);
    level.setVignetteOverlay(false);
    feedOverlay.hide();
    staticStrength = 0.0f;
    jetSounds[kIdle].start();
    for (int32_t i : {int32_t(kTakeOff), int32_t(kAfterburner), int32_t(kFourth), int32_t(kBackCone)})
        jetSounds[i].stop();
}

void gaRaceDuel::releasePresentation() {
    gaEventLevel& level = gaEventLevel::current();
    cameraPath = gaCameraAnimPath();
    feedOverlay.release();
    if (jetModel) {
        // The model holds the handler as a raw pointer, so it is cleared before `jetNodes` is
        // destroyed below.
        jetModel->nodeCb = nullptr;
        level.hideModel(jetModel.get());
    }
    jetModel.reset();
    jetNodes.reset();
    dropEmitter(crashSmoke);
    // The level's sound manager owns the emitters.
    for (gaEventSound& s : jetSounds) s.forget();
    if (staticSound) staticSound->stop();
    staticSound.reset();
    for (gaVFXInstance*& f : fireworks) f = nullptr;
    crashSmokeEffect = nullptr;
    explosions[0] = explosions[1] = nullptr;
}

// The defaults are written first, so a caller gets identity and FOV 60 whenever the path is not
// loaded.
bool gaRaceDuel::sampleCameraPath(float frame, elMatrix43& out, float& fov) {
    out = elMatrix43();
    fov = 60.0f;
    if (!cameraPath.isLoaded()) return false;
    cameraPath.sample(frame, false, false);
    out = cameraPath.cameraTransform;
    fov = cameraPath.fov;
    return true;
}
