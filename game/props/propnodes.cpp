/*
 * Sorts a prop model's nodes into roles by name and acts as the node callback that decides which
 * nodes draw and how opaque they are. readNodes asks the graphics device for the node list and
 * hands it to readNodeList. That function first picks the collision node, then files every other
 * node as root, damage, particle, explosion or a breakable model piece. gaComputePropShape turns a
 * node's bounds and the record's mass or density into a body box. The broken, exploded and
 * maskDirty flags drive setNodeMask and updateNodes, and reset clears them and releases the pieces
 * in play.
 */
#include "game/props/propnodes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/core/math/random.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "game/level/factories/levelviews.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelservices.h"
#include "game/props/propbase.h"
#include "game/props/propconfig.h"
#include "game/props/propmanager.h"
#include "game/props/propservices.h"

namespace {

// Lower bound for each box extent; it also replaces NaN or infinite extents, so the volume is at
// least 1e-9.
constexpr float kMinExtent = 0.001f;
// Mass cap, also used as the mass when the computed mass is positive infinity.
constexpr float kMaxMass = 1.0e7f;

// Case-insensitive whole-name equality: "NW4R_ROOT" equals "nw4r_root", but "root" does not equal
// "roots" because the lengths differ.
bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Case-sensitive substring test, which is why callers list each spelling they accept.
bool containsExact(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Only these six spellings count, so a name like "_DaMaGe" is not a damage node and falls through
// to the later rules.
bool isDamageName(const std::string& n) {
    for (const char* marker : {"_damage", "_Damage", "_DAMAGE", "_dmg", "_Dmg", "_DMG"})
        if (containsExact(n, marker)) return true;
    return false;
}

}  // namespace

// Returns false when either string is null and true for an empty part; otherwise it tries each
// start i with i + m <= n. For example, "Collision_Cube" contains "CUBE" at i = 10.
bool gaNameContains(const char* text, const char* part) {
    if (!text || !part) return false;
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(part);
    if (m == 0) return true;
    for (size_t i = 0; i + m <= n; ++i) {
        size_t j = 0;
        while (j < m && std::tolower(static_cast<unsigned char>(text[i + j])) ==
                            std::tolower(static_cast<unsigned char>(part[j])))
            ++j;
        if (j == m) return true;
    }
    return false;
}

gaPropShape gaComputePropShape(const elVec3& boundsA, const elVec3& boundsB, const char* nodeName, float recordMass,
                               float density) {
    gaPropShape s;
    // The two corners may arrive in any order, so each axis takes its own min and max.
    const elVec3 lo(std::min(boundsA.x, boundsB.x), std::min(boundsA.y, boundsB.y), std::min(boundsA.z, boundsB.z));
    const elVec3 hi(std::max(boundsA.x, boundsB.x), std::max(boundsA.y, boundsB.y), std::max(boundsA.z, boundsB.z));
    s.centre = (lo + hi) * 0.5f;
    s.extent = hi - lo;
    for (float* e : {&s.extent.x, &s.extent.y, &s.extent.z})
        if (!(*e >= kMinExtent) || !std::isfinite(*e)) *e = kMinExtent;
    if (!std::isfinite(s.centre.x) || !std::isfinite(s.centre.y) || !std::isfinite(s.centre.z)) s.centre = elVec3();

    float volume = s.extent.x * s.extent.y * s.extent.z;
    if (!(volume > 0.0f)) volume = 0.001f;
    // A record with neither Mass nor Density has both at -1: such a density counts
    // as 1 (mass = volume) rather than giving a negative mass.
    const float usedDensity = density >= 0.0f ? density : 1.0f;
    // Example: extent 2 x 1 x 2 with record mass -1 and density 3 gives volume 4 and mass 12.
    float mass = recordMass >= 0.0f ? recordMass : volume * usedDensity;
    // The marker may appear anywhere in the name, in any of the three listed spellings; a static
    // node keeps mass 0 through the later scaling.
    const bool isStatic = nodeName && (std::strstr(nodeName, "_sta") || std::strstr(nodeName, "_Sta") ||
                                       std::strstr(nodeName, "_STA"));
    if (isStatic) mass = 0.0f;
    // Example: extents x 0.6 and z 0.8 give diagonal 1.0, so k = 1.5, the y inertia scale is
    // multiplied by 2.25 and the mass by 1.5.
    const float diagonal = std::sqrt(s.extent.x * s.extent.x + s.extent.z * s.extent.z);
    if (diagonal < 1.5f) {
        const float k = 1.5f / diagonal;
        s.inertiaScale.y *= k * k;
        mass *= k;
    }
    // NaN fails mass > 0 and becomes 0; positive infinity becomes kMaxMass; a negative value
    // becomes 0.
    if (!std::isfinite(mass) || mass < 0.0f) mass = mass > 0.0f ? kMaxMass : 0.0f;
    s.mass = std::min(mass, kMaxMass);
    return s;
}

// The body leaves the physics world only when it has a rigid body and is in the world; the visual
// is hidden and its node callback detached.
gaPropNodes::DamagePiece::~DamagePiece() {
    if (body) {
        elPhysWorld* world = elPhysWorld::instance();
        if (world && body->rigidBody() && body->isInWorld()) world->removeBody(body.get());
    }
    if (visual) {
        gaLevelViews::hideFromViews(visual.get());
        visual->nodeCb = nullptr;
    }
}

void gaPropNodes::DamagePiece::updateNodes(int32_t, elMatrix43*, uint8_t* alphaBytes, uint32_t count) {
    // Example: alpha 0.5 gives 127 (127.5 truncated). Every node except this piece's own node and
    // its twin gets 0.
    const uint8_t value = static_cast<uint8_t>(255.0f * std::clamp(alpha, 0.0f, 1.0f));
    for (uint32_t i = 0; i < count; ++i)
        alphaBytes[i] = (int32_t(i) == node || int32_t(i) == twinNode) ? value : 0;
}

gaPropNodes::gaPropNodes(const elMatrix43& rest, gaPropBase* owner) : restTransform(rest), owner(owner) {}

gaPropNodes::~gaPropNodes() { releasePieces(); }

void gaPropNodes::readNodes(const elModelResource& modelName, const gaPropConfig* rec) {
    model = modelName;
    record = rec;
    std::vector<gaPropNodeInfo> list;
    if (elGraphicsDevice* gd = elGraphicsDevice::instance()) {
        vectorfast<elModelNodeEntry> entries;
        gd->getModelNodes(modelName, entries);
        for (size_t i = 0; i < entries.size(); ++i) {
            gaPropNodeInfo info;
            info.name = entries[i].name ? entries[i].name : "";
            info.matrix = entries[i].transform;
            info.index = entries[i].nodeIndex;
            list.push_back(std::move(info));
        }
    }
    readNodeList(list, rec);
}

void gaPropNodes::readNodeList(const std::vector<gaPropNodeInfo>& list, const gaPropConfig* rec) {
    record = rec;
    nodes = list;
    // Trigger shape and size are read only for records of a type other than 0 or with no record.
    const bool isPhysical = record && record->type == 0;
    // First pass: the collision node (the last one wins).
    for (const gaPropNodeInfo& n : nodes) {
        // The loop visits every node, so when several names contain "collision_" the last one sets
        // the collision node.
        const size_t at = n.name.find("collision_");
        if (at == std::string::npos) continue;
        collisionNode = n.index;
        collisionScale = n.matrix.getAxisLengths();
        if (!isPhysical) {
            // Skips the 10 characters of "collision_": "collision_sphere01" gives shape 0,
            // "collision_cube" gives 3, and any other word, such as "box", gives 2.
            const std::string word = n.name.substr(at + 10);
            triggerShape = gaNameContains(word.c_str(), "sphere") ? 0 : gaNameContains(word.c_str(), "cube") ? 3 : 2;
            triggerSize = elVec3(n.matrix.row[0].length(), n.matrix.row[1].length(), n.matrix.row[2].length());
        }
    }
    // Second pass: every node by the first rule its name matches.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const gaPropNodeInfo& n = nodes[i];
        // The rules apply in this order, so a name holding both "_damage" and "_Particle" counts
        // as damage, and a collision node is skipped only when no earlier rule matched it.
        if (sameName(n.name, "nw4r_root") || sameName(n.name, "Nw4cRoot")) {
            rootNode = n.index;
        } else if (isDamageName(n.name)) {
            damageNodes.push_back(n.index);
        } else if (containsExact(n.name, "_Particle") || containsExact(n.name, "_particle")) {
            particleNodes.push_back({n.index, n.matrix});
        } else if (containsExact(n.name, "explosion")) {
            explosionNode = n.index;
        } else if (containsExact(n.name, "collision_")) {
            continue;
        } else {
            bool seen = false;
            // Only the first node of a name becomes a piece; the later loop sets twinNode to the
            // last later node with the same name.
            for (size_t j = 0; j < i && !seen; ++j) seen = sameName(nodes[j].name, n.name);
            if (seen) continue;
            auto piece = std::make_unique<DamagePiece>();
            piece->node = n.index;
            piece->nodeName = n.name;
            // The flag marks pieces owned by modelPieces, so releasePieces never deletes them.
            piece->modelPiece = 1;
            piece->nodeTranslation = n.matrix.translation();
            piece->base = n.matrix;
            for (size_t j = i + 1; j < nodes.size(); ++j)
                if (sameName(nodes[j].name, n.name)) piece->twinNode = nodes[j].index;
            modelPieces.push_back(std::move(piece));
        }
    }
}

