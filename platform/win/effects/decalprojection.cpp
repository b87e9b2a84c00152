// The projection of a decal's source triangles: which triangles are
// decorated, their lifted corners and their texture coordinates.
//
// Two forms give the same bits. The plain form walks one triangle at a
// time. Where SSE2 is there (every x86-64), the batched form reads four
// triangles at once, turns them into one register per field, rejects whole
// batches early and writes the kept ones back out. It does the same float
// operations in the same order as the plain form (no fused multiply-add,
// no reassociation), so its output matches the plain form's bit for bit;
// a test holds the two against each other.
#include <cmath>
#include <cstddef>

#include "platform/win/effects/decalcontext.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// Own namespace: the area builds as one unity file, whose other parts have
// helpers of the same short names.
namespace {
namespace decalprojection {

constexpr float kLift = 0.01f;
constexpr float kHeightBand = 4.0f;
constexpr float kWallDot = 0.99f;
constexpr float kFarRadii = 20.0f;

elVec3 unitOr001(const elVec3& v) {
    const float length = v.length();
    // A zero (or not finite) vector projects along (0, 0, 1).
    if (!(length > 0.0f) || !std::isfinite(length)) return elVec3(0.0f, 0.0f, 1.0f);
    return v * (1.0f / length);
}

// v rotated about the unit axis by the angle (Rodrigues).
elVec3 rotateAbout(const elVec3& v, const elVec3& axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + elVec3::cross(axis, v) * s + axis * (elVec3::dot(axis, v) * (1.0f - c));
}

// What every triangle of one projection shares.
struct Projection {
    elVec3 centre;
    elVec3 su;  // the square's first axis, scaled to texture units
    elVec3 sv;  // its second axis, scaled
    elVec3 v;   // the unscaled second axis, which walls are tested against
    float far2 = 0.0f;
};

// False when the snapshot projects nothing.
bool prepare(const wsDecalContext::Snapshot& s, Projection& p) {
    // A zero radius projects nothing (the scale 0.5 / radius would be infinite).
    if (!(s.radius > 0.0f) || !std::isfinite(s.radius)) return false;
    const elVec3 d = unitOr001(s.direction);
    elVec3 u = unitOr001(elVec3::cross(d, elVec3(0.0f, 1.0f, 0.0f)));
    elVec3 v = unitOr001(elVec3::cross(u, d));
    // The rotation turns the whole square: turning u alone would fold the
    // square onto a line at a quarter turn.
    if (s.rotation != 0.0f) {
        u = rotateAbout(u, d, s.rotation);
        v = rotateAbout(v, d, s.rotation);
    }
    const float scale = 0.5f / s.radius;
    p.centre = s.centre;
    p.su = u * scale;
    p.sv = v * scale;
    p.v = v;
    p.far2 = (kFarRadii * s.radius) * (kFarRadii * s.radius);
    return true;
}

// One triangle, the plain form.
void projectOne(const Projection& p, const elCollisionTriangleInfo& t, std::vector<wsDecalTriangle>& out) {
    if (t.surfaceValue & 0x80) return;
    if (!(std::fabs(elVec3::dot(t.normal, p.v)) < kWallDot)) return;
    for (const elVec3& corner : t.v) {
        const float dy = corner.y - p.centre.y;
        if (!(dy > -kHeightBand && dy < kHeightBand)) return;
    }
    wsDecalTriangle tri;
    bool allAbove = true, allBelow = true, allFar = true;
    for (int i = 0; i < 3; ++i) {
        const elVec3 r = t.v[i] - p.centre;
        const float st[2] = {0.5f + elVec3::dot(r, p.su), 0.5f + elVec3::dot(r, p.sv)};
        for (float c : st) {
            allAbove = allAbove && c > 1.0f;
            allBelow = allBelow && c < -1.0f;
        }
        if (elVec3::dot(r, r) <= p.far2) allFar = false;
        const elVec3 lifted = t.v[i] + t.normal * kLift;
        tri.corners[i][0] = lifted.x;
        tri.corners[i][1] = lifted.y;
        tri.corners[i][2] = lifted.z;
        tri.uv[i][0] = st[0];
        tri.uv[i][1] = st[1];
    }
    if (allAbove || allBelow || allFar) return;
    out.push_back(tri);
}

#if defined(__SSE2__)

// The batched form reads a triangle as floats 0-15: the corners, the
// surface value, the normal and the colour's first three.
static_assert(sizeof(elVec3) == 12 && offsetof(elCollisionTriangleInfo, surfaceValue) == 36 &&
                  offsetof(elCollisionTriangleInfo, normal) == 40 && sizeof(elCollisionTriangleInfo) >= 64,
              "the batched decal projection reads the triangle's first 16 floats");
// It writes a decal triangle as floats 0-14: the corners, then the uv pairs.
static_assert(offsetof(wsDecalTriangle, uv) == 36 && sizeof(wsDecalTriangle) == 60,
              "the batched decal projection writes 15 floats per triangle");

#define PELMAR_INLINE inline __attribute__((always_inline))

PELMAR_INLINE void transpose(__m128& a, __m128& b, __m128& c, __m128& d) {
    const __m128 t0 = _mm_unpacklo_ps(a, b), t1 = _mm_unpacklo_ps(c, d);
    const __m128 t2 = _mm_unpackhi_ps(a, b), t3 = _mm_unpackhi_ps(c, d);
    a = _mm_movelh_ps(t0, t1);
    b = _mm_movehl_ps(t1, t0);
    c = _mm_movelh_ps(t2, t3);
    d = _mm_movehl_ps(t3, t2);
}

PELMAR_INLINE __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
PELMAR_INLINE __m128 mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
// (a.x * b.x + a.y * b.y) + a.z * b.z, as the scalar dot product sums.
PELMAR_INLINE __m128 dot(__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz) {
    return add(add(mul(ax, bx), mul(ay, by)), mul(az, bz));
}

struct WideProjection {
    __m128 cx, cy, cz;
    __m128 sux, suy, suz, svx, svy, svz;
    __m128 vx, vy, vz;
    __m128 far2;
};

WideProjection widen(const Projection& p) {
    WideProjection w;
    w.cx = _mm_set1_ps(p.centre.x);
    w.cy = _mm_set1_ps(p.centre.y);
    w.cz = _mm_set1_ps(p.centre.z);
    w.sux = _mm_set1_ps(p.su.x);
    w.suy = _mm_set1_ps(p.su.y);
    w.suz = _mm_set1_ps(p.su.z);
    w.svx = _mm_set1_ps(p.sv.x);
    w.svy = _mm_set1_ps(p.sv.y);
    w.svz = _mm_set1_ps(p.sv.z);
    w.vx = _mm_set1_ps(p.v.x);
    w.vy = _mm_set1_ps(p.v.y);
    w.vz = _mm_set1_ps(p.v.z);
    w.far2 = _mm_set1_ps(p.far2);
    return w;
}

// Four triangles at once; the kept ones are written from `d` on in their
// order. Gives the end of what it wrote.
PELMAR_INLINE wsDecalTriangle* projectFour(const WideProjection& w, const elCollisionTriangleInfo* t, wsDecalTriangle* d) {
    const float* f0 = &t[0].v[0].x;
    const float* f1 = &t[1].v[0].x;
    const float* f2 = &t[2].v[0].x;
    const float* f3 = &t[3].v[0].x;
    // One register per field, one lane per triangle.
    __m128 x0 = _mm_loadu_ps(f0), y0 = _mm_loadu_ps(f1), z0 = _mm_loadu_ps(f2), x1 = _mm_loadu_ps(f3);
    transpose(x0, y0, z0, x1);
    __m128 y1 = _mm_loadu_ps(f0 + 4), z1 = _mm_loadu_ps(f1 + 4), x2 = _mm_loadu_ps(f2 + 4), y2 = _mm_loadu_ps(f3 + 4);
    transpose(y1, z1, x2, y2);
    __m128 z2 = _mm_loadu_ps(f0 + 8), sv = _mm_loadu_ps(f1 + 8), nx = _mm_loadu_ps(f2 + 8), ny = _mm_loadu_ps(f3 + 8);
    transpose(z2, sv, nx, ny);
    const __m128 nz = _mm_movelh_ps(_mm_unpacklo_ps(_mm_loadu_ps(f0 + 12), _mm_loadu_ps(f1 + 12)),
                                    _mm_unpacklo_ps(_mm_loadu_ps(f2 + 12), _mm_loadu_ps(f3 + 12)));

    // Undecorated surfaces, walls along the second axis and triangles
    // leaving the height band are out.
    const __m128i undecorated = _mm_and_si128(_mm_castps_si128(sv), _mm_set1_epi32(0x80));
    __m128 keep = _mm_castsi128_ps(_mm_cmpeq_epi32(undecorated, _mm_setzero_si128()));
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 facing = _mm_and_ps(dot(nx, ny, nz, w.vx, w.vy, w.vz), absMask);
    keep = _mm_and_ps(keep, _mm_cmplt_ps(facing, _mm_set1_ps(kWallDot)));
    const __m128 below = _mm_set1_ps(-kHeightBand), above = _mm_set1_ps(kHeightBand);
    for (__m128 y : {y0, y1, y2}) {
        const __m128 dy = _mm_sub_ps(y, w.cy);
        keep = _mm_and_ps(keep, _mm_and_ps(_mm_cmpgt_ps(dy, below), _mm_cmplt_ps(dy, above)));
    }
    if (_mm_movemask_ps(keep) == 0) return d;

    const __m128 half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f);
    const __m128 lift = _mm_set1_ps(kLift);
    const __m128 lx = mul(nx, lift), ly = mul(ny, lift), lz = mul(nz, lift);
    __m128 allAbove = _mm_castsi128_ps(_mm_set1_epi32(-1)), allBelow = allAbove, near = _mm_setzero_ps();
    __m128 u[3], v[3];
    const __m128 xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2}, zs[3] = {z0, z1, z2};
    for (int i = 0; i < 3; ++i) {
        const __m128 rx = _mm_sub_ps(xs[i], w.cx), ry = _mm_sub_ps(ys[i], w.cy), rz = _mm_sub_ps(zs[i], w.cz);
        u[i] = add(half, dot(rx, ry, rz, w.sux, w.suy, w.suz));
        v[i] = add(half, dot(rx, ry, rz, w.svx, w.svy, w.svz));
        allAbove = _mm_and_ps(allAbove, _mm_and_ps(_mm_cmpgt_ps(u[i], one), _mm_cmpgt_ps(v[i], one)));
        allBelow = _mm_and_ps(allBelow, _mm_and_ps(_mm_cmplt_ps(u[i], minusOne), _mm_cmplt_ps(v[i], minusOne)));
        near = _mm_or_ps(near, _mm_cmple_ps(dot(rx, ry, rz, rx, ry, rz), w.far2));
    }
    keep = _mm_andnot_ps(_mm_or_ps(allAbove, allBelow), _mm_and_ps(keep, near));
    const int kept = _mm_movemask_ps(keep);
    if (kept == 0) return d;

