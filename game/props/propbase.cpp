/*
 * Shared behaviour of level props. build turns a model into a visual, a node tree and, for
 * physical records (type 0), a rigid body, then may align it to the ground and drop it onto it.
 * The physics callbacks onContactAdded and onContacts only record touches and the strongest
 * impact. update consumes these once per frame to break, score or start a pushed prop moving, and
 * returns whether the prop manager should keep updating it. Per-car visibility lives in
 * cullCounters, viewMask and volumeCounter, fed by changeCullingCount and changeVolumeCount and
 * turned into activation by refreshActivation.
 */
#include "game/props/propbase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/physics/physworld.h"
#include "engine/visual/animation/animcontroller.h"
#include "engine/visual/visualkinds.h"
#include "game/level/factories/levelviews.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelservices.h"
#include "game/props/propconfig.h"
#include "game/props/propmanager.h"
#include "game/props/propnodes.h"
#include "game/props/propservices.h"

namespace {

// The velocity is zero for a null body or one without a rigid body.
elVec3 velocityOf(const elPhysBody* body) {
    return body && body->rigidBody() ? elVec3(body->rigidBody()->getLinearVelocity().x(),
                                              body->rigidBody()->getLinearVelocity().y(),
                                              body->rigidBody()->getLinearVelocity().z())
                                     : elVec3();
}

// The highest hit of a ray (hits sorted by height, highest first).
bool highestHit(const elVec3& from, const elVec3& to, elPhysBody* ignore, elPhysRayHit& out) {
    // Fails when there is no world or no hit. The prop itself is excluded, and the stable sort
    // keeps the order of hits at equal height.
    elPhysWorld* world = elPhysWorld::instance();
    if (!world) return false;
    std::vector<elPhysRayHit> hits;
    if (!world->rayTestAll(from, to, hits, 0xFFFF, ignore) || hits.empty()) return false;
    std::stable_sort(hits.begin(), hits.end(),
                     [](const elPhysRayHit& a, const elPhysRayHit& b) { return a.point.y > b.point.y; });
    out = hits.front();
    return true;
}

}  // namespace

gaPropBase::gaPropBase(int32_t kind, const char* entityName, const gaPropConfig* record, const elMatrix43& transform,
                       bool placeOnGroundFlag, bool alignToGroundFlag)
    : gaPhys(kind, entityName ? entityName : ""), config(record) {
    // A null name becomes empty, and a long name is cut to the buffer.
    std::snprintf(name, sizeof name, "%s", entityName ? entityName : "");
    placeOnGround = placeOnGroundFlag ? 1 : 0;
    alignToGround = alignToGroundFlag ? 1 : 0;
    restTransform = transform;
    m_transform = transform;
    // Only a record with a model builds here. build may be called later, as pickups do for records
    // without one.
    if (config) {
        particleKind = config->particle;
        if (config->model.isValid())
            build(config->model.c_str(), transform, config->anim.isValid() ? config->anim.c_str() : nullptr);
    }
}

// The node callback is cleared before the node tree is freed, so the visual never calls into it,
// and the body leaves the world last.
gaPropBase::~gaPropBase() {
    if (gaPropServices::onPropRemoved) gaPropServices::onPropRemoved(this);
    stopMineLoop();
    if (mineDecal && gaLevelViews::removeFromMainView) gaLevelViews::removeFromMainView(mineDecal.get());
    mineLegs = nullptr;
    if (visual) {
        removeVisualFromViews();
        visual->nodeCb = nullptr;
    }
    nodes.reset();
    if (inWorld())
        if (elPhysWorld* world = elPhysWorld::instance()) world->removeBody(this);
}

bool gaPropBase::inWorld() const { return rigidBody() && isInWorld(); }

bool gaPropBase::hasCollisionNode() const { return nodes && nodes->collisionNode >= 0; }

// Drivable records use their own mask, chosen each time the body joins the world.
uint16_t gaPropBase::collisionMask() const { return config && config->drivable ? kPropDrivableMask : kPropMask; }

void gaPropBase::addVisualToViews() {
    // inViews keeps adding and removing paired, so a repeated call does nothing.
    if (!visual || inViews) return;
    gaLevelViews::showInViews(visual.get());
    inViews = 1;
}

