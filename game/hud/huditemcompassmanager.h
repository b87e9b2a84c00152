#pragma once
// gaHUDItemCompassManager: the level's list of places the hub compass points
// at. Interact zones that launch events add one marker each while the level
// builds; the compass item reads the list; the level loader deletes the list
// at unload, so every level starts empty.
#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"
#include "game/base/singleton.h"

class gaHUDItemCompassManager : public gaSingleton<gaHUDItemCompassManager> {
public:
    static constexpr const char* kSingletonName = "gaHUDItemCompassManager";

    struct Marker {
        // Length of the zone's first axis.
        float extent = 0.0f;
        elVec3 position{0, 0, 0};
        int32_t flag = 0;
    };

    gaHUDItemCompassManager() { markers.reserve(1); }
    virtual ~gaHUDItemCompassManager() = default;

    void add(const elVec3& position, float extent, int32_t flag) { markers.push_back(Marker{extent, position, flag}); }

    std::vector<Marker> markers;
};