    // Back to one register per quarter of a triangle: floats 0-3, 4-7,
    // 8-11 and 11-14 (float 11 is written twice with the same value).
    __m128 a0 = add(x0, lx), a1 = add(y0, ly), a2 = add(z0, lz), a3 = add(x1, lx);
    transpose(a0, a1, a2, a3);
    __m128 b0 = add(y1, ly), b1 = add(z1, lz), b2 = add(x2, lx), b3 = add(y2, ly);
    transpose(b0, b1, b2, b3);
    __m128 c0 = add(z2, lz), c1 = u[0], c2 = v[0], c3 = u[1];
    transpose(c0, c1, c2, c3);
    __m128 d0 = u[1], d1 = v[1], d2 = u[2], d3 = v[2];
    transpose(d0, d1, d2, d3);
    const __m128 rows[4][4] = {{a0, b0, c0, d0}, {a1, b1, c1, d1}, {a2, b2, c2, d2}, {a3, b3, c3, d3}};
    for (int k = 0; k < 4; ++k) {
        if (!(kept & (1 << k))) continue;
        // Written in place: staging through a buffer and copying it would
        // read back the overlapping stores, which the processor cannot
        // forward.
        float* f = &d->corners[0][0];
        _mm_storeu_ps(f, rows[k][0]);
        _mm_storeu_ps(f + 4, rows[k][1]);
        _mm_storeu_ps(f + 8, rows[k][2]);
        _mm_storeu_ps(f + 11, rows[k][3]);
        ++d;
    }
    return d;
}

