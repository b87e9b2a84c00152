/*
 * Records moments of a race and replays them in an orbiting viewer. While an event runs, update
 * turns timers, jumps, drifts and delayed triggers into requests. request finds room among the
 * kEntries slots, evicting a periodic moment or a random one when full. capture fills a free slot
 * on the frame's last sub-step with the camera target, particle copies, surface segments, visuals
 * and fire trails, after which the node callback stores node matrices for the newest entry through
 * the shared current pointer. showNextSnapshot restores one entry at a time, and updateViewer
 * orbits it and moves on after kShowSeconds.
 */
#include "game/results/snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The frame counter runs 0 to 99998 and starts over.
constexpr int32_t kFrameWrap = 99999;
// Delayed slot i, armed by touchDelayed, requests reason kDelayedReasons[i] one second later.
constexpr int32_t kDelayedReasons[4] = {5, 6, 7, 8};

// A linear congruential step with its own static state, so without an installed random source the
// evictions follow the same sequence on every run.
uint32_t defaultRandom() {
    static uint32_t state = 0x12345678u;
    state = state * 1664525u + 1013904223u;
    return state;
}

}  // namespace

void gaSnapshotEmitter::take() {
    if (!system) return;
    // A copy with nothing alive holds no particle records.
    aliveCount = system->aliveCount;
    aliveBits = system->aliveBits;
    groupBits = system->groupBits;
    if (aliveCount > 0)
        particles = system->particles;
    else
        particles.clear();
}

void gaSnapshotEmitter::giveBack() const {
    if (!system) return;
    // A system that changed its size since keeps its own: only the copy's count of
    // records and bit words goes back.
    if (aliveCount > 0 && particles.size() == system->particles.size() &&
        aliveBits.size() == system->aliveBits.size() && groupBits.size() == system->groupBits.size()) {
        system->particles = particles;
        system->aliveBits = aliveBits;
        system->groupBits = groupBits;
        system->aliveCount = aliveCount;
        return;
    }
    // A copy taken with nothing alive also lands here, so showing it empties the system.
    std::fill(system->aliveBits.begin(), system->aliveBits.end(), 0u);
    std::fill(system->groupBits.begin(), system->groupBits.end(), 0u);
    system->aliveCount = 0;
}

void gaSnapshotEmitter::dropCopies() {
    particles.clear();
    aliveBits.clear();
    groupBits.clear();
    aliveCount = 0;
}

void gaSnapshotEntry::clear() {
    reason = 0;
    lookAt = elVec3();
    carTransform = elMatrix43();
    up = elVec3();
    cameraDistance = 10.0f;
    emitters.clear();
    surfaceSegments.clear();
    nodes.clear();
    carFlags[0] = carFlags[1] = 0;
    fireStates.clear();
    fireSegments.clear();
    fireSegmentCursor = fireSegmentsUsed = 0;
    visualCopies.clear();
}

// The first live instance becomes the one the node callback sees; later instances do not replace
// it while it lives.
ga3dSnapShot::ga3dSnapShot() {
    if (!current) current = this;
}

ga3dSnapShot::~ga3dSnapShot() {
    // Clears the pointer only when it is this instance.
    if (current == this) current = nullptr;
}

void ga3dSnapShot::start(bool inEvent, const char* vehicleId, bool playerActive) {
    eventMode = inEvent ? 1 : 0;
    // Outside an event only the mode changes; entries and ready stay as they were.
    if (!inEvent) return;
    // distanceOffset sets the nearest camera distance, offset + 4: 8 for a "grumbo" vehicle, 3
    // with the player active, 4 otherwise.
    if (vehicleId && std::strstr(vehicleId, "grumbo"))
        distanceOffset = 4.0f;
    else
        distanceOffset = playerActive ? -1.0f : 0.0f;
    surfaceSegments.clear();
    for (gaSnapshotEntry& entry : entries) entry.clear();
    ready = 1;
}

