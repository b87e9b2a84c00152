/*
 * Owns the table of prop records and every registered prop, and drives them each frame. update
 * first runs the active list, dropping props whose update returns false. It then lets every prop
 * track players and test the scoring planes, and steps the animated damage trees before a bounded,
 * round-robin kinematic pass over them. Props join the active list through activate, from impacts,
 * blasts and pending explosions. blast pushes props in reach with delays graded by distance.
 * resetForRace empties the lists and resets each prop.
 */
#include "game/props/propmanager.h"

#include <algorithm>

#include "engine/core/math/random.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "game/level/levelenvironment.h"
#include "game/props/propbase.h"
#include "game/props/propnodes.h"
#include "game/props/propservices.h"

gaPropManager::gaPropManager() {
    active.reserve(kActiveReserve);
    animatedTrees.reserve(kTreeReserve);
    farPieces.reserve(kTreeReserve);
    loadConfig();
}

// Every registered prop is deleted here, so registerProp hands ownership to the manager.
gaPropManager::~gaPropManager() {
    // A prop's destructor may still reach the manager (its lists are emptied first).
    std::vector<gaPropBase*> owned;
    owned.swap(props);
    active.clear();
    animatedTrees.clear();
    for (gaPropBase* prop : owned) delete prop;
}

void gaPropManager::loadConfig() {
    elPhysWorld* world = elPhysWorld::instance();
    // Without a physics world, gravity is taken as -9.81, so the records' default Gravity becomes
    // 9.81.
    const float gravityY = world ? world->getGravity().y : -9.81f;
    gaLoadPropTable(configScript, gravityY, configs);
}

// A linear search by name; a null name or no match gives null.
gaPropConfig* gaPropManager::findPropConfig(const char* name) {
    if (!name) return nullptr;
    const elName wanted(name);
    for (gaPropConfig& c : configs)
        if (c.name == wanted) {
            ++c.useCount;
            return &c;
        }
    return nullptr;
}

// A null or already registered prop is refused with false, so no prop is deleted twice.
bool gaPropManager::registerProp(gaPropBase* prop) {
    if (!prop || std::find(props.begin(), props.end(), prop) != props.end()) return false;
    props.push_back(prop);
    return true;
}

void gaPropManager::activate(gaPropBase* prop) {
    // A prop's own active byte is rewritten by its update, so it can ask to be
    // activated while it is still listed: a pending explosion of a culled prop
    // asks on each visit, and adding it again made the running pass endless.
    if (prop && std::find(active.begin(), active.end(), prop) == active.end()) active.push_back(prop);
}

void gaPropManager::resetForRace() {
    active.clear();
    animatedTrees.clear();
    for (gaPropBase* prop : props) prop->resetProp();
    // With the cursor at 0, the next kinematic pass starts from the first tree.
    treeCursor = 0;
    blastPass = 1;
    explosionsThisFrame = 0;
}

void gaPropManager::update() {
    // Zeroed before any prop updates, so retryExplosion lets exactly one explosion through per
    // update.
    explosionsThisFrame = 0;
    // Props activated during an update join the list behind the running pass.
    for (size_t i = 0; i < active.size();) {
        gaPropBase* prop = active[i];
        if (prop->update()) {
            ++i;
        } else {
            prop->active = 0;
            // i is not advanced after an erase, so the prop that slid into slot i is visited next.
            active.erase(active.begin() + std::ptrdiff_t(i));
        }
    }
    for (gaPropBase* prop : props) {
        prop->trackNearestPlayers();
        if (!planes.empty()) prop->checkPlanes(planes);
    }
    for (size_t i = 0; i < animatedTrees.size();) {
        if (animatedTrees[i]->updateAnimated())
            ++i;
        else
            animatedTrees.erase(animatedTrees.begin() + std::ptrdiff_t(i));
    }
    runKinematicPass();
}

// Runs at most kTreesPerPass trees per call, resuming where the last call stopped and wrapping
// round. A cursor left past the end by removals restarts at 0. Example: with 5 trees, a limit of 2
// and cursor 4, trees 4 and 0 run and the cursor becomes 1.
void gaPropManager::runKinematicPass() {
    const size_t n = animatedTrees.size();
    if (n == 0) {
        treeCursor = 0;
        return;
    }
    size_t start = treeCursor < n ? treeCursor : 0;
    size_t done = 0;
    size_t i = start;
    while (done < size_t(kTreesPerPass) && done < n) {
        animatedTrees[i]->runKinematicPass(hitLists);
        ++done;
        i = (i + 1) % n;
    }
    treeCursor = uint32_t(i);
}

