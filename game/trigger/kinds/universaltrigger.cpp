/*
 * Runs the universal trigger: hooks into outside services, timed cue stepping, target resolution
 * and the enter/exit life cycle. onLoaded resolves each cue's target, either one named object or a
 * list read from the event's config. onEnter queues Actions, each a raw pointer to a cue in a
 * member or vector paired with a step function. update then steps every action per frame and drops
 * finished ones. The state moves Idle, Inside, Left, Finished and back, or to Spent for single
 * activation. reset and re-entry rewind everything through stopAll.
 */
#include "game/trigger/kinds/universaltrigger.h"

#include "game/base/steptime.h"
#include "game/trigger/kinds/universalconfig.h"
#include "game/trigger/kinds/universalservices.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerrace.h"

// Sets every hook back to null, so every wrapper below becomes a no-op.
void gaUniversalServices::clear() {
    findEffect = nullptr;
    createEffect = nullptr;
    prepareEffect = nullptr;
    setEffectActive = nullptr;
    effectPosition = nullptr;
    findAnimObject = nullptr;
    playAnimObject = nullptr;
    stopAnimObject = nullptr;
    rewindAnimObject = nullptr;
    findObstacle = nullptr;
    playObstacle = nullptr;
    stopObstacle = nullptr;
    rewindObstacle = nullptr;
    createSound = nullptr;
    placeSound = nullptr;
    playSound = nullptr;
    soundPlaying = nullptr;
    stopSound = nullptr;
    releaseSound = nullptr;
}

namespace {

using S = gaUniversalServices;

void effectActive(void* e, bool on) {
    if (e && S::setEffectActive) S::setEffectActive(e, on);
}

// Nulling the pointer keeps a second release, from stopAll or the destructor, from touching the
// same sound.
void releaseSound(gaUniversalSfxCue& cue) {
    if (cue.sound && S::releaseSound) S::releaseSound(cue.sound);
    cue.sound = nullptr;
}

// The shared phase rules of effect, animated-object and obstacle cues.
template <typename Cue>
bool stepTimed(Cue& cue, float t, void (*start)(void*), void (*stop)(void*)) {
    // A zero duration starts the target and ends the cue at once (phase 3, false), so the action
    // is dropped but stop is never called and the target keeps running.
    auto begin = [&]() {
        if (start) start(cue.target());
        if (cue.duration() == 0.0f) {
            cue.timer() = 0.0f;
            cue.phase() = 3;
            return false;  // left running
        }
        cue.phase() = 2;
        cue.timer() = cue.duration();
        return true;
    };
    switch (cue.phase()) {
        // A positive offset waits in phase 1. A zero or negative offset starts the target in this
        // same step.
        case 0:
            cue.timer() = cue.startOffset();
            if (cue.timer() > 0.0f) {
                cue.phase() = 1;
                return true;
            }
            return begin();
        // For example, an offset of 0.5 with 0.2 s steps counts 0.3, then 0.1, then -0.1, starting
        // on the third step. A timer of exactly 0 waits one more step.
        case 1:
            cue.timer() -= t;
            if (cue.timer() >= 0.0f) return true;
            return begin();
        // For example, a duration of 1.0 with 0.4 s steps counts 0.6, then 0.2, then -0.2,
        // stopping the target on the third step.
        case 2:
            cue.timer() -= t;
            if (cue.timer() >= 0.0f) return true;
            if (stop) stop(cue.target());
            cue.timer() = 0.0f;
            cue.phase() = 3;
            return false;
        // Phase 3, or any unknown phase, stays done and drops the action.
        default:
            cue.phase() = 3;
            return false;
    }
}

// The views give stepTimed the same accessors for each cue kind. Obstacle cues reuse AnimView
// because they share the anim cue record.
struct VfxView {
    gaUniversalVfxCue& c;
    void* target() { return c.instance; }
    float& timer() { return c.timer; }
    int32_t& phase() { return c.phase; }
    float startOffset() { return c.startOffset; }
    float duration() { return c.duration; }
};

struct AnimView {
    gaUniversalAnimCue& c;
    void* target() { return c.target; }
    float& timer() { return c.timer; }
    int32_t& phase() { return c.phase; }
    float startOffset() { return c.startOffset; }
    float duration() { return c.duration; }
};

void startEffect(void* e) { effectActive(e, true); }
void stopEffect(void* e) { effectActive(e, false); }
void startAnim(void* a) {
    if (a && S::playAnimObject) S::playAnimObject(a);
}
void stopAnim(void* a) {
    if (a && S::stopAnimObject) S::stopAnimObject(a);
}
void startObstacle(void* o) {
    if (o && S::playObstacle) S::playObstacle(o);
}
void stopObstacle(void* o) {
    if (o && S::stopObstacle) S::stopObstacle(o);
}

// These trampolines cast the action's void* back to a cue type. Each must only be paired with that
// cue type when activate queues it.
bool actVfx(void* cue, float t) { return gaTriggerUniversal::stepVfx(*static_cast<gaUniversalVfxCue*>(cue), t); }
bool actAnim(void* cue, float t) { return gaTriggerUniversal::stepAnim(*static_cast<gaUniversalAnimCue*>(cue), t); }
bool actObstacle(void* cue, float t) { return gaTriggerUniversal::stepObstacle(*static_cast<gaUniversalAnimCue*>(cue), t); }
bool actSound(void* cue, float t) { return gaTriggerUniversal::stepSound(*static_cast<gaUniversalSfxCue*>(cue), t); }

}  // namespace

