// Reading the properties of a scene entity the way the level factories need them.
// Keys are found by prefix. Values are read by the kind they were stored with: a text
// only from a text entry and a vector only from a multi-word entry, so that no read
// runs past the value it was given.
#pragma once
#include <cstdint>

#include "engine/core/math/vec.h"

class elScenePropertyList;

namespace gaSceneProps {

// The text of the key, or null when it is absent or not a text.
const char* text(const elScenePropertyList& properties, const char* key);
// The number of the key, or the default when it is absent or a text.
float number(const elScenePropertyList& properties, const char* key, float fallback = 0.0f);
// True when the number is not 0.0.
bool flagOf(const elScenePropertyList& properties, const char* key, bool fallback = false);
// The three floats of a multi-word value; zero when the key is absent or not a vector.
elVec3 vector(const elScenePropertyList& properties, const char* key);
bool has(const elScenePropertyList& properties, const char* key);

}  // namespace gaSceneProps

// Truncated toward zero and held to the int32 range; NaN gives 0 (shared with the
// scene-variable reader of the level environment).
int32_t gaSaturateToInt(float value);
