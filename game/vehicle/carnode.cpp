/*
 * Inspects the car's node model through the graphics device before anything is drawn. It measures
 * the wheel positions and sizes, picks a vehicle kind from substrings of the model name and
 * reports it to the owner, and records fork, swingarm, driver, hand and bounding-box positions. It
 * also sorts the model's nodes into named matrices, pivots, ground points and exhaust frames. When
 * the drawn model is bound, bindNodes maps node names to wheel, suspension, part, fan, glow and
 * damage-piece slots, seeds the fans, prepares the shader's per-node arrays and resets damage;
 * bindAltNodes fills the shadow model's wing, fork and wheel slots. The steps depend on each other
 * in order: the kind needs both wheel layouts, measureParts needs the kind, and both bind methods
 * read the kind and layouts fixed here.
 */
#include "game/vehicle/carnode.h"

#include <strings.h>

#include <cstring>

#include "engine/core/math/mathfn.h"
#include "engine/core/math/random.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/visual3d.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/damage/carskeletal.h"

namespace {

// Case-insensitive equality that is false when either string is null, so a nameless node never
// matches a name.
bool same(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }
// Case-sensitive substring test, unlike same; false when the text is null.
bool has(const char* text, const char* part) { return text && std::strstr(text, part) != nullptr; }

}  // namespace

// On success this hands back the node matrix's translation row and, when asked, the device's two
// extra vectors, which measureParts uses as box corners. On failure no output is written, so
// callers that pass a preset value keep it, as driverMountPosition does.
bool gaCarNode::query(const char* name, elVec3& translation, elVec3* a, elVec3* b) const {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    elMatrix43 m;
    elVec3 first, second;
    if (!device || !nodeModel.isValid() || !device->getModelNodeInfo(nodeModel, name, m, first, second, true))
        return false;
    translation = m.row[3];
    if (a) *a = first;
    if (b) *b = second;
    return true;
}

gaCarNode::gaCarNode(const elModelResource& model, gaCarOwner* owner, elVisual3d* visual, elVec3* boxCentre)
    : bodyVisual(visual), player(owner), nodeModel(model) {
    // -1 marks a slot with no node; bindNodes fills the slots, and every per-frame edit tests a
    // slot with at.valid before using it.
    for (int32_t& i : m_part) i = -1;
    for (int32_t& i : m_susp) i = -1;
    // Slot order used here and in bindNodes: 0 front left, 1 front right, 2 rear left, 3 rear
    // right.
    wheels.resize(4);
    measureWheels(true, "wheel_front_l", "wheel_front");
    measureWheels(false, "wheel_rear_l", "wheel_rear");
    // The scale is applied once, after both axles are measured: a box width of 0.6 becomes a size
    // of 0.42.
    for (Wheel& w : wheels) w.size *= 0.7f;
    // decideKind must follow measureWheels, because bikeLayout reads both wheel layouts.
    decideKind(nodeModel.c_str());
    // measureParts must follow decideKind, because it branches on m_kind.
    measureParts();
    collectNodes();
    // The wing pivots are looked up among namedMatrices, so collectNodes must already have run.
    // When a pivot is absent, its matrix keeps its default value.
    findNamedMatrix("wing_l_pivot", leftWingPivot);
    findNamedMatrix("wing_r_pivot", rightWingPivot);
    // The box centre is written only if a BoundingBox node was found.
    if (boxCentre && hasBoundingBox) *boxCentre = boxCentreOfModel;
}

gaCarNode::~gaCarNode() = default;

