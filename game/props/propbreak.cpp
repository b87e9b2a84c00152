// The break of a prop's node tree: physical pieces with their own bodies, kinematic
// pieces moved by the tree's own simple motion, freezing, fading and the sweeps of
// the kinematic pieces through the collision device.
#include <algorithm>
#include <cmath>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "engine/core/math/random.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "game/level/factories/levelviews.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelservices.h"
#include "game/props/propbase.h"
#include "game/props/propconfig.h"
#include "game/props/propmanager.h"
#include "game/props/propnodes.h"
#include "game/props/propservices.h"

namespace {

constexpr uint16_t kPieceMask = 101;
constexpr uint16_t kPieceInternalMask = 103;

// Without the frame-time hook dt is 0, so kinematic pieces neither move nor fade, and frozen
// pieces keep their fade time.
float frameSeconds() { return gaPropServices::frameSeconds ? gaPropServices::frameSeconds() : 0.0f; }

elRandomMT* generator() { return gaPropServices::randomMT ? gaPropServices::randomMT() : nullptr; }

// Falls back to 0.5 without a generator, so spin speeds take their midpoint and sign choices take
// the positive branch.
float unit() {
    elRandomMT* mt = generator();
    return mt ? mt->nextUnit() : 0.5f;
}

// A random unit direction; with no generator, or a zero point that cannot be normalised, it is
// straight up (0, 1, 0).
elVec3 unitSpherePoint() {
    elRandomMT* mt = generator();
    elVec3 p = mt ? mt->pointInSphere(1.0f) : elVec3(0, 1, 0);
    if (p.lengthSquared() <= 0.0f) return elVec3(0, 1, 0);
    p.normalise();
    return p;
}

// Rotates v by the first three rows of m, leaving out the translation in row 3.
elVec3 rotateInto(const elMatrix43& m, const elVec3& v) { return m.row[0] * v.x + m.row[1] * v.y + m.row[2] * v.z; }

}  // namespace

// Type 0 in the record means pieces with rigid bodies of their own; any other type, or no record,
// means kinematic pieces moved by updateAnimated and runKinematicPass.
bool gaPropNodes::physical() const { return record && record->type == 0; }

int32_t gaPropNodes::simulatedPieces() const {
    int32_t n = 0;
    for (const DamagePiece* p : pieces) n += p->simulated ? 1 : 0;
    return n;
}

// Takes the matrix of the node list entry whose index matches. If none matches, the translation
// and base stay as constructed; if several match, the last one wins. The name is copied only when
// nodeName finds one.
std::unique_ptr<gaPropNodes::DamagePiece> gaPropNodes::makePiece(int32_t node, const gaPropConfig* rec) {
    auto piece = std::make_unique<DamagePiece>();
    piece->node = node;
    if (const std::string* name = nodeName(node)) piece->nodeName = *name;
    for (const gaPropNodeInfo& n : nodes)
        if (n.index == node) {
            piece->nodeTranslation = n.matrix.translation();
            piece->base = n.matrix;
        }
    return piece;
}

// A piece with a body follows it: the inverse of the node's own matrix is applied, so the model,
// which places the node at base, draws it at the body transform. A kinematic piece sits at its
// local transform, moved by its offset turned into local's orientation plus the world-space
// animOffset.
void gaPropNodes::placePieceVisual(DamagePiece& piece) {
    if (!piece.visual) return;
    if (piece.body) {
        // The node drawn where the body is: the node's matrix placed by the body transform.
        elMatrix43 inverseNode = piece.base;
        inverseNode.invert();
        piece.visual->transform = piece.body->m_transform * inverseNode;
    } else {
        elMatrix43 m = piece.local;
        m.row[3] = m.row[3] + rotateInto(m, piece.offset) + piece.animOffset;
        piece.visual->transform = m;
    }
}

