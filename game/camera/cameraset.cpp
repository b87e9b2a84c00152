/*
 * Keeps the one camera set. It holds up to 12 controllers and a map of named set-ups taken from
 * scene entities. bindPlayers ties controller i to the race player at playerSlots[i], update runs
 * every controller, and resetForRace returns each controller to its chosen mode's camera.
 */
#include "game/camera/cameraset.h"

#include <algorithm>

#include "game/camera/cameracontroller.h"
#include "game/camera/cameraflow.h"

gaCameraSet* gaCameraSet::create(int32_t count) {
    // Later calls return the existing set and ignore count.
    if (!s_instance) s_instance = new gaCameraSet(count);
    return s_instance;
}

void gaCameraSet::destroy() {
    delete s_instance;
    s_instance = nullptr;
}

gaCameraSet::gaCameraSet(int32_t count) {
    // For example, 0 or less gives 1 controller, and 20 gives 12.
    count = std::clamp(count, 1, kMaxControllers);
    for (int32_t i = 0; i < kMaxControllers; ++i) {
        // Every slot starts unbound, those past count included.
        playerSlots[i] = -1;
        if (i < count) controllers[i] = new gaCameraController();
    }
}

gaCameraSet::~gaCameraSet() {
    for (gaCameraController*& c : controllers) {
        delete c;
        c = nullptr;
    }
    setups.clear();
    // Clears the shared pointer only when it points at this set.
    if (s_instance == this) s_instance = nullptr;
}

void gaCameraSet::bindPlayers() {
    const gaCameraFlow& flow = gaCameraFlow::get();
    for (int32_t i = 0; i < kMaxControllers; ++i) {
        if (!controllers[i]) continue;
        // A player that never registered its place leaves its controller unbound.
        const int32_t slot = playerSlots[i];
        if (slot < 0 || slot >= int32_t(flow.players.size())) continue;
        controllers[i]->bindPlayer(i, flow.players[size_t(slot)]);
    }
}

void gaCameraSet::update() {
    for (gaCameraController* c : controllers)
        if (c) c->update();
}

void gaCameraSet::resetForRace() {
    for (gaCameraController* c : controllers) {
        if (!c) continue;
        // Done before the switch below, so the switch reads the mode as this reset left it.
        if (gaCameraModeTable[c->modeIndex] == gaCameraIdBumper) c->resetCameraMode();
        c->resetState();
        c->requestSwitch(gaCameraModeTable[c->modeIndex], true);
    }
}

gaCameraSetup& gaCameraSet::addSetup(const elToken& name, const elVec3& position, const elVec3& look, float fov,
                                     bool lookFlag) {
    // operator[] makes a new entry or overwrites one of the same name; the name field keeps its
    // default.
    gaCameraSetup& s = setups[name];
    s.position = position;
    s.look = look;
    s.fov = fov;
    s.lookFlag = lookFlag;
    // Each add sets the trailing values to 0.5, 0.5, 1, 1 rather than the struct's all-1 defaults.
    s.trailing[0] = 0.5f;
    s.trailing[1] = 0.5f;
    s.trailing[2] = 1.0f;
    s.trailing[3] = 1.0f;
    return s;
}

const gaCameraSetup* gaCameraSet::findSetup(const elToken& name) const {
    auto it = setups.find(name);
    // The pointer stays valid until that entry is removed or the map is cleared.
    return it == setups.end() ? nullptr : &it->second;
}
