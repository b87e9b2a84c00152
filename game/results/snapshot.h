// Race snapshots: during an event up to eight moments of the race are frozen (the
// scene's visuals, particles, surface segments, node poses and a camera set-up),
// at least 4 s apart: jumps, drifts, combos, the parachute, trigger volumes, the
// deciding moments of some events, a button, and every 15 s when nothing else was
// taken. The results screens replay them one after another with an orbit camera.
// What a moment holds of the scene goes through gaSnapshotScene; the engine's
// visuals take part through it once they can be copied and restored.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/effects/particle.h"
#include "game/effects/firetreadmanager.h"
#include "game/results/snapshotvisuals.h"

struct gaSurfaceSegment {
    int32_t kind = 0;
    uint8_t flag = 0;
    elVec3 points[3];
    int32_t material = 0;
    float width = 0.0f;
    float values[4] = {};
};

// A registered particle system and, once a moment was taken, a copy of its live
// particles with their alive and group bits.
struct gaSnapshotEmitter {
    elSSP<elParticleSystem> system;
    std::vector<elParticle> particles;
    std::vector<uint32_t> aliveBits;
    std::vector<uint32_t> groupBits;
    int32_t aliveCount = 0;

    // Copies the system's particles as they stand.
    void take();
    // Writes the copy back into the system; without live particles the system's
    // bits are cleared instead.
    void giveBack() const;
    void dropCopies();
};

struct gaSnapshotEntry {
    // Node poses by visual: matrices and one visibility byte per node.
    struct Nodes {
        float frameValue = 0.0f;
        std::vector<elMatrix43> matrices;
        std::vector<uint8_t> visibility;
    };
    void clear();

    int32_t reason = 0;
    elVec3 lookAt;
    elMatrix43 carTransform;
    elVec3 up;
    float cameraDistance = 10.0f;
    std::vector<gaSnapshotEmitter> emitters;
    std::deque<gaSurfaceSegment> surfaceSegments;
    std::map<const void*, Nodes> nodes;
    uint8_t carFlags[2] = {};
    // The fire-trail manager's trail states and segments with its ring's
    // cursor and use count; all empty when its visual was not shown.
    std::vector<gaFireTreadManager::FireTreadState> fireStates;
    std::vector<gaFireTreadManager::FireTreadSegment> fireSegments;
    int32_t fireSegmentCursor = 0;
    int32_t fireSegmentsUsed = 0;
    // The state of every visual of the main view at the capture.
    std::vector<gaSnapshotVisualCopy> visualCopies;
};

// The scene side of a capture and of showing a moment.
class gaSnapshotScene {
public:
    virtual ~gaSnapshotScene() = default;
    // The first player's car: position, transform, contact normal, box height and
    // speed over top speed (0..1). False without a player.
    virtual bool firstPlayer(elVec3& position, elMatrix43& transform, elVec3& up, float& boxHeight, float& speedRatio) {
        return false;
    }
    virtual void captureVisuals(gaSnapshotEntry& entry) {}
    virtual void restoreVisuals(const gaSnapshotEntry& entry) {}
    // The orbit camera (camera 20) around the shown moment.
    virtual void showCamera(const gaSnapshotEntry& entry, float distance) {}
    virtual void orbit(float speed, float distance, const elVec3& lookAt) {}
    // The first player's camera is on camera 10 with its flag clear: no captures.
    virtual bool captureBlocked() { return false; }
    // The fire trails into a moment, and back (the manager reset, shown, its
    // trails as they were).
    virtual void captureFireTrails(gaSnapshotEntry& entry) {}
    virtual void restoreFireTrails(const gaSnapshotEntry& entry) {}
    // The viewer's three input values (orbit, stop, zoom) and the two buttons
    // (masks 4 and 8 of the first input device: capture, next moment).
    virtual void viewerInput(float& a, float& b, float& c) { a = b = c = 0.0f; }
    virtual void viewerButtons(bool& capture, bool& next) { capture = next = false; }
};

class ga3dSnapShot {
public:
    static constexpr int32_t kEntries = 8;
    static constexpr size_t kMaxSegments = 1000;
    static constexpr float kMinimumGap = 4.0f;
    static constexpr float kPeriodic = 15.0f;
    static constexpr float kShowSeconds = 10.0f;
    static constexpr float kOrbitSpeed = 0.107424f;
    static constexpr float kStickOrbit = 0.8952f;
    // Reasons.
    static constexpr int32_t kPeriodicReason = 2;
    static constexpr int32_t kJumpReason = 3;
    static constexpr int32_t kDriftReason = 4;
    static constexpr int32_t kButtonReason = 10;

