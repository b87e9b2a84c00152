#include "game/trigger/gates/gatelook.h"

#include "game/trigger/triggerrace.h"

void gaSlalomNodes::fitToWidth(const elMatrix43& t, float bodyWidth, float edgeWidth) {
    present = true;
    bodyScale = 1.0f;
    offset = elVec3();
    const float gateWidth = t.row[0].length();
    if (!(bodyWidth > 0.0f) || !(gateWidth > bodyWidth)) return;
    bodyScale = (gateWidth - edgeWidth * 1.545f) / bodyWidth;
    offset = t.row[0].normalised() * ((gateWidth - bodyWidth) * 0.5f);
}

void slalomModels(int32_t colour, std::string& active, std::string& inactive) {
    if (colour == 0) {
        active = inactive = "Misc/slalom_green/slalom_green";
    } else if (colour == 1) {
        active = "Misc/slalom_blue/slalom_active";
        inactive = "Misc/slalom_blue/slalom_inactive";
    } else {
        active = "Misc/slalom/slalom_active";
        inactive = "Misc/slalom/slalom_inactive";
    }
}

elMatrix43 placeOnGround(const elMatrix43& transform) {
    elMatrix43 m = transform;
    gaTriggerRace* race = gaTriggerRace::instance();
    if (!race) return m;
    const elVec3 p = m.row[3];
    elVec3 hit, normal;
    // Align: a ray from 1 above to 5 below.
    if (race->groundRay(p + elVec3(0, 1, 0), p - elVec3(0, 5, 0), hit, normal)) {
        const elVec3 lengths = m.getAxisLengths();
        elVec3 up = normal;
        elVec3 forward = m.row[2].normalised();
        elVec3 side = elVec3::cross(up, forward).normalised();
        forward = elVec3::cross(side, up).normalised();
        m.row[0] = side * lengths.x;
        m.row[1] = up * lengths.y;
        m.row[2] = forward * lengths.z;
    }
    // Snap: a ray from 2 above to 5 below.
    if (race->groundRay(p + elVec3(0, 2, 0), p - elVec3(0, 5, 0), hit, normal)) m.row[3] = hit;
    return m;
}

void playChallengeSound(const char* name) {
    if (gaTriggerRace* race = gaTriggerRace::instance()) race->playSound(name, 1.0f, 0.0f, race->profileVolume());
}
