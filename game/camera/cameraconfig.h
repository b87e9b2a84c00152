#pragma once
// The camera configuration table "cameras" of the script "config/cameras".
//
// The table holds sections of settings; a camera reads the section named
// after the current event, else the one named after its player's vehicle,
// else "default". A key missing from the section, or of a type that is not a
// number, reads as 0: kept as is, the tuned tables rely on it.

#include "engine/core/math/vec.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"

class gaCameraConfig {
public:
    // Miles per hour to metres per second.
    static constexpr float kMph = 0.44704f;

    // Loads "config/cameras" and picks the section for this event and vehicle.
    // While a camera set exists its cameras share one loaded context.
    gaCameraConfig(const char* eventId, const char* vehicleId);
    ~gaCameraConfig();

    // The section whose key matches the event id, else the vehicle id (both
    // without regard to case), else "default"; nil when there is none.
    static elScriptRef selectCameraSection(elScriptContext* context, const char* eventId, const char* vehicleId);

    // The number under prefix + name; 0 when missing or not a number.
    float getFloat(const char* prefix, const char* name) const;
    float getFloat(const char* name) const { return getFloat("", name); }
    int32_t getInt(const char* prefix, const char* name) const;
    bool getBool(const char* name) const;
    // An array of three numbers; zero when missing.
    elVec3 getVec3(const char* name) const;
    const elScriptContext* context() const { return m_context.get(); }

private:
    elSSP<elScriptContext> m_context;
    elScriptRef m_section;
};
