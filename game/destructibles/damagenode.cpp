/*
 * Builds and runs the breakable parts of a destructible model. The constructor loads an optional
 * damage animation into a gaDamageSkeletal and reads anchor nodes from a sibling "nodes" model.
 * bindNodes pairs each node named with "_damage" with its intact twin and creates a gaDamagePart,
 * set up either as shattering glass or as a loose physics box. damageBones and update turn an
 * impact's point and strength into bone damage, broken parts and launched bodies. updateNodes then
 * hides node twins and substitutes physics matrices each render pass, and reset restores every
 * part and bone.
 */
#include "game/destructibles/damagenode.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "engine/core/files/filemanager.h"
#include "engine/core/math/random.h"
#include "engine/core/singleton.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/physworld.h"
#include "game/destructibles/damageobj.h"
#include "game/destructibles/damageservices.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelservices.h"

namespace {

// Maps a substring of a part name to a fixed centre, passed to the compound body of a bone's
// collision part.
struct CentreKey {
    const char* key;
    float x, y, z;
};

// Tested in this order; the first key the lower-cased name contains wins.
const CentreKey kCentres[] = {
    {"nose", -0.014f, -0.1f, 0.8f},        {"cockpit_rear", 0, -0.613f, -1.375f},
    {"cockpit_glass", -0.012f, -0.259f, 0.037f}, {"frontend", -0.008f, -0.135f, 0.943f},
    {"rearend", 0, -0.637f, -1.6f},        {"tailfin_r", -0.883f, 0, -0.4f},
    {"tailfin_l", 0.883f, 0, -0.4f},       {"wing_l_tip", 0.92f, -0.048f, -0.368f},
    {"wing_r_tip", -0.92f, -0.048f, -0.368f}, {"wing_l", 1.313f, -0.04f, 0.237f},
    {"wing_r", -1.236f, -0.035f, 0.237f},  {"tailfin", 0, -0.5f, 0.4f},
    {"center", 0, -0.5f, 0.221f},          {"high_mid", -0.068f, -0.278f, -0.035f},
    {"low_mid", -0.068f, 0.002f, -0.035f}, {"high_right", 0.094f, 0.191f, -0.47f},
    {"low_right", 0.094f, 0.002f, -0.47f}, {"high_left", -0.388f, 0.191f, -0.47f},
    {"low_left", 0.388f, 0.002f, -0.47f},  {"high2_left", -0.255f, 0.191f, 0.385f},
    {"low2_left", -0.255f, 0.002f, 0.385f}, {"high2_mid", 0.065f, -0.278f, 0.007f},
    {"low2_mid", 0.065f, 0, 1.453f},       {"high2_right", 0.227f, 0.191f, 0.385f},
    {"low2_right", 0.227f, 0.002f, 0.385f},
};

// With no frame-time service, this returns 0, so part timers do not advance.
float frameSeconds() { return gaDamageServices::frameSeconds ? gaDamageServices::frameSeconds() : 0.0f; }

// Without a generator this returns the midpoint 0.5, which makes every loose part's break
// threshold 9.
float nextUnit() {
    elRandomMT* mt = gaDamageServices::randomMT ? gaDamageServices::randomMT() : nullptr;
    return mt ? mt->nextUnit() : 0.5f;
}

// The folder part of a model name (up to its last "/", or "\\"); false without one.
bool folderOf(const char* model, std::string& out) {
    if (!model) return false;
    // A backslash is searched only when no '/' exists, so a mixed path splits at its last '/'.
    const char* slash = std::strrchr(model, '/');
    if (!slash) slash = std::strrchr(model, '\\');
    if (!slash) return false;
    out.assign(model, size_t(slash - model));
    return true;
}

// snprintf returns a negative value on error and the untruncated length otherwise, so output fits
// only when that length is below the buffer size.
bool fits(int n, size_t size) { return n >= 0 && size_t(n) < size; }

bool refused(const char* what, const char* name) {
    // Names the data-name check rejects are logged to stderr, and the caller gives up.
    if (gaLevelServices::isSafeDataName(name)) return false;
    std::fprintf(stderr, "pelmar: destructible %s \"%s\" refused\n", what, name ? name : "");
    return true;
}

}  // namespace

