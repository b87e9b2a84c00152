// The sample career events on their sample levels, headless with a fixed frame
// time (several physics steps a frame, so that a run is short) and a scripted
// pad: each is driven to its end and its trace shows the result its rules give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/drawlistaudit.h"
#include "support/gamerun.h"
#include "support/runfolder.h"
#include "support/sourcetext.h"

namespace {

using e2e::gameRun;

class sampleEvents : public e2e::runFolderTest {
protected:
    sampleEvents() : runFolderTest("sampleevents") {}
    std::vector<std::string> env(const std::string& event, const char* pad) {
        return {"PELMAR_FIXED_STEP=0.033333,2", "PELMAR_PAD_SCRIPT=" + e2e::padScript(pad), "PELMAR_EVENT=" + event};
    }
};

struct raceSecond {
    int second = 0;
    float x = 0, y = 0, z = 0, speed = 0;
    int wheels = 0;
};

// "pelmar: race <s> s position x y z speed v wheels n", one a race second.
std::vector<raceSecond> raceSeconds(const std::string& output) {
    std::vector<raceSecond> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        raceSecond r;
        if (std::sscanf(line.c_str(), "pelmar: race %d s position %f %f %f speed %f wheels %d", &r.second, &r.x, &r.y,
                        &r.z, &r.speed, &r.wheels) == 6)
            out.push_back(r);
    }
    return out;
}

// Under full throttle the car on the wall-of-death level rides up the bank round
// the arena instead of leaving it, and the event ends by its rule. From the bank
// (three race seconds in, frame 560) the camera sees the arena under its sky, not
// the underside of a plate over it: most of the picture is not dark.
TEST_F(sampleEvents, TheWallOfDeathKeepsTheCarInTheArena) {
    std::vector<std::string> switches = env("wod_event", "full_throttle.pad");
    switches.push_back("PELMAR_CAPTURE=window:wod@560");
    gameRun game(work, switches);
    ASSERT_TRUE(game.waitFor("pelmar: race 12 s", 300)) << game.output;
    ASSERT_TRUE(game.waitFor("pelmar: captured wod.bmp", 100)) << game.output;
    const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/wod.bmp");
    ASSERT_FALSE(picture.empty());
    int dark = 0, all = 0;
    for (uint32_t y = 0; y < picture.height; y += 4)
        for (uint32_t x = 0; x < picture.width; x += 4) {
            const uint32_t c = picture.rgb(x, y);
            dark += (c >> 16) + (c >> 8 & 0xFF) + (c & 0xFF) < 150 ? 1 : 0;
            ++all;
        }
    EXPECT_LT(dark, all / 2) << dark << " of " << all << " sampled pixels dark";
    const std::vector<raceSecond> seconds = raceSeconds(game.output);
    ASSERT_GE(seconds.size(), 10u) << game.output;
    for (const raceSecond& r : seconds) {
        EXPECT_LT(std::hypot(r.x, r.z), 37.0f) << "second " << r.second << " at " << r.x << " " << r.z;
        EXPECT_GT(r.y, -6.0f) << "second " << r.second << ": fell out of the arena";
    }
    game.closeAndWait();
}

// "pelmar: race over time <t> result <r> position x y z".
bool raceOver(const std::string& output, float& time, float& z) {
    const size_t at = output.find("pelmar: race over time ");
    if (at == std::string::npos) return false;
    float result = 0, x = 0, y = 0;
    return std::sscanf(output.c_str() + at, "pelmar: race over time %f result %f position %f %f %f", &time, &result, &x,
                       &y, &z) == 5;
}

// "pelmar: results settled result <r> invalid <i> ...".
bool resultsSettled(const std::string& output, float& result, int& invalid) {
    const size_t at = output.find("pelmar: results settled result ");
    return at != std::string::npos &&
           std::sscanf(output.c_str() + at, "pelmar: results settled result %f invalid %d", &result, &invalid) == 2;
}

// "pelmar: scored message <m> points <p> player <n>": the points each scoring of
// message m gave, in order.
std::vector<int> scoredPoints(const std::string& output, int message) {
    std::vector<int> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        int m = -1, points = 0;
        if (std::sscanf(line.c_str(), "pelmar: scored message %d points %d", &m, &points) == 2 && m == message)
            out.push_back(points);
    }
    return out;
}

