/*
 * One configurable system for impact bits. The constructor fixes the size range, the spin and
 * whether particles stretch, and the owner sets texture cells, columns, rows and flip range
 * through the public fields. emit places one particle from these settings, and update moves,
 * lands, fades and retires it. The bounce field doubles as a landing marker: it stays at 5 until
 * the first floor touch.
 */
#include "game/effects/particles/particleworldgeneric.h"

#include <cmath>

namespace {
constexpr float kGenericPi = 3.14159265f;
}

gaParticleWorldGeneric::gaParticleWorldGeneric(bool stretch, float lo, float hi, float spin)
    : sizeMin(lo), sizeMax(hi), side(kCapacity), stretchFlag(stretch ? 1 : 0), spinMax(spin)
{
    build(kCapacity, Walk::none);
}

void gaParticleWorldGeneric::emit(const elVec3& position, const elVec3& velocity, float sizeScale, float drag,
                                  float lifetime, const float colour[4], float floorHeight, bool gravityOn,
                                  float timer, bool stopOnLanding, float stretchLength, float rowChance)
{
    // The count test turns emission away before any slot search when the pool is full.
    if (liveCount >= int32_t(kCapacity))
        return;
    const int32_t slot = takeSlot();
    if (slot < 0)
        return;
    const uint32_t i = uint32_t(slot);
    setAlive(i, true);
    ++liveCount;
    elParticle& p = particles[i];
    ParticleSideRecord& s = side[i];
    uint32_t& r = randomState;
    // Example: sizeMin 0.1, sizeMax 0.3, a draw of 0.5 and a scale of 2 give a size of 0.4.
    p.size = (sizeMin + (sizeMax - sizeMin) * unit(r)) * sizeScale;
    setColour(p, colour);
    p.position = position;
    p.stretch = elVec3(0, 0, 0);
    s.velocity = velocity;
    s.gravity = gravityOn ? 9.5f : 0.0f;
    s.stopOnLanding = stopOnLanding ? 1 : 0;
    s.floorHeight = floorHeight;
    s.timer = timer;
    s.drag = drag;
    s.bounce = 5.0f;
    s.stretchScale = stretchLength / 30.0f;
    s.stretchOn = stretchFlag;
    // Alpha drains over the lifetime: alpha 0.8 over 2 seconds fades at 0.4 per second. A zero
    // lifetime gives no timed fade.
    s.fadeRate = lifetime != 0.0f ? colour[3] / lifetime : 0.0f;
    if (spinMax == 0.0f) {
        s.angle = s.spinRate = 0.0f;
        p.rotationCos = 1.0f;
        p.rotationSin = 0.0f;
    } else {
        s.angle = range(r, 0.0f, 2.0f * kGenericPi);
        s.spinRate = range(r, -spinMax, spinMax);
        p.rotationCos = std::cos(s.angle);
        p.rotationSin = std::sin(s.angle);
    }
    p.uvRect[0] = cellU, p.uvRect[1] = cellV, p.uvRect[2] = cellU + cellWidth, p.uvRect[3] = cellV + cellHeight;
    // The column is drawn uniformly: below(r, 4) picks 0 to 3 and moves the cell by that many
    // widths.
    if (columns > 1) {
        const float c = float(below(r, uint32_t(columns)));
        p.uvRect[0] += c * cellWidth;
        p.uvRect[2] += c * cellWidth;
    }
    if (rows > 1) {
        const float t = float(below(r, 1001));
        // t runs from 0 to 1000, so rowChance 0.25 passes for t 0 to 249, which is 250 of the 1001
        // values.
        if (t < rowChance * 1000.0f) {
            const float row = float(below(r, uint32_t(rows)));
            p.uvRect[1] += row * cellHeight;
            p.uvRect[3] += row * cellHeight;
        }
    }
    if (std::fabs(flipMin) > 0.0001f || std::fabs(flipMax) > 0.0001f) {
        s.flipOn = 1;
        s.flipPhase = range(r, 0.0f, kGenericPi);
        s.flipRate = range(r, flipMin, flipMax);
        // Half the particles turn their flip the other way.
        if (unit(r) > 0.5f)
            s.flipRate = -s.flipRate;
    } else {
        s.flipOn = 0;
    }
}

void gaParticleWorldGeneric::update(float dt)
{
    // There is nothing to scan when no particle lives.
    if (liveCount == 0)
        return;
    for (uint32_t i = 0; i < kCapacity; ++i) {
        if (!isAlive(i))
            continue;
        elParticle& p = particles[i];
        ParticleSideRecord& s = side[i];
        p.position += s.velocity * dt;
        // Drag slows only the horizontal speed; gravity alone acts on y.
        const float m = 1.0f - s.drag * dt;
        s.velocity.x *= m;
        s.velocity.z *= m;
        s.velocity.y -= s.gravity * dt;
        s.timer = s.timer - dt < 0.0f ? 0.0f : s.timer - dt;
        bool landed = false;
        if (p.position.y < s.floorHeight) {
            // Each touch keeps 40% of the speed and 60% of the bounce, so 5 becomes 3 and then
            // 1.8. The new upward speed lies between the bounce times dt and that value plus dt.
            s.velocity *= 0.4f;
            s.bounce *= 0.6f;
            s.velocity.y = dt * range(randomState, s.bounce, s.bounce + 1.0f);
            // The particle has landed when the next step, taken as a thirtieth of a second, would
            // still leave it below the floor. It is then pinned to the floor and retired below.
            if (p.position.y + s.velocity.y / 30.0f < s.floorHeight) {
                landed = true;
                s.velocity.y = 0.0f;
                p.position.y = s.floorHeight;
            }
            if (s.stopOnLanding) {
                s.stretchOn = 0;
                p.stretch = elVec3(0, 0, 0);
            }
        }
        if (s.stretchOn)
            p.stretch = s.velocity * s.stretchScale;
        if (s.spinRate != 0.0f) {
            s.angle += s.spinRate * dt;
            p.rotationSin = std::sin(s.angle);
            // Kept as is: one minus the sine, not the cosine, so the quad
            // grows and shrinks as it turns.
            p.rotationCos = 1.0f - std::sin(s.angle);
        }
        const float horizontal = s.velocity.x * s.velocity.x + s.velocity.z * s.velocity.z;
        // Before its first touch, or while it moves fast horizontally (5 units per second or
        // more), a particle fades at its own rate until the timer runs out and at 4 per second
        // after that. Once it is slow after a touch, it fades at 4 per second.
        if (s.bounce == 5.0f || horizontal >= 25.0f)
            p.colour[3] -= (s.timer > 0.0f ? s.fadeRate : 4.0f) * dt;
        else
            p.colour[3] -= 4.0f * dt;
        bool dies = landed;
        // Alpha is held at 0.05 as the particle is retired.
        if (p.colour[3] <= 0.05f) {
            p.colour[3] = 0.05f;
            dies = true;
        }
        if (s.flipOn) {
            const float f = (std::sin(s.flipPhase) + 1.0f) / 2.0f;
            // The flip scale swings between 0.15 and 1; any value below 0.15 is held at 0.15.
            p.flip = f < 0.15f ? 0.15f : f;
            s.flipPhase += s.flipRate * dt;
        }
        if (dies) {
            setAlive(i, false);
            --liveCount;
        }
    }
}

void gaParticleWorldGeneric::clear()
{
    clearAllAlive();
    liveCount = 0;
}