// The batches, with the encoding every x86-64 has.
wsDecalTriangle* projectBatches(const WideProjection& w, const elCollisionTriangleInfo* t, size_t n, wsDecalTriangle* d) {
    for (size_t i = 0; i < n; i += 4) d = projectFour(w, t + i, d);
    return d;
}

// AVX: eight triangles a batch, one per float of a 256-bit register (the
// low half holds triangles 0-3, the high half 4-7). The operations are
// the 128-bit form's, done on both halves; AVX brings no fused
// multiply-add, so the results stay the same bits.
#define PELMAR_AVX_INLINE inline __attribute__((always_inline, target("avx")))

// Floats `offset` to `offset` + 3 of triangles k (low half) and k + 4 (high half).
PELMAR_AVX_INLINE __m256 pair(const elCollisionTriangleInfo* t, int k, int offset) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&t[k].v[0].x + offset)),
                                _mm_loadu_ps(&t[k + 4].v[0].x + offset), 1);
}

// The 4 x 4 transpose within each half.
PELMAR_AVX_INLINE void transpose8(__m256& a, __m256& b, __m256& c, __m256& d) {
    const __m256 t0 = _mm256_unpacklo_ps(a, b), t1 = _mm256_unpacklo_ps(c, d);
    const __m256 t2 = _mm256_unpackhi_ps(a, b), t3 = _mm256_unpackhi_ps(c, d);
    a = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
    b = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
    c = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
    d = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

PELMAR_AVX_INLINE __m256 dot8(__m256 ax, __m256 ay, __m256 az, __m256 bx, __m256 by, __m256 bz) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(ax, bx), _mm256_mul_ps(ay, by)), _mm256_mul_ps(az, bz));
}

