// Where one owner is on the path graph: current segment, laps and distances, the look
// point ahead, the alignment with the track, the fork decision and the hot spot ahead.
#pragma once
#include <cstdint>

#include "engine/core/math/vec.h"

struct gaPathNode;
class gaNodeTrackable;
class gaNodeManager;

class gaNodeTrackerState {
public:
    static constexpr int kHistorySize = 3;
    static constexpr uint8_t kNoChoice = 254;
    static constexpr uint8_t kEmptyEntry = 255;
    // A hot-spot decision at a node stands for this many seconds of race clock.
    static constexpr float kHotSpotMemorySeconds = 10.0f;

    struct HotSpotRecord {
        const gaPathNode* node = nullptr;
        uint8_t choice = kEmptyEntry;
        float time = 0.0f;
    };

    explicit gaNodeTrackerState(gaNodeTrackable* owner);

    // For a race start; the finish offset and its flag stay.
    void init();
    // After a respawn or placement: finds the segment afresh, keeping the lap count.
    void resetProgress();
    void snapToNearestNode();
    // The per-frame step; lookA places the look point, lookB bounds the alignment.
    void trackPosition(float lookA, float lookB);

    // Owner distance over half width, clamped to 0..1, negative on the negative side.
    float getLateralPosition() const;
    // The owner distance with the same sign.
    float getSideOffset() const;
    void setFinishOffset(float offset) {
        finishOffset = offset;
        finishOffsetSet = 1;
    }

    elVec3 projectedPosition;
    elVec3 lookPoint;
    elVec3 lookDirection;
    elVec3 segmentDirection;
    elVec3 projectedDirection;
    gaPathNode* currentNode = nullptr;
    gaPathNode* previousNode = nullptr;
    gaPathNode* nextNode = nullptr;
    float t = 0.0f;
    gaNodeTrackable* owner = nullptr;
    float halfWidth = 0.0f;
    float ownerDistance = 0.0f;
    float alignment = 1.0f;
    int32_t lapCounter = 0;
    int32_t frameLapCounter = 0;
    int32_t laps = 0;
    float pathLength = 0.0f;
    float distanceInLap = 0.0f;
    float lapRemainder = 0.0f;
    float totalDistance = 0.0f;
    float distanceFromFinish = 0.0f;
    float finishOffset = 0.0f;
    float hotSpotOffset = 0.0f;
    float hotSpotLookAhead = 0.0f;
    int32_t hotSpotIndex = 0;
    elVec3 hotSpotPosition;
    gaPathNode* branchNode = nullptr;
    gaPathNode* branchChoice = nullptr;
    HotSpotRecord history[kHistorySize];
    uint8_t restricted = 0;
    uint8_t relocate = 1;
    uint8_t finishOffsetSet = 0;
    // Cleared by every update; what it marks is up to the owner.
    uint8_t frameFlag = 0;
    uint8_t countLaps = 1;
    uint8_t hotSpotChosen = 0;

private:
    // putBack: the owner was moved there, not driven (see the lap rule in the source).
    void setCurrent(gaPathNode* node, bool putBack = false);
    void lookAhead(gaNodeManager& graph, const elVec3& position, const elVec3& forward, float lookA, float lookB);
    void checkHotSpot(gaNodeManager& graph, const gaPathNode& node, float lookAheadDistance);
    bool negativeSide() const;
    void clearHotSpots();

    elVec3 m_ownerPosition;
};
