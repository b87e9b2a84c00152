// Names and small helpers shared by the vehicle select's files.
#pragma once

#include <cstdint>

#include "engine/visual/visual.h"

namespace gaVehicleSelectShared {

inline constexpr const char* kCarouselModel = "BE/3DMenus/VehicleSelect/carousel";
inline constexpr const char* kGarageModel = "BE/3DMenus/VehicleSelect/garage";
inline constexpr const char* kCameraPath = "BE/3DMenus/VehicleSelect/eventCam";
inline constexpr const char* kPaintShopSet = "BE/3DMenus/Paintshop";
// Pi and two pi, for half and whole turns of the carousel.
inline constexpr float kHalfTurnRadians = 3.14159265f;
inline constexpr float kFullTurnRadians = 6.28318531f;

// Only 0 to 3 index the four colour rows; any other value, such as the -1 given when there is no
// event setup, is unusable.
inline bool usableColour(int32_t c) { return c >= 0 && c < 4; }

// Sets both the shown flag and the visibility. A null visual is ignored.
inline void show(elVisual* visual, bool on) {
    if (!visual) return;
    visual->shown = on ? 1 : 0;
    visual->setVisible(on);
}

}  // namespace gaVehicleSelectShared
