// The car record: construction, teardown, the paint tables and the list,
// visibility and body-refresh operations.
#include "game/vehicle/car.h"

#include <strings.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "engine/core/math/mathfn.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/gaphys.h"
#include "engine/visual/animation/animcontroller.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualkinds.h"
#include "engine/visual/visualshader.h"
#include "engine/visual/visualshadow.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/damage/airresist.h"
#include "game/vehicle/driver/drivercallbacks.h"
#include "game/vehicle/driver/parachute.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// Four rows of six vehicle ids, one row per driver colour.
const char* const kColourRows[4][6] = {
    {"quontel", "kq9", "trusk", "skyvrolt", "vorgatg", "qwv"},
    {"yorrel", "swevel", "kelvo", "vandril", "vorgatb", "kvando"},
    {"ventso", "Grumbo", "plisset", "dunmo", "vorgaty", "zt77"},
    {"mokra1", "frennik", "brevik", "hopsca", "zepna", "vorgatr"},
};

// There are 24 slots, one per name in the four colour rows, each with six paint choices. Each
// entry is 12 floats.
constexpr int32_t kPaintEntries = 24 * 6;

// 24 vehicles x 6 choices, three RGBA colours each. The first entry is the
// green row's first vehicle's first choice; the others are dark, mid and
// light shades of six hues, shifted per vehicle.
const std::array<float, kPaintEntries * 12>& paintTable() {
    // The table is built once, on first call. For entry e, the vehicle is e / 6 and the choice is
    // e % 6. The shift grows by 0.03 per vehicle and repeats every five: e = 13 gives vehicle 2,
    // choice 1, shift 0.06. Each shade is (hue + shift) times 0.24, 0.4 or 1.0, clamped to 0..1,
    // with alpha 1.
    static const std::array<float, kPaintEntries * 12> table = [] {
        std::array<float, kPaintEntries * 12> t{};
        static const float hues[6][3] = {{0.41f, 0.45f, 0.13f}, {0.75f, 0.1f, 0.08f}, {0.1f, 0.25f, 0.8f},
                                         {0.9f, 0.75f, 0.1f},   {0.85f, 0.85f, 0.85f}, {0.12f, 0.12f, 0.14f}};
        for (int32_t e = 0; e < kPaintEntries; ++e) {
            const int32_t vehicle = e / 6, choice = e % 6;
            const float shift = 0.03f * static_cast<float>(vehicle % 5);
            for (int32_t c = 0; c < 3; ++c) {
                const float scale = c == 0 ? 0.24f : (c == 1 ? 0.4f : 1.0f);
                for (int32_t k = 0; k < 3; ++k)
                    t[static_cast<size_t>(e * 12 + c * 4 + k)] =
                        clampFloat(hues[choice][k] * scale + shift * scale, 0.0f, 1.0f);
                t[static_cast<size_t>(e * 12 + c * 4 + 3)] = 1.0f;
            }
        }
        // Entries whose shades are fixed by the art: (colour row, slot, choice)
        // and the dark, mid and light RGB.
        struct Fixed {
            int32_t colour, slot, choice;
            float rgb[9];
        };
        static const Fixed fixed[] = {
            {0, 0, 0, {0.096f, 0.137f, 0.04f, 0.164f, 0.176f, 0.062f, 0.405f, 0.451f, 0.133f}},
            {0, 0, 4, {0.882f, 0.0f, 0.179f, 1.0f, 0.533f, 0.0f, 1.0f, 0.836f, 0.196f}},
            {2, 1, 3, {1.0f, 0.896f, 0.706f, 1.0f, 0.961f, 0.922f, 1.0f, 1.0f, 1.0f}},
            {3, 0, 2, {0.059f, 0.059f, 0.059f, 0.196f, 0.196f, 0.196f, 0.353f, 0.332f, 0.249f}},
        };
        for (const Fixed& f : fixed) {
            // This uses the same layout paintColours reads, with slot colour * 6 + slot. Colour 2,
            // slot 1, choice 3 gives ((12 + 1) * 6 + 3) * 12 = 972.
            const size_t at = static_cast<size_t>(((f.colour * 6 + f.slot) * 6 + f.choice) * 12);
            for (int32_t c = 0; c < 3; ++c) {
                for (int32_t k = 0; k < 3; ++k) t[at + static_cast<size_t>(c * 4 + k)] = f.rgb[c * 3 + k];
                t[at + static_cast<size_t>(c * 4 + 3)] = 1.0f;
            }
        }
        return t;
    }();
    return table;
}

