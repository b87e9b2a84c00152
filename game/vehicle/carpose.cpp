// The car's wheel records and rider pose: what the handling model hands over
// after each world step, and the pose the car makes itself when it did not.
#include "engine/core/math/mathfn.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"

namespace {

// Wheel and pose indices come from other code: outside 0..3 (or 0..8) they
// are ignored.
bool wheelIndexOk(int32_t i) { return i >= 0 && i < 4; }

// Builds the steered-wheel rotation by angle s about an up axis tilted along z by a tenth of |s|,
// e.g. s = 0.5 gives axis (0, 1, 0.05) before normalising.
elMatrix43 steeringRotation(float s) {
    elVec3 axis(0.0f, 1.0f, std::fabs(0.1f * s));
    axis.normaliseUnchecked();
    elMatrix43 r;
    r.setRotationAxisAngle(axis, s);
    return r;
}

}  // namespace

// Takes one wheel's contact record from the handling model. A world matrix marks the wheel pose as
// coming from physics; a null one clears that car-wide flag, so the last call before update
// decides whether update builds the fallback pose.
void gaCar::setWheelContact(int32_t i, const elMatrix43* worldMatrix, const elMatrix43* localMatrix, bool touching,
                            int32_t state, const elVec3* contact, const elVec3* other, float wheelValue,
                            float contactWeight) {
    if (!wheelIndexOk(i) || !wheel[i]) return;
    gaCarWheel& w = *wheel[i];
    w.contactWeight = contactWeight;
    w.touching = touching ? 1 : 0;
    w.previousState = w.state;
    w.state = state;
    // Points are copied only when given; the has-flags tell readers whether the stored points
    // belong to this call.
    w.hasContactPoint = contact ? 1 : 0;
    if (contact) w.contactPoint = *contact;
    w.hasOtherPoint = other ? 1 : 0;
    if (other) w.otherPoint = *other;
    if (worldMatrix) {
        w.worldMatrix = *worldMatrix;
        wheelPoseFromPhysics = 1;
    } else {
        wheelPoseFromPhysics = 0;
    }
    if (localMatrix)
        w.localMatrix = *localMatrix;
    else
        w.localMatrix.setIdentity();
    w.wheelValue = wheelValue;
}

// Changes only the state and touching flag and marks both points absent, so getWheelContactPoint
// falls back to the wheel matrix.
void gaCar::setWheelState(int32_t i, int32_t state, bool touching) {
    if (!wheelIndexOk(i) || !wheel[i]) return;
    gaCarWheel& w = *wheel[i];
    w.previousState = w.state;
    w.touching = touching ? 1 : 0;
    w.state = state;
    w.hasContactPoint = w.hasOtherPoint = 0;
}

elVec3 gaCar::getWheelContactPoint(int32_t i) const {
    if (!wheelIndexOk(i) || !wheel[i]) return elVec3();
    const gaCarWheel& w = *wheel[i];
    if (w.hasContactPoint) return w.contactPoint;
    // Without a contact point, the point is the wheel's world position moved against the car's up
    // axis (transform row 1) by the rest position's y.
    elVec3 up = transform.row[1];
    // A zero up row stays as it is, which gives the wheel position itself.
    if (up.lengthSquared() > 0.0f) up.normaliseUnchecked();
    return w.worldMatrix.row[3] - up * w.restPosition.y;
}

void gaCar::setRiderPoseMatrix(int32_t index, const elMatrix43& matrix, float value) {
    // Indices outside 0..8 are dropped; indices 1 and 2 also keep their value in
    // riderPose.value[0] and [1].
    if (index < 0 || index > 8) return;
    elMatrix43 m = matrix;
    if (index == 1 || index == 2) riderPose.value[index - 1] = value;
    // Poses 3 and 4 get their translation nudged by a per-kind offset, left for 3 and right for 4;
    // e.g. kind 3 and pose 4 add (0, 0.01, -0.01). Kinds without a row are unchanged.
    if (index == 3 || index == 4) {
        static const struct { int32_t kind; elVec3 left, right; } kOffsets[] = {
            {2, {0, 0.02f, -0.07f}, {0, 0.05f, -0.035f}},
            {3, {0, 0.01f, 0}, {0, 0.01f, -0.01f}},
            {6, {0.01f, 0.07f, -0.17f}, {-0.04f, 0.08f, -0.175f}},
            {7, {0, 0, -0.01f}, {0, 0, -0.01f}},
        };
        const int32_t kind = vehicleKind();
        for (const auto& o : kOffsets)
            if (o.kind == kind) m.row[3] += index == 3 ? o.left : o.right;
    }
    riderPose.matrix[index] = m;
}