void ga3dSnapShot::unload() {
    emitters.clear();
    captured.clear();
    surfaceSegments.clear();
    for (gaSnapshotEntry& entry : entries) entry.clear();
    viewIndex = -1;
    ready = 0;
}

void ga3dSnapShot::reset() {
    for (gaSnapshotEmitter& emitter : emitters) emitter.dropCopies();
    viewIndex = -1;
    // Starting at kPeriodic means the timer already sits at the periodic threshold when the first
    // running frame adds its time.
    captureTimer = kPeriodic;
    capturePending = 0;
    lastCaptureFrame = -1;
    viewTimer = 0.0f;
    frameCounter = -1;
    justCaptured = 0;
    nodeDataTaken = 0;
    surfaceSegments.clear();
    pendingReason = 0;
    // -1 marks a delayed slot as idle.
    for (float& t : delayedRequest) t = -1.0f;
    viewDistance = 10.0f;
    // Trees are cleared only when moments had been captured.
    if (!captured.empty()) {
        captured.clear();
        for (gaSnapshotEntry& entry : entries) entry.clear();
        if (propsClearTrees) propsClearTrees();
    }
    acceptsInput = 1;
}

bool ga3dSnapShot::hasReason(int32_t reason) const {
    for (int32_t i : captured)
        if (entries[i].reason == reason) return true;
    return false;
}

// The dropped slot's entry is cleared so capture can reuse it; the former front entry moves to
// position i, so captured does not keep its order.
void ga3dSnapShot::dropCaptured(size_t i) {
    std::swap(captured[i], captured[0]);
    entries[captured.front()].clear();
    captured.pop_front();
}

bool ga3dSnapShot::request(int32_t reason) {
    // Refused while viewing, while a capture waits, or within kMinimumGap seconds of the last
    // capture.
    if (showing() || capturePending || captureTimer < kMinimumGap) return false;
    if (captured.size() >= size_t(kEntries)) {
        size_t periodic = captured.size();
        // The first periodic moment in captured order is the one dropped.
        for (size_t i = 0; i < captured.size(); ++i)
            if (entries[captured[i]].reason == kPeriodicReason) {
                periodic = i;
                break;
            }
        if (periodic < captured.size()) {
            dropCaptured(periodic);
        } else {
            // Periodic moments never push out chosen ones, nor does a reason held already.
            if (reason == kPeriodicReason || hasReason(reason)) return false;
            const uint32_t r = random ? random() : defaultRandom();
            // A random held moment makes room, and its slot becomes free for capture.
            dropCaptured(r % captured.size());
        }
    }
    if (!eventMode || !ready || (scene && scene->captureBlocked())) return false;
    // The capture itself waits for the next last sub-step seen by update.
    capturePending = 1;
    pendingReason = reason;
    return true;
}

void ga3dSnapShot::touchDelayed(int32_t which) {
    // Touching a running slot again restarts its one second; indices outside 0..3 are ignored.
    if (which >= 0 && which < 4) delayedRequest[which] = 0.0f;
}

void ga3dSnapShot::capture(int32_t reason) {
    if (propsBeforeCapture) propsBeforeCapture();
    captureTimer = 0.0f;
    // Timer and pending flag are reset before the free-slot search, so a capture that finds no
    // slot still starts a new gap.
    capturePending = 0;
    int32_t free = -1;
    // Uses the lowest slot index not listed in captured.
    for (int32_t i = 0; i < kEntries && free < 0; ++i)
        if (std::find(captured.begin(), captured.end(), i) == captured.end()) free = i;
    if (free < 0) return;
    gaSnapshotEntry& entry = entries[free];
    entry.clear();
    entry.reason = reason;
    elVec3 position, up;
    elMatrix43 transform;
    float boxHeight = 0.0f, speedRatio = 0.0f;
    if (scene && scene->firstPlayer(position, transform, up, boxHeight, speedRatio)) {
        // The camera looks at a point raised by two thirds of the box height above the car.
        entry.lookAt = elVec3(position.x, position.y + boxHeight / 1.5f, position.z);
        entry.carTransform = transform;
        entry.up = up;
        const float u = std::clamp(speedRatio, 0.0f, 1.0f);
        const float near = distanceOffset + 4.0f;
        // Example: distanceOffset -1 makes near 3, and a speed ratio of 0.5 gives 3 + 7 * 0.5 =
        // 6.5.
        entry.cameraDistance = near + (10.0f - near) * u;
    }
    if (scene) scene->captureVisuals(entry);
    for (gaSnapshotEmitter& emitter : emitters) emitter.take();
    // Each emitter first copies its system, then the entry keeps its own copy of that list.
    entry.emitters = emitters;
    entry.surfaceSegments.insert(entry.surfaceSegments.end(), surfaceSegments.begin(), surfaceSegments.end());
    if (scene) scene->captureFireTrails(entry);
    lastCaptureFrame = frameCounter;
    // Arms the node callback to fill this entry, which becomes captured.back() and so newestEntry.
    justCaptured = 1;
    nodeDataTaken = 0;
    captured.push_back(free);
}