// Breaks the tree into physical pieces; ignored without a collision node or when already broken.
void gaPropNodes::breakAtImpact(const elMatrix43& visualTransform, const gaPropConfig* rec, const elVec3& impulse) {
    if (collisionNode < 0 || broken) return;
    elPhysWorld* world = elPhysWorld::instance();
    const int32_t kind = owner ? owner->objectKind() : 6;
    // 1. The pieces, once.
    if (pieces.empty()) {
        std::vector<DamagePiece*> made;
        if (!damageNodes.empty()) {
            for (int32_t node : damageNodes) made.push_back(makePiece(node, rec).release());
        } else if (rec && rec->type == 0) {
            for (auto& p : modelPieces) made.push_back(p.get());
        }
        for (DamagePiece* piece : made) {
            piece->internalCollisions = rec ? rec->internalCollisions : 0;
            // local is the node's matrix in the rest placement; step 3 swaps the rest transform
            // for the current one.
            piece->local = restTransform * piece->base;
            gaPropShape shape;
            elMatrix43 nodeMatrix;
            const bool hasShape = nodeShape(model, piece->node, -1.0f, rec ? rec->density : -1.0f, shape, nodeMatrix);
            if (rec && rec->type == 0) {
                piece->body = std::make_unique<gaPhys>(kind, piece->nodeName.c_str());
                // A box of half the node shape's extent, placed at local, with the record's
                // gravity pointing down the y axis. It goes into the world with contact response
                // off, which step 3 clears.
                piece->body->createBoxBody(shape.extent * 0.5f, piece->local, shape.mass, elVec3(1, 1, 1), shape.centre);
                piece->mass = shape.mass;
                if (btRigidBody* rb = piece->body->rigidBody()) {
                    rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
                    rb->setFriction(rec->friction);
                    rb->setGravity(btVector3(0.0f, -rec->gravity, 0.0f));
                    rb->setDamping(0.05f, 0.05f);
                }
            } else if (hasShape) {
                // Kinematic pieces are shifted by the negated shape centre.
                piece->offset = shape.centre * -1.0f;
            }
            piece->visual = new elVisual3d();
            piece->visual->model = model;
            piece->visual->nodeCb = piece;
            // Visuals start hidden and are shown in step 3.
            gaLevelViews::setShown(piece->visual.get(), false);
            if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->classifyVisual(piece->visual.get());
            pieces.push_back(piece);
        }
        if (world)
            for (DamagePiece* piece : pieces)
                if (piece->body && piece->body->rigidBody())
                    world->addBody(piece->body.get(), kPropGroup, piece->internalCollisions ? kPieceInternalMask : kPieceMask);
        movingPieces = int32_t(pieces.size());
    }
    // 2.
    broken = 1;
    maskDirty = 1;
    moving = 1;
    atRest = 0;
    // 3.
    elMatrix43 inverseRest = restTransform;
    inverseRest.invert();
    for (DamagePiece* piece : pieces) {
        piece->simulated = 1;
        piece->frozen = 0;
        if (piece->body && piece->body->rigidBody()) {
            btRigidBody* rb = piece->body->rigidBody();
            rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
            if (world && !piece->body->isInWorld())
                world->addBody(piece->body.get(), kPropGroup, piece->internalCollisions ? kPieceInternalMask : kPieceMask);
            if (piece->mass > 0.0f) {
                // Moves the body from the rest placement to where the prop is drawn now: local is
                // taken relative to the rest transform, then placed by visualTransform.
                piece->body->resetTransform(visualTransform * inverseRest * piece->local);
                const elVec3 u = unitSpherePoint();
                piece->body->applyImpulse(impulse, elVec3());
                // Exploded pieces also get a random spin of length impulse/300 (an impulse of
                // length 600 adds 2). They also get a second impulse: the first plus a random unit
                // vector, turned by rotateTowards up by 0.5236 rad (30 degrees), with any downward
                // part cut to zero.
                if (exploded) {
                    const elVec3 spin = unitSpherePoint() * (impulse.length() / 300.0f);
                    piece->body->setAngularVelocity(elVec3(rb->getAngularVelocity().x(), rb->getAngularVelocity().y(),
                                                           rb->getAngularVelocity().z()) + spin);
                    elVec3 second = impulse + u;
                    second.rotateTowards(elVec3(0, 1, 0), 0.5235988f);
                    if (second.y < 0.0f) second.y = 0.0f;
                    piece->body->applyImpulse(second, elVec3());
                }
            }
        }
        placePieceVisual(*piece);
        gaLevelViews::setShown(piece->visual.get(), true);
        gaLevelViews::showInViews(piece->visual.get());
    }
    if (gaPropManager* manager = gaPropManager::instance()) manager->addAnimatedTree(this);
}

