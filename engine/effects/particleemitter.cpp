// The emitter's state machine, emission step, wind, particle walk, transforms
// and debug motion.
#include "engine/effects/particleemitter.h"

#include <bit>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/clock.h"
#include "engine/core/math/random.h"
#include "engine/effects/particleemitterlink.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "engine/visual/visualcustom.h"

namespace {

// Process-wide: while a seed is held, elParticleEmitterSeed returns it instead of the counter.
bool g_seedHeld = false;
uint32_t g_heldSeed = 0;

// Kept as is: the pre-simulation step is this float, not exactly 1/60.
constexpr float kPreTickStep = 0.016667f;
constexpr float kMphToMetres = 0.44704f;
constexpr float kDegToRad = 0.017453293f;

// Moves v at most step toward target, snapping to it when closer. Example: v at the origin, target
// (3, 4, 0) and step 1 give (0.6, 0.8, 0).
void moveTowards(elVec3& v, const elVec3& target, float step)
{
    const elVec3 d = target - v;
    const float l = d.length();
    if (l <= step || l <= 0.0f)
        v = target;
    else
        v += d * (step / l);
}

}  // namespace

void elParticleEmitter::holdSeed(uint32_t seed)
{
    g_seedHeld = true;
    g_heldSeed = seed;
}

void elParticleEmitter::releaseSeed() { g_seedHeld = false; }

uint32_t elParticleEmitterSeed() { return g_seedHeld ? g_heldSeed : uint32_t(elReadCounter()); }

// Switching on from off clears the clocks, enters Starting and, with preTick, pre-simulates once
// emit is stored. Switching off goes to Stopping while particles live, else to Stopped.
void elParticleEmitter::setEmitting(bool on)
{
    bool armed = false;
    if (on && !params.emit) {
        emitInterval = lifeClock = delayClock = 0.0f;
        state = Starting;
        armed = params.preTick;
    } else if (!on && params.emit) {
        state = anyAlive() ? Stopping : Stopped;
    }
    params.emit = on;
    if (armed)
        preSimulate();
}

void elParticleEmitter::preSimulate()
{
    // The time is held to at most 100 s, so a pre-simulation ends.
    float t = params.preTickTime > 100.0f ? 100.0f : params.preTickTime;
    int32_t steps = 0;
    // Steps of kPreTickStep until the time is used: a preTickTime of 1 gives about 60 updates, and
    // the 100 s cap about 6000.
    while (t > 0.0f) {
        update(kPreTickStep);
        t -= kPreTickStep;
        ++steps;
    }
    lastPreTickSteps = steps;
}

bool elParticleEmitter::anyAlive() const
{
    // Only slots below both the pool size and maxParticles are checked; a negative maxParticles
    // counts as none alive.
    const uint32_t n = params.maxParticles < 0 ? 0u : uint32_t(params.maxParticles);
    const uint32_t cap = capacity() < n ? capacity() : n;
    for (uint32_t i = 0; i < cap; ++i)
        if (isAlive(i))
            return true;
    return false;
}

void elParticleEmitter::killAllParticles(bool resetState)
{
    clearAllAlive();
    lifeClock = 0.0f;
    if (resetState)
        state = Stopped;
}

void elParticleEmitter::updateInWind(const elVec3& v)
{
    velocity = v;
    update(frameTime ? frameTime() : 1.0f / 60.0f);
}

void elParticleEmitter::update(float dt)
{
    if (uint32_t(aliveCount) > uint32_t(peakAliveCount))
        peakAliveCount = aliveCount;

    // When Stopped or without a visual, nothing is emitted, but wind and alive particles still
    // update below.
    if (visual && state != Stopped) {
        if (params.debugSimulateMotion)
            debugMotionStep(dt);
        // The emitter life counts from the start and includes emitDelay: a life of 2 and a delay
        // of 0.5 stop emission at 2.5 s.
        if (params.emitterLife > 0.0f && (state == Starting || state == Emitting)) {
            lifeClock += dt;
            if (lifeClock >= params.emitterLife + params.emitDelay)
                state = Stopping;
        }
        if (state == Stopping) {
            // Stopping ends only once no particle is left, or at once when the pool limit is below
            // one.
            if (params.maxParticles < 1 || !anyAlive())
                state = Stopped;
        } else {
            emitClock += dt;
            // An interval of 0, as a burst sets, emits on every update.
            if (emitInterval <= emitClock)
                emissionStep(dt);
        }
    }

    windStep(dt);

    if (aliveCount != 0) {
        const uint32_t n = params.maxParticles < 0 ? 0u : uint32_t(params.maxParticles);
        const uint32_t cap = capacity() < n ? capacity() : n;
        // A zero word is skipped whole; the set bits of a word are taken from
        // a copy made before its particles update, so a death in this word
        // never hides particles of the next one.
        for (uint32_t first = 0; first < cap; first += 32) {
            uint32_t bits = aliveBits[first >> 5];
            if (bits == 0)
                continue;
            if (cap - first < 32)
                bits &= (1u << (cap - first)) - 1u;
            while (bits) {
                const uint32_t i = first + uint32_t(std::countr_zero(bits));
                bits &= bits - 1u;
                updateParticle(i, dt);
            }
        }
    }

    if (params.debugSimulateMotion)
        velocity = debugDirection.normalised() * (params.debugSimulateSpeed * kMphToMetres);
}

