// The jet car's folding wings: built as separate models on the node tree's
// wing mounts, unfolded with speed, tested against the world with one ray
// each and lost on a hit; the wing state picks one of five handling sets.
#include <algorithm>
#include <cmath>

#include "engine/core/math/curve.h"
#include "engine/core/math/mathfn.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/physworld.h"
#include "engine/visual/visualshader.h"
#include "engine/visual/visualshadow.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/handling/vehiclemanager.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/vehicleframe.h"

namespace {

// Wing states come in folded/unfolded pairs (0/1 and 2/3) that updateWings flips between. A first
// loss moves 0 to 2 or 1 to 3, keeping the open half. Any later loss gives 4, which is never
// flipped.
int32_t loseWing(int32_t s) {
    if (s == 0) return 2;
    if (s == 1) return 3;
    return 4;
}

}  // namespace

// Paint slots are indexed colour * 6 + rowSlot; for example, colour 2 with rowSlot 1 reads slot
// 13. Colours outside 0..3 or a failed lookup give kind 0.
int32_t gaCar::profilePaintKind() const {
    gaCarHost& host = gaCarHost::get();
    // Through the guarded lookup: no driver colour takes the factory livery.
    const int32_t colour = host.driverColour();
    int32_t kind = 0, choice = 0;
    if (colour < 0 || colour > 3 || !host.paintOfSlot(colour * 6 + rowSlot, kind, choice)) return 0;
    return kind;
}

// Answers -1 without a player or for a non-local one, and 0 without a driver colour. Otherwise it
// answers the body shader's paintKind, or 0 when there is no shader.
int32_t gaCar::getLiveryKind() const {
    if (!player || !player->isLocal()) return -1;
    if (gaCarHost::get().driverColour() == -1) return 0;
    // Kept as is: paint kind 3 answers -1, so wing debris is white.
    if (profilePaintKind() == 3) return -1;
    elVisualShader* shader = bodyVisual ? bodyVisual->getShader().get() : nullptr;
    return shader ? shader->paintKind : 0;
}

// White, or the first paint colour of the car's paint entry when its livery kind is 3
// (which getLiveryKind never answers for paint kind 3, so lost wings stay white).
void gaCar::wingDebrisColour(float out[4]) const {
    out[0] = out[1] = out[2] = out[3] = 1.0f;
    if (getLiveryKind() != 3) return;
    gaCarHost& host = gaCarHost::get();
    const int32_t colour = host.driverColour();
    int32_t kind = 0, choice = 0;
    if (colour < 0 || colour > 3 || !host.paintOfSlot(colour * 6 + rowSlot, kind, choice)) return;
    const float* paint = paintColours(colour * 6 + rowSlot, choice);
    for (int32_t i = 0; i < 4; ++i) out[i] = paint[i];
}

// Kind 3 picks the paint model and sets paintFlag on the shared body shader; any other kind picks
// the livery model and sets liveryFlag. The shadow's groups are the player index plus 512.
void gaCar::createWing(int32_t side) {
    const int32_t kind = profilePaintKind();
    elVisual3d* v = new elVisual3d();
    wingVisual[side] = v;
    elVisualShader* shader = bodyVisual ? bodyVisual->getShader().get() : nullptr;
    const char* names[2][2] = {{"vehicles/skyvrolt/wing_l_livery", "vehicles/skyvrolt/wing_l_paint"},
                               {"vehicles/skyvrolt/wing_r_livery", "vehicles/skyvrolt/wing_r_paint"}};
    v->model = names[side][kind == 3 ? 1 : 0];
    if (shader) {
        if (kind == 3)
            shader->paintFlag = 1;
        else
            shader->liveryFlag = 1;
        v->setShader(shader);  // the wings carry the body's paint
    }
    if (elGraphicsDevice* device = elGraphicsDevice::instance())
        device->createVisualContext(v, player ? player->playerIndex() : 0);
    elVisualShadow* shadow = new elVisualShadow();
    shadow->tokenPair[1] = v->model;
    shadow->flags3[0] = 1;
    shadow->flags2[1] = 1;
    shadow->shadowTag = -1;
    shadow->shadowGroup = shadow->casterGroup = (player ? player->playerIndex() : 0) + 512;
    shadow->sizeFactor = 2.0f;
    v->setShadow(shadow);
    gaCarHost::get().addVisualToViews(v);
}

