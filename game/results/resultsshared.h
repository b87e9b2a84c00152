#pragma once
// Colours and units shared by the results sheet, its leaderboard panel and the
// value texts.
#include <cstdint>

#include "game/flow/event/eventsetup.h"

// The four driver colours' tints: green, blue, yellow, red.
inline constexpr float kDriverTints[4][4] = {{0.6235f, 0.8118f, 0.4078f, 1.0f},
                                             {0.0f, 0.6824f, 0.9373f, 1.0f},
                                             {1.0f, 0.9059f, 0.0863f, 1.0f},
                                             {0.9373f, 0.2275f, 0.2667f, 1.0f}};

// The tint of the event's driver colour; green without an event or for a colour outside 0..3.
inline const float* driverTint() {
    gaEventSetup* setup = gaEventSetup::instance();
    const int32_t colour = setup ? setup->driverColour : 0;
    return kDriverTints[colour >= 0 && colour < 4 ? colour : 0];
}

// The texture set of the event's driver colour under `base` ("BE/RaceResults/"
// for the results sheet): green without an event or for a colour outside 0..3.
inline const char* driverColourSet(const char* const (&sets)[4]) {
    gaEventSetup* setup = gaEventSetup::instance();
    const int32_t colour = setup ? setup->driverColour : 0;
    return sets[colour >= 0 && colour < 4 ? colour : 0];
}
inline const char* resultsSheetSet() {
    static const char* const sets[4] = {"BE/RaceResults/driverGreen", "BE/RaceResults/driverBlue",
                                        "BE/RaceResults/driverYellow", "BE/RaceResults/driverRed"};
    return driverColourSet(sets);
}

inline constexpr float kMetresPerFoot = 0.3048f;
inline constexpr float kKphPerMph = 0.44704f * 3.6f;
