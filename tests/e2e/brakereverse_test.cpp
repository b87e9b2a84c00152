// Brake held from a standstill backs the car away, driven by the mouse as a
// player drives: in the hub and in a race the car stands still where it was
// put, Right Mouse (brake / reverse) is held for three seconds and then Left
// Mouse (the accelerator) for eight (brake_reverse.keys). Under the brake the
// car must leave its place backwards at speed, and the accelerator must then
// take it the other way, past where it stood. The once-a-second trace lines
// give the positions and speeds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/sharedrun.h"

namespace {

struct tracedSecond {
    float x = 0, y = 0, z = 0, speed = 0;
    bool found = false;
};

// The last once-a-second line starting with `prefix` ("pelmar: hub " or
// "pelmar: race ") before frame `frame` of the trace: the position after
// `positionKey` and the speed.
tracedSecond lastSecondBefore(const std::string& output, int frame, const std::string& prefix,
                              const char* positionKey) {
    tracedSecond s;
    const size_t limit = output.find("pelmar: frame " + std::to_string(frame) + "\n");
    if (limit == std::string::npos) return s;
    const size_t at = output.rfind(prefix, limit);
    if (at == std::string::npos) return s;
    const std::string line = output.substr(at, output.find('\n', at) - at);
    const size_t where = line.find(positionKey);
    const size_t speed = line.find(" speed ");
    if (where == std::string::npos || speed == std::string::npos) return s;
    if (std::sscanf(line.c_str() + where + std::strlen(positionKey), "%f %f %f", &s.x, &s.y, &s.z) != 3) return s;
    s.speed = std::strtof(line.c_str() + speed + 7, nullptr);
    s.found = true;
    return s;
}

// Frames of the key script's clock at three steps of 1/60 s a frame.
constexpr int frameAt(double seconds) { return int(seconds * 20.0 + 0.5); }

TEST(brakeReverse, BrakeHeldAtAStandstillBacksTheCarAwayInTheHubAndInARace) {
    const struct {
        const char* name;
        const char* event;
        const char* started;  // the line after which the car stands ready
        const char* prefix;
        const char* positionKey;
    } rows[] = {
        {"hub", "hub:green", "-> 30 gaRaceFacility", "pelmar: hub ", " at "},
        {"race", "tst_timetrial", "pelmar: race start type", "pelmar: race ", " position "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        e2e::runPlan plan;
        plan.kind = "brakereverse";
        plan.env = {"PELMAR_FIXED_STEP=0.016667,3", std::string("PELMAR_EVENT=") + row.event, "PELMAR_DRAW_EVERY=8",
                    "PELMAR_KEY_SCRIPT=" + e2e::padScript("brake_reverse.keys")};
        plan.until = {row.started, "pelmar: frame " + std::to_string(frameAt(47.0)) + "\n"};
        plan.seconds = 600;
        const e2e::finishedRun run = e2e::playRun(plan);
        if (!run.work.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(run.work, ec);
        }
        ASSERT_TRUE(run.reached) << run.output;
        const std::string shown = run.output.substr(run.output.find(row.started));
        // Standing before the brake goes down at 35 s.
        const tracedSecond standing = lastSecondBefore(run.output, frameAt(35.0), row.prefix, row.positionKey);
        ASSERT_TRUE(standing.found) << shown;
        EXPECT_LT(standing.speed, 0.05f) << shown;
        // Near the end of the three seconds of brake: at least 4 m from where
        // it stood, at reverse speed.
        const tracedSecond braked = lastSecondBefore(run.output, frameAt(38.0), row.prefix, row.positionKey);
        ASSERT_TRUE(braked.found) << shown;
        const float dx = braked.x - standing.x, dz = braked.z - standing.z;
        const float backed = std::sqrt(dx * dx + dz * dz);
        EXPECT_GT(backed, 4.0f) << shown;
        EXPECT_GT(braked.speed, 3.0f) << shown;
        if (!(backed > 0.0f)) continue;
        // The accelerator takes it the other way, well past where it stood.
        const tracedSecond driven = lastSecondBefore(run.output, frameAt(46.0), row.prefix, row.positionKey);
        ASSERT_TRUE(driven.found) << shown;
        const float past = -((driven.x - standing.x) * dx + (driven.z - standing.z) * dz) / backed;
        EXPECT_GT(past, 10.0f) << shown;
    }
}

}  // namespace
