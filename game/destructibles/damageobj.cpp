/*
 * Builds and runs one destructible scenery object: the constructor makes the visual, shadow,
 * painted material and damage node, then a convex-hull body for objects that are not suspended.
 * Each frame, update gathers the first player car's direct hit on a collision part or the
 * strongest recorded impact, and passes it through applyImpact to the damage node's bones. It then
 * lets the node update, moves the visual with the body, and for wobbling objects drives two
 * springs that tilt the visual. resetContactState puts the pose, body, damage and springs back to
 * the stored transform.
 */
#include "game/destructibles/damageobj.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "engine/core/math/random.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/physics/physworld.h"
#include "game/destructibles/damagemanager.h"
#include "game/destructibles/damagenode.h"
#include "game/destructibles/damageservices.h"
#include "game/level/factories/levelviews.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelservices.h"

const uint8_t gaDamageObj::kPaint[8][6] = {
    {239, 230, 209, 251, 248, 240}, {229, 215, 89, 250, 247, 167}, {165, 28, 32, 247, 108, 53},
    {231, 137, 46, 254, 196, 21},   {157, 197, 112, 229, 252, 136}, {58, 153, 205, 98, 230, 246},
    {222, 86, 74, 250, 134, 71},    {43, 61, 103, 65, 129, 184},
};

namespace {

// Turns the wobble springs' degree positions into radians (pi/180) for setRotationAxisAngle.
constexpr float kDegrees = 0.017453293f;

// Normalised copy of v, or the fallback when v has zero length, so a degenerate cross product or
// normal never gets normalised.
elVec3 unitOr(const elVec3& v, const elVec3& fallback) {
    if (v.lengthSquared() <= 0.0f) return fallback;
    elVec3 u = v;
    u.normalise();
    return u;
}

}  // namespace

gaDamageObj::gaDamageObj(const char* modelName, const elMatrix43& transform, bool placeOnGroundFlag)
    : gaPhys(kKind, "gaDamageObj") {
    const char* model = modelName ? modelName : "";
    storedTransform = transform;
    m_transform = transform;
    placeOnGround = placeOnGroundFlag ? 1 : 0;
    // 2. The visual.
    visual = new elVisual3d();
    // An empty or refused name leaves the visual without a model, but the object is still built.
    if (*model && gaLevelServices::isSafeDataName(model)) visual->model = elModelResource(model);
    visual->transform = storedTransform;
    visual->flags = 1;
    gaLevelViews::setShown(visual.get(), true);
    gaLevelViews::showInViews(visual.get());
    // 3., 4. Shadow and draw priority.
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    elSSP<elVisualShadow> shadow(new elVisualShadow());
    shadow->shadowModel = visual->model;
    if (env) {
        shadow->shadowModel = visual->model;
        shadow->setColour(env->shadowColour);
    }
    visual->setShadow(shadow.get());
    visual->radiusFactor = 3.3f;
    if (env) env->classifyVisual(visual.get());
    // 5. The material: mud colour and one of the paint pairs.
    elSSP<elVisualShader> material(new elVisualShader());
    if (env) {
        // Mud colour components are clamped to 0..1 and scaled to bytes with truncation, e.g. 0.5
        // becomes 127.
        material->dirtTint[0] = uint8_t(std::clamp(env->mudColour.x, 0.0f, 1.0f) * 255.0f);
        material->dirtTint[1] = uint8_t(std::clamp(env->mudColour.y, 0.0f, 1.0f) * 255.0f);
        material->dirtTint[2] = uint8_t(std::clamp(env->mudColour.z, 0.0f, 1.0f) * 255.0f);
    }
    elRandomMT* mt = gaDamageServices::randomMT ? gaDamageServices::randomMT() : nullptr;
    // The clamp keeps the row index inside kPaint's eight rows; without a generator every object
    // gets row 0.
    paintEntry = mt ? std::clamp(mt->nextIntRange(0, 7), 0, 7) : 0;
    // First, middle (the mean) and second colour of the pair, each with alpha 1.
    const uint8_t* pair = kPaint[paintEntry];
    // floats6 holds three RGBA colours: slots 0-2 the first colour, 4-6 the mean of the pair, 8-10
    // the second; a byte of 128 becomes 0.5.
    for (int c = 0; c < 3; ++c) {
        const float first = float(pair[c]) / 256.0f;
        const float second = float(pair[3 + c]) / 256.0f;
        material->floats6[c] = first;
        material->floats6[4 + c] = 0.5f * (first + second);
        material->floats6[8 + c] = second;
    }
    material->floats6[3] = material->floats6[7] = material->floats6[11] = 1.0f;
    material->floats4[0] = material->floats4[1] = 0.5f;
    material->paintFlag = 1;
    visual->setShader(material.get());
    // 6. Suspended objects (aircraft, cable cars) hang still and wobble.
    if (std::strstr(model, "jet") || std::strstr(model, "smash_cablecar")) {
        suspended = 1;
        wobbles = 1;
        placeOnGround = 0;
    }
    // 7.
    damageNode = std::make_unique<gaDamageNode>(this, visual.get(), suspended != 0);
    visual->nodeCb = damageNode.get();
    // 8.
    if (!suspended) createBody(model);
}