// Picks a layout for one axle: 2 when the named left node of a pair exists, 1 when only the single
// node exists. If neither node exists, the layout keeps its earlier value (-1 from the header).
void gaCarNode::measureWheels(bool front, const char* pairName, const char* singleName) {
    int32_t& layout = front ? frontWheelLayout : rearWheelLayout;
    elVec3& position = front ? frontWheelPosition : rearWheelPosition;
    elVec3 raw, a, b;
    if (query(pairName, raw, &a, &b))
        layout = 2;
    else if (query(singleName, raw, &a, &b))
        layout = 1;
    position = raw;
    // The single-node layout, and the front axle of a model whose name contains "frennik", carry
    // the position through the node's ancestors: each ancestor's transform is applied in turn,
    // walking parent links upward.
    const bool walk = front ? (layout == 1 || has(nodeModel.c_str(), "frennik")) : layout == 1;
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (walk && device) {
        vectorfast<elModelNodeEntry> list;
        device->getModelNodes(nodeModel, list);
        const int32_t count = static_cast<int32_t>(list.size());
        for (int32_t i = 0; i < count; ++i) {
            const char* name = list[i].name;
            // The rear walk matches only the single name; the front walk also matches the pair
            // name.
            if (!(same(name, singleName) || (front && same(name, pairName)))) continue;
            // The walk stops after the node count, so a parent loop cannot hold it.
            int32_t parent = list[i].parent;
            for (int32_t steps = 0; parent >= 0 && parent < count && steps < count; ++steps) {
                elMatrix43 at;
                at.row[3] = position;
                // Only the translation is carried: it is placed in row 3 of a fresh matrix,
                // transformed, and read back.
                list[parent].transform.applyTo(at);
                position = at.row[3];
                parent = list[parent].parent;
            }
        }
    }
    // Both wheels of the axle get the same position and size. bindMatrix holds the walked position
    // and restMatrix the raw node translation. The second (right) wheel is mirrored in x, so a
    // left wheel at x = 0.8 gives a right wheel at x = -0.8.
    const int32_t first = front ? 0 : 2;
    for (int32_t side = 0; side < 2; ++side) {
        Wheel& w = wheels[static_cast<size_t>(first + side)];
        w.bindMatrix.row[3] = position;
        w.restMatrix = w.bindMatrix;
        w.restMatrix.row[3] = raw;
        // Size is the box's x extent: with a.x = -0.3 and b.x = 0.3 it is 0.6 before the
        // constructor's scaling.
        w.size = b.x - a.x;
        if (side == 1) {
            w.bindMatrix.row[3].x = -w.bindMatrix.row[3].x;
            w.restMatrix.row[3].x = -w.restMatrix.row[3].x;
        }
    }
}

// Later tests override earlier ones. "vrolt" gives 8; a bike layout then replaces that with 1 to 6
// by name; the final chain overrides both. For example, a bike-layout model whose name contains
// "frennik" first gets 1 and then 4.
void gaCarNode::decideKind(const char* name) {
    int32_t k = 0;
    if (has(name, "vrolt")) k = 8;
    if (bikeLayout()) {
        if (has(name, "vandril"))
            k = 3;
        else if (has(name, "trusk")) {
            k = 5;
            // This flag makes measureParts shift the lower forks by the body node's translation as
            // well.
            lowerForksOnBody = 1;
        } else if (has(name, "mokra1"))
            k = 2;
        else if (has(name, "hopsca"))
            k = 6;
        else
            k = 1;
    }
    if (has(name, "frennik"))
        k = 4;
    else if (has(name, "zepna"))
        k = 7;
    else if (has(name, "vorgaty"))
        k = 9;
    else if (has(name, "vorgatr"))
        k = 10;
    else if (has(name, "vorgatg"))
        k = 11;
    else if (has(name, "grumbo"))
        k = 12;
    // The kind is kept here and pushed to the owner, if there is one.
    m_kind = k;
    if (player) player->setVehicleKind(k);
}

void gaCarNode::measureParts() {
    // Writes only the translation row of a part's bind matrix, and only when the node exists. The
    // rotation rows for the main forks and the swingarm come later, from bindNodes'
    // keepTranslation.
    auto at = [&](Part p, const char* name, const elVec3& offset) {
        elVec3 t;
        if (query(name, t)) m_bind[p].row[3] = t + offset;
    };
    // Kind 4 measures the per-side forks with no offsets and always sets lowerForksOnBody. A bike
    // layout shifts the forks and the swingarm by the "body" node's translation, and shifts the
    // lower forks only when the flag is set.
    if (m_kind == 4) {
        lowerForksOnBody = 1;
        at(kUpperForks, "upperForks", elVec3());
        at(kLowerForks, "lowerForks", elVec3());
        at(kSwingarm, "swingarm", elVec3());
        at(kUpperForksL, "upper_forks_l", elVec3());
        at(kUpperForksR, "upper_forks_r", elVec3());
        at(kLowerForksL, "lower_forks_l", elVec3());
        at(kLowerForksR, "lower_forks_r", elVec3());
    } else if (bikeLayout()) {
        elVec3 body;
        query("body", body);
        at(kUpperForks, "upperForks", body);
        at(kLowerForks, "lowerForks", lowerForksOnBody ? body : elVec3());
        at(kSwingarm, "swingarm", body);
        at(kFrontFender, "frontfender", elVec3());
        at(kFrontFenderDamage, "frontfender_damage", elVec3());
    } else if (m_kind == 7) {
        elVec3 body;
        query("body", body);
        at(kUpperForks, "upperForks", elVec3());
        at(kSwingarm, "swingarm", elVec3());
        at(kShockRear, "shock_rear", elVec3());
    }
    elVec3 t;
    // Without a driver node, the header's default {0, 2, 0} stays.
    if (query("driver", t)) driverPosition = t;
    query("driverMount", driverMountPosition);
    elVec3 a, b;
    // The BoundingBox node's translation is the box centre, and its two extra vectors are the
    // corners.
    if (query("BoundingBox", t, &a, &b)) {
        hasBoundingBox = 1;
        boxCentreOfModel = t;
        boxCornerA = a;
        boxCornerB = b;
    }
    // Kinds 1 to 7 seed the translations of rider-pose slots 4 (right hand) and 3 (left hand);
    // setPartMatrix later replaces these whole matrices.
    if (m_kind >= 1 && m_kind <= 7) {
        query("hand_r_node", m_partMatrix[4].row[3]);
        query("hand_l_node", m_partMatrix[3].row[3]);
    }
}

