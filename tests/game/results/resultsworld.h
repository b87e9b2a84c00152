#pragma once
// The world of the results tests: a save game with a few event records, the event
// set-up of one event, the statistics record, the race manager, and the pre-results
// and results states in a state manager. The results host records fades and reads
// scripted buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/raceclocks.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/results/preresults.h"
#include "game/results/results.h"
#include "game/results/resultshost.h"
#include "game/flow/states/unlockscreen.h"
#include "support/flowworld.h"

class recordingResultsHost : public gaResultsHost {
public:
    void fadeView(int32_t view, float level, float seconds) override {
        fades.push_back(std::to_string(view) + " " + std::to_string(int(level)));
        fadeFrames = 3;
    }
    bool isFading() override { return fadeFrames > 0 && fadeFrames-- > 0; }
    uint32_t pressedButtons() override {
        const uint32_t b = buttons;
        buttons = 0;
        return b;
    }
    int32_t pickedItem() override {
        const int32_t i = item;
        item = 0;
        return i;
    }
    std::vector<std::string> fades;
    int fadeFrames = 0;
    uint32_t buttons = 0;
    int32_t item = 0;
};

// A level that runs no managers and records the HUD reasons shown again.
class quietLevel : public gaRaceLevel {
public:
    void run(gaRaceStep step) override { steps.push_back(gaRaceStepName(step)); }
    void showHuds(bool show, int32_t mode) override {
        if (show) hudsShown.push_back(mode);
    }
    void requestState(int32_t id) override { requests.push_back(id); }
    std::vector<std::string> steps;
    std::vector<int32_t> hudsShown;
    std::vector<int32_t> requests;
};

class resultsWorld : public ::testing::Test {
protected:
    static constexpr uint32_t kEvents = 8;

    void SetUp() override {
        gaResultsHost::install(&results);
        gaRaceLevel::install(&level);
        save = gaSaveGame::create();
        save->sizeEvents(kEvents);
        setup = gaEventSetup::create();
        setup->mode = 0;
        setup->event.eventName = elName("tst_event");
        setup->event.eventIndex = 2;
        tracker = gaDataTracker::create();
        race = gaRaceManager::create();
        states = gaStateManager::create();
        preResults = new gaPreResults();
        resultsState = new gaResults();
        unlock = new gaUnlockScreen();
        states->replaceState(preResults);
        states->replaceState(resultsState);
        states->replaceState(unlock);
        stepTimeScaled = 1.0f / 60.0f;
        // The screen and its tweens run on the unscaled frame time.
        stepTimeUnscaled = 1.0f / 60.0f;
        countdownClock = 0.0f;
    }
    void TearDown() override {
        gaRaceManager::destroy();
        gaResultsHost::install(nullptr);
        gaRaceLevel::install(nullptr);
        stepTimeUnscaled = 0.0f;
        countdownClock = 0.0f;
    }
    // Goals of one race type, targets t and grades g.
    void setGoals(int32_t type, std::initializer_list<std::pair<float, int32_t>> goals) {
        int i = 0;
        for (const auto& g : goals) {
            setup->event.goals[i].type = type;
            setup->event.goals[i].value = g.first;
            setup->event.goals[i].parameter = g.second;
            ++i;
        }
    }
    gaRaceStats& stats() { return tracker->stats; }
    gaSaveGameChunkProgression::EventRecord& record() { return save->progression->eventRecords[2]; }
    gaSaveGameChunkHighScores::Entry& score(int rank) { return save->highScores.entries[2][rank]; }
    // Runs the results state's frames until it asks for a state change (at most n).
    int runResults(int n) {
        int frames = 0;
        const size_t before = level.requests.size();
        while (frames < n && level.requests.size() == before) {
            resultsState->update();
            ++frames;
        }
        return frames;
    }
    // The state the manager was asked for, or -1.
    int32_t requested() const { return states->requested() ? states->requested()->id : -1; }

    flowWorld world;
    recordingResultsHost results;
    quietLevel level;
    gaSaveGame* save = nullptr;
    gaEventSetup* setup = nullptr;
    gaDataTracker* tracker = nullptr;
    gaRaceManager* race = nullptr;
    gaStateManager* states = nullptr;
    gaPreResults* preResults = nullptr;
    gaResults* resultsState = nullptr;
    gaUnlockScreen* unlock = nullptr;
};
