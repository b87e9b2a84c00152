// The handling model's hand-over to the visible car after every world step:
// the shown steering, the wheel spin, each wheel's matrices and contact, and
// the rider-pose matrices of the bike-like vehicles.
#include <cmath>

#include "engine/core/math/curve.h"
#include "engine/core/math/mathfn.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"

namespace {

elMatrix43 rotationX(float a) {
    elMatrix43 r;
    r.setRotationX(a);
    return r;
}

}  // namespace

// Returns at once unless there are exactly four wheels and a car. Otherwise it works in a fixed
// order: ease the shown steering, build one steering rotation, fill the rider-pose matrices for
// bike-like kinds, then place the four wheels. Bike wheels hang from the pose matrices set first,
// so that order matters.
void gaVehiclePhys::poseVisuals() {
    if (wheels.size() != 4 || !car) return;
    gaCar& k = *car;
    const float dt = stepTime();
    const int32_t kind = vehicleKind();
    const bool bike = gaVehicleOwner::isMotorbikeKind(kind);
    const bool reverseRace = gaVehicleGame.eventType == 9;
    // visualSteer eases toward frontSteerAngle with a step of 3·dt, which is 0.05 at dt = 1/60 s.
    // In event type 9 the sign is flipped for the pose.
    approachValue(visualSteer, frontSteerAngle, 3.0f * dt);
    float s = reverseRace ? -visualSteer : visualSteer;
    // For motorbike kinds the spring output replaces s, so the event-9 flip above does not apply
    // to bikes. The target is 0 while both wheels are down (wheelsOnGround == 2), else the front
    // steer angle.
    if (bike) {
        steerPoseTarget = wheelsOnGround == 2 ? 0.0f : frontSteerAngle;
        s = steerPoseSpring.step(steerPoseTarget, dt);
    }
    // The axis leans toward z by 0.1·|s|, so steering is not a pure turn about y. For s = 0.5 the
    // axis is (0, 1, 0.05) before normalising; at s = 0 it is straight up.
    elVec3 axis(0.0f, 1.0f, std::fabs(0.1f * s));
    axis.normaliseUnchecked();
    // Kind 5 triples the angle only after the axis was built, so the axis lean still uses the
    // untripled value.
    if (kind == 5) s *= 3.0f;
    elMatrix43 steer;
    steer.setRotationAxisAngle(axis, s);
    const elMatrix43& m = modelTransform;
    const gaCarNode* nodes = k.bodyNodes;
    elMatrix43 ski[2];

    // Pose slots: 0 upper forks (steered), 1 lower forks, 2 swing arm, 3 and 4 hands, 5 to 8 the
    // snow bike's ski parts. Slots 1 and 2 also carry the bike wheels below.
    if (nodes && (bike || kind == 4 || kind == 7)) {
        k.setRiderPoseMatrix(0, m * (steer * nodes->bindMatrixOf(gaCarNode::kUpperForks)), 0.0f);
        elMatrix43 fork = nodes->bindMatrixOf(gaCarNode::kLowerForks);
        const float front = wheels[0]->shownCompression;
        // Bikes slide the lower fork along its own row-1 direction by the front wheel's shown
        // compression.
        if (bike) fork.row[3] += fork.row[1].normalised() * front;
        // With the lower forks on the body, the fork also turns by s about its own axis: row 1 for
        // the snow bike, row 2 for the others.
        if (nodes->lowerForksOnBody) {
            elMatrix43 turn;
            elVec3 own = kind == 4 ? fork.row[1] : fork.row[2];
            own.normalise();
            turn.setRotationAxisAngle(own, s);
            fork = fork * turn;
        }
        if (kind == 5) fork = steer * fork;
        k.riderPose.matrix[1] = m * fork;
        k.riderPose.value[0] = front;
        k.setRiderPoseMatrix(3, m * nodes->handBind[0], 0.0f);
        k.setRiderPoseMatrix(4, m * nodes->handBind[1], 0.0f);
        elMatrix43 arm = nodes->bindMatrixOf(gaCarNode::kSwingarm);
        // The swing arm tips about local x by the rear compression times π/2, so a compression of
        // 0.5 gives about 0.785 rad.
        arm.rotateLocalX(wheels[2]->shownCompression * 1.5707964f);
        k.riderPose.matrix[2] = m * arm;
        k.riderPose.value[1] = wheels[2]->shownCompression;
        // The skis hang from the world lower-fork matrix. The left ski moves along its row 1 by
        // +2× wheel 0's compression, the right by −2× wheel 1's. Note that ski[0] fills slot 6 and
        // ski[1] slot 5.
        if (kind == 4) {
            const elMatrix43 lower = m * nodes->bindMatrixOf(gaCarNode::kLowerForks);
            ski[0] = lower * (steer * nodes->bindMatrixOf(gaCarNode::kUpperForksL));
            ski[1] = lower * (steer * nodes->bindMatrixOf(gaCarNode::kUpperForksR));
            ski[0].row[3] += ski[0].row[1].normalised() * (2.0f * wheels[0]->shownCompression);
            ski[1].row[3] += ski[1].row[1].normalised() * (-2.0f * wheels[1]->shownCompression);
            k.riderPose.matrix[6] = ski[0];
            k.riderPose.matrix[5] = ski[1];
            k.riderPose.matrix[7] =
                lower * (rotationX(wheels[2]->shownCompression * 1.5707964f * 1.5f) *
                         nodes->bindMatrixOf(gaCarNode::kLowerForksL));
            k.riderPose.matrix[8] =
                lower * (rotationX(wheels[3]->shownCompression * 1.5707964f * 1.5f) *
                         nodes->bindMatrixOf(gaCarNode::kLowerForksR));
        }
    }

    // Contact placement applies only to non-bikes while the drift grace turn is effectively zero
    // (at most 1e-6).
    const bool groundPlaced = !bike && std::fabs(gaVehicleGame.driftGraceAngle) <= 1e-6f;
    for (int32_t i = 0; i < 4; ++i) {
        gaVehicleWheel& w = *wheels[static_cast<size_t>(i)];
        // Front wheels (0, 1) spin with forwardSpeed, rear wheels with revSpeed.
        const float v = i < 2 ? forwardSpeed : revSpeed;
        // A wheel without a radius spins nothing.
        const bool turning = w.radius > 0.0f;
        const float angular = turning ? v / w.radius : 0.0f;
        // The spin angle advances by v·dt/radius and is kept within one turn. Kind 4 never
        // advances it but still reports the angular speed.
        if (kind != 4 && turning) w.spinAngle = fmodPositive(w.spinAngle + v * dt / w.radius, 6.2831855f);
        const elMatrix43 spin = rotationX(w.spinAngle);
        // The front pair steers normally; in event type 9 the rear pair steers instead.
        const bool steered = reverseRace ? i >= 2 : i < 2;
        elMatrix43 local = nodes ? nodes->wheels[static_cast<size_t>(i)].restMatrix : elMatrix43();
        local = steered ? local * (steer * spin) : local * spin;
        // For cars the compression raises the wheel's local y; bikes and kind 4 take it from their
        // pose matrices instead.
        if (!bike && kind != 4) local.row[3].y += w.shownCompression;
        elMatrix43 world = m * local;
        // A bike wheel's world matrix is rebuilt from the fork (front) or swing-arm (rear) pose.
        // The rest matrix and spin are used without steer, because the fork pose already carries
        // the steering.
        if (bike && nodes) {
            elMatrix43 hang = nodes->wheels[static_cast<size_t>(i)].restMatrix * spin;
            world = (i < 2 ? k.riderPose.matrix[1] : k.riderPose.matrix[2]) * hang;
        } else if (kind == 4) {
            world = i < 2 ? ski[i] * spin : k.riderPose.matrix[2] * spin;
        }
        // A grounded wheel sits at its contact point, lifted along the model's up row by the node
        // height. The row-0 and row-2 terms are scaled by zero.
        if (w.onGround && groundPlaced && nodes) {
            const float h = i < 2 ? nodes->frontWheelPosition.y : nodes->rearWheelPosition.y;
            world.row[3] = w.contactPoint + (m.row[0] * 0.0f + m.row[1] * h + m.row[2] * 0.0f);
        }
        k.setWheelContact(i, &world, &local, w.onGround, w.surfaceKind, &w.contactPoint, &w.contactNormal,
                          w.shownCompression, angular);
    }
    // Keeps a two-sample history: the previous "from" value moves to "to" before the new spin
    // angle is stored.
    k.showroomTo = k.showroomFrom;
    k.showroomFrom = wheelSpinAngle;
    // In event type 9 the sign is flipped back, so a car's steerPose equals visualSteer there.
    if (!k.poseLocked) k.steerPose = reverseRace ? -s : s;
}