// Throws kinematic pieces outward from the prop. A tree that is already broken and still moving
// ignores a new fling; one that has stopped moving can be flung again.
void gaPropNodes::fling(const elVec3& impulse) {
    if (broken && moving) return;
    broken = 1;
    maskDirty = 1;
    moving = 1;
    atRest = 0;
    movingPieces = int32_t(pieces.size());
    // The fling centre sits 0.5 below the rest position; runKinematicPass measures from the same
    // point.
    const elVec3 centre = restTransform.translation() - elVec3(0, 0.5f, 0);
    elMatrix43 inverseRest = restTransform;
    inverseRest.invert();
    const float size = impulse.length();
    for (DamagePiece* piece : pieces) {
        piece->simulated = 1;
        piece->settled = 0;
        // d is the node's offset from the rest position in world orientation. As the starting
        // animOffset it makes lastPosition the piece's actual starting place.
        const elVec3 d = rotateInto(restTransform, piece->nodeTranslation);
        piece->local = restTransform;
        piece->base = inverseRest;
        elVec3 away = d;
        if (away.lengthSquared() > 0.0f) away.normalise();
        // Each piece leaves with the impulse plus 5 units of speed outwards along d; a piece at
        // the centre (d zero) gets the impulse alone.
        piece->velocity = impulse + away * 5.0f;
        elVec3 axis(unit() * 2.0f - 1.0f, unit() * 2.0f - 1.0f, unit() * 2.0f - 1.0f);
        piece->spinAxis = axis.lengthSquared() > 0.0f ? axis.normalised() : elVec3(0, 0, 1);
        piece->spinAngle = 0.0f;
        // Below an impulse length of 10 the spin is a positive 60 to 120 degrees per second. From
        // 10 up it is 6 to 12 degrees per second per unit of impulse, with a random sign; e.g.
        // length 20 gives 120 to 240 degrees per second.
        if (6.0f * size < 60.0f) {
            piece->spinSpeed = (1.0f + unit()) * 1.0471976f;
        } else {
            const float lo = 6.0f * size * 0.017453293f;
            const float hi = size * 0.20943952f;
            piece->spinSpeed = (lo + (hi - lo) * unit()) * (unit() < 0.5f ? -1.0f : 1.0f);
        }
        piece->animOffset = d;
        piece->lastPosition = d + centre;
        placePieceVisual(*piece);
        gaLevelViews::setShown(piece->visual.get(), true);
    }
    if (gaPropManager* manager = gaPropManager::instance()) manager->addAnimatedTree(this);
}

void gaPropNodes::freezePiece(DamagePiece& piece) {
    if (piece.frozen) return;
    // Frozen is checked first, so a second call does nothing. The body loses contact response and
    // leaves the world, and the 0.1 s fade that updateAnimated counts down begins.
    movingPieces = std::max(0, movingPieces - 1);
    if (piece.body && piece.body->rigidBody()) {
        btRigidBody* rb = piece.body->rigidBody();
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (piece.body->isInWorld())
            if (elPhysWorld* world = elPhysWorld::instance()) world->removeBody(piece.body.get());
    }
    piece.simulated = 0;
    piece.frozen = 1;
    piece.fadeTime = 0.1f;
}