__attribute__((target("avx"))) wsDecalTriangle* projectBatchesAvx(const Projection& p, const elCollisionTriangleInfo* t,
                                                                  size_t n, wsDecalTriangle* d) {
    const __m256 cx = _mm256_set1_ps(p.centre.x), cy = _mm256_set1_ps(p.centre.y), cz = _mm256_set1_ps(p.centre.z);
    const __m256 sux = _mm256_set1_ps(p.su.x), suy = _mm256_set1_ps(p.su.y), suz = _mm256_set1_ps(p.su.z);
    const __m256 svx = _mm256_set1_ps(p.sv.x), svy = _mm256_set1_ps(p.sv.y), svz = _mm256_set1_ps(p.sv.z);
    const __m256 vx = _mm256_set1_ps(p.v.x), vy = _mm256_set1_ps(p.v.y), vz = _mm256_set1_ps(p.v.z);
    const __m256 far2 = _mm256_set1_ps(p.far2);
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 wallDot = _mm256_set1_ps(kWallDot);
    const __m256 below = _mm256_set1_ps(-kHeightBand), above = _mm256_set1_ps(kHeightBand);
    const __m256 half = _mm256_set1_ps(0.5f), one = _mm256_set1_ps(1.0f), minusOne = _mm256_set1_ps(-1.0f);
    const __m256 lift = _mm256_set1_ps(kLift);
    const __m256 allSet = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    for (size_t i = 0; i + 8 <= n; i += 8, t += 8) {
        // Undecorated surfaces, read as plain integers.
        int decorated = 0;
        for (int k = 0; k < 8; ++k) decorated |= (t[k].surfaceValue & 0x80) ? 0 : 1 << k;
        if (decorated == 0) continue;
        __m256 x0 = pair(t, 0, 0), y0 = pair(t, 1, 0), z0 = pair(t, 2, 0), x1 = pair(t, 3, 0);
        transpose8(x0, y0, z0, x1);
        __m256 y1 = pair(t, 0, 4), z1 = pair(t, 1, 4), x2 = pair(t, 2, 4), y2 = pair(t, 3, 4);
        transpose8(y1, z1, x2, y2);
        __m256 z2 = pair(t, 0, 8), sv = pair(t, 1, 8), nx = pair(t, 2, 8), ny = pair(t, 3, 8);
        transpose8(z2, sv, nx, ny);
        const __m256 nz0 = _mm256_unpacklo_ps(pair(t, 0, 12), pair(t, 1, 12));
        const __m256 nz1 = _mm256_unpacklo_ps(pair(t, 2, 12), pair(t, 3, 12));
        const __m256 nz = _mm256_shuffle_ps(nz0, nz1, _MM_SHUFFLE(1, 0, 1, 0));

        const __m256 facing = _mm256_and_ps(dot8(nx, ny, nz, vx, vy, vz), absMask);
        __m256 keep = _mm256_cmp_ps(facing, wallDot, _CMP_LT_OQ);
        for (__m256 y : {y0, y1, y2}) {
            const __m256 dy = _mm256_sub_ps(y, cy);
            keep = _mm256_and_ps(keep, _mm256_and_ps(_mm256_cmp_ps(dy, below, _CMP_GT_OQ),
                                                     _mm256_cmp_ps(dy, above, _CMP_LT_OQ)));
        }
        if ((_mm256_movemask_ps(keep) & decorated) == 0) continue;

        const __m256 lx = _mm256_mul_ps(nx, lift), ly = _mm256_mul_ps(ny, lift), lz = _mm256_mul_ps(nz, lift);
        __m256 allAbove = allSet, allBelow = allSet, near = _mm256_setzero_ps();
        __m256 u[3], v[3];
        const __m256 xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2}, zs[3] = {z0, z1, z2};
        for (int c = 0; c < 3; ++c) {
            const __m256 rx = _mm256_sub_ps(xs[c], cx), ry = _mm256_sub_ps(ys[c], cy), rz = _mm256_sub_ps(zs[c], cz);
            u[c] = _mm256_add_ps(half, dot8(rx, ry, rz, sux, suy, suz));
            v[c] = _mm256_add_ps(half, dot8(rx, ry, rz, svx, svy, svz));
            allAbove = _mm256_and_ps(allAbove, _mm256_and_ps(_mm256_cmp_ps(u[c], one, _CMP_GT_OQ),
                                                             _mm256_cmp_ps(v[c], one, _CMP_GT_OQ)));
            allBelow = _mm256_and_ps(allBelow, _mm256_and_ps(_mm256_cmp_ps(u[c], minusOne, _CMP_LT_OQ),
                                                             _mm256_cmp_ps(v[c], minusOne, _CMP_LT_OQ)));
            near = _mm256_or_ps(near, _mm256_cmp_ps(dot8(rx, ry, rz, rx, ry, rz), far2, _CMP_LE_OQ));
        }
        keep = _mm256_andnot_ps(_mm256_or_ps(allAbove, allBelow), _mm256_and_ps(keep, near));
        const int kept = _mm256_movemask_ps(keep) & decorated;
        if (kept == 0) continue;

        // Floats 0-3, 4-7, 8-11 and 11-14 of each triangle, as in the
        // 128-bit form.
        __m256 a0 = _mm256_add_ps(x0, lx), a1 = _mm256_add_ps(y0, ly), a2 = _mm256_add_ps(z0, lz),
               a3 = _mm256_add_ps(x1, lx);
        transpose8(a0, a1, a2, a3);
        __m256 b0 = _mm256_add_ps(y1, ly), b1 = _mm256_add_ps(z1, lz), b2 = _mm256_add_ps(x2, lx),
               b3 = _mm256_add_ps(y2, ly);
        transpose8(b0, b1, b2, b3);
        __m256 c0 = _mm256_add_ps(z2, lz), c1 = u[0], c2 = v[0], c3 = u[1];
        transpose8(c0, c1, c2, c3);
        __m256 e0 = u[1], e1 = v[1], e2 = u[2], e3 = v[2];
        transpose8(e0, e1, e2, e3);
        const __m256 rows[4][4] = {{a0, b0, c0, e0}, {a1, b1, c1, e1}, {a2, b2, c2, e2}, {a3, b3, c3, e3}};
        for (int k = 0; k < 8; ++k) {
            if (!(kept & (1 << k))) continue;
            const __m256* r = rows[k & 3];
            float* f = &d->corners[0][0];
            if (k < 4) {
                _mm_storeu_ps(f, _mm256_castps256_ps128(r[0]));
                _mm_storeu_ps(f + 4, _mm256_castps256_ps128(r[1]));
                _mm_storeu_ps(f + 8, _mm256_castps256_ps128(r[2]));
                _mm_storeu_ps(f + 11, _mm256_castps256_ps128(r[3]));
            } else {
                _mm_storeu_ps(f, _mm256_extractf128_ps(r[0], 1));
                _mm_storeu_ps(f + 4, _mm256_extractf128_ps(r[1], 1));
                _mm_storeu_ps(f + 8, _mm256_extractf128_ps(r[2], 1));
                _mm_storeu_ps(f + 11, _mm256_extractf128_ps(r[3], 1));
            }
            ++d;
        }
    }
    return d;
}

