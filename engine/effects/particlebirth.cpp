// What the emitter does to one particle: its birth from the parameters and
// each update of its life.
#include <cmath>
#include <vector>

#include "engine/core/math/random.h"
#include "engine/effects/particleemitter.h"
#include "engine/physics/collision/collisionprimitive.h"

namespace {

// Draws from the range v.x to v.y; the min-max parameter pairs are read through it.
float rangeOf(uint32_t& r, const elVec2& v) { return elRandom::nextRange(r, v.x, v.y); }

// The unit vector of v; (0, 0, 1) for a zero vector.
elVec3 unitOr001(const elVec3& v) { return v.normalised(); }

// Pushes a point lying inside the hollow box straight out from the centre
// until it reaches the hollow's surface, in one step, then holds it to the
// shape. A point at the very centre leaves along x.
elVec3 pushOutOfHollow(const elVec3& pos, const elVec3& hollow, const elVec3& scale)
{
    float p[3] = {pos.x, pos.y, pos.z};
    const float h[3] = {hollow.x, hollow.y, hollow.z};
    const float s[3] = {scale.x, scale.y, scale.z};
    // k is the smallest ratio of hollow to distance over the nonzero axes, the scale that first
    // reaches a face. Example: pos (0.5, 0.2, 0) and hollow (1, 1, 1) give 2 on x and 5 on y, so k
    // = 2 on x.
    float k = -1.0f;
    int axis = 0;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(p[a]) < 1e-20f)
            continue;
        const float f = h[a] / std::fabs(p[a]);
        if (k < 0.0f || f < k) {
            k = f;
            axis = a;
        }
    }
    if (k < 0.0f) {
        p[0] = h[0];
    } else {
        // Scaling by k and setting that axis exactly on the face turns the example into (1, 0.4,
        // 0); the loop below then holds each component within the scale.
        const float sign = p[axis] < 0.0f ? -1.0f : 1.0f;
        for (float& c : p)
            c *= k;
        p[axis] = sign * h[axis];
    }
    for (int a = 0; a < 3; ++a)
        if (std::fabs(p[a]) > std::fabs(s[a]))
            p[a] = p[a] < 0.0f ? -std::fabs(s[a]) : std::fabs(s[a]);
    return elVec3(p[0], p[1], p[2]);
}

}  // namespace

