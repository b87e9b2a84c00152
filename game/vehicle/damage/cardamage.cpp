// Car damage: hits and damage levels turned into piece damage, bone damage,
// the player's health, smash points, a screen effect and pad rumble; the
// per-frame damage update (tint, smoke and fire flags, gear wobble) and the
// damage-bone set with its two blender hooks.
#include <algorithm>
#include <cmath>

#include "engine/core/math/mathfn.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/visual/visual3d.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/damage/carskeletal.h"

namespace {

// NaN and infinities become the fallback.
float finiteOr(float x, float fallback) { return std::isfinite(x) ? x : fallback; }

// A full pad rumble for a local player's own pad.
void rumbleOwner(const gaCarOwner* player) {
    // Only a local player's pad rumbles, and only pads 0 to 3.
    if (!player || !player->isLocal()) return;
    const int32_t pad = player->viewIndex();
    if (pad < 0 || pad > 3) return;
    if (elInputManager* input = elInputManager::instance())
        if (elInputDevice* device = input->getDevice(pad)) device->rumble();
}

void setNodeDamage(elVisualShader* shader, int32_t node, float value) {
    // A null shader or a node outside nodeDamage drops the write.
    if (shader && node >= 0 && static_cast<size_t>(node) < shader->nodeDamage.size())
        shader->nodeDamage[static_cast<size_t>(node)] = value;
}

}  // namespace

// --- the car's two entry points ---

void gaCar::applyCollisionDamage(float strength, const elVec3& worldPoint) {
    if (!std::isfinite(strength)) return;
    const bool crashed = player && player->isCrashed();
    // A crashed player takes hits from 0.01, anyone else from 0.25; weaker hits return before
    // scoring, damage, health and rumble.
    const float threshold = crashed ? 0.01f : 0.25f;
    if (strength < threshold) return;
    // An unset hook counts as no destructibles.
    const bool destructibles = gaCarDamageServices::destructiblesPresent && gaCarDamageServices::destructiblesPresent();
    if (destructibles && gaCarDamageServices::smashPoints) {
        const uint32_t points = gaCarDamageServices::smashPoints(strength);
        if (points != 0 && gaCarDamageServices::scoreSmash)
            gaCarDamageServices::scoreSmash(points, player ? player->playerIndex() : 0);
    }
    // Scoring used the unscaled strength; after it, strength is ×4 with destructibles, otherwise
    // ×1000 for a crashed player, so a crashed player's 0.02 becomes 20.
    if (destructibles)
        strength *= 4.0f;
    else if (crashed)
        strength *= 1000.0f;
    // The hit point is moved into car space; if the general inverse fails, the rigid inverse of
    // the transform is used instead.
    elMatrix43 inverse = transform;
    if (!inverse.invert()) {
        inverse = transform;
        inverse.invertRigid();
    }
    elMatrix43 at;
    at.row[3] = worldPoint;
    inverse.applyTo(at);
    const elVec3 local = at.row[3];
    // t is where the strength lies between the threshold and 20, capped at 1; threshold 0.25 and
    // strength 10.125 give 0.5, so bones take up to 0.5 within a squared radius of 1.25.
    const float t = std::min((strength - threshold) / (20.0f - threshold), 1.0f);
    for (gaCarNode* nodes : lodNodes) {
        if (!nodes) continue;
        nodes->impactStrength = strength;
        nodes->impactPoint = local;
        nodes->applyImpactToSkeleton(local, t, t * 2.5f, 1.0f);
    }
    // Only a local player's own view gets the screen effect (a remote player's view index is 12).
    const bool localView = player && player->isLocal() && badgeView >= 0 && badgeView <= 11;
    // The hit must exceed 1.25 and the hold must be above 0.8; the effect's size maps 0.25..20
    // onto 0..1, and zeroing the hold blocks the next effect until it rises above 0.8 again.
    if (strength > 1.25f && screenHitHold > 0.8f && localView) {
        const float s = clampFloat((strength - 0.25f) / 19.75f, 0.0f, 1.0f);
        if (gaCarDamageServices::collisionScreenEffect) gaCarDamageServices::collisionScreenEffect(badgeView, s);
        screenHitHold = 0.0f;
    }
    // Health follows the bones; without a damage skeleton there are none to follow.
    if (bodyNodes && bodyNodes->skeleton && player) {
        const float maxHealth = player->maxHealth();
        // Health is the maximum times one minus the mean bone damage, so a mean of 0.3 leaves 70
        // percent.
        player->setHealth(maxHealth * clampFloat(1.0f - bodyNodes->getAverageBoneDamage(), 0.0f, 1.0f));
    }
    // Rumbles unless the hook exists and refuses.
    if (!gaCarDamageServices::rumbleAllowed || gaCarDamageServices::rumbleAllowed()) rumbleOwner(player);
}

