#pragma once
// Colours, fonts and units shared by the results sheet, its prompts, its
// leaderboard panel and the value texts.
#include <cstdint>

#include "engine/ui/uifonttable.h"
#include "game/base/event/eventsetup.h"
#include "game/base/hotseatmultiplayermanager.h"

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

// The sheet's colours: the pass text and the prompt labels, the fail text and
// the texts' drop shadows.
inline constexpr float kPassColour[4] = {1.0f, 1.0f, 1.0f, 0.4f};
inline constexpr float kFailColour[4] = {1.0f, 0.0f, 0.0f, 0.3f};
inline constexpr float kShadowColour[4] = {0.0f, 0.0f, 0.0f, 0.4f};
// The sheet's three fonts, "fonts/font_b/verysmall", "fonts/font_a/large" and
// "fonts/font_a/small", and the prompts' font 6, by index in the UI manager's table.
inline constexpr int32_t kFontVerySmall = kFontBVerySmall;
inline constexpr int32_t kFontLarge = kFontALarge;
inline constexpr int32_t kFontSmall = kFontASmall;
inline constexpr int32_t kPromptFont = kFontBSmall;
// The pad buttons' texture set, and how far an icon stands from its label.
inline constexpr const char* kButtons = "fe/common/buttons/xbox_buttons";
inline constexpr float kIconGap = 50.0f;

// The hot-seat manager while hot-seat play is on, else null.
inline gaHotSeatMultiplayerManager* resultsHotSeat() {
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    return hotSeat && hotSeat->active ? hotSeat : nullptr;
}
