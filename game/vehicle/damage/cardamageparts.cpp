// The car's damage pieces: the table that gives each piece its behaviour by
// name, their physics bodies, impacts that loosen and detach them, and the
// motion of loose pieces (swinging on a hinge, flying and bouncing, scraping
// the ground with sparks).
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math/mathfn.h"
#include "engine/core/math/random.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "engine/visual/visual3d.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/vehicleframe.h"

namespace {

// Applies only the three rotation rows of m and ignores row[3], so it turns directions such as
// bounds extents, velocity changes and offsets, not positions.
elVec3 rotate(const elMatrix43& m, const elVec3& v) { return m.row[0] * v.x + m.row[1] * v.y + m.row[2] * v.z; }
// The match is case-sensitive and covers only these two spellings; the parent search uses it to
// skip bone nodes that also contain "_damage".
bool isDamageBoneName(const char* n) { return std::strstr(n, "_damageBone") || std::strstr(n, "_damagebone"); }

// Position of "_damage" in a name, in any case; npos when absent.
size_t damageMark(const char* n) {
    // strcasestr comes from strings.h, not standard C++. For "door_l_damage" the offset is 6, so
    // the prefix becomes "door_l".
    const char* at = strcasestr(n, "_damage");
    return at ? static_cast<size_t>(at - n) : std::string::npos;
}

// A random point in a sphere from the game's MT19937 generator (through the car host).
elVec3 mtPointInSphere(float r) {
    gaCarHost& host = gaCarHost::get();
    // Rejection sampling: each try draws three values, so the number of generator draws varies
    // from call to call. If all 16 tries land outside the unit sphere, the result is the zero
    // vector.
    for (int tries = 0; tries < 16; ++tries) {
        // Keeps the low 16 bits and divides by 65535 to get [0,1], then maps that to [-1,1]. For
        // example, 0xFFFF gives 1.0 and 0 gives -1.0.
        const elVec3 p((static_cast<float>(host.nextMT() & 0xFFFFu) / 65535.0f) * 2.0f - 1.0f,
                       (static_cast<float>(host.nextMT() & 0xFFFFu) / 65535.0f) * 2.0f - 1.0f,
                       (static_cast<float>(host.nextMT() & 0xFFFFu) / 65535.0f) * 2.0f - 1.0f);
        if (p.lengthSquared() <= 1.0f) return p * r;
    }
    return elVec3();
}

// The five settings of a swinging piece, in the order the table's brace lists give them: axis,
// push normal, min angle, max angle, gain.
struct Hinge {
    elVec3 axis, push;
    float minAngle, maxAngle, gain;
};

// Sets mode 1, the mode updateLoosePieces sends to swingPiece. Table entries may overwrite single
// fields afterwards, as the swevel and kelvo cases do.
void hinge(gaCarNode::DamagePiece& p, const Hinge& h) {
    p.mode = 1;
    p.hingeAxis = h.axis;
    p.pushNormal = h.push;
    p.minAngle = h.minAngle;
    p.maxAngle = h.maxAngle;
    p.swingGain = h.gain;
}

// Exact, case-sensitive comparison against each name in turn.
bool oneOf(const std::string& p, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (p == n) return true;
    return false;
}

}  // namespace

gaCarNode::DamagePiece::~DamagePiece() { releaseBody(); }

// Removes the body from the world only when it is in one and a world exists, then destroys it. A
// piece with no body is left as it is.
void gaCarNode::DamagePiece::releaseBody() {
    if (!body) return;
    if (body->isInWorld())
        if (elPhysWorld* world = elPhysWorld::instance()) world->removeBody(body.get());
    body.reset();
}

// Returns null when the node has no player; every caller in this file checks for that before use.
gaVehiclePhys* gaCarNode::handlingBody() const { return player ? player->vehicle() : nullptr; }