void gaCar::applyDamageLevel(float fraction, bool add) {
    // A non-finite level counts as 0.
    fraction = finiteOr(fraction, 0.0f);
    for (gaCarNode* nodes : lodNodes)
        if (nodes) nodes->setDamageLevel(fraction, add);
    if (player) {
        // A negative maximum is treated as 0, and health stays within 0..maximum.
        const float maxHealth = std::max(player->maxHealth(), 0.0f);
        player->setHealth(clampFloat(maxHealth * clampFloat(1.0f - fraction, 0.0f, 1.0f), 0.0f, maxHealth));
    }
    // Unlike collisions, a damage level always rumbles a local player's pad.
    rumbleOwner(player);
}

// --- the node tree's damage ---

void gaCarNode::updateDamage() {
    if (!player) return;
    const float maxHealth = player->maxHealth();
    const float health = player->health();
    // At full health nothing is recomputed, so an earlier frame's tint and smoke or fire flags
    // stay as they were.
    if (health == maxHealth) return;
    applyImpactToPieces(6.25f);
    // A maximum of 0 or less (or a non-finite health) counts as no damage.
    float f = maxHealth > 0.0f ? (maxHealth - health) / maxHealth : 0.0f;
    f = finiteOr(f, 0.0f);
    // h reaches 1 at 85 percent damage; the tint runs from 255 down to 56, e.g. f = 0.425 gives h
    // = 0.5 and trunc(155.5) = 155.
    const float h = std::min(f / 0.85f, 1.0f);
    const uint32_t tint = static_cast<uint32_t>(clampFloat(std::trunc(255.0f - 199.0f * h), 0.0f, 255.0f));
    // The node damage weight is 0 up to 10 percent damage and reaches 1 at 75 percent.
    const float w = clampFloat((f - 0.1f) / 0.65f, 0.0f, 1.0f);
    if (elVisualShader* m = bodyVisual ? bodyVisual->getShader().get() : nullptr) {
        // Only without a skeleton: every node gets w × 0.25, and each loose piece's damaged node
        // gets 0.75 more.
        if (!m->nodeDamage.empty() && !skeleton) {
            std::fill(m->nodeDamage.begin(), m->nodeDamage.end(), w * 0.25f);
            for (const DamagePiece& p : damagePieces)
                if (p.loose && p.damagedNode >= 0 && static_cast<size_t>(p.damagedNode) < m->nodeDamage.size())
                    m->nodeDamage[static_cast<size_t>(p.damagedNode)] += 0.75f;
        }
        // The grey level fills the three high bytes and 0xFF the low one, so 155 gives 0x9B9B9BFF.
        m->bodyColour = tint * 0x01010100u + 0xFFu;
    }
    // Both flags clear each update; smoke needs 75 percent damage, damage effects on and a LOD
    // request of 0 or 1, and fire additionally needs 90 percent.
    showSmoke = showFire = 0;
    const int32_t lod = car ? car->lodRequest : 0;
    if (f >= 0.75f && player->damageEffectsOn() && (lod == 0 || lod == 1)) {
        showSmoke = 1;
        if (f >= 0.9f) showFire = 1;
    }
    // Without a car the gear reads as unchanged; an upshift into gear 3 or higher starts a 0.18 s
    // wobble, while a downshift only records the gear.
    const int32_t gear = car ? car->gear : lastGear;
    if (gear != lastGear) {
        if (gear > lastGear && gear >= 3) wobbleTimer = 0.18f;
        lastGear = gear;
    }
}

