/*
 * Animated obstacles that carry a kinematic collider. The constructor checks the resource name,
 * loads the model, builds the visual and animation, and builds a collider from a checked ".bullet"
 * file, plus three frame-tied sound cues. update advances the frame and plays each cue whose frame
 * it crosses. setFrame stores the base transform times the sampled pose in the collider, which the
 * rigid body reads as its motion state. With an unusable name the object is inert, and play,
 * setFrame and update do nothing. gaGauntletManager owns, updates and finds the objects by exact
 * name.
 */
#include "game/level/obstacles/gauntlet.h"

#include <btBulletDynamicsCommon.h>
#include <btBulletWorldImporter.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <cstring>
#include <vector>

#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/files/physfilecheck.h"
#include "engine/physics/files/readfile.h"
#include "engine/physics/gaanimphys.h"
#include "engine/physics/physworld.h"
#include "game/level/factories/levelviews.h"
#include "game/level/factories/scenepath.h"
#include "game/level/obstacles/levelanimations.h"

namespace {

// Scales imported positions and shape sizes, but not rotations.
constexpr float kWorldScale = 0.01f;
constexpr float kGauntletFramesPerSecond = 30.0f;

}  // namespace

// Transposes: the first three elMatrix43 rows become basis columns, and row 3 the origin. x, y and
// z are read as three consecutive floats.
void copyMatrixToBulletTransform(btTransform& out, const elMatrix43& m) {
    btMatrix3x3& basis = out.getBasis();
    for (int i = 0; i < 3; ++i) {
        basis[i] = btVector3((&m.row[0].x)[i], (&m.row[1].x)[i], (&m.row[2].x)[i]);
    }
    out.setOrigin(btVector3(m.row[3].x, m.row[3].y, m.row[3].z));
}

// The inverse of the copy above: basis columns back to rows, and the origin to row 3.
void copyBulletTransformToMatrix(elMatrix43& out, const btTransform& t) {
    const btMatrix3x3& basis = t.getBasis();
    for (int j = 0; j < 3; ++j) {
        out.row[j] = elVec3(float(basis[0][j]), float(basis[1][j]), float(basis[2][j]));
    }
    const btVector3& o = t.getOrigin();
    out.row[3] = elVec3(float(o.x()), float(o.y()), float(o.z()));
}

gaGauntletObject::gaGauntletObject(const gaGauntletDesc& desc)
    : name(desc.effectName), resourceName(desc.resourceName ? desc.resourceName : ""), transform(desc.transform),
      startFrame(desc.frameOffset), speed(desc.animationSpeed), capRadius(desc.capRadius), capMass(desc.capMass),
      capRotationalVelocity(desc.capRotationalVelocity), loops(desc.animationLoop ? 1 : 0) {
    for (int i = 0; i < 3; ++i) {
        cues[i].soundName = desc.soundNames[i];
        collisionOffset[i] = desc.collisionOffset[i];
    }
    // The name must contain a '/' or '\\'; fileName is what follows the last one, so
    // "misc/gauntlet/spinner01" gives "spinner01".
    const size_t cut = resourceName.find_last_of("/\\");
    // An inert object loads nothing and stays stopped for good.
    if (cut == std::string::npos || !gaSceneNameIsSafe(resourceName.c_str(), "gauntlet object resource")) {
        m_inert = true;
        stopped = 1;
        return;
    }
    fileName = resourceName.substr(cut + 1);
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) device->loadModel(elModelResource(resourceName.c_str()), false);
    setUp();
    // Non-looping objects start stopped until play is called.
    if (loops) play();
    else stop();
}

void gaGauntletObject::setUp() {
    visual = elSSP<elVisual3d>(new elVisual3d());
    if (visual) {
        visual->model = elModelResource(resourceName.c_str());
        visual->markDirty();
        visual->flags &= static_cast<uint8_t>(~elVisual3d::kFlagThreeClocks);
        gaLevelViews::setShown(visual.get(), true);
        visual->transform = transform;
        if (elGraphicsDevice* device = elGraphicsDevice::instance()) device->createVisualContext(visual.get(), 0);
        // Spinners turn about their own shadow: they cast none.
        if (resourceName.find("spinner") == std::string::npos && gaLevelViews::addShadow) {
            gaLevelViews::addShadow(visual.get(), 0);
        }
        gaLevelViews::showInViews(visual.get());
    }
    animation = elAnimationResource(resourceName.c_str());
    length = static_cast<float>(gaLevelAnimations::frameCount(animation));
    // The visual already took the unshifted transform; only later uses, meaning collider poses and
    // stop positions without a visual, see the collision offset.
    transform.translateLocal(elVec3(collisionOffset[0], collisionOffset[1], collisionOffset[2]));
    createCollider();
    for (Cue& c : cues) {
        if (!c.soundName.empty() && makeCueSound) c.sound = makeCueSound(c.soundName.c_str(), c.frame);
    }
}

