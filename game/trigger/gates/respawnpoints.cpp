/*
 * Keeps one level-wide list of respawn points behind create and destroy, and finds the nearest
 * point by scanning every point and comparing squared distances, so no square root is taken. Also
 * builds the ramp-jump trigger as a rectangle.
 */
#include "game/trigger/gates/respawnpoints.h"

gaRespawnPointList* gaRespawnPointList::create() {
    if (!s_instance) s_instance = new gaRespawnPointList();
    return s_instance;
}

void gaRespawnPointList::destroy() {
    delete s_instance;
    s_instance = nullptr;
}

void gaRespawnPointList::add(const elVec3& direction, const elVec3& position) {
    // Only the first add into an empty list reserves room for 16 points, so the first adds at
    // level load do not reallocate; after that the vector grows as usual.
    if (points.empty() && points.capacity() < 16) points.reserve(16);
    points.push_back(gaRespawnPoint{position, direction});
}

const gaRespawnPoint* gaRespawnPointList::findNearest(const elVec3& p) const {
    const gaRespawnPoint* answer = nullptr;
    float limit = 9999999.0f;
    for (const gaRespawnPoint& point : points) {
        const float dx = point.position.x - p.x;
        const float dy = point.position.y - p.y;
        const float dz = point.position.z - p.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < limit) {
            answer = &point;
            limit = d2;
        }
    }
    return answer;
}

gaTriggerRampJump::gaTriggerRampJump(const char* name_, const elMatrix43& t)
    : gaTriggerBase(kTriggerRectangle, name_, t) {
    flags = (flags & 0x66) | 0x11;
}
