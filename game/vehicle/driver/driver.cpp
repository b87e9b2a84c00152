// The person in the car: seating the driver or rider with its model, shadow,
// material override, callbacks, animation layers and the rider body that a
// wreck throws off; the ghost accessors of the driver layers; the per-run
// driver reset and the wreck reaction.
#include <cmath>
#include <cstdio>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math/random.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "engine/visual/animation/animcontroller.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualshader.h"
#include "engine/visual/visualshadow.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/driver/drivercallbacks.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

elGraphicsDevice* graphicsDevice() { return elGraphicsDevice::instance(); }

// The driver animations in the order they are added to the controller, with
// their play mode, speed (negative: the controller's default) and start frame,
// and the layer field each fills.
struct DriverAnimRow {
    const char* name;
    int32_t mode;
    float speed;
    float startFrame;
    int32_t field;
};

// Rows are added in this order and each returned controller index is stored under the row's field.
// The mode is passed unchanged to addAnimation. Only a negative speed leaves the controller's
// default. The two collision rows give speed 0.0f, which passes the check, so those layers get
// speed 0. updateCollisionPose then moves their frame with approachValue rather than with
// moveDriverLayer, because moveDriverLayer's step is scaled by the layer speed.
constexpr DriverAnimRow kDriverAnims[gaCar::kDriverLayers] = {
    {"idle", 1, -1.0f, 0.0f, gaCar::kIdle},
    {"upToDown", 0, -1.0f, 0.0f, gaCar::kUpToDown},
    {"turnLeftToRight", 0, 4.0f, 50.0f, gaCar::kTurnLeftToRight},
    {"leanLeftToRight", 0, 3.0f, 50.0f, gaCar::kLeanLeftToRight},
    {"footPlant", 1, 2.0f, 50.0f, gaCar::kFootPlant},
    {"reverseTop", 0, -1.0f, 30.0f, gaCar::kReverseTop},
    {"reverseBottom", 1, -1.0f, 0.0f, gaCar::kReverseBottom},
    {"reverseTransition", 0, -1.0f, 0.0f, gaCar::kReverseTransition},
    {"footPlantReverse", 0, -1.0f, 0.0f, gaCar::kFootPlantReverse},
    {"collisionFrontToBack", 0, 0.0f, 40.0f, gaCar::kCollisionFrontToBack},
    {"collisionLeftToRight", 0, 0.0f, 40.0f, gaCar::kCollisionLeftToRight},
    {"backToFront", 0, 2.0f, 50.0f, gaCar::kBackToFront},
    {"inAirTurn", 0, 4.0f, 50.0f, gaCar::kInAirTurn},
    {"inAirPitch", 0, 4.0f, 50.0f, gaCar::kInAirPitch},
    {"inAirLean", 0, -1.0f, 50.0f, gaCar::kInAirLean},
    {"superMan", 0, -1.0f, 0.0f, gaCar::kSuperMan},
    {"superManIdle", 1, -1.0f, 0.0f, gaCar::kSuperManIdle},
    {"tsunami", 0, -1.0f, 0.0f, gaCar::kTsunami},
    {"tsunamiIdle", 1, -1.0f, 0.0f, gaCar::kTsunamiIdle},
    {"lazyBoy", 0, -1.0f, 0.0f, gaCar::kLazyBoy},
    {"nackNackRight", 0, -1.0f, 0.0f, gaCar::kNackNackRight},
    {"nackNackRightIdle", 1, -1.0f, 0.0f, gaCar::kNackNackRightIdle},
    {"nackNackLeft", 0, -1.0f, 0.0f, gaCar::kNackNackLeft},
    {"nackNackLeftIdle", 1, -1.0f, 0.0f, gaCar::kNackNackLeftIdle},
    {"flail", 1, -1.0f, 0.0f, gaCar::kFlail},
    {"compression", 0, 3.0f, 50.0f, gaCar::kCompression},
};