elVec3 gaDamagePartCentre(const std::string& partName) {
    std::string lower = partName;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Because the first match wins, longer keys such as wing_l_tip come before wing_l, which they
    // contain. A name matching no key gets a default-constructed vector.
    for (const CentreKey& k : kCentres)
        if (lower.find(k.key) != std::string::npos) return elVec3(k.x, k.y, k.z);
    return elVec3();
}

bool gaDamageCollisionModel(const char* model, char* out, size_t size) {
    if (refused("model", model)) return false;
    std::string folder;
    // Without a folder the collision model is the bare "collision" (never "/collision").
    if (!folderOf(model, folder)) return fits(std::snprintf(out, size, "collision"), size);
    return fits(std::snprintf(out, size, "%s/collision", folder.c_str()), size);
}

bool gaDamageAnchorModel(const char* model, char* out, size_t size) {
    if (refused("model", model)) return false;
    std::string folder;
    // Unlike the collision model, anchors need a folder: a bare model name has no nodes model.
    if (!folderOf(model, folder)) return false;
    return fits(std::snprintf(out, size, "%s/nodes", folder.c_str()), size);
}

bool gaDamageBoneCollisionFile(const char* model, const std::string& boneName, char* out, size_t size, char* resource,
                               size_t resourceSize) {
    // The last 11 characters, the length of "_damageBone", are stripped. For example, model
    // "props/crate" with bone "lid_damageBone" gives resource "props/lid_col" and file
    // "graphics/props/lid_col.bullet". Bone names shorter than 11 are refused.
    if (refused("model", model) || boneName.size() < 11) return false;
    const std::string base = boneName.substr(0, boneName.size() - 11);
    if (refused("bone", base.c_str())) return false;
    std::string folder;
    const bool hasFolder = folderOf(model, folder);
    const std::string prefix = hasFolder ? folder + "/" : std::string();
    return fits(std::snprintf(resource, resourceSize, "%s%s_col", prefix.c_str(), base.c_str()), resourceSize) &&
           fits(std::snprintf(out, size, "graphics/%s.bullet", resource), size);
}

// Takes the body out of the physics world before the body itself is destroyed.
gaDamagePart::~gaDamagePart() { leaveWorld(); }

// A part counts as in the world only if it has a body, that body has a rigid body, and the body's
// own in-world flag is set.
bool gaDamagePart::bodyInWorld() const { return body && body->rigidBody() && body->isInWorld(); }

void gaDamagePart::leaveWorld() {
    if (!bodyInWorld()) return;
    if (elPhysWorld* world = elPhysWorld::instance()) world->removeBody(body.get());
}

gaDamageNode::gaDamageNode(gaDamageObj* o, elVisual3d* v, bool isSuspended)
    : owner(o), visual(v), suspended(isSuspended ? 1 : 0) {
    // Without a valid model the node has no skeleton and no anchors, though bindNodes can still
    // create parts.
    const char* model = visual && visual->model.isValid() ? visual->model.c_str() : nullptr;
    if (model) {
        setUpSkeletal(model);
        readAnchors(model);
    }
}

gaDamageNode::~gaDamageNode() {
    // skeletal goes first, so its destructor removes the bone collision bodies before the parts
    // are cleared.
    skeletal.reset();
    parts.clear();
}

