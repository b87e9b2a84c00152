/*
 * The snow field: a small pool that is always alive for drawing, and a list of boxes built from
 * level transforms. Each box keeps six inward planes for point tests.
 */
#include "game/effects/particles/particleworldsnow.h"

#include "game/effects/effectsservices.h"

bool gaParticleWorldSnow::SnowVolume::contains(const elVec3& p) const
{
    for (int k = 0; k < 6; ++k)
        if (elVec3::dot(normals[k], p) + distances[k] < 0.0f)
            return false;
    return true;
}

gaParticleWorldSnow::gaParticleWorldSnow()
{
    // With grid2x2 the eight slots cycle through four quarter cells, so slots 4 to 7 repeat slots
    // 0 to 3.
    build(kCapacity, Walk::grid2x2);
    for (uint32_t i = 0; i < kCapacity; ++i)
        setAlive(i, true);
    gaEffectsServices::loadTextureSet("particles/smoke");
}

void gaParticleWorldSnow::addVolume(const elMatrix43& m)
{
    SnowVolume v;
    v.box = m;
    const elVec3 c = m.translation();
    for (int a = 0; a < 3; ++a) {
        const elVec3 axis = m.row[a];
        const elVec3 n = axis.normalised();
        v.normals[a * 2] = n;
        // Each axis gives two faces half its length from the centre, with normals facing in: axis
        // (4,0,0) at centre (10,0,0) gives x >= 8 and x <= 12.
        v.distances[a * 2] = -elVec3::dot(n, c - axis / 2.0f);
        v.normals[a * 2 + 1] = -n;
        v.distances[a * 2 + 1] = elVec3::dot(n, c + axis / 2.0f);
    }
    volumes.push_back(v);
}
