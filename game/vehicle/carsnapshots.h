#pragma once
// What a car hands the race snapshots and asks of them: whether a stored moment
// is being shown (the driver animation and the body's node edits pause then),
// the body's node poses (replayed while a moment is shown, stored on the frame
// after a capture) and every tyre-track point the car lays. The race installs
// the services; without them a car records and replays nothing.

#include <cstdint>
#include <memory>

#include "engine/core/math/colour.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"

// The poses of one node callback: replaces the matrices and bytes while a moment
// is shown, stores them after a capture.
class gaCarNodeSnapshot {
public:
    virtual ~gaCarNodeSnapshot() = default;
    virtual void onNodes(float frameValue, elMatrix43* matrices, uint8_t* visibility, int32_t count) = 0;
};

// A tyre-track point exactly as the car gives it to the graphics device.
struct gaCarTrackPoint {
    int32_t slot = 0;
    bool onGround = false;
    elVec3 point;
    elVec3 normal;
    float uRight = 0.0f, uLeft = 0.0f, halfWidth = 0.0f, vPerUnit = 0.0f;
    elColour colour;
};

struct gaCarSnapshots {
    static inline bool (*showingHook)() = nullptr;
    static inline std::unique_ptr<gaCarNodeSnapshot> (*makeNodes)() = nullptr;
    static inline void (*recordTrackPoint)(const gaCarTrackPoint& point) = nullptr;

    static bool showing() { return showingHook && showingHook(); }
};