void gaCarNode::setDamageLevel(float x, bool add) {
    x = clampFloat(finiteOr(x, 0.0f), 0.0f, 1.0f);
    // Kept as the single-precision product: only exactly 50 or 90 loosens.
    const int32_t k = static_cast<int32_t>(x * 100.0f);
    elVisualShader* shader = bodyVisual ? bodyVisual->getShader().get() : nullptr;
    for (size_t i = 0; i < damagePieces.size(); ++i) {
        DamagePiece& p = damagePieces[i];
        // Each piece's damage is its maximum times the level.
        p.damage = p.maxDamage * x;
        if (k == 50 || k == 90) loosenPiece(static_cast<int32_t>(i));
        // Without a skeleton the shader's nodes take the raw level.
        if (!skeleton) {
            setNodeDamage(shader, damagePieces[i].node, x);
            setNodeDamage(shader, damagePieces[i].damagedNode, x);
        }
    }
    if (!skeleton) return;
    for (gaCarDamageBone& b : skeleton->bones) {
        // Adding sums the level onto each bone, clamped to 0..1, while replacing sets it outright;
        // display is 2.5 × damage capped at 1, so 0.3 shows as 0.75.
        const float damage = add ? clampFloat(b.damage + x, 0.0f, 1.0f) : x;
        const float display = std::min(damage * 2.5f, 1.0f);
        if (damage != b.damage) b.damageChanged = 1.0f;
        if (display != b.display) b.displayChanged = 1.0f;
        b.damage = damage;
        b.display = display;
        // Only damage bones or bones with a parent write to the shader.
        if (shader && (b.isDamageBone || b.parent != -1)) setNodeDamage(shader, b.node, b.display);
    }
    // The impact is recorded as 8 × level at the car's origin.
    impactStrength = 8.0f * x;
    impactPoint = elVec3();
}

void gaCarNode::applyImpactToSkeleton(const elVec3& point, float a, float r2, float cap) {
    // No skeleton or a non-finite amount or radius does nothing, not even particles.
    if (!skeleton || !std::isfinite(a) || !std::isfinite(r2)) return;
    std::vector<gaCarDamageBone>& bones = skeleton->bones;
    elVisualShader* shader = bodyVisual ? bodyVisual->getShader().get() : nullptr;
    for (size_t i : skeleton->parents) {
        // Parent records are zeroed because the walk below rebuilds them as sums of their
        // descendants.
        bones[i].damage = bones[i].display = 0.0f;
        bones[i].contributions = 0;
    }
    for (gaCarDamageBone& b : bones) {
        if (!b.isDamageBone) continue;
        // A bone already at 1 takes no new damage and its display is not refreshed, but it still
        // adds to its ancestors.
        if (b.damage < 1.0f) {
            const float d2 = elVec3::distanceSquared(point, b.worldPosition);
            if (d2 < r2) {
                // Falloff v = a × (1 − d²/r²); a 0.5, r² 1.25 and d² 0.25 give 0.4; a hit under
                // 0.25 only adds to a bone still below 0.4, and the result is clamped to 0..cap.
                const float v = a * (1.0f - d2 / r2);
                float damage = b.damage;
                if (v >= 0.25f || damage < 0.4f) damage += v;
                damage = clampFloat(damage, 0.0f, cap);
                if (damage != b.damage) b.damageChanged = 1.0f;
                b.damage = damage;
            }
            // Display is 1.5 × damage here, capped at 1.
            const float display = std::min(b.damage * 1.5f, 1.0f);
            if (display != b.display) b.displayChanged = 1.0f;
            b.display = display;
            if (b.node >= 0) setNodeDamage(shader, b.node, b.display);
        }
        // Ancestors sum their children; the walk stops after the record count.
        int32_t parentNode = b.parent;
        for (size_t steps = 0; parentNode >= 0 && steps < bones.size(); ++steps) {
            gaCarDamageBone* up = skeleton->recordOfNode(parentNode);
            if (!up || up == &b) break;
            up->damage += b.damage;
            up->display += b.display;
            up->contributions += 1;
            if (b.damage > 0.0f) up->damageChanged = 1.0f;
            if (b.display > 0.0f) up->displayChanged = 1.0f;
            parentNode = up->parent;
        }
    }
    for (size_t i : skeleton->parents) {
        gaCarDamageBone& b = bones[i];
        // A parent with several contributions ends as their mean; one contribution keeps it as is.
        if (b.contributions > 1) {
            b.damage /= static_cast<float>(b.contributions);
            b.display /= static_cast<float>(b.contributions);
        }
        setNodeDamage(shader, b.node, b.display);
    }
    // Only a hit above 0.1 spawns particles.
    if (a > 0.1f) spawnImpactParticles();
}

