// The blue driver's first ghost driver ("Ghost Driver 1") on the loop level,
// headless at a fixed step: its result is the points earned close behind the
// ghost and lined up with it, and the results page counts those points up
// beside the event's three goals in points. A car left on the grid is near the
// ghost only at the first judgement: it scores that once, nothing more comes
// once the ghost has driven off or when its lap is over and it stands still,
// and the run, ended by the event's time a little after the ghost's lap,
// fails. A car that follows the ghost round the lap scores at most
// judgements, finishes the lap just behind it, and passes with most of its
// goals lit.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

using e2e::gameRun;

class ghostDriver : public e2e::runFolderTest {
protected:
    ghostDriver() : runFolderTest("ghostdriver") {}
};

struct outcome {
    float raceTime = -1.0f;
    float result = -1.0f;
    int invalid = -1;
    int grade = -1;
    std::vector<int> scored;  // the following message's points, in order
    int scoredSum = 0;
    std::string counted;  // the page's digits
    std::string unit;
    float goals[3] = {0, 0, 0};
    int met = -1;
    bool shownPassed = false, shownFailed = false;
};

outcome read(const std::string& output) {
    outcome o;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        int m = -1, points = 0;
        char digits[64] = {}, unit[64] = {};
        if (std::sscanf(line.c_str(), "pelmar: scored message %d points %d", &m, &points) == 2 && m == 97) {
            o.scored.push_back(points);
            o.scoredSum += points;
        } else if (std::sscanf(line.c_str(), "pelmar: race over time %f", &o.raceTime) == 1) {
        } else if (std::sscanf(line.c_str(), "pelmar: results settled result %f invalid %d grade %d", &o.result,
                               &o.invalid, &o.grade) == 3) {
        } else if (std::sscanf(line.c_str(), "pelmar: results counted %63s %63s goals %f %f %f met %d", digits, unit,
                               &o.goals[0], &o.goals[1], &o.goals[2], &o.met) == 6) {
            o.counted = digits;
            o.unit = unit;
        } else if (line == "pelmar: results shown passed") {
            o.shownPassed = true;
        } else if (line == "pelmar: results shown failed") {
            o.shownFailed = true;
        }
    }
    return o;
}

outcome drive(const std::string& work, const std::vector<std::string>& input) {
    std::vector<std::string> env = {"PELMAR_FIXED_STEP=0.033333,2", "PELMAR_EVENT=b9_event"};
    env.insert(env.end(), input.begin(), input.end());
    gameRun game(work, env);
    EXPECT_TRUE(game.waitFor("pelmar: results counted", 400)) << game.output;
    outcome o = read(game.output);
    game.closeAndWait();
    return o;
}

TEST_F(ghostDriver, TheResultAndItsPageFollowThePointsEarnedBehindTheGhost) {
    {
        SCOPED_TRACE("left on the grid");
        const outcome o = drive(work, {});
        ASSERT_EQ(1u, o.scored.size()) << "judged near the ghost once, at its start";
        EXPECT_LE(o.scored[0], 100);
        EXPECT_GT(o.raceTime, 44.5f) << "ended by the event's time";
        EXPECT_LT(o.raceTime, 45.5f) << "ended by the event's time, soon after the ghost's lap";
        EXPECT_EQ(float(o.scoredSum), o.result);
        EXPECT_EQ(0, o.grade) << "no goal is met by waiting on the grid";
        EXPECT_TRUE(o.shownFailed);
        EXPECT_FALSE(o.shownPassed);
        EXPECT_EQ(std::to_string(o.scoredSum), o.counted) << "the page counts the points up";
        EXPECT_EQ("PTS", o.unit);
        EXPECT_GT(o.goals[0], 0.0f) << "the page shows the goals";
        EXPECT_EQ(0, o.met);
    }
    {
        SCOPED_TRACE("following the ghost");
        const outcome o = drive(work, {"PELMAR_PAD_SCRIPT=" + e2e::padScript("ghost_follow.pad")});
        EXPECT_GE(o.scored.size(), 9u) << "scored at most judgements of the lap";
        EXPECT_LT(o.raceTime, 40.0f) << "ended at the finish line, just behind the ghost";
        EXPECT_EQ(float(o.scoredSum), o.result);
        EXPECT_EQ(0, o.invalid);
        EXPECT_GE(o.result, o.goals[1]) << "a lap beside the ghost meets its silver goal";
        EXPECT_GE(o.grade, 2);
        EXPECT_TRUE(o.shownPassed);
        EXPECT_FALSE(o.shownFailed);
        EXPECT_EQ(std::to_string(o.scoredSum), o.counted) << "the page counts the points up";
        EXPECT_EQ("PTS", o.unit);
        int goalsMet = 0;
        for (float goal : o.goals) goalsMet += o.result >= goal ? 1 : 0;
        EXPECT_EQ(goalsMet, o.met) << "the page lights the goals the points reach";
        EXPECT_GE(o.met, 2);
    }
}

}  // namespace
