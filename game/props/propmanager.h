// gaPropManager: the single owner of a level's props. Loads the prop table once,
// hands out its records by name, keeps every registered prop, the props that need
// updating this frame and the node trees whose pieces are moving; updates and
// resets them and pushes props away from explosions.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "game/base/singleton.h"
#include "game/props/propconfig.h"

class gaPropBase;
class gaPropNodes;

class gaPropManager : public gaSingleton<gaPropManager> {
public:
    static constexpr const char* kSingletonName = "gaPropManager";
    static constexpr size_t kActiveReserve = 768;
    static constexpr size_t kTreeReserve = 128;
    static constexpr int32_t kMaxMovingPieces = 128;
    static constexpr int32_t kTreesPerPass = 64;

    // The script the table comes from; tests point it elsewhere.
    static inline const char* configScript = "config/props";

    gaPropManager();
    ~gaPropManager();
    gaPropManager(const gaPropManager&) = delete;
    gaPropManager& operator=(const gaPropManager&) = delete;

    void loadConfig();
    // The first record of that name (case-insensitive), its use count raised; null when none.
    gaPropConfig* findPropConfig(const char* name);
    // False when the prop is already registered.
    bool registerProp(gaPropBase* prop);
    void activate(gaPropBase* prop);
    void resetForRace();
    void update();
    // A tree starts to move; beyond 128 moving pieces the farthest (at most 24) freeze.
    void addAnimatedTree(gaPropNodes* tree);
    // The kinematic pass over at most 64 trees, continuing where the last one stopped.
    void runKinematicPass();
    // The race-begin culling pass: each culled prop is linked by `link` into the
    // culling volume that holds it; one that no volume holds is hidden from every car.
    void relinkCulled(bool (*link)(gaPropBase* prop));
    void blast(const elVec3& centre, float innerRadius, float outerRadius, float impulse);
    void showAll();
    void updateVisualPriorities();
    void setTreeLod(int32_t value);
    void clearTrees();

    std::vector<gaPropBase*> props;
    std::vector<gaPropBase*> active;
    std::vector<gaPropNodes*> animatedTrees;
    std::vector<gaPropConfig> configs;
    std::vector<elVec4> planes;
    // Scratch of the kinematic piece pass: one hit list per piece of the tree being
    // swept, grown to the tree's piece list.
    std::vector<std::vector<elCollisionHit>> hitLists;
    struct FarPiece {
        void* piece = nullptr;
        gaPropNodes* tree = nullptr;
        float distanceSquared = 0.0f;
    };
    std::vector<FarPiece> farPieces;
    uint32_t treeCursor = 0;
    float blastDelay[3] = {2.0f, 3.0f, 0.5f};
    uint8_t blastPass = 1;
    int32_t explosionsThisFrame = 0;
};