// The device may be null; every use below checks it before loading models or creating contexts.
elGraphicsDevice* device() { return elGraphicsDevice::instance(); }

// hide and showAs keep the visual's shown field and its engine visibility in step, and both ignore
// null.
void hide(elVisual* v) {
    if (!v) return;
    v->shown = 0;
    v->setVisible(false);
}

void showAs(elVisual* v, bool on) {
    if (!v) return;
    v->shown = on ? 1 : 0;
    v->setVisible(on);
}

}  // namespace

// Clears the contact and list data but leaves restPosition untouched.
void gaCarWheel::reset() {
    contactWeight = 0.0f;
    state = previousState = -1;
    touching = 0;
    contactPoint = elVec3();
    hasContactPoint = 0;
    worldMatrix.setIdentity();
    for (int32_t& v : valuesAfterList) v = 0;
    byteAfterList = 0;
    list.clear();
}

// Only letters, digits, underscore and hyphen pass. n counts the characters already read, so the
// check fails on the 65th character and ids of up to 64 characters pass. Null and empty ids fail.
bool gaCar::isUsableVehicleId(const char* id) {
    if (!id || !*id) return false;
    size_t n = 0;
    for (const char* p = id; *p; ++p, ++n) {
        const char c = *p;
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        // "..", "/", ":" and control characters cannot reach a path; nor can
        // an id too long for the longest resource name the car forms.
        if (!ok || n >= 64) return false;
    }
    return true;
}

// Returns the column, 0..5, of the first case-insensitive match in any row, so the row itself is
// lost. A null or unknown id gives 0, the same as the first column.
int32_t gaCar::rowSlotOf(const char* id) {
    if (!id) return 0;
    for (const auto& row : kColourRows)
        for (int32_t column = 0; column < 6; ++column)
            if (strcasecmp(row[column], id) == 0) return column;
    return 0;
}

// An out-of-range slot or choice falls back to 0. The result points at 12 floats: three RGBA
// shades.
const float* gaCar::paintColours(int32_t slot, int32_t choice) {
    if (slot < 0 || slot >= 24) slot = 0;
    if (choice < 0 || choice > 5) choice = 0;
    return &paintTable()[static_cast<size_t>((slot * 6 + choice) * 12)];
}

// Without an owner the kind is 0.
int32_t gaCar::vehicleKind() const { return player ? player->vehicleKind() : 0; }

gaCar::gaCar() {
    // Front wheels are 0 and 1, rear wheels 2 and 3, and odd indices mirror x to the other side.
    // wheel[] points into the vector, so any later assign must re-point it, as buildWheels does.
    wheels.assign(4, gaCarWheel());
    for (int32_t i = 0; i < 4; ++i) {
        gaCarWheel& w = wheels[static_cast<size_t>(i)];
        w.restPosition = i < 2 ? frontWheelOffset : rearWheelOffset;
        if (i & 1) w.restPosition.x = -w.restPosition.x;
        wheel[i] = &w;
    }
}