// The order of tests matters. Any name containing "_node" is stored as a named matrix under the
// text before it, so "wing_l_pivot_node" is stored as "wing_l_pivot" and is what the constructor's
// findNamedMatrix finds. A plain "wing_l_pivot" becomes a pivot named "wing_l".
void gaCarNode::collectNodes() {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (!device) return;
    vectorfast<elModelNodeEntry> list;
    device->getModelNodes(nodeModel, list);
    exhaustFrames.reserve(4);
    for (uint32_t i = 0; i < list.size(); ++i) {
        const char* name = list[i].name ? list[i].name : "";
        const elMatrix43& m = list[i].transform;
        if (const char* cut = std::strstr(name, "_node")) {
            namedMatrices.push_back({m, std::string(name, static_cast<size_t>(cut - name))});
        } else if (const char* cut2 = std::strstr(name, "_pivot")) {
            pivots.push_back({m.row[3], std::string(name, static_cast<size_t>(cut2 - name))});
        } else if (same(name, "brakelight1") || same(name, "brakelight2") || same(name, "brakelight3") ||
                   same(name, "brakelight3_boot") || (has(name, "headlight") && std::strcmp(name, "headlight") != 0)) {
            // lamp nodes: drawn by the shader, nothing to keep
        } else if (same(name, "bumper_r_ground")) {
            // Ground point 0 is the rear bumper and ground point 1 is the front bumper.
            groundPoints[0].position = m.row[3];
        } else if (same(name, "bumper_f_ground")) {
            groundPoints[1].position = m.row[3];
        } else if (has(name, "smoke")) {
            // never an exhaust frame
        } else if (has(name, "exhaust")) {
            elMatrix43 frame = m;
            // Normalising the three axis rows removes any scale from the node, leaving a pure
            // frame and its position.
            for (int r = 0; r < 3; ++r) frame.row[r].normalise();
            exhaustFrames.push_back(frame);
        }
    }
}

void gaCarNode::setPartMatrix(int32_t slot, const elMatrix43& matrix, float value) {
    // Slots outside 0 to 8 are ignored. Slot 1's value goes to partValue[0] and slot 2's to
    // partValue[1].
    if (slot < 0 || slot > 8) return;
    m_partMatrix[slot] = matrix;
    if (slot == 1 || slot == 2) partValue[slot - 1] = value;
}

bool gaCarNode::findNamedMatrix(const char* name, elMatrix43& out) const {
    if (!name) return false;
    // An exact, case-sensitive match on the stored prefix; the first match wins.
    for (const NamedMatrix& n : namedMatrices)
        if (n.name == name) {
            out = n.matrix;
            return true;
        }
    return false;
}

bool gaCarNode::findPivot(const char* name, elVec3& out) const {
    if (!name) return false;
    // An exact, case-sensitive match on the text before "_pivot"; the first match wins.
    for (const Pivot& p : pivots)
        if (p.name == name) {
            out = p.position;
            return true;
        }
    return false;
}

