// The car's air-resistance effect and its node, and the slow-motion jump:
// two airborne behaviours the current event switches on.
#include "game/vehicle/damage/airresist.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/curve.h"
#include "engine/core/math/mathfn.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/animation/skeletal.h"
#include "engine/visual/visualshader.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/vehicleframe.h"

namespace {

// Horizontal-plane direction used by the attitude test: z removed, normalised
// with (0, 0, 1) for a zero vector. Kept as is: the attitude drops z, not y.
elVec3 withoutZ(const elVec3& v) { return elVec3(v.x, v.y, 0.0f).normalised(); }

}  // namespace

// --- the node ---

gaAirResistNode::gaAirResistNode(elVisual3d* v) : visual(v) {
    // Registers this node as the visual's node callback; a null visual leaves nothing registered.
    if (v) v->nodeCb = this;
}

gaAirResistNode::~gaAirResistNode() {
    // The slot is cleared only while it still points at this node, so a callback installed on the
    // visual later is left alone.
    if (visual && visual->nodeCb == this) visual->nodeCb = nullptr;
    visual = nullptr;
}

void gaAirResistNode::setNodeMask(uint8_t* maskBytes, uint32_t count) {
    // The mask is rewritten only while maskDirty is set (at construction, after reset, when the
    // value leaves 0 and when it lands on 0); every node becomes 1 while the value is above 0 and
    // 0 otherwise.
    if (!maskDirty || !maskBytes) return;
    maskDirty = 0;
    std::fill(maskBytes, maskBytes + count, static_cast<uint8_t>(value > 0.0f ? 1 : 0));
}

void gaAirResistNode::updateNodes(int32_t, elMatrix43*, uint8_t* alphaBytes, uint32_t count) {
    if (!alphaBytes) return;
    // Every node gets the same alpha: the value clamped to 0..1, scaled to 0..255 and rounded, so
    // 0.5 gives lround(127.5) = 128.
    const float v = clampFloat(value, 0.0f, 1.0f);
    std::fill(alphaBytes, alphaBytes + count, static_cast<uint8_t>(std::lround(v * 255.0f)));
}

void gaAirResistNode::updateAltNodes(int32_t pass, elMatrix43* matrices, uint8_t* alphaBytes, uint32_t count) {
    // The alternate node set fades exactly like the main one.
    updateNodes(pass, matrices, alphaBytes, count);
}

void gaAirResistNode::fadeTo(float newTarget, float seconds) {
    if (newTarget == target) return;
    target = newTarget;
    // The rate is value units per second: fadeTo(1, 0.5) gives 2, so a fade from 0 takes half a
    // second; a zero or negative duration gives 1e6, which reaches the target in one step.
    rate = seconds > 0.0f ? 1.0f / seconds : 1.0e6f;
}

void gaAirResistNode::update(float dt) {
    if (value == target) return;
    // Checked before the step, while the value is still 0, so the mask shows the nodes as soon as
    // a fade-in begins.
    if (value == 0.0f && target > 0.0f) maskDirty = 1;
    // When approachValue returns true and the value has landed on 0, the mask is marked dirty
    // again so the nodes get hidden.
    if (approachValue(value, target, rate * dt) && value == 0.0f) maskDirty = 1;
}

void gaAirResistNode::reset() {
    // Value, target and rate all return to 0, and the next setNodeMask hides every node.
    rate = target = value = 0.0f;
    maskDirty = 1;
}

// --- the car's air resistance ---

