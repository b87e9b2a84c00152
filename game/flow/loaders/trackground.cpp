/*
 * Builds the current level's ground as a static physics body and registers a matching collision
 * primitive with the collision device. unload() removes both and clears the state, and it runs at
 * the start of load() and in the destructor. A reload therefore replaces the old ground and never
 * adds a second one. current is set only by a successful pass through load() and cleared only by
 * the instance it points at.
 */
#include "game/flow/loaders/trackground.h"

#include <cstdio>
#include <string>

#include "engine/core/files/filemanager.h"
#include "engine/core/names/token.h"
#include "engine/core/singleton.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "game/base/event/eventsetup.h"

gaTrackGround::~gaTrackGround() { unload(); }

void gaTrackGround::load() {
    // Tearing down first lets a second load() replace the ground instead of stacking another body
    // and primitive on the first.
    unload();
    elPhysWorld* world = elPhysWorld::instance();
    if (!world) return;
    gaEventSetup* setup = gaEventSetup::instance();
    // With no event set-up or an invalid level name, level is empty, the model check below fails
    // and the flat ground is built.
    const std::string level = setup && setup->levelName.isValid() ? setup->levelName.c_str() : "";
    const std::string folder = setup ? setup->getTrackId() : "";
    // For example, track id "a" and level "b" give "tracks/a/b", which must exist as
    // "graphics/tracks/a/b.hzc".
    const std::string model = "tracks/" + folder + "/" + level;
    elCollisionDevice3d* device = elSingleton<elCollisionDevice3d>::instance();
    elFileManager* files = elSingleton<elFileManager>::instance();
    // Made before the branch so that both the model and the plane path fill the same body.
    body = std::make_unique<gaPhys>(2, "Landscape");
    if (device && files && !level.empty() && files->exists(("graphics/" + model + ".hzc").c_str())) {
        primitive = device->createTrimesh(elModelResource(model.c_str()), 1);
        if (primitive) {
            device->addPrimitive(primitive.get());
            auto* mesh = static_cast<elTrimeshPrimitive*>(primitive.get());
            body->createTriMeshBody(mesh, model.c_str());
            // A mesh that loads with zero triangles leaves fromModel false, so the plane branch
            // below still runs.
            fromModel = mesh->triangleCount() > 0;
        }
    }
    if (!fromModel) {
        // A model without triangles leaves nothing of itself behind.
        if (primitive) device->removePrimitive(primitive.get());
        primitive.reset();
        body->createPlaneBody(elVec3(0.0f, 1.0f, 0.0f), 0.0f);
        // The collision device's line queries (tyre tracks, ground probes,
        // tunnelling checks) see the flat ground as a landscape's ground.
        if (device) {
            primitive = device->createPlane(elVec3(0.0f, 1.0f, 0.0f), 0.0f, 1, 0);
            if (primitive) device->addPrimitive(primitive.get());
        }
    }
    // Added only if creating the mesh or plane body produced a rigid body; otherwise the ground
    // stays out of the world.
    if (body->hasRigidBody()) world->addBody(body.get(), 4, 0x7FFF);
    current = this;
}

void gaTrackGround::unload() {
    if (body) {
        if (elPhysWorld* world = elPhysWorld::instance())
            if (body->isInWorld()) world->removeBody(body.get());
        body.reset();
    }
    if (primitive) {
        if (elCollisionDevice3d* device = elSingleton<elCollisionDevice3d>::instance())
            device->removePrimitive(primitive.get());
        primitive.reset();
    }
    fromModel = false;
    if (current == this) current = nullptr;
}