// Indexed by the host's driver colour. buildDriver checks that the colour is 0 to 3, so any other
// value leaves the colour folder empty.
const char* const kColourNames[4] = {"Green", "Blue", "Yellow", "Red"};

// snprintf into a 64-character buffer; false when the text was cut.
template <typename... A>
bool format64(char (&out)[64], const char* fmt, A... args) {
    // snprintf returns the length the full text would need. A result of 64 or more means the text
    // was cut, for example 70 for a 70-character path. A negative result is a formatting error.
    const int n = std::snprintf(out, sizeof out, fmt, args...);
    return n >= 0 && n < static_cast<int>(sizeof out);
}

// Used by setAnimLayer to turn away NaN and infinite times and weights.
bool finite(float v) { return std::isfinite(v); }

}  // namespace

bool gaCarOwner::showsDriver() const {
    const gaVehiclePhys* phys = vehicle();
    // With no physics vehicle attached, no driver is shown.
    return phys && phys->carParams.showDriver != 0;
}

// Only a local player in a single-view game gets a model, animations, a rider body and a shadow.
// Every other car still gets a bare visual with a shader, a render context and a seat position.
void gaCar::buildDriver(const char* id, bool idUsable, int32_t material) {
    gaCarHost& host = gaCarHost::get();
    driverVisual = new elVisual3d();
    driverNodeCallback = std::make_unique<DriverNodeCallback>();
    driverVisual->nodeCb = driverNodeCallback.get();
    const int32_t kind = vehicleKind();
    if (player && player->isLocal() && host.activeViewCount() == 1) {
        const int32_t colour = host.driverColour();
        char colourFolder[64] = "";
        if (colour >= 0 && colour <= 3) format64(colourFolder, "%s/%s", kColourNames[colour], "animDriver");
        // Kinds 0 and 9 to 12 seat a car driver with one looping skeleton layer. Every other kind
        // seats a rider with the full layer table, IK and a throwable body.
        const bool carDriver = kind == 0 || (kind >= 9 && kind <= 12);
        // Every path must fit its 64-character buffer: a cut path would load
        // some other model, so an id that does not fit seats nobody.
        char modelPath[64], animFolder[64], skeletonPath[64], probe[64];
        bool fits = idUsable && format64(modelPath, "%s/%s", carDriver ? "drivers/car" : "drivers/bike", colourFolder);
        fits = fits && format64(animFolder, "vehicles/%s/DriverAnim", id);
        fits = fits && format64(skeletonPath, "vehicles/%s/DriverAnim/animDriver", id);
        // Each animation path is checked here, before anything is built, so the unchecked format64
        // in the loop below can never be cut.
        for (const DriverAnimRow& row : kDriverAnims) fits = fits && format64(probe, "%s/%s", animFolder, row.name);
        if (!fits) {
            // When the id was already known to be unusable, nothing is printed.
            if (idUsable)
                std::fprintf(stderr, "vehicle id \"%.40s\" is too long for the driver's paths: no driver is seated\n",
                             id);
        } else {
            driverModel = modelPath;
            if (carDriver) {
                driverVisual->model = driverModel;
                driverVisual->markDirty();
                elSkeletal* skeleton = new elSkeletal();
                driverVisual->setSkeletal(skeleton);
                // A single full-weight looping layer whose time the skeleton does not advance by
                // itself.
                if (elSSP<elSkeletalBlendLayer> layer = skeleton->createBlendLayer()) {
                    layer->animation = elAnimationResource(skeletonPath);
                    layer->weight = 1.0f;
                    layer->time = 0.0f;
                    layer->enabled = 1;
                    layer->loop = 1;
                    layer->selfAdvancing = 0;
                }
                if (graphicsDevice()) graphicsDevice()->loadAnimation(elAnimationResource(skeletonPath), false);
            } else {
                // The model loads first so the rider body's size query finds it.
                if (graphicsDevice()) graphicsDevice()->loadModel(driverModel, false);
                driverVisual->model = driverModel;
                driverVisual->markDirty();
                driverAnim = new elAnimController(driverVisual.get());
                driverAnim->layers.reserve(kDriverLayers);
                driverIKCallback = std::make_unique<DriverIKCallback>(driverVisual.get());
                // For kind 4 both IK slots start off. Note that resetDriver turns both back on.
                if (elSkeletal* s = driverAnim->skeleton()) s->callback = driverIKCallback.get();
                if (kind == 4) driverIKCallback->enabled[0] = driverIKCallback->enabled[1] = 0;
                for (const DriverAnimRow& row : kDriverAnims) {
                    char name[64];
                    format64(name, "%s/%s", animFolder, row.name);
                    const elAnimationResource animation(name);
                    // driverLayer maps each field to the controller index, and driverLayerTarget
                    // starts at the row's start frame, for example 50 for the neutral pose tables.
                    const int32_t index = driverAnim->addAnimation(animation, row.mode);
                    if (graphicsDevice()) graphicsDevice()->loadAnimation(animation, false);
                    if (row.speed >= 0.0f)
                        if (elAnimLayer* l = driverAnim->layer(index)) l->speed = row.speed;
                    driverLayer[row.field] = index;
                    driverLayerTarget[row.field] = row.startFrame;
                }
                // Runs as a second pass, after every layer exists, so each layer starts on its
                // row's frame. update(0) then applies that pose before the first displayed frame.
                for (int32_t f = 0; f < kDriverLayers; ++f)
                    if (elAnimLayer* l = driverAnim->layer(driverLayer[f])) {
                        l->time = driverLayerTarget[f];
                        l->wrapTime();
                    }
                driverAnim->update(0.0f);
                // Without a physics world the rider has no body, so placeDriver and the wreck
                // reaction only move the visual.
                if (elPhysWorld::instance()) {
                    // A model without bounds keeps a small default size.
                    elVec3 half(0.25f, 0.25f, 0.25f), middle;
                    if (graphicsDevice()) graphicsDevice()->getModelBounds(driverModel, half, middle, true);
                    // With the default size of 0.25 on each axis, the box half extent becomes
                    // 0.125. placeDriver lifts the body by 0.75 of its y value.
                    riderHalfExtents = half * 0.5f;
                    // The body has mass 5 and restitution 0.6. It starts inactive, so it is only
                    // parked at the seat until a wreck sets riderActive.
                    riderBody = std::make_unique<gaPhys>(4, "MotorcycleDriver");
                    riderBody->createBoxBody(riderHalfExtents, driverVisual->transform, 5.0f, elVec3(1, 1, 1),
                                             elVec3());
                    if (btRigidBody* rb = riderBody->rigidBody()) rb->setRestitution(0.6f);
                    riderActive = 0;
                    elPhysWorld::instance()->addBody(riderBody.get(), 16, 6);
                }
            }
            elVisualShadow* shadow = new elVisualShadow();
            shadow->tokenPair[1] = driverModel;
            shadow->flags3[0] = 1;
            shadow->flags2[1] = 1;
            shadow->shadowTag = -1;
            shadow->flags2[2] = 1;
            // player is non-null here because of the check that guards this block. The shadow
            // group is offset by 1024 from the player index, and only the low byte of the index is
            // kept in word1.
            const int32_t index = player->playerIndex();
            shadow->shadowGroup = shadow->casterGroup = index + 1024;
            shadow->flags3[1] = player->isGhost() ? 0 : 1;
            shadow->word1 = index & 0xFF;
            shadow->sizeFactor = 1.2f;
            driverVisual->setShadow(shadow);
        }
    }
    // This runs on every path, including when no driver was seated, so the material override
    // always reaches the visual.
    elVisualShader* shader = new elVisualShader();
    shader->paintKind = material;
    driverVisual->setShader(shader);
    if (graphicsDevice()) graphicsDevice()->createVisualContext(driverVisual.get(), player ? player->playerIndex() : 0);
    // Kinds 1 to 7 sit on the mount point and all others on the driver point. Without body nodes,
    // driverSeat keeps whatever value it already held.
    if (bodyNodes) driverSeat = (kind >= 1 && kind <= 7) ? bodyNodes->driverMountPosition : bodyNodes->driverPosition;
}