void gaPropBase::removeVisualFromViews() {
    if (!visual || !inViews) return;
    gaLevelViews::hideFromViews(visual.get());
    inViews = 0;
}

void gaPropBase::showVisual(bool shown) {
    if (visual) gaLevelViews::setShown(visual.get(), shown);
}

void gaPropBase::build(const char* modelName, const elMatrix43& transform, const char* animName) {
    (void)animName;
    if (!modelName || !*modelName) return;
    // Names from the table become paths: refuse the unsafe ones before any file is asked for.
    if (!gaLevelServices::isSafeDataName(modelName)) {
        std::fprintf(stderr, "pelmar: prop %s: model name \"%s\" refused\n", name, modelName);
        return;
    }
    // When the collision file name does not fit, the prop is left without a visual, nodes or body.
    if (!gaLevelServices::formatPath(collisionFile, sizeof collisionFile, "graphics/%s.hzc", modelName)) {
        std::fprintf(stderr, "pelmar: prop %s: model path too long\n", name);
        collisionFile[0] = '\0';
        return;
    }
    const elModelResource model(modelName);
    // 1. The visual.
    visual = new elVisual3d();
    visual->model = model;
    visual->flags |= elVisual3d::kFlagCull;
    visual->radiusFactor = 1.5f;
    showVisual(true);
    // 3. The rest transform.
    restTransform = transform;
    // Orthonormalising makes the axes unit length and at right angles before the body and ground
    // alignment use them.
    restTransform.orthonormalise();
    // 4. The node tree.
    nodes = std::make_unique<gaPropNodes>(restTransform, this);
    nodes->readNodes(model, config);
    // The visual calls back into the node tree, so the tree must outlive that link; the destructor
    // clears it first.
    visual->nodeCb = nodes.get();
    // 6. Physics.
    elCollisionDevice3d* collision = gaLevelServices::collision();
    // A null record also takes this branch.
    if (!config || config->type != 0) {
        // Trigger-driven props have no body; the visual sits over the collision node's bounds.
        gaPropShape shape;
        elMatrix43 nodeMatrix;
        if (hasCollisionNode() && nodes->nodeShape(model, nodes->collisionNode, -1.0f, 1.0f, shape, nodeMatrix))
            visualOffset = shape.centre * -1.0f;
        alignTransformToGround(restTransform);
        m_transform = restTransform;
        syncVisual();
        addVisualToViews();
    } else if (collision && collision->modelFileExists(model)) {
        elSSP<elCollisionPrimitive3d> primitive = collision->createTrimesh(model, 0);
        if (auto* mesh = dynamic_cast<elTrimeshPrimitive*>(primitive.get())) createTriMeshBody(mesh, modelName);
        if (rigidBody())
            if (elPhysWorld* world = elPhysWorld::instance()) world->addBody(this, kPropGroup, collisionMask());
        alignTransformToGround(restTransform);
        if (visual) visual->transform = restTransform;
        elPhysBody::resetTransform(restTransform);
        addVisualToViews();
    } else if (hasCollisionNode()) {
        // The model's physics file may hold a shape named after its first piece
        // ("<node>_bShape"): that node's bounds and that shape make the body.
        int32_t shapeNode = nodes->collisionNode;
        char shapeName[96] = "";
        const elPhysResource physFile(modelName);
        // The named shape is used only with a first piece whose shape name fits and exists;
        // otherwise the name is cleared and the collision node sizes a box.
        if (!nodes->modelPieces.empty()) {
            const std::string* first = nodes->nodeName(nodes->modelPieces.front()->node);
            if (first && gaLevelServices::formatPath(shapeName, sizeof shapeName, "%s_bShape", first->c_str()) &&
                elPhysBody::physFileHasShape(physFile, shapeName))
                shapeNode = nodes->modelPieces.front()->node;
            else
                shapeName[0] = '\0';
        }
        gaPropShape shape;
        elMatrix43 nodeMatrix;
        // config is non-null here, because a null record takes the first branch. nodeShape derives
        // mass, inertia scale, centre and extent from the record's mass and density.
        nodes->nodeShape(model, shapeNode, config->mass, config->density, shape, nodeMatrix);
        dynamicMass = shape.mass;
        inertiaScale = shape.inertiaScale;
        if (shapeName[0])
            createBodyFromNamedShape(physFile, shapeName, restTransform, shape.mass, shape.inertiaScale, shape.centre);
        // A box of half the node's extent is the fallback when no named shape produced a body.
        if (!rigidBody()) createBoxBody(shape.extent * 0.5f, restTransform, shape.mass, shape.inertiaScale, shape.centre);
        if (btRigidBody* rb = rigidBody()) {
            rb->setFriction(config->friction);
            rb->setGravity(btVector3(0.0f, -config->gravity, 0.0f));
            rb->setDamping(0.05f, 0.05f);
        }
        alignTransformToGround(restTransform);
        resetTransform(restTransform, true);
        // A prop with a move force is kept static (mass 0) until a hard enough contact in
        // onContactAdded starts it moving.
        if (config->moveForce > 0.0f) setMass(0.0f, inertiaScale);
        setPhysicsActive(true);
        // With a relink hook the prop starts culled and hidden until culling shows it; otherwise
        // all eight views see it.
        culled = relinkCulling ? 1 : 0;
        if (!culled) {
            viewMask = 0xFF;
            addVisualToViews();
        }
        if (config->hasOffset) visualOffset = config->offset;
        syncVisual();
    }
    // 7.
    putToSleep();
    // 8. The shadow.
    if (config && config->hasShadow && visual) {
        shadow = new elVisualShadow();
        if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) shadow->setColour(env->shadowColour);
        visual->setShadow(shadow.get());
        visual->radiusFactor = 3.3f;
        if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->classifyVisual(visual.get());
    }
    // 11., 12. Explosions and mines.
    if (nodes && nodes->explosionNode >= 0) setupVfx();
    // Mines are recognised by "proxmine" in the model name. The decal scale uses the record's
    // remote detonation distance squared, or -1 without a record.
    if (std::strstr(modelName, "proxmine")) {
        isMine = 1;
        decalShown = 1;
        decalScale = gaMineDecalScale(config ? config->remoteDetonationDistSq : -1.0f, 1.0f);
        decalAlpha = 1.0f;
        makeMineVisuals();
        if (config) {
            mineSound[0] = config->audio;
            mineSound[1] = config->audio2;
            mineSound[2] = config->audio3;
        }
    }
    // 9. The record's sounds stay loaded for the level.
    if (config && gaPropServices::preloadSound)
        for (const elAudioName* sound : {&config->audio, &config->audio2, &config->audio3})
            if (sound->isValid()) gaPropServices::preloadSound(*sound);
    // The impact sound is chosen by event type and name, which are -1 and empty when their hooks
    // are unset.
    gaPropImpactSounds(gaPropServices::eventType ? gaPropServices::eventType() : -1,
                       gaPropServices::eventName ? gaPropServices::eventName() : "", impactSound);
    // 10. Drop onto the ground.
    if (placeOnGround) {
        elPhysRayHit hit;
        const elVec3 at = restTransform.translation();
        // The ray runs from 5 above to 5 below, and the centre goes half the collision scale above
        // the highest hit: a hit at y 2 with a scale of 1 puts it at 2.5. With no hit the prop
        // stays where it is.
        if (highestHit(at + elVec3(0, 5, 0), at - elVec3(0, 5, 0), this, hit)) {
            const float half = nodes ? nodes->collisionScale.y * 0.5f : 0.0f;
            restTransform.row[3] = elVec3(at.x, hit.point.y + half, at.z);
            resetTransform(restTransform, true);
        }
    }
}