gaDamageObj::~gaDamageObj() {
    // The visual's callback is cleared before the node is freed, so the visual does not keep a
    // pointer to a destroyed node.
    if (visual) {
        gaLevelViews::hideFromViews(visual.get());
        visual->nodeCb = nullptr;
    }
    damageNode.reset();
    if (rigidBody() && isInWorld())
        if (elPhysWorld* world = elPhysWorld::instance()) world->removeBody(this);
}

void gaDamageObj::createBody(const char* model) {
    std::vector<elVec3> points;
    char collisionName[128];
    elCollisionDevice3d* collision = gaLevelServices::collision();
    // A missing collision model leaves an empty hull; the object is still made.
    if (collision && gaDamageCollisionModel(model, collisionName, sizeof collisionName)) {
        const elModelResource collisionModel(collisionName);
        if (collision->modelFileExists(collisionModel)) {
            elSSP<elCollisionPrimitive3d> primitive = collision->createTrimesh(collisionModel, 0);
            if (auto* mesh = dynamic_cast<elTrimeshPrimitive*>(primitive.get())) {
                const float* v = mesh->vertices();
                for (uint32_t i = 0; v && i < mesh->vertexCount(); ++i) points.emplace_back(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
            }
        }
    }
    hullPoints = uint32_t(points.size());
    isSmashCar = std::strstr(model, "destructibles/smashcar/smashcar") ? 1 : 0;
    createConvexHullBody(points, storedTransform, kMass, elVec3(1, 1, 1), elVec3());
    if (btRigidBody* rb = rigidBody()) {
        rb->setFriction(4.85f);
        rb->setRestitution(0.0f);
        if (elPhysWorld* world = elPhysWorld::instance()) world->addBody(this, 32, 47);
    }
    // Grounding runs after the body exists, then resetTransform moves the body to the grounded
    // storedTransform.
    placeOnTheGround();
    resetTransform(storedTransform);
    // Smash cars are allowed to go to sleep right away instead of staying awake after placement.
    if (isSmashCar && rigidBody()) rigidBody()->forceActivationState(WANTS_DEACTIVATION);
    m_listens = true;
}

void gaDamageObj::placeOnTheGround() {
    // Forces the body awake unless deactivation or simulation is already disabled.
    if (!placeOnGround || suspended) return;
    if (btRigidBody* rb = rigidBody()) {
        const int state = rb->getActivationState();
        if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION) rb->forceActivationState(DISABLE_DEACTIVATION);
    }
    elPhysWorld* world = elPhysWorld::instance();
    if (!world) return;
    const elVec3 origin = storedTransform.translation();
    std::vector<elPhysRayHit> hits;
    // Casts from one unit above to ten below the origin, keeping up to four hits, then sorts them
    // nearest first.
    world->rayTestAll(origin + elVec3(0, 1, 0), origin - elVec3(0, 10, 0), hits, 4, nullptr);
    std::stable_sort(hits.begin(), hits.end(), [](const elPhysRayHit& a, const elPhysRayHit& b) { return a.fraction < b.fraction; });
    for (const elPhysRayHit& hit : hits) {
        if (hit.body == this) continue;
        // A hit is accepted when its body is of kind 2 or the hit point is not above the origin;
        // the first accepted hit wins.
        if (!((hit.body && hit.body->kind() == 2) || !(hit.point.y > origin.y))) continue;
        // Rebuilds an orthonormal basis with up along the ground normal and forward kept as near
        // the old forward as possible, then lifts the origin by a quarter of the bounds height.
        const elVec3 up = unitOr(hit.normal, elVec3(0, 0, 1));
        elVec3 forward = unitOr(storedTransform.row[2], elVec3(0, 0, 1));
        const elVec3 side = unitOr(elVec3::cross(up, forward), elVec3(0, 0, 1));
        forward = unitOr(elVec3::cross(side, up), elVec3(0, 0, 1));
        storedTransform.row[0] = side;
        storedTransform.row[1] = up;
        storedTransform.row[2] = forward;
        storedTransform.row[3] = hit.point + elVec3(0, m_boundsSize.y * 0.25f, 0);
        break;
    }
    if (visual) visual->transform = storedTransform;
}

