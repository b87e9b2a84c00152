/*
 * Glass and debris shards. emit throws a batch over a plane spanned by two axes, and update moves
 * the shards, bounces them on their floor and retires them. A second system, the mirror, receives
 * each live shard's position, size, rotation and flip, plus the live count, on every update, so
 * that its own visual follows the shards. The mirror holds only display records; the shards'
 * physics lives in side.
 */
#include "game/effects/particles/particlewindow.h"

#include <cmath>

gaParticleWindow::warpProxy::warpProxy()
{
    resizeParticles(kCapacity);
    resizeBits(kCapacity);
    // The mirror's records start opaque white with no flip, so only what update copies into them
    // ever changes them.
    for (elParticle& p : particles) {
        p.flip = 1.0f;
        p.colour[0] = p.colour[1] = p.colour[2] = p.colour[3] = 1.0f;
    }
}

gaParticleWindow::gaParticleWindow(int32_t cellCount) : side(kCapacity)
{
    build(kCapacity, Walk::none);
    for (uint32_t i = 0; i < kCapacity; ++i) {
        elParticle& p = particles[i];
        p.flip = 1.0f;
        p.colour[0] = p.colour[1] = p.colour[2] = p.colour[3] = 1.0f;
        if (cellCount == 1) {
            p.uvRect[0] = 0.0f, p.uvRect[1] = 0.0f, p.uvRect[2] = 1.0f, p.uvRect[3] = 1.0f;
        } else {
            // The column width is 0.25 whatever cellCount is. With cellCount 4, a draw of 0.6
            // gives floor(2.39994) = 2, the third column, u 0.5 to 0.75.
            const float c = std::floor(unit(randomState) * (float(cellCount) - 0.0001f));
            p.uvRect[0] = 0.25f * c, p.uvRect[1] = 0.0f, p.uvRect[2] = 0.25f * c + 0.25f, p.uvRect[3] = 1.0f;
        }
    }
    mirror = new warpProxy();
    mirrorVisual = new elVisualParticle();
    mirrorVisual->setParticleSystem(mirror.get());
}

gaParticleWindow::~gaParticleWindow() { releaseMirror(); }

void gaParticleWindow::releaseMirror()
{
    if (mirrorVisual)
        mirrorVisual->setParticleSystem(nullptr);
    mirrorVisual.reset();
}

void gaParticleWindow::emit(const elVec3& axisA, const elVec3& origin, const elVec3& direction, float floorHeight,
                            int32_t count, const float spread[2], float gravity, float sizeScale,
                            const float colour[4], const elVec3& axisB)
{
    // sideAxis is perpendicular to both axes; spread[0] scatters shards along it and spread[1]
    // along axisB.
    const elVec3 sideAxis = elVec3::cross(axisB, axisA).normalised();
    uint32_t& r = randomState;
    for (int32_t n = 0; n < count; ++n) {
        bool anyFree = false;
        for (uint32_t k = 0; k < kCapacity && !anyFree; ++k)
            anyFree = !isAlive((uint32_t(cursor) + k) % kCapacity);
        if (!anyFree)
            return;
        // Kept as is: the search only decides whether emission goes on; the
        // shard is written at the cursor, over a live one if need be.
        const uint32_t slot = uint32_t(cursor) % kCapacity;
        elParticle& p = particles[slot];
        ParticleSideRecord& s = side[slot];
        setColour(p, colour);
        s.floorHeight = floorHeight;
        const float a = range(r, -spread[0], spread[0]);
        const float b = range(r, -spread[1], spread[1]);
        p.position = origin + sideAxis * a + axisB * b;
        s.velocity = direction * range(r, 0.45f, 1.1f);
        s.velocity += axisB * range(r, -1.5f, 3.0f);
        s.velocity += sideAxis * range(r, -3.0f, 3.0f);
        s.gravity = gravity;
        (void)unit(r);
        s.spinRate = range(r, -3.2f, 3.2f);
        // The count rises only when the written slot was dead, so writing over a live shard leaves
        // the count exact.
        if (!isAlive(slot))
            ++liveCount;
        p.rotationCos = 1.0f;
        // With the cosine at 1, this sine sets a starting tilt proportional to the spin rate.
        p.rotationSin = range(r, 0.1f, 0.3f) * s.spinRate;
        setAlive(slot, true);
        p.size = (0.05f + 0.3f * unit(r)) * sizeScale;
        cursor = int32_t((slot + 1) % kCapacity);
    }
}

void gaParticleWindow::update(float dt)
{
    for (uint32_t i = 0; i < kCapacity; ++i) {
        if (!isAlive(i))
            continue;
        elParticle& p = particles[i];
        ParticleSideRecord& s = side[i];
        p.position += s.velocity * dt;
        s.velocity.y -= s.gravity * dt;
        p.size -= 0.15f * dt;
        rotate(p, s.spinRate, dt);
        if (mirror) {
            elParticle& m = mirror->particles[i];
            m.flip = p.flip;
            m.rotationCos = p.rotationCos;
            m.rotationSin = p.rotationSin;
            m.size = p.size;
            m.position = p.position;
        }
        bool settled = false;
        // Example: a shard reaching the floor with y velocity -2 bounces up at 1.3 and lives on.
        // On the next touch, -1.3 turns into 0.845, which is below 1, so the shard settles.
        if (p.position.y < s.floorHeight) {
            s.velocity.y = -0.65f * s.velocity.y;
            s.velocity.x *= 0.55f;
            s.velocity.z *= 0.55f;
            settled = s.velocity.y < 1.0f;
        }
        // Size falls by 0.15 per second, so a shard born at size 0.35 lasts at most about 2.3
        // seconds even without a bounce.
        if (p.size < 0.01f || settled) {
            --liveCount;
            setAlive(i, false);
        }
    }
    // The mirror's isEmpty follows the shards through this copied count.
    if (mirror)
        mirror->liveCount = liveCount;
}

void gaParticleWindow::clear()
{
    clearAllAlive();
    liveCount = 0;
    if (mirror)
        mirror->liveCount = 0;
}