// The mean runs over damage bones only, and is 0 when there are none.
float gaCarNode::getAverageBoneDamage() const {
    if (!skeleton) return 0.0f;
    float sum = 0.0f;
    int32_t count = 0;
    for (const gaCarDamageBone& b : skeleton->bones)
        if (b.isDamageBone) {
            sum += b.damage;
            ++count;
        }
    return count ? sum / static_cast<float>(count) : 0.0f;
}

void gaCarNode::bindDamageSkeleton(const int32_t* nodeIndices, uint32_t count) {
    if (!skeleton) return;
    std::vector<gaCarDamageBone>& bones = skeleton->bones;
    // Parents are model node positions until now: turn them into drawn-model nodes first,
    // as sorting moves the records.
    for (gaCarDamageBone& b : bones) {
        // The flag is only ever cleared here: a name without "damageBone" stops being a damage
        // bone.
        if (b.name.find("damageBone") == std::string::npos) b.isDamageBone = 0;
        // A parent out of range has none.
        const int32_t mp = b.modelParent;
        // A model parent inside 0..count is mapped through nodeIndices when given, otherwise kept
        // as is.
        b.parent = mp >= 0 && static_cast<uint32_t>(mp) < count ? (nodeIndices ? nodeIndices[mp] : mp) : -1;
    }
    // Stable, so records sharing a node keep their order, and the lookup then maps each node to
    // the first of them.
    std::stable_sort(bones.begin(), bones.end(),
                     [](const gaCarDamageBone& x, const gaCarDamageBone& y) { return x.node < y.node; });
    skeleton->bound = 1;
    // Built after the sort, because the lookup stores record positions.
    skeleton->buildLookup();
    for (gaCarDamageBone& b : bones) b.children.clear();
    // Parents lists the positions of records with children; applyImpactToSkeleton zeroes and
    // averages exactly these.
    skeleton->parents.clear();
    for (gaCarDamageBone& b : bones) {
        if (b.parent < 0) continue;
        // The record whose node is the parent's node, not the record at that position.
        if (gaCarDamageBone* up = skeleton->recordOfNode(b.parent))
            if (up != &b && b.node >= 0) up->children.push_back(b.node);
    }
    for (size_t i = 0; i < bones.size(); ++i)
        if (!bones[i].children.empty()) skeleton->parents.push_back(i);
}

void gaCarNode::resetSkeletonDamage() {
    if (!skeleton) return;
    for (gaCarDamageBone& b : skeleton->bones) b.damage = b.display = 0.0f;
}

