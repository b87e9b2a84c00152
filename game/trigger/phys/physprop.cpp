/*
 * Builds and drives one animated level piece. The constructor makes a kinematic collision body, a
 * visual with a node callback and an optional effect cue from a setup record. Each step moves the
 * node fade and the animation frame toward their targets, pushes the frame to the visual, and
 * moves the body onto the node matrix that the callback captured during the visual's node pass.
 * The wall-of-death operations switch the body in and out of the physics world, pick animation
 * targets and arm or stop the cue; reset returns everything to its idle start.
 */
#include "game/trigger/phys/physprop.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>
#include <strings.h>

#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/physics/files/physfile.h"
#include "engine/physics/gaanimphys.h"
#include "engine/physics/physworld.h"
#include "engine/visual/animation/skeletal.h"
#include "game/base/steptime.h"
#include "game/level/factories/levelviews.h"
#include "game/level/levelservices.h"
#include "game/level/obstacles/levelanimations.h"
#include "game/trigger/kinds/universalservices.h"

namespace {

using S = gaUniversalServices;

// Does nothing unless there is an effect instance and the service hook is installed.
void setEffectActive(void* effect, bool on) {
    if (effect && S::setEffectActive) S::setEffectActive(effect, on);
}

// Advances the cue by t seconds. A false answer means the cue has finished.
bool step(void* cue, float t) { return gaTriggerUniversal::stepVfx(*static_cast<gaUniversalVfxCue*>(cue), t); }

}  // namespace

gaTriggerPhysNode::gaTriggerPhysNode(gaTriggerPhys* o, const std::string& name) : owner(o), nodeName(name) {}

// Writes the mask once each time maskDirty is raised. Every node is shown (1) while fade is above
// zero and hidden (0) at zero.
void gaTriggerPhysNode::setNodeMask(uint8_t* nodeBytes, uint32_t count) {
    if (!maskDirty) return;
    maskDirty = false;
    if (nodeBytes) std::memset(nodeBytes, fade > 0.0f ? 1 : 0, count);
}

void gaTriggerPhysNode::updateNodes(int32_t pass, elMatrix43* nodeMatrices, uint8_t* nodeAlphaBytes, uint32_t count) {
    const float clamped = fade < 0.0f ? 0.0f : fade > 1.0f ? 1.0f : fade;
    // Alpha is the clamped fade scaled to a byte and truncated, so a fade of 0.5 gives 127 for
    // every node.
    if (nodeAlphaBytes) std::memset(nodeAlphaBytes, static_cast<int>(clamped * 255.0f), count);
    // The matrix is captured only when bindNodes found the named node and its index lies inside
    // this call's array.
    if (!nodeMatrices || nodeIndex < 0 || static_cast<uint32_t>(nodeIndex) >= count) return;
    elMatrix43 m = nodeMatrices[nodeIndex];
    if (pass == 2 || pass == 3) m.fromMatrix34();
    if ((pass == 1 || pass == 3) && owner) m = owner->transform * m;
    nodeMatrix = m;
}

// Matches nodeName without regard to case; the first match wins. It stores the caller's index for
// that node, or its position when there is no index table. An empty name or no records leaves
// nodeIndex at -1, and then the body never follows a node.
void gaTriggerPhysNode::bindNodes(const elModelNodeRecord* records, const int32_t* indices, const elMatrix43*,
                                  uint32_t count, void*) {
    nodeIndex = -1;
    if (nodeName.empty() || !records) return;
    for (uint32_t i = 0; i < count; ++i) {
        if (records[i].name && strcasecmp(records[i].name, nodeName.c_str()) == 0) {
            nodeIndex = indices ? indices[i] : static_cast<int32_t>(i);
            return;
        }
    }
}

gaTriggerPhys::gaTriggerPhys(const char* name, const elMatrix43& placement, const gaTriggerPhysSetup& setup)
    : gaTriggerBase(kTriggerOrientedBox, name, placement), index(setup.index),
      collisionOffset(setup.collisionOffset), nodeName(setup.nodeName), autoAnimation(setup.autoAnimation) {
    // The transform is set to an orthonormal copy of the placement before buildCollider and
    // buildVisual read it, so the body and the visual start without scale.
    elMatrix43 at = placement;
    at.orthonormalise();
    transform = at;
    if (!setup.collisionName.empty()) buildCollider(setup.collisionName);
    if (!setup.visualName.empty()) buildVisual(setup.visualName);
    if (setup.hasCue) {
        cue = std::make_unique<gaUniversalVfxCue>();
        cue->transform = placement;
        cue->name = setup.cueName;
        cue->filePath = setup.cueScript;
        cue->startOffset = setup.cueStartOffset;
        cue->duration = setup.cueDuration;
        // An effect already registered under the cue's name is reused. One is created from the
        // script only when none exists and a script is named, and it starts switched off.
        void* effect = S::findEffect ? S::findEffect(cue->name.c_str()) : nullptr;
        if (!effect && S::createEffect && !cue->filePath.empty()) {
            const std::string path = "scripts/vfx/" + cue->filePath;
            effect = S::createEffect(cue->name.c_str(), path.c_str(), placement);
        }
        cue->instance = effect;
        setEffectActive(effect, false);
    }
}