void gaCar::releaseDriver() {
    gaCarHost& host = gaCarHost::get();
    if (riderBody) {
        riderActive = 0;
        // The body leaves the physics world before it is destroyed, so the world is never left
        // holding a freed body.
        if (riderBody->rigidBody() && elPhysWorld::instance()) elPhysWorld::instance()->removeBody(riderBody.get());
        riderBody.reset();
    }
    if (driverAnim) {
        driverAnim->resetLayers();
        driverAnim = nullptr;
    }
    if (driverVisual) {
        host.removeVisualFromViews(driverVisual.get());
        // The visual may outlive the car in a view: it must not keep our hooks.
        driverVisual->nodeCb = nullptr;
        // The callback is cleared only if it is still this car's IK callback, so a hook installed
        // by someone else is left alone.
        if (elSkeletal* s = driverVisual->skeleton.get(); s && driverIKCallback && s->callback == driverIKCallback.get())
            s->callback = nullptr;
    }
    // The hooks are detached above before the callbacks they point to are freed here.
    driverVisual = nullptr;
    driverNodeCallback.reset();
    driverIKCallback.reset();
}

bool gaCar::getAnimLayer(int32_t n, float& time, float& weight) const {
    // On any failure both outputs read -1. Otherwise time and weight are filled even for a
    // disabled layer, and true means the layer is enabled with a weight above 0.
    time = weight = -1.0f;
    if (!driverAnim || n < 0 || n >= kDriverLayers) return false;
    const elAnimLayer* l = driverAnim->layer(driverLayer[n]);
    if (!l || !l->blendLayer) return false;
    time = l->time;
    weight = l->blendLayer->weight;
    return l->blendLayer->enabled && weight > 0.0f;
}

