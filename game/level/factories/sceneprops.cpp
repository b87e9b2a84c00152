/*
 * Looks each key up in the property list and reads its value only when the stored kind suits the
 * read. Otherwise each reader returns its default instead of reading a mismatched kind.
 */
#include "game/level/factories/sceneprops.h"

#include <cmath>

#include "engine/scene/scenepropertylist.h"

namespace gaSceneProps {

namespace {
constexpr int32_t kNumber = 1;
constexpr int32_t kText = 2;
constexpr int32_t kVector = 3;
constexpr int32_t kWord = 4;
}  // namespace

bool has(const elScenePropertyList& properties, const char* key) { return properties.findProperty(key) >= 0; }

const char* text(const elScenePropertyList& properties, const char* key) {
    const int32_t i = properties.findProperty(key);
    if (i < 0 || properties[i].kind != kText) return nullptr;
    return properties.textAt(i);
}

float number(const elScenePropertyList& properties, const char* key, float fallback) {
    const int32_t i = properties.findProperty(key);
    if (i < 0) return fallback;
    const int32_t kind = properties[i].kind;
    // A word or vector entry is read as a float too. A text entry, or any other kind, gives the
    // fallback.
    if (kind == kNumber || kind == kWord || kind == kVector) return properties.floatAt(i);
    return fallback;
}

bool flagOf(const elScenePropertyList& properties, const char* key, bool fallback) {
    const int32_t i = properties.findProperty(key);
    if (i < 0) return fallback;
    // The fallback applies only to an absent key. A key that holds text reads as 0 and so gives
    // false.
    return number(properties, key, 0.0f) != 0.0f;
}

elVec3 vector(const elScenePropertyList& properties, const char* key) {
    const int32_t i = properties.findProperty(key);
    if (i < 0 || properties[i].kind != kVector) return elVec3();
    return properties.vec3At(i);
}

}  // namespace gaSceneProps
