// The drift zones: donut pad, hot-spot pads and their manager, rail slide and
// drift gate, with the node callback that lights their segments.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/math/random.h"
#include "game/base/steptime.h"
#include "game/trigger/drift/driftkinds.h"
#include "game/trigger/drift/hotspotpads.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerproperties.h"
#include "support/triggerracedouble.h"

namespace {

// Race double whose model queries return the fields below and whose random draws come from its own
// elRandomMT, so each test sets up the model and the zones see it. Gate-timer and table-score
// calls become text in the log, which race.count then counts.
class DriftRace : public TriggerRaceDouble {
public:
    std::vector<std::string> modelNodeNames(const char* model) const override { return nodeNames; }
    float modelAnimationLength(const char* model) const override { return animation; }
    elVec3 modelExtent(const char* model) const override { return extent; }
    float randomUnitMT() override { return mt.nextUnit(); }
    int32_t randomIntMT(int32_t lo, int32_t hi) override { return mt.nextIntRange(lo, hi); }
    // Only the car index is logged and the seconds are dropped, so a test can check that a gate
    // timer was set but not how long it runs.
    void setGateTimer(int32_t car, float s) override { log.push_back("gateTimer " + std::to_string(car)); }
    // Logged as "tableScore <message> <car>" with the value left out, so "tableScore 3 0" is
    // message 3 for car 0. These entries are kept apart from the "messageScore" entries the other
    // tests count.
    void scoreMessage(int32_t message, float value, int32_t car) override {
        log.push_back("tableScore " + std::to_string(message) + " " + std::to_string(car));
    }
    std::vector<std::string> nodeNames;
    float animation = 0.0f;
    elVec3 extent;
    elRandomMT mt;
};

// Builds a model's node list: "root" first, then n names "segment0" to "segment<n-1>", then, with
// glows, n names "Glow_Segment_<i>". For example, n = 2 with glows gives root, segment0, segment1,
// Glow_Segment_0, Glow_Segment_1.
std::vector<std::string> segmentNodes(int n, bool glows = false) {
    std::vector<std::string> out{"root"};
    for (int i = 0; i < n; ++i) out.push_back("segment" + std::to_string(i));
    if (glows)
        for (int i = 0; i < n; ++i) out.push_back("Glow_Segment_" + std::to_string(i));
    return out;
}

// A trigger box whose three axes each have length size, centred at `at`. driftBox(6) is a 6-unit
// cube at the origin.
elMatrix43 driftBox(float size, const elVec3& at = elVec3()) {
    return elMatrix43(elVec3(size, 0, 0), elVec3(0, size, 0), elVec3(0, 0, size), at);
}

class DriftZones : public ::testing::Test {
protected:
    void SetUp() override {
        // With a fixed step of 0.01 s, both scaled and unscaled, N updates below stand for N/100
        // seconds. So 50 steps are 0.5 s and 101 steps pass the 1 s re-arm.
        stepTimeScaled = stepTimeUnscaled = 0.01f;
        gaTriggerManager::create();
        // Lets the zones emit score messages, which the tests find as log entries.
        race.messagesAllowed = true;
    }
    void TearDown() override {
        // Both singletons are destroyed after every test, so each test starts with an empty
        // trigger manager and no leftover hot-spot pads.
        gaHpadManager::destroy();
        gaTriggerManager::destroy();
    }
    DriftRace race;
};

TEST(DriftNodes, SegmentsFadeAtTheirRatesAndAnEmptyRingNeverCompletes) {
    gaNodeDrift n;
    // Only the "segmentN" names count as segments, so "root" adds none and four segments give 2π/4
    // ≈ 1.5707964 rad per segment.
    n.bindNodes(segmentNodes(4));
    ASSERT_EQ(n.count(), 4u);
    EXPECT_NEAR(n.segmentAngle, 1.5707964f, 1e-6f);
    // The rate argument is the time for a full sweep: 0.5 s to go from 0 to 255. The 50 steps of
    // 0.01 s below land exactly on 255, and the rate then clears to 0.
    n.setRate(2, 0.5f);
    for (int i = 0; i < 50; ++i) n.step(0.01f);
    EXPECT_EQ(n.segments[2].value, 255.0f) << "0 to 255 in 0.5 s";
    EXPECT_EQ(n.segments[2].rate, 0.0f);
    // An index of 9 is past the count of four, so nothing changes.
    n.setRate(9, 0.5f);  // past the count: nothing
    // A negative rate falls over the same kind of sweep: 1 s from 255 to 0. After 0.5 s that
    // leaves 255 − 127.5 = 127.5.
    n.setAllRates(-1.0f);
    for (int i = 0; i < 50; ++i) n.step(0.01f);
    EXPECT_NEAR(n.segments[2].value, 127.5f, 0.01f);
    gaNodeDrift empty;
    // Neither name is a segment name, so the ring has zero segments and an angle of 0. Both
    // all-segment checks then return false rather than being true over nothing.
    empty.bindNodes({"root", "wheel"});
    EXPECT_EQ(empty.segmentAngle, 0.0f);
    EXPECT_FALSE(empty.allAtLeast(0.0f));
    EXPECT_FALSE(empty.allEqual(255.0f));
}

TEST_F(DriftZones, DonutPadLightsTheSegmentInTheCarsDirection) {
    // Eight segments with glows give π/4 ≈ 0.785398 rad per segment and eight glow nodes. The
    // pad's Y axis along +Z makes angles run round the ground plane.
    race.nodeNames = segmentNodes(8, true);
    // A pad whose Y axis lies along +Z and X along +X.
    auto* pad = new gaTriggerDriftDpad("donut", elMatrix43(elVec3(20, 0, 0), elVec3(0, 0, 20), elVec3(0, -20, 0),
                                                           elVec3()),
                                       "misc/donut", 5000, true);
    gaTriggerManager::instance()->addTrigger(pad);
    // Linking builds the segment node from race.nodeNames, and node stays null until then.
    pad->onLinkChanged(0, true);
    ASSERT_NE(pad->node, nullptr);
    EXPECT_NEAR(pad->node->segmentAngle, 0.785398f, 1e-6f);
    EXPECT_EQ(pad->node->glows.size(), 8u);
    // At angle 0.8 round the pad (measured from +Z toward -X).
    elMatrix43 car;
    // Radius 5 at angle 0.8 rad: x = −sin(0.8)·5 ≈ −3.59 and z = cos(0.8)·5 ≈ 3.48.
    car.row[3] = elVec3(-std::sin(0.8f) * 5, 0, std::cos(0.8f) * 5);
    float angle = 0;
    int32_t segment = -1;
    ASSERT_TRUE(pad->segmentAt(car, angle, segment));
    EXPECT_NEAR(angle, 0.8f, 1e-5f);
    // 0.8 / 0.785398 ≈ 1.02, which floors to segment 1.
    EXPECT_EQ(segment, 1);
    // The distance from the centre is √(0.5² + 0.5²) ≈ 0.71, under one unit, so no segment is
    // reported.
    car.row[3] = elVec3(0.5f, 0, 0.5f);
    EXPECT_FALSE(pad->segmentAt(car, angle, segment)) << "within one unit of the centre";
}

TEST_F(DriftZones, DonutPadCompletesWhenEverySegmentStartedAndScores) {
    // A pad worth 5000 points sends a message score of 5000. A pad worth 0 instead goes through
    // the table score, with the value dropped from the log.
    struct Case {
        int32_t points;
        const char* expected;
    } cases[] = {{5000, "messageScore 3 5000"}, {0, "tableScore 3 0"}};
    for (const Case& c : cases) {
        race.nodeNames = segmentNodes(4);
        race.log.clear();
        race.cars.clear();
        auto* pad = new gaTriggerDriftDpad("donut", elMatrix43(elVec3(20, 0, 0), elVec3(0, 0, 20), elVec3(0, -20, 0),
                                                               elVec3()),
                                           "misc/donut", c.points, true);
        gaTriggerManager::instance()->addTrigger(pad);
        pad->onLinkChanged(0, true);
        // A local car that is drifting. State 2 below is the running zone, still showing the base
        // model.
        auto& car = race.addCar(elVec3(0, 0, 5), true);
        car.drifting = true;
        pad->onEnter(0, elVec3());
        EXPECT_EQ(pad->state, 2u);
        EXPECT_EQ(pad->currentModel, "misc/donut");
        // The angle steps by 0.3 rad, under the π/2 span of one segment, so a sweep round the pad
        // visits all four segments. The loop stops as soon as the pad leaves state 2.
        for (float a = 0.1f; a < 6.3f && pad->state == 2; a += 0.3f) {
            race.place(0, elVec3(-std::sin(a) * 5, 0, std::cos(a) * 5));
            pad->whileInside(0, elVec3());
            pad->update();
        }
        // State 3 is completion, and it switches to the "_Comp" model. The score is logged exactly
        // once.
        EXPECT_EQ(pad->state, 3u);
        EXPECT_EQ(pad->currentModel, "misc/donut_Comp");
        EXPECT_EQ(race.count(c.expected), 1) << c.points;
    }
}

TEST_F(DriftZones, LeavingARunningZoneInterruptsItAndGhostsChangeNothing) {
    race.nodeNames = segmentNodes(4);
    auto* pad = new gaTriggerDriftDpad("donut", driftBox(20), "misc/donut", 100, true);
    gaTriggerManager::instance()->addTrigger(pad);
    // Car 0 is a ghost and car 1 a real car, so only car 1's entry runs the zone.
    race.addCar(elVec3(), false);
    race.addCar(elVec3(), true);
    pad->onEnter(0, elVec3());
    EXPECT_EQ(pad->state, 1u) << "a ghost";
    pad->onEnter(1, elVec3());
    EXPECT_EQ(pad->lastCar, 1);
    // Leaving while running interrupts the zone (state 4) and forgets the last car. One update
    // later it is back to ready (state 1).
    pad->onExit(1);
    EXPECT_EQ(pad->state, 4u);
    EXPECT_EQ(pad->lastCar, -1);
    pad->update();
    EXPECT_EQ(pad->state, 1u) << "dark again: ready";
    pad->onExit(1);
    EXPECT_EQ(pad->state, 1u) << "leaving in another state changes only the last car";
}

TEST_F(DriftZones, ScaleVisualZeroShowsTheModelAtUnitScale) {
    // The last argument picks scaled visuals. The scaled pad copies the box size 6 into its visual
    // scale, and the unscaled one keeps a scale of 1 with unit-length transform rows.
    auto* scaled = new gaTriggerDriftDpad("a", driftBox(6), "m", 0, true);
    auto* unit = new gaTriggerDriftDpad("b", driftBox(6), "m", 0, false);
    gaTriggerManager::instance()->addTrigger(scaled);
    gaTriggerManager::instance()->addTrigger(unit);
    scaled->onLinkChanged(0, true);
    unit->onLinkChanged(0, true);
    EXPECT_FLOAT_EQ(scaled->visual.scale.x, 6.0f);
    EXPECT_FLOAT_EQ(unit->visual.scale.x, 1.0f);
    EXPECT_NEAR(unit->visual.transform.row[0].length(), 1.0f, 1e-5f);
}

TEST_F(DriftZones, RailSlideCompletesAtOnceWhenEnteredDrifting) {
    // A completion animation of 0.05 s is 5 updates, so the 10 updates below are enough to return
    // to ready.
    race.animation = 0.05f;
    auto* slide = new gaTriggerDriftRslide("rail", driftBox(10), "misc/rail", 700, true);
    // Worth 0 points and placed 100 units along Z, away from the first slide.
    auto* quiet = new gaTriggerDriftRslide("rail0", driftBox(10, elVec3(0, 0, 100)), "misc/rail", 0, true);
    gaTriggerManager::instance()->addTrigger(slide);
    gaTriggerManager::instance()->addTrigger(quiet);
    slide->onLinkChanged(0, true);
    auto& car = race.addCar(elVec3(), true);
    car.drifting = true;
    // Entering while drifting completes the slide at once (state 3) and sends message 5 with its
    // 700 points.
    slide->onEnter(0, elVec3());
    EXPECT_EQ(slide->state, 3u);
    EXPECT_EQ(race.count("messageScore 5 700"), 1);
    for (int i = 0; i < 10; ++i) slide->update();
    EXPECT_EQ(slide->state, 1u) << "ready again after its completion animation";
    quiet->onEnter(0, elVec3());
    EXPECT_EQ(quiet->state, 3u);
    EXPECT_EQ(race.count("messageScore 5 0"), 0) << "points 0: no score";
}

TEST_F(DriftZones, DriftGateScoresDriftingPassesOnceASecond) {
    // A single view.
    race.views = 1;
    // Bounding radius 3.04 across, a thin plate.
    auto* gate = new gaTriggerDriftGate("gate", elMatrix43(elVec3(6.08f, 0, 0), elVec3(0, 0.0001f, 0),
                                                           elVec3(0, 0, 1), elVec3()),
                                        "misc/driftgate", 10000);
    // The X axis length 6.08 spans −3.04 to 3.04. Three models sit 2 units apart, the first one
    // unit in from the left edge: −3.04 + 1 = −2.04, then −0.04 and 1.96.
    ASSERT_EQ(gate->modelCount, 3);
    const float expected[] = {-2.04f, -0.04f, 1.96f};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(gate->models[i].row[3].x, expected[i], 1e-4f);
    gaTriggerManager::instance()->addTrigger(gate);
    auto& car = race.addCar(elVec3(), true);
    // A car that is not drifting gets no score, but its gate timer is still set.
    gate->onEnter(0, elVec3());
    EXPECT_EQ(race.count("messageScore 2 10000"), 0) << "not drifting";
    EXPECT_EQ(race.count("gateTimer 0"), 1);
    EXPECT_EQ(gate->scored, 0);
    car.drifting = true;
    // Two drifting passes within the same second score only once.
    gate->onEnter(0, elVec3());
    gate->onEnter(0, elVec3());
    EXPECT_EQ(race.count("messageScore 2 10000"), 1) << "twice within 1 s: once";
    // 101 updates are 1.01 s, past the one-second re-arm, so the next pass scores again.
    for (int i = 0; i < 101; ++i) gate->update();
    gate->onEnter(0, elVec3());
    EXPECT_EQ(race.count("messageScore 2 10000"), 2) << "re-armed after 1 s";
}

TEST_F(DriftZones, DriftGateSpoutsForCarsApproachingInItsBands) {
    auto* gate = new gaTriggerDriftGate("gate", elMatrix43(elVec3(6, 0, 0), elVec3(0, 2, 0), elVec3(0, 0, 1),
                                                           elVec3()),
                                        "m", 0);
    // Facing 100 degrees off the direction to the gate.
    auto at = [](float distance, float degrees) {
        // Puts the car distance units before the gate on −Z, with its forward (row 2) and right
        // (row 0) axes turned by degrees about Y.
        elMatrix43 m;
        const float r = degrees * 3.14159265f / 180.0f;
        m.row[2] = elVec3(std::sin(r), 0, std::cos(r));
        m.row[0] = elVec3(std::cos(r), 0, -std::sin(r));
        m.row[3] = elVec3(0, 0, -distance);
        return m;
    };
    // At 100° off, the car counts only when close: 20 units is inside the band and 30 is not. A
    // smaller 60° angle still counts at 30 units, and a car facing the gate head-on at 90 units is
    // outside every band.
    EXPECT_TRUE(gate->approachedBy(at(20, 100)));
    EXPECT_FALSE(gate->approachedBy(at(30, 100)));
    EXPECT_TRUE(gate->approachedBy(at(30, 60)));
    EXPECT_FALSE(gate->approachedBy(at(90, 0)));
    // This gate was never handed to the manager, so the test deletes it itself.
    delete gate;
}

TEST_F(DriftZones, DriftGateModelsAreCappedForHugeScales) {
    const uint32_t before = gaTriggerDiagnostics::count;
    // An X axis 5000 long would need far more models than allowed, so the count stops at 64 and
    // one diagnostic is recorded.
    gaTriggerDriftGate gate("huge", elMatrix43(elVec3(5000, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 1), elVec3()), "m", 0);
    EXPECT_EQ(gate.modelCount, 64);
    EXPECT_EQ(gaTriggerDiagnostics::count, before + 1);
}

TEST_F(DriftZones, HotSpotManagerDrawsEveryPadBeforeRepeating) {
    gaHpadManager* m = gaHpadManager::create();
    // Updating with no pads picks nothing.
    m->update();  // no pads: idle
    EXPECT_EQ(m->current, nullptr);
    std::vector<gaTriggerDriftHpad*> pads;
    for (int i = 0; i < 3; ++i) {
        auto* p = new gaTriggerDriftHpad(("pad" + std::to_string(i)).c_str(), driftBox(6, elVec3(100.0f * i, 0, 0)),
                                         "misc/hotspot", 0, true);
        gaTriggerManager::instance()->addTrigger(p);
        m->addPad(p);
        pads.push_back(p);
    }
    // Both resets are needed: the manager's reset puts every pad back to state 0 (hidden), and the
    // hot-spot manager's reset draws its first wait, checked to be in [15, 25) s.
    gaTriggerManager::instance()->resetForRace();
    m->resetForRace();
    for (auto* p : pads) EXPECT_EQ(p->state, 0u);
    EXPECT_GE(m->wait, 15.0f);
    EXPECT_LT(m->wait, 25.0f);
    std::set<gaTriggerDriftHpad*> firstThree;
    for (int i = 0; i < 3; ++i) {
        // Clearing current before each pick forces a fresh draw. Three draws over three pads that
        // give three distinct pads show that no pad repeats until every pad has been drawn.
        m->current = nullptr;
        m->pick();
        ASSERT_NE(m->current, nullptr);
        firstThree.insert(m->current);
        EXPECT_TRUE(m->current->isEnabled());
        EXPECT_GE(m->current->activeTime, 20.0f);
    }
    EXPECT_EQ(firstThree.size(), 3u);
}

TEST_F(DriftZones, HotSpotPadFillsOneSegmentEveryHalfSecondAndScoresOnce) {
    race.nodeNames = segmentNodes(6);
    auto* pad = new gaTriggerDriftHpad("pad", driftBox(6), "misc/hotspot", 0, true);
    gaTriggerManager::instance()->addTrigger(pad);
    // The state models are the base model with "_inactive" and "_active" added.
    EXPECT_EQ(pad->stateModels[1], "misc/hotspot_inactive");
    EXPECT_EQ(pad->stateModels[2], "misc/hotspot_active");
    // The beam alpha peaks at row 5 (0.6) and is 0.1 at rows 0 and 10.
    EXPECT_FLOAT_EQ(gaTriggerDriftHpad::beamRowAlpha(0), 0.1f);
    EXPECT_FLOAT_EQ(gaTriggerDriftHpad::beamRowAlpha(5), 0.6f);
    EXPECT_FLOAT_EQ(gaTriggerDriftHpad::beamRowAlpha(10), 0.1f);
    pad->activeTime = 30.0f;
    // A pad with a lifetime that is enabled by hand first appears (state 6), then becomes ready
    // (state 1) with its beam shown.
    pad->flags |= gaTriggerFlags::kEnabled;
    pad->update();
    EXPECT_EQ(pad->state, 6u) << "appearing";
    for (int i = 0; i < 200 && pad->state == 6; ++i) pad->update();
    ASSERT_EQ(pad->state, 1u);
    EXPECT_TRUE(pad->beamShown);
    race.addCar(elVec3(), true);
    pad->onEnter(0, elVec3());
    ASSERT_EQ(pad->state, 2u);
    ASSERT_EQ(pad->node->count(), 6u);
    int lit = 0;
    // At i == 110, 1.11 s after the entry, segments started at 0, 0.5 and 1.0 s have a value above
    // 0, so exactly three are lit.
    for (int i = 0; i < 151; ++i) {
        pad->update();
        if (i == 110) {
            for (auto& s : pad->node->segments) lit += s.value > 0.0f;
        }
    }
    EXPECT_EQ(lit, 3) << "after 1.1 s: three segments started, one every 0.5 s";
    for (int i = 0; i < 300 && pad->state == 2; ++i) pad->update();
    EXPECT_EQ(pad->state, 3u);
    // Points 0 go through the table score, and it is logged once.
    EXPECT_EQ(race.count("tableScore 6 0"), 1);
    EXPECT_EQ(pad->activeTime, 30.0f - 0.0f) << "lifetime kept until the completion";
    // Ending the completion sets the lifetime to 0. The pad then fades back to state 0, disabled,
    // without scoring again.
    pad->onCompletionDone();
    EXPECT_EQ(pad->activeTime, 0.0f) << "a completed pad fades away";
    for (int i = 0; i < 200 && pad->state != 0; ++i) pad->update();
    EXPECT_EQ(pad->state, 0u);
    EXPECT_FALSE(pad->isEnabled());
    EXPECT_EQ(race.count("tableScore 6 0"), 1);
}

TEST_F(DriftZones, HotSpotPadKeepsFillingWhenTheCarReturnsWithinTheHold) {
    race.nodeNames = segmentNodes(6);
    auto* pad = new gaTriggerDriftHpad("pad", driftBox(6), "misc/hotspot", 0, true);
    gaTriggerManager::instance()->addTrigger(pad);
    pad->activeTime = 30.0f;
    pad->flags |= gaTriggerFlags::kEnabled;
    for (int i = 0; i < 200 && pad->state != 1; ++i) pad->update();
    race.addCar(elVec3(), true);
    pad->onEnter(0, elVec3());
    // 0.6 s of filling before the car leaves, so segment 0 has started.
    for (int i = 0; i < 60; ++i) pad->update();
    pad->onExit(0);
    EXPECT_EQ(pad->state, 4u);
    // State 4 is the hold. Re-entering within it resumes the run with its progress kept.
    for (int i = 0; i < 50; ++i) pad->update();  // 0.5 s, within the 1 s hold
    pad->onEnter(0, elVec3());
    EXPECT_EQ(pad->state, 2u);
    EXPECT_GT(pad->node->segments[0].value, 0.0f) << "progress kept";
    pad->onExit(0);
    // After the hold runs out without a re-entry, the pad goes back to ready and every segment is
    // cleared.
    for (int i = 0; i < 150 && pad->state == 4; ++i) pad->update();
    EXPECT_EQ(pad->state, 1u);
    EXPECT_EQ(pad->node->segments[0].value, 0.0f) << "after the hold: progress lost";
}

}  // namespace