void gaCar::setAnimLayer(int32_t n, float time, float weight) {
    if (!driverAnim || n < 0 || n >= kDriverLayers || !finite(time) || !finite(weight)) return;
    const int32_t index = driverLayer[n];
    elAnimLayer* l = driverAnim->layer(index);
    if (!l || !l->blendLayer) return;
    // A weight of 0 or less only disables the layer and leaves its time untouched.
    if (weight <= 0.0f) {
        if (l->blendLayer->enabled) driverAnim->setLayerWeight(index, false, -1.0f);
        return;
    }
    // An enabled layer has only its blend weight changed. A disabled one is enabled at that
    // weight, so 0.5 on an off layer calls setLayerWeight(index, true, 0.5).
    if (l->blendLayer->enabled)
        driverAnim->setBlendWeight(index, weight);
    else
        driverAnim->setLayerWeight(index, true, weight);
    l->time = time;
    l->wrapTime();
}

void gaCar::onVehicleWrecked(const elVec3& impulse) {
    // Only rider kinds react. Their IK is turned off and the parked body becomes live, so
    // placeDriver follows it and updateFlail starts the flail.
    if (!isRiderVehicleKind(vehicleKind())) return;
    if (driverIKCallback) driverIKCallback->enabled[0] = driverIKCallback->enabled[1] = 0;
    if (riderBody) {
        riderActive = 1;
        if (riderBody->rigidBody()) riderBody->applyImpulse(impulse, elVec3());
    }
}