void gaGauntletObject::createCollider() {
    elPhysWorld* world = elPhysWorld::instance();
    if (!world || !world->dynamicsWorld()) return;
    char path[256];
    if (!gaFormatScenePath(path, sizeof path, "gauntlet object collider", fileName.c_str(),
                           "graphics/misc/bulletobjects/%s/%s.bullet", fileName.c_str(), fileName.c_str())) {
        return;
    }
    std::vector<uint8_t> bytes;
    // The size cap keeps the int cast in loadFileFromMemory in range.
    if (!physFileExists(path) || !physReadWholeFile(path, bytes) || bytes.empty() || bytes.size() > 0x7FFFFFFF) return;
    // The physics library's parser sees only a checked copy, padded for its scan.
    std::string error;
    // A refused file is reported on stderr and leaves the object without a collider.
    if (!checkBulletFile(bytes.data(), bytes.size(), &error)) {
        std::fprintf(stderr, "pelmar: %s refused: %s\n", path, error.c_str());
        return;
    }
    // The buffer carries kBulletFileTailPadding extra zero bytes, while the unpadded size is what
    // gets passed.
    std::vector<char> buffer(bytes.size() + kBulletFileTailPadding, 0);
    std::memcpy(buffer.data(), bytes.data(), bytes.size());

    importer = new btBulletWorldImporter(world->dynamicsWorld());
    const bool read = importer->loadFileFromMemory(buffer.data(), int(bytes.size()));
    // Only the first rigid body and the first collision shape are used.
    btRigidBody* rb = importer->getNumRigidBodies() > 0 ? btRigidBody::upcast(importer->getRigidBodyByIndex(0)) : nullptr;
    // On any failure the importer's data and the importer are freed, leaving importer null.
    if (!read || !rb || importer->getNumCollisionShapes() < 1) {
        importer->deleteAllData();
        delete importer;
        importer = nullptr;
        return;
    }
    btCollisionShape* shape = importer->getCollisionShapeByIndex(0);

    collider = new gaAnimCollidingObj(nullptr);
    elMatrix43 m;
    copyBulletTransformToMatrix(m, rb->getWorldTransform());
    // Only the position is scaled by 0.01, to match the shape scaling below.
    m.row[3] *= kWorldScale;
    collider->storeTransform(m);
    // With the collider as motion state, the body reads its pose from what setFrame stores.
    rb->setMotionState(collider);
    btTransform stored;
    // Both the world and interpolation transforms come back from the collider, so the body starts
    // exactly at the collider's pose.
    collider->getWorldTransform(stored);
    rb->setWorldTransform(stored);
    rb->setInterpolationWorldTransform(stored);
    shape->setLocalScaling(shape->getLocalScaling() * kWorldScale);
    if (btBroadphaseProxy* proxy = rb->getBroadphaseHandle()) {
        proxy->m_collisionFilterGroup = 2;
        proxy->m_collisionFilterMask = 253;
    }
    collider->setName(elPhysName(importer->getNameForPointer(rb)));
    collider->attachRigidBody(rb, shape, m);
    // Kinematic, and kept from deactivating unless its state already disables deactivation or
    // simulation, so it keeps following the animation.
    rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    const int state = rb->getActivationState();
    if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION) rb->forceActivationState(DISABLE_DEACTIVATION);
    // Refreshes the bounds after the scale and pose changes.
    if (rb->getBroadphaseHandle()) world->dynamicsWorld()->updateSingleAabb(rb);
}

gaGauntletObject::~gaGauntletObject() {
    // The collider goes before the importer's data, since it was attached to a rigid body that the
    // importer deletes.
    delete collider;
    collider = nullptr;
    if (importer) {
        importer->deleteAllData();
        delete importer;
        importer = nullptr;
    }
    if (visual) {
        gaLevelViews::hideFromViews(visual.get());
        visual = elSSP<elVisual3d>();
    }
    for (Cue& c : cues) c.sound.reset();
}

// Reads the visual's first clock when there is a visual, and m_frame otherwise.
float gaGauntletObject::currentFrame() const { return visual ? visual->clocks[0] : m_frame; }

void gaGauntletObject::play() {
    if (m_inert) return;
    stopped = 0;
    const float shown = currentFrame();
    // Resumes from the current frame, or from startFrame when that is 0.
    setFrame(shown != 0.0f ? shown : startFrame);
}

void gaGauntletObject::stop() {
    stopped = 1;
    // Each cue sound is moved to the object before it stops.
    const elVec3 at = visual ? visual->transform.translation() : transform.translation();
    for (Cue& c : cues) {
        if (!c.sound) continue;
        c.sound->moveTo(at);
        c.sound->stop();
    }
}

void gaGauntletObject::setFrame(float frame) {
    if (m_inert) return;
    const elMatrix43 pose = gaLevelAnimations::sampleTrack(animation, frame, loops != 0);
    if (collider) collider->storeTransform(transform.applyToCopy(pose));
    // m_frame is clamped at 0, while the visual gets the raw frame.
    m_frame = frame > 0.0f ? frame : 0.0f;
    if (visual) visual->setAnimFrame(frame);
}

// Example: length 60, frame 55, speed 1, seconds 0.5 give n 70. A looping object wraps to n 10
// with the window starting at 0, so a cue at frame 5 plays; a non-looping one stops instead.
void gaGauntletObject::update(float seconds) {
    if (stopped || m_inert) return;
    float a = currentFrame();
    float n = a + speed * kGauntletFramesPerSecond * seconds;
    if (n > length) {
        if (!loops) {
            stop();
            return;
        }
        n -= length;
        a = 0.0f;
    }
    const elVec3 at = visual ? visual->transform.translation() : transform.translation();
    for (Cue& c : cues) {
        // The window is half-open: a cue exactly at n plays on the next step.
        if (c.sound && c.frame >= a && c.frame < n) {
            c.sound->moveTo(at);
            c.sound->play();
        }
    }
    setFrame(n);
}

gaGauntletManager::~gaGauntletManager() {
    for (gaGauntletObject* o : objects) delete o;
    objects.clear();
}

// With no hook, objects step by 0 seconds.
void gaGauntletManager::update() { update(frameSecondsHook ? frameSecondsHook() : 0.0f); }

void gaGauntletManager::update(float seconds) {
    for (gaGauntletObject* o : objects) o->update(seconds);
}

gaGauntletObject* gaGauntletManager::findObject(const char* name) const {
    // A null name gives null; with duplicate names the earliest added object wins.
    if (!name) return nullptr;
    for (gaGauntletObject* o : objects) {
        if (o->name == name) return o;
    }
    return nullptr;
}
