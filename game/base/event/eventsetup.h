// What the next level load builds and what the running race is: level and track, the
// event record, the players, the mode, the driver colour, laps and time limit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/names/token.h"
#include "game/base/event/eventinfo.h"
#include "game/base/singleton.h"

// A player of the event set-up.
struct gaPlayerRecord {
    // 0 local human; other kinds are ghost and computer players.
    int32_t kind = 0;
    int32_t slot = -1;
    int32_t zero = 0;
    elName vehicle;
    // Paint and option values of the vehicle choice.
    int32_t values[2] = {0, 0};
    char name[64] = {};
    int32_t last = -1;
};

// A vehicle choice: the vehicle id with its paint and option values.
struct gaVehicleChoice {
    elName vehicle;
    int32_t paint = 0;
    int32_t option = 0;
};

// Driver colours.
enum gaDriverColour : int32_t {
    kDriverNone = -1,
    kDriverGreen = 0,
    kDriverBlue = 1,
    kDriverYellow = 2,
    kDriverRed = 3,
};

class gaEventSetup : public gaSingleton<gaEventSetup> {
public:
    static constexpr const char* kSingletonName = "gaEventSetup";
    static constexpr size_t kMaxPlayers = 9;

    gaEventSetup();

    // Releases the names, resets the event record, empties the players and restores the
    // defaults; the driver colour stays.
    void reset();
    int32_t countLocalPlayers() const;
    // Appends a local player while the list holds fewer than nine records.
    void addLocalPlayer(const gaVehicleChoice& choice);
    // The first three characters of the level name (the track folder).
    std::string getTrackId() const;
    std::string getTrackNamePrefix() const;
    // -1 names the current driver colour; any other value outside 0..3 the empty text.
    const char* getDriverColourName(int32_t colour) const;
    // The key of an event type, null outside 0..31.
    static const char* getEventTypeName(int32_t id);
    // The hub of a driver colour at the profile's hub stage. Defined with the save
    // model, whose profile it reads (game/save/profileevents.cpp).
    void setupHub(int32_t colour);
    // The event type of the current event (its first goal's type).
    int32_t eventType() const { return event.eventType(); }

    elName levelName;
    elName trackName;
    gaEventInfo event;
    std::vector<gaPlayerRecord> players;
    // -1 none, 0 hub, 1 event.
    int32_t mode = -1;
    int32_t startType = 0;
    int32_t driverColour = kDriverNone;
    int32_t hubFlag = 0;
    int32_t lapCount = 1;
    float timeLimit = 0.0f;
    int32_t last = 0;
};

// The hub vehicles: six per driver colour.
extern const char* const kHubVehicles[4][6];
// The per-colour vehicle-id table (green, blue, yellow, red rows of six ids).
inline const char* const (&vehicleIdsByColour)[4][6] = kHubVehicles;