void gaTriggerPhys::buildCollider(const std::string& collisionName) {
    // The body is tried first as a compound from the physics file, then as a triangle mesh from
    // the collision model. With neither, the collider has no rigid body and every collision
    // operation skips it.
    collider = std::make_unique<gaAnimCollidingObj>(nullptr);
    collider->setName(elPhysName("gaAnimCollidingObj"));
    if (elPhysWorld::instance()) {
        const elPhysResource file(collisionName.c_str());
        if (elPhysFile::exists(file))
            collider->createCompoundBodyFromFile(file, transform, 0.0f, elVec3(1, 1, 1), elVec3());
        if (!collider->rigidBody()) {
            if (elCollisionDevice3d* device = gaLevelServices::collision()) {
                const elModelResource model(collisionName.c_str());
                if (device->modelFileExists(model)) {
                    colliderModel = device->createTrimesh(model, 0);
                    if (auto* mesh = dynamic_cast<elTrimeshPrimitive*>(colliderModel.get()))
                        collider->createTriMeshBody(mesh, collisionName.c_str());
                }
            }
        }
    }
    if (btRigidBody* rb = collider->rigidBody()) {
        // The body is made kinematic and kept from deactivating, so Bullet keeps taking the
        // transforms that moveTo sets. It is not added to the world here; setCollisionActive does
        // that.
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        const int state = rb->getActivationState();
        if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION) rb->forceActivationState(DISABLE_DEACTIVATION);
    }
}

void gaTriggerPhys::buildVisual(const std::string& visualName) {
    nodes = std::make_unique<gaTriggerPhysNode>(this, nodeName);
    visual = elSSP<elVisual3d>(new elVisual3d());
    if (!visual) return;
    visual->model = elModelResource(visualName.c_str());
    visual->transform = transform;
    visual->markDirty();
    gaLevelViews::setShown(visual.get(), true);
    visual->radiusFactor = 3.0f;
    visual->nodeCb = nodes.get();
    // Without auto animation the three clocks are stopped and the model is held at frame 0 until
    // playTo moves it.
    if (!autoAnimation) {
        visual->flags &= static_cast<uint8_t>(~(elVisual3d::kFlagClock1Running | elVisual3d::kFlagClock2Running |
                                                elVisual3d::kFlagClock3Running));
        visual->setAnimFrame(0.0f);
    }
    const elAnimationResource animation(visualName.c_str());
    const int32_t frames = gaLevelAnimations::frameCount(animation);
    if (frames > 0) {
        // The last frame is the frame count minus one: 60 frames play 0..59. With no frames,
        // lastFrame stays 0 and step never advances the animation.
        lastFrame = targetFrame = static_cast<float>(frames - 1);
        auto* skeleton = new elSkeletal();
        if (skeleton) {
            visual->setSkeletal(skeleton);
            elSSP<elSkeletalBlendLayer> layer = skeleton->createBlendLayer();
            if (layer) {
                layer->animation = animation;
                layer->weight = 1.0f;
                layer->loop = 1;
                layer->enabled = 1;
                layer->selfAdvancing = autoAnimation ? 1 : 0;
            }
        }
    }
    gaLevelViews::showInViews(visual.get());
    if (elGraphicsDevice* device = gaLevelServices::graphics()) device->createVisualContext(visual.get(), 0);
}

gaTriggerPhys::~gaTriggerPhys() {
    // The body leaves the world before the collider is destroyed. nodeCb is cleared before the
    // visual is released so nothing calls into nodes after nodes.reset.
    if (collider && collider->rigidBody() && collider->isInWorld())
        if (elPhysWorld* world = elPhysWorld::instance()) world->removeBody(collider.get());
    collider.reset();
    if (visual) {
        visual->nodeCb = nullptr;
        gaLevelViews::hideFromViews(visual.get());
        visual = elSSP<elVisual3d>();
    }
    nodes.reset();
    // The effect itself belongs to the level's effect map, emptied before the
    // pieces go at unload: it is not touched here.
    cue.reset();
    colliderModel = elSSP<elCollisionPrimitive3d>();
}

void gaTriggerPhys::setCollisionActive(bool on) {
    if (!collider || !collider->rigidBody()) return;
    elPhysWorld* world = elPhysWorld::instance();
    if (!world) return;
    // The body is added or removed only on a change, so repeated calls have no further effect.
    const bool in = collider->isInWorld();
    if (on && !in) world->addBody(collider.get(), kCollisionGroup, kCollisionMask);
    if (!on && in) world->removeBody(collider.get());
}

