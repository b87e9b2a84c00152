// The helicopter's flight along its route: each frame the route decides where the
// helicopter goes, and the flight turns that into manoeuvres of the helicopter
// model (a move-to per leg, a face-target turn toward the player at the last node,
// then hovering there or disappearing) and steps them.
#pragma once
#include <cstdint>

#include "engine/core/math/random.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"
#include "game/events/helicopter.h"
#include "game/events/helimanoeuvres.h"

class gaHelicopterFlight {
public:
    static constexpr int32_t kFaceFrames = 120;

    // The helicopter model the manoeuvres move; without one the flight does nothing.
    void bind(elVisual3d* model, elRandomMT* random);
    // Every manoeuvre dropped, the model shown at the route's first node facing its
    // second.
    void restart(const gaHelicopterRoute& route);
    // One frame: the route's step from the helicopter's place, then the manoeuvres
    // its state asks for, then every manoeuvre stepped.
    void update(gaHelicopterRoute& route, float helicopterDistance, float playerDistance, const elVec3& player,
                float dt);
    void release();

    elVec3 position() const { return model ? model->transform.row[3] : elVec3(); }
    // The node of the route nearest a point (-1 without nodes).
    static int32_t nearestNode(const gaHelicopterRoute& route, const elVec3& at);

    elSSP<elVisual3d> model;
    elRandomMT* random = nullptr;
    gaHeliManoeuvreList manoeuvres;
    gaHeliMoveTo moveTo;
    gaHeliHover hover;
    gaHeliFaceTarget face;
    uint8_t hoverAtLastNode = 0;
    uint8_t hidden = 0;

private:
    void startLeg(const gaHelicopterRoute& route, float dt);
};