// A tree at rest is marked moving again before its simulated pieces are frozen.
void gaPropNodes::freeze() {
    if (atRest) {
        atRest = 0;
        moving = 1;
    }
    for (DamagePiece* piece : pieces)
        if (piece->simulated) freezePiece(*piece);
}

void gaPropNodes::sleepPieces() {
    if (!broken || collisionNode < 0) return;
    for (DamagePiece* piece : pieces)
        if (piece->body) piece->body->putToSleep();
}

// Advances the tree by one frame and returns whether any piece still moves or fades.
bool gaPropNodes::updateAnimated() {
    const float dt = frameSeconds();
    if (!physical()) {
        // Counts frames for runKinematicPass, which resets the count when it sweeps.
        ++framesSinceCollisionPass;
        bool anyMoving = false;
        for (DamagePiece* piece : pieces) {
            if (piece->settled || !piece->simulated) continue;
            piece->spinAngle += piece->spinSpeed * dt;
            // Gravity of 16 units/s² is applied first, then the speed drops by 3 units/s each
            // second, never below 0. E.g. at dt 0.1 a speed of 10 after gravity becomes 9.7.
            piece->velocity.y -= 16.0f * dt;
            const float speed = piece->velocity.length();
            const float slowed = std::max(0.0f, speed - 3.0f * dt);
            if (speed > 0.0f) piece->velocity = piece->velocity * (slowed / speed);
            piece->animOffset = piece->animOffset + piece->velocity * dt;
            // A piece settles once its absolute height falls below -50 or it has faded out.
            if (piece->animOffset.y + restTransform.row[3].y < -50.0f || piece->alpha <= 0.0f) piece->settled = 1;
            placePieceVisual(*piece);
            anyMoving = anyMoving || !piece->settled;
        }
        // moving is cleared only on the frame the tree first comes to rest, while atRest is still
        // 0.
        if (!anyMoving) {
            if (!atRest) moving = 0;
            atRest = 1;
        }
    }
    if (collisionNode < 0 || !broken) return moving != 0;
    elVec3 cameras[12];
    const int32_t cameraCount = gaPropServices::cameraPositions ? gaPropServices::cameraPositions(cameras, 12) : 0;
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    bool anything = false;
    for (DamagePiece* piece : pieces) {
        if (env && piece->visual) env->classifyVisual(piece->visual.get());
        // Contact time as the prop's: the frames in which a vehicle touched the piece.
        if (piece->body && piece->body->rigidBody()) {
            // m_secondFlag is cleared each frame, so contactTime grows only over consecutive
            // flagged frames. After 0.5 s the piece loses its friction; the record's friction
            // returns on the first unflagged frame.
            if (piece->body->m_secondFlag) {
                piece->body->m_secondFlag = false;
                piece->contactTime += dt;
                if (piece->contactTime > 0.5f) piece->body->setFriction(0.0f);
            } else if (piece->contactTime > 0.0f) {
                if (record) piece->body->setFriction(record->friction);
                piece->contactTime = 0.0f;
            }
        }
        if (piece->simulated && piece->body) {
            placePieceVisual(*piece);
            const elVec3 at = piece->body->m_transform.translation();
            // A simulated piece freezes when it drops below -1000 or lies behind at least one
            // camera (forward dot offset of 0 or less). With no cameras, only the height test
            // applies.
            bool behind = at.y < -1000.0f;
            if (gaPropServices::cameraForward)
                for (int32_t c = 0; c < cameraCount && !behind; ++c) {
                    const elVec3 forward = gaPropServices::cameraForward(c);
                    behind = elVec3::dot(forward, at - cameras[c]) <= 0.0f;
                }
            if (behind) freezePiece(*piece);
        } else if (piece->frozen && piece->fadeTime > 0.0f) {
            // Alpha runs from 1 to 0 over 0.1 s; e.g. 0.05 s after the freeze it is 0.5. At 0 the
            // visual is hidden, and it is taken out of the views only when lod is -1.
            piece->fadeTime = std::max(0.0f, piece->fadeTime - dt);
            piece->alpha = piece->fadeTime / 0.1f;
            if (piece->fadeTime <= 0.0f && piece->visual) {
                gaLevelViews::setShown(piece->visual.get(), false);
                if (lod == -1) gaLevelViews::hideFromViews(piece->visual.get());
            }
        }
        anything = anything || piece->simulated || (piece->frozen && piece->fadeTime > 0.0f);
    }
    if (!physical()) anything = anything || moving;
    // With nothing simulated, fading or (for kinematic trees) moving, a tree with lod -1 releases
    // its pieces.
    if (!anything && lod == -1 && !pieces.empty()) {
        moving = 0;
        releasePieces();
    }
    return anything;
}