void gaCar::setupAirResist() {
    gaCarHost& host = gaCarHost::get();
    // Without the event's air resistance nothing is built; the visual, node and layers are created
    // only on the first call and kept, while the state always restarts at 0.
    if (!host.eventAirResistance()) return;
    if (!airResistVisual) {
        elVisual3d* v = new elVisual3d();
        airResistVisual = v;
        v->shown = 1;
        v->setVisible(true);
        // Only the cull bit is cleared; the other flag bits are kept.
        v->flags = static_cast<uint8_t>(v->flags & ~elVisual3d::kFlagCull);
        v->model = "Misc/AirResist/AirResist";
        v->markDirty();
        v->setShader(new elVisualShader());
        // Created after the visual exists, so the node's constructor can register itself on it.
        airResistNode = std::make_unique<gaAirResistNode>(v);
        elSkeletal* skeleton = new elSkeletal();
        v->setSkeletal(skeleton);
        // Both layers start at full weight; the cross-fade then moves the one
        // the state asks for up and the other down (see updateAirResist).
        airResistGoodLayer = skeleton->createBlendLayer();
        airResistBadLayer = skeleton->createBlendLayer();
        const char* names[2] = {"Misc/AirResist/AirResist_good", "Misc/AirResist/AirResist_bad"};
        elSkeletalBlendLayer* layers[2] = {airResistGoodLayer.get(), airResistBadLayer.get()};
        for (int i = 0; i < 2; ++i) {
            // A layer the skeleton did not create is skipped; the blending in updateAirResist runs
            // only when both exist.
            if (!layers[i]) continue;
            layers[i]->animation = names[i];
            layers[i]->enabled = layers[i]->loop = layers[i]->selfAdvancing = 1;
            layers[i]->weight = 1.0f;
        }
        if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
            device->loadModel(v->model, false);
            for (const char* n : names) device->loadAnimation(elAnimationResource(n), false);
            // The context belongs to the owning player's index, or 0 without a player.
            device->createVisualContext(v, player ? player->playerIndex() : 0);
        }
        host.addVisualToViews(v);
    }
    airResistState = 0;
}

void gaCar::updateAirResist() {
    gaCarHost& host = gaCarHost::get();
    if (!host.eventAirResistance()) return;
    const float dt = frameSeconds();
    gaVehiclePhys* vehicle = player ? player->vehicle() : nullptr;
    // Shared exit: clears the charge and state, restores normal gravity and fades the visual out
    // over a quarter second.
    auto switchOff = [&]() {
        airResistCharge = 0.0f;
        airResistState = 0;
        if (vehicle) vehicle->gravityScale = 1.0f;
        if (airResistNode) airResistNode->fadeTo(0.0f, 0.25f);
    };
    // No vehicle counts as touching, so the effect stays off.
    const bool touching = !vehicle || vehicle->contactFlag();
    bool judge = true;
    // Contact, the showroom or spent air-resist time end the effect; the state is 0 after this
    // either way, so judging and blending are skipped this frame.
    if (touching || host.showroom() || airResistTime <= 0.0f) {
        if (airResistState != 0) switchOff();
        if (airResistState == 0) judge = false;
    } else if (airResistState == 0) {
        // Airborne while off, the charge collects frame time; after 0.75 s the state becomes 1,
        // the visual fades in over 0.5 s and judging starts on that same frame.
        airResistCharge += dt;
        if (airResistCharge >= 0.75f) {
            airResistState = 1;
            if (airResistNode) airResistNode->fadeTo(1.0f, 0.5f);
        }
        if (airResistState == 0) judge = false;
    }
    if (judge && airResistTime > 0.0f) {
        const elVec3 d = withoutZ(velocity);
        const elVec3 f = withoutZ(transform.row[2]);
        const elVec3& u = transform.row[1];
        // Bad attitude: the flattened velocity and the flattened row-2 axis agree less than
        // airResistCosA in either sign, or row 1's y falls below airResistCosB.
        const bool bad = std::fabs(elVec3::dot(d, f)) < airResistCosA || u.y < airResistCosB;
        // While the cooldown is still 0 or more, a bad attitude only counts it down and keeps
        // state 2; once it goes negative the car gets state 3 and a braking impulse each frame.
        if (bad && airResistCool >= 0.0f) {
            airResistCool -= dt;
            airResistState = 2;
        } else if (bad) {
            if (vehicle) {
                vehicle->gravityScale = 1.0f;
                // The impulse opposes the velocity with y removed and has size mass × speed ×
                // 0.001; mass 1000 at speed 20 gives 20.
                const elVec3 h = elVec3(velocity.x, 0.0f, velocity.z).normalised();
                if (vehicle->hasRigidBody())
                    vehicle->applyImpulse(h * -(vehicle->carParams.mass * velocity.length() * 0.001f), elVec3());
            }
            airResistState = 3;
        } else {
            // A good attitude spends air-resist time and rearms the cooldown at 0.2 s.
            airResistTime -= dt;
            airResistCool = 0.2f;
            airResistState = 2;
        }
        // Running out of time switches the effect off on this frame.
        if (airResistTime < 0.0f) switchOff();
    }
    if (judge && airResistGoodLayer && airResistBadLayer) {
        // State 2 raises the good layer; any other state raises the bad one.
        elSkeletalBlendLayer* rising = airResistState == 2 ? airResistGoodLayer.get() : airResistBadLayer.get();
        elSkeletalBlendLayer* falling = rising == airResistGoodLayer.get() ? airResistBadLayer.get() : airResistGoodLayer.get();
        if (rising->weight < 1.0f) {
            // The rising layer gains 4 per second (full after 0.25 s) and the other is capped so
            // the two sum to at most 1; rising 0.5 at dt 0.1 becomes 0.9 and caps the other at
            // 0.1.
            rising->weight = std::min(rising->weight + 4.0f * dt, 1.0f);
            falling->weight = std::min(falling->weight, 1.0f - rising->weight);
        } else if (falling->weight >= 1.0f) {
            // Both start full: the layer the state does not ask for gives way.
            falling->weight = 0.0f;
        }
        if (elVisualShader* m = airResistVisual ? airResistVisual->getShader().get() : nullptr) {
            // Shader floats 1..4 blend from red to pale green by the good layer's weight; weight
            // 0.5 gives (0.935, 0.5, 0.435, 1).
            const float bad[4] = {1.0f, 0.0f, 0.0f, 1.0f}, good[4] = {0.87f, 1.0f, 0.87f, 1.0f};
            const float g = airResistGoodLayer->weight;
            for (int i = 0; i < 4; ++i) m->floats12[1 + i] = bad[i] + (good[i] - bad[i]) * g;
        }
    }
    // The node steps every frame the event is on, including after a switch-off, so fade-outs
    // finish.
    if (airResistNode) airResistNode->update(dt);
}

