#pragma once
// gaCameraSet: the level's owner of the per-player camera controllers and of
// the named camera set-ups that the scene's fixed and static camera entities
// define.

#include <cstdint>
#include <map>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/core/scripts/scriptcontext.h"

class gaCameraController;

// A named camera position of the level.
struct gaCameraSetup {
    elVec3 position;
    elVec3 look{0, 0, 1};
    float fov = 0.0f;
    // True: look along `look`; false: follow the car.
    bool lookFlag = false;
    char name[32] = "CAM-NOT-SET";
    float trailing[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class gaCameraSet {
public:
    static constexpr int32_t kMaxControllers = 12;

    // The level loader's creator: the one set, made once with count = the
    // number of local players (at least 1).
    static gaCameraSet* create(int32_t count);
    static gaCameraSet* instance() { return s_instance; }
    static void destroy();

    explicit gaCameraSet(int32_t count);
    ~gaCameraSet();
    gaCameraSet(const gaCameraSet&) = delete;
    gaCameraSet& operator=(const gaCameraSet&) = delete;

    // Binds controller i to the player at playerSlots[i] of the race's player
    // list; entries without a controller or a player are skipped.
    void bindPlayers();
    void update();
    // The race's reset: a controller whose chosen mode is the bumper camera
    // goes back to mode 0; every controller returns to a quiet state and
    // shows its mode's camera.
    void resetForRace();
    gaCameraSetup& addSetup(const elToken& name, const elVec3& position, const elVec3& look, float fov,
                            bool lookFlag);
    const gaCameraSetup* findSetup(const elToken& name) const;
    // Scene loads and swaps start from an empty set-up map.
    void clearSetups() { setups.clear(); }

    gaCameraController* controllers[kMaxControllers] = {};
    int32_t playerSlots[kMaxControllers];
    // The debug camera: 1 fly camera, 2 inverted fly camera, 3 bird's-eye,
    // 4 side camera; any other value none.
    int32_t debugCameraMode = 0;
    std::map<elToken, gaCameraSetup> setups;
    // The one script context of "config/cameras" every camera of the level
    // reads its settings from; made by the first camera that reads them.
    elSSP<elScriptContext> configContext;

private:
    static inline gaCameraSet* s_instance = nullptr;
};