// Sweeps each moved kinematic piece from its last position to its current one in one batch of line
// tests, and bounces it off the first surface it moves into.
void gaPropNodes::runKinematicPass(std::vector<std::vector<elCollisionHit>>& scratch) {
    if (physical()) return;
    elCollisionDevice3d* device = gaLevelServices::collision();
    if (!device) return;
    // scratch keeps one hit list per piece index; it grows but never shrinks.
    if (scratch.size() < pieces.size()) scratch.resize(pieces.size());
    const elVec3 centre = restTransform.translation() - elVec3(0, 0.5f, 0);
    device->setQueueFilter(1, 0);
    std::vector<size_t> swept;
    for (size_t i = 0; i < pieces.size(); ++i) {
        DamagePiece* piece = pieces[i];
        if (piece->settled) continue;
        const elVec3 now = centre + piece->animOffset;
        // Moves of 0.01 or less (squared 0.0001) are not swept and keep lastPosition, so small
        // steps add up until a later pass sweeps them.
        if (elVec3::distanceSquared(now, piece->lastPosition) <= 0.0001f) continue;
        scratch[i].clear();
        device->queueLineTest(elCollisionLine::fromPoints(piece->lastPosition, now), scratch[i], 0);
        swept.push_back(i);
    }
    // When nothing is swept, the frame count is not reset and keeps growing.
    if (swept.empty()) return;
    device->runQueuedLineTests();
    for (size_t i : swept) {
        DamagePiece* piece = pieces[i];
        const elVec3 now = centre + piece->animOffset;
        const elVec3 motion = now - piece->lastPosition;
        for (const elCollisionHit& hit : scratch[i]) {
            // Hits whose normal points along the motion are skipped; only the first facing hit
            // counts.
            if (elVec3::dot(hit.normal, motion) >= 0.0f) continue;
            const float speed2 = piece->velocity.lengthSquared();
            const elVec3 v = piece->velocity;
            // Reflects the velocity about the normal and keeps 75% of it: falling at (0, -10, 0)
            // onto a floor with normal (0, 1, 0) leaves at (0, 7.5, 0). The piece is put at the
            // hit point, and its spin is flipped at random and scaled by 0.75 to 1.
            piece->velocity = (v - hit.normal * (2.0f * elVec3::dot(v, hit.normal))) * 0.75f;
            piece->animOffset = hit.point - centre;
            piece->spinSpeed *= (unit() < 0.5f ? -1.0f : 1.0f) * (0.75f + 0.25f * unit());
            // A piece settles when its speed before the bounce was at most 4 (squared 16). It also
            // settles on ground within about 45 degrees of flat (normal y above 0.707), once more
            // than 7 frames have passed since the last sweeping pass.
            if (speed2 <= 16.0f || (hit.normal.y > 0.707f && framesSinceCollisionPass > 7)) {
                piece->settled = 1;
                if (piece->simulated) freezePiece(*piece);
            }
            break;
        }
        piece->lastPosition = centre + piece->animOffset;
    }
    framesSinceCollisionPass = 0;
}