void elParticleEmitter::birth(uint32_t i)
{
    elParticle& p = particles[i];
    ParticleState& s = particleStates[i];
    const elParticleEmitterParams& q = params;
    const elVec3 scale = q.emitShapeScale;
    const elVec3 hollow = q.emitShapeMinDistance;
    elVec3 pos;

    // 1. Shape.
    switch (q.emitShape) {
    // Any emitShape other than 1, 2 or 3 uses this ellipsoid: a point in the unit sphere stretched
    // by the scale on each axis.
    default:
    case 0: {
        const elVec3 u = elRandom::pointInSphere(random, 1.0f);
        pos = elVec3(u.x * scale.x, u.y * scale.y, u.z * scale.z);
        // One axis within its positive hollow is enough to re-place the point; a zero hollow on an
        // axis never triggers it.
        if ((hollow.x > 0.0f && std::fabs(pos.x) <= hollow.x) || (hollow.y > 0.0f && std::fabs(pos.y) <= hollow.y) ||
            (hollow.z > 0.0f && std::fabs(pos.z) <= hollow.z)) {
            // The new point starts on the hollow along a random direction, then moves out along
            // that unit direction by up to scale minus hollow on each axis. Example: hollow 1,
            // scale 3 and direction (1, 0, 0) give x from 1 to 3.
            const elVec3 d = elRandom::randomDirection(random, 1.0f);
            const elVec3 a(d.x * hollow.x, d.y * hollow.y, d.z * hollow.z);
            elVec3 n = unitOr001(a);
            n.x *= elRandom::nextRange(random, 0.0f, scale.x - hollow.x);
            n.y *= elRandom::nextRange(random, 0.0f, scale.y - hollow.y);
            n.z *= elRandom::nextRange(random, 0.0f, scale.z - hollow.z);
            pos = a + n;
        }
        break;
    }
    case 1: {
        const elVec3 d = elRandom::randomDirectionXZ(random, 1.0f);
        pos = elVec3(scale.x * d.x, elRandom::nextRange(random, -scale.y, scale.y), scale.z * d.z);
        break;
    }
    case 2: {
        // Only a point inside the hollow on all three axes at once is pushed out.
        pos = elRandom::pointInBox(random, elVec3(-scale.x, -scale.y, -scale.z), scale);
        if (std::fabs(pos.x) < hollow.x && std::fabs(pos.y) < hollow.y && std::fabs(pos.z) < hollow.z)
            pos = pushOutOfHollow(pos, hollow, scale);
        break;
    }
    case 3: {
        pos = elVec3(0, 0, 0);
        meshNormal = elVec3(0, 0, 0);
        if (shapeMesh && shapeMesh->m_kind == elCollisionPrimitive3d::KIND_TRIMESH) {
            std::vector<elCollisionTriangle> tris;
            static_cast<elTrimeshPrimitive*>(shapeMesh.get())->allTriangles(tris);
            // A mesh without triangles emits at the origin with a zero normal.
            if (!tris.empty()) {
                const int32_t k = elRandom::nextIntRange(random, 0, int32_t(tris.size()) - 1);
                const elCollisionTriangle& t = tris[size_t(k)];
                meshNormal = elVec3::cross((t.v[0] - t.v[2]).normalised(), (t.v[0] - t.v[1]).normalised());
                // This sum equals (v1 + v2) / 2, the midpoint of the edge from v1 to v2.
                pos = t.v[0] + (t.v[1] - t.v[0]) / 2.0f + (t.v[2] - t.v[0]) / 2.0f;
            }
        }
        break;
    }
    }

    // 2. Life.
    s.life = (q.particleLife + elRandom::nextRange(random, -q.particleLifeVar, q.particleLifeVar)) * lifeScale;
    // The negated test also raises a NaN life to the floor.
    if (!(s.life >= 0.001f))
        s.life = 0.001f;
    // 3. Size.
    p.size = rangeOf(random, q.initialScaleMinMax);
    // An end scale sets the growth so the size reaches it at death: start 1, end 3 and life 2 give
    // 1 per second.
    s.growth = q.useEndScale ? (rangeOf(random, q.endScaleMinMax) - p.size) / s.life : q.growthRate;
    // 4. Rotation.
    float angle = rangeOf(random, initialSpinRad);
    s.spin = rangeOf(random, spinRad);
    // Uses the local position: x above zero makes the angle and spin non-positive, x below zero
    // makes them non-negative, and x of zero keeps them.
    if (q.spinInEmitDirection) {
        if ((pos.x > 0.0f && angle > 0.0f) || (pos.x < 0.0f && angle < 0.0f))
            angle = -angle;
        if ((pos.x > 0.0f && s.spin > 0.0f) || (pos.x < 0.0f && s.spin < 0.0f))
            s.spin = -s.spin;
    }
    p.rotationSin = std::sin(angle);
    p.rotationCos = std::cos(angle);
    // 5. Velocity.
    const float speed = q.speed + elRandom::nextRange(random, -q.speedVar, q.speedVar);
    if (q.velocityInEmitDirection) {
        // Radial from the emitter centre, using the local position before any world transform.
        s.velocity = unitOr001(pos) * speed;
    } else if (q.emitShape == 3 && shapeMesh && q.useMeshShapeNormal) {
        s.velocity = meshNormal * speed;
    } else {
        // The position turns with the cone direction so the shape follows the cone. The random
        // tilts within the half angles come afterwards, so they change only the launch direction,
        // which is row 1 of the combined matrix.
        elMatrix43 m;
        m.rotateLocalX(coneDirectionRad.x);
        m.rotateLocalZ(coneDirectionRad.y);
        pos.transformBy(m);
        m.rotateLocalX(elRandom::nextRange(random, -coneHalfAngleRad.x, coneHalfAngleRad.x));
        m.rotateLocalZ(elRandom::nextRange(random, -coneHalfAngleRad.y, coneHalfAngleRad.y));
        worldMatrix.applyTo(m);
        s.velocity = m.row[1] * speed;
    }
    s.velocity *= speedScale;
    // 6. Position.
    if (q.emitInWorldSpace)
        pos.transformBy(worldMatrix);
    else if (i < localPositions.size())
        localPositions[i] = pos;
    // 7. Flip.
    p.flip = rangeOf(random, q.initialFlipMinMax);
    s.flipSpeed = rangeOf(random, q.flipMinMax);
    s.flipRising = (elRandom::advance(random) & 0x8000u) == 0;
    // 8. Texture cells. A grid below one cell on either side is not animated.
    const float c = q.uvCellGrid.x, r = q.uvCellGrid.y;
    s.uvAnimated = !((c == 1.0f && r == 1.0f) || c < 1.0f || r < 1.0f);
    if (s.uvAnimated) {
        int32_t cell = q.uvCellEmit;
        const int32_t ci = int32_t(c);
        if (cell < 0) {
            // A negative uvCellEmit picks a random cell among int(c * r).
            const int32_t cells = int32_t(c * r);
            cell = int32_t((elRandom::advance(random) & 0x7FFFFFFFu) % uint32_t(cells));
        }
        // Cells run row by row. Example: a 4 by 2 grid and cell 5 give column 1 and row 1, so the
        // rect is (0.25, 0.5, 0.5, 1.0).
        p.uvRect[0] = float(cell % ci) / c;
        p.uvRect[1] = float(cell / ci) / r;
        p.uvRect[2] = p.uvRect[0] + 1.0f / c;
        p.uvRect[3] = p.uvRect[1] + 1.0f / r;
        if (q.uvAnimation > 0.0f) {
            s.uvFrameTime = q.uvAnimation;
            s.uvStepU = 1.0f / c;
            s.uvStepV = 1.0f / r;
        } else {
            s.uvFrameTime = s.uvStepU = s.uvStepV = 0.0f;
        }
    } else {
        p.uvRect[0] = 0.0f;
        p.uvRect[1] = 0.0f;
        p.uvRect[2] = 1.0f;
        p.uvRect[3] = 1.0f;
        s.uvFrameTime = 0.0f;
        // Without cells, uvStepU holds uvAnimation as a scroll rate in texture widths per second,
        // which updateParticle uses.
        s.uvStepU = q.uvAnimation > 0.0f ? q.uvAnimation : 0.0f;
        s.uvStepV = 0.0f;
    }
    s.uvTimer = 0.0f;
    // 9. Colour.
    const int32_t used = q.coloursUsed;
    s.colourIndex = 0;
    if (q.randomColour && used != 1)
        s.colourIndex = int32_t((elRandom::advance(random) & 0x7FFFFFFFu) % uint32_t(used));
    elVec4 from = q.useAltColour ? colourAt(s.colourIndex, elRandom::nextRange(random, 0.0f, 1.0f))
                                 : colourAt(s.colourIndex, 0.0f);
    from.w *= alphaScale;
    p.colour[0] = from.x;
    p.colour[1] = from.y;
    p.colour[2] = from.z;
    p.colour[3] = from.w;
    s.colourFrom = from;
    // Past the last used colour, the next stage wraps to 0 when looping and otherwise stays on the
    // last: three colours and index 2 give 0 or 2.
    int32_t next = s.colourIndex + 1;
    if (next >= used)
        next = q.loopColours ? 0 : used - 1;
    s.colourTo = q.useAltColour ? colourAt(next, elRandom::nextRange(random, 0.0f, 1.0f)) : colourAt(next, 0.0f);
    s.colourTimer = 0.0f;
    // 10. Motion.
    s.acceleration = q.acceleration;
    s.drag = q.drag;
    s.randomMotion = q.randomMotion;
    if (s.randomMotion) {
        s.randomPeriod = rangeOf(random, q.randomTimeMinMax);
        const elVec3& f = q.randomForce;
        const float x = elRandom::nextRange(random, -f.x, f.x);
        const float y = elRandom::nextRange(random, -f.y, f.y);
        const float z = elRandom::nextRange(random, -f.z, f.z);
        s.randomPush = elVec3(x, y, z);
        s.randomTimer = 0.0f;
    }
    // 11.
    p.stretch = elVec3(0, 0, 0);
    s.age = 0.0f;
    setAlive(i, true);
    // 12.
    if (q.emitInWorldSpace)
        p.position = pos;
    else
        p.position = i < localPositions.size() ? localPositions[i].transformedBy(worldMatrix) : pos;
}