// Node i carries "_damage" in its name. If another record's name equals its prefix (e.g. "door_l"
// for "door_l_damage"), that twin becomes piece.node and i becomes damagedNode. Both records then
// point at the same piece index k. Without indices, record and node indices are the same.
void gaCarNode::createDamagePiece(const elModelNodeRecord* nodes, uint32_t count, uint32_t i, const int32_t* indices,
                                  const elMatrix43* bindMatrices) {
    const char* n = nodes[i].name ? nodes[i].name : "";
    // The prefix is the name up to "_damage".
    const std::string prefix(n, damageMark(n));
    // k is the slot the piece will occupy after the push_back at the end. configureDamagePiece
    // stores it in bootPiece, bonnetPiece, wingPiece and the ground points.
    const int32_t k = static_cast<int32_t>(damagePieces.size());
    auto nodeOf = [&](uint32_t j) { return indices ? indices[j] : static_cast<int32_t>(j); };
    DamagePiece piece;
    int32_t twin = -1;
    // The first record whose name equals the prefix exactly is taken as the twin.
    for (uint32_t j = 0; j < count; ++j)
        if (nodes[j].name && prefix == nodes[j].name) {
            twin = static_cast<int32_t>(j);
            break;
        }
    if (twin >= 0) {
        piece.damagedNode = nodeOf(i);
        piece.node = nodeOf(static_cast<uint32_t>(twin));
        // nodeRoles is indexed by record number (twin), not by the mapped node index.
        nodeRoles[static_cast<size_t>(twin)].damagePiece = k;
        // The twin is added to m_pieceRoles at most once, even when several damage nodes share its
        // prefix; record i is added unconditionally below.
        if (std::find(m_pieceRoles.begin(), m_pieceRoles.end(), static_cast<uint32_t>(twin)) == m_pieceRoles.end())
            m_pieceRoles.push_back(static_cast<uint32_t>(twin));
    } else {
        piece.node = nodeOf(i);
    }
    nodeRoles[i].damagePiece = k;
    m_pieceRoles.push_back(i);
    const int32_t own = nodeOf(i);
    // The bind pose is looked up by node index, bounded by the record count. Without bind matrices
    // or with an out-of-range index it is the default matrix.
    const elMatrix43 bind =
        bindMatrices && own >= 0 && static_cast<uint32_t>(own) < count ? bindMatrices[own] : elMatrix43();
    piece.restPosition = bind.row[3];
    // modelBindMatrix keeps the model's pose even if configureDamagePiece replaces bindMatrix with
    // a named matrix. createPieceBody unrotates bounds with the former and places the body with
    // the latter.
    piece.bindMatrix = piece.modelBindMatrix = bind;
    // Runs before the push_back, so the piece is still local here and k names its future slot.
    configureDamagePiece(n, nodes, count, k, piece, prefix.c_str());
    damagePieces.push_back(std::move(piece));
}

