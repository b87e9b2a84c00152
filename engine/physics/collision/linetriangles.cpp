/*
 * Runs the one-sided line test on prepared triangles in three widths: a scalar test, a four-wide
 * SSE2 test (a loop over the scalar one without SSE2), and an eight-wide AVX test chosen at run
 * time. The wide forms load the first three 16-byte rows of each triangle and transpose them, so
 * each register holds one component for every triangle. They then repeat the scalar steps lane by
 * lane, with compares that treat NaN as the scalar test does. lineHitsPreparedTriangles8 asks
 * lineTestsEightWide whether the processor has AVX, and otherwise runs two four-wide tests.
 */
#include "engine/physics/collision/linetriangles.h"

#include "engine/physics/collision/collisionprimitive.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
// Only x86-64 builds get the AVX path; its functions carry a per-function AVX target, so the rest
// of the file stays baseline and the path runs only after the run-time check.
#define EL_LINE_TESTS_AVX 1
#endif

// The wide loads read floats 0-11 of each triangle in 16-byte steps, so p, e1, e2 and n must be
// packed floats from the start of the struct.
static_assert(sizeof(elLineTriangle) == 64, "a prepared triangle is one cache line, read as 16-byte rows");

// A scaled barycentric test: with dn = d.n, b1 and b2 are the weights of the second and third
// corners times -dn, and h = n.s is the origin's height times |n|. Example: p = 0, e1 = (1,0,0),
// e2 = (0,1,0), n = (0,0,1), origin (0.25,0.25,2), direction (0,0,-1), length 5 give dn = -1, b1 =
// b2 = 0.25, b1 + b2 = 0.5 ≤ 1 and h = 2 ≤ 5, so the distance is 2.
bool lineHitsPreparedTriangle(const elCollisionLine& line, const elLineTriangle& tri, float& distance) {
    const elVec3& p = tri.p;
    const elVec3& e1 = tri.e1;
    const elVec3& e2 = tri.e2;
    const elVec3& n = tri.n;
    const float dn = elVec3::dot(line.direction, n);
    // The negated compare rejects a NaN dn; lines parallel to the face or leaving its front (dn ≥
    // -0.00001) never hit.
    if (!(dn < -0.00001f)) return false;
    const elVec3 s = line.origin - p;
    const float b1 = elVec3::dot(line.direction, elVec3::cross(e2, s));
    // The -0.00001 slack lets points on an edge, or a hair outside it, count as inside.
    if (b1 < -0.00001f) return false;
    const float b2 = -elVec3::dot(line.direction, elVec3::cross(e1, s));
    if (b2 < -0.00001f) return false;
    // Third edge: b1 + b2 may not exceed -dn, which is a weight sum of one once scaled.
    if (-dn < b1 + b2) return false;
    const float h = elVec3::dot(n, s);
    // h < 0 puts the origin behind the plane; h > -dn * length puts the plane beyond the line's
    // end.
    if (h < 0 || h > -dn * line.length) return false;
    // The line meets the plane at origin + t * direction where h + t * dn = 0.
    distance = h / -dn;
    return distance >= 0;
}