void gaCar::releaseAirResist() {
    airResistGoodLayer = nullptr;
    airResistBadLayer = nullptr;
    if (airResistVisual) {
        gaCarHost::get().removeVisualFromViews(airResistVisual.get());
        // Cleared here, so the node's destructor no longer finds itself in the slot.
        airResistVisual->nodeCb = nullptr;
    }
    airResistNode.reset();
    airResistVisual = nullptr;
}

// --- the slow-motion jump ---

uint8_t gaCar::slowMotionStarted = 0;
// Both flags are static, so every car shares one slow-motion jump state.
uint8_t gaCar::slowMotionFinished = 0;

float gaCar::slowMotionFactorOf(float x) {
    // Values under about 1.27 would give a factor of 0 or less, and a square
    // root of it later: at least 1 (no slow motion), and 1 for a non-finite value.
    if (!std::isfinite(x)) return 1.0f;
    // Linear in x: 1.5 gives 5 and 4 gives 60, so x = 2 gives 11 + 5 = 16.
    return std::max((x - 1.5f) / 2.5f * 55.0f + 5.0f, 1.0f);
}

void gaCar::resetSlowMotionJump() {
    float x = 0.0f;
    if (!gaCarHost::get().eventSlowMotion(x)) return;
    // Without the event nothing is reset; otherwise the shared flags clear and the factor is taken
    // from the event's value.
    slowMotionStarted = slowMotionFinished = 0;
    slowMotionFactor = slowMotionFactorOf(x);
}

void gaCar::updateSlowMotionJump() {
    float x = 0.0f;
    if (!gaCarHost::get().eventSlowMotion(x) || slowMotionFinished) return;
    gaVehiclePhys* vehicle = player ? player->vehicle() : nullptr;
    // Nothing happens until the vehicle has been airborne at least 1 s; a NaN air time also fails
    // this test.
    if (!vehicle || !(vehicle->airTime >= 1.0f)) return;
    if (!vehicle->contactFlag()) {
        if (!slowMotionStarted) {
            // Once per jump an impulse of mass × (length − length/√k) opposes the velocity; factor
            // 16 at speed 20 gives mass × (20 − 5).
            slowMotionStarted = 1;
            const float length = velocity.length();
            const float k = std::max(slowMotionFactor, 1.0f);
            if (vehicle->hasRigidBody() && length > 0.0f)
                vehicle->applyImpulse(velocity.normalised() * -(vehicle->carParams.mass * (length - length / mathSqrt(k))),
                                      elVec3());
        }
        // Every airborne frame gravity is divided by the factor, so 16 gives a gravity scale of
        // 0.0625.
        vehicle->gravityScale = 1.0f / std::max(slowMotionFactor, 1.0f);
        return;
    }
    // Landing restores full gravity, and only a landing after the start marks the jump finished,
    // so each reset allows a single slow-motion jump.
    vehicle->gravityScale = 1.0f;
    if (slowMotionStarted) slowMotionFinished = 1;
}