void gaDamageNode::setUpSkeletal(const char* model) {
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    if (!gd || refused("model", model)) return;
    char animName[128];
    // The animation name is the model name plus "_damage"; a name that does not fit 128 bytes is
    // logged and skipped.
    if (!fits(std::snprintf(animName, sizeof animName, "%s_damage", model), sizeof animName)) {
        std::fprintf(stderr, "pelmar: destructible animation name of \"%s\" too long\n", model);
        return;
    }
    const elAnimationResource anim(animName);
    // No damage animation means no skeletal, so bone damage and collision parts are skipped for
    // this model.
    if (!gd->animationFileExists(anim)) return;
    skeletal = std::make_unique<gaDamageSkeletal>();
    if (visual) {
        elSSP<elSkeletal> skeleton(new elSkeletal());
        visual->setSkeletal(skeleton.get());
    }
    vectorfast<elModelNodeEntry> nodes;
    // Bones are recorded in model node order. parentIndex is an index into that list and is
    // remapped in bindNodes.
    gd->getModelNodes(visual->model, nodes);
    skeletal->boneRecords.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        gaDamageBone& bone = skeletal->boneRecords[i];
        bone.name = nodes[i].name ? nodes[i].name : "";
        bone.parentIndex = nodes[i].parent;
        bone.isDamageBone = gaIsDamageBoneName(bone.name) ? 1 : 0;
    }
    int32_t frames = 0;
    float seconds = 0.0f;
    vectorfast<elName> tracks;
    if (gd->getAnimationInfo(anim, frames, seconds, &tracks, true)) {
        // The damaged pose is taken at the animation's final frame at 30 fps: a 2.5 s animation is
        // sampled at frame 75.
        const float frame = std::round(seconds * 30.0f);
        // Only bones with a matching track get a sampled pose; the others keep their default
        // damagedPose.
        for (gaDamageBone& bone : skeletal->boneRecords)
            for (size_t t = 0; t < tracks.size(); ++t)
                if (bone.name == tracks[t].c_str() && gaDamageServices::sampleBonePose)
                    gaDamageServices::sampleBonePose(animName, bone.name.c_str(), frame, bone.damagedPose);
    }
    // Only suspended nodes get per-bone collision bodies.
    if (!suspended) return;
    elFileManager* files = elSingleton<elFileManager>::instance();
    for (gaDamageBone& bone : skeletal->boneRecords) {
        if (!bone.isDamageBone) continue;
        char path[192], resource[160];
        if (!gaDamageBoneCollisionFile(model, bone.name, path, sizeof path, resource, sizeof resource)) continue;
        if (!files || !files->exists(path)) continue;
        auto part = std::make_unique<gaAnimCollidingObj>(nullptr);
        part->owner = owner;
        // Same 11-character strip as gaDamageBoneCollisionFile, so the centre lookup sees names
        // like "lid_col".
        const std::string base = bone.name.substr(0, bone.name.size() - 11);
        part->createCompoundBodyFromFile(elPhysResource(resource), elMatrix43(), 0.0f, elVec3(1, 1, 1),
                                         gaDamagePartCentre(base + "_col"));
        if (btRigidBody* rb = part->rigidBody()) {
            // Kinematic and kept awake: update moves these bodies each frame from the animated
            // bone matrices instead of letting the simulation move them.
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            const int state = rb->getActivationState();
            if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION) rb->forceActivationState(DISABLE_DEACTIVATION);
            if (elPhysWorld* world = elPhysWorld::instance()) world->addBody(part.get(), 2, 253);
            // The part is kept only when a rigid body was made; otherwise it is destroyed at the
            // end of this iteration.
            bone.collisionPart = std::move(part);
        }
    }
}

void gaDamageNode::readAnchors(const char* model) {
    char anchors[160];
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    if (!gd || !gaDamageAnchorModel(model, anchors, sizeof anchors)) return;
    const elModelResource anchorModel(anchors);
    if (!gd->modelFileExists(anchorModel)) return;
    vectorfast<elModelNodeEntry> nodes;
    gd->getModelNodes(anchorModel, nodes);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const std::string name = nodes[i].name ? nodes[i].name : "";
        // A node such as "door_node" becomes an anchor named "door" at that node's transform;
        // nodes without "_node" are ignored.
        const size_t at = name.find("_node");
        if (at == std::string::npos) continue;
        anchorNodes.push_back({nodes[i].transform, name.substr(0, at)});
    }
}