void gaPropBase::alignTransformToGround(const elMatrix43& transform) {
    // The ray starts 1 above and reaches 5 below. Only the rotation rows of restTransform change;
    // the translation stays, and the argument is only read.
    if (!alignToGround) return;
    elPhysRayHit hit;
    const elVec3 at = transform.translation();
    if (!highestHit(at + elVec3(0, 1, 0), at - elVec3(0, 5, 0), this, hit)) return;
    auto unit = [](elVec3 v) {
        if (v.lengthSquared() <= 1e-12f) return elVec3(0.0f, 0.0f, 1.0f);
        v.normalise();
        return v;
    };
    // The new up is the ground normal, x is up crossed with the old forward, and z is x crossed
    // with up. On flat ground with forward (0,0,1) this gives x (1,0,0) and z (0,0,1). A near-zero
    // vector becomes (0,0,1).
    const elVec3 y = unit(hit.normal);
    const elVec3 x = unit(elVec3::cross(y, unit(transform.row[2])));
    const elVec3 z = unit(elVec3::cross(x, y));
    restTransform.row[0] = x;
    restTransform.row[1] = y;
    restTransform.row[2] = z;
}

void gaPropBase::putToSleep() {
    if (!hasCollisionNode()) return;
    elPhysBody::putToSleep();
    nodes->sleepPieces();
}

