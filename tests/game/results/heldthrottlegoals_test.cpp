// The sample career's goals against what a plain run earns: for every event of
// data/config/progression.lua, heldthrottle_results.txt beside this file keeps
// what a run that holds the throttle from the start and never steers settles.
// No event's gold goal may be met by that run: gold asks for more than holding
// the throttle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "game/save/progression.h"
#include "resultsworld.h"
#include "support/sourcetext.h"

namespace heldthrottlegoals {

// One row of the table: a figure, a run without a result, or an event whose
// goals are checked elsewhere.
struct heldRun {
    enum kind { figure, none, owned } what = figure;
    float value = 0.0f;
};

std::map<std::string, heldRun> heldRuns(std::string& error) {
    std::map<std::string, heldRun> out;
    std::istringstream in(sourceText("tests/game/results/heldthrottle_results.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string event, result;
        fields >> event >> result;
        heldRun run;
        if (result == "none") {
            run.what = heldRun::none;
        } else if (result == "owned") {
            run.what = heldRun::owned;
        } else {
            char* end = nullptr;
            run.value = std::strtof(result.c_str(), &end);
            if (result.empty() || *end) error += "unreadable row: " + line + "\n";
        }
        if (!out.emplace(event, run).second) error += "a second row for " + event + "\n";
    }
    return out;
}

class heldThrottleGoals : public resultsWorld {
protected:
    void SetUp() override {
        resultsWorld::SetUp();
        world.files.add("config/progression.luac", sourceText("data/config/progression.lua"));
        career = gaProgression::create();
        ASSERT_NE(nullptr, career);
    }
    gaProgression* career = nullptr;
};

TEST_F(heldThrottleGoals, NoSampleEventsGoldIsMetByAHeldThrottle) {
    std::string error;
    const std::map<std::string, heldRun> runs = heldRuns(error);
    ASSERT_EQ("", error);
    std::set<std::string> events;
    int checked = 0;
    for (const gaProgression::Group& group : career->groups)
        for (const gaEventInfo& event : group.events) {
            const std::string name = event.eventName.c_str();
            events.insert(name);
            const auto run = runs.find(name);
            // A new event is measured before it joins the career.
            ASSERT_NE(runs.end(), run) << name << " has no held-throttle figure";
            if (run->second.what != heldRun::figure) continue;
            // Whether the event's result is better when smaller, by the game's own rule.
            preResults->resultFor(event.eventType(), nullptr, 0.0f, 0.0f);
            const bool lower = preResults->lowerIsBetter;
            // Positions are 0-based, their goals 1-based.
            const float adjust = event.eventType() == 10 ? -1.0f : 0.0f;
            for (const gaEventGoal& goal : event.goals) {
                if (goal.parameter < 3) continue;
                const float target = goal.value + adjust;
                const float held = run->second.value;
                const bool met = lower ? held <= target : held >= target;
                EXPECT_FALSE(met) << name << ": a held throttle's " << held << " meets the gold goal of "
                                  << goal.value;
                ++checked;
            }
        }
    EXPECT_GT(checked, 50);
    // Every row names an event of the career.
    for (const auto& row : runs) EXPECT_EQ(1u, events.count(row.first)) << row.first << " is no event of the career";
}

}  // namespace heldthrottlegoals