void gaCarNode::bindNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43* bindMatrices,
                          uint32_t count, void*) {
    // Every bind rebuilds the pieces, the roles and the fans from scratch. The factor is 0 only
    // when the destructibles hook exists and reports scenery.
    damagePieces.clear();
    damagePieces.reserve(count);
    damageFactor = gaCarDamageServices::destructiblesPresent && gaCarDamageServices::destructiblesPresent() ? 0.0f : 1.0f;
    bootPiece = bonnetPiece = wingPiece[0] = wingPiece[1] = -1;
    groundPoints[0].bumperPiece = groundPoints[1].bumperPiece = -1;
    m_pieceRoles.clear();
    // There is one role per record position i; its node field holds the drawn-model index, taken
    // from indices when given, otherwise i.
    nodeRoles.assign(count, NodeRole());
    fans.clear();
    const bool bike = bikeLayout();
    const bool parts = bike || m_kind == 4 || m_kind == 7;
    auto bindOf = [&](int32_t node) { return bindMatrices ? bindMatrices[node] : elMatrix43(); };
    // Takes the rotation rows from the drawn model's bind matrix but keeps the measured
    // translation row. This is how the wheel bind matrices and m_bind combine both sources.
    auto keepTranslation = [&](elMatrix43& m, int32_t node) {
        const elVec3 t = m.row[3];
        m = bindOf(node);
        m.row[3] = t;
    };
    for (uint32_t i = 0; i < count; ++i) {
        const char* n = nodes[i].name ? nodes[i].name : "";
        const int32_t node = indices ? indices[i] : static_cast<int32_t>(i);
        nodeRoles[i].node = node;
        // The groups below are separate if-chains, so one name can be tested against several
        // groups. Slots can also be filled twice: "shock_L" and "shock_rear_l" both fill kShockRL,
        // and the later record wins.
        if (same(n, "caliper_l")) m_susp[kCaliperL] = node;
        else if (same(n, "caliper_r")) m_susp[kCaliperR] = node;
        if (same(n, "engine_l") || same(n, "engine")) m_susp[kEngine] = node;
        else if (same(n, "engine_r")) m_susp[kEngineR] = node;
        if (same(n, "fan1") || same(n, "fan2") || same(n, "fan3") || same(n, "fan4")) {
            Fan f;
            f.node = node;
            fans.push_back(f);
        }
        if (same(n, "shock_RL")) m_susp[kShockRL] = node;
        else if (same(n, "shock_RR")) m_susp[kShockRR] = node;
        else if (same(n, "shock_FL") || same(n, "shock_front_l")) m_susp[kShockFL] = node;
        else if (same(n, "shock_front_r")) m_susp[kShockFR] = node;
        if (same(n, "shock_L")) m_susp[kShockRL] = node;
        else if (same(n, "shock_R")) m_susp[kShockRR] = node;
        else if (same(n, "Axel_rear")) m_susp[kAxleRear] = node;
        else if (same(n, "axel_front")) m_susp[kAxleFront] = node;
        else if (same(n, "spindle_l")) m_susp[kSpindleL] = node;
        else if (same(n, "spindle_r")) m_susp[kSpindleR] = node;
        else if (same(n, "swaybar_front")) m_susp[kSwayFront] = node;
        else if (same(n, "swaybar_rear_l")) m_susp[kSwayRearL] = node;
        else if (same(n, "swaybar_rear_r")) m_susp[kSwayRearR] = node;
        if (same(n, "shock_rear_l")) m_susp[kShockRL] = node;
        else if (same(n, "shock_rear_r")) m_susp[kShockRR] = node;
        else if (same(n, "strap_l")) m_susp[kStrapL] = node;
        else if (same(n, "strap_r")) m_susp[kStrapR] = node;
        static const struct { const char* name; Susp slot; } kSuspension[] = {
            {"swingarm_front_l", kSwingFrontL}, {"swingarm_front_r", kSwingFrontR},
            {"controlarm_front_l", kControlFrontL}, {"controlarm_front_r", kControlFrontR},
            {"swingarm_rear", kSwingRear}, {"swingarm_rear_l", kSwingRearL}, {"swingarm_rear_r", kSwingRearR},
            {"suslink_l", kSuslinkL}, {"suslink_r", kSuslinkR}, {"axle_l", kAxleL}, {"axle_r", kAxleR}};
        for (const auto& s : kSuspension)
            if (same(n, s.name)) m_susp[s.slot] = node;
        static const char* const kCaliperGlow[4] = {"caliper_front_l_glow", "caliper_front_r_glow",
                                                    "caliper_rear_l_glow", "caliper_rear_r_glow"};
        for (int c = 0; c < 4; ++c)
            if (same(n, kCaliperGlow[c])) caliperGlow[c] = node;
        // Any name containing "_damage" in any case, but not "_damageBone", becomes a damage
        // piece.
        if (strcasestr(n, "_damage") && !strcasestr(n, "_damageBone"))
            createDamagePiece(nodes, count, i, indices, bindMatrices);
        // Bone nodes are cleared at the first record, so bones with no matching node keep -1. Each
        // record then binds to the first bone of the same name.
        if (skeleton && i == 0)
            for (gaCarDamageBone& b : skeleton->bones) b.node = -1;
        if (skeleton)
            for (gaCarDamageBone& b : skeleton->bones)
                if (b.name == n) {
                    b.node = node;
                    break;
                }
        int32_t slot = -1;
        // A bike layout lets the single wheel names fill the left slots, 0 and 2.
        if (same(n, "wheel_rear_l") || (bike && same(n, "wheel_rear"))) slot = 2;
        else if (same(n, "wheel_rear_r")) slot = 3;
        else if (same(n, "wheel_front_l") || (bike && same(n, "wheel_front"))) slot = 0;
        else if (same(n, "wheel_front_r")) slot = 1;
        if (slot >= 0) {
            Wheel& w = wheels[static_cast<size_t>(slot)];
            w.node = node;
            keepTranslation(w.bindMatrix, node);
            nodeRoles[i].wheel = slot;
        }
        // Rider parts, hands and forks are bound only for bike layouts and for kinds 4 and 7.
        if (!parts) continue;
        if (same(n, "hand_r_node")) {
            handNode[1] = node;
            handBind[1] = bindOf(node);
        } else if (same(n, "hand_l_node")) {
            handNode[0] = node;
            handBind[0] = bindOf(node);
        }
        if (same(n, "front_face")) m_part[kFrontFace] = node;
        else if (same(n, "front_face_damage")) m_part[kFrontFaceDamage] = node;
        else if (same(n, "frontfender")) m_part[kFrontFender] = node;
        else if (same(n, "frontfender_damage")) m_part[kFrontFenderDamage] = node;
        if (same(n, "upperForks")) {
            m_part[kUpperForks] = node;
            keepTranslation(m_bind[kUpperForks], node);
        }
        if (same(n, "lowerForks")) {
            m_part[kLowerForks] = node;
            keepTranslation(m_bind[kLowerForks], node);
        } else if (same(n, "swingarm")) {
            m_part[kSwingarm] = node;
            keepTranslation(m_bind[kSwingarm], node);
        } else {
            static const struct { const char* name; Part part; } kForks[] = {
                {"upper_forks_l", kUpperForksL}, {"upper_forks_r", kUpperForksR},
                {"lower_forks_l", kLowerForksL}, {"lower_forks_r", kLowerForksR}};
            bool matched = false;
            for (const auto& f : kForks)
                if (same(n, f.name)) {
                    m_part[f.part] = node;
                    // The per-side forks take the whole bind matrix, translation included, unlike
                    // the three main parts above.
                    m_bind[f.part] = bindOf(node);
                    matched = true;
                    break;
                }
            if (!matched) {
                if (same(n, "shock_rear")) m_part[kShockRear] = node;
                else if (same(n, "mudFlap")) m_part[kMudFlap] = node;
            }
        }
    }
    // Fan values, drawn from the game's shared generator.
    uint32_t& rs = gaVehicleGame.randomState;
    // Each fan gets its own timing: a spin delay in [2.55, 3.45] and a hold time in [4.55, 5.45].
    // Every draw advances the shared random state, so the number of fans shifts later draws. Kind
    // 8 sets both speeds equal, so its fan speed does not depend on spin.
    for (Fan& f : fans) {
        f.spinDelay = 3.0f + elRandom::nextRange(rs, -0.45f, 0.45f);
        f.holdTime = 5.0f + elRandom::nextRange(rs, -0.45f, 0.45f);
        f.slowSpeed = 1.5707964f + elRandom::nextRange(rs, -0.34906587f, 0.34906587f);
        f.fastSpeed = 6.2831855f + elRandom::nextRange(rs, -0.34906587f, 0.34906587f);
        if (m_kind == 8) f.slowSpeed = f.fastSpeed = 10.471975f;
    }
    // Glow nodes.
    for (uint32_t i = 0; i < count; ++i) {
        const char* n = nodes[i].name ? nodes[i].name : "";
        const int32_t node = indices ? indices[i] : static_cast<int32_t>(i);
        int32_t slot = -1;
        if (same(n, "wheel_rear_l_glow") || (bike && same(n, "wheel_rear_glow"))) slot = 2;
        else if (same(n, "wheel_rear_r_glow")) slot = 3;
        else if (same(n, "wheel_front_l_glow") || (bike && same(n, "wheel_front_glow"))) slot = 0;
        else if (same(n, "wheel_front_r_glow")) slot = 1;
        if (slot >= 0) {
            wheels[static_cast<size_t>(slot)].glowNode = node;
            nodeRoles[i].glowWheel = slot;
        }
        if (same(n, "fan1_glow") && fans.size() >= 1) fans[0].glowNode = node;
        if (same(n, "fan2_glow") && fans.size() >= 2) fans[1].glowNode = node;
        if (same(n, "fan1glow_glow") && fans.size() >= 1) fans[0].glowGlowNode = node;
        if (same(n, "fan2glow_glow") && fans.size() >= 2) fans[1].glowGlowNode = node;
    }
    // Dirt and tint of the body's material override.
    if (bodyVisual) {
        if (elVisualShader* m = bodyVisual->getShader().get()) {
            // The dirt and damage arrays are sized only while empty, so a rebind keeps their
            // values. Colour and tint are set on every bind; a mud component of 0.5 gives 127.
            if (m->nodeDirt.empty()) {
                m->nodeDirt.resize(count);
                m->nodeDamage.resize(count);
                const float dirt = gaCarHost::get().levelDirtDefault();
                for (uint32_t i = 0; i < count; ++i) {
                    m->nodeDirt[i] = dirt;
                    m->nodeDamage[i] = 0.0f;
                }
            }
            m->bodyColour = 0xFFFFFFFFu;
            float mud[4];
            gaCarHost::get().levelMudColour(mud);
            for (int c = 0; c < 3; ++c) m->dirtTint[c] = static_cast<uint8_t>(clampFloat(mud[c], 0.0f, 1.0f) * 255.0f);
        }
    }
    // Pieces name their parent by drawn-model position; turn it into a piece index.
    for (DamagePiece& p : damagePieces)
        p.parent = p.parent >= 0 && static_cast<uint32_t>(p.parent) < count
                       ? nodeRoles[static_cast<size_t>(p.parent)].damagePiece
                       : -1;
    resetDamage();
    bindDamageSkeleton(indices, count);
    // Setting maskDirty makes the next setNodeMask rewrite the mask for the new pieces.
    maskDirty = 1;
}

