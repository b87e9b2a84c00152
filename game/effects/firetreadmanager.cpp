/*
 * Builds burning ribbons from points fed in per trail. addTrailPoint opens a quad from the
 * previous point and keeps stretching it while heading, u range and colour hold; a change in any
 * of these chains a new segment from the old far edge. Segments come from a fixed ring, so once it
 * wraps the oldest are overwritten. update ages each used segment (hold, then fade) and writes
 * four vertices and two triangles per segment into the custom visual. Active points also queue
 * timed flame spawns that updateFlames emits. init must run before any of this.
 */
#include "game/effects/firetreadmanager.h"

#include "engine/core/math/colour.h"
#include "game/effects/effectsservices.h"

namespace {

constexpr float kLift = 0.015f;
// Cosine limit on successive headings: a dot product below it starts a new segment, so only turns
// sharper than about 1.15 degrees break the strip.
constexpr float kTurnThreshold = 0.9998f;

elVec4 byteColour(int r, int g, int b, int a) { return elVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

uint32_t pack(const elVec4& c) { return elColour(c.x, c.y, c.z, c.w).packArgb(); }

bool faded(const elVec4& c) { return c.x <= 0.0f && c.y <= 0.0f && c.z <= 0.0f; }

// Alpha is untouched, and faded() ignores it too; a channel at 1.0 reaches zero after one second
// of accumulated dt.
void fade(elVec4& c, float dt)
{
    for (float* v : {&c.x, &c.y, &c.z})
        *v = *v - dt < 0.0f ? 0.0f : *v - dt;
}

}  // namespace

gaFireTreadManager::gaFireTreadManager() = default;

gaFireTreadManager::~gaFireTreadManager()
{
    shutdown();
    if (s_instance == this)
        s_instance = nullptr;
}

gaFireTreadManager* gaFireTreadManager::create()
{
    if (!s_instance)
        s_instance = new gaFireTreadManager();
    return s_instance;
}

void gaFireTreadManager::destroy() { delete s_instance; }

// Any value outside 0..2 takes the default entry, which is also the one used when no driverColour
// hook is installed (currentDriverColour then yields 3).
elVec4 gaFireTreadManager::ribbonColour(int32_t c)
{
    switch (c) {
    case 0: return byteColour(126, 240, 0, 255);
    case 1: return byteColour(0, 110, 240, 255);
    case 2: return byteColour(240, 185, 0, 255);
    default: return byteColour(240, 0, 42, 255);
    }
}

elVec4 gaFireTreadManager::flameColour(int32_t c)
{
    switch (c) {
    case 0: return byteColour(12, 197, 0, 255);
    case 1: return byteColour(0, 58, 197, 255);
    case 2: return byteColour(197, 132, 0, 255);
    default: return byteColour(197, 1, 0, 255);
    }
}

int32_t gaFireTreadManager::currentDriverColour()
{
    return gaEffectsServices::driverColour ? gaEffectsServices::driverColour() : 3;
}

// Calls shutdown first, so a repeated init releases the previous visual and flames. The ring is 64
// n clamped to 1..16384: n = 3 gives 192 segments, while n <= 0 gives 1. Only two trail states
// exist, so trailIndex must be 0 or 1.
void gaFireTreadManager::init(int32_t n)
{
    shutdown();
    int64_t ring = int64_t(n) * 64;
    ring = ring < 1 ? 1 : ring > 16384 ? 16384 : ring;
    states.assign(2, FireTreadState());
    segments.assign(size_t(ring), FireTreadSegment());
    segmentCursor = segmentsUsed = 0;
    gaEffectsServices::loadTextureSet("misc/fireTread");
    visual = new elVisualCustom();
    visual->textureSet1 = elModelResource("misc/fireTread");
    visual->texture1 = elModelResource("misc/fireTread");
    visual->flags[1] = 1;  // additive
    visual->shown = 0;
    visual->setVisible(false);
    gaEffectsServices::addToView0(visual.get());
    sizeVisualArrays();
    flames = new gaParticleFireTread();
}

void gaFireTreadManager::sizeVisualArrays()
{
    if (!visual)
        return;
    visual->vertices.clear();
    visual->triangles.clear();
    visual->vertices.resize(uint32_t(4 * segments.size()));
    visual->triangles.resize(uint32_t(2 * segments.size()));
}

// Returns the cursor slot and advances it modulo the ring size. segmentsUsed grows until it equals
// the ring size and then stays there. With a ring of 4, slots go 0,1,2,3,0, overwriting the
// oldest. The ring must be non-empty, which addTrailPoint checks.
int32_t gaFireTreadManager::allocSegment()
{
    const int32_t ring = int32_t(segments.size());
    const int32_t k = segmentCursor;
    segmentCursor = (segmentCursor + 1) % ring;
    segmentsUsed = segmentsUsed + 1 < ring ? segmentsUsed + 1 : ring;
    return k;
}

void gaFireTreadManager::addTrailPoint(const elVec3& normal, const elVec3& point, int32_t trailIndex, int32_t owner,
                                       bool active, const elVec2& uvRange, float halfWidth, float vScale)
{
    if (trailIndex < 0) {
        segmentCursor = segmentsUsed = 0;
        return;
    }
    if (size_t(trailIndex) >= states.size() || segments.empty())
        return;
    const elVec4 K = ribbonColour(currentDriverColour());
    const elVec3 L = normal * kLift;
    // Every active point queues a spawn, overwriting the oldest of the 48 slots once the cursor
    // wraps. The bit set in spawnBits marks the slot live for updateFlames.
    if (active && flames) {
        FlameSpawn& sp = spawns[spawnCursor];
        sp.active = 1;
        sp.owner = owner;
        sp.timeLeft = 3.5f;
        sp.position = point;
        spawnBits[spawnCursor >> 5] |= 1u << (spawnCursor & 31);
        spawnCursor = (spawnCursor + 1) % kSpawnCount;
    }
    FireTreadState& s = states[size_t(trailIndex)];
    // The first active point only records a start, because no geometry can exist until a second
    // point gives a direction.
    if (!s.active) {
        if (active) {
            s.lastPoint = point;
            s.lastNormal = normal;
            s.segment = -1;
            s.active = 1;
        }
        return;
    }
    if (!active) {
        s.segment = -1;
        s.active = 0;
        return;
    }
    // When the step is zero, the division by 1 yields the zero vector rather than NaN.
    auto direction = [&](float& len) {
        const elVec3 delta = point - s.lastPoint;
        len = delta.length();
        return delta / (len > 0.0f ? len : 1.0f);
    };
    // Opens a run with one quad, each end widened by halfWidth across its own normal. v runs from
    // len * vScale at the start edge down to 0 at the far edge.
    if (s.segment < 0) {
        const int32_t k = allocSegment();
        s.segment = k;
        float len = 0.0f;
        const elVec3 dir = direction(len);
        const elVec3 sideStart = elVec3::cross(dir, s.lastNormal);
        const elVec3 sideEnd = elVec3::cross(dir, normal);
        FireTreadSegment& g = segments[size_t(k)];
        g.a = s.lastPoint - sideStart * halfWidth + L;
        g.b = s.lastPoint + sideStart * halfWidth + L;
        g.c = point + sideEnd * halfWidth + L;
        g.d = point - sideEnd * halfWidth + L;
        g.uv[0] = elVec2(uvRange.y, len * vScale);
        g.uv[1] = elVec2(uvRange.x, len * vScale);
        g.uv[2] = elVec2(uvRange.x, 0.0f);
        g.uv[3] = elVec2(uvRange.y, 0.0f);
        g.startColour = g.endColour = K;
        g.holdTime = kHoldTime;
        s.lastPoint = point;
        s.lastNormal = normal;
        s.lastDirection = dir;
        s.lastColour = K;
        return;
    }
    // Kept as is: after a reset the trail goes on extending its old segment
    // number, which the ring may meanwhile hand out again.
    if (size_t(s.segment) >= segments.size())
        s.segment = 0;
    float len = 0.0f;
    const elVec3 dir = direction(len);
    FireTreadSegment* S = &segments[size_t(s.segment)];
    const bool uChanged = S->uv[2].x != uvRange.x;
    // While a segment is only stretched, lastPoint stays at its start, so dir and len are measured
    // from there. A turn, a new u range or a new ribbon colour instead starts a segment chained to
    // the old far edge.
    if (elVec3::dot(dir, s.lastDirection) < kTurnThreshold || uChanged || K != s.lastColour) {
        const int32_t t = allocSegment();
        s.segment = t;
        FireTreadSegment& T = segments[size_t(t)];
        // Taken as a copy because with a ring of one slot T and S are the same segment, and the
        // writes to T would overwrite what is read from S.
        const FireTreadSegment old = *S;
        T.holdTime = kHoldTime;
        T.a = old.d;
        T.b = old.c;
        if (uChanged) {
            T.uv[0] = elVec2(uvRange.y, 0.0f);
            T.uv[1] = elVec2(uvRange.x, 0.0f);
        } else {
            T.uv[0] = old.uv[2];
            T.uv[1] = old.uv[3];
        }
        T.startColour = old.endColour;
        s.lastPoint = point;
        s.lastNormal = normal;
        s.lastDirection = dir;
        s.lastColour = K;
        S = &T;
        // Measured from the new segment's start corner b, so the v written below spans only the
        // new segment.
        len = elVec3::distance(T.b, point + elVec3::cross(dir, normal) * halfWidth + L);
    }
    const elVec3 side = elVec3::cross(dir, normal);
    S->c = point + side * halfWidth + L;
    S->d = point - side * halfWidth + L;
    S->uv[2] = elVec2(S->uv[1].x, S->uv[1].y + len * vScale);
    S->uv[3] = elVec2(S->uv[0].x, S->uv[0].y + len * vScale);
    S->endColour = K;
}

// Each live spawn counts down dt from 3.5 s. While its owner's transform is available, the spawn
// emits one flame per call at its recorded position, using the car's rotation rows. When time runs
// out, the slot and its bit are cleared. The flame system is updated after all the emits.
void gaFireTreadManager::updateFlames(float dt)
{
    if (!flames)
        return;
    const float colour[4] = {flameColour(currentDriverColour()).x, flameColour(currentDriverColour()).y,
                             flameColour(currentDriverColour()).z, flameColour(currentDriverColour()).w};
    for (int32_t i = 0; i < kSpawnCount; ++i) {
        FlameSpawn& sp = spawns[i];
        if (!((spawnBits[i >> 5] >> (i & 31)) & 1u) || !sp.active || !(sp.timeLeft > 0.0f))
            continue;
        sp.timeLeft -= dt;
        elMatrix43 m;
        // A spawn whose owner is gone makes no flame; it still runs out.
        if (gaEffectsServices::playerTransform && gaEffectsServices::playerTransform(sp.owner, m)) {
            m.row[3] = sp.position;
            flames->emit(m, elVec3(0, 0, 0), elVec3(0, 0.1f, 0), colour);
        }
        if (sp.timeLeft <= 0.0f) {
            sp = FlameSpawn();
            spawnBits[i >> 5] &= ~(1u << (i & 31));
        }
    }
    flames->update(dt);
}

void gaFireTreadManager::update(float dt)
{
    updateFlames(dt);
    if (!visual)
        return;
    const bool show = segmentsUsed != 0;
    visual->shown = show ? 1 : 0;
    visual->setVisible(show);
    bool allFaded = true;
    for (int32_t i = 0; i < segmentsUsed; ++i) {
        FireTreadSegment& g = segments[size_t(i)];
        // A segment keeps full colour for kHoldTime (4.375 s) and then fades. Any segment still
        // holding or fading keeps the ring alive.
        if (g.holdTime > 0.0f) {
            g.holdTime -= dt;
            allFaded = false;
        } else if (!faded(g.startColour) || !faded(g.endColour)) {
            fade(g.startColour, dt);
            fade(g.endColour, dt);
            if (!faded(g.startColour) || !faded(g.endColour))
                allFaded = false;
        }
        const uint32_t base = uint32_t(i) * 4;
        if (base + 3 >= visual->vertices.size())
            continue;
        const uint32_t start = pack(g.startColour), end = pack(g.endColour);
        // Corners are written as a, d, c, b, so the triangles (0,2,1) and (0,3,2) cover a-c-d and
        // a-b-c. The start colour goes on the near edge and the end colour on the far edge.
        visual->vertices[base + 0] = {g.a.x, g.a.y, g.a.z, g.uv[0].x, g.uv[0].y, start};
        visual->vertices[base + 1] = {g.d.x, g.d.y, g.d.z, g.uv[3].x, g.uv[3].y, end};
        visual->vertices[base + 2] = {g.c.x, g.c.y, g.c.z, g.uv[2].x, g.uv[2].y, end};
        visual->vertices[base + 3] = {g.b.x, g.b.y, g.b.z, g.uv[1].x, g.uv[1].y, start};
        visual->triangles[uint32_t(i) * 2] = {{base, base + 2, base + 1}};
        visual->triangles[uint32_t(i) * 2 + 1] = {{base, base + 3, base + 2}};
    }
    // Once everything has faded, the ring restarts at slot 0 and the arrays are cleared, so the
    // next update hides the visual.
    if (segmentsUsed > 0 && allFaded) {
        segmentCursor = segmentsUsed = 0;
        sizeVisualArrays();
    }
    visual->markDirty();
}

void gaFireTreadManager::reset()
{
    segmentCursor = segmentsUsed = 0;
    sizeVisualArrays();
    if (visual) {
        visual->shown = 0;
        visual->setVisible(false);
    }
    spawnCursor = 0;
    for (FlameSpawn& s : spawns)
        s = FlameSpawn();
    spawnBits[0] = spawnBits[1] = 0;
}

// After shutdown, segments is empty, so addTrailPoint returns early until init runs again. Each
// resource is checked before release, so a second call does nothing more.
void gaFireTreadManager::shutdown()
{
    segmentCursor = segmentsUsed = 0;
    spawnCursor = 0;
    states.clear();
    segments.clear();
    if (flames) {
        flames->releaseVisual();
        flames.reset();
    }
    if (visual) {
        gaEffectsServices::removeFromView0(visual.get());
        visual.reset();
    }
}