void gaPropBase::resetTransform(const elMatrix43& m, bool resetContacts) {
    // Without a body only the stored transform changes, and the contact state is not reset.
    if (rigidBody()) {
        elPhysBody::resetTransform(m);
        if (resetContacts) resetContactState();
    } else {
        storeTransform(m);
    }
}

void gaPropBase::setPhysicsActive(bool on) {
    // A parked prop is always switched off.
    if (parked) on = false;
    btRigidBody* rb = rigidBody();
    if (!rb) {
        physicsActive = on ? 1 : 0;
        return;
    }
    int flags = rb->getCollisionFlags();
    // Contact response is toggled by flag. The body leaves the world only on a change from on to
    // off, and joins it when switched on while outside.
    flags = on ? (flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE) : (flags | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    rb->setCollisionFlags(flags);
    const bool was = physicsActive != 0;
    physicsActive = on ? 1 : 0;
    elPhysWorld* world = elPhysWorld::instance();
    if (!world) return;
    if (was && !on && isInWorld()) world->removeBody(this);
    if (on && !isInWorld()) world->addBody(this, kPropGroup, collisionMask());
}

bool gaPropBase::onContactAdded(elPhysBody* other) {
    elPhysBody::onContactAdded(other);
    // Partners of kind 2 are ignored entirely.
    if (!other || other->kind() == 2) return false;
    touched = 1;
    const elVec3 relative = velocityOf(other) - velocityOf(this);
    // Impact is relative speed times the partner's mass, so a speed of 3 against a partner of mass
    // 1000 gives 3000. The direction is kept only for props that can explode.
    const float impact = relative.length() * other->m_mass;
    if (impact > maxImpact) {
        maxImpact = impact;
        if (nodes && nodes->explosionNode >= 0) {
            elVec3 dir = relative;
            dir.normalise();
            impactVector = dir * impact;
        }
    }
    // Only a prop that has a move force and is still static can be set moving.
    if (!config || !(config->moveForce > 0.0f) || m_mass != 0.0f) return false;
    const bool bothProps = other->kind() == kKindProp && m_kind == kKindProp;
    // Prop against prop always starts it moving; any other partner's impact must exceed the move
    // force.
    if (bothProps || impact > config->moveForce) {
        // The body is switched to its moving mass at the prop's next update: taking
        // it out of the world here would pull it from under the physics library's
        // running contact pass.
        startMoving = 1;
        if (!active) {
            active = 1;
            if (gaPropManager* manager = gaPropManager::instance()) manager->activate(this);
        }
        return true;
    }
    return false;
}

void gaPropBase::onContacts(const elPhysContactSet& contacts) {
    accumulateContacts(contacts);
    // Impulses also raise the strongest impact, but only positive impulses from a partner not of
    // kind 2 count as a touch.
    for (const elPhysContact& c : contacts.contacts) maxImpact = std::max(maxImpact, c.impulse);
    if (contacts.partner && contacts.partner->kind() != 2)
        for (const elPhysContact& c : contacts.contacts)
            if (c.impulse > 0.0f) touched = 1;
}

void gaPropBase::resetContactState() {
    // Only physical records leave the views here; they return at the end unless culled.
    const bool physical = config && config->type == 0;
    if (physical) {
        removeVisualFromViews();
        // Without culling volumes to show it per car, the prop is seen by every car.
        culled = relinkCulling ? 1 : 0;
        if (!culled) {
            viewMask = 0xFF;
            if (visual) visual->viewMask = 0xFFFFFFFFu;
        }
    }
    gaPhys::resetContactState();
    broken = 0;
    touched = 0;
    blasted = 0;
    breakQueued = 0;
    scored = 0;
    maxImpact = 0.0f;
    impactVector = elVec3();
    pendingFlag = 0;
    pendingImpulse = elVec3();
    pendingDelay = 0.0f;
    explodePending = 0;
    startMoving = 0;
    resetExplosionState();
    pieceState = 0;
    pieceAngle = 0.0f;
    pieceSpin = 0.0f;
    showVisual(true);
    if (hasCollisionNode() && rigidBody()) {
        // A movable prop goes back to static mass, switched off around the mass change and on
        // again.
        if (config && config->moveForce > 0.0f) {
            setPhysicsActive(false);
            setMass(0.0f, inertiaScale);
        }
        setPhysicsActive(true);
        syncVisual();
        // A culled prop restarts unseen by any car and is relinked, so its culling volumes count
        // it afresh.
        if (culled) {
            viewMask = 0;
            if (visual) visual->viewMask = 0;
            std::fill(std::begin(cullCounters), std::end(cullCounters), int16_t(0));
            volumeCounter = 0;
            if (unlinkCulling) unlinkCulling(this);
            if (relinkCulling) relinkCulling(this);
        }
    }
    if (!culled) addVisualToViews();
    if (nodes) nodes->reset();
    // Pushed when the race was reset, the prop has its friction back.
    if (contactTime > 0.0f && config) setFriction(config->friction);
    contactTime = 0.0f;
    // wasSleeping starts set, so update does not relink a prop whose body simply stays asleep
    // after the reset.
    wasSleeping = 1;
    putToSleep();
}

void gaPropBase::resetProp() {
    std::fill(std::begin(cullCounters), std::end(cullCounters), int16_t(0));
    active = 0;
    // A prop with a body also gets its contact state reset through resetTransform.
    if (hasCollisionNode()) {
        if (inWorld())
            if (elPhysWorld* world = elPhysWorld::instance()) world->addBody(this, kPropGroup, collisionMask());
        resetTransform(restTransform, true);
        putToSleep();
        if (nodes) nodes->reset();
    }
    // Non-physical props run the full contact reset; physical ones clear only touches, impacts,
    // breakage and contact time.
    if (!config || config->type != 0) {
        resetContactState();
    } else {
        touched = 0;
        m_strongestImpulse = 0.0f;
        maxImpact = 0.0f;
        broken = 0;
        contactTime = 0.0f;
        wasSleeping = 1;
    }
    // Without culling volumes nothing would ever show the prop to a car: it is
    // seen by every car, so it is updated from the start of the race.
    if (!culled) refreshActivation();
}

void gaPropBase::syncVisual() {
    if (!visual) return;
    // The visual sits in the body's frame: its transform is the body's, moved
    // by the visual offset along the body's axes.
    const elMatrix43& t = m_transform;
    elVec3 at = t.row[3];
    if (config && config->type == 0) at = at + t.row[0] * visualOffset.x + t.row[1] * visualOffset.y + t.row[2] * visualOffset.z;
    visual->transform = elMatrix43(t.row[0], t.row[1], t.row[2], at);
}

bool gaPropBase::shouldBreak() const {
    // Only physical records break: a touch is enough, but a blast also needs some impact.
    return config && config->type == 0 && (touched || (blasted && maxImpact > 0.0f));
}

int32_t gaPropBase::scoreMessageId() const {
    return gaPropServices::hasDestructibles && gaPropServices::hasDestructibles() ? 67 : 4;
}

bool gaPropBase::isVisibleToSomeCar() const {
    for (int16_t c : cullCounters)
        if (c != 0) return true;
    return false;
}

void gaPropBase::refreshActivation() {
    // A prop is culled away only when no view, car or volume holds it. This only ever sets active;
    // update and park clear it.
    const bool culledAway = viewMask == 0 && culled && volumeCounter == 0 && !isVisibleToSomeCar();
    const bool wanted = !broken && !parked && !culledAway;
    if (wanted && !active) {
        active = 1;
        if (gaPropManager* manager = gaPropManager::instance()) manager->activate(this);
    }
}

float gaPropBase::impactDamageFactor() const { return config ? config->damageFactor : 1.0f; }

void gaPropBase::changeCullingCount(int32_t car, bool entering) {
    // A car outside the table is ignored. A culled prop with volume links counts entries and
    // exits, never below 0; otherwise the counter is just 1 inside and 0 outside.
    if (car < 0 || car >= kPropCars) return;
    int16_t& c = cullCounters[car];
    if (culled && volumeLinks > 0)
        c = entering ? int16_t(c + 1) : int16_t(std::max(0, c - 1));
    else
        c = entering ? 1 : 0;
    // Bit i is set for each of the first eight cars that sees the prop, so cars 0 and 2 give a
    // mask of 5.
    viewMask = 0;
    for (int32_t i = 0; i < 8; ++i)
        if (cullCounters[i] != 0) viewMask = uint8_t(viewMask | (1u << i));
    if (visual) visual->viewMask = viewMask;
    refreshActivation();
}

void gaPropBase::park(bool on) {
    parked = on ? 1 : 0;
    // Parking switches physics off and hides the mine decal. Unparking switches physics on and may
    // reactivate the prop.
    if (on) {
        // The manager drops it from its active list at its next update.
        active = 0;
        setPhysicsActive(false);
        decalShown = 0;
        placeMineDecal();
        return;
    }
    setPhysicsActive(true);
    refreshActivation();
}

void gaPropBase::changeVolumeCount(bool entering) {
    volumeCounter = entering ? int16_t(volumeCounter + 1) : int16_t(std::max(0, volumeCounter - 1));
    refreshActivation();
}

void gaPropBase::setCulled(bool on, bool wasCulled) {
    if (!on) {
        // Leaving culling does nothing for a prop that is not culled, and physics is switched on
        // only if the prop was culled before.
        if (!culled) return;
        if (unlinkCulling) unlinkCulling(this);
        if (on != wasCulled) setPhysicsActive(true);
        culled = 0;
        viewMask = 0xFF;
        if (visual) visual->viewMask = 0xFFFFFFFFu;
        showVisual(true);
        addVisualToViews();
    } else {
        // Entering culling only leaves the views; viewMask keeps its value until the counts
        // change.
        culled = 1;
        removeVisualFromViews();
    }
}





void gaPropBase::trackNearestPlayers() {
    if (!gaPropServices::onPropDistance || !gaPropServices::playerPosition) return;
    // Skipped when the low piece bits are set, the piece state is negative, physics is off, or the
    // prop does no damage.
    if ((pieceState & 7) != 0 || pieceState < 0 || !physicsActive) return;
    if (config && config->damageFactor == 0.0f) return;
    const int32_t count = gaPropServices::playerCount ? gaPropServices::playerCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        elVec3 at;
        // Each slot measures its own player.
        if (!gaPropServices::playerPosition(i, at)) continue;
        // The squared distance is reported for each player with a known position.
        gaPropServices::onPropDistance(i, this, elVec3::distanceSquared(at, position()));
    }
}

