/*
 * Defines the start-up values declared in constants.h, each computed once during dynamic
 * initialisation from the compiled defaults in the anonymous namespace. Derived values are
 * evaluated in double and passed through once, which rounds them to float a single time. Layout
 * anchors scale design coordinates to the default screen, and the trigger tables start
 * zero-filled.
 */
#include "engine/core/math/constants.h"

#include <cmath>

#include "engine/core/math/mathfn.h"

namespace elStartupValues {

namespace {
// Compiled defaults the values are made from.
constexpr float kDefaultSeven = 7.0f;
constexpr int32_t kDefaultSevenInt = 7;
constexpr float kDesignWidth = 640.0f;
constexpr float kDesignHeight = 448.0f;
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;
constexpr float kDegreesToRadians = 0.017453293f;
constexpr float kResultsScale = 0.0075f;
constexpr float kHundredMph = 44.704f;
constexpr float kFortyMph = 17.8816f;
constexpr float kRightAngle = 90.0f;
// Default colours of the hub; the hub reads their halves.
constexpr elVec3 kHubColours[4] = {{1.0f, 0.5061592f, 0.2543022f},
                                   {1.0f, 0.0f, 0.0f},
                                   {1.0f, 0.9058824f, 0.0862746f},
                                   {1.0f, 0.2131796f, 0.2499346f}};
constexpr float kUvEdge = 0.0f, kUvInner = 0.1875f, kUvOuter = 0.8125f, kUvFull = 1.0f;

// The arithmetic is carried in double and rounded to float once, as the
// start-up code's constant folding did: (3 pi - pi) / 80 rounded step by step
// in float would land one unit below 2 pi / 80.
constexpr double kPiD = static_cast<double>(kPi);
float once(double v) { return static_cast<float>(v); }
double cosD(float x) { return std::cos(static_cast<double>(x)); }

elVec3 half(const elVec3& c) { return c * 0.5f; }

ResultsAnimation makeResultsAnimation() {
  ResultsAnimation r{};
  // Multiplying by 1.0 promotes the float constant to double, so the value comes back unchanged as
  // kDegreesToRadians.
  r.oneDegree = once(1.0 * kDegreesToRadians);
  r.fullSpin = once(3150.0 * kDegreesToRadians);
  r.scale = kResultsScale;
  r.scaleTwentieth = once(kResultsScale / 20.0);
  r.fraction = 0.4f;
  r.epsilon = 0.0001f;
  r.title[0] = '-';
  r.title[1] = '-';
  for (int i = 0; i < 4; ++i) {
    r.labels[i].number = i + 2;
    r.labels[i].text[0] = '-';
    r.labels[i].text[1] = '-';
    r.labels[i].flag = false;
  }
  return r;
}
}  // namespace

// cosD widens the float argument first, so the angle used is the float nearest 0.567232, not the
// decimal itself.
const float vehicleCosOf0_567232 = once(cosD(0.567232f));
const float vehicleCosOf0_3185226 = once(cosD(0.3185226f));
// The double tangent of the already rounded float cosine is scaled by 40 before its single
// rounding. Both entries use the same expression.
const float vehicleHalfWidthAt80[2] = {
    once(std::tan(static_cast<double>(vehicleCosOf0_567232)) * 80.0 * 0.5),
    once(std::tan(static_cast<double>(vehicleCosOf0_567232)) * 80.0 * 0.5)};
const float vehicleRollOverAxisLimit = once(std::sin(static_cast<double>(0.77527523f)));

const float hudWidthSixth = once(767.0 / 6.0);
const float hudZero = 0.0f;
const int32_t hudDefaultSeven[2] = {kDefaultSevenInt, kDefaultSevenInt};
const float hudAngleStepWide[3] = {once((3.0 * kPiD - kPiD) / 80.0), once((3.0 * kPiD - kPiD) / 80.0),
                                   once((3.0 * kPiD - kPiD) / 80.0)};
const float hudAngleStepNarrow = once((2.0 * kPiD - kPiD) / 80.0);
const float hudScaledLength = once(700.0 * 0.0625 * static_cast<double>(0.85f));

// Both speeds are widened before subtracting, so 44.704 - 17.8816 = 26.8224 is rounded once.
const float effectsSpeedBand = once(static_cast<double>(kHundredMph) - static_cast<double>(kFortyMph));

const float hubZero = 0.0f;
// Each entry scales a default colour by 0.5; the first becomes (0.5, 0.2530796, 0.1271511).
const elVec3 hubHalfColours[4] = {half(kHubColours[0]), half(kHubColours[1]), half(kHubColours[2]),
                                  half(kHubColours[3])};

const int32_t flowDefaultSeven = static_cast<int32_t>(kDefaultSeven);
const float degreesToRadians = kDegreesToRadians;
const ResultsAnimation resultsAnimation = makeResultsAnimation();

const elVec3 finishLineDefaultPosition(0.0f, -10000.0f, 0.0f);
const elMatrix43 triggerIdentityTables[2][8] = {};
const uint8_t triggerZeroBytes[96] = {};

// Each row lists four (u, v) pairs taken from the bands 0, 0.1875, 0.8125 and 1.
const elVec2 popupCornerUv[4][4] = {
    {{kUvEdge, kUvEdge}, {kUvOuter, kUvEdge}, {kUvOuter, kUvOuter}, {kUvEdge, kUvOuter}},
    {{kUvInner, kUvEdge}, {kUvOuter, kUvInner}, {kUvInner, kUvOuter}, {kUvEdge, kUvInner}},
    {{kUvOuter, kUvInner}, {kUvFull, kUvOuter}, {kUvOuter, kUvFull}, {kUvInner, kUvOuter}},
    {{kUvInner, kUvInner}, {kUvFull, kUvInner}, {kUvFull, kUvFull}, {kUvInner, kUvFull}},
};

const float menuScreenWidth = kScreenWidth;
// Design coordinates scale by 1280 / 640 = 2 across and by 720 / 448 down, so 560 becomes 1120 and
// 390 becomes about 626.79.
const elVec2 menuRightAnchor(once(kScreenWidth * 560.0 / kDesignWidth), once(kScreenHeight * 390.0 / kDesignHeight));
const elVec2 menuLeftAnchor(once(kScreenWidth * 80.0 / kDesignWidth), once(kScreenHeight * 390.0 / kDesignHeight));
const float menuScale[3] = {0.9f, 0.9f, 0.9f};
const float menuSmallScale = 0.675f;
const float menuDoubleRightAngle = 2.0f * kRightAngle;
// Evaluates to 0.18, computed in double and rounded once.
const float menuDoubleRightAngleRate = once((2.0 / 1000.0) * kRightAngle);
// Channels are byte values over 255; channelByte turns them back into 159, 207, 104 and 255.
const elColour menuItemColour(159.0f / 255.0f, 207.0f / 255.0f, 104.0f / 255.0f, 1.0f);

const float toolsScale = 0.9f;

}  // namespace elStartupValues