elVec3 gaDamageObj::applyImpact(float s, const elVec3& p) {
    const float clock = gaDamageServices::raceClock ? gaDamageServices::raceClock() : 0.0f;
    // Nothing happens in the first second after a race reset or for strengths of 2 or less; the
    // caller then gets (0, 0).
    if (!(clock > 1.0f) || !(s > 2.0f)) return elVec3();
    elMatrix43 frame = suspended ? storedTransform : m_transform;
    // The point is taken into model space through the inverse of the stored pose (suspended) or
    // the body pose; if the full inverse fails, a rigid inverse of the body pose is used.
    if (!frame.invert()) {
        frame = m_transform;
        frame.invertRigid();
    }
    const elVec3 l = frame.row[0] * p.x + frame.row[1] * p.y + frame.row[2] * p.z + frame.row[3];
    // Strength maps to 0..1 above 2: s = 6 gives e = 0.5, so radii 0.875 and 1.5 and amount 0.5; s
    // = 10 or more gives e = 1.
    const float e = std::min((s - 2.0f) / 8.0f, 1.0f);
    if (damageNode && damageNode->damageBones(l, 1.75f * e, 3.0f * e, e)) {
        if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->startSmash(p);
        damageNode->impactStrength = s;
        damageNode->impactPoint = l;
        if (gaDamageManager* manager = gaDamageManager::instance()) {
            const uint32_t points = manager->smashPoints(s, -1.0f);
            if (points && gaDamageServices::scoreSmash) gaDamageServices::scoreSmash(points);
        }
    }
    // The local x and y come back even when no bone was damaged, and they feed the wobble.
    return elVec3(l.x, l.y, 0.0f);
}

void gaDamageObj::recordImpact(const elVec3& point, float magnitude) {
    // Magnitude 25000 gives 0.5 × 10 = 5; anything at or above 50000 gives 10.
    const float strength = std::clamp(magnitude / 50000.0f, 0.0f, 1.0f) * 10.0f;
    if (strength >= pendingImpact) {
        pendingImpact = strength;
        pendingImpactPoint = point;
    }
}

void gaDamageObj::update() {
    float b = 0.0f;
    elVec3 local;
    // 1. Direct hits of the first player's car on a collision part.
    if (gaPhys* car = gaDamageServices::firstVehicleBody ? gaDamageServices::firstVehicleBody() : nullptr) {
        car->clearContactsOnNewStep();
        // Counts only when the car's strongest contact partner is one of this object's collision
        // parts; the velocity change is impulse over mass, and four times it is the strength.
        if (damageNode && damageNode->ownsCollisionPart(car->m_strongestPartner) && car->m_mass > 0.0f) {
            const float dv = car->m_impulseSum / car->m_mass;
            if (dv > 0.0f) {
                b = 4.0f * dv;
                elVec3 centre;
                car->getContactCentre(centre);
                local = applyImpact(4.0f * dv, centre);
            }
        }
    }
    // 2. Recorded impacts.
    if (pendingImpact > 0.0f) {
        b = pendingImpact * 0.25f;
        local = applyImpact(pendingImpact, pendingImpactPoint);
        pendingImpact = 0.0f;
    }
    if (damageNode) damageNode->update();
    // Bodied objects' visuals follow the simulated pose; suspended ones keep the stored pose,
    // which the wobble below then tilts.
    if (!suspended && visual) visual->transform = m_transform;
    if (visual)
        if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->classifyVisual(visual.get());
    if (wobbles) applyWobble(b, local.x, local.y, gaDamageServices::frameSeconds ? gaDamageServices::frameSeconds() : 0.0f);
}

void gaDamageObj::applyWobble(float b, float localX, float localY, float dt) {
    // Targets are clamped to 0..20, so hits on the negative side give no push; each spring then
    // steps with stiffness 20 and damping 2.
    wobbleRoll.step(std::clamp(localX * b, 0.0f, 20.0f), dt);
    wobblePitch.step(std::clamp(b * localY, 0.0f, 20.0f), dt);
    elMatrix43 m = storedTransform;
    // The rotation is done with the translation removed so the object tilts about its own origin,
    // then the origin is restored.
    const elVec3 pivot = m.row[3];
    m.row[3] = elVec3();
    elMatrix43 pitch;
    pitch.setRotationAxisAngle(unitOr(storedTransform.row[0], elVec3(1, 0, 0)), wobblePitch.position * kDegrees);
    m = pitch * m;
    elMatrix43 roll;
    roll.setRotationAxisAngle(unitOr(storedTransform.row[2], elVec3(0, 0, 1)), wobbleRoll.position * kDegrees);
    m = roll * m;
    m.row[3] = pivot;
    if (visual) visual->transform = m;
}

void gaDamageObj::resetContactState() {
    pendingImpact = 0.0f;
    pendingImpactPoint = elVec3();
    if (visual) visual->transform = storedTransform;
    if (damageNode) damageNode->reset();
    gaPhys::resetContactState();
    // Bodied objects get their body moved back to the stored pose; suspended ones only store it as
    // their transform.
    if (!suspended && rigidBody()) {
        resetTransform(storedTransform);
        if (isSmashCar) rigidBody()->forceActivationState(WANTS_DEACTIVATION);
    } else {
        storeTransform(storedTransform);
    }
    wobbleRoll.velocity = wobbleRoll.position = 0.0f;
    wobblePitch.velocity = wobblePitch.position = 0.0f;
}