void gaDamageNode::configurePart(gaDamagePart& part, const std::string& prefix, const std::string& name) {
    const Anchor* anchor = nullptr;
    // A prefix match wins over the full name. Each loop keeps its last match, and the full-name
    // search runs only when no anchor carries the prefix.
    for (const Anchor& a : anchorNodes)
        if (a.name == prefix) anchor = &a;
    if (!anchor)
        for (const Anchor& a : anchorNodes)
            if (a.name == name) anchor = &a;
    if (anchor) {
        part.position = anchor->matrix.translation();
        part.bindMatrix = anchor->matrix;
    }
    // Glass and windows get threshold 0 and no physics body. Since update breaks every shattering
    // part on any impact of strength 3 or more, they break on the first such hit wherever it
    // lands.
    if (prefix.find("glass") != std::string::npos || prefix.find("window") != std::string::npos) {
        part.mode = gaDamagePart::kGlass;
        part.breakThreshold = 0.0f;
        part.damageRate = 1.0f;
        part.shatters = 1;
        if (prefix.find("brakelight") != std::string::npos) part.colour = elVec4(1, 0, 0, 1);
        return;
    }
    part.mode = gaDamagePart::kLoose;
    // Loose parts get a threshold of 6–12 and break once damage reaches half of it.
    part.breakThreshold = 6.0f + 6.0f * nextUnit();
    part.damageRate = 1.0f;
    part.body = std::make_unique<gaPhys>(9, name.c_str());
    // bindNodes set inverseBind to the bind matrix before this call, so inverting it here yields
    // the inverse bind.
    part.inverseBind.invert();
    elVec3 lo, hi;
    elMatrix43 ignored;
    if (elGraphicsDevice* gd = elGraphicsDevice::instance()) {
        // Bounds come from the prefix node, falling back to the full node name; if neither is
        // found, lo and hi keep their defaults.
        if (!gd->getModelNodeInfo(visual->model, prefix.c_str(), ignored, lo, hi, false))
            gd->getModelNodeInfo(visual->model, name.c_str(), ignored, lo, hi, false);
    }
    const elMatrix43 rotation = part.inverseBind.rotationOnly();
    auto rotate = [&](const elVec3& v) {
        return rotation.row[0] * v.x + rotation.row[1] * v.y + rotation.row[2] * v.z;
    };
    // Only the rotation of the inverse bind is applied, turning the bounds into the part's own
    // axes.
    lo = rotate(lo);
    hi = rotate(hi);
    elVec3 size(std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y), std::fabs(hi.z - lo.z));
    // A degenerate box still gives the physics library a usable shape.
    for (float* e : {&size.x, &size.y, &size.z})
        if (!(*e >= 0.001f) || !std::isfinite(*e)) *e = 0.001f;
    // The offset points from the box centre back to the origin: lo (0,0,0) and hi (2,1,4) give
    // (−1, −0.5, −2).
    part.centreOffset = (lo + hi) * -0.5f;
    if (!std::isfinite(part.centreOffset.x + part.centreOffset.y + part.centreOffset.z)) part.centreOffset = elVec3();
    part.mass = part.density * size.x * size.y * size.z;
    elVec3 inertia(1, 1, 1);
    // h is the box's horizontal diagonal. Below 1.5, mass and y inertia scale up: h = 0.75 doubles
    // the mass and sets inertia.y to 4.
    const float h = std::sqrt(size.x * size.x + size.z * size.z);
    if (h < 1.5f) {
        part.mass *= 1.5f / h;
        inertia.y = (1.5f / h) * (1.5f / h);
    }
    // Caps the mass at 1e7 before the body is built.
    part.mass = std::min(part.mass, 1.0e7f);
    // Box bodies take half extents, placed at the part's bind matrix.
    part.body->createBoxBody(size * 0.5f, part.bindMatrix, part.mass, inertia, elVec3());
    if (btRigidBody* rb = part.body->rigidBody()) {
        rb->setFriction(part.friction);
        rb->setDamping(0.05f, 0.05f);
    }
}