// The speed gate at 150 m opens to a car above 60 mph: under full throttle the car
// passes it and the run ends at the finish line at 250 m; under part throttle the
// shut door holds the car until the event's 20 seconds are up.
TEST_F(sampleEvents, TheSpeedGateOpensOnlyToACarAboveItsTargetSpeed) {
    {
        gameRun game(work, env("s1_speedgate", "full_throttle.pad"));
        ASSERT_TRUE(game.waitFor("pelmar: race over", 300)) << game.output;
        float time = 0, z = 0;
        ASSERT_TRUE(raceOver(game.output, time, z)) << game.output;
        EXPECT_GT(z, 245.0f) << "through the open gate to the finish line";
        EXPECT_LT(time, 20.0f) << "ended at the finish line, not by the time limit";
        game.closeAndWait();
    }
    {
        gameRun game(work, env("s1_speedgate", "light_throttle.pad"));
        ASSERT_TRUE(game.waitFor("pelmar: race over", 300)) << game.output;
        float time = 0, z = 0;
        ASSERT_TRUE(raceOver(game.output, time, z)) << game.output;
        EXPECT_GT(z, 140.0f) << "drove up to the gate";
        EXPECT_LT(z, 150.0f) << "the shut door held the car";
        EXPECT_NEAR(time, 20.0f, 0.2f) << "ended by the time limit";
        // Below the target speed the whole way.
        for (const raceSecond& r : raceSeconds(game.output)) EXPECT_LT(r.speed * 2.2369363f, 60.0f) << r.second;
        game.closeAndWait();
    }
}

// The slalom course under full throttle: the car keeps straight through the two
// gates on the road, past the third beside it, and the run ends at the finish
// line at 200 m, well inside the event's time. The two gates passed score, the
// missed one scores nothing; the result is their points times the combo
// multiplier, which nothing raises: the green driver's speed streak needs the car
// faster than its start speed, and the sample car has none.
TEST_F(sampleEvents, TheSlalomRunsThroughItsGatesToTheFinishLine) {
    gameRun game(work, env("l1_slalom", "full_throttle.pad"));
    ASSERT_TRUE(game.waitFor("pelmar: results settled", 300)) << game.output;
    float time = 0, z = 0;
    ASSERT_TRUE(raceOver(game.output, time, z)) << game.output;
    EXPECT_GT(z, 199.0f) << "at the finish line";
    EXPECT_LT(time, 15.0f) << "ended at the finish line, not by the time limit";
    for (const raceSecond& r : raceSeconds(game.output)) EXPECT_NEAR(r.x, 0.0f, 0.5f) << "kept straight";
    float result = 0;
    int invalid = 1;
    ASSERT_TRUE(resultsSettled(game.output, result, invalid)) << game.output;
    // The gates score 1000 each, banked at the multiplier of 1.
    EXPECT_EQ((std::vector<int>{1000, 1000}), scoredPoints(game.output, 60)) << "two gates, none for the missed third";
    int pending = 0, multiplier = 0, banked = 0;
    const size_t at = game.output.find("pelmar: combo banked ");
    ASSERT_NE(std::string::npos, at) << game.output;
    ASSERT_EQ(3, std::sscanf(game.output.c_str() + at, "pelmar: combo banked %d x %d total %d", &pending, &multiplier,
                             &banked));
    EXPECT_EQ(2000, pending) << "two gates' points, none for the missed third";
    EXPECT_EQ(1, multiplier) << "no speed streak without a start speed";
    EXPECT_FLOAT_EQ(float(banked), result);
    game.closeAndWait();
}


