#include "engine/physics/collision/linetriangles.h"

#include "engine/physics/collision/collisionprimitive.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

static_assert(sizeof(elLineTriangle) == 64, "a prepared triangle is one cache line, read as 16-byte rows");

bool lineHitsPreparedTriangle(const elCollisionLine& line, const elLineTriangle& tri, float& distance) {
    const elVec3& p = tri.p;
    const elVec3& e1 = tri.e1;
    const elVec3& e2 = tri.e2;
    const elVec3& n = tri.n;
    const float dn = elVec3::dot(line.direction, n);
    if (!(dn < -0.00001f)) return false;
    const elVec3 s = line.origin - p;
    const float b1 = elVec3::dot(line.direction, elVec3::cross(e2, s));
    if (b1 < -0.00001f) return false;
    const float b2 = -elVec3::dot(line.direction, elVec3::cross(e1, s));
    if (b2 < -0.00001f) return false;
    if (-dn < b1 + b2) return false;
    const float h = elVec3::dot(n, s);
    if (h < 0 || h > -dn * line.length) return false;
    distance = h / -dn;
    return distance >= 0;
}

#if defined(__SSE2__)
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
    ok = _mm_and_ps(ok, _mm_cmpnlt_ps(b1, eps));
    // b2 = -(d . (e1 x s))
    const __m128 c1x = _mm_sub_ps(_mm_mul_ps(e1y, sz), _mm_mul_ps(e1z, sy));
    const __m128 c1y = _mm_sub_ps(_mm_mul_ps(e1z, sx), _mm_mul_ps(e1x, sz));
    const __m128 c1z = _mm_sub_ps(_mm_mul_ps(e1x, sy), _mm_mul_ps(e1y, sx));
    const __m128 b2 = _mm_xor_ps(sign, _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, c1x), _mm_mul_ps(dy, c1y)), _mm_mul_ps(dz, c1z)));
    ok = _mm_and_ps(ok, _mm_cmpnlt_ps(b2, eps));
    const __m128 minusDn = _mm_xor_ps(sign, dn);
    ok = _mm_and_ps(ok, _mm_cmpnlt_ps(minusDn, _mm_add_ps(b1, b2)));
    const __m128 h = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, sx), _mm_mul_ps(ny, sy)), _mm_mul_ps(nz, sz));
    ok = _mm_and_ps(ok, _mm_cmpnlt_ps(h, zero));
    ok = _mm_and_ps(ok, _mm_cmpngt_ps(h, _mm_mul_ps(minusDn, _mm_set1_ps(line.length))));
    if (_mm_movemask_ps(ok) == 0) return 0;
    const __m128 distance = _mm_div_ps(h, minusDn);
    ok = _mm_and_ps(ok, _mm_cmpge_ps(distance, zero));
    _mm_storeu_ps(distances, distance);
    return uint32_t(_mm_movemask_ps(ok));
}
#else
uint32_t lineHitsPreparedTriangles4(const elCollisionLine& line, const elLineTriangle* const triangles[4],
                                    float distances[4]) {
    uint32_t hits = 0;
    for (int i = 0; i < 4; ++i)
        if (lineHitsPreparedTriangle(line, *triangles[i], distances[i])) hits |= 1u << i;
    return hits;
}
#endif