// Matches the node's own index field, not its position in the list; null when no node has it.
const std::string* gaPropNodes::nodeName(int32_t index) const {
    for (const gaPropNodeInfo& n : nodes)
        if (n.index == index) return &n.name;
    return nullptr;
}

// Returns false only for an unknown node index. Without a device, or when the node info fails, the
// bounds are the unit cube around the origin and the matrix stays identity.
bool gaPropNodes::nodeShape(const elModelResource& model, int32_t node, float recordMass, float density,
                            gaPropShape& out, elMatrix43& nodeMatrix) const {
    const std::string* name = nodeName(node);
    if (!name) return false;
    elVec3 a(-0.5f, -0.5f, -0.5f), b(0.5f, 0.5f, 0.5f);
    nodeMatrix.setIdentity();
    if (elGraphicsDevice* gd = elGraphicsDevice::instance()) {
        elVec3 pa, pb;
        if (gd->getModelNodeInfo(model, name->c_str(), nodeMatrix, pa, pb, true)) {
            a = pa;
            b = pb;
        }
    }
    out = gaComputePropShape(a, b, name->c_str(), recordMass, density);
    return true;
}

void gaPropNodes::setNodeMask(uint8_t* bytes, uint32_t count) {
    // Runs once for each time maskDirty is set; reset sets it back to 1.
    if (!maskDirty) return;
    maskDirty = 0;
    auto set = [&](int32_t i, uint8_t v) {
        if (i >= 0 && uint32_t(i) < count) bytes[i] = v;
    };
    for (const auto& p : modelPieces) {
        set(p->node, broken ? 0 : 1);
        set(p->twinNode, broken ? 0 : 1);
    }
    // When broken, the model pieces are masked off and the pieces in play on. The collision,
    // explosion and particle nodes are set last, so they are always 0 even if they share an index
    // with a piece.
    if (broken)
        for (const DamagePiece* p : pieces) {
            set(p->node, 1);
            set(p->twinNode, 1);
        }
    set(collisionNode, 0);
    set(explosionNode, 0);
    for (const ParticleNode& p : particleNodes) set(p.index, 0);
}