// The slalom sprint course's eight gates, two on the centre line and six off
// it, three on one side and three on the other. The first slalom sprint (the
// blue driver's "Slalom Sprint 1", round gates) and the first green cone
// slalom ("Cone Slalom 1", flat gates) driven by the keyboard with the
// throttle held and four taps of the steering: over to one side, across to
// the other, through every gate in turn to the finish line at 400 m. Every
// gate passed takes a second off the sprint's clock and scores 1000 points in
// the cone slalom: each meets its gold goal. The yellow driver's first cone
// slalom driven straight down the centre line with the throttle held passes
// the two gates on the line and misses the other six: its 2000 points meet
// the bronze goal and no more. As the sprint starts (frame 365) the chase
// camera sees the course's first gate ahead above the car: dark blue and
// yellow squares where only the sky would be.
TEST_F(sampleEvents, TheSlalomCourseEventsPassEveryGateOnlyToACarThatWeaves) {
    const std::string weave = "PELMAR_KEY_SCRIPT=" + e2e::padScript("slalom_weave.keys");
    const std::string straight = "PELMAR_PAD_SCRIPT=" + e2e::padScript("full_throttle.pad");
    const struct {
        const char* event;
        const std::string& script;
        bool timed;
        float result;  // as settled
        int grade;     // 4: the gold goal, in a race not restarted from the pause
        const char* gates;
        const char* capture;
    } cases[] = {
        {"b15_event", weave, true, 5.9f, 4,
         "0 passed;1 passed;2 passed;3 passed;4 passed;5 passed;6 passed;7 passed;",
         "PELMAR_CAPTURE=window:sprint_grid@365"},
        {"g3_event", weave, false, 8000.0f, 4,
         "0 passed;1 passed;2 passed;3 passed;4 passed;5 passed;6 passed;7 passed;", nullptr},
        {"y18_event", straight, false, 2000.0f, 1,
         "0 passed;1 missed;2 missed;3 passed;4 missed;5 missed;6 missed;7 missed;", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // Each run from a fresh profile: the key script's taps are timed from
        // the start, which the first run's progress would move.
        std::filesystem::remove_all(work + "/data");
        std::vector<std::string> switches = {"PELMAR_FIXED_STEP=0.033333,2", c.script,
                                             std::string("PELMAR_EVENT=") + c.event};
        if (c.capture) switches.push_back(c.capture);
        gameRun game(work, switches);
        ASSERT_TRUE(game.waitFor("pelmar: results settled", 400)) << game.output;
        float time = 0, z = 0, result = 0;
        int invalid = 1, grade = 0;
        ASSERT_TRUE(raceOver(game.output, time, z)) << game.output;
        ASSERT_TRUE(resultsSettled(game.output, result, invalid)) << game.output;
        const size_t settled = game.output.find("pelmar: results settled ");
        ASSERT_EQ(1, std::sscanf(game.output.c_str() + settled, "pelmar: results settled result %*f invalid %*d grade %d",
                                 &grade));
        EXPECT_GT(z, 399.0f) << "at the finish line";
        EXPECT_EQ(0, invalid);
        EXPECT_NEAR(c.result, result, 0.01f);
        EXPECT_EQ(c.grade, grade);
        std::string gates;
        std::istringstream in(game.output);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("pelmar: slalom gate ", 0) == 0) gates += line.substr(20) + ";";
        EXPECT_EQ(c.gates, gates);
        if (!c.timed) {
            const std::vector<int> scored = scoredPoints(game.output, 60);
            EXPECT_EQ(std::vector<int>(scored.size(), 1000), scored);
            EXPECT_FLOAT_EQ(1000.0f * float(scored.size()), result);
        }
        if (c.capture) {
            const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/sprint_grid.bmp");
            ASSERT_FALSE(picture.empty()) << game.output;
            int gate = 0;
            for (uint32_t y = picture.height * 25 / 100; y < picture.height * 47 / 100; ++y)
                for (uint32_t x = picture.width * 30 / 100; x < picture.width * 70 / 100; ++x) {
                    const uint32_t p = picture.rgb(x, y);
                    const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                    gate += b > 120 && b > r + 80 && b > g + 80 ? 1 : 0;
                }
            EXPECT_GT(gate, 400) << "no gate ahead of the grid";
        }
        game.closeAndWait();
    }
}

// The held-throttle figures that the career's goals are held against
// (tests/game/results/heldthrottle_results.txt) are the game's own: the top-speed
// run on the drag strip, the throttle held from the start, settles the figure
// the table keeps for it.
TEST_F(sampleEvents, TheTopSpeedRunSettlesTheHeldThrottleFigureItsGoalsAreHeldAgainst) {
    float figure = -1.0f;
    std::istringstream table(sourceText("tests/game/results/heldthrottle_results.txt"));
    for (std::string line; std::getline(table, line);)
        if (line.rfind("g1_event ", 0) == 0) figure = std::strtof(line.c_str() + 9, nullptr);
    ASSERT_GT(figure, 0.0f) << "no figure for g1_event";
    gameRun game(work, env("g1_event", "full_throttle.pad"));
    ASSERT_TRUE(game.waitFor("pelmar: results settled", 300)) << game.output;
    float result = 0;
    int invalid = 1;
    ASSERT_TRUE(resultsSettled(game.output, result, invalid)) << game.output;
    EXPECT_EQ(0, invalid);
    EXPECT_FLOAT_EQ(figure, result) << "the table's figure is out of date";
    game.closeAndWait();
}


