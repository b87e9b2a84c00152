/*
 * Turns the route's decisions into motion of the helicopter model. bind hands the model and
 * generator to every manoeuvre, and restart clears the manoeuvres and sets the model at node 0.
 * update lets the route choose targets only while its state is kNextTarget or earlier, starts the
 * manoeuvre that a newly entered state needs, and steps the list once. The flight itself moves the
 * later states: kFacing becomes kDone once the face turn leaves the list, and kDone becomes
 * kHovering or hides the model.
 */
#include "game/events/helicopterflight.h"

namespace {
const elVec3 kFlightUp(0.0f, 1.0f, 0.0f);
}  // namespace

void gaHelicopterFlight::bind(elVisual3d* heli, elRandomMT* generator) {
    model = heli;
    random = generator;
    moveTo.model = heli;
    moveTo.turn.model = heli;
    hover.model = heli;
    hover.random = generator;
}

void gaHelicopterFlight::restart(const gaHelicopterRoute& route) {
    manoeuvres.clear();
    moveTo.active = 0;
    moveTo.velocity = elVec3();
    face.active = 0;
    hover.active = 0;
    hidden = 0;
    // Without a model the counters are still reset, but nothing is placed or shown.
    if (!model) return;
    model->shown = 1;
    // A look direction needs two nodes; with fewer, the model keeps whatever transform it had.
    if (route.nodes.size() >= 2) {
        const elVec3 from = route.nodes[0].position;
        model->transform.setPositionAndLookDirection(from, route.nodes[1].position - from, kFlightUp);
    }
}

int32_t gaHelicopterFlight::nearestNode(const gaHelicopterRoute& route, const elVec3& at) {
    int32_t best = -1;
    float bestSq = 0.0f;
    for (size_t i = 0; i < route.nodes.size(); ++i) {
        const float d = elVec3::distanceSquared(route.nodes[i].position, at);
        // A linear scan over squared distances: on a tie the earlier index wins, and an empty
        // route answers -1.
        if (best < 0 || d < bestSq) {
            best = int32_t(i);
            bestSq = d;
        }
    }
    return best;
}

void gaHelicopterFlight::startLeg(const gaHelicopterRoute& route, float dt) {
    // moveTo.start reads the velocity left by the previous leg, so each new leg ramps from the
    // speed the last one ended at.
    moveTo.start(route.targetPosition, route.desiredSpeed, dt);
    manoeuvres.add(moveTo);
}

void gaHelicopterFlight::update(gaHelicopterRoute& route, float helicopterDistance, float playerDistance,
                                const elVec3& player, float dt) {
    if (!model) return;
    const int32_t before = route.state;
    // While the route is still in kStart, the model is held at node 0 every frame.
    if (before == gaHelicopterRoute::kStart && route.nodes.size() >= 2) {
        const elVec3 from = route.nodes[0].position;
        model->transform.setPositionAndLookDirection(from, route.nodes[1].position - from, kFlightUp);
    }
    if (before <= gaHelicopterRoute::kNextTarget)
        route.update(position(), helicopterDistance, playerDistance, nearestNode(route, player),
                     nearestNode(route, position()));
    const int32_t now = route.state;
    switch (now) {
    case gaHelicopterRoute::kFirstTarget:
        // The first leg starts only on the kStart transition, so it is not restarted on later
        // frames that stay in kFirstTarget.
        if (before == gaHelicopterRoute::kStart) startLeg(route, dt);
        break;
    case gaHelicopterRoute::kNextTarget:
        // Arrived: the leg ends here.
        moveTo.active = 0;
        break;
    case gaHelicopterRoute::kFlying:
        if (before != gaHelicopterRoute::kFlying) {
            moveTo.active = 0;
            startLeg(route, dt);
        }
        break;
    case gaHelicopterRoute::kFacing:
        // The face turn starts only with a generator bound, because its pause is drawn from it.
        // Without one, the state still reaches kDone once the list empties.
        if (before != gaHelicopterRoute::kFacing) {
            moveTo.active = 0;
            if (random) {
                face.start(model.get(), player, kFaceFrames, *random);
                manoeuvres.add(face);
            }
        } else if (manoeuvres.empty()) {
            face.active = 0;
            route.state = gaHelicopterRoute::kDone;
        }
        break;
    case gaHelicopterRoute::kDone:
        // hidden makes the hide happen once; restart clears it and shows the model again.
        if (!hoverAtLastNode) {
            if (!hidden) model->shown = 0;
            hidden = 1;
            break;
        }
        // The anchor is the pose on arrival. The hover's kDecide step measures drift against it.
        hover.anchor = model->transform;
        hover.anchor.orthonormalise();
        hover.idleBudget = gaHeliHover::kFirstIdleBudget;
        route.state = gaHelicopterRoute::kHovering;
        break;
    case gaHelicopterRoute::kHovering:
        // A new hover segment starts each time the previous one has left the list.
        if (manoeuvres.empty()) {
            hover.start(gaHeliHover::kEventParameters);
            manoeuvres.add(hover);
        }
        break;
    default:
        break;
    }
    // Stepping comes after the state changes, so a manoeuvre started this frame already moves this
    // frame.
    manoeuvres.step(dt);
}

void gaHelicopterFlight::release() {
    manoeuvres.clear();
    moveTo.active = 0;
    moveTo.model.reset();
    moveTo.turn.model.reset();
    hover.model.reset();
    face.model.reset();
    model.reset();
}