void gaCar::placeDriver(const elMatrix43& m) {
    if (!driverVisual) return;
    // With a half extent y of 0.125 the lift is 0.09375. The body centre sits this far above the
    // seat, and the visual sits this far below the body.
    const float lift = 0.75f * riderHalfExtents.y;
    if (riderBody && riderActive) {
        elMatrix43 d = riderBody->m_transform;
        elVec3 up = d.row[1];
        // A zero-length up vector is used as it is rather than normalised, to avoid dividing by
        // zero.
        if (up.lengthSquared() > 0.0f) up = up.normalisedUnchecked();
        d.row[3] = d.row[3] - up * lift;
        driverVisual->transform = d;
    } else {
        elMatrix43 d = m;
        elMatrix43 seat;
        seat.row[3] = driverSeat;
        // Only the seat's translation is set, so transforming it by m gives the seat's world
        // position. The visual keeps the car's orientation.
        m.applyTo(seat);
        d.row[3] = seat.row[3];
        driverVisual->transform = d;
        if (riderBody) {
            elVec3 up = d.row[1];
            if (up.lengthSquared() > 0.0f) up = up.normalisedUnchecked();
            elMatrix43 b = d;
            b.row[3] = b.row[3] + up * lift;
            // The inactive body is moved onto the seat every frame, so a wreck throws it from
            // where the rider is sitting.
            riderBody->resetTransform(b, true);
        }
    }
    driverVisual->markDirty();
}

void gaCar::resetDriverAnimation() {
    followPosition = 1;
    followStartTime = gaVehicleGame.raceClock;
    riderActive = 0;
    steerPose = 0.0f;
    // Every draw below comes from the race's shared generator. The number of draws has to stay
    // fixed, because any change shifts every later random value in the race.
    uint32_t& shared = gaVehicleGame.randomState;
    driverAnimState.reset(shared);
    if (driverNodeCallback) driverNodeCallback->headLookAngle = 0.0f;
    driverIdleA = driverIdleB = 0.042f;
    // Each idle value becomes 0.042 plus a draw scaled into ±0.05. A draw of 0.5 leaves 0.042, and
    // a draw of 0 gives -0.008.
    driverIdleA += elRandom::nextUnit(shared) * 0.1f - 0.05f;
    driverIdleB += elRandom::nextUnit(shared) * 0.1f - 0.05f;
    for (float& f : skidFade) f = 0.5f;
    // The damage-smoke interval is this draw times 0: always 0, but the draw
    // still advances the shared generator.
    elRandom::advance(shared);
    for (gaCarPartSlot& slot : partSlot) slot.stop();
    resetEffects();
}

void gaCar::resetDriver() {
    riderActive = 0;
    if (driverNodeCallback) driverNodeCallback->headLookAngle = 0.0f;
    // IK is switched back on for every kind, including kind 4, which buildDriver starts with IK
    // off.
    if (driverIKCallback) driverIKCallback->enabled[0] = driverIKCallback->enabled[1] = 1;
    stopTrickLayers(true);
    driverAnimState.reset(gaVehicleGame.randomState);
    // Car drivers have no controller, so only the state reset above applies to them.
    if (!driverAnim) return;
    driverAnimState.footPlantHold = 0.0f;
    driverAnimState.footPlantPrevState = 3;
    // Sets the frame, records it as the layer's target and turns the layer on at full weight or
    // off.
    const auto pose = [this](int32_t field, float frame, bool enabled) {
        const int32_t index = driverLayer[field];
        if (elAnimLayer* l = driverAnim->layer(index)) {
            l->time = frame;
            l->wrapTime();
        }
        driverLayerTarget[field] = frame;
        driverAnim->setLayerWeight(index, enabled, enabled ? 1.0f : -1.0f);
    };
    resetGroundLayers();
    // The foot plant starts on at its neutral frame 50 with footPlantPrevState 3, so
    // updateFootPlant begins from a planted foot.
    pose(kFootPlant, 50.0f, true);
    pose(kBackToFront, 50.0f, false);
    pose(kTurnLeftToRight, 50.0f, false);
    pose(kLeanLeftToRight, 50.0f, false);
    for (int32_t f : {kFlail, kCollisionFrontToBack, kCollisionLeftToRight})
        driverAnim->setLayerWeight(driverLayer[f], false, -1.0f);
    // Applies the reset pose at once instead of waiting for the next animation update.
    driverAnim->update(0.0f);
}