void ga3dSnapShot::update(const RaceFrame& frame) {
    if (!eventMode || !ready) return;
    frameCounter = (frameCounter + 1) % kFrameWrap;
    // The flag set at capture lasts until an update sees that node data was stored.
    if (nodeDataTaken) justCaptured = 0;
    if (showing() || !frame.raceStarted || frame.paused) return;
    captureTimer += frame.dt;
    if (captureTimer >= kPeriodic) request(kPeriodicReason);
    // Long in the air with almost no vertical speed, as near the top of a jump.
    if (frame.airTime > 0.5f && std::fabs(frame.verticalSpeed) < 0.25f) request(kJumpReason);
    if (frame.driftSeconds > 1.0) request(kDriftReason);
    for (int i = 0; i < 4; ++i) {
        if (delayedRequest[i] < 0.0f) continue;
        delayedRequest[i] += frame.dt;
        if (delayedRequest[i] >= 1.0f) {
            delayedRequest[i] = -1.0f;
            request(kDelayedReasons[i]);
        }
    }
    // Only on the frame's last sub-step, so a frame with several sub-steps captures once, after
    // the last.
    if (capturePending && frame.lastSubStep) capture(pendingReason);
}

void ga3dSnapShot::showNextSnapshot() {
    // Without captures there is nothing to restore.
    if (captured.empty()) {
        viewIndex = -1;
        return;
    }
    if (propsShowAll) propsShowAll();
    viewIndex += 1;
    // From -1, or past the end, the viewer goes to the first held moment.
    if (viewIndex < 0 || viewIndex >= int32_t(captured.size())) viewIndex = 0;
    const gaSnapshotEntry& entry = entries[captured[size_t(viewIndex)]];
    viewDistance = entry.cameraDistance;
    if (scene) scene->restoreVisuals(entry);
    for (const gaSnapshotEmitter& emitter : entry.emitters) emitter.giveBack();
    if (scene) scene->restoreFireTrails(entry);
    if (scene) scene->showCamera(entry, viewDistance);
    if (propsClassify) propsClassify();
    // Each new moment orbits the opposite way to the last.
    orbitSign = -orbitSign;
    viewTimer = 0.0f;
}

void ga3dSnapShot::updateViewer(float dt, float a, float b, float c) {
    if (!showing()) return;
    float speed = (orbitSign < 0.0f ? -1.0f : 1.0f) * kOrbitSpeed;
    if (acceptsInput) {
        // b stops the orbit and a steers it, setting both speed and direction; any input restarts
        // the show timer so the moment stays on screen.
        if (b != 0.0f) speed = 0.0f;
        if (a != 0.0f) {
            speed = a * kStickOrbit;
            orbitSign = a < 0.0f ? -1.0f : 1.0f;
        }
        if (c != 0.0f)
            viewDistance = std::min(std::max(viewDistance - 2.0f * c * dt, distanceOffset + 4.0f), 10.0f);
        if (a != 0.0f || b != 0.0f || c != 0.0f) viewTimer = 0.0f;
    }
    if (const gaSnapshotEntry* entry = shownEntry())
        if (scene) scene->orbit(speed, viewDistance, entry->lookAt);
    viewTimer += dt;
    if (viewTimer >= kShowSeconds) showNextSnapshot();
    if (propsClassify) propsClassify();
}