void elParticleEmitter::emissionStep(float dt)
{
    delayClock += dt;
    if (delayClock < params.emitDelay)
        return;
    int32_t count = 0;
    // With no rate at all, each step is a burst of maxParticles with interval 0.
    if (params.emitRate <= 0.0f && params.emitRateVar <= 0.0f) {
        count = params.maxParticles;
        emitInterval = 0.0f;
    } else {
        // Otherwise the interval is one over a rate varied by up to emitRateVar; a non-positive
        // result falls back to the top rate.
        emitInterval = 1.0f / (params.emitRate + elRandom::nextRange(random, -params.emitRateVar, params.emitRateVar));
        if (emitInterval <= 0.0f)
            emitInterval = 1.0f / (params.emitRate + params.emitRateVar);
        // Fractions carry over: rate 30 over 0.1 s adds 3 particles, while rate 5 over 0.1 s adds
        // 0.5, so one is born every second step.
        emitCarry += dt / emitInterval;
        // The carry is bounded by the pool, so a tiny interval cannot make the
        // count overflow.
        const float cap = float(params.maxParticles > 0 ? params.maxParticles : 0);
        count = emitCarry > cap ? int32_t(cap) : int32_t(emitCarry);
        if (emitCarry > cap)
            emitCarry = cap;
    }
    if (state == Starting)
        state = Emitting;
    if (count < 1)
        return;
    emitCarry -= float(count);
    const float step = dt / float(count);
    emitClock = 0.0f;
    int32_t remaining = count;
    const uint32_t n = uint32_t(params.maxParticles);
    if (n == 0 || capacity() < n)
        return;
    // The search runs from where the previous step left off; the start is
    // fixed for the whole step so every slot is visited once.
    const uint32_t start = uint32_t(lastEmitIndex) % n;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t g = (start + k) % n;
        if (!isAlive(g)) {
            birth(g);
            --remaining;
            lastEmitIndex = int32_t(g);
            if (remaining == 0)
                break;
        } else {
            // An alive slot passed during the search gets an extra update of the time still
            // unassigned: with 3 births over 0.1 s, a slot met before any birth gets 0.1 s.
            updateParticle(g, float(remaining) * step);
        }
    }
}

// When the timer runs out, a new target of wind plus a random offset within windVar and a new
// timer from windChangeMinMax are drawn; windCurrent then moves toward the target at
// windChangeSpeed per second.
void elParticleEmitter::windStep(float dt)
{
    if (!params.useWind)
        return;
    windTimer -= dt;
    if (windTimer <= 0.0f) {
        windTimer = elRandom::nextRange(random, params.windChangeMinMax.x, params.windChangeMinMax.y);
        const elVec3& w = params.windVar;
        const float x = elRandom::nextRange(random, -w.x, w.x);
        const float y = elRandom::nextRange(random, -w.y, w.y);
        const float z = elRandom::nextRange(random, -w.z, w.z);
        windTarget = params.wind + elVec3(x, y, z);
    }
    if (windTarget != windCurrent)
        moveTowards(windCurrent, windTarget, params.windChangeSpeed * dt);
}

void elParticleEmitter::setTransform(const elMatrix43& m)
{
    if (visual)
        visual->position = elVec3(0, 0, 0);
    // World-space particles are dragged by parentFactor of the emitter's move, measured from the
    // old transform, so this must run before localTransform is replaced. Example: factor 0.5 and a
    // move of 2 shift them by 1.
    if (params.emitInWorldSpace && params.parentFactor > 0.0f) {
        const elVec3 move = (m.translation() - localTransform.translation()) * params.parentFactor;
        const uint32_t cap = capacity();
        for (uint32_t i = 0; i < cap; ++i)
            if (isAlive(i))
                particles[i].position += move;
    }
    localTransform = m;
    syncVisualTransform();
}

// worldMatrix is the local transform passed through any parent chain; children refresh after it is
// set.
void elParticleEmitter::syncVisualTransform()
{
    worldMatrix = localTransform;
    if (link && link->parent)
        link->applyParentChain(worldMatrix);
    if (link)
        link->refreshChildren();
}

void elParticleEmitter::getLinkedWorldTransform(elMatrix43& m) const
{
    m = localTransform;
    if (link && link->parent)
        link->applyParentChain(m);
}

// Moves the emitter along debugDirection at the debug speed through setTransform and turns that
// direction about y by debugSimulateTurn degrees per second. With a mount distance or height, it
// places the default camera behind and above the emitter, looking ahead.
void elParticleEmitter::debugMotionStep(float dt)
{
    const float a = params.debugSimulateSpeed * kMphToMetres;
    elMatrix43 m = worldMatrix;
    m.row[3] += debugDirection * (dt * a);
    setTransform(m);
    elMatrix43 turn;
    turn.setRotationY(params.debugSimulateTurn * kDegToRad * dt);
    debugDirection.transformBy(turn);
    if (params.debugMountCamDist > 0.0f || params.debugMountCamHeight > 0.0f) {
        const elVec3 t = worldMatrix.translation();
        const elVec3 z = worldMatrix.row[2];
        const elVec3 y = worldMatrix.row[1];
        const elVec3 eye = t - z * params.debugMountCamDist + y * params.debugMountCamHeight;
        const elVec3 target = t + z * params.debugLookAtDist + y * params.debugLookAtHeight;
        if (elViewport* v = elViewportManager::instance().getDefaultViewport())
            if (v->camera) {
                v->camera->transform.setLookDirection(target - eye, y);
                v->camera->transform.row[3] = eye;
            }
    }
}
