// The accelerator held and never pressed again. Left Mouse goes down once in
// the hub, before the drag strip's briefing, and stays down through the load,
// both lessons (skipped with Return), the countdown and the run; and, on the
// strip started at once, it stays down while the window loses its focus for
// half a second early in the run. The car must drive on it as on a fresh
// press: past 60 mph and over the end line. Three game steps a frame, as on a
// machine that draws below 20 frames a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "support/gamerun.h"
#include "support/profileedit.h"
#include "support/sharedrun.h"

namespace {

constexpr float kMetresPerSecondToMph = 2.2369363f;

class heldThrottle : public e2e::sharedRunTest<heldThrottle> {
public:
    static e2e::runPlan plan() {
        e2e::runPlan p;
        p.kind = "heldthrottle";
        p.env = {"PELMAR_FIXED_STEP=0.016667,3", "PELMAR_EVENT=hub:blue", "PELMAR_DRAW_EVERY=8",
                 "PELMAR_KEY_SCRIPT=" + e2e::padScript("hub_drag_held_throttle.keys")};
        p.until = {"pelmar: race start type 14", "pelmar: results settled"};
        p.seconds = 900;
        // A first start's profile with no lesson seen: both of the strip's lessons play.
        std::map<std::string, uint32_t> unseen;
        for (int i = 0; i < 19; ++i) unseen["progression.tutorialSeen[" + std::to_string(i) + "]"] = 0;
        p.profile = e2e::withProfileValues(e2e::firstStartProfile(), unseen);
        return p;
    }
};

class unfocusedThrottle : public e2e::sharedRunTest<unfocusedThrottle> {
public:
    static e2e::runPlan plan() {
        e2e::runPlan p;
        p.kind = "unfocusedthrottle";
        p.env = {"PELMAR_FIXED_STEP=0.016667,3", "PELMAR_EVENT=b5_event", "PELMAR_DRAW_EVERY=8",
                 "PELMAR_KEY_SCRIPT=" + e2e::padScript("drag_unfocus_held_throttle.keys")};
        p.until = {"pelmar: race start type 14", "pelmar: results settled"};
        p.seconds = 600;
        return p;
    }
};

// The highest speed in the race's once-a-second lines after `from`, in mph.
float topSpeedMph(const std::string& output, size_t from) {
    float top = 0.0f;
    const std::string key = " speed ";
    for (size_t at = output.find("pelmar: race ", from); at != std::string::npos;
         at = output.find("pelmar: race ", at + 1)) {
        const size_t end = output.find('\n', at);
        const size_t speed = output.find(key, at);
        if (speed == std::string::npos || speed > end) continue;
        top = std::max(top, std::strtof(output.c_str() + speed + key.size(), nullptr) * kMetresPerSecondToMph);
    }
    return top;
}

TEST_F(heldThrottle, TheCarDrivesOnAnAcceleratorHeldFromBeforeTheStart) {
    EXPECT_NE(std::string::npos, output().find("pelmar: state 30 gaRaceFacility -> 27 gaLoadSaveScreen"))
        << "the drag strip is not reached through the hub:\n" << output();
    EXPECT_NE(std::string::npos, output().find("-> 37 gaVideoPlayer")) << "no lesson played before the run";
    const size_t start = output().find("pelmar: race start type 14");
    ASSERT_NE(std::string::npos, start) << output();
    EXPECT_GT(topSpeedMph(output(), start), 60.0f) << output().substr(start);
    const size_t over = output().find("pelmar: race over", start);
    ASSERT_NE(std::string::npos, over) << output().substr(start);
    // Over the end line the run has overrun it: it has no result.
    EXPECT_NE(std::string::npos, output().find("pelmar: results settled result 0.0000 invalid 1", over))
        << output().substr(over);
}

}  // namespace

namespace {

TEST_F(unfocusedThrottle, AButtonHeldThroughAFocusChangeStillDrives) {
    const size_t start = output().find("pelmar: race start type 14");
    ASSERT_NE(std::string::npos, start) << output();
    // The focus goes in the run's third second, at about 40 mph.
    ASSERT_NE(std::string::npos, output().find("pelmar: race 3 s", start)) << output().substr(start);
    EXPECT_GT(topSpeedMph(output(), start), 60.0f) << output().substr(start);
    const size_t over = output().find("pelmar: race over", start);
    ASSERT_NE(std::string::npos, over) << output().substr(start);
    EXPECT_NE(std::string::npos, output().find("pelmar: results settled result 0.0000 invalid 1", over))
        << output().substr(over);
}

}  // namespace
