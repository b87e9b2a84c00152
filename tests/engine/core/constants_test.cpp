// Values derived once at start-up from compiled defaults.

#include <gtest/gtest.h>

#include "engine/core/math/constants.h"
#include "engine/core/math/spring.h"

namespace {

namespace sv = elStartupValues;

// Checks that start-up values derived from compiled defaults hold the expected figures:
// trigonometric and scaled vehicle, HUD and effects constants, the results animation's numbers and
// labels, menu anchors and scales, colour and position defaults, and the spring table's end
// values. Derived floats are compared within a few units in the last place, while copied tables
// and exactly representable numbers use exact equality.
TEST(StartupValues, DerivedFloats) {
  struct Case {
    const char* what;
    float got, want;
  };
  const Case cases[] = {
      {"cos 0.567232", sv::vehicleCosOf0_567232, 0.8433914f},
      {"cos 0.3185226", sv::vehicleCosOf0_3185226, 0.9496991f},
      {"tan * 80 * 0.5 (first)", sv::vehicleHalfWidthAt80[0], 44.93095f},
      {"tan * 80 * 0.5 (second)", sv::vehicleHalfWidthAt80[1], 44.93095f},
      {"sin 0.77527523", sv::vehicleRollOverAxisLimit, 0.6999127f},
      {"767 / 6", sv::hudWidthSixth, 127.83334f},
      {"pi / 80", sv::hudAngleStepNarrow, 0.03926991f},
      {"700 * 0.0625 * 0.85", sv::hudScaledLength, 37.1875f},
      {"100 - 40 mph", sv::effectsSpeedBand, 26.8224f},
      {"1 degree", sv::resultsAnimation.oneDegree, 0.01745329f},
      {"3150 degrees", sv::resultsAnimation.fullSpin, 54.97787f},
      {"scale", sv::resultsAnimation.scale, 0.0075f},
      {"scale / 20", sv::resultsAnimation.scaleTwentieth, 0.000375f},
      {"menu width", sv::menuScreenWidth, 1280.0f},
      {"menu right x", sv::menuRightAnchor.x, 1120.0f},
      {"menu right y", sv::menuRightAnchor.y, 626.78571f},
      {"menu left x", sv::menuLeftAnchor.x, 160.0f},
      {"menu left y", sv::menuLeftAnchor.y, 626.78571f},
      {"2 x 90", sv::menuDoubleRightAngle, 180.0f},
      {"(2 / 1000) x 90", sv::menuDoubleRightAngleRate, 0.18f},
      {"menu small scale", sv::menuSmallScale, 0.675f},
      {"tools scale", sv::toolsScale, 0.9f},
  };
  // The figures are printed to 7 or 8 digits, so they match within a few units
  // in the last place; the angle steps below are checked to the last bit.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.got, c.want) << c.what;
  // Every entry of menuScale must equal 0.9 exactly.
  for (float s : sv::menuScale) EXPECT_EQ(s, 0.9f);
  EXPECT_EQ(sv::hudZero, 0.0f);
  EXPECT_EQ(sv::hubZero, 0.0f);
}

// The wide step is twice the narrow one, 2 x 0.03926991 = 0.07853982.
TEST(StartupValues, AngleStepsAreExactInSinglePrecision) {
  for (float step : sv::hudAngleStepWide) EXPECT_EQ(step, 0.07853982f);
  // 2π/80 computed in double and rounded once to float must match the stored step bit for bit.
  EXPECT_EQ(sv::hudAngleStepWide[0], static_cast<float>(2.0 * kPi / 80.0));
  // The narrow step must equal π/80 worked out in float arithmetic.
  EXPECT_EQ(sv::hudAngleStepNarrow, kPi / 80.0f);
}

TEST(StartupValues, CopiesTablesAndColours) {
  EXPECT_EQ(sv::hudDefaultSeven[0], 7);
  EXPECT_EQ(sv::hudDefaultSeven[1], 7);
  EXPECT_EQ(sv::flowDefaultSeven, 7);
  // Each colour's first component is 0.5; the others must match exactly.
  const elVec3 hub[4] = {{0.5f, 0.2530796f, 0.1271511f},
                         {0.5f, 0.0f, 0.0f},
                         {0.5f, 0.4529412f, 0.0431373f},
                         {0.5f, 0.1065898f, 0.1249673f}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sv::hubHalfColours[i], hub[i]) << i;
  EXPECT_EQ(sv::menuItemColour.packRgba(), 0x9FCF68FFu);

  EXPECT_EQ(sv::finishLineDefaultPosition, elVec3(0, -10000, 0));
  // Every matrix in each trigger table equals a default-constructed elMatrix43.
  for (const auto& table : sv::triggerIdentityTables)
    for (const elMatrix43& m : table) EXPECT_EQ(m, elMatrix43());
  for (uint8_t b : sv::triggerZeroBytes) EXPECT_EQ(b, 0);
}

TEST(StartupValues, ResultsLabelsAndPopupCorners) {
  const sv::ResultsAnimation& r = sv::resultsAnimation;
  EXPECT_FLOAT_EQ(r.fraction, 0.4f);
  EXPECT_FLOAT_EQ(r.epsilon, 0.0001f);
  EXPECT_STREQ(r.title, "--");
  // The four labels are numbered 2 to 5, all read "--" and have their flag off.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.labels[i].number, i + 2);
    EXPECT_STREQ(r.labels[i].text, "--");
    EXPECT_FALSE(r.labels[i].flag);
  }
  // The pop-up box's corner tables, in memory order.
  const float want[4][4][2] = {
      {{0, 0}, {0.8125f, 0}, {0.8125f, 0.8125f}, {0, 0.8125f}},
      {{0.1875f, 0}, {0.8125f, 0.1875f}, {0.1875f, 0.8125f}, {0, 0.1875f}},
      {{0.8125f, 0.1875f}, {1, 0.8125f}, {0.8125f, 1}, {0.1875f, 0.8125f}},
      {{0.1875f, 0.1875f}, {1, 0.1875f}, {1, 1}, {0.1875f, 1}},
  };
  // Exact comparison is sound here: 0.1875 is 3/16 and 0.8125 is 13/16, both exact in binary.
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sv::popupCornerUv[t][i], elVec2(want[t][i][0], want[t][i][1])) << t << i;
  // The spring lookup's derived values.
  EXPECT_EQ(kSpringFirstStiffness, 10.0f);
  EXPECT_EQ(kSpringLastStiffness, 300.0f);
  EXPECT_EQ(kSpringLastDamping, 28.5f);
}

}  // namespace
