#pragma once
// A recording level for the race tests: every step the race manager runs, the
// HUD countdown events, fades and state requests, with switches for fades and
// intro cameras; and the game-wide world with an event set-up of a given type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/raceclocks.h"
#include "game/flow/flowservices.h"
#include "game/race/racelevel.h"
#include "game/race/racemanager.h"
#include "game/vehicle/handling/vehiclemanager.h"
#include "support/flowworld.h"

class RecordingLevel : public gaRaceLevel {
public:
    void run(gaRaceStep step) override { steps.push_back(gaRaceStepName(step)); }
    void hudCountdown(int32_t hud, int32_t value) override {
        events.push_back("countdown " + std::to_string(hud) + " " + std::to_string(value));
    }
    void showHuds(bool show, int32_t mode) override {}
    void hudTimePopup(float value) override { popups.push_back(value); }
    void fadeView(int32_t view, float level, float rate) override {
        events.push_back("fade " + std::to_string(view) + " " + std::to_string(int(level)));
    }
    bool isFading() override { return fading; }
    void requestState(int32_t id) override { requests.push_back(id); }
    float cameraPathLength(int32_t id) override {
        for (const auto& p : paths)
            if (p.first == id) return p.second;
        return 0.0f;
    }
    bool hasStartLauncher() override { return launcher; }
    void burnLauncher(float seconds, bool last) override {
        events.push_back("burn " + std::to_string(int(seconds * 10.0f + 0.5f)) + (last ? " flash mode 2 intensity 100" : ""));
    }
    void armLauncher() override { events.push_back("arm"); }

    // The steps run since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(steps);
        return out;
    }

    std::vector<std::string> steps;
    std::vector<std::string> events;
    std::vector<float> popups;
    std::vector<int32_t> requests;
    std::vector<std::pair<int32_t, float>> paths;
    bool fading = false;
    bool launcher = false;
};

class RaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        gaGameHost::install(&host);
        // As the start-up: what the game object and the state machine ask of the flow.
        gaInstallFlowServices();
        gaRaceLevel::install(&level);
        gaEventSetup::create();
        setType(14, 1);
        stepTimeScaled = 1.0f / 60.0f;
        raceClock = raceClock2 = raceClock3 = countdownClock = 0.0f;
    }
    void TearDown() override {
        gaRaceManager::destroy();
        // The level's vehicles go with it: a vehicle left over from a player
        // of this test would be stepped by the next test's race.
        delete gaVehicleManager::instance();
        gaRaceLevel::install(nullptr);
        destroyGameWorld();
        gaGameHost::install(nullptr);
        stepTimeScaled = 0.0f;
    }
    void setType(int32_t type, int32_t mode) {
        gaEventSetup* setup = gaEventSetup::instance();
        setup->event.goals[0].type = type;
        setup->mode = mode;
        setup->timeLimit = 60.0f;
    }
    // Runs the manager's sub-steps for a time.
    void run(gaRaceManager& race, float seconds) {
        const int n = int(seconds * 60.0f + 0.5f);
        for (int i = 0; i < n; ++i) race.update(true);
    }
    recordingHost host;
    RecordingLevel level;
};