// Rebuilds nodeTable, parts and nodeDamage from scratch, so parts from an earlier call are dropped
// and leave the world. indices maps a position in the bound list to a model node index; null means
// the identity mapping.
void gaDamageNode::bindNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43* bind,
                             uint32_t count, void*) {
    nodeTable.assign(count, Entry{});
    parts.clear();
    parts.reserve(count);
    nodeDamage.assign(count, 0.0f);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string n = nodes[i].name ? nodes[i].name : "";
        const int32_t k = indices ? indices[i] : int32_t(i);
        if (skeletal)
            for (gaDamageBone& bone : skeletal->boneRecords)
                if (bone.name == n) bone.nodeIndex = k;
        const size_t at = n.find("_damage");
        // A node like "door_damage" that is not a damage bone becomes a part. If a node named
        // "door" exists, the last such node is its intact twin and both nodes point at the one
        // part; otherwise only this node does.
        if (at != std::string::npos && !gaIsDamageBoneName(n)) {
            const std::string prefix = n.substr(0, at);
            int32_t twin = -1;
            for (uint32_t j = 0; j < count; ++j)
                if (nodes[j].name && prefix == nodes[j].name) twin = int32_t(j);
            auto part = std::make_unique<gaDamagePart>();
            const int32_t partIndex = int32_t(parts.size());
            if (twin >= 0) {
                part->damagedNode = k;
                part->intactNode = indices ? indices[twin] : twin;
                nodeTable[i].part = partIndex;
                nodeTable[size_t(twin)].part = partIndex;
            } else {
                nodeTable[i].part = partIndex;
            }
            part->position = bind[i].translation();
            part->bindMatrix = bind[i];
            part->inverseBind = bind[i];
            // inverseBind must hold the bind matrix here, because configurePart inverts it in
            // place.
            configurePart(*part, prefix, n);
            parts.push_back(std::move(part));
        }
        nodeTable[i].node = k;
    }
    // Runs after the parts exist, so each part starts unbroken and out of the physics world.
    reset();
    if (skeletal) {
        auto& bones = skeletal->boneRecords;
        // Sorted by node index; stable_sort keeps equal indices in model order, and unmatched
        // bones at −1 sort first.
        std::stable_sort(bones.begin(), bones.end(),
                         [](const gaDamageBone& a, const gaDamageBone& b) { return a.nodeIndex < b.nodeIndex; });
        for (gaDamageBone& bone : bones) {
            bone.isDamageBone = gaIsDamageBoneName(bone.name) ? 1 : 0;
            bone.children.clear();
        }
        for (gaDamageBone& bone : bones) {
            // A parent outside the bound list becomes a root at −1. Otherwise it is mapped through
            // indices, and the parent bone, found by node index, lists this bone as a child.
            if (bone.parentIndex < 0 || size_t(bone.parentIndex) >= count) {
                bone.parentIndex = -1;
                continue;
            }
            bone.parentIndex = indices ? indices[bone.parentIndex] : bone.parentIndex;
            if (gaDamageBone* parent = skeletal->boneOf(bone.parentIndex)) parent->children.push_back(bone.nodeIndex);
        }
    }
}

void gaDamageNode::setNodeMask(uint8_t* bytes, uint32_t count) {
    // Clears the byte of every node that belongs to no part and leaves part nodes' bytes as the
    // caller set them.
    for (uint32_t i = 0; i < count && i < nodeTable.size(); ++i)
        if (nodeTable[i].part < 0) bytes[i] = 0;
}

void gaDamageNode::raiseNodeDamage(int32_t node, float level) {
    // Damage levels only rise here; out-of-range nodes are ignored.
    if (node >= 0 && size_t(node) < nodeDamage.size() && nodeDamage[size_t(node)] < level) nodeDamage[size_t(node)] = level;
}

bool gaDamageNode::damageBones(const elVec3& l, float a, float b, float amount) {
    if (!skeletal) return false;
    bool rose = false;
    const float a2 = a * a, b2 = b * b;
    for (gaDamageBone& bone : skeletal->boneRecords) {
        // Bones already at full damage are skipped, both here and in the shading loop below.
        if (!bone.isDamageBone || !(bone.damage < 1.0f)) continue;
        const float d2 = elVec3::distanceSquared(bone.modelPosition, l);
        if (!(d2 < b2)) continue;
        const float span = b2 - a2;
        // Gain falls linearly on squared distance, from 0.5 at radius a to 0 at radius b, grows
        // past 0.5 inside a and is capped at 1. With a = 1 and b = 3, a bone 2 away gains 0.5 · (1
        // − 3/8) ≈ 0.31.
        const float gain = std::clamp(0.5f * (1.0f - (span > 0.0f ? (d2 - a2) / span : 0.0f)), 0.0f, 1.0f);
        const float before = bone.damage;
        bone.damage = std::clamp(bone.damage + gain, 0.0f, 1.0f);
        if (bone.damage > before) rose = true;
    }
    for (gaDamageBone& bone : skeletal->boneRecords) {
        if (!bone.isDamageBone || !(bone.damage < 1.0f)) continue;
        // Shade reaches full at damage 0.4 (2.5 × 0.4 = 1) and is copied into the bone node's
        // damage level.
        bone.shade = std::min(2.5f * bone.damage, 1.0f);
        if (bone.nodeIndex >= 0 && size_t(bone.nodeIndex) < nodeDamage.size()) nodeDamage[size_t(bone.nodeIndex)] = bone.shade;
    }
    // Only a rise records the impact, so hits on fully damaged bones start no break pass in
    // update.
    if (!rose) return false;
    impactStrength = amount;
    impactPoint = l;
    return true;
}

