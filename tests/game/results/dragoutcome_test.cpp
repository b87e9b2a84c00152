// The sample drag race from where the car ends up to the results screen: the
// distance still to go to the end line is measured from the car, settled against
// the sample event's own goals and shown as the results' figure. Stopping short
// scores the feet left (the less, the better); a car that has crossed the line
// has overrun it, however slowly: its run has no result and fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/players/playerlocal.h"
#include "game/save/progression.h"
#include "game/trigger/triggerbase.h"
#include "resultsworld.h"

namespace dragoutcome {

constexpr float kFeetPerMetre = 1.0936133f * 3.0f;
constexpr float kLineZ = 400.0f;
constexpr float kBoxRadius = 2.0f;
// The figure of a run with no distance: the text of "InvalidFeetValue", which
// reads as its key in a world without string tables.
constexpr const char* kNoDistance = "InvalidFeetValue";

// The sample strip's end line: 120 wide and 8 high across the road at z 400.
elMatrix43 endLine() {
    elMatrix43 t;
    t.row[0] = elVec3(120.0f, 0.0f, 0.0f);
    t.row[1] = elVec3(0.0f, 8.0f, 0.0f);
    t.row[2] = elVec3(0.0f, 0.0f, 1.0f);
    t.row[3] = elVec3(0.0f, 2.0f, kLineZ);
    return t;
}

std::string sourceFile(const char* path) {
    const std::string name = std::string(std::getenv("PELMAR_SOURCE_DIR")) + "/" + path;
    std::string text;
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

class dragOutcome : public resultsWorld {
protected:
    void SetUp() override {
        resultsWorld::SetUp();
        // The sample career's drag race, its goals as the game reads them.
        world.files.add("config/progression.luac", sourceFile("data/config/progression.lua"));
        gaProgression* career = gaProgression::create();
        const gaEventInfo* drag = career ? career->findEvent(elName("tst_dragrace")) : nullptr;
        ASSERT_NE(nullptr, drag);
        for (int i = 0; i < 3; ++i) setup->event.goals[i] = drag->goals[i];
        ASSERT_EQ(14, setup->event.eventType());
        save->settings.imperialUnits = 1;
        tracker->claimStats(0);
    }
};

// Where a car ends its run: z of its box centre, whether it crossed the end line.
struct runEnd {
    const char* what;
    float z;
    bool crossed;
    // As the game gives them: an overrun is a run with no result.
    bool invalid;
    bool passed;
    uint32_t grade;
    float result;
    const char* figure;
};

TEST_F(dragOutcome, WhereTheCarEndsDecidesTheResultThePassAndTheFigure) {
    // The box centre of a car that stands `toGo` feet short of the line.
    auto stoppedShortBy = [](float toGo) { return kLineZ - kBoxRadius - toGo / kFeetPerMetre; };
    // The sample goals: 150 ft (grade 1), 75 ft (grade 2), 35 ft (grade 3, and
    // 4 for a race not restarted from the pause menu); a goal is reached at or
    // under its distance.
    const runEnd runs[] = {
        {"full throttle through the line, never braking", 550.0f, true, true, false, 0, 0.0f, kNoDistance},
        {"stopped past the line", 430.0f, true, true, false, 0, 0.0f, kNoDistance},
        {"braked to a stop just over the line", kLineZ + 0.5f, true, true, false, 0, 0.0f, kNoDistance},
        {"stopped 10 ft short", stoppedShortBy(10.0f), false, false, true, 4, 10.0f, "10.00"},
        {"stopped 35 ft short", stoppedShortBy(35.0f), false, false, true, 4, 35.0f, "35.00"},
        {"stopped 36 ft short", stoppedShortBy(36.0f), false, false, true, 2, 36.0f, "36.00"},
        {"stopped 50 ft short", stoppedShortBy(50.0f), false, false, true, 2, 50.0f, "50.00"},
        {"stopped 120 ft short", stoppedShortBy(120.0f), false, false, true, 1, 120.0f, "120.00"},
        {"stopped 976 ft short", stoppedShortBy(976.0f), false, false, false, 0, 976.0f, "976.00"},
        {"stopped 1,112 ft short", stoppedShortBy(1112.0f), false, false, false, 0, 1112.0f, "1,112.00"},
        // The box's bounding radius reaches over the line before the box itself crosses it.
        {"stopped with the nose over the line", kLineZ - 1.5f, false, false, true, 4, 0.0f, "0.00"},
    };
    gaTriggerBase line(kTriggerRectangle, "drag_end", endLine());
    for (const runEnd& r : runs) {
        save->sizeEvents(kEvents);
        save->highScores.reset();
        stats().reset();
        tracker->claimStats(0);
        race->restartedFromPause = 0;
        resultsState->newRecord = false;
        // What the player's update leaves on the record, and the end line's mark.
        stats().goalDistance = gaPlayerLocal::dragRaceDistanceFeet(&line, elVec3(-6.0f, 0.5f, r.z), kBoxRadius, r.crossed, 0);
        stats().dragRaceFinished = r.crossed ? 1 : 0;

        const uint32_t gradeBefore = record().grade(), stateBefore = record().state();
        preResults->enter(28);
        EXPECT_EQ(r.invalid, preResults->resultInvalid) << r.what;
        if (r.invalid) {
            // Nothing is settled: no grade, no event state, no best, no score.
            EXPECT_EQ(gradeBefore, record().grade()) << r.what;
            EXPECT_EQ(stateBefore, record().state()) << r.what;
            EXPECT_FALSE(resultsState->newRecord) << r.what;
            EXPECT_EQ(gaSaveGameChunkHighScores::kEmpty, score(0).score) << r.what;
        } else {
            EXPECT_NEAR(r.result, preResults->resultValue, 0.051f) << r.what;
            EXPECT_EQ(r.grade, record().grade()) << r.what;
            // A race without a goal reached is failed.
            EXPECT_EQ(r.passed ? 4u : 3u, record().state()) << r.what;
            EXPECT_EQ(r.passed, resultsState->newRecord) << r.what << ": a first pass is the best";
            EXPECT_EQ(preResults->resultValue, score(0).score) << r.what;
        }

        resultsState->enter(15);
        EXPECT_EQ(!r.passed, resultsState->failed) << r.what;
        for (int i = 0; i < 600 && resultsState->tally.tallyState != gaResultsTally::kDone; ++i)
            resultsState->update();
        ASSERT_EQ(gaResultsTally::kDone, resultsState->tally.tallyState) << r.what;
        EXPECT_EQ(r.figure, resultsState->mainDigits) << r.what;
        resultsState->exit(18);
    }
}

}  // namespace dragoutcome