void gaCarNode::bindAltNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43*,
                             uint32_t count, void*) {
    // The shadow wing damage nodes are matched by exact, case-sensitive name for every kind.
    for (uint32_t i = 0; i < count; ++i) {
        const char* n = nodes[i].name ? nodes[i].name : "";
        const int32_t node = indices ? indices[i] : static_cast<int32_t>(i);
        if (std::strcmp(n, "shadow_wing_l_damage") == 0) shadowWingDamage[0] = node;
        if (std::strcmp(n, "shadow_wing_r_damage") == 0) shadowWingDamage[1] = node;
        // The fork and wheel slots are filled only for motorbike kinds and kind 7, and nameless
        // nodes are skipped.
        if (!(gaVehicleOwner::isMotorbikeKind(m_kind) || m_kind == 7) || !*n) continue;
        // The node's name is looked for inside each literal: a shadow node
        // called "wheel_front" takes the "wheel_front_l" slot.
        if (std::strstr("upperForks", n)) m_part[kShadowUpperForks] = node;
        static const struct { const char* literal; Part part; } kChain[] = {
            {"lowerForks", kShadowLowerForks},     {"upper_forks_l", kShadowUpperForksL},
            {"upper_forks_r", kShadowUpperForksR}, {"lower_forks_l", kShadowLowerForksL},
            {"lower_forks_r", kShadowLowerForksR}, {"wheel_front_l", kShadowWheelFrontL},
            {"wheel_front_r", kShadowWheelFrontR}, {"wheel_front", kShadowWheelFront},
            {"wheel_rear_l", kShadowWheelRearL}};
        for (const auto& c : kChain)
            if (std::strstr(c.literal, n)) {
                m_part[c.part] = node;
                break;
            }
    }
}