bool gaTriggerUniversal::stepVfx(gaUniversalVfxCue& cue, float t) {
    VfxView v{cue};
    return stepTimed(v, t, &startEffect, &stopEffect);
}

bool gaTriggerUniversal::stepAnim(gaUniversalAnimCue& cue, float t) {
    AnimView v{cue};
    return stepTimed(v, t, &startAnim, &stopAnim);
}

bool gaTriggerUniversal::stepObstacle(gaUniversalAnimCue& cue, float t) {
    AnimView v{cue};
    return stepTimed(v, t, &startObstacle, &stopObstacle);
}

// A sound cue has no duration. It runs from play until soundPlaying reports false.
bool gaTriggerUniversal::stepSound(gaUniversalSfxCue& cue, float t) {
    auto play = [&]() {
        if (cue.sound && S::playSound) S::playSound(cue.sound);
        cue.timer = 0.0f;
        cue.phase = 2;
        return true;
    };
    switch (cue.phase) {
        case 0:
            cue.timer = cue.startOffset;
            if (cue.timer > 0.0f) {
                cue.phase = 1;
                return true;
            }
            return play();
        case 1:
            cue.timer -= t;
            if (cue.timer < 0.0f) return play();
            return true;
        case 2:
            // Without a sound or a soundPlaying hook, the cue stops and finishes on the step after
            // it starts.
            if (cue.sound && S::soundPlaying && S::soundPlaying(cue.sound)) return true;
            if (cue.sound && S::stopSound) S::stopSound(cue.sound);
            cue.phase = 3;
            return false;
        default:
            cue.phase = 3;
            return false;
    }
}

gaTriggerUniversal::gaTriggerUniversal(const char* name_, const elMatrix43& t, const gaUniversalSetup& setup)
    : gaTriggerBase(kTriggerSphere, name_, t),
      multipleAnimTargets(setup.multipleAnimTargets),
      multipleSoundTargets(setup.multipleSoundTargets),
      multipleVfxTargets(setup.multipleVfxTargets),
      isCallbackTrigger(setup.isCallbackTrigger),
      isSingleActivation(setup.isSingleActivation),
      animCue(setup.anim),
      soundCue(setup.sound),
      vfxCue(setup.vfx),
      obstacleCue(setup.obstacle) {
    // Never held by a culling volume.
    flags &= static_cast<uint8_t>(~(gaTriggerFlags::kCullable | gaTriggerFlags::kFollowsNeighbours));
    // Enabled from construction, independent of the base class flags.
    flags |= gaTriggerFlags::kEnabled;
}

// Only sounds are released here. Effects, animated objects and obstacles are looked up, not owned.
gaTriggerUniversal::~gaTriggerUniversal() {
    for (gaUniversalSfxCue& c : soundCues) releaseSound(c);
    releaseSound(soundCue);
}

// Effects must resolve first, because resolveSounds places sounds at vfxCues positions and,
// without config sound names, makes one sound per effect cue.
void gaTriggerUniversal::onLoaded() {
    resolveEffects();
    resolveAnimObjects();
    resolveSounds();
}

namespace {
// With no race running this is empty, so the config lookup fails and every list stays empty.
std::string eventId() {
    gaTriggerRace* r = gaTriggerRace::instance();
    return r ? r->eventName() : std::string();
}
}  // namespace

