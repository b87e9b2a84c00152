// Times as the race was graded on them: the pre-results settle a race time to tenths
// and judge the goals on that; the results page counts up to the same tenths, its
// goal rows show their targets' tenths, and the short text form of the boards and
// the hot-seat standings writes the settled tenths too. A settled time is the float
// nearest its tenths, often just under them (15.4 is 15.3999996), which a plainly
// truncated tenths digit would show 0.1 too low. A time that was never settled keeps
// its truncated tenths (59.97 s reads 59.9).
#include <gtest/gtest.h>

#include <string>

#include "game/results/resultvalues.h"
#include "resultsworld.h"

namespace settledtimes {

class settledTimes : public resultsWorld {
protected:
    // The text of a row of twelve digit cells on the sheet.
    std::string cells(const char* element) {
        std::string text;
        for (int32_t cell = 0; cell < gaGlyphRow::kCells; ++cell) {
            const std::string name = std::string(element) + "#" + std::to_string(cell);
            if (const gaResultsSheetItem* digit = resultsState->sheet.find(name)) text += digit->text;
        }
        return text;
    }
};

struct timedRun {
    const char* what;
    int32_t type;
    float raceTime;
    // The grade the settled time earns against the goals below.
    uint32_t grade;
    // The results page's figure, the first goal row, and the short text form of the
    // settled result (its unit words are their keys here, cut to 31 characters).
    const char* figure;
    const char* firstGoal;
    const char* shortForm;
};

TEST_F(settledTimes, EveryTextOfASettledTimeShowsTheTenthsItWasGradedOn) {
    const timedRun runs[] = {
        // Slalom sprints against goals of 15.4, 9 and 7 s: the result is the
        // sprint's settled time.
        {"sprint settled to 15.4", 3, 15.38f, 1, "00:15.4", "00:15.4", "15.4 TruncatedSeconds"},
        {"sprint settled to 16.9", 3, 16.93f, 0, "00:16.9", "00:15.4", "16.9 TruncatedSeconds"},
        {"sprint settled to 13.4", 3, 13.37f, 1, "00:13.4", "00:15.4", "13.4 TruncatedSeconds"},
        {"sprint settled to 21.3", 3, 21.3f, 0, "00:21.3", "00:15.4", "21.3 TruncatedSeconds"},
        {"sprint settled to 12.1", 3, 12.07f, 1, "00:12.1", "00:15.4", "12.1 TruncatedSeconds"},
        // The loop's time trial against goals of 78.1, 60 and 45 s: the raw race
        // clock is shown as it settles.
        {"trial of 78.0968 s", 30, 78.0968f, 1, "01:18.1", "01:18.1", "1 TruncatedMinutes 18.1 Truncat"},
        {"trial of 78.1895 s", 30, 78.1895f, 0, "01:18.2", "01:18.1", "1 TruncatedMinutes 18.2 Truncat"},
        {"trial of 77.1681 s", 30, 77.1681f, 1, "01:17.2", "01:18.1", "1 TruncatedMinutes 17.2 Truncat"},
        // 59.97 s settles to a whole minute.
        {"trial of 59.97 s", 30, 59.97f, 2, "01:00.0", "01:18.1", "1 TruncatedMinutes 0.0 Truncate"},
    };
    for (const timedRun& r : runs) {
        if (r.type == 3)
            setGoals(3, {{15.4f, 1}, {9.0f, 2}, {7.0f, 3}});
        else
            setGoals(30, {{78.1f, 1}, {60.0f, 2}, {45.0f, 3}});
        save->sizeEvents(kEvents);
        save->highScores.reset();
        stats().reset();
        tracker->claimStats(0);
        stats().raceTime = r.raceTime;

        preResults->enter(28);
        EXPECT_EQ(r.grade, record().grade()) << r.what;
        resultsState->enter(15);
        EXPECT_EQ(r.grade == 0, resultsState->failed) << r.what;
        for (int i = 0; i < 600 && resultsState->tally.tallyState != gaResultsTally::kDone; ++i)
            resultsState->update();
        ASSERT_EQ(gaResultsTally::kDone, resultsState->tally.tallyState) << r.what;
        EXPECT_EQ(r.figure, resultsState->mainDigits) << r.what;
        EXPECT_EQ(r.figure, cells("EventSpecificValue0Label")) << r.what;
        EXPECT_EQ(r.firstGoal, cells("EventGoals0Value0Label")) << r.what;
        // The goals lit on the page are the goals the grade was given for.
        EXPECT_EQ(r.grade > 0, resultsState->tally.goalReached[0]) << r.what;
        EXPECT_EQ(r.shortForm, formatResultValue(resultsState->valueKind, preResults->resultValue, false, false))
            << r.what;
        resultsState->exit(18);
    }
    // A time never settled keeps its tenths truncated: the short form of 59.97 s,
    // the digits of a running count, and the time left in hundredths.
    EXPECT_EQ("59.9 TruncatedSeconds", formatResultValue(5, 59.97f, false, false));
    EXPECT_EQ("00:59.9", valueDigitsText(59.97f, true, false, 1, true));
    EXPECT_EQ("00:07.49", valueDigitsText(7.499f, true, false, 2, true));
}

}  // namespace settledtimes
