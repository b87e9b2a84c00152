// Short texts of numbers for the debug overlays of the cameras, the cars and
// the developer states.
#pragma once

#include <string>

#include "engine/core/math/vec.h"

// "%1.2f" of the value.
std::string floatToText(float value);
// "(%1.2f, %1.2f, %1.2f)" of the three components.
std::string vec3ToText(const elVec3& value);