#if defined(__SSE2__)
// An early exit leaves distances unwritten; otherwise all four lanes are stored, misses included,
// so only lanes whose bit is set hold a hit distance.
uint32_t lineHitsPreparedTriangles4(const elCollisionLine& line, const elLineTriangle* const triangles[4],
                                    float distances[4]) {
    // Each triangle is three rows: (p, e1.x), (e1.y, e1.z, e2.x, e2.y),
    // (e2.z, n); transposing the rows of four triangles gives one register
    // per component.
    const float* t0 = &triangles[0]->p.x;
    const float* t1 = &triangles[1]->p.x;
    const float* t2 = &triangles[2]->p.x;
    const float* t3 = &triangles[3]->p.x;
    __m128 px = _mm_loadu_ps(t0), py = _mm_loadu_ps(t1), pz = _mm_loadu_ps(t2), e1x = _mm_loadu_ps(t3);
    _MM_TRANSPOSE4_PS(px, py, pz, e1x);
    __m128 e1y = _mm_loadu_ps(t0 + 4), e1z = _mm_loadu_ps(t1 + 4), e2x = _mm_loadu_ps(t2 + 4), e2y = _mm_loadu_ps(t3 + 4);
    _MM_TRANSPOSE4_PS(e1y, e1z, e2x, e2y);
    __m128 e2z = _mm_loadu_ps(t0 + 8), nx = _mm_loadu_ps(t1 + 8), ny = _mm_loadu_ps(t2 + 8), nz = _mm_loadu_ps(t3 + 8);
    _MM_TRANSPOSE4_PS(e2z, nx, ny, nz);

    const __m128 dx = _mm_set1_ps(line.direction.x), dy = _mm_set1_ps(line.direction.y), dz = _mm_set1_ps(line.direction.z);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 eps = _mm_set1_ps(-0.00001f);
    const __m128 zero = _mm_setzero_ps();

    // Every sum is formed as the scalar dot and cross products form it.
    const __m128 dn = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, nx), _mm_mul_ps(dy, ny)), _mm_mul_ps(dz, nz));
    // This compare is ordered, so a NaN dn fails here as it does in the scalar test's negated
    // compare.
    __m128 ok = _mm_cmplt_ps(dn, eps);
    if (_mm_movemask_ps(ok) == 0) return 0;
    const __m128 sx = _mm_sub_ps(_mm_set1_ps(line.origin.x), px);
    const __m128 sy = _mm_sub_ps(_mm_set1_ps(line.origin.y), py);
    const __m128 sz = _mm_sub_ps(_mm_set1_ps(line.origin.z), pz);
    // b1 = d . (e2 x s)
    const __m128 c2x = _mm_sub_ps(_mm_mul_ps(e2y, sz), _mm_mul_ps(e2z, sy));
    const __m128 c2y = _mm_sub_ps(_mm_mul_ps(e2z, sx), _mm_mul_ps(e2x, sz));
    const __m128 c2z = _mm_sub_ps(_mm_mul_ps(e2x, sy), _mm_mul_ps(e2y, sx));
    const __m128 b1 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, c2x), _mm_mul_ps(dy, c2y)), _mm_mul_ps(dz, c2z));
    // cmpnlt is true for NaN, which matches the scalar test, since that test rejects only on an
    // ordered less-than.
    ok = _mm_and_ps(ok, _mm_cmpnlt_ps(b1, eps));
    // b2 = -(d . (e1 x s))
    const __m128 c1x = _mm_sub_ps(_mm_mul_ps(e1y, sz), _mm_mul_ps(e1z, sy));
    const __m128 c1y = _mm_sub_ps(_mm_mul_ps(e1z, sx), _mm_mul_ps(e1x, sz));
    const __m128 c1z = _mm_sub_ps(_mm_mul_ps(e1x, sy), _mm_mul_ps(e1y, sx));
    // Xor with -0.0f flips the sign bit, giving the scalar code's negation.
    const __m128 b2 = _mm_xor_ps(sign, _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, c1x), _mm_mul_ps(dy, c1y)), _mm_mul_ps(dz, c1z)));
    ok = _mm_and_ps(ok, _mm_cmpnlt_ps(b2, eps));
    const __m128 minusDn = _mm_xor_ps(sign, dn);
    ok = _mm_and_ps(ok, _mm_cmpnlt_ps(minusDn, _mm_add_ps(b1, b2)));
    const __m128 h = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, sx), _mm_mul_ps(ny, sy)), _mm_mul_ps(nz, sz));
    ok = _mm_and_ps(ok, _mm_cmpnlt_ps(h, zero));
    ok = _mm_and_ps(ok, _mm_cmpngt_ps(h, _mm_mul_ps(minusDn, _mm_set1_ps(line.length))));
    if (_mm_movemask_ps(ok) == 0) return 0;
    const __m128 distance = _mm_div_ps(h, minusDn);
    // This compare is ordered, so a NaN distance fails, as the scalar distance >= 0 does.
    ok = _mm_and_ps(ok, _mm_cmpge_ps(distance, zero));
    _mm_storeu_ps(distances, distance);
    return uint32_t(_mm_movemask_ps(ok));
}
#else
uint32_t lineHitsPreparedTriangles4(const elCollisionLine& line, const elLineTriangle* const triangles[4],
                                    float distances[4]) {
    // Without SSE2, four scalar tests run, and bit i is set for each hit.
    uint32_t hits = 0;
    for (int i = 0; i < 4; ++i)
        if (lineHitsPreparedTriangle(line, *triangles[i], distances[i])) hits |= 1u << i;
    return hits;
}
#endif

#ifdef EL_LINE_TESTS_AVX
namespace {

// Rows k of triangles i and i + 4 side by side, one register.
__attribute__((target("avx"))) inline __m256 rowPair(const elLineTriangle* const triangles[8], int i, int row) {
    // The low half comes from triangles[i] and the high half from triangles[i + 4], both at float
    // 4 * row. After the transpose, lanes 0-3 are triangles 0-3 and lanes 4-7 are triangles 4-7,
    // so the movemask bits line up with triangles[].
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&triangles[i]->p.x + 4 * row)),
                                _mm_loadu_ps(&triangles[i + 4]->p.x + 4 * row), 1);
}

// The four-by-four transpose within each half.
__attribute__((target("avx"))) inline void transpose(__m256& a, __m256& b, __m256& c, __m256& d) {
    const __m256 t0 = _mm256_unpacklo_ps(a, b), t1 = _mm256_unpacklo_ps(c, d);
    const __m256 t2 = _mm256_unpackhi_ps(a, b), t3 = _mm256_unpackhi_ps(c, d);
    // Unpack and shuffle work within each 128-bit half, so the two halves transpose independently;
    // 0x44 takes elements 0-1 of each source, 0xEE elements 2-3.
    a = _mm256_shuffle_ps(t0, t1, 0x44);
    b = _mm256_shuffle_ps(t0, t1, 0xEE);
    c = _mm256_shuffle_ps(t2, t3, 0x44);
    d = _mm256_shuffle_ps(t2, t3, 0xEE);
}