void ga3dSnapShot::updateViewer(float dt) {
    float a = 0.0f, b = 0.0f, c = 0.0f;
    // Input is read only while a moment is shown; otherwise zeros are passed on.
    if (scene && showing()) scene->viewerInput(a, b, c);
    updateViewer(dt, a, b, c);
}

void ga3dSnapShot::updateInput() {
    if (!scene) return;
    bool capturePressed = false, nextPressed = false;
    scene->viewerButtons(capturePressed, nextPressed);
    if (capturePressed) request(kButtonReason);
    if (nextPressed) showNextSnapshot();
}

// Only in an event, and each system once; it is stored non-const because giveBack writes particles
// back into it.
void ga3dSnapShot::registerEmitter(const elParticleSystem* system) {
    if (!eventMode || !system) return;
    for (const gaSnapshotEmitter& emitter : emitters)
        if (emitter.system.get() == system) return;
    // A shown moment writes its particles back into the system.
    emitters.emplace_back().system = const_cast<elParticleSystem*>(system);
}

void ga3dSnapShot::unregisterEmitter(const elParticleSystem* system) {
    const auto held = [system](const gaSnapshotEmitter& e) { return e.system.get() == system; };
    emitters.erase(std::remove_if(emitters.begin(), emitters.end(), held), emitters.end());
    // Also removed from every entry's copies, so a later restore never writes to a removed system.
    for (gaSnapshotEntry& entry : entries)
        entry.emitters.erase(std::remove_if(entry.emitters.begin(), entry.emitters.end(), held), entry.emitters.end());
}

void ga3dSnapShot::addSurfaceSegment(const gaSurfaceSegment& segment) {
    if (!eventMode || !ready) return;
    // A rolling window: past kMaxSegments the oldest segment goes.
    if (surfaceSegments.size() >= kMaxSegments) surfaceSegments.pop_front();
    surfaceSegments.push_back(segment);
}

const gaSnapshotEntry* ga3dSnapShot::shownEntry() const {
    if (viewIndex < 0 || viewIndex >= int32_t(captured.size())) return nullptr;
    return &entries[captured[size_t(viewIndex)]];
}

gaSnapshotEntry* ga3dSnapShot::newestEntry() { return captured.empty() ? nullptr : &entries[captured.back()]; }

// During viewing, stored matrices replace the incoming ones; a node with no stored matrix keeps
// its own but is hidden. After a capture, each callback's nodes are stored in the newest entry
// under the callback's address until the next update clears justCaptured.
void snapshotNodeCallback::onNodes(float frameValue, elMatrix43* matrices, uint8_t* visibility, int32_t count) {
    ga3dSnapShot* snap = ga3dSnapShot::current;
    if (!snap || count <= 0 || !matrices || !visibility) return;
    if (const gaSnapshotEntry* shown = snap->shownEntry()) {
        auto it = shown->nodes.find(this);
        for (int32_t i = 0; i < count; ++i) {
            const bool stored = it != shown->nodes.end() && size_t(i) < it->second.matrices.size();
            if (stored) matrices[i] = it->second.matrices[size_t(i)];
            visibility[i] = stored && size_t(i) < it->second.visibility.size() ? it->second.visibility[size_t(i)] : 0;
        }
        return;
    }
    if (snap->justCaptured) {
        if (gaSnapshotEntry* newest = snap->newestEntry()) {
            gaSnapshotEntry::Nodes& nodes = newest->nodes[this];
            nodes.frameValue = frameValue;
            nodes.matrices.assign(matrices, matrices + count);
            nodes.visibility.assign(visibility, visibility + count);
        }
        snap->nodeDataTaken = 1;
    }
}