// Runs only for vehicle kind 8 with a local player. The unfold target is chosen when speed exceeds
// half the top-gear speed. approachValue is given a step of dt/5, and wingOpen is mapped to an
// angle of up to pi/2.
void gaCar::updateWings() {
    if (vehicleKind() != 8 || !player || !player->isLocal()) return;
    gaVehiclePhys* vehicle = player->vehicle();
    if (!vehicle) return;
    const float dt = frameSeconds();
    const float top = vehicle->getTopGearSpeed();
    const float speed = vehicle->hasRigidBody() ? vehicle->linearVelocity().length() : 0.0f;
    const float ratio = top > 0.0f ? std::min(speed / top, 1.0f) : 0.0f;
    const bool open = ratio > 0.5f;
    approachValue(wingOpen, open ? 1.0f : 0.0f, dt / 5.0f);
    const float angle = wingOpen * 1.5707964f;
    const elMatrix43& w = transform;
    for (int32_t side = 0; side < 2; ++side) {
        if (!wingVisual[side] || !bodyNodes) continue;
        elMatrix43 pivot = side == 0 ? bodyNodes->getLeftWingPivot() : bodyNodes->getRightWingPivot();
        pivot.rotateAboutOwnZAxis(side == 0 ? -angle : angle);
        // The axis lengths are read before the car transform is applied and are put back
        // afterwards, so the wing visual's own scale survives the rotation.
        const elVec3 lengths = wingVisual[side]->transform.getAxisLengths();
        w.applyTo(pivot);
        pivot.setAxisScale(lengths.x, lengths.y, lengths.z);
        wingVisual[side]->transform = pivot;
    }
    // The probe rays start at fixed body-space points 1.1 to either side and are 1.2 long. They
    // swing from straight up when folded (angle 0) to straight outward when open (pi/2).
    const float s = 1.2f * mathSin(angle), c = 1.2f * mathCos(angle);
    const elVec3 from[2] = {elVec3(1.1f, 0.6f, 1.0f), elVec3(-1.1f, 0.6f, 1.0f)};
    const elVec3 to[2] = {from[0] + elVec3(s, c, 0.0f), from[1] + elVec3(-s, c, 0.0f)};
    // The hits come from the rays queued on the previous frame, so a wing is lost one frame after
    // contact, and hits in the first second of race clock are ignored. Clearing shown makes each
    // wing's loss happen once.
    if (gaVehicleGame.raceClock > 1.0f)
        for (int32_t side = 0; side < 2; ++side) {
            if (wingHits[side].empty() || !wingVisual[side] || !wingVisual[side]->shown) continue;
            wingVisual[side]->shown = 0;
            wingVisual[side]->setVisible(false);
            if (gaCarDamageServices::debris) {
                float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
                wingDebrisColour(colour);
                gaCarDamageServices::debris(wingRayFrom[side], wingRayTo[side], 10.0f, 5.0f, colour);
            }
            wingState = loseWing(wingState);
            gaCarHost::get().wingLost(side == 0);
        }
    wingHits[0].clear();
    wingHits[1].clear();
    if (elPhysWorld* world = elPhysWorld::instance()) {
        for (int32_t side = 0; side < 2; ++side) {
            // The endpoints are kept so that next frame's debris is spawned along the same segment
            // that reported the hit.
            wingRayFrom[side] = transformPoint(w, from[side]);
            wingRayTo[side] = transformPoint(w, to[side]);
            world->queueRayTest(wingRayFrom[side], wingRayTo[side], wingHits[side], vehicle);
        }
        world->runQueuedRayTests(164);
    }
    // Folding or unfolding flips between the paired states; state 4 is never changed here.
    if (!open && (wingState == 1 || wingState == 3)) --wingState;
    if (open && (wingState == 0 || wingState == 2)) ++wingState;
    // Handling is swapped only when the state changes, and wingStatePrev is updated even when no
    // parameter set was found.
    if (wingState != wingStatePrev) {
        // A state without its handling set keeps the parameters the car has.
        const char* name = gaCarHost::get().wingParamsName(wingState);
        gaVehicleManager* manager = gaVehicleManager::instance();
        if (const gaCarParams* params = manager && name && *name ? manager->findCarParams(elName(name), true) : nullptr)
            vehicle->carParams = *params;
        wingStatePrev = wingState;
    }
}

// wingStatePrev is left as it was, so if it was non-zero the next update sees a change to 0 and
// reloads that state's handling set.
void gaCar::resetWings() {
    wingState = 0;
    for (auto& v : wingVisual)
        if (v) {
            v->shown = 1;
            v->setVisible(true);
        }
    wingOpen = 0.0f;
    wingHits[0].clear();
    wingHits[1].clear();
}