bool gaPropBase::update() {
    if (parked) return false;
    // Without the frame hook dt is 0, and no timer advances.
    const float dt = gaPropServices::frameSeconds ? gaPropServices::frameSeconds() : 0.0f;
    // 1. A deferred explosion tries again (at most one prop explodes per frame).
    if (explodePending) retryExplosion();
    // This is the move deferred from onContactAdded: the body is taken out, given its moving mass,
    // put back and woken.
    if (startMoving) {
        startMoving = 0;
        if (rigidBody() && m_mass == 0.0f) {
            setPhysicsActive(false);
            setMass(dynamicMass, inertiaScale);
            setPhysicsActive(true);
            rigidBody()->activate(true);
        }
    }
    // 2. Culled props are simulated while a volume keeps them so.
    if (culled && rigidBody()) {
        const bool wanted = volumeCounter != 0 && !broken;
        const int state = rigidBody()->getActivationState();
        // When the body starts to want sleep after being awake, it is relinked to the culling
        // volumes at its new place and its touch is cleared.
        if (state == WANTS_DEACTIVATION && !wasSleeping) {
            if (unlinkCulling) unlinkCulling(this);
            if (relinkCulling) relinkCulling(this);
            touched = 0;
        }
        wasSleeping = state == WANTS_DEACTIVATION ? 1 : 0;
        // Physics follows what the volumes want, but is switched off only once the body wants
        // sleep, never while it is still moving.
        if ((physicsActive != 0) != wanted && (wasSleeping || wanted)) setPhysicsActive(wanted);
    }
    // 3.
    if (hasCollisionNode()) {
        // The visual follows the body only while physics is on and some car sees it or it is not
        // culled.
        if ((isVisibleToSomeCar() || !culled) && physicsActive) {
            syncVisual();
            if (gaLevelEnvironment* env = gaLevelEnvironment::instance())
                if (visual) env->classifyVisual(visual.get());
        }
        // Contact time counts the frames in which a vehicle touched the prop
        // (a vehicle marks what it touches): pushed for over half a second, the
        // prop slides without friction, so that the car can push it along.
        if (m_secondFlag) {
            m_secondFlag = false;
            contactTime += dt;
            if (contactTime > 0.5f) setFriction(0.0f);
            // A prop of a scraping material is a source of its push sound.
            if (config && config->material != 0 && gaPropServices::scrapeSource)
                gaPropServices::scrapeSource(config->material, position());
        } else if (contactTime > 0.0f) {
            if (config) setFriction(config->friction);
            contactTime = 0.0f;
        }
        countDownPush(dt);
        // Negative points are always charged. Positive points are awarded only in event type 28,
        // and scored keeps each to one scoring per reset.
        if (touched && config && !scored) {
            const bool penalty = config->points < 0;
            const bool award = config->points > 0 && gaPropServices::eventType && gaPropServices::eventType() == 28;
            if (penalty || award) {
                scored = 1;
                if (gaPropServices::scorePoints) gaPropServices::scorePoints(config->points, scoreMessageId(), 0);
            }
        }
        // The cheap test first: the break test is a virtual call.
        if (config && config->breakForce <= maxImpact && shouldBreak()) {
            syncVisual();
            // Only the first break hides the visual and smashes, and a negative piece state skips
            // the smash.
            const bool first = !broken;
            nodes->breakAtImpact(visual ? visual->transform : m_transform, config, impactVector);
            if (first) showVisual(false);
            setPhysicsActive(false);
            if (first && pieceState >= 0) smash(-1);
            broken = 1;
        }
        // Impacts are cleared every frame, so each break test sees only contacts since the last
        // update.
        impactVector = elVec3();
        maxImpact = 0.0f;
    } else {
        countDownPush(dt);
    }
    // 4. The mine's jump and the remote detonation.
    updateDetonation(dt);
    // 5.
    active = (broken || (culled && !isVisibleToSomeCar() && volumeCounter == 0)) ? 0 : 1;
    if (!active && shadow) {
        shadow->flags2[2] = 0;
        shadow->flags1[0] = 0;
    }
    // 6.
    updateExplosionAnim(dt);
    // Non-physical props are active exactly while their piece animation runs.
    if (!config || config->type != 0) active = updatePieceAnimation(dt) ? 1 : 0;
    // 7.
    if (isMine) updateDecalPulse(dt);
    // The manager keeps updating the prop while it is active, exploding, waiting on a push or
    // waiting to retry an explosion.
    return active || explosionLength > 0.0f || pendingDelay > 0.0f || explodePending;
}

void gaPropBase::countDownPush(float dt) {
    // The push fires once when the delay runs out: a delay of 0.1 with frames of 0.05 fires on the
    // second frame.
    if (!(pendingDelay > 0.0f)) return;
    pendingDelay -= dt;
    if (pendingDelay <= 0.0f) applyDelayedImpulse(pendingImpulse, pendingFlag != 0);
}