// Adds the tree once. If the total of moving pieces exceeds kMaxMovingPieces, the excess is frozen
// farthest-from-camera first, choosing among at most 24 candidates. Example: 30 moving against a
// limit of 20 freezes the 10 farthest. With no cameras, every distance ties at 1e7, so the first
// 24 simulated pieces found are kept in the order met.
void gaPropManager::addAnimatedTree(gaPropNodes* tree) {
    if (!tree) return;
    if (std::find(animatedTrees.begin(), animatedTrees.end(), tree) == animatedTrees.end()) animatedTrees.push_back(tree);
    int32_t moving = 0;
    for (const gaPropNodes* t : animatedTrees) moving += t->movingPieces;
    if (moving <= kMaxMovingPieces) return;
    elVec3 cameras[12];
    const int32_t cameraCount = gaPropServices::cameraPositions ? gaPropServices::cameraPositions(cameras, 12) : 0;
    // The farthest pieces from their nearest camera, at most 24, farthest first.
    constexpr size_t kKept = 24;
    farPieces.clear();
    for (gaPropNodes* t : animatedTrees)
        for (gaPropNodes::DamagePiece* piece : t->pieces) {
            if (!piece->simulated) continue;
            const elVec3 at = piece->body ? piece->body->m_transform.translation()
                                          : t->restTransform.translation() + piece->animOffset;
            float d2 = 10000000.0f;
            for (int32_t c = 0; c < cameraCount; ++c) d2 = std::min(d2, elVec3::distanceSquared(at, cameras[c]));
            if (farPieces.size() == kKept && !(d2 > farPieces.back().distanceSquared)) continue;
            auto it = std::find_if(farPieces.begin(), farPieces.end(),
                                   [&](const FarPiece& f) { return d2 > f.distanceSquared; });
            farPieces.insert(it, FarPiece{piece, t, d2});
            if (farPieces.size() > kKept) farPieces.pop_back();
        }
    int32_t toFreeze = moving - kMaxMovingPieces;
    for (const FarPiece& f : farPieces) {
        if (toFreeze-- <= 0) break;
        f.tree->freezePiece(*static_cast<gaPropNodes::DamagePiece*>(f.piece));
    }
    farPieces.clear();
}

// Culled props that the callback links again are left alone. The rest, when no volume links them,
// get changeCullingCount(car, false) for every car.
void gaPropManager::relinkCulled(bool (*link)(gaPropBase* prop)) {
    for (gaPropBase* prop : props) {
        if (!prop->culled) continue;
        if (link && link(prop)) continue;
        if (prop->volumeLinks == 0)
            for (int32_t car = 0; car < kPropCars; ++car) prop->changeCullingCount(car, false);
    }
}

// Distances are compared squared. Inside the inner radius a prop takes the full force, no delay
// and the break test. Between the radii the force falls off linearly in squared distance, and the
// delay runs from blastDelay[0] at the outer edge to blastDelay[1] near the inner one, plus jitter
// within ±blastDelay[2]. Example: radii 2 and 4 with a prop at 3 give f = 1 − 5/12 ≈ 0.58.
void gaPropManager::blast(const elVec3& centre, float innerRadius, float outerRadius, float impulse) {
    const float inner2 = innerRadius * innerRadius;
    const float outer2 = outerRadius * outerRadius;
    elRandomMT* random = gaPropServices::randomMT ? gaPropServices::randomMT() : nullptr;
    for (gaPropBase* prop : props) {
        // A parked prop is out of play; nothing reaches it.
        if (prop->parked) continue;
        const elVec3 offset = prop->position() - centre;
        const float r2 = offset.lengthSquared();
        if (r2 >= outer2) continue;
        float f = 1.0f;
        float delay = 0.0f;
        if (r2 > inner2) {
            f = 1.0f - (r2 - inner2) / (outer2 - inner2);
            const float jitter = random ? random->nextUnit() - 0.5f : 0.0f;
            delay = blastDelay[0] + f * (blastDelay[1] - blastDelay[0]) + jitter * (2.0f * blastDelay[2]);
        }
        elVec3 direction = offset;
        // A prop exactly at the centre is pushed along +z.
        if (direction.lengthSquared() <= 0.0f)
            direction = elVec3(0.0f, 0.0f, 1.0f);
        else
            direction.normalise();
        // The body is woken before the push so the push can move it.
        if (prop->rigidBody()) prop->setPhysicsActive(true);
        prop->blasted = 1;
        prop->applyImpulseAt(direction * (impulse * f), f == 1.0f, delay);
    }
}

void gaPropManager::showAll() {
    for (gaPropBase* prop : props) {
        if (prop->nodes) prop->nodes->revealForSnapshot();
        prop->setCulled(false, true);
    }
}

void gaPropManager::updateVisualPriorities() {
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    if (!env) return;
    for (gaPropBase* prop : props) {
        // Broken props classify each piece's visual; whole props classify their single visual.
        if (prop->broken && prop->nodes) {
            for (gaPropNodes::DamagePiece* piece : prop->nodes->pieces)
                if (piece->visual) env->classifyVisual(piece->visual.get());
        } else if (prop->visual) {
            env->classifyVisual(prop->visual.get());
        }
    }
}

void gaPropManager::setTreeLod(int32_t) {
    for (gaPropBase* prop : props)
        if (prop->nodes && !prop->nodes->pieces.empty()) prop->nodes->lod = 5;
}

// Every prop with nodes gets lod -1 and releases its pieces.
void gaPropManager::clearTrees() {
    for (gaPropBase* prop : props)
        if (prop->nodes) {
            prop->nodes->lod = -1;
            prop->nodes->releasePieces();
        }
}
