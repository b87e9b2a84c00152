/*
 * Reads camera settings from the "cameras" table of a script context. The constructor reuses the
 * context held by the camera set when there is one; otherwise it loads the script and hands the
 * context to the set only once the table is present. It then keeps one section reference, and the
 * getters read from it, giving zero or false when the section or key has the wrong type.
 */
#include "game/camera/cameraconfig.h"

#include <cmath>
#include <cstdio>
#include <strings.h>

#include "engine/core/names/token.h"
#include "game/camera/cameraset.h"

namespace {

// The wanted name must be non-null and non-empty, so an empty or missing event id never matches a
// key.
bool sameName(const char* a, const char* b) { return a && b && *b && strcasecmp(a, b) == 0; }

}  // namespace

gaCameraConfig::gaCameraConfig(const char* eventId, const char* vehicleId) {
    gaCameraSet* set = gaCameraSet::instance();
    if (set && set->configContext) {
        m_context = set->configContext;
    } else {
        elScriptContext::initPool();
        m_context = elScriptContext::create(elResource("config/cameras"));
        // A script that failed to load (no "cameras" table) is tried again by
        // the next camera.
        if (set && m_context && m_context->getGlobal("cameras").type() == kScriptTable) set->configContext = m_context;
    }
    m_section = selectCameraSection(m_context.get(), eventId, vehicleId);
}

gaCameraConfig::~gaCameraConfig() {
    // The reference goes before the context that holds its state.
    m_section = elScriptRef();
}

elScriptRef gaCameraConfig::selectCameraSection(elScriptContext* context, const char* eventId,
                                                const char* vehicleId) {
    if (!context) return elScriptRef();
    const elScriptRef cameras = context->getGlobal("cameras");
    if (cameras.type() != kScriptTable) return elScriptRef();
    // Every key is tried against the event id before any key is tried against the vehicle id, so
    // an event section wins whatever the table's key order.
    for (const char* wanted : {eventId, vehicleId}) {
        for (elScriptRef key = cameras.firstKey(); !key.isNil(); key = cameras.nextKey(key)) {
            if (key.type() != kScriptString) continue;
            if (sameName(key.toString(), wanted)) return cameras.get(key);
        }
    }
    return cameras.get("default");
}

float gaCameraConfig::getFloat(const char* prefix, const char* name) const {
    if (m_section.type() != kScriptTable) return 0.0f;
    // prefix then name, cut to 127 characters.
    char key[128];
    size_t length = 0;
    // Each part is copied while one byte is left for the terminator; a 120-character prefix leaves
    // room for only 7 characters of the name.
    for (const char* part : {prefix, name})
        for (const char* c = part; c && *c && length + 1 < sizeof key; ++c) key[length++] = *c;
    key[length] = '\0';
    float value = 0.0f;
    return m_section.getNumber(key, value) ? value : 0.0f;
}

int32_t gaCameraConfig::getInt(const char* prefix, const char* name) const {
    const float v = getFloat(prefix, name);
    // NaN, infinities and values beyond about two billion read as 0, because converting them to
    // int32_t would be undefined.
    if (!std::isfinite(v) || v > 2.0e9f || v < -2.0e9f) return 0;
    return static_cast<int32_t>(v);
}

bool gaCameraConfig::getBool(const char* name) const {
    if (m_section.type() != kScriptTable) return false;
    return m_section.getBool(name);
}

elVec3 gaCameraConfig::getVec3(const char* name) const {
    if (m_section.type() != kScriptTable) return elVec3();
    const elScriptRef value = m_section.get(name);
    if (value.type() != kScriptTable) return elVec3();
    elVec3 v;
    float* out[3] = {&v.x, &v.y, &v.z};
    // A component that is missing or not a number reads as 0 on its own; the others keep their
    // values.
    for (int i = 0; i < 3; ++i) {
        const elScriptRef e = value.getAt(i);
        *out[i] = e.type() == kScriptNumber ? e.toFloat() : 0.0f;
    }
    return v;
}