void gaPropNodes::updateNodes(int32_t, elMatrix43*, uint8_t* alpha, uint32_t count) {
    auto set = [&](int32_t i, uint8_t v) {
        if (i >= 0 && uint32_t(i) < count) alpha[i] = v;
    };
    // Damage nodes are always transparent, and the explosion node is opaque only while exploded.
    for (int32_t d : damageNodes) set(d, 0);
    for (const auto& p : modelPieces) {
        set(p->node, exploded ? 0 : 255);
        set(p->twinNode, exploded ? 0 : 255);
    }
    set(collisionNode, 0);
    set(explosionNode, exploded ? 255 : 0);
    for (const ParticleNode& p : particleNodes) set(p.index, 0);
}

void gaPropNodes::reset() {
    maskDirty = 1;
    broken = 0;
    // moving is cleared only when the tree was not already at rest.
    if (!atRest) moving = 0;
    atRest = 1;
    framesSinceCollisionPass = 0;
    elPhysWorld* world = elPhysWorld::instance();
    for (DamagePiece* p : pieces) {
        p->alpha = 1.0f;
        p->fadeTime = 0.0f;
        // Only pieces that had contact time get the record's friction set back.
        if (p->body && p->contactTime > 0.0f && record) p->body->setFriction(record->friction);
        p->contactTime = 0.0f;
        if (p->body) {
            // The body is put back at the piece's local transform before it leaves the world.
            p->body->resetTransform(p->local, true);
            if (world && p->body->rigidBody() && p->body->isInWorld()) world->removeBody(p->body.get());
        }
        if (p->visual) gaLevelViews::setShown(p->visual.get(), false);
        p->simulated = 0;
        p->settled = 0;
        p->animOffset = elVec3();
        p->velocity = elVec3();
        p->spinAngle = 0.0f;
        p->spinSpeed = 0.0f;
    }
    // Runs after the loop because it deletes the non-model pieces the loop has just reset.
    releasePieces();
    movingPieces = 0;
    exploded = 0;
    lod = -1;
}

void gaPropNodes::releasePieces() {
    // Model pieces are skipped because modelPieces' unique_ptr owns them; clearing the list
    // afterwards leaves no dangling entries.
    for (DamagePiece* p : pieces)
        if (!p->modelPiece) delete p;
    pieces.clear();
}

void gaPropNodes::revealForSnapshot() {
    // Counts every piece in play as moving.
    movingPieces = int32_t(pieces.size());
    for (DamagePiece* p : pieces) p->alpha = 1.0f;
    exploded = 0;
}
