// The save data of the current profile, kept in memory: settings, progression, career
// statistics, high scores and the own ghost. Reading and writing the save file arrive
// with the save device; until then a profile starts from defaults at every run.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/token.h"
#include "game/flow/singleton.h"

struct gaSaveGameChunkSettings {
    // Two players share the screen side by side instead of one above the other.
    uint8_t sideBySide = 0;
    // The chosen hub vehicle (0..5) per driver colour.
    int32_t vehicleIndex[4] = {0, 0, 0, 0};
    float effectsVolume = 1.0f;
    float otherVolume = 1.0f;
    // Non-zero: miles per hour and feet.
    uint8_t units = 1;
    int32_t trickButton = 0;
};

class gaSaveGameChunkProgression {
public:
    // One per progression event: low 4 bits the event state (3 attempted, 4 passed),
    // bits 4..6 the grade; then the best value.
    struct EventRecord {
        uint8_t stateGrade = 0;
        float best = 0.0f;
    };
    struct PickupRecord {
        elName name;
        uint8_t collected = 0;
        uint8_t secret = 0;
        uint32_t nameHash = 0;
    };
    static constexpr uint32_t kPickupsPerColour = 650;

    // Grade points of all events: grade 1 = 1, grades 2 and 3 = 2, grade 4 and more = 3.
    int32_t sumEventGradePoints() const;
    // Collected tokens and collected secret tokens over every driver colour.
    void countCollectedTokens(int32_t& tokens, int32_t& secretTokens) const;
    // The register entry of a pickup for a driver colour (0..3); a name not held yet is
    // registered as not collected. Null for a bad colour or a full register.
    PickupRecord* collectPickup(const char* name, int32_t colour, int32_t kind);
    // Marks a pickup collected for a driver colour (registering it first).
    bool markCollected(const char* name, int32_t colour);

    std::vector<EventRecord> events;
    uint8_t changed = 0;
    std::vector<PickupRecord> pickups[4];
};

struct gaSaveGameChunkStats {
    float get(const char* key) const;
    void set(const char* key, float value);

    std::map<std::string, float> values;
    uint16_t colourCounts[4] = {};
    uint16_t colourVehicleCounts[4][6] = {};
    uint16_t eventTypeCounts[32] = {};
    uint16_t messageCounts[107] = {};
    float topSpeedMph = 0.0f;
    uint8_t changed = 0;
};

class gaSaveGameChunkHighScores {
public:
    struct Entry {
        float value = -1.0f;
        float second = 0.0f;
        uint8_t flag = 0;
    };
    static constexpr int32_t kEntries = 10;

    // Inserts at the first entry the value beats or equals (or that is empty, -1.0),
    // shifting later entries down and dropping the last; false when it did not place.
    bool insertScore(int32_t eventIndex, float value, float second, bool lowerIsBetter, uint8_t flag);
    // The event's best value (its first entry; -1.0 when none).
    float best(int32_t eventIndex) const;

    std::map<int32_t, std::vector<Entry>> events;
    uint8_t changed = 0;
};

// The profile's own ghost: absent until ghosts are stored in the save file.
struct gaOwnGhost {
    uint8_t present = 0;
    float frameRate = 0.0f;
    float duration = 0.0f;
    uint32_t length = 0;
};

class gaSaveGame : public gaSingleton<gaSaveGame> {
public:
    static constexpr const char* kSingletonName = "gaSaveGame";

    // Makes the progression chunk's event records (one per progression event).
    void sizeEvents(uint32_t count) { progression.events.resize(count); }
    // The own ghost after its check value was verified; null when there is none.
    const gaOwnGhost* getOwnGhost() const { return ownGhost.present ? &ownGhost : nullptr; }

    uint8_t savingDisabled = 0;
    gaSaveGameChunkSettings settings;
    gaSaveGameChunkProgression progression;
    gaSaveGameChunkStats stats;
    gaSaveGameChunkHighScores highScores;
    gaOwnGhost ownGhost;
};
