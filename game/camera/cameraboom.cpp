/*
 * Places a camera rigidly relative to the car, in one of three ways chosen by id. The world boom
 * (16) sits at a fixed world-axis offset from the car and looks at it. The bumper camera (10)
 * takes its offset, target, FOV and split-screen variants from the per-event, per-vehicle camera
 * config in attach, and asks the controller for the chase camera when the car reports a hand-over
 * value. Every other id follows its offset point with velocity-led smoothing. Every non-world
 * update first runs the inherited gaCameraAvoid pass on the placed eye.
 */
#include "game/camera/cameraboom.h"

#include "game/camera/cameraconfig.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraflow.h"
#include "game/camera/cameraplayer.h"

gaCameraBoom::gaCameraBoom(int32_t id) : gaCamera(id) {
    // The eye sits on the car, so the push away from the car body is off. The probes reach half a
    // unit to each side and a quarter up and down.
    carPushEnabled = false;
    setProbeRadii(0.5f, 0.5f, 0.25f, 0.25f);
    switch (id) {
        case gaCameraIdBumper:
            boomOffset = elVec3(0, 0, 2.35f);
            boomTarget = elVec3(0, 0, 2.5f);
            break;
        case gaCameraIdBoomLeft: boomOffset = elVec3(-7, 2, 0); break;
        case gaCameraIdBoomRight: boomOffset = elVec3(7, 2, 0); break;
        case gaCameraIdBoomFront: boomOffset = elVec3(0, 2, 7); break;
        case gaCameraIdBoomBack: boomOffset = elVec3(0, 2.25f, -7); break;
        // Any other id sits 15 units back along the car's forward axis.
        default: boomOffset = elVec3(0, 0, -15); break;
    }
}

void gaCameraBoom::reset() {
    // The base reset is not called: a boom keeps its FOV.
    followInitialised = false;
    followVelocity = targetVelocity = elVec3();
    gaCameraAvoid::reset();
}

void gaCameraBoom::attach(gaCameraPlayer* player) {
    // Only the bumper camera reads the config; the boom shots keep the offsets the constructor
    // set.
    if (id != gaCameraIdBumper) return;
    gaCameraFlow& flow = gaCameraFlow::get();
    const gaCameraConfig config(flow.eventId.c_str(), player ? player->getVehicleId() : "");
    boomOffset = config.getVec3("BumperCamPos");
    boomOffsetSplitH = config.getVec3("BumperCamPos_SH");
    boomOffsetSplitV = config.getVec3("BumperCamPos_SV");
    boomTarget = config.getVec3("BumperCamTarget");
    baseFov = config.getFloat("BumperCamFOV");
    fovSplitH = config.getFloat("BumperCamFOV_SH");
    fovSplitV = config.getFloat("BumperCamFOV_SV");
    upDamp = config.getFloat("BumperCamUpDamp");
    showVehicle = config.getBool("BumperCamShowVehicle");
    minAlpha = config.getFloat("BumperCamMinAlpha");
    alphaInnerRadius = config.getFloat("BumperCamAlphaInnerRadius");
    alphaOuterRadius = config.getFloat("BumperCamAlphaOuterRadius");
    // With two or more local players the split-screen offset and FOV replace the full-screen ones.
    if (flow.localPlayerCount >= 2) selectSplitScreenVariant(flow.splitVertical);
}

void gaCameraBoom::selectSplitScreenVariant(bool vertical) {
    boomOffset = vertical ? boomOffsetSplitV : boomOffsetSplitH;
    baseFov = vertical ? fovSplitV : fovSplitH;
    setFov(baseFov);
}

void gaCameraBoom::update(gaCameraPlayer* player, bool fixedStep) {
    // The blend and FOV always advance on the scaled frame time, whatever fixedStep says.
    gaCamera::update(player, false);
    if (!player) return;
    const elMatrix43 m = player->getModelTransform();
    const elVec3 w = m.row[3];
    const elVec3 worldUp(0, 1, 0);

    if (id == gaCameraIdBoomWorld) {
        // The world boom ignores the car's orientation and gets no avoidance. Its eye is the car
        // position plus the offset in world axes.
        eye = w + boomOffset;
        matrix43LookAt(w, eye, transform, worldUp);
        return;
    }

    // Two placements, blended by how upright the car sits against its reference up.
    const elVec3 e1 = boomOffset.transformedBy(m);
    const elVec3 e2 = elVec3(boomOffset.x, 0, boomOffset.z).transformedBy(m) + player->getGroundNormal() * boomOffset.y;
    // u is 1 when the car's up matches its reference up and 0 when it is opposite. u = 1 takes e2
    // fully (horizontal offset plus height along the ground normal); on its side (dot 0) the two
    // placements mix half and half.
    const float u = (elVec3::dot(player->getReferenceUp(), m.row[1]) + 1.0f) * 0.5f;
    elVec3 e = e1 + (e2 - e1) * u;
    const elVec3 t = boomTarget.transformedBy(m);

    elMatrix43 look;
    // The look basis reuses the previous frame's up row. The avoidance then probes from half a
    // unit ahead of the eye, with a reach equal to the eye-to-target distance.
    look.setLookDirection(t - e, transform.row[1]);
    look.row[3] = e;
    e += computeOffset(player, e + look.row[2] * 0.5f, look, (e - t).length());

    // An inactive camera still steps the avoidance spring inside computeOffset but leaves its
    // transform untouched.
    if (!active) return;

    if (id == gaCameraIdBumper) {
        // A positive hand-over value asks the controller for the chase camera and leaves this
        // frame's transform as it was.
        if (player->getHandOverValue() > 0.0f) {
            if (owner) owner->requestSwitch(gaCameraIdChase, true);
            return;
        }
        elVec3 up = m.row[1];
        // upDamp is added to the up vector's world y before normalising, so a positive value tilts
        // the view's up toward world up.
        if (upDamp != 0.0f) up.y += upDamp;
        up.normalise();
        transform.setLookDirection(t - e, up);
        transform.row[3] = e;
        return;
    }

    const elVec3 carVelocity = player->getVelocity();
    // The first active update after reset snaps eye and target onto their goals and both
    // velocities onto the car's.
    if (!followInitialised) {
        eye = e;
        smoothedTarget = t;
        followVelocity = targetVelocity = carVelocity;
        followInitialised = true;
    } else {
        const float dt = gaCameraFlow::get().scaledFrameTime;
        // Both points move with a smoothed copy of the car velocity and are then lerped toward
        // their goals by k = tightness × dt. For example, tightness 5 at 1/60 s gives k ≈ 0.083.
        const float k = tightness * dt;
        followVelocity.lerpTowards(carVelocity, k);
        targetVelocity.lerpTowards(carVelocity, k);
        eye += followVelocity * dt;
        smoothedTarget += targetVelocity * dt;
        eye.lerpTowards(e, k);
        smoothedTarget.lerpTowards(t, k);
    }
    lookDirection = smoothedTarget - eye;
    // The smoothed view uses world up, so these boom shots do not roll with the car.
    transform.setLookDirection(lookDirection, worldUp);
    transform.row[3] = eye;
}