// Needs AVX; its only caller runs it after lineTestsEightWide reports AVX.
__attribute__((target("avx"))) uint32_t eightWide(const elCollisionLine& line, const elLineTriangle* const triangles[8],
                                                  float distances[8]) {
    __m256 px = rowPair(triangles, 0, 0), py = rowPair(triangles, 1, 0), pz = rowPair(triangles, 2, 0), e1x = rowPair(triangles, 3, 0);
    transpose(px, py, pz, e1x);
    __m256 e1y = rowPair(triangles, 0, 1), e1z = rowPair(triangles, 1, 1), e2x = rowPair(triangles, 2, 1), e2y = rowPair(triangles, 3, 1);
    transpose(e1y, e1z, e2x, e2y);
    __m256 e2z = rowPair(triangles, 0, 2), nx = rowPair(triangles, 1, 2), ny = rowPair(triangles, 2, 2), nz = rowPair(triangles, 3, 2);
    transpose(e2z, nx, ny, nz);

    const __m256 dx = _mm256_set1_ps(line.direction.x), dy = _mm256_set1_ps(line.direction.y), dz = _mm256_set1_ps(line.direction.z);
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 eps = _mm256_set1_ps(-0.00001f);
    const __m256 zero = _mm256_setzero_ps();

    // The operations of the four-wide test, in the same order; the compares
    // keep the scalar test's treatment of NaN (ordered "less", unordered "not less").
    const __m256 dn = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, nx), _mm256_mul_ps(dy, ny)), _mm256_mul_ps(dz, nz));
    __m256 ok = _mm256_cmp_ps(dn, eps, _CMP_LT_OS);
    if (_mm256_movemask_ps(ok) == 0) return 0;
    const __m256 sx = _mm256_sub_ps(_mm256_set1_ps(line.origin.x), px);
    const __m256 sy = _mm256_sub_ps(_mm256_set1_ps(line.origin.y), py);
    const __m256 sz = _mm256_sub_ps(_mm256_set1_ps(line.origin.z), pz);
    const __m256 c2x = _mm256_sub_ps(_mm256_mul_ps(e2y, sz), _mm256_mul_ps(e2z, sy));
    const __m256 c2y = _mm256_sub_ps(_mm256_mul_ps(e2z, sx), _mm256_mul_ps(e2x, sz));
    const __m256 c2z = _mm256_sub_ps(_mm256_mul_ps(e2x, sy), _mm256_mul_ps(e2y, sx));
    const __m256 b1 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, c2x), _mm256_mul_ps(dy, c2y)), _mm256_mul_ps(dz, c2z));
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(b1, eps, _CMP_NLT_US));
    const __m256 c1x = _mm256_sub_ps(_mm256_mul_ps(e1y, sz), _mm256_mul_ps(e1z, sy));
    const __m256 c1y = _mm256_sub_ps(_mm256_mul_ps(e1z, sx), _mm256_mul_ps(e1x, sz));
    const __m256 c1z = _mm256_sub_ps(_mm256_mul_ps(e1x, sy), _mm256_mul_ps(e1y, sx));
    const __m256 b2 =
        _mm256_xor_ps(sign, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, c1x), _mm256_mul_ps(dy, c1y)), _mm256_mul_ps(dz, c1z)));
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(b2, eps, _CMP_NLT_US));
    const __m256 minusDn = _mm256_xor_ps(sign, dn);
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(minusDn, _mm256_add_ps(b1, b2), _CMP_NLT_US));
    const __m256 h = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(nx, sx), _mm256_mul_ps(ny, sy)), _mm256_mul_ps(nz, sz));
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(h, zero, _CMP_NLT_US));
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(h, _mm256_mul_ps(minusDn, _mm256_set1_ps(line.length)), _CMP_NGT_US));
    if (_mm256_movemask_ps(ok) == 0) return 0;
    const __m256 distance = _mm256_div_ps(h, minusDn);
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(distance, zero, _CMP_GE_OS));
    _mm256_storeu_ps(distances, distance);
    return uint32_t(_mm256_movemask_ps(ok));
}

bool detectAvx() {
    // __builtin_cpu_init is called first so that the feature query also works before static
    // constructors have run.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

}  // namespace
#endif

bool lineTestsEightWide() {
#ifdef EL_LINE_TESTS_AVX
    // The function-local static runs the check once, on the first call, with thread-safe
    // initialisation.
    static const bool avx = detectAvx();
    return avx;
#else
    return false;
#endif
}

uint32_t lineHitsPreparedTriangles8(const elCollisionLine& line, const elLineTriangle* const triangles[8],
                                    float distances[8]) {
#ifdef EL_LINE_TESTS_AVX
    if (lineTestsEightWide()) return eightWide(line, triangles, distances);
#endif
    // The second half's bits are shifted to 4-7, so bit i still matches triangles[i].
    return lineHitsPreparedTriangles4(line, triangles, distances) |
           (lineHitsPreparedTriangles4(line, triangles + 4, distances + 4) << 4);
}