bool gaTriggerPhys::isCollisionActive() const {
    return collider && collider->rigidBody() && collider->isInWorld();
}

void gaTriggerPhys::playTo(float target) {
    animIdle = false;
    // A negative target restarts at frame 0 and plays toward lastFrame; any other target is
    // approached from the current frame. The first layer's looping and self-advancing are switched
    // off so that only step moves its time.
    if (target < 0.0f) {
        frame = 0.0f;
        targetFrame = lastFrame;
    } else {
        targetFrame = target;
    }
    if (visual && visual->skeleton && !visual->skeleton->layers.empty()) {
        elSkeletalBlendLayer* layer = visual->skeleton->layers[0].get();
        layer->loop = 0;
        layer->selfAdvancing = 0;
    }
}

void gaTriggerPhys::startCueAction() {
    if (cue) actionRunning = true;
}

void gaTriggerPhys::stopCueAction() {
    // The cue's timer and phase are rewound so the next startCueAction runs the cue from its
    // start.
    if (!cue) return;
    actionRunning = false;
    setEffectActive(cue->instance, false);
    cue->timer = 0.0f;
    cue->phase = 0;
}

void gaTriggerPhys::setFrameOnVisual() {
    if (!visual) return;
    visual->setAnimFrame(frame);
    if (visual->skeleton && !visual->skeleton->layers.empty()) visual->skeleton->layers[0]->time = frame;
}

void gaTriggerPhys::reset() {
    // Fade returns to full with no fade running, and maskDirty is raised so the next setNodeMask
    // shows every node. animIdle stops step from moving the frame until playTo is called.
    setCollisionActive(false);
    if (nodes) {
        nodes->fadeRate = 0.0f;
        nodes->fadeTarget = 0.0f;
        nodes->fade = 1.0f;
        nodes->maskDirty = true;
    }
    if (visual) {
        visual->setAnimFrame(0.0f);
        if (visual->skeleton && !visual->skeleton->layers.empty()) {
            elSkeletalBlendLayer* layer = visual->skeleton->layers[0].get();
            layer->time = 0.0f;
            layer->enabled = 0;
        }
    }
    frame = 0.0f;
    animIdle = true;
    targetFrame = lastFrame;
}

void gaTriggerPhys::onLinkChanged(int32_t view, bool live) {
    // Each view owns one bit of liveMask; view 3 is bit 8. The visual is shown while any view is
    // live.
    if (view < 0 || view >= 32) return;
    const uint32_t bit = 1u << view;
    liveMask = live ? (liveMask | bit) : (liveMask & ~bit);
    if (visual) gaLevelViews::setShown(visual.get(), liveMask != 0);
}

void gaTriggerPhys::update() { step(stepTimeScaled); }

void gaTriggerPhys::step(float t) {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    if (nodes && nodes->fade != nodes->fadeTarget) {
        // maskDirty is raised when the fade leaves 0 upward and when it reaches 0, the two moments
        // the shown/hidden mask changes.
        if (nodes->fade == 0.0f && nodes->fadeTarget > 0.0f) nodes->maskDirty = true;
        // The fade moves fadeRate per second without overshooting: fade 1, target 0, rate 2 and t
        // 0.1 give 0.8.
        const float move = nodes->fadeRate * t;
        if (nodes->fade < nodes->fadeTarget)
            nodes->fade = std::fmin(nodes->fade + move, nodes->fadeTarget);
        else
            nodes->fade = std::fmax(nodes->fade - move, nodes->fadeTarget);
        if (nodes->fade == 0.0f) nodes->maskDirty = true;
    }
    if (!animIdle && lastFrame > 0.0f && visual && frame != targetFrame) {
        // Frames move at 30 per second from either side and stop on the target: a t of 0.1 moves 3
        // frames.
        const float move = t * kFramesPerSecond;
        if (frame < targetFrame)
            frame = std::fmin(frame + move, targetFrame);
        else
            frame = std::fmax(frame - move, targetFrame);
        setFrameOnVisual();
    }
    // The body follows the node once the model has bound it.
    if (collider && collider->rigidBody() && nodes && !nodeName.empty() && nodes->nodeIndex >= 0) {
        elMatrix43 m = nodes->nodeMatrix;
        // The body takes the captured node matrix shifted by minus the z offset along the node's
        // own z axis.
        m.translateLocal(elVec3(0.0f, 0.0f, -collisionOffset.z));
        collider->moveTo(m);
    }
    if (cue && actionRunning) {
        // The leading :: reaches the cue helper in the unnamed namespace, not this member. When
        // the cue ends, the same teardown as stopCueAction runs.
        if (!::step(cue.get(), t)) {
            actionRunning = false;
            setEffectActive(cue->instance, false);
            cue->timer = 0.0f;
            cue->phase = 0;
        }
    }
}
