#include <gtest/gtest.h>

#include <string>

#include "engine/ui/localisedformat.h"

TEST(LocalisedFormat, AcceptedConversionsFormat) {
    EXPECT_EQ(formatLocalised("Player %d", {3}), "Player 3");
    EXPECT_EQ(formatLocalised("%i of %d", {1, 4}), "1 of 4");
    EXPECT_EQ(formatLocalised("%s scored %d%%", {"Ann", 90}), "Ann scored 90%");
    EXPECT_EQ(formatLocalised("%.2f km", {1.5}), "1.50 km");
    EXPECT_EQ(formatLocalised("%.0f", {2.6f}), "3");
    EXPECT_EQ(formatLocalised("%f", {0.25}), "0.250000");
    EXPECT_EQ(formatLocalised("100%%", {}), "100%");
    EXPECT_EQ(formatLocalised("no conversions", {}), "no conversions");
    EXPECT_EQ(formatLocalised("", {}), "");
    EXPECT_EQ(formatLocalised("%s", {std::string("text %n %s")}), "text %n %s") << "arguments are never formats";
}

TEST(LocalisedFormat, AnythingElseGivesTheFixedFormat) {
    struct Case {
        const char* format;
        std::string expected;
    } cases[] = {
        {"stray %s", "7 1.50"},             // a text conversion for an integer
        {"%n", "7 1.50"},                   // never a write-back
        {"%*d", "7 1.50"},                  // no width from the arguments
        {"%d", "7 1.50"},                   // too few conversions
        {"%d %.2f %d", "7 1.50"},           // too many
        {"%f %d", "7 1.50"},                // wrong order
        {"%5d %f", "7 1.50"},               // widths are not accepted
        {"%.12f", "7 1.50"},                // one precision digit at most
        {"%d %.2f%", "7 1.50"},             // a lone '%' at the end
        {"%ld %f", "7 1.50"},               // no length modifiers
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(isLocalisedFormatValid(c.format, {7, 1.5})) << c.format;
        EXPECT_EQ(formatLocalised(c.format, {7, 1.5}), c.expected) << c.format;
    }
    EXPECT_EQ(formatLocalised(nullptr, {"a", 2}), "a 2");
    EXPECT_EQ(formatLocalised("%d", {}), "");
}

TEST(LocalisedFormat, CutsAtTheBufferAndStaysTerminated) {
    char out[6];
    EXPECT_EQ(formatLocalised(out, sizeof out, "%s and %d", {"abcdef", 12}), out);
    EXPECT_STREQ(out, "abcde");
    char one[1] = {'x'};
    formatLocalised(one, sizeof one, "%d", {5});
    EXPECT_EQ(one[0], 0);
    char fixed[4];
    formatLocalised(fixed, sizeof fixed, "%q", {12345});
    EXPECT_STREQ(fixed, "123");
    // The widest real fits unharmed.
    EXPECT_GT(formatLocalised("%.9f", {1e308}).size(), 300u);
}