// Builds the wheel and rider poses from the car transform and the node tree's bind matrices, for
// frames when the handling model gave no wheel matrices.
void gaCar::computeFallbackPose() {
    // showroomFrom is wrapped into 0..2π and drives the wheels' spin about X.
    showroomFrom = fmodPositive(showroomFrom, 6.2831855f);
    // fmodPositive keeps an exact multiple of the period at the period itself.
    if (showroomFrom >= 6.2831855f) showroomFrom = 0.0f;
    const int32_t kind = vehicleKind();
    elMatrix43 spin;
    if (kind != 4) spin.setRotationX(showroomFrom);
    const elMatrix43 steer = steeringRotation(steerPose);
    const elMatrix43& m = transform;
    // Without a node tree nothing is posed, though the wrap above has already happened.
    if (!bodyNodes) return;
    const gaCarNode& nodes = *bodyNodes;
    elMatrix43* pose = riderPose.matrix;
    elMatrix43 forkTurn;
    const bool bike = gaVehicleOwner::isMotorbikeKind(kind);
    // Kinds 1..7 pose the upper forks from their bind matrix and the lower forks raised by the
    // first wheel's value.
    if (kind >= 1 && kind <= 7) {
        pose[0] = m * nodes.bindMatrixOf(gaCarNode::kUpperForks);
        elMatrix43 lower = nodes.bindMatrixOf(gaCarNode::kLowerForks);
        if (!wheels.empty()) lower.row[3].y += wheels[0].wheelValue;
        // Lower forks hung on the body turn by steerPose about their own row 1 (kind 4) or row 2;
        // otherwise they hang from the upper forks' pose.
        if (nodes.lowerForksOnBody) {
            elVec3 axis = kind == 4 ? lower.row[1] : lower.row[2];
            if (axis.lengthSquared() > 0.0f) axis.normaliseUnchecked();
            forkTurn.setRotationAxisAngle(axis, steerPose);
            pose[1] = m * (lower * forkTurn);
        } else {
            pose[1] = pose[0] * lower;
        }
    }
    if (bike) {
        elMatrix43 arm = nodes.bindMatrixOf(gaCarNode::kSwingarm);
        // The swingarm pitches by π times the third wheel's value, e.g. 0.1 gives about 0.314.
        arm.rotateLocalX(3.1415927f * (wheels.size() > 2 ? wheels[2].wheelValue : 0.0f));
        pose[2] = m * arm;
    }
    // Kind 4 overwrites poses 1 and 2 and fills 5..8: the upper fork legs turn by steerPose about
    // Y under the lower forks, and the lower legs follow without turning.
    if (kind == 4) {
        elMatrix43 k;
        k.setRotationAxisAngle(elVec3(0, 1, 0), steerPose);
        const elMatrix43 lowerM = m * nodes.bindMatrixOf(gaCarNode::kLowerForks);
        pose[1] = lowerM;
        pose[6] = lowerM * (k * nodes.bindMatrixOf(gaCarNode::kUpperForksL));
        pose[5] = lowerM * (k * nodes.bindMatrixOf(gaCarNode::kUpperForksR));
        pose[8] = lowerM * nodes.bindMatrixOf(gaCarNode::kLowerForksR);
        pose[7] = lowerM * nodes.bindMatrixOf(gaCarNode::kLowerForksL);
        pose[2] = m * nodes.bindMatrixOf(gaCarNode::kSwingarm);
    }
    // Only wheels present both on the car and in the node tree are posed.
    for (size_t i = 0; i < wheels.size() && i < nodes.wheels.size(); ++i) {
        gaCarWheel& w = wheels[i];
        elMatrix43 wm = nodes.wheels[i].restMatrix;
        // Wheels ahead of the centre (rest z above 0) get steering and spin, the others spin only.
        const bool front = w.restPosition.z > 0.0f;
        wm = front ? wm * (steer * spin) : wm * spin;
        elMatrix43 parent = m;
        // On motorbike kinds wheel 0 hangs from the fork pose and wheel 2 from the swingarm pose;
        // the other wheels rise on the body by their value.
        if (bike) {
            if (i == 0)
                parent = pose[1];
            else if (i == 2)
                parent = pose[2];
            else
                wm.row[3].y += w.wheelValue;
        } else if (kind == 4) {
            // Kind 4's first two wheels sit under the lower forks and their left or right upper
            // fork, turned by forkTurn; the translation is rebuilt from both bind offsets plus the
            // rest offset rotated by forkTurn.
            if (i < 2) {
                const gaCarNode::Part fork = i == 0 ? gaCarNode::kUpperForksL : gaCarNode::kUpperForksR;
                const elMatrix43 f = nodes.bindMatrixOf(gaCarNode::kLowerForks) * nodes.bindMatrixOf(fork);
                const elVec3 former = wm.row[3];
                wm = f * (wm * forkTurn);
                elVec3 moved = forkTurn.row[0] * former.x + forkTurn.row[1] * former.y + forkTurn.row[2] * former.z;
                wm.row[3] = nodes.bindMatrixOf(fork).row[3] + nodes.bindMatrixOf(gaCarNode::kLowerForks).row[3] + moved;
            } else {
                parent = m * nodes.bindMatrixOf(gaCarNode::kSwingarm);
                wm = nodes.wheels[i].restMatrix;  // the snow bike's wheels never spin
            }
        } else {
            wm.row[3].y += w.wheelValue;
        }
        // The local matrix keeps the body orientation with steering but takes the world position.
        w.worldMatrix = parent * wm;
        w.localMatrix = m * (wm * steer);
        w.localMatrix.row[3] = w.worldMatrix.row[3];
    }
}
