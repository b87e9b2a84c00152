// Values from a stored profile or from the online service that are not numbers,
// infinite or past the int range: the event select's best values and the
// leaderboard panel's score kinds read as whole numbers at the ends of the int
// range (NaN as 0) instead of converting undefined.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "game/hub/eventselect/environmentselect.h"
#include "game/hub/eventselect/leaderboardpanel.h"

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The text up to its first space (the number of a "%d unit" text).
std::string lead(const std::string& text) { return text.substr(0, text.find(' ')); }

}  // namespace

TEST(OutsideValues, EventSelectBestValues) {
    // Goal kinds: 0 speed, 9 place, 1 points, 3 time, 14 distance.
    const struct {
        int32_t kind;
        float value;
        bool imperial;
        const char* wanted;
    } cases[] = {
        {0, kNaN, true, "0"},           {0, kInf, true, "2147483647"},   {0, -kInf, true, "-2147483648"},
        {0, 3e9f, true, "2147483647"},  {0, kNaN, false, "0"},          {0, kInf, false, "2147483647"},
        {0, -1e30f, false, "-2147483648"},
        {9, kNaN, false, "1"},          {9, kInf, false, "2147483648"}, {9, -kInf, false, "-2147483647"},
        {1, kNaN, false, "0"},          {1, kInf, false, "2147483647"}, {1, -3e9f, false, "-2147483648"},
        {3, kNaN, false, "0:00:00"},    {3, kInf, false, "99:59:99"},
    };
    for (const auto& c : cases) {
        gaEnvironmentSelect::EventEntry entry;
        entry.goalKind = c.kind;
        entry.trophies = 1;
        entry.bestValue = c.value;
        EXPECT_EQ(c.wanted, lead(gaEnvironmentSelect::formatEventValue(entry, c.imperial)))
            << c.kind << " " << c.value << " " << c.imperial;
    }
    // A distance prints as a float: no conversion, whatever the value.
    gaEnvironmentSelect::EventEntry distance;
    distance.goalKind = 14;
    distance.trophies = 1;
    for (float v : {kNaN, kInf, -kInf}) {
        distance.bestValue = v;
        EXPECT_FALSE(gaEnvironmentSelect::formatEventValue(distance, false).empty());
    }
}

TEST(OutsideValues, LeaderboardScoreKinds) {
    using P = LeaderboardPanel;
    const struct {
        int32_t kind;
        float score;
        bool imperial;
        const char* wanted;
    } cases[] = {
        {P::kPoints, kNaN, false, "0"},         {P::kPoints, kInf, false, "2147,483,647"},
        {P::kPoints, 1e30f, false, "2147,483,647"},
        {P::kWins, kNaN, false, "0"},           {P::kWins, kInf, false, "2147483647"},
        {P::kWins, -kInf, false, "-2147483648"},
        {P::kSpeed, kNaN, true, "0"},           {P::kSpeed, kInf, true, "2147483647"},
        {P::kSpeed, -kInf, false, "-2147483648"}, {P::kSpeed, 1e30f, false, "2147483647"},
        {P::kPlain, kNaN, false, "0"},          {P::kPlain, kInf, false, "2147483647"},
        {P::kPlain, -1e30f, false, "-2147483648"},
        {P::kTime, kNaN, false, "0.0"},
        {P::kInvertedTime, kNaN, false, "0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.wanted, lead(P::formatValue(c.kind, c.score, c.imperial))) << c.kind << " " << c.score;
    // A negative infinite time reads nonsense but converts defined.
    EXPECT_FALSE(P::formatValue(P::kTime, -kInf, false).empty());
    // Past a minute the minutes saturate too.
    for (float t : {kInf, 1e30f}) EXPECT_EQ("2147483647", lead(P::formatValue(P::kTime, t, false))) << t;
}