// Later steps rely on this order. buildBody sets the LOD 0 visual and nodes, the body extent and
// the wheel offsets, which the shader values, exhaust lights, buildWheels and wing checks all
// read. An unusable id still builds the car, but with no model paths.
gaCar::gaCar(const gaVehicleInfo& info, gaCarOwner* owner) : player(owner), vehicleId(info.vehicleId) {
    gaCarHost& host = gaCarHost::get();
    const char* id = vehicleId.isValid() ? vehicleId.c_str() : "";
    const bool idUsable = isUsableVehicleId(id);
    if (!idUsable && *id)
        std::fprintf(stderr, "vehicle id \"%.40s\" cannot name a resource folder: the car has no models\n", id);
    isGrumboModel = std::strstr(id, "grumbo") ? 1 : 0;
    followPosition = 1;
    followStartTime = gaVehicleGame.raceClock;
    // 12 is not a view index: addBadgeToView treats it as every view.
    badgeView = player && player->isLocal() ? player->viewIndex() : 12;
    buildBody(id, idUsable);
    bodyVisual = lodVisual[0];
    bodyNodes = lodNodes[0];
    if (elVisualShader* m = bodyVisual ? bodyVisual->getShader().get() : nullptr) {
        m->floats1[0] = bodyExtent.x * 1.4f;
        m->floats1[2] = bodyExtent.z * 0.85f;
    }
    if (player && player->showsDriver()) buildDriver(id, idUsable, info.driverMaterial);
    // The badge exists only with more than one active view, for a local player with a usable id;
    // view 0 gives model p1. It is added to one view: view 1 when the car's own view is 0,
    // otherwise view 0.
    if (host.activeViewCount() > 1 && player && player->isLocal() && idUsable) {
        char path[64];
        std::snprintf(path, sizeof path, "Misc/pbadge/p%d", badgeView + 1);
        badgeVisual = new elVisual3d();
        badgeVisual->model = path;
        badgeVisual->shown = 1;
        if (device()) device()->createVisualContext(badgeVisual.get(), player->playerIndex());
        addBadgeToView(badgeView == 0 ? 1 : 0);
    }
    if (gaCarSparks::make) sparks = gaCarSparks::make();
    bodyLight = new elVisualLight();
    bodyLight->value = 1.2f;
    hide(bodyLight.get());
    host.addVisualToViews(bodyLight.get());
    // One light is made per exhaust frame of the body nodes, at most four, and each starts hidden.
    const size_t exhausts = bodyNodes ? std::min<size_t>(bodyNodes->exhaustFrames.size(), 4) : 0;
    for (size_t i = 0; i < exhausts; ++i) {
        nodeLight[i] = new elVisualLight();
        nodeLight[i]->value = 1.4f;
        hide(nodeLight[i].get());
        const float colour[4] = {0.8f, 0.6f, 0.0f, 0.7f};
        std::memcpy(nodeLight[i]->colour, colour, sizeof colour);
        host.addVisualToViews(nodeLight[i].get());
    }
    // Without an owner's vehicle, the rpm range keeps its prior values.
    if (gaVehiclePhys* phys = player ? player->vehicle() : nullptr) {
        rpmMin = static_cast<float>(phys->carParams.rpmMin);
        rpmMax = static_cast<float>(phys->carParams.rpmMax);
    }
    // The engine starts 85% of the way up the range: 1000..7000 gives 6100.
    engineRpm = rpmMin + (rpmMax - rpmMin) * 0.85f;
    buildWheels(id, idUsable);
    brakeLightMin = 0.0f;
    brakeLightMax = 0.55f;
    if (player && player->isLocal()) setupAirResist();
    // A wing is created only when its pivot has a non-zero translation row.
    if (bodyNodes && !(bodyNodes->getLeftWingPivot().row[3] == elVec3())) createWing(0);
    if (bodyNodes && !(bodyNodes->getRightWingPivot().row[3] == elVec3())) createWing(1);
    wingHits[0].reserve(1);
    wingHits[1].reserve(1);
    buildFireEffects();
    buildKickupEmitters();
    if (player && player->isLocal() && gaVehicleGame.eventType == 14) buildParachute();
}