void gaDamageNode::breakPart(int32_t index) {
    if (index < 0 || size_t(index) >= parts.size()) return;
    gaDamagePart& part = *parts[size_t(index)];
    // Sounds, effects and brokenCount happen only on the first break; later calls still mark the
    // part broken and relaunch a loose body.
    if (!part.broken) {
        // Without the game's random word, this local seed is used and advanced, so effects still
        // vary from break to break.
        static uint32_t fallbackWord = 0x13579BDu;
        uint32_t* game = gaDamageServices::randomWord ? gaDamageServices::randomWord() : nullptr;
        uint32_t& word = game ? *game : fallbackWord;
        const elMatrix43 T = visual ? visual->transform : elMatrix43();
        // Glass plays sound entry 6 at the model origin with a pitch in −1..1 and bursts. Other
        // parts play one of entries 0–5 at the impact point taken into world space, and throw
        // sparks.
        if (part.shatters) {
            const float pitch = elRandom::nextRange(word, -1.0f, 1.0f);
            if (gaDamageServices::playDrivingSound) gaDamageServices::playDrivingSound(6, T.translation(), pitch, true);
            glassBurst(part, word);
        } else {
            const uint32_t entry = (elRandom::advance(word) & 0x7FFFFFFFu) % 6u;
            const float u = elRandom::unitOf(elRandom::advance(word));
            elMatrix43 at;
            at.row[3] = impactPoint;
            at = T * at;
            if (gaDamageServices::playDrivingSound)
                gaDamageServices::playDrivingSound(int32_t(entry), at.translation(), 2.0f * u - 1.0f, false);
            impactSparks(part.position);
        }
        ++brokenCount;
    }
    part.broken = 1;
    if (part.mode == gaDamagePart::kLoose && part.body) {
        // The launch direction is impactPoint itself, normalised as a direction from the model
        // origin and scaled by impactStrength.
        elVec3 dir = impactPoint;
        if (dir.lengthSquared() <= 0.0f)
            dir = elVec3(0, 0, 1);
        else
            dir.normalise();
        launch(part, dir * impactStrength);
    }
}

void gaDamageNode::glassBurst(const gaDamagePart& part, uint32_t& word) {
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    // Suspended nodes take their frame from the first vehicle's body, others from the owning
    // object; without a reference or a level environment nothing is emitted.
    gaPhys* reference = suspended ? (gaDamageServices::firstVehicleBody ? gaDamageServices::firstVehicleBody() : nullptr)
                                  : owner;
    if (!env || !reference) return;
    elMatrix43 at;
    at.row[3] = part.position;
    at = reference->m_transform * at;
    const elVec3 origin = reference->m_transform.translation();
    elVec3 direction = at.translation() - origin;
    direction = direction.lengthSquared() > 1e-12f ? direction.normalised() : elVec3(0.0f, 0.0f, 1.0f);
    elVec3 base;
    // Shards inherit the reference body's linear velocity, plus a push outward from its origin.
    if (const btRigidBody* rb = reference->rigidBody()) {
        const btVector3& v = rb->getLinearVelocity();
        base = elVec3(v.x(), v.y(), v.z());
    }
    gaParticleEmit e;
    e.position = at.translation();
    e.velocity = base + direction * impactStrength;
    // Shards stop 2 units below the reference origin.
    e.floorHeight = origin.y - 2.0f;
    e.values[0] = 0.25f + 0.2f * elRandom::unitOf(elRandom::advance(word));
    e.values[1] = 0.25f + 0.2f * elRandom::unitOf(elRandom::advance(word));
    e.values[2] = 9.0f;
    e.values[3] = 0.5f;
    // 175 to 225 shards; the same burst is emitted twice.
    e.count = 175 + int32_t((elRandom::advance(word) & 0x7FFFFFFFu) % 51u);
    e.colour = part.colour;
    env->emitGlass(e);
    env->emitGlass(e);
}

