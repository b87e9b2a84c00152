// The path-node graph of the current level: nodes built from the scene, linked once
// every scene file is read, measured along the track, and asked where a point lies.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/math/vec.h"
#include "game/level/entitymanager.h"
#include "game/level/path/pathnode.h"

class gaNodeTrackerState;
class elScenePropertyList;
class elMatrix43;

class gaNodeManager : public gaEntityManager::Listener {
public:
    // What the link pass and tracking use of the rest of the level. Each is installed
    // by the object that provides it and may be absent; an absent one is skipped.
    // Drops a point onto the ground (the level environment's ground snap).
    static inline void (*groundSnapHook)(elVec3& point) = nullptr;
    // The level's start position, when the level has a finish line.
    static inline bool (*finishStartHook)(elVec3& startPosition) = nullptr;
    // Calls visit on every player's tracking state.
    static inline void (*forEachTrackerHook)(void (*visit)(gaNodeTrackerState&, void*), void* context) = nullptr;
    // The game's shared step-generator word and the race clock, read by tracking.
    static inline uint32_t* (*randomWordHook)() = nullptr;
    static inline float (*raceClockHook)() = nullptr;

    // Makes a new manager, keeps it in the global and registers it as a listener of
    // the entity manager (an older manager is deleted first).
    static gaNodeManager* create();
    static gaNodeManager* instance() { return s_instance; }

    gaNodeManager();
    ~gaNodeManager() override;
    gaNodeManager(const gaNodeManager&) = delete;
    gaNodeManager& operator=(const gaNodeManager&) = delete;

    void onScenesLoading() override {}
    // The link pass: links, distances, finish distance and hot-spot order.
    void onScenesLoaded() override;

    // A node from its scene entity: position and half width from the transform, the
    // rest from the keys (nothing more when "PathIndex" is absent). Its hot spots
    // are appended to the hot-spot list.
    gaPathNode parseNode(const char* name, const elScenePropertyList& properties, const elMatrix43& transform);
    // Appends a copy; the node with the greatest path index becomes the last node.
    void addNode(const gaPathNode& node);
    // Appends a hot spot and answers its index in the list.
    int16_t addHotSpot(const gaPathHotSpot& spot);

    gaPathNode* findByPathIndex(int32_t index);
    gaPathNode* getLastNode();
    gaPathNode* findNearestNode(const elVec3& point);
    struct Segment {
        gaPathNode* node = nullptr;
        gaPathNode* linked = nullptr;
    };
    Segment findNearestSegment(const elVec3& point);
    float getTrackDistance(const elVec3& point);

    std::deque<gaPathNode>& nodes() { return m_nodes; }
    const std::deque<gaPathNode>& nodes() const { return m_nodes; }
    std::vector<gaPathHotSpot>& hotSpots() { return m_hotSpots; }
    const std::vector<gaPathHotSpot>& hotSpots() const { return m_hotSpots; }
    float pathLength() const { return m_pathLength; }
    float finishDistance() const { return m_finishDistance; }

    // The shared generator word (a private one when the game has none installed)
    // and the race clock (0 without one).
    uint32_t& randomWord();
    float raceClock() const;

private:
    void resolveLinks();
    void assignMainPath(gaPathNode* start);
    void assignBranches();
    void orderHotSpots();

    // Nodes keep their addresses while more are appended, since links point at them.
    std::deque<gaPathNode> m_nodes;
    std::vector<gaPathHotSpot> m_hotSpots;
    int32_t m_lastNode = -1;
    float m_pathLength = 0.0f;
    float m_finishDistance = 0.0f;
    uint32_t m_ownRandomWord = 0;

    static inline gaNodeManager* s_instance = nullptr;
};