void gaTriggerUniversal::resolveEffects() {
    if (multipleVfxTargets) {
        // A built list is kept, so a repeated onLoaded neither duplicates cues nor moves cues that
        // queued actions point at.
        if (!vfxCues.empty()) return;
        gaUniversalConfigEntry entry;
        gaLoadUniversalEntry(eventId().c_str(), nameText(), entry);
        for (size_t i = 0; i < entry.vfxNames.size(); ++i) {
            void* effect = S::findEffect ? S::findEffect(entry.vfxNames[i].c_str()) : nullptr;
            // The stagger uses the config index. With an offset of 0.5 and names 0, 1 and 2 where
            // name 1 is missing, the cues start at 0 and 1.0.
            if (!effect) continue;  // skipped, but still counts for the stagger
            gaUniversalVfxCue cue = vfxCue;
            cue.instance = effect;
            // Only a positive offset is multiplied. A zero or negative offset is copied unchanged
            // to every cue.
            if (vfxCue.startOffset > 0.0f) cue.startOffset = vfxCue.startOffset * static_cast<float>(i);
            vfxCues.push_back(cue);
        }
        return;
    }
    if (vfxCue.name.empty()) return;
    void* effect = S::findEffect ? S::findEffect(vfxCue.name.c_str()) : nullptr;
    // Creation is tried only when no effect of that name already exists.
    if (!effect && S::createEffect) {
        // The path was checked at load: pack-relative and short enough.
        const std::string path = "scripts/vfx/" + vfxCue.filePath;
        effect = S::createEffect(vfxCue.name.c_str(), path.c_str(), vfxCue.transform);
    }
    if (!effect) return;
    if (S::prepareEffect) S::prepareEffect(effect);
    vfxCue.instance = effect;
}

void gaTriggerUniversal::resolveAnimObjects() {
    if (multipleAnimTargets) {
        if (!animCues.empty()) return;
        gaUniversalConfigEntry entry;
        gaLoadUniversalEntry(eventId().c_str(), nameText(), entry);
        for (const std::string& n : entry.anmNames) {
            void* target = S::findAnimObject ? S::findAnimObject(n.c_str()) : nullptr;
            // Animated object cues are not staggered. Every one shares animCue's offset and
            // duration.
            if (!target) continue;
            gaUniversalAnimCue cue = animCue;
            cue.target = target;
            animCues.push_back(cue);
        }
        return;
    }
    // An already resolved target is kept. A name that is not found leaves the target null, so
    // activate queues nothing for it.
    if (!animCue.target && !animCue.name.empty() && S::findAnimObject) animCue.target = S::findAnimObject(animCue.name.c_str());
}

void gaTriggerUniversal::resolveSounds() {
    // Without createSound, no sound cue gets a sound, so activate queues none.
    if (!S::createSound) return;
    auto place = [&](void* sound, size_t i) {
        elVec3 p;
        // A sound placed by the effect target of its index; without one it
        // plays without a position.
        if (i < vfxCues.size() && S::effectPosition && S::effectPosition(vfxCues[i].instance, p) && S::placeSound)
            S::placeSound(sound, p);
    };
    if (multipleSoundTargets) {
        if (!soundCues.empty()) return;
        gaUniversalConfigEntry entry;
        gaLoadUniversalEntry(eventId().c_str(), nameText(), entry);
        if (!entry.sfxNames.empty()) {
            for (size_t i = 0; i < entry.sfxNames.size(); ++i) {
                void* sound = S::createSound(entry.sfxNames[i].c_str());
                if (!sound) continue;
                place(sound, i);
                gaUniversalSfxCue cue = soundCue;
                cue.sound = sound;
                if (soundCue.startOffset > 0.0f) cue.startOffset = soundCue.startOffset * static_cast<float>(i);
                soundCues.push_back(cue);
            }
        } else {
            // With no sound names in the config, one copy of soundCue's sound is made per effect
            // cue. For example, three effects give three copies staggered at 0, offset and twice
            // the offset.
            for (size_t i = 0; i < vfxCues.size(); ++i) {
                void* sound = S::createSound(soundCue.name.c_str());
                if (!sound) continue;
                place(sound, i);
                gaUniversalSfxCue cue = soundCue;
                cue.sound = sound;
                if (soundCue.startOffset > 0.0f) cue.startOffset = soundCue.startOffset * static_cast<float>(i);
                soundCues.push_back(cue);
            }
        }
        return;
    }
    // The single sound is created once and kept across reloads.
    if (!soundCue.name.empty() && !soundCue.sound) soundCue.sound = S::createSound(soundCue.name.c_str());
}