void gaDamageNode::impactSparks(const elVec3& modelPoint) {
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    gaPhys* vehicle = gaDamageServices::firstVehicleBody ? gaDamageServices::firstVehicleBody() : nullptr;
    // Sparks are placed in the first vehicle's frame, whether or not the node is suspended.
    if (!env || !vehicle) return;
    elMatrix43 at;
    at.row[3] = modelPoint;
    at = vehicle->m_transform * at;
    const elVec3 p = at.translation();
    elVec3 direction = p - vehicle->m_transform.translation();
    direction = direction.lengthSquared() > 1e-12f ? direction.normalised() : elVec3(0.0f, 0.0f, 1.0f);
    const elVec3 base = direction * impactStrength;
    const float speed = 2.0f * impactStrength;
    const elVec4 white(1.0f, 1.0f, 1.0f, 1.0f);
    const float parts[2] = {vehicle->m_contactNormalW, 1.0f};
    env->spawnPartsParticles(p, base, speed, white, parts);
    const float damage[2] = {6.0f, 1.0f};
    env->spawnDamageParticles(p, base, speed, white, 1.0f, false, damage);
    env->spawnDamageParticles(p, base, speed, white, 1.0f, false, damage);
}

void gaDamageNode::launch(gaDamagePart& part, const elVec3& v) {
    elPhysWorld* world = elPhysWorld::instance();
    if (!world || !part.body || !part.body->rigidBody()) return;
    // The body is added to the world on its first launch and reused afterwards.
    if (!part.bodyInWorld()) world->addBody(part.body.get(), 64, 0x7fff);
    btRigidBody* rb = part.body->rigidBody();
    rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // The body starts at the part's bind pose taken into world space by the visual transform, so
    // it leaves from where the node was drawn.
    const elMatrix43 frame = visual ? visual->transform * part.bindMatrix : part.bindMatrix;
    part.body->resetTransform(frame);
    part.body->setLinearVelocity(v);
    part.body->applyForce(v * part.mass, part.centreOffset);
    // The fade restarts: 5 s of delay once the body wants to sleep, then a 1 s fade.
    part.fade = 1.0f;
    part.mode = gaDamagePart::kLoose;
    part.fadeDelay = 5.0f;
}

void gaDamageNode::updateLoose(gaDamagePart& part, float dt) {
    if (!part.bodyInWorld()) return;
    elMatrix43 body = part.body->m_transform;
    // The body frame is shifted by centreOffset along its own axes, then times inverseBind, so the
    // render node follows the physics box.
    body.row[3] = body.row[3] + body.row[0] * part.centreOffset.x + body.row[1] * part.centreOffset.y +
                  body.row[2] * part.centreOffset.z;
    part.worldMatrix = body * part.inverseBind;
    btRigidBody* rb = part.body->rigidBody();
    // While m_secondFlag is found set each frame, touchTime builds up and friction drops to 0 past
    // 0.5 s. A frame without the flag restores part.friction and clears touchTime.
    if (part.body->m_secondFlag) {
        part.touchTime += dt;
        part.body->m_secondFlag = false;
        if (part.touchTime > 0.5f) rb->setFriction(0.0f);
    } else if (part.touchTime > 0.0f) {
        rb->setFriction(part.friction);
        part.touchTime = 0.0f;
    }
    if (rb->getActivationState() == WANTS_DEACTIVATION) {
        if (part.fadeDelay > 0.0f) {
            part.fadeDelay -= dt;
        } else {
            part.fade = std::max(part.fade - dt, 0.0f);
            part.alpha = part.fade;
            // Fully faded parts leave the physics world; updateLoose then returns early for them.
            if (part.fade <= 0.0f) part.leaveWorld();
        }
    }
}