elVec4 elParticleEmitter::colourAt(int32_t index, float mix) const
{
    // The index is held to slots 0 to 7. A mix of 0 gives the main colour and 1 the alternate; the
    // mix is ignored without alternates.
    const int32_t k = index < 0 ? 0 : index > 7 ? 7 : index;
    if (!params.useAltColour)
        return params.colours[k];
    return elVec4::lerp(params.colours[k], params.altColours[k], mix);
}

// Advances one alive particle by t seconds; false means it died of age or in the gravity well.
bool elParticleEmitter::updateParticle(uint32_t i, float t)
{
    elParticle& p = particles[i];
    ParticleState& s = particleStates[i];
    const elParticleEmitterParams& q = params;

    // 1. Age.
    s.age += t;
    if (s.life <= s.age) {
        setAlive(i, false);
        return false;
    }
    // 2. Colour.
    if (q.animateColour && q.coloursUsed > 1) {
        s.colourTimer += t;
        const int32_t ci = s.colourIndex < 0 ? 0 : s.colourIndex > 7 ? 7 : s.colourIndex;
        // When a stage's time runs out, the old target becomes the start and a new target with a
        // random mix is drawn for the next stage. A zero stage time below shows the target at
        // once.
        if (s.colourTimer >= q.colourTimes[ci]) {
            s.colourTimer = 0.0f;
            s.colourIndex += 1;
            if (s.colourIndex >= q.coloursUsed)
                s.colourIndex = q.loopColours ? 0 : q.coloursUsed - 1;
            s.colourFrom = s.colourTo;
            const float mix = elRandom::nextRange(random, 0.0f, 1.0f);
            s.colourTo = colourAt(s.colourIndex, mix);
        }
        const int32_t cn = s.colourIndex < 0 ? 0 : s.colourIndex > 7 ? 7 : s.colourIndex;
        float f = 1.0f;
        if (q.colourTimes[cn] > 0.0f) {
            f = s.colourTimer / q.colourTimes[cn];
            f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
        }
        const elVec4 c = elVec4::lerp(s.colourFrom, s.colourTo, f);
        p.colour[0] = c.x;
        p.colour[1] = c.y;
        p.colour[2] = c.z;
        p.colour[3] = c.w * alphaScale;
        // A fully transparent particle returns early: it stays alive but is not scrolled, spun,
        // grown or moved this update.
        if (p.colour[3] <= 0.0f)
            return true;
    }
    // 3. Texture.
    if (!s.uvAnimated) {
        // Uncelled textures scroll by uvStepU per second, and both edges wrap back by 1 once the
        // left edge passes 1.
        p.uvRect[0] += s.uvStepU * t;
        p.uvRect[2] += s.uvStepU * t;
        if (p.uvRect[0] > 1.0f) {
            p.uvRect[0] -= 1.0f;
            p.uvRect[2] -= 1.0f;
        }
    } else {
        s.uvTimer += t;
        // Each frame time moves one column right, then to column 0 of the next row, then back to
        // the top, keeping the rect's size. Example: in a 4 by 2 grid, left 0.75 becomes 0 and top
        // 0 becomes 0.5.
        if (s.uvTimer >= s.uvFrameTime) {
            s.uvTimer = 0.0f;
            float nu = p.uvRect[0] + s.uvStepU, nv = p.uvRect[1];
            if (nu >= 1.0f) {
                nu = 0.0f;
                nv = p.uvRect[1] + s.uvStepV;
                if (nv >= 1.0f)
                    nv = 0.0f;
            }
            const float w = p.uvRect[2] - p.uvRect[0], h = p.uvRect[3] - p.uvRect[1];
            p.uvRect[0] = nu;
            p.uvRect[1] = nv;
            p.uvRect[2] = nu + w;
            p.uvRect[3] = nv + h;
        }
    }
    // 4. Spin, without renormalising.
    if (s.spin != 0.0f) {
        // Example: cos 1, sin 0 and a = 0.1 give cos 1, sin 0.1, so the length drifts above 1 and
        // only each component is clamped.
        const float a = t * s.spin;
        float c = p.rotationCos - a * p.rotationSin;
        float sn = p.rotationSin + a * p.rotationCos;
        p.rotationCos = c < -1.0f ? -1.0f : c > 1.0f ? 1.0f : c;
        p.rotationSin = sn < -1.0f ? -1.0f : sn > 1.0f ? 1.0f : sn;
    }
    // 5. Flip.
    if (s.flipSpeed > 0.0f) {
        // Flip bounces between -1 and 1, reflecting any overshoot: 0.9 rising at speed 1 over 0.2
        // s reaches 1.1 and becomes 0.9 falling.
        if (s.flipRising) {
            p.flip += s.flipSpeed * t;
            if (p.flip >= 1.0f) {
                p.flip = 2.0f - p.flip;
                s.flipRising = false;
            }
        } else {
            p.flip -= s.flipSpeed * t;
            if (p.flip <= -1.0f) {
                p.flip = -2.0f - p.flip;
                s.flipRising = true;
            }
        }
    }
    // 6. Size.
    p.size += s.growth * t;
    if (q.maxScale > 0.0f && p.size >= q.maxScale)
        p.size = q.maxScale;
    // 7. Velocity.
    elVec3& v = s.velocity;
    // Drag removes drag times t of the velocity each update, a linear fraction.
    v -= v * (s.drag * t);
    v += s.acceleration * t;
    if (q.useWind)
        v += windCurrent * t;
    elVec3 pos = q.emitInWorldSpace || i >= localPositions.size() ? p.position : localPositions[i];
    // 8. Gravity well.
    const elVec3 toWell = q.gravityWell - pos;
    // The well is measured in the same space as pos and pulls at gravityWellSpeed per second.
    v += unitOr001(toWell) * (q.gravityWellSpeed * t);
    if (q.gravityWellKillsParticle && toWell.lengthSquared() < killDistanceSquared) {
        setAlive(i, false);
        return false;
    }
    // 9. Random motion.
    const elVec3 prev = pos;
    if (s.randomMotion) {
        s.randomTimer += t;
        if (s.randomTimer >= s.randomPeriod) {
            s.randomPeriod = rangeOf(random, q.randomTimeMinMax);
            const elVec3& f = q.randomForce;
            const float x = elRandom::nextSign(random) * f.x;
            const float y = elRandom::nextRange(random, -f.y, f.y);
            const float z = elRandom::nextRange(random, -f.z, f.z);
            s.randomPush = elVec3(x, y, z);
            s.randomTimer = 0.0f;
        }
        // The push fades over its period as k runs from 0 to randomDrag; the floor keeps the
        // division finite.
        const float period = s.randomPeriod > 0.000001f ? s.randomPeriod : 0.000001f;
        const float k = q.randomDrag * s.randomTimer / period;
        pos += (s.randomPush - s.randomPush * k) * t;
    }
    // 10.
    const elVec3 next = pos + v * t;
    // 11. Stretch.
    if (q.velocityStretch) {
        // Stretch gathers prev minus next, backwards to the motion and including the random push.
        // It is then cut to velStretchMax and shrunk by velStretchDrag per second.
        p.stretch += (prev - next) * q.velStretchFactor;
        if (p.stretch.lengthSquared() > velStretchMaxSquared)
            p.stretch = unitOr001(p.stretch) * q.velStretchMax;
        if (q.velStretchDrag != 0.0f) {
            const float step = q.velStretchDrag * t;
            const float l = p.stretch.length();
            p.stretch = l <= step ? elVec3(0, 0, 0) : p.stretch * ((l - step) / l);
        }
    }
    // 12. Store.
    if (q.emitInWorldSpace || i >= localPositions.size()) {
        p.position = next;
    } else {
        // Local particles keep a local point and are drawn at its world transform, so they follow
        // the emitter.
        localPositions[i] = next;
        p.position = next.transformedBy(worldMatrix);
    }
    return true;
}