// The top-speed run's gold asks for more than the held throttle: steered over
// the two boosts beside the grid's slot, the car runs past the event's gold
// goal (110 mph).
TEST_F(sampleEvents, TheTopSpeedRunsGoldIsMetBySteeringOverTheStripsBoosts) {
    gameRun game(work, {"PELMAR_FIXED_STEP=0.033333,2", "PELMAR_KEY_SCRIPT=" + e2e::padScript("topspeed_boosts.keys"),
                        "PELMAR_EVENT=g1_event"});
    ASSERT_TRUE(game.waitFor("pelmar: results settled", 300)) << game.output;
    float result = 0;
    int invalid = 1, grade = 0;
    ASSERT_TRUE(resultsSettled(game.output, result, invalid)) << game.output;
    const size_t settled = game.output.find("pelmar: results settled ");
    ASSERT_EQ(1, std::sscanf(game.output.c_str() + settled, "pelmar: results settled result %*f invalid %*d grade %d",
                             &grade));
    EXPECT_EQ(0, invalid);
    EXPECT_GE(result, 110.0f);
    EXPECT_EQ(4, grade) << "the gold goal";
    game.closeAndWait();
}

// The first crash course (the blue driver's "Crash Course 1"), driven by the
// keyboard with the throttle held from the start, and the first ghost driver
// ("Ghost Driver 1"), driven by the pad round the loop behind its ghost
// (ghost_follow.pad). Down the crash course's straight the car smashes the
// first things on the road, each smash scoring, past its bronze goal but short
// of its gold. On the loop the ghost sets off from the grid with the car and
// leads it round: close behind it and lined up, the car scores for following,
// and the run counts past its bronze goal: the settled result is the driver's
// own, not the ghost's. As the
// crash course starts (frame 365) the chase camera sees the first crates on the
// road ahead, above the car's roof: brown where the sky and road would be.
TEST_F(sampleEvents, TheCrashCourseAndTheGhostDriverScorePastTheirBronzeGoals) {
    std::ofstream(work + "/throttle.keys") << "# Throttle held from the start.\n0 MouseLeft 60\n";
    const struct {
        const char* event;
        std::string input;
        int message;  // the scoring message of the event's kind
        float bronze;
        float gold;  // above what a run that only holds the throttle earns; 0: not checked
        const char* capture;
    } cases[] = {{"b7_event", "PELMAR_KEY_SCRIPT=" + work + "/throttle.keys", 67, 700.0f, 3600.0f,
                  "PELMAR_CAPTURE=window:crash_grid@365"},
                 {"b9_event", "PELMAR_PAD_SCRIPT=" + e2e::padScript("ghost_follow.pad"), 97, 350.0f, 0.0f,
                  "PELMAR_CAPTURE=window:ghost_ahead@455"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        gameRun game(work, {"PELMAR_FIXED_STEP=0.033333,2", c.input, std::string("PELMAR_EVENT=") + c.event, c.capture});
        ASSERT_TRUE(game.waitFor("pelmar: results settled", 900)) << game.output;
        float time = 0, z = 0, result = 0;
        int invalid = 1;
        ASSERT_TRUE(raceOver(game.output, time, z)) << game.output;
        ASSERT_TRUE(resultsSettled(game.output, result, invalid)) << game.output;
        EXPECT_EQ(0, invalid) << "the run counts";
        int grade = 0;
        const size_t settled = game.output.find("pelmar: results settled ");
        ASSERT_EQ(1, std::sscanf(game.output.c_str() + settled, "pelmar: results settled result %*f invalid %*d grade %d",
                                 &grade));
        EXPECT_GE(grade, 1) << "the bronze goal";
        EXPECT_GE(result, c.bronze) << "the bronze goal";
        // The course's goals fit what it holds: its gold asks for more than
        // driving straight through.
        if (c.gold > 0.0f) EXPECT_LT(result, c.gold) << "a plain run earns the gold goal";
        const std::vector<int> scored = scoredPoints(game.output, c.message);
        EXPECT_FALSE(scored.empty()) << "nothing scored for the event's kind";
        if (c.message == 67) {
            EXPECT_GE(scored.size(), 3u) << "the things on the road smashed";
            // Through the wreckage the car drives on to the finish line at 400 m
            // instead of standing wedged among the first crates.
            EXPECT_GE(z, 395.0f) << "the crash course's finish line";
        }
        const std::string name = std::string(c.capture).substr(std::string(c.capture).find(':') + 1);
        const capturetest::CapturedBmp picture =
            capturetest::readCapturedBmp(work + "/run/" + name.substr(0, name.find('@')) + ".bmp");
        ASSERT_FALSE(picture.empty()) << game.output;
        if (c.message == 67) {
            int crates = 0;
            // Just above the car's roof, where the road meets the sky: the crates'
            // brown squares (the car's yellow has next to no blue).
            for (uint32_t y = picture.height * 38 / 100; y < picture.height * 47 / 100; ++y)
                for (uint32_t x = picture.width * 40 / 100; x < picture.width * 60 / 100; ++x) {
                    const uint32_t p = picture.rgb(x, y);
                    const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                    crates += r > 150 && r > g + 25 && g > b + 10 && b > 60 ? 1 : 0;
                }
            EXPECT_GT(crates, 100) << "no crate ahead of the grid";
        }
        game.closeAndWait();
    }
}

// Crash Course 1 as the blue driver meets it, through the title, the driver and
// vehicle selects (the colour's first car), the hub's event select and the
// course's briefing (blue_crash_course.keys), the accelerator held from before
// the countdown. The car breaks the first crates and shoves a piece of them down
// the road, slowing right down, into the crates at 90 m; it shifts down and
// pushes on instead of standing against them in the gear it had at speed until
// the time is up, and the run ends at the finish line at 400 m.
TEST_F(sampleEvents, TheBlueDriversCarPushesThroughTheCrashCoursesCratesOnAHeldThrottle) {
    gameRun game(work, {"PELMAR_FIXED_STEP=0.016667", "PELMAR_KEY_SCRIPT=" + e2e::padScript("blue_crash_course.keys")});
    ASSERT_TRUE(game.waitFor("pelmar: results settled", 900)) << game.output;
    const size_t level = game.output.find("pelmar: level tst_l1 loaded");
    ASSERT_NE(std::string::npos, level) << game.output;
    EXPECT_NE(std::string::npos, game.output.find("pelmar: level player 0 drives yorrel\n", level))
        << game.output.substr(level, 300);
    float time = 0, z = 0;
    ASSERT_TRUE(raceOver(game.output, time, z)) << game.output;
    EXPECT_GE(z, 395.0f) << "the finish line, not the crates";
    EXPECT_LT(time, 100.0f) << "ended at the finish line, not by the time limit";
    // Never standing still for long: a car held by the crates reads 0 m/s race
    // second after race second.
    int standing = 0, longest = 0;
    for (const raceSecond& r : raceSeconds(game.output.substr(level))) {
        standing = r.speed < 0.1f ? standing + 1 : 0;
        longest = std::max(longest, standing);
    }
    EXPECT_LT(longest, 5) << "race seconds in a row standing still";
    game.closeAndWait();
}

// The gate race: under full throttle the car runs through the chain of three
// gates, each within three seconds of the last, and its lap ends at the finish
// line, timed. A car that brakes to a stop between the first and the second
// gate has missed the next one: after more than three seconds outside every
// gate it is put back at the start, and the run fails when its time is up.
TEST_F(sampleEvents, TheGateRaceEndsItsLapOrPutsBackACarThatMissesAGate) {
    {
        gameRun game(work, env("tg1_gaterace", "full_throttle.pad"));
        ASSERT_TRUE(game.waitFor("pelmar: results settled", 300)) << game.output;
        float time = 0, z = 0, result = 0;
        int invalid = 1;
        ASSERT_TRUE(raceOver(game.output, time, z)) << game.output;
        ASSERT_TRUE(resultsSettled(game.output, result, invalid)) << game.output;
        EXPECT_GT(z, 239.0f) << "at the finish line";
        EXPECT_LT(time, 15.0f) << "ended at the finish line, not by the time limit";
        EXPECT_NEAR(result, time, 0.1f) << "the result is the lap's time";
        EXPECT_EQ(0, invalid);
        float last = -1.0f;
        for (const raceSecond& r : raceSeconds(game.output)) {
            EXPECT_GT(r.z, last) << "second " << r.second << ": never put back";
            last = r.z;
        }
        game.closeAndWait();
    }
    {
        gameRun game(work, env("tg1_gaterace", "gate_stop.pad"));
        ASSERT_TRUE(game.waitFor("pelmar: results settled", 300)) << game.output;
        const std::vector<raceSecond> seconds = raceSeconds(game.output);
        float stopped = 0;
        int putBack = -1;
        for (size_t i = 1; i < seconds.size(); ++i) {
            if (seconds[i].speed < 0.5f && seconds[i].z > 60.0f) stopped = seconds[i].z;
            if (putBack < 0 && seconds[i].z < seconds[i - 1].z - 50.0f) putBack = seconds[i].second;
        }
        EXPECT_GT(stopped, 62.0f) << "stopped past the first gate: " << game.output;
        EXPECT_LT(stopped, 118.0f) << "stopped before the second gate";
        ASSERT_GE(putBack, 0) << "the car was never put back: " << game.output;
        const std::vector<raceSecond>::const_iterator after =
            std::find_if(seconds.begin(), seconds.end(), [&](const raceSecond& r) { return r.second == putBack; });
        EXPECT_LT(after->z, 5.0f) << "put back at the start";
        float time = 0, z = 0, result = 0;
        int invalid = 0;
        ASSERT_TRUE(raceOver(game.output, time, z)) << game.output;
        ASSERT_TRUE(resultsSettled(game.output, result, invalid)) << game.output;
        EXPECT_NEAR(time, 25.0f, 0.2f) << "ended by the time limit";
        EXPECT_LT(z, 100.0f) << "the put-back car never reached the finish line";
        EXPECT_EQ(1, invalid) << "the run failed";
        game.closeAndWait();
    }
}


// The drift course starts from the launcher: the car leaves the rig at the
// start line (its first race seconds are spent there), crosses the
// drift-points plate at 40 m, is flicked into a slide with the handbrake and
// is still sliding as it crosses the drift gate at 71 m, which scores only a
// drifting car; caught again, it runs on to the finish line inside the
// event's time.
TEST_F(sampleEvents, TheDriftCourseStartsFromTheLauncherAndRunsToTheFinishLine) {
    gameRun game(work, env("tf1_drift", "drift_flick.pad"));
    ASSERT_TRUE(game.waitFor("pelmar: results settled", 300)) << game.output;
    const std::vector<raceSecond> seconds = raceSeconds(game.output);
    ASSERT_GE(seconds.size(), 3u) << game.output;
    EXPECT_LT(std::fabs(seconds.front().z), 2.0f) << "the first race second in the rig at the start line";
    float time = 0, z = 0;
    ASSERT_TRUE(raceOver(game.output, time, z)) << game.output;
    EXPECT_GT(z, 239.0f) << "at the finish line";
    EXPECT_LT(time, 20.0f) << "ended at the finish line, not by the time limit";
    // The plate's 250 points; the gate's 1000 and the 10000 of the message table.
    EXPECT_EQ(std::vector<int>{250}, scoredPoints(game.output, 39)) << game.output;
    EXPECT_EQ(std::vector<int>{11000}, scoredPoints(game.output, 2)) << "the drift gate scored the slide once";
    game.closeAndWait();
}

// The stunt course: under full throttle the car climbs the ramp, takes off
// from its edge at 350 m and flies more than 50 m before its wheels touch the
// ground again, landing on all four. The jump scores its 50 m mark in the air
// and, on that clean landing, its length (5000 points for 75 m); the event's
// result is the points banked.
TEST_F(sampleEvents, TheStuntCourseRampThrowsTheCarIntoALongJump) {
    gameRun game(work, env("tk1_stunt", "full_throttle.pad"));
    ASSERT_TRUE(game.waitFor("pelmar: results settled", 300)) << game.output;
    const std::vector<raceSecond> seconds = raceSeconds(game.output);
    const std::vector<raceSecond>::const_iterator flying = std::find_if(
        seconds.begin(), seconds.end(), [](const raceSecond& r) { return r.wheels == 0 && r.y > 5.0f; });
    ASSERT_NE(flying, seconds.end()) << "never in the air: " << game.output;
    EXPECT_GT(flying->z, 350.0f) << "took off from the ramp's edge";
    const std::vector<raceSecond>::const_iterator landed =
        std::find_if(flying, seconds.end(), [](const raceSecond& r) { return r.wheels == 4; });
    ASSERT_NE(landed, seconds.end()) << "never landed: " << game.output;
    EXPECT_GT(landed->z, 400.0f) << "down again more than 50 m past the edge";
    EXPECT_LT(landed->y, 1.0f);
    for (const raceSecond& r : seconds) EXPECT_NEAR(r.x, 0.0f, 2.0f) << "second " << r.second << ": kept straight";
    EXPECT_EQ(std::vector<int>{1000}, scoredPoints(game.output, 41)) << "the 50 m mark: " << game.output;
    const std::vector<int> landing = scoredPoints(game.output, 43);
    ASSERT_EQ(1u, landing.size()) << "the clean landing: " << game.output;
    EXPECT_GT(landing[0], 3333) << "a jump of more than 50 m";
    float result = 0;
    int invalid = 1;
    ASSERT_TRUE(resultsSettled(game.output, result, invalid)) << game.output;
    EXPECT_EQ(0, invalid);
    EXPECT_GE(result, 1000.0f + float(landing[0])) << "the jump's points banked as the result";
    game.closeAndWait();
}

// The "<path>" not loaded: file not found" lines of a run: files the game asked
// for that the packs lack.
std::vector<std::string> missingFiles(const std::string& output) {
    std::vector<std::string> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("\" not loaded: file not found");
        if (line.empty() || line[0] != '"' || at == std::string::npos) continue;
        const std::string path = line.substr(1, at - 1);
        if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
    }
    return out;
}

