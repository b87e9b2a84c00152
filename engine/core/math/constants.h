#pragma once
// Values the start-up code derives once from compiled defaults, before the
// process entry runs, grouped by the area that reads them. None depends on
// the machine, the command line, the data or the display mode chosen later
// (the layout values are scaled from the 640 x 448 design onto the default
// 1280 x 720 screen). They are ordinary dynamic initialisers of one
// translation unit: read them at run time, not from other static
// initialisers. The spring table's derived values live in spring.h.

#include <cstdint>

#include "engine/core/math/colour.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"

namespace elStartupValues {

// ---- vehicles ----
extern const float vehicleCosOf0_567232;         // 0.8433914
extern const float vehicleCosOf0_3185226;        // 0.9496991
extern const float vehicleHalfWidthAt80[2];      // tan(0.8433914) * 80 * 0.5 = 44.93095, kept twice
extern const float vehicleRollOverAxisLimit;     // sin(0.77527523) = 0.6999127

// ---- HUD ----
extern const float hudWidthSixth;                // 767 / 6 = 127.83334
extern const float hudZero;                      // 0
extern const int32_t hudDefaultSeven[2];         // copies of the default 7
extern const float hudAngleStepWide[3];          // (3 pi - pi) / 80 = 0.07853982, kept three times
extern const float hudAngleStepNarrow;           // (2 pi - pi) / 80 = 0.03926991
extern const float hudScaledLength;              // 700 * 0.0625 * 0.85 = 37.1875

// ---- effects ----
extern const float effectsSpeedBand;             // 100 mph - 40 mph in m/s = 26.8224

// ---- hub and vehicle selection ----
extern const float hubZero;                      // 0
extern const elVec3 hubHalfColours[4];           // halves of four default colours

// ---- game flow ----
extern const int32_t flowDefaultSeven;           // a copy of the default 7
struct ResultsLabel {
  int32_t number;
  char text[4];
  bool flag;
};
struct ResultsAnimation {
  float oneDegree;       // 1 degree in radians
  float fullSpin;        // 3150 degrees in radians
  float scale;           // 0.0075
  float scaleTwentieth;  // 0.000375
  float fraction;        // 0.4
  float epsilon;         // 0.0001
  char title[4];         // "--"
  ResultsLabel labels[4];  // numbered 2 to 5, each "--" with its flag cleared
};
extern const float degreesToRadians;             // 0.017453293
extern const ResultsAnimation resultsAnimation;

// ---- triggers ----
extern const elVec3 finishLineDefaultPosition;   // (0, -10000, 0)
extern const elMatrix43 triggerIdentityTables[2][8];
extern const uint8_t triggerZeroBytes[96];

// ---- UI framework: the pop-up box's four corner tables of (u, v) pairs ----
extern const elVec2 popupCornerUv[4][4];

// ---- menus ----
extern const float menuScreenWidth;              // 1280
extern const elVec2 menuRightAnchor;             // (1280 * 560 / 640, 720 * 390 / 448)
extern const elVec2 menuLeftAnchor;              // (1280 * 80 / 640, 720 * 390 / 448)
extern const float menuScale[3];                 // 0.9 in three places
extern const float menuSmallScale;               // 0.675
extern const float menuDoubleRightAngle;         // 2 * 90
extern const float menuDoubleRightAngleRate;     // (2 / 1000) * 90
extern const elColour menuItemColour;            // 159/255, 207/255, 104/255, 1

// ---- developer tools ----
extern const float toolsScale;                   // 0.9

}  // namespace elStartupValues