void gaCar::buildBody(const char* id, bool idUsable) {
    gaCarHost& host = gaCarHost::get();
    const bool ghost = player && player->isGhost();
    // LOD level 1 is used unless exactly one view is active and the car is not a ghost.
    const int32_t level = (host.activeViewCount() != 1 || ghost) ? 1 : 0;
    rowSlot = rowSlotOf(id);
    // A driver colour outside the four rows takes the factory livery without
    // reading the profile; a paint choice outside 0..5 counts as 0.
    const int32_t colour = host.driverColour();
    int32_t choice = 0;
    paintKind = 0;
    // The profile slot is colour * 6 + rowSlot, the same index paintColours takes: colour 1,
    // column 2 gives slot 8.
    if (colour >= 0 && colour <= 3) {
        int32_t kind = 0, c = 0;
        if (host.paintOfSlot(colour * 6 + rowSlot, kind, c)) {
            paintKind = kind;
            choice = (c >= 0 && c <= 5) ? c : 0;
        }
    }
    elVisual3d* visual = new elVisual3d();
    lodVisual[0] = visual;
    elVisualShader* shader = new elVisualShader();
    visual->setShader(shader);
    shader->paintKind = paintKind;
    shader->liveryFlag = 1;
    shader->words5[4] = (player ? player->playerIndex() : 0) + 1;
    // Culling is turned off for the local player's car.
    if (player && player->isLocal()) visual->flags = static_cast<uint8_t>(visual->flags & ~elVisual3d::kFlagCull);
    // Only paint kind 3 copies the 12 paint floats into the shader and picks the paint model;
    // other kinds use the livery model.
    if (paintKind == 3) {
        const float* paint = paintColours(colour * 6 + rowSlot, choice);
        for (int32_t i = 0; i < 12; ++i) shader->floats6[i] = paint[i];
        shader->floats4[0] = shader->floats4[1] = 1.0f;
        shader->paintFlag = 1;
    }
    elVec3 centre;
    if (idUsable) {
        char path[128];
        // For example, id kq9 at level 0 with kind 3 gives vehicles/kq9/lod0_paint. Ids have
        // passed isUsableVehicleId, so the longest such path is 85 characters and fits the buffer.
        std::snprintf(path, sizeof path, "vehicles/%s/lod%d_%s", id, level, paintKind == 3 ? "paint" : "livery");
        lodModel[0] = path;
        if (device()) device()->loadModel(lodModel[0], false);
        visual->model = lodModel[0];
        std::snprintf(path, sizeof path, "vehicles/%s/shadow", id);
        shadowModel = path;
        elVisualShadow* shadow = new elVisualShadow();
        shadow->tokenPair[1] = shadowModel;
        shadow->flags3[0] = 1;
        shadow->flags2[1] = 1;
        shadow->shadowTag = -1;
        shadow->flags2[2] = 1;
        shadow->flags3[3] = 1;
        const int32_t index = player ? player->playerIndex() : 0;
        // Both groups are the player index offset by 1024, and word1 keeps only the index's low
        // byte.
        shadow->shadowGroup = shadow->casterGroup = index + 1024;
        shadow->flags3[1] = ghost ? 0 : 1;
        shadow->word1 = index & 0xFF;
        applyLevelShadow(*shadow);
        visual->setShadow(shadow);
        if (device()) device()->loadModel(shadowModel, false);
        std::snprintf(path, sizeof path, "vehicles/%s/nodes", id);
        lodNodes[0] = new gaCarNode(elModelResource(path), player, visual, &centre);
    } else {
        lodNodes[0] = new gaCarNode(elModelResource(), player, visual, &centre);
    }
    visual->markDirty();
    gaCarNode* nodes = lodNodes[0];
    nodes->car = this;
    rearWheelOffset = nodes->rearWheelPosition;
    frontWheelOffset = nodes->frontWheelPosition;
    // With a box, each extent axis is the sum of both corners' absolute values: corner x values of
    // -1 and 1 give 2. Without a box, the extent changes only when the device returns bounds.
    if (nodes->hasBoundingBox) {
        boxCentre = centre;
        bodyExtent = elVec3(std::fabs(nodes->boxCornerA.x) + std::fabs(nodes->boxCornerB.x),
                            std::fabs(nodes->boxCornerA.y) + std::fabs(nodes->boxCornerB.y),
                            std::fabs(nodes->boxCornerA.z) + std::fabs(nodes->boxCornerB.z));
    } else {
        // Kept as is: the bounds query gives half extents, stored into the
        // full-size extent; the handling model was tuned with it.
        elVec3 half, middle;
        if (device() && lodModel[0].isValid() && device()->getModelBounds(lodModel[0], half, middle, true)) {
            bodyExtent = half;
            boxCentre = middle;
        }
    }
    // Snapshot of the extent as built.
    bodyExtentCopy = bodyExtent;
    visual->nodeCb = nodes;
    setupDamageSkeleton(nodes, visual);
    // The context is created last, after the node callback and damage skeleton are attached.
    if (device()) device()->createVisualContext(visual, player ? player->playerIndex() : 0);
}