// --- the blender's hooks ---

gaCarDamageBone* gaCarSkeletal::recordOfNode(int32_t node) {
    // A negative, out-of-range or unmapped node gives null.
    if (node < 0 || static_cast<size_t>(node) >= lookup.size()) return nullptr;
    const int32_t at = lookup[static_cast<size_t>(node)];
    return at >= 0 ? &bones[static_cast<size_t>(at)] : nullptr;
}

void gaCarSkeletal::buildLookup() {
    int32_t highest = -1;
    for (const gaCarDamageBone& b : bones) highest = std::max(highest, b.node);
    // The table has highest + 1 entries, all −1 at first; without bones it is empty.
    lookup.assign(static_cast<size_t>(highest + 1), -1);
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].node >= 0 && lookup[static_cast<size_t>(bones[i].node)] < 0)
            lookup[static_cast<size_t>(bones[i].node)] = static_cast<int32_t>(i);
}

bool gaCarSkeletal::adjustWorldBone(const elModelNodeRecord*, int32_t boneIndex, elMatrix43& matrix) {
    gaCarDamageBone* b = recordOfNode(boneIndex);
    // Only reads the matrix, keeping each damage bone's world translation for the distance test in
    // applyImpactToSkeleton.
    if (b && b->isDamageBone) b->worldPosition = matrix.row[3];
    return false;
}

void gaCarSkeletal::adjustWorldBones(const elModelNodeRecord*, elMatrix43* matrices, uint32_t count) {
    for (uint32_t j = 0; j < count; ++j) {
        // Each matrix index is taken as a node number.
        gaCarDamageBone* b = recordOfNode(int32_t(j));
        if (b && b->isDamageBone) b->worldPosition = matrices[j].row[3];
    }
}

bool gaCarSkeletal::bendTowardDamage(int32_t boneIndex, elMatrix43& matrix) {
    gaCarDamageBone* b = recordOfNode(boneIndex);
    // Only damage bones and bones with children bend.
    if (!b || !(b->isDamageBone || !b->children.empty())) return false;
    if (b->poseDirty) {
        b->poseDirty = 0;
        // Computed once per dirty pose: an offset exists only if the damaged pose's translation is
        // longer than 0.01.
        b->hasOffset = b->damagedPose.row[3].length() > 0.01f ? 1 : 0;
    }
    if (!b->hasOffset || !(b->damage > 0.0f)) return false;
    // Each row moves toward the damaged pose by the bone's damage, so 0.5 goes halfway.
    for (int r = 2; r >= 0; --r) matrix.row[r] = elVec3::lerp(matrix.row[r], b->damagedPose.row[r], b->damage);
    matrix.row[3] = elVec3::lerp(matrix.row[3], b->damagedPose.row[3], b->damage);
    return true;
}

bool gaCarSkeletal::adjustLocalBone(const elModelNodeRecord*, int32_t boneIndex, elMatrix43& matrix) {
    if (!bendTowardDamage(boneIndex, matrix)) return false;
    // A blend of two rotations is generally no longer orthonormal, so the result is repaired.
    matrix.orthonormalise();
    return true;
}

void gaCarSkeletal::adjustLocalBones(const elModelNodeRecord*, elMatrix43* matrices, uint32_t count) {
    // Each bone's result depends on its own matrix and record alone, so the
    // orthonormalising can wait for four bent bones and run on them together.
    elMatrix43* bent[4];
    uint32_t waiting = 0;
    for (uint32_t j = 0; j < count; ++j) {
        if (!bendTowardDamage(int32_t(j), matrices[j])) continue;
        bent[waiting++] = &matrices[j];
        if (waiting == 4) {
            elMatrix43::orthonormaliseFour(bent);
            waiting = 0;
        }
    }
    // Fewer than four left over are orthonormalised one by one.
    for (uint32_t i = 0; i < waiting; ++i) bent[i]->orthonormalise();
}