#undef PELMAR_AVX_INLINE
#undef PELMAR_INLINE

#endif

}  // namespace decalprojection
}  // namespace

void wsDecalContext::projectTriangles(const Snapshot& s, const std::vector<elCollisionTriangleInfo>& source,
                                      std::vector<wsDecalTriangle>& out, ProjectionPath path) {
    using namespace decalprojection;
    Projection p;
    if (!prepare(s, p)) return;
#if defined(__SSE2__)
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (path == ProjectionPath::best) path = hasAvx ? ProjectionPath::avx : ProjectionPath::sse2;
    if (path == ProjectionPath::avx && !hasAvx) path = ProjectionPath::sse2;
    if (path != ProjectionPath::plain) {
        const size_t n = source.size(), step = path == ProjectionPath::avx ? 8 : 4, batched = n - n % step;
        // Room for every batched triangle at once (one clear of the new
        // room), cut back to what was kept.
        const size_t base = out.size();
        out.resize(base + batched);
        wsDecalTriangle* d = out.data() + base;
        d = path == ProjectionPath::avx ? projectBatchesAvx(p, source.data(), batched, d)
                                        : projectBatches(widen(p), source.data(), batched, d);
        out.resize(size_t(d - out.data()));
        for (size_t i = batched; i < n; ++i) projectOne(p, source[i], out);
        return;
    }
#else
    (void)path;
#endif
    for (const elCollisionTriangleInfo& t : source) projectOne(p, t, out);
}