void gaCar::buildWheels(const char* id, bool idUsable) {
    // Resets all four wheels with touching set, unlike gaCarWheel::reset. wheel[] is re-pointed
    // because assign replaces the elements.
    wheels.assign(4, gaCarWheel());
    for (int32_t i = 0; i < 4; ++i) {
        gaCarWheel& w = wheels[static_cast<size_t>(i)];
        w.restPosition = i < 2 ? frontWheelOffset : rearWheelOffset;
        if (i & 1) w.restPosition.x = -w.restPosition.x;
        w.worldMatrix.setIdentity();
        w.state = w.previousState = -1;
        w.touching = 1;
        wheel[i] = &w;
    }
    // Four damage entries always exist. Their visuals are made only for event type 13 with a
    // usable event vehicle id, and the paths use that id, not this car's.
    wheelDamageVisuals.assign(4, WheelDamage());
    const char* eventId = gaCarHost::get().eventVehicleId();
    if (gaVehicleGame.eventType != 13 || !isUsableVehicleId(eventId)) return;
    (void)id;
    (void)idUsable;
    for (int32_t i = 0; i < 4; ++i) {
        char path[128];
        // Wheel 0 gives wheel_front_l_damage, 1 front_r, 2 rear_l and 3 rear_r, matching the
        // mirrored x of the odd wheels.
        std::snprintf(path, sizeof path, "vehicles/%s/wheel_%s_%s_damage", eventId, i < 2 ? "front" : "rear",
                      (i == 0 || i == 2) ? "l" : "r");
        elVisual3d* v = new elVisual3d();
        v->model = path;
        v->transform.row[3] = wheels[static_cast<size_t>(i)].restPosition;
        v->shown = 1;
        if (device()) device()->createVisualContext(v, player ? player->playerIndex() : 0);
        wheelDamageVisuals[static_cast<size_t>(i)].visual = v;
    }
}

// Part slots are stopped first. After that, each visual is taken out of the views before its
// handle is dropped.
gaCar::~gaCar() {
    gaCarHost& host = gaCarHost::get();
    for (gaCarPartSlot& slot : partSlot) slot.stop();
    wheels.clear();
    for (auto& v : lodVisual)
        if (v) host.removeVisualFromViews(v.get());
    bodyVisual = nullptr;
    for (WheelDamage& d : wheelDamageVisuals)
        if (d.visual) {
            host.removeVisualFromViews(d.visual.get());
            d.visual = nullptr;
        }
    releaseDriver();
    if (companionVisualA) host.removeVisualFromViews(companionVisualA.get());
    companionVisualA = nullptr;
    if (bodyLight) host.removeVisualFromViews(bodyLight.get());
    bodyLight = nullptr;
    for (auto& l : nodeLight) {
        if (l) host.removeVisualFromViews(l.get());
        l = nullptr;
    }
    int32_t views = host.activeViewCount();
    if (views == 1) views = 2;  // the second view may hold it too
    // 12 bounds badgeInView, and only views marked as holding the badge are asked to remove it.
    for (int32_t i = 0; i < views && i < 12; ++i) {
        if (badgeVisual && badgeInView[i]) host.removeVisualFromView(i, badgeVisual.get());
        badgeInView[i] = 0;
    }
    badgeVisual = nullptr;
    if (companionVisualB) host.removeVisualFromViews(companionVisualB.get());
    companionVisualB = nullptr;
    for (auto& w : wheel) w = nullptr;
    // Each visual's node callback is cleared before the nodes it points at are deleted.
    for (auto& v : lodVisual) {
        if (v && v->nodeCb) v->nodeCb = nullptr;
        v = nullptr;
    }
    for (auto& n : lodNodes) {
        delete n;
        n = nullptr;
    }
    bodyNodes = nullptr;
    releaseAirResist();
    for (auto& vfx : onFireVfx) vfx.reset();
    for (auto& v : wingVisual) {
        if (v) host.removeVisualFromViews(v.get());
        v = nullptr;
    }
    releaseParachuteVisual();
}

// Both callbacks return 0 so that either fits the function pointer setGhosted picks. Null visuals
// are skipped.
int32_t gaCar::addToViewsCallback(elVisual* visual) {
    if (visual) gaCarHost::get().addVisualToViews(visual);
    return 0;
}

int32_t gaCar::removeFromViewsCallback(elVisual* visual) {
    if (visual) gaCarHost::get().removeVisualFromViews(visual);
    return 0;
}