// The obstacle is looked up lazily here on first activation. Its actions come first in the queue,
// then effects, animations and sounds.
void gaTriggerUniversal::activate() {
    if (!obstacleCue.name.empty()) {
        if (!obstacleCue.target && S::findObstacle) obstacleCue.target = S::findObstacle(obstacleCue.name.c_str());
        if (obstacleCue.target) actions.push_back({&obstacleCue, &actObstacle});
    }
    if (multipleVfxTargets) {
        for (gaUniversalVfxCue& c : vfxCues) actions.push_back({&c, &actVfx});
    } else if (!vfxCue.name.empty() && vfxCue.instance) {
        actions.push_back({&vfxCue, &actVfx});
    }
    if (multipleAnimTargets) {
        for (gaUniversalAnimCue& c : animCues) actions.push_back({&c, &actAnim});
    } else if (animCue.target) {
        actions.push_back({&animCue, &actAnim});
    }
    if (multipleSoundTargets) {
        for (gaUniversalSfxCue& c : soundCues) actions.push_back({&c, &actSound});
    } else if (soundCue.sound) {
        actions.push_back({&soundCue, &actSound});
    }
    // The callback runs after the cues are queued, but before any of them has been stepped.
    if (activationCallback) activationCallback(activationContext, this);
}

namespace {

// Runs `fn` over the cues a trigger acts on: its list of targets, or its one cue.
template <class Cue, class Fn>
void forEachCue(bool multiple, std::vector<Cue>& list, Cue& single, Fn fn) {
    if (multiple)
        for (Cue& c : list) fn(c);
    else
        fn(single);
}

}  // namespace

// Every cue is silenced and put back to phase 0, so the next activate starts it from its offset
// again. Animations are rewound, obstacles are stopped and rewound, and sounds are stopped but not
// released.
void gaTriggerUniversal::stopAll() {
    forEachCue(multipleVfxTargets, vfxCues, vfxCue, [](gaUniversalVfxCue& c) {
        effectActive(c.instance, false);
        c.timer = 0.0f;
        c.phase = 0;
    });
    forEachCue(multipleSoundTargets, soundCues, soundCue, [](gaUniversalSfxCue& c) {
        if (c.sound && S::stopSound) S::stopSound(c.sound);
        c.timer = 0.0f;
        c.phase = 0;
    });
    forEachCue(multipleAnimTargets, animCues, animCue, [](gaUniversalAnimCue& c) {
        if (c.target && S::rewindAnimObject) S::rewindAnimObject(c.target);
        c.timer = 0.0f;
        c.phase = 0;
    });
    if (obstacleCue.target) {
        if (S::stopObstacle) S::stopObstacle(obstacleCue.target);
        if (S::rewindObstacle) S::rewindObstacle(obstacleCue.target);
        obstacleCue.timer = 0.0f;
        obstacleCue.phase = 0;
    }
}

void gaTriggerUniversal::onEnter(int32_t, const elVec3&) {
    // A spent trigger ignores every entry until reset moves it back to Idle.
    if (state == kSpent) return;
    // Re-entering after every cue has finished first rewinds them all.
    if (state == kFinished) {
        stopAll();
        state = kIdle;
    }
    // Entering while Inside or Left does nothing, so cues still in flight are not restarted.
    if (state == kIdle) {
        actions.clear();
        activate();
        state = kInside;
    }
}

void gaTriggerUniversal::onExit(int32_t) {
    if (state == kInside) state = kLeft;
    // A single activation spends the trigger on its first exit whatever the state was, and clears
    // its enabled flag.
    if (isSingleActivation) {
        flags &= static_cast<uint8_t>(~gaTriggerFlags::kEnabled);
        state = kSpent;
    }
}

void gaTriggerUniversal::update() {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    const float t = stepTimeScaled;
    size_t kept = 0;
    // Finished actions are compacted out in place, and the rest keep their order.
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].step(actions[i].cue, t)) actions[kept++] = actions[i];
    }
    actions.resize(kept);
    // Only once the car has left and every cue has ended can the next entry restart the cues.
    if (state == kLeft && actions.empty()) state = kFinished;
}

void gaTriggerUniversal::reset() {
    gaTriggerBase::reset();
    // Actions are dropped before stopAll, so no stale action steps a rewound cue.
    actions.clear();
    stopAll();
    state = kIdle;
    // A callback trigger registers itself with the manager on every reset, but only once a
    // callback has been hooked.
    if (isCallbackTrigger && activationCallback)
        if (gaTriggerManager* m = gaTriggerManager::instance()) m->addUniversal(this);
}
