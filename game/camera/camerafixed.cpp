/*
 * Moves the fixed shot's camera and turns scene entities into camera set-ups. The camera always
 * stands at eye. With lookFlag it aims at lookAtPoint plus lookAtOffset. Otherwise it follows the
 * player through a smoothed target that is carried by a damped copy of the car's velocity and
 * pulled toward the car's position each frame. The factory files each entity under its name with
 * the entity's FOV, or 65 degrees.
 */
#include "game/camera/camerafixed.h"

#include "engine/core/names/token.h"
#include "engine/scene/scenepropertylist.h"
#include "game/camera/cameraflow.h"
#include "game/camera/cameraplayer.h"
#include "game/camera/cameraset.h"

namespace {
constexpr float kDefaultShotFov = 65.0f;
constexpr float kFollowRate = 5.0f;
}  // namespace

void gaCameraFixed::reset() {
    gaCamera::reset();
    smoothedVelocity = elVec3();
    trackingStarted = false;
}

void gaCameraFixed::update(gaCameraPlayer* player, bool fixedStep) {
    gaCamera::update(player, fixedStep);
    const elVec3 up(0, 1, 0);
    if (lookFlag) {
        transform.setLookDirection(lookAtPoint + lookAtOffset - eye, up);
    } else if (player) {
        const elVec3 target = player->getTransform().row[3] + lookAtOffset;
        // The first tracked frame snaps to the car. This stops the shot swinging from stale state;
        // reset clears the flag again.
        if (!trackingStarted) {
            smoothedTarget = target;
            smoothedVelocity = elVec3();
            trackingStarted = true;
        } else {
            const float dt = gaCameraFlow::get().scaledFrameTime;
            // At 60 frames per second the velocity moves 1/60 of the way toward the car's each
            // frame. The target moves 5/60, about 0.083, of the way toward the car.
            smoothedVelocity = elVec3::lerp(smoothedVelocity, player->getVelocity(), dt);
            smoothedTarget += smoothedVelocity * dt;
            smoothedTarget = elVec3::lerp(smoothedTarget, target, kFollowRate * dt);
        }
        lookDirection = smoothedTarget - eye;
        transform.setLookDirection(lookDirection, up);
    }
    // The eye is the position in every branch, even with no player.
    transform.row[3] = eye;
}

bool gaCameraFixedFactory::create(const char* entityName, const elMatrix43& transform, const float* fov) {
    const float shotFov = fov ? *fov : kDefaultShotFov;
    // Static entities look along their normalised forward row and are stored with lookFlag true.
    // Fixed ones store a zero look, because they follow the car.
    const elVec3 look = mode == Static ? transform.row[2].normalised() : elVec3();
    if (gaCameraSet* set = gaCameraSet::instance())
        set->addSetup(elToken(entityName), transform.row[3], look, shotFov, mode == Static);
    return true;
}

int32_t gaCameraFixedFactory::create(const char*, const char* name, const elMatrix43& transform,
                                     const elScenePropertyList& properties) {
    const int32_t at = properties.findProperty("FOV");
    float fov = 0.0f;
    // Only a property of kind 1 is read as the FOV.
    const bool hasFov = at >= 0 && properties[at].kind == 1;
    if (hasFov) fov = properties.floatAt(at);
    create(name ? name : "", transform, hasFov ? &fov : nullptr);
    return 1;
}