void gaCar::setGhosted(bool show) {
    // Returns early when the state is unchanged, so repeated calls with the same value never add
    // or remove visuals twice.
    if ((shown != 0) == show) return;
    shown = show ? 1 : 0;
    refreshLod(true);
    int32_t (*each)(elVisual*) = show ? addToViewsCallback : removeFromViewsCallback;
    // driverVisual and companionVisualB may be null here; the callbacks ignore null.
    for (auto& v : lodVisual) each(v.get());
    each(driverVisual.get());
    if (companionVisualA) each(companionVisualA.get());
    each(companionVisualB.get());
    // Transforms are synced only when showing, after the visuals have rejoined the views.
    if (show) syncVisualTransforms();
}

void gaCar::setVisible(bool visible) {
    // Changes visibility only, not view membership, and leaves the badge and bodyVisual2 alone.
    for (auto& v : lodVisual) showAs(v.get(), visible);
    showAs(driverVisual.get(), visible);
    showAs(companionVisualA.get(), visible);
    showAs(companionVisualB.get(), visible);
}

void gaCar::refreshLod(bool force) {
    // Runs on a pending request, a pending refresh, or force, and clears both flags.
    if (!(lodRequest != 0 || force || lodRefreshPending)) return;
    lodRequest = 0;
    lodRefreshPending = 0;
    for (auto& v : lodVisual) hide(v.get());
    bodyVisual = lodVisual[0];
    // Effects of the outgoing nodes are released before LOD 0 becomes the body again.
    if (bodyNodes) bodyNodes->releaseEffects();
    bodyNodes = lodNodes[0];
    for (elVisual* v : {static_cast<elVisual*>(bodyVisual.get()), static_cast<elVisual*>(bodyVisual2.get()),
                        static_cast<elVisual*>(driverVisual.get()), static_cast<elVisual*>(companionVisualA.get()),
                        static_cast<elVisual*>(badgeVisual.get()), static_cast<elVisual*>(companionVisualB.get())})
        showAs(v, shown != 0);
    // Opacity is written to the body and driver shaders only.
    if (bodyVisual && bodyVisual->getShader()) bodyVisual->getShader()->floats5[4] = opacity;
    if (driverVisual && driverVisual->getShader()) driverVisual->getShader()->floats5[4] = opacity;
}

void gaCar::clearContactFlags() {
    // Only entries that have a visual are cleared.
    for (WheelDamage& d : wheelDamageVisuals)
        if (d.visual) d.broken = 0;
}

// An in-range index asks about that wheel alone and returns it or -1. Any other index returns the
// first broken wheel: -1 with wheel 2 broken gives 2.
int32_t gaCar::findBrokenWheel(int32_t index) const {
    const int32_t count = static_cast<int32_t>(wheelDamageVisuals.size());
    if (index >= 0 && index < count) return wheelDamageVisuals[static_cast<size_t>(index)].broken ? index : -1;
    for (int32_t i = 0; i < count; ++i)
        if (wheelDamageVisuals[static_cast<size_t>(i)].broken) return i;
    return -1;
}

int32_t gaCar::emitSparks(const elVec3& position, const elVec3& direction, float speed, int32_t count,
                          bool fixedSpread) {
    // Ghost, remote and ownerless cars, and counts of zero or less, emit nothing and return 0.
    // Otherwise count is added to sparksEmitted and returned, even without a sparks emitter.
    if (!player || !player->isLocal() || player->isGhost() || count <= 0) return 0;
    sparksEmitted += count;
    if (sparks) sparks->emit(count, position, direction, speed, fixedSpread);
    return count;
}

void gaCar::addBadgeToView(int32_t viewIndex) {
    if (!badgeVisual) return;
    gaCarHost& host = gaCarHost::get();
    // 12 adds the badge to every view and sets all the flags. Any other index outside 0..11 does
    // nothing.
    if (viewIndex == 12) {
        host.addVisualToViews(badgeVisual.get());
        for (uint8_t& b : badgeInView) b = 1;
    } else if (viewIndex >= 0 && viewIndex < 12) {
        host.addVisualToView(viewIndex, badgeVisual.get());
        badgeInView[viewIndex] = 1;
    }
}

void gaCar::applyLevelShadow(elVisualShadow& shadow) {
    const gaCarHost& host = gaCarHost::get();
    elVec4 first, second;
    // The colours change only when the level provides them, while the shadow map model is always
    // set.
    if (host.levelShadowColours(first, second)) {
        shadow.setColour(first);
        shadow.colours[3] = second;
    }
    shadow.shadowModel = host.levelShadowMapModel();
}
