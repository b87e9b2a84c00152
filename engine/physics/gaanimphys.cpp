/*
 * Builds and tears down bodies for animated visuals. The colliding object copies every transform
 * the physics stores into its visual, so the visual follows the body. The sphere variant builds a
 * mass-0 kinematic sphere from the visual's current transform and registers it with the world.
 * Both destructors take the body out of the world before the base destructors run.
 */
#include "engine/physics/gaanimphys.h"

#include "engine/graphics/graphicsdevice.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

// Kind 12 and the given name go to gaPhys, which makes the name unique and registers it.
gaAnimCollidingObj::gaAnimCollidingObj(elVisual3d* visual) : gaPhys(12, "gaAnimCollidingObj"), m_visual(visual) {}

gaAnimCollidingObj::~gaAnimCollidingObj() {
    if (m_rigidBody)
        if (elPhysWorld* world = elPhysWorld::instance()) world->removeBody(this);
    // Drops the counted reference to the visual.
    m_visual.reset();
}

void gaAnimCollidingObj::storeTransform(const elMatrix43& m) {
    gaPhys::storeTransform(m);
    if (m_visual) m_visual->transform = m;
}

gaAnimPhys::~gaAnimPhys() {
    if (m_rigidBody)
        if (elPhysWorld* world = elPhysWorld::instance()) world->removeBody(this);
    m_word = 0;
}

void gaAnimPhys::createBody() {
    elVec3 size;
    elVec3 centre;
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (!m_visual || !device || !device->getModelBounds(m_visual->model, size, centre, true)) size = elVec3();
    const elMatrix43 transform = m_visual ? m_visual->transform : elMatrix43();
    // The radius is half the model height, scaled by the transform's y axis and shrunk by 2%:
    // height 2 and y scale 1.5 give 0.98 × 1 × 1.5 = 1.47.
    m_radius = 0.98f * (size.y / 2.0f) * transform.getAxisLengths().y;
    createSphereBody(m_radius, transform, 0, elVec3(1, 1, 1), elVec3());
    // Kinematic with mass 0, so the library reads its transform from the motion state each step
    // instead of integrating it.
    m_rigidBody->setCollisionFlags(m_rigidBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    const int state = m_rigidBody->getActivationState();
    // Forced to never deactivate, so the world keeps it active while it animates; a body already
    // disabled keeps its state.
    if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION) m_rigidBody->forceActivationState(DISABLE_DEACTIVATION);
    if (elPhysWorld* world = elPhysWorld::instance()) world->addBody(this, 2, 253);
    // Contact response is cleared after adding, so contacts with the sphere produce a response.
    m_rigidBody->setCollisionFlags(m_rigidBody->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
}