// Every file the game asks for on its way into each sample level, for each
// driver colour and car, and in the hub, is in the packs: the runs reach their
// third race second (the hub its first drive) without one missing file. The
// helicopter events go on through what their race spawns and the mines the
// helicopter drops: y21 is steered past the mine its first drop lays at x -6,
// z 400 and runs on for a race second after the mine goes off (its blast asks
// for the mine's explosion animation); y29, driven straight past its mines
// (none goes off), runs to its results.
TEST_F(sampleEvents, EveryFileTheSampleEventsAskForIsInThePacks) {
    namespace fs = std::filesystem;
    const char* const thirdSecond = "pelmar: race 3 s";
    // One event of each level, driver colour and car, of the meters' event types, and the hub.
    const struct {
        const char* event;
        const char* until;
        bool dropsMines = false;
        const char* pad = "full_throttle.pad";
        bool setsOffMine = false;
    } cases[] = {{"b4_event", thirdSecond},
                 {"tst_timetrial", thirdSecond},
                 {"tst_dragrace", thirdSecond},
                 {"r2_event", thirdSecond},
                 {"y1_event", thirdSecond},
                 {"g8_event", thirdSecond},
                 {"g13_event", thirdSecond},
                 {"r26_event", thirdSecond},
                 {"y21_event", "pelmar: race 17 s", true, "mine_steer.pad", true},
                 {"y29_event", "pelmar: results settled", true},
                 {"wod_event", thirdSecond},
                 {"tk1_stunt", thirdSecond},
                 {"l1_slalom", thirdSecond},
                 {"s1_speedgate", thirdSecond},
                 {"tb1_burnout", thirdSecond},
                 {"tw1_wheelie", thirdSecond},
                 {"hub:green", nullptr}};
    constexpr size_t kCases = sizeof cases / sizeof cases[0];
    constexpr size_t kAtOnce = 4;
    for (size_t first = 0; first < kCases; first += kAtOnce) {
        std::vector<std::unique_ptr<gameRun>> runs;
        for (size_t i = first; i < std::min(kCases, first + kAtOnce); ++i) {
            const std::string folder = work + "/" + std::to_string(i);
            fs::create_directories(folder + "/run");
            fs::create_directories(folder + "/runtime");
            fs::permissions(folder + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
            for (const char* name : {"vfs.zip", "vfs.dat", "vfs.bin"})
                fs::create_symlink(work + "/run/" + name, folder + "/run/" + name);
            runs.push_back(std::make_unique<gameRun>(folder, env(cases[i].event, cases[i].pad)));
        }
        for (size_t k = 0; k < runs.size(); ++k) {
            const std::string event = cases[first + k].event;
            if (!cases[first + k].until) {
                // The hub: two seconds of driving after it is entered.
                EXPECT_TRUE(runs[k]->waitFor("-> 30 gaRaceFacility", 400)) << event << runs[k]->output;
                const size_t at = runs[k]->output.rfind("pelmar: frame ");
                const int frame = at == std::string::npos ? 0 : std::atoi(runs[k]->output.c_str() + at + 14);
                EXPECT_TRUE(runs[k]->waitFor("pelmar: frame " + std::to_string(frame + 60) + "\n", 200)) << event;
            } else {
                EXPECT_TRUE(runs[k]->waitFor(cases[first + k].until, 400)) << event << runs[k]->output;
            }
            if (cases[first + k].dropsMines)
                EXPECT_NE(std::string::npos, runs[k]->output.find("pelmar: helicopter drops ")) << event << ": no mine dropped";
            if (cases[first + k].setsOffMine) {
                // "pelmar: prop <name> explodes at x y z": the mine where it landed,
                // beside the road, at most the height of its jump (8 units per second
                // up against 15 per second squared: 2.1) above the ground.
                const size_t at = runs[k]->output.find("pelmar: prop ProxMine");
                float x = 0, y = 0, z = 0;
                const bool wentOff =
                    at != std::string::npos &&
                    std::sscanf(runs[k]->output.c_str() + at, "pelmar: prop %*s explodes at %f %f %f", &x, &y, &z) == 3;
                EXPECT_TRUE(wentOff) << event << ": no mine went off" << runs[k]->output;
                if (wentOff) {
                    EXPECT_NEAR(-6.0f, x, 0.5f) << event;
                    EXPECT_NEAR(400.0f, z, 2.0f) << event;
                    EXPECT_GT(y, -0.5f) << event;
                    EXPECT_LT(y, 2.5f) << event << ": the mine went off high above its landing place";
                }
            }
            EXPECT_EQ(std::vector<std::string>{}, missingFiles(runs[k]->output)) << event;
            runs[k]->closeAndWait();
        }
    }
}

// The meters of the burnout and wheelie events are drawn: a picture of the
// whole window three race seconds in (frame 560 of the run) lists the event's
// meter among the player view's sprites, and not the other event kind's
// meter: the tyre-heat arc in the burnout, the wheelie-balance score meter in
// both wheelie events.
TEST_F(sampleEvents, TheBurnoutAndWheelieEventsDrawTheirMeters) {
    namespace fs = std::filesystem;
    const struct {
        const char* event;
        const char* meter;
        const char* other;
    } cases[] = {{"tb1_burnout", "ui_tireheatmeter", "ui_wheeliemeter"},
                 {"tw1_wheelie", "ui_wheeliemeter", "ui_tireheatmeter"},
                 {"tw2_wheelie", "ui_wheeliemeter", "ui_tireheatmeter"}};
    std::vector<std::unique_ptr<gameRun>> runs;
    std::vector<std::string> folders;
    for (const auto& c : cases) {
        const std::string folder = work + "/" + c.event;
        fs::create_directories(folder + "/run");
        fs::create_directories(folder + "/runtime");
        fs::permissions(folder + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
        for (const char* name : {"vfs.zip", "vfs.dat", "vfs.bin"})
            fs::create_symlink(work + "/run/" + name, folder + "/run/" + name);
        std::vector<std::string> e = env(c.event, "full_throttle.pad");
        e.push_back("PELMAR_CAPTURE=window:meter@560");
        runs.push_back(std::make_unique<gameRun>(folder, e));
        folders.push_back(folder);
    }
    for (size_t k = 0; k < runs.size(); ++k) {
        const auto& c = cases[k];
        ASSERT_TRUE(runs[k]->waitFor("pelmar: captured meter.bmp", 400)) << c.event << runs[k]->output;
        const std::string raceAt = "pelmar: race 1 s";
        EXPECT_LT(runs[k]->output.find(raceAt), runs[k]->output.find("pelmar: captured meter.bmp"))
            << c.event << ": the picture is of the race";
        runs[k]->closeAndWait();
        const drawaudit::DrawList list = drawaudit::readDrawList(folders[k] + "/run/meter.draw.txt");
        ASSERT_TRUE(list.read) << c.event;
        const std::vector<const drawaudit::Item*> meter = list.sprites(c.meter);
        ASSERT_FALSE(meter.empty()) << c.event << ": no " << c.meter << " drawn";
        for (const drawaudit::Item* m : meter) {
            EXPECT_TRUE(m->found) << c.event << ": " << drawaudit::describe(*m);
            EXPECT_GT(m->alpha, 0.0f) << c.event << ": " << drawaudit::describe(*m);
            EXPECT_LT(m->left, m->right) << c.event << ": " << drawaudit::describe(*m);
            EXPECT_EQ(0u, m->view.rfind("mainview", 0)) << c.event << ": " << drawaudit::describe(*m);
        }
        EXPECT_TRUE(list.sprites(c.other).empty()) << c.event << ": " << c.other << " drawn as well";
    }
}

}  // namespace