// Order of steps: named-matrix override, parent search, the per-name table (mode, hinge, damage
// limits, special slots), pivot lookup, then the optional physics body.
void gaCarNode::configureDamagePiece(const char* n, const elModelNodeRecord* nodes, uint32_t count, int32_t k,
                                     DamagePiece& piece, const char* prefixText) {
    const std::string p(prefixText);
    elMatrix43 named;
    // The prefix is tried before the full name; the first hit sets both restPosition and
    // bindMatrix.
    if (findNamedMatrix(p.c_str(), named) || findNamedMatrix(n, named)) {
        piece.restPosition = named.row[3];
        piece.bindMatrix = named;
    }
    // The parent: another damage node, no longer than this one, whose prefix lies inside this prefix.
    const size_t nLength = std::strlen(n);
    // Example: for n = "door_l_handle_damage" (p = "door_l_handle"), the record "door_l_damage"
    // qualifies. It is no longer than n, and its prefix "door_l" occurs in p. The first qualifying
    // record in order wins; find matches anywhere in p, not only at its start.
    for (uint32_t j = 0; j < count; ++j) {
        const char* other = nodes[j].name;
        if (!other || !std::strstr(other, "_damage") || isDamageBoneName(other)) continue;
        if (std::strcmp(other, n) == 0 || p == other || std::strlen(other) > nLength) continue;
        const std::string otherPrefix(other, std::strstr(other, "_damage") - other);
        if (p.find(otherPrefix) == std::string::npos) continue;
        piece.parent = static_cast<int32_t>(j);
        break;
    }

    // The model name is empty when there is no valid visual, so every bodyModel test is then
    // false.
    const char* model = bodyVisual && bodyVisual->model.isValid() ? bodyVisual->model.c_str() : "";
    auto bodyModel = [&](const char* id) { return std::strstr(model, id) != nullptr; };
    // damageFactor scales only maxDamage, not damageRate. With f = 1.5, rate(40, 0.5f) gives
    // maxDamage 60.
    const float f = damageFactor;
    bool body = false;
    auto rate = [&](float max, float r) {
        piece.maxDamage = f * max;
        piece.damageRate = r;
    };
    // The 0.75 upward offset shifts the start position at detach. Scaled by kickStrength, it also
    // adds (0, 7.5, 0) to the push.
    auto kickUp = [&]() {
        piece.kick = elVec3(0, 0.75f, 0);
        piece.kickStrength = 10.0f;
    };
    // Substring test for names the exact lists miss. Earlier branches take precedence, so e.g.
    // "tail" reaches this only when m_kind is 2.
    const bool tailOrFaring = p.find("tail") != std::string::npos || p.find("faring") != std::string::npos;
    // The first matching branch wins: exact names come first, then substring matches
    // (glass/window), then per-model and motorbike fallbacks, then the default. Modes: 0 stays put
    // (updateLoosePieces skips it), 1 swings on the hinge, 2 moves freely.
    if (oneOf(p, {"boot", "trunk"})) {
        hinge(piece, {{1, 0, 0}, {0, 0, 1}, 0, 0.17453293f, 1.5f});
        body = true;
        piece.friction = 3.0f;
        piece.density = 40.0f;
        rate(30, 0.5f);
        bootPiece = k;
    } else if (p == "wing_rear_r") {
        hinge(piece, {{0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, 0, 0.34906587f, 2});
        body = true;
        rate(20, 0.5f);
    } else if (p == "wing_rear_l") {
        hinge(piece, {{0, -1, 0}, {1, 0, 0}, 0, 0.34906587f, 2});
        body = true;
        rate(20, 0.5f);
    } else if (p == "panel_rear") {
        hinge(piece, {{1, 0, 0}, {0, 0, 1}, 0, 0.34906587f, 15});
        body = true;
        piece.friction = 0.5f;
        rate(40, 0.25f);
    } else if (p == "skidplate_rear") {
        hinge(piece, {{-1, 0, 0}, {0, 0, 1}, 0, 0.38397244f, 15});
        body = true;
        piece.friction = 0.5f;
        rate(40, 1.5f);
    } else if (p == "canopy") {
        hinge(piece, {{1, 0, 0}, {0, 0.5f, 0.5f}, 0, 0.61086524f, 2});
        body = true;
        piece.friction = 0.1f;
        rate(20, 0.5f);
    } else if (p == "canopy_glass") {
        hinge(piece, {{1, 0, 0}, {0, 0.5f, 0.5f}, 0, 0.43633232f, 2});
        body = true;
        rate(20, 0.5f);
    } else if (p == "nose" && m_kind != 6) {
        hinge(piece, {{1, 0, 0}, {0, -0.5f, 0.5f}, 0, 0.17453293f, 2});
        body = true;
        rate(20, 0.5f);
        piece.returnPull = 10.0f;
        piece.mass = 5.0f;
    } else if (p == "extended_wings_r" || p == "extended_wings_l") {
        const bool right = p == "extended_wings_r";
        hinge(piece, {{0, 0, 1}, {0, 1, 0}, 0, right ? 0.26179939f : 0.34906587f, right ? 2.0f : 4.0f});
        body = true;
        piece.friction = 0.5f;
        rate(20, 0.5f);
        piece.returnPull = 10.0f;
        piece.mass = 50.0f;
    } else if ((p == "spoiler" && m_kind != 11) || p == "spoiler_l" || p == "spoiler_r") {
        hinge(piece, {{-1, 0, 0}, {0, -0.5f, -0.5f}, 0, 0.26179939f, 2});
        body = true;
        piece.friction = 0.5f;
        rate(20, 0.5f);
        if (p != "spoiler") {
            piece.returnPull = 10.0f;
            piece.mass = 50.0f;
        }
    } else if (p == "sidepanel_l" || p == "sidepanel_r") {
        hinge(piece, {p == "sidepanel_l" ? elVec3(0, -1, 0) : elVec3(-1, -1, 0), {1, 0, 0}, 0, 0.43633232f, 2});
        body = true;
        rate(20, 0.5f);
        piece.mass = 5.0f;
    } else if (oneOf(p, {"bonnet", "hood"})) {
        hinge(piece, {{-1, 0, 0}, {0, 0, -1}, 0, 0.52359879f, 1.33f});
        body = true;
        piece.friction = 1.0f;
        piece.density = 40.0f;
        rate(40, 0.5f);
        bonnetPiece = k;
        // With damageRate 0, impacts add no damage, so the piece loosens through
        // applyImpactToPieces only if maxDamage is 0.
        if (bodyModel("qwv")) {
            body = false;
            rate(100000, 0.0f);
        } else if (bodyModel("swevel")) {
            body = false;
            piece.hingeAxis = elVec3(1, 0, 0);
            piece.pushNormal = elVec3(0, 0, 1);
            rate(10, 0.0f);
        }
    } else if (oneOf(p, {"front_bumper_l", "front_bumper_r"})) {
        hinge(piece, {{0, 0, 1}, {1, 0, 0}, 0, 0.17453293f, 0.5f});
        body = true;
        piece.friction = 1.0f;
        piece.density = 40.0f;
        rate(40, 0.5f);
    } else if (p == "bumper_rear") {
        // The range runs from a negative minimum up to 0. The idle pull in swingPiece drives the
        // angle down to minAngle, where scrapeLoosePieces makes sparks.
        hinge(piece, {{0, 0, -1}, {0, 1, 0}, -0.17453293f, 0, 1.5f});
        body = true;
        piece.slideOffset = -0.1f;
        piece.friction = 2.0f;
        piece.density = 40.0f;
        rate(40, 0.5f);
        groundPoints[0].bumperPiece = k;
    } else if (p == "bumper_front") {
        hinge(piece, {{0, 0, -1}, {0, -1, 0}, -0.17453293f, 0, 1.5f});
        body = true;
        piece.slideOffset = 0.1f;
        piece.friction = 2.0f;
        rate(40, 0.5f);
        // bumper_l/c/r also write groundPoints[1], so whichever of these pieces is configured
        // later owns that ground point.
        groundPoints[1].bumperPiece = k;
        if (bodyModel("kelvo")) {
            piece.hingeAxis = elVec3(0, 0, 1);
            piece.pushNormal = elVec3(0, 1, 0);
        }
    } else if (oneOf(p, {"bumper_l", "bumper_c", "bumper_r"})) {
        // Mode 2 with a body detaches as soon as it loosens (loosenPiece hands it to detachPiece).
        piece.mode = 2;
        body = true;
        rate(5, 0.5f);
        groundPoints[1].bumperPiece = k;
    } else if (p == "roof") {
        piece.mode = 0;
        piece.friction = 3.0f;
        piece.density = 40.0f;
        // maxDamage 0 means the first impact in range (strength ≥ 2) loosens the piece, since 0 ≥
        // 0. In mode 0 that only plays the effects.
        rate(0, 1.0f);
        if (bodyModel("dunmo")) {
            piece.mode = 2;
            body = true;
        }
    } else if (oneOf(p, {"wing_front_l", "wing_front_r"})) {
        piece.mode = 0;
        piece.friction = 3.0f;
        piece.density = 10.0f;
        rate(0, 1.0f);
    } else if (p == "door_l" || p == "door_r") {
        const bool left = p == "door_l";
        hinge(piece, {left ? elVec3(0, -1, 0) : elVec3(0, 1, 0), left ? elVec3(1, 0, 0) : elVec3(-1, 0, 0), 0,
                      0.61086524f, 2});
        rate(20, 0.5f);
        if (bodyModel("dunmo")) {
            piece.mode = 2;
            body = true;
            rate(0, 1.0f);
        } else if (bodyModel("hbz")) {
            rate(5, 1.0f);
        } else if (bodyModel("kelvo")) {
            piece.hingeAxis = left ? elVec3(0.75f, -0.25f, 0) : elVec3(0.75f, 0.25f, 0);
            piece.pushNormal = left ? elVec3(0.75f, 0.25f, 0) : elVec3(-0.75f, 0.25f, 0);
            piece.maxAngle = 0.26179939f;
            piece.returnPull = 10.0f;
            rate(5, 1.0f);
        }
    } else if (p == "licensePlate") {
        piece.mode = 2;
        body = true;
        rate(2, 0.5f);
    } else if (p == "gasTank") {
        piece.mode = 2;
        body = true;
        // maxDamage 0.5·f: with f = 1, a hit of strength 8 or more adds 0.5 and detaches the tank
        // in one go.
        rate(0.5f, 1.0f);
        kickUp();
    } else if (oneOf(p, {"tank", "faring_l", "faring_r", "tail_top", "fairing_l", "fairing_r", "exhaust", "rearSkirt",
                         "frontfender", "tail_lower", "tail_mid", "wing_l_1", "wing_r_1"}) ||
               (p == "nose" && m_kind == 6) || (p == "tail" && m_kind != 2)) {
        piece.mode = 0;
        body = true;
        rate(2, 1.0f);
        kickUp();
    } else if (oneOf(p, {"hood_l", "hood_r", "frontQuarter_l", "rearQuarter_l", "frontQuarter_r", "rearQuarter_r",
                         "fenderwell_l", "fenderwell_r", "hoodscoop", "roofscoop", "shock1_front_l", "shock1_front_r",
                         "shock2_front_l", "shock2_front_r", "headlight_bucket_l", "headlight_bucket_r", "tailtip",
                         "panel_l", "panel_r", "enginecover", "wing", "fender_l", "fender_r", "wheel_top",
                         "fender_damage_l", "fender_damage_r", "wing_l", "wing_r"}) ||
               (p == "spoiler" && m_kind == 11) || tailOrFaring) {
        piece.mode = 2;
        body = true;
        rate(2, 0.5f);
        if (p == "shock1_front_l") {
            // No body: once loosened, the shock flies bodyless through moveFreePiece.
            body = false;
        } else if (p == "shock1_front_r") {
            body = false;
            rate(0.5f, 1.0f);
        } else if (p == "shock2_front_r") {
            body = false;
            rate(4, 1.0f);
        } else if (p == "shock2_front_l") {
            body = false;
            rate(6, 1.0f);
        } else if (p == "wing_l") {
            wingPiece[0] = k;
        } else if (p == "wing_r") {
            wingPiece[1] = k;
        }
    } else if (p.find("glass") != std::string::npos || p.find("window") != std::string::npos) {
        piece.mode = 0;
        rate(0, 1.0f);
        // Glass also has maxDamage 0, so its first qualifying impact loosens it, plays the glass
        // sound and bursts glass particles.
        piece.isGlass = 1;
        piece.breakSound = 0;
        // e.g. "brakelight_glass" gets opaque red particles; other glass keeps the piece's default
        // colour.
        if (p.find("brakelight") != std::string::npos) {
            piece.colour[0] = 1.0f;
            piece.colour[1] = piece.colour[2] = 0.0f;
            piece.colour[3] = 1.0f;
        }
        if (p == "windshield_glass" && bodyModel("qwv")) {
            piece.mode = 2;
            body = true;
        }
    } else if (bodyModel("dunmo")) {
        piece.mode = 2;
        body = true;
        rate(0, 1.0f);
    } else if (gaVehicleOwner::isMotorbikeKind(m_kind)) {
        piece.mode = 2;
        body = true;
        rate(5, 0.5f);
    } else {
        piece.mode = 0;
        rate(6, 0.5f);
    }
    // Only hinge pieces look up a pivot, prefix first; others keep their default pivot.
    if (piece.mode == 1) {
        elVec3 at;
        if (findPivot(p.c_str(), at) || findPivot(n, at)) piece.pivot = at;
    }
    // createPieceBody may still build no body (no device, model, world or node bounds, or too
    // small).
    if (body) createPieceBody(piece, p.c_str(), n);
}

// The node's bounds a and b are turned into the bind pose's own frame by the transposed bind
// rotation. Their difference gives the box size and their midpoint the centre. The body is created
// but not added to the world; detachPiece does that.
void gaCarNode::createPieceBody(DamagePiece& piece, const char* prefix, const char* fullName) {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    if (!device || !bodyVisual || !bodyVisual->model.isValid() || !elPhysWorld::instance()) return;
    elMatrix43 m;
    elVec3 a, b;
    if (!device->getModelNodeInfo(bodyVisual->model, prefix, m, a, b, true) &&
        !device->getModelNodeInfo(bodyVisual->model, fullName, m, a, b, true))
        return;
    elMatrix43 inverse = piece.modelBindMatrix.rotationOnly();
    inverse.transposeRotation();
    a = rotate(inverse, a);
    b = rotate(inverse, b);
    const elVec3 e = b - a;
    const elVec3 c = (a + b) * 0.5f;
    if (e.length() < 0.1f) return;  // too small: no body, the piece never detaches
    const elVec3 size(std::fabs(e.x), std::fabs(e.y), std::fabs(e.z));
    const float volume = size.x * size.y * size.z;
    // The table's mass values (5, 50) are overwritten here; they only survive for pieces that get
    // no body.
    piece.mass = piece.density * volume;
    // Adding this offset, rotated, to the body's transform gives back the node origin in
    // moveFreePiece. Example: a = (-1, 0, -0.5), b = (1, 0.2, 0.5) gives size (2, 0.2, 1), centre
    // (0, 0.1, 0), volume 0.4, and mass 16 at density 40.
    piece.centreOffset = -c;
    elVec3 inertia(1, 1, 1);
    // A thin vertical piece has no horizontal size: at least 0.01 keeps the scale finite.
    const float j = std::max(mathSqrt(e.x * e.x + e.z * e.z), 0.01f);
    // Pieces with a small horizontal extent get a stiffer y inertia and extra mass. For e = (0.5,
    // 0.2, 0.5), j ≈ 0.707 and s ≈ 2.12, so the y inertia is about 4.5 and the mass is multiplied
    // by 2.12.
    if (j < 1.5f) {
        const float s = 1.5f / j;
        inertia = elVec3(1, s * s, 1);
        piece.mass = s * piece.density * volume;
    }
    piece.body = std::make_unique<gaPhys>(9, fullName);
    // The box takes half extents and starts at bindMatrix. detachPiece later resets it to a world
    // transform.
    piece.body->createBoxBody(size * 0.5f, piece.bindMatrix, piece.mass, inertia, elVec3());
    if (btRigidBody* rb = piece.body->rigidBody()) {
        rb->setFriction(piece.friction);
        rb->setDamping(0.05f, 0.05f);
    }
}

// Only stores the hit; applyImpactToPieces consumes it. The point is in the car's frame, as
// spawnImpactParticles transforms it by the vehicle matrix.
void gaCarNode::setImpact(const elVec3& point, float strength) {
    impactPoint = point;
    impactStrength = strength;
}

// r2 is a squared radius tested against squared distances from the impact point to each piece's
// rest position.
void gaCarNode::applyImpactToPieces(float r2) {
    // Weak hits return before the reset at the end, so impactStrength is left as set.
    if (impactStrength < 2.0f) return;
    elVisualShader* shader = bodyVisual ? bodyVisual->getShader().get() : nullptr;
    for (size_t i = 0; i < damagePieces.size(); ++i) {
        DamagePiece& p = damagePieces[i];
        if (p.detached) continue;
        // The negated test also skips a NaN distance.
        if (!(elVec3::distanceSquared(impactPoint, p.restPosition) < r2)) continue;
        if (p.maxDamage > 0.0f && p.maxDamage > p.damage) {
            // Strength 5 gives c = 0.5, so a rate of 0.5 adds 0.125 per hit. Strength 8 or more
            // gives the full rate × 0.5.
            const float c = clampFloat((impactStrength - 2.0f) / 6.0f, 0.0f, 1.0f);
            p.damage = std::min(p.damage + p.damageRate * 0.5f * c, p.maxDamage);
        }
        if (shader && !shader->nodeDamage.empty()) {
            // The ratio is capped at 1; with maxDamage 0 the raw damage is used. The shader keeps
            // the highest ratio a node has had.
            const float ratio = std::min(p.maxDamage != 0.0f ? p.damage / p.maxDamage : p.damage, 1.0f);
            // Both node indices are tested: either may be -1.
            for (int32_t node : {p.damagedNode, p.node})
                if (node >= 0 && static_cast<size_t>(node) < shader->nodeDamage.size())
                    shader->nodeDamage[static_cast<size_t>(node)] =
                        std::max(shader->nodeDamage[static_cast<size_t>(node)], ratio);
        }
        // Loosening happens at half of maxDamage and detaching at full. With maxDamage 20, a piece
        // loosens at 10 and breaks off at 20 if it has a body.
        if (!p.loose && p.damage >= p.maxDamage * 0.5f) loosenPiece(static_cast<int32_t>(i));
        // The push points from the car origin toward the impact point, scaled by the hit strength.
        if (p.body && !p.detached && p.damage >= p.maxDamage) detachPiece(p, impactPoint.normalised() * impactStrength);
    }
    impactStrength = 0.0f;
}

// Sound and particles play only on the first loosening. The mode-specific motion below runs on
// every call, so a hinge piece gains 2.5 angular speed each time.
void gaCarNode::loosenPiece(int32_t k) {
    if (k < 0 || static_cast<size_t>(k) >= damagePieces.size()) return;
    DamagePiece& p = damagePieces[static_cast<size_t>(k)];
    gaVehiclePhys* v = handlingBody();
    if (!p.loose) {
        if (p.breakSound == 0) {
            // The pitch is drawn only when breakSound is 0, so whether randomState advances
            // depends on the piece.
            const float pitch = elRandom::nextRange(randomState, -1.0f, 1.0f);
            if (gaCarDamageServices::playDrivingSound)
                gaCarDamageServices::playDrivingSound(gaCarDamageServices::kGlassSound,
                                                      v ? v->m_transform.row[3] : elVec3(), pitch);
        }
        if (p.isGlass)
            spawnGlassParticles(p);
        else
            spawnImpactParticles();
    }
    p.loose = 1;
    if (p.mode == 1) {
        p.angularSpeed += 2.5f;
    } else if (p.mode == 2 && !p.body) {
        const elVec3 lv = v && v->hasRigidBody() ? v->linearVelocity() : elVec3();
        const elVec3 av = v && v->hasRigidBody() ? v->angularVelocity() : elVec3();
        // Launch velocity: vehicle velocity, plus 10 up, plus a random vector within radius 10,
        // with y then halved. At rest with a zero random vector this gives (0, 5, 0).
        p.velocity = lv + elVec3(0, 10.0f, 0) + mtPointInSphere(10.0f);
        p.velocity.y *= 0.5f;
        p.spinVector = av + mtPointInSphere(10.0f);
        if (v) {
            // The vehicle's contact plane becomes the piece's ground for bouncing in
            // moveFreePiece; without a vehicle, the old plane stays.
            p.groundPlane[0] = v->m_contactNormal.x;
            p.groundPlane[1] = v->m_contactNormal.y;
            p.groundPlane[2] = v->m_contactNormal.z;
            p.groundPlane[3] = v->m_contactNormalW;
        }
    } else if (p.mode == 2) {
        detachPiece(p, impactPoint.normalised() * impactStrength);
    }
    piecesMoving = 1;
    maskDirty = 1;
}

// Returns at once for pieces without a body. It enables contact response, starts the body at the
// visual's world pose offset by kick, gives it the vehicle's velocity, and pushes it.
void gaCarNode::detachPiece(DamagePiece& p, const elVec3& pushIn) {
    if (!p.body) return;
    elPhysWorld* world = elPhysWorld::instance();
    gaVehiclePhys* v = handlingBody();
    if (world && !p.body->isInWorld()) world->addBody(p.body.get(), 64, 32767);
    if (btRigidBody* rb = p.body->rigidBody())
        rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    elMatrix43 start = bodyVisual ? bodyVisual->transform * p.bindMatrix : p.bindMatrix;
    start.row[3] += p.kick;
    p.body->resetTransform(start);
    if (v && v->hasRigidBody()) p.body->setLinearVelocity(v->linearVelocity());
    elVec3 push = pushIn;
    // Compares this piece's address with the boot slot. An unset bootPiece (-1) gives nullptr, so
    // only the boot gets the extra push along -2 × the vehicle's row[2].
    if (&p == (bootPiece >= 0 && static_cast<size_t>(bootPiece) < damagePieces.size()
                   ? &damagePieces[static_cast<size_t>(bootPiece)]
                   : nullptr) &&
        v)
        push += v->m_transform.row[2] * -2.0f;
    if (p.kickStrength > 0.0f) push += p.kick * p.kickStrength;
    // The force is scaled by mass, so the resulting acceleration depends on push alone; it acts at
    // -centreOffset.
    if (p.body->rigidBody()) p.body->applyForce(push * p.mass, -p.centreOffset);
    p.detached = 1;
    // Detached pieces become mode 2, so updateLoosePieces follows their body from now on.
    p.mode = 2;
}

// dv is the change in vehicle velocity since the last call, turned by the vehicle's rotation.
// Without a rigid body it stays zero, and then loose hinge pieces only feel the idle pull.
void gaCarNode::updateLoosePieces() {
    gaVehiclePhys* v = handlingBody();
    const float dt = frameSeconds();
    elVec3 dv;
    if (v && v->hasRigidBody()) {
        const elVec3 lv = v->linearVelocity();
        // A zero stored velocity is reset to the current one, so the first frame gives dv = 0
        // instead of a jump.
        if (previousVelocity == elVec3()) previousVelocity = lv;
        dv = lv - previousVelocity;
        previousVelocity = lv;
        dv = rotate(v->m_transform, dv);
    }
    // Only loose pieces move; mode 0 pieces are skipped even when loose.
    for (DamagePiece& p : damagePieces) {
        if (!p.loose) continue;
        if (p.mode == 1)
            swingPiece(dv, p, dt, v);
        else if (p.mode == 2)
            moveFreePiece(p, dt);
    }
}

void gaCarNode::swingPiece(const elVec3& dv, DamagePiece& p, float dt, gaVehiclePhys* v) {
    // Braking or accelerating against the push normal swings the piece; gain scales the response.
    const float a = -elVec3::dot(dv, p.pushNormal);
    float acceleration = p.swingGain * a;
    // With almost no velocity change, the piece falls back toward minAngle at 0.15 × returnPull
    // (or 0.15 when none is set). With returnPull 10 that is -1.5.
    if (std::fabs(a) < 0.001f) acceleration = p.returnPull > 0.0f ? -0.15f * p.returnPull : -0.15f;
    p.angularSpeed += dt * acceleration;
    p.angle += dt * p.angularSpeed;
    bool stop = false;
    // Hitting a limit clamps the angle and bounces the speed back at 30%. E.g. a speed of 2 at
    // maxAngle becomes -0.6.
    if (p.angle < p.minAngle) {
        if (p.angularSpeed < 0.0f) p.angularSpeed *= -0.3f;
        p.angle = p.minAngle;
        stop = true;
    } else if (p.angle > p.maxAngle) {
        if (p.angularSpeed > 0.0f) p.angularSpeed *= -0.3f;
        p.angle = p.maxAngle;
        stop = true;
    }
    if (p.maxDamage > 0.0f) {
        const float s = v && v->hasRigidBody() ? std::fabs(v->speed()) : 0.0f;
        // Below 8.9408 speed no wear accrues. At 26.8224, g = 1, so wear is 0.125 per second
        // against a limit and 0.0625 per second otherwise.
        const float g = s > 8.9408f ? s / 26.8224f : 0.0f;
        p.damage += (stop ? 0.125f : 0.0625f) * dt * g;
        // detachPiece does nothing without a body, so bodyless hinge pieces keep swinging while
        // their damage keeps rising.
        if (p.damage >= p.maxDamage) detachPiece(p, elVec3());
    }
}

void gaCarNode::moveFreePiece(DamagePiece& p, float dt) {
    // A piece with a body in the world copies its transform, shifted by the rotated centreOffset
    // back to the node origin.
    if (p.body && p.body->isInWorld()) {
        p.matrix = p.body->m_transform;
        p.matrix.row[3] += rotate(p.body->m_transform, p.centreOffset);
        return;
    }
    // A bodyless piece with zero velocity has come to rest and is no longer moved.
    if (p.body || p.velocity == elVec3()) return;
    p.velocity.y -= 18.0f * dt;
    p.matrix.row[3] += p.velocity * dt;
    p.matrix.rotateByVector(p.spinVector);
    const elVec3 normal(p.groundPlane[0], p.groundPlane[1], p.groundPlane[2]);
    // Bounces when the point is within 0.5 of the ground plane while falling. World y is reflected
    // and the speed is cut to 70%: (0, -5, 2) becomes (0, 3.5, 1.4).
    if (elVec3::dot(p.matrix.row[3], normal) + p.groundPlane[3] < 0.5f && p.velocity.y < 0.0f) {
        p.velocity.y = std::fabs(p.velocity.y);
        p.velocity = p.velocity * 0.7f;
        p.spinVector = mtPointInSphere(10.0f);
        if (p.velocity.length() < 1.0f) p.velocity = elVec3();  // the piece rests
    }
}

void gaCarNode::scrapeLoosePieces() {
    gaVehiclePhys* v = handlingBody();
    // Scraping needs a rigid body, ground contact and an upright car (up row's y positive).
    if (!v || !v->hasRigidBody() || !v->contactFlag() || !(v->m_transform.row[1].y > 0.0f)) return;
    const float dt = frameSeconds();
    for (GroundPoint& g : groundPoints) {
        if (g.bumperPiece < 0 || static_cast<size_t>(g.bumperPiece) >= damagePieces.size()) continue;
        DamagePiece& p = damagePieces[static_cast<size_t>(g.bumperPiece)];
        if (!p.loose) continue;
        // Speed feeds both timers, so faster driving kicks and sparks more often. At 25 the kick
        // timer gains 3.125 per second and the spark timer 12.5.
        const float s = std::min(v->speed(), 25.0f);
        const float d = std::fabs(s);
        g.kickTimer += dt * 0.125f * d;
        if (g.kickTimer > 1.0f) {
            // The timer restarts at a random value below zero or slightly above, so kicks are
            // spaced irregularly. Each kick lowers angularSpeed by up to 7 × s/30.
            g.kickTimer = elRandom::nextRange(randomState, -0.75f, 0.25f);
            p.angularSpeed -= elRandom::nextRange(randomState, 0.0f, clampFloat(s / 30.0f, 0.0f, 1.0f)) * 7.0f;
        }
        g.sparkTimer += dt * 0.5f * d;
        if (g.sparkTimer > 1.0f) {
            g.sparkTimer = elRandom::nextRange(randomState, -0.5f, 0.5f);
            // Sparks come only while the piece lies within 0.1 of its minimum angle, i.e. dragging
            // at its limit. They are thrown opposite the car's motion, 1 or 2 at a time.
            if (std::fabs(p.angle - p.minAngle) <= 0.1f) {
                const elVec3 lv = v->linearVelocity();
                elVec3 direction = -lv;
                if (direction.length() > 0.001f) direction = direction.normalisedUnchecked();
                const int32_t count = elRandom::nextIntRange(randomState, 1, 2);
                if (car)
                    car->emitSparks(transformPoint(v->m_transform, g.position), direction,
                                    std::min(lv.length(), 15.0f) * 0.9f, count, true);
            }
        }
    }
}

// The three random values come from the game-wide state, not randomState. They are drawn before
// the null checks, so that sequence advances even when nothing spawns.
void gaCarNode::spawnGlassParticles(const DamagePiece& p) {
    gaVehiclePhys* v = handlingBody();
    uint32_t& rs = gaVehicleGame.randomState;
    const uint32_t u1 = elRandom::advance(rs), u2 = elRandom::advance(rs), u3 = elRandom::advance(rs);
    if (!v || !gaCarDamageServices::glassParticles) return;
    const elVec3 position = transformPoint(v->m_transform, p.restPosition);
    const elVec3 offset = position - v->m_transform.row[3];
    // The burst points outward from the vehicle origin through the piece, with +z used when the
    // piece sits at the origin.
    const elVec3 direction = offset.lengthSquared() > 1e-12f ? offset.normalised() : elVec3(0.0f, 0.0f, 1.0f);
    const elVec3 velocity = (v->hasRigidBody() ? v->linearVelocity() : elVec3()) + direction * impactStrength;
    // Sizes fall in 0.25–0.45 and the count in 125–175; the ground is taken as 2 below the
    // vehicle.
    gaCarDamageServices::glassParticles(position, direction, velocity, 0.25f + 0.2f * elRandom::unitOf(u1),
                                        0.25f + 0.2f * elRandom::unitOf(u2), 125 + static_cast<int32_t>(u3 % 51u),
                                        v->m_transform.row[3].y - 2.0f, p.colour);
}

void gaCarNode::spawnImpactParticles() {
    gaVehiclePhys* v = handlingBody();
    if (!v) return;
    // The car-frame impact point is moved into the world; each hook is optional.
    const elVec3 position = transformPoint(v->m_transform, impactPoint);
    const elVec3 velocity = v->hasRigidBody() ? v->linearVelocity() : elVec3();
    if (gaCarDamageServices::partsParticles)
        gaCarDamageServices::partsParticles(position, velocity, v->m_contactNormal, impactStrength);
    if (gaCarDamageServices::damageParticles) gaCarDamageServices::damageParticles(position, velocity, impactStrength);
}

void gaCarNode::settlePieces() {
    // Only the swing state is cleared; loose and damage stay, so loose hinge pieces start swinging
    // again from 0.
    for (DamagePiece& p : damagePieces) p.angle = p.angularSpeed = 0.0f;
}

// Bodies are taken out of the world but kept, so a later detach adds them again. Dirt returns to
// the level's default, and node damage returns to 0.
void gaCarNode::resetDamage() {
    maskDirty = 1;
    elPhysWorld* world = elPhysWorld::instance();
    for (DamagePiece& p : damagePieces) {
        p.angle = p.angularSpeed = p.damage = 0.0f;
        p.loose = p.detached = 0;
        if (p.body && p.body->isInWorld() && world) world->removeBody(p.body.get());
    }
    if (bodyVisual)
        if (elVisualShader* m = bodyVisual->getShader().get()) {
            const float dirt = gaCarHost::get().levelDirtDefault();
            std::fill(m->nodeDirt.begin(), m->nodeDirt.end(), dirt);
            std::fill(m->nodeDamage.begin(), m->nodeDamage.end(), 0.0f);
        }
    groundPoints[0].kickTimer = 0.0f;
    piecesMoving = 0;
    impactPoint = elVec3();
    impactStrength = 0.0f;
    resetSkeletonDamage();
}