void gaDamageNode::update() {
    // Only impacts of strength 3 or more act. Parts within 2.25 units (5.0625 squared) of
    // impactPoint gain 0.5 · damageRate · (strength − 3)/17, capped at breakThreshold, so strength
    // 20 adds 0.5 at rate 1.
    if (impactStrength >= 3.0f) {
        for (size_t i = 0; i < parts.size(); ++i) {
            gaDamagePart& part = *parts[i];
            if (!(elVec3::distanceSquared(part.position, impactPoint) < 5.0625f)) continue;
            if (part.breakThreshold > 0.0f && part.damage < part.breakThreshold)
                part.damage = std::min(part.breakThreshold,
                                       part.damage + part.damageRate * 0.5f *
                                                         std::clamp((impactStrength - 3.0f) / 17.0f, 0.0f, 1.0f));
            if (!part.broken) {
                // Damage progress as a 0..1 fraction, fed to both twin nodes; shattering parts
                // with threshold 0 show as fully damaged.
                const float v = part.breakThreshold > 0.0f ? std::min(part.damage / part.breakThreshold, 1.0f) : 1.0f;
                raiseNodeDamage(part.damagedNode, v);
                raiseNodeDamage(part.intactNode, v);
                if (part.damage >= part.breakThreshold * 0.5f) breakPart(int32_t(i));
            }
        }
        for (size_t i = 0; i < parts.size(); ++i)
            if (parts[i]->shatters) breakPart(int32_t(i));
        impactStrength = 0.0f;
    }
    if (suspended && skeletal && visual)
        for (gaDamageBone& bone : skeletal->boneRecords)
            if (bone.collisionPart) bone.collisionPart->storeTransform(visual->transform * bone.modelMatrix);
    if (brokenCount > 0) {
        const float dt = frameSeconds();
        for (auto& part : parts)
            if (part->broken && part->mode == gaDamagePart::kLoose) updateLoose(*part, dt);
    }
}

void gaDamageNode::updateNodes(int32_t pass, elMatrix43* matrices, uint8_t* alpha, uint32_t count) {
    // Every node starts opaque. A part without a twin uses its fade alpha; a twin pair hides the
    // damaged node until the part breaks and the intact node after.
    std::fill(alpha, alpha + count, uint8_t(255));
    const elMatrix43 t = visual ? visual->transform : elMatrix43();
    elMatrix43 inverse = t;
    inverse.invert();
    for (uint32_t i = 0; i < count && i < nodeTable.size(); ++i) {
        const int32_t p = nodeTable[i].part;
        if (p < 0 || size_t(p) >= parts.size()) continue;
        gaDamagePart& part = *parts[size_t(p)];
        if (part.damagedNode < 0) {
            if (part.alpha != 1.0f) alpha[i] = uint8_t(std::clamp(part.alpha, 0.0f, 1.0f) * 255.99f);
        } else {
            const int32_t hide = part.broken ? part.intactNode : part.damagedNode;
            if (hide >= 0 && uint32_t(hide) < count) alpha[hide] = 0;
        }
        if (!matrices) continue;
        elMatrix43& m = matrices[i];
        // Passes 2 and 3 convert from and back to 3×4 form. Passes 1 and 3 work in world space by
        // pre-multiplying with the visual transform and undoing that afterwards.
        if (pass == 2 || pass == 3) m.fromMatrix34();
        if (pass == 1 || pass == 3) m = t * m;
        // A launched loose part replaces the node matrix with its physics-driven one; an unbroken
        // part records the current matrix instead.
        if (part.broken && part.mode == gaDamagePart::kLoose && part.body)
            m = part.worldMatrix;
        else if (!part.broken)
            part.worldMatrix = m;
        if (pass == 1 || pass == 3) m = inverse * m;
        if (pass == 2 || pass == 3) m.toMatrix34();
    }
}

void gaDamageNode::reset() {
    if (skeletal)
        for (gaDamageBone& bone : skeletal->boneRecords) {
            bone.damage = 0.0f;
            bone.shade = 0.0f;
        }
    std::fill(nodeDamage.begin(), nodeDamage.end(), 0.0f);
    for (auto& part : parts) {
        part->broken = 0;
        part->touchTime = 0.0f;
        part->damage = 0.0f;
        part->fade = 1.0f;
        part->fadeDelay = 5.0f;
        part->alpha = 1.0f;
        // Launched bodies are pulled out of physics so the part draws at its bound node again.
        part->leaveWorld();
    }
    brokenCount = 0;
    impactStrength = 0.0f;
    impactPoint = elVec3();
}

bool gaDamageNode::ownsCollisionPart(const elPhysBody* body) const {
    // Tells whether a body is one of this node's bone collision parts; null bodies and nodes
    // without a skeleton never match.
    if (!skeletal || !body) return false;
    for (const gaDamageBone& bone : skeletal->boneRecords)
        if (bone.collisionPart.get() == body) return true;
    return false;
}