    // The level's one snapshot system (null outside a level).
    static inline ga3dSnapShot* current = nullptr;
    // The level's props around captures and showings, installed by the props' wiring:
    // the node trees' detail for a capture, every prop shown for a showing, the trees
    // cleared when a reset drops the captures. Unset, props are left alone.
    static inline void (*propsBeforeCapture)() = nullptr;
    static inline void (*propsShowAll)() = nullptr;
    static inline void (*propsClearTrees)() = nullptr;
    // The props classify their visuals for drawing priority against the shown camera.
    static inline void (*propsClassify)() = nullptr;

    ga3dSnapShot();
    ~ga3dSnapShot();

    // Level load: only in event mode; the distance offset from the event's vehicle
    // and the first player's state.
    void start(bool eventMode, const char* vehicleId, bool playerActive);
    void unload();
    // Race start and restart.
    void reset();

    // One race frame while not showing: the timers and the automatic requests.
    struct RaceFrame {
        float dt = 0.0f;
        bool raceStarted = false;
        bool paused = false;
        bool lastSubStep = true;
        float airTime = 0.0f;
        float verticalSpeed = 0.0f;
        double driftSeconds = 0.0;
    };
    void update(const RaceFrame& frame);
    // The viewer's stick values: a orbit, b stop, c zoom.
    void updateViewer(float dt, float a, float b, float c);
    // The viewer with the scene's input values.
    void updateViewer(float dt);
    // The buttons while a moment is shown: mask 4 requests a capture (reason
    // 10), mask 8 shows the next moment.
    void updateInput();

    // A capture request; false when refused.
    bool request(int32_t reason);
    // Starts a delayed request (0..3 for reasons 5..8): it fires a second after the
    // last call.
    void touchDelayed(int32_t which);
    void capture(int32_t reason);
    void showNextSnapshot();
    bool showing() const { return viewIndex != -1; }
    // Leaves the shown moment: the live scene is drawn again, the cars' node
    // trees pose from their own state instead of the moment's stored poses.
    void endShowing() {
        viewIndex = -1;
        viewTimer = 0.0f;
    }

    // Particle systems are registered once each (a counted reference, so a moment
    // never points at a freed system) and dropped by their owner or at unload.
    void registerEmitter(const elParticleSystem* system);
    void unregisterEmitter(const elParticleSystem* system);
    void addSurfaceSegment(const gaSurfaceSegment& segment);

    // The shown entry, or null.
    const gaSnapshotEntry* shownEntry() const;
    gaSnapshotEntry* newestEntry();

    gaSnapshotScene* scene = nullptr;
    // The game's 32-bit generator (replaceable for tests).
    uint32_t (*random)() = nullptr;

    std::vector<gaSnapshotEmitter> emitters;
    gaSnapshotEntry entries[kEntries];
    // Indices into entries, oldest first.
    std::deque<int32_t> captured;
    int32_t viewIndex = -1;
    uint8_t capturePending = 0;
    int32_t lastCaptureFrame = -1;
    int32_t pendingReason = 0;
    uint8_t justCaptured = 0;
    uint8_t nodeDataTaken = 0;
    float captureTimer = kPeriodic;
    float viewTimer = 0.0f;
    std::deque<gaSurfaceSegment> surfaceSegments;
    float delayedRequest[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float orbitSign = 1.0f;
    float viewDistance = 10.0f;
    float distanceOffset = 0.0f;
    uint8_t acceptsInput = 1;
    uint8_t ready = 0;
    uint8_t eventMode = 0;
    int32_t frameCounter = -1;

private:
    bool hasReason(int32_t reason) const;
    // Clears entry captured[i] and drops it, the oldest taking its place in the order.
    void dropCaptured(size_t i);
};

// Mixed into a car's node callbacks: while a moment is shown its stored poses
// replace the node matrices; on the frame after a capture the poses are stored.
class snapshotNodeCallback {
public:
    virtual ~snapshotNodeCallback() = default;
    void onNodes(float frameValue, elMatrix43* matrices, uint8_t* visibility, int32_t count);
};
