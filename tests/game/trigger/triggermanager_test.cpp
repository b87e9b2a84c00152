// The manager's lists, passes, race reset and the culling volumes' per-view links.
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/base/steptime.h"
#include "game/trigger/cullingvolume.h"
#include "game/trigger/triggermanager.h"
#include "support/triggerracedouble.h"

namespace {

// Tests the trigger manager: which list a trigger is tested from, the order of enter, inside and
// exit callbacks, race reset and name lookup, test order after loading, deletion of triggers held
// by culling volumes, and how volumes link and unlink views as cars move. Probe is a sphere
// trigger that logs each callback with the car's inside bit, counts its updates and counts live
// instances. TearDown destroys the manager and expects no Probe left, so each test hands its
// triggers to the manager, which must delete each exactly once. The volume helper makes and
// registers a box culling volume of the given size with its link text.
elMatrix43 managerBox(float size, const elVec3& p) {
    return elMatrix43(elVec3(size, 0, 0), elVec3(0, size, 0), elVec3(0, 0, size), p);
}

class Probe : public gaTriggerBase {
public:
    Probe(const char* name, const elVec3& p, std::vector<std::string>* log, uint8_t extraFlags = 0)
        : gaTriggerBase(kTriggerSphere, name, managerBox(2, p)), m_log(log) {
        // The extra flags are ORed onto the flags the base constructor set, and each instance is
        // counted for the leak check in TearDown.
        flags |= extraFlags;
        ++s_live;
    }
    ~Probe() override { --s_live; }
    void onEnter(int32_t car, const elVec3&) override { say("enter", car, isInside(car)); }
    void onExit(int32_t car) override { say("exit", car, isInside(car)); }
    void whileInside(int32_t car, const elVec3&) override { say("inside", car, true); }
    void update() override { ++updates; }
    void onLinkChanged(int32_t view, bool live) override {
        if (m_log) m_log->push_back(getName() + (live ? " live " : " dead ") + std::to_string(view));
    }
    int updates = 0;
    // Counts Probes constructed minus Probes destroyed; being inline static, one count is shared
    // across all tests.
    static inline int s_live = 0;

private:
    void say(const char* what, int32_t car, bool inside) {
        if (m_log) m_log->push_back(getName() + " " + what + " " + std::to_string(car) + (inside ? " in" : " out"));
    }
    std::vector<std::string>* m_log;
};

class Manager : public ::testing::Test {
protected:
    void SetUp() override {
        manager = gaTriggerManager::create();
        stepTimeScaled = 1.0f / 60.0f;
    }
    void TearDown() override {
        gaTriggerManager::destroy();
        EXPECT_EQ(Probe::s_live, 0);
    }
    gaTriggerCullingVolume* volume(const char* name, const elVec3& p, const char* links, float size = 20) {
        auto* v = new gaTriggerCullingVolume(name, managerBox(size, p), links);
        manager->addCullingVolume(v);
        return v;
    }
    TriggerRaceDouble race;
    gaTriggerManager* manager = nullptr;
    std::vector<std::string> log;
};

TEST_F(Manager, ATriggerInBothListsIsTestedOnceByTheAlwaysPass) {
    auto* t = new Probe("t", elVec3(), &log);
    manager->addTrigger(t);
    // The same trigger in both the general list and the always-tested list is expected to be
    // updated once and to log one enter.
    manager->addAlwaysTested(t);
    race.addCar(elVec3(), true);
    manager->update();
    EXPECT_EQ(t->updates, 1);
    EXPECT_EQ(log, std::vector<std::string>{"t enter 0 out"});
}

TEST_F(Manager, InsideBitIsClearDuringEnterAndAlreadyClearedDuringExit) {
    manager->addTrigger(new Probe("t", elVec3(), &log));
    race.addCar(elVec3(), true);
    manager->update();
    // The first update enters and the second sees the car still inside; moving 50 away then exits.
    // The enter log shows the bit still clear, the inside log shows it set, and the exit log shows
    // it already cleared.
    manager->update();
    race.place(0, elVec3(50, 0, 0));
    manager->update();
    EXPECT_EQ(log, (std::vector<std::string>{"t enter 0 out", "t inside 0 in", "t exit 0 out"}));
}

TEST_F(Manager, DisablingWhileInsideGivesNoExitAndReEnablingNoEnter) {
    auto* t = new Probe("t", elVec3(), &log);
    manager->addTrigger(t);
    race.addCar(elVec3(), true);
    manager->update();
    // Clearing kEnabled while the car is inside and then setting it again leaves one enter and one
    // inside in the whole log, with no exit and no second enter.
    t->flags &= ~gaTriggerFlags::kEnabled;
    manager->update();
    t->flags |= gaTriggerFlags::kEnabled;
    manager->update();
    EXPECT_EQ(log, (std::vector<std::string>{"t enter 0 out", "t inside 0 in"}));
}

TEST_F(Manager, RaceResetLoadingAndLookups) {
    auto* replay = new Probe("Replay", elVec3(100, 0, 0), nullptr, gaTriggerFlags::kReplay);
    auto* loose = new Probe("loose", elVec3(500, 0, 0), nullptr, gaTriggerFlags::kCullable);
    manager->addTrigger(replay);
    manager->addTrigger(loose);
    // After loading, a cullable trigger that no volume holds gets a link count of 1 on every view.
    manager->onScenesLoaded();
    for (int v = 0; v < kTriggerMaxViews; ++v) EXPECT_EQ(loose->linkCount[v], 1) << v;
    replay->flags |= gaTriggerFlags::kEnabled;
    // Race reset disables the replay trigger even though it was just enabled, and leaves the loose
    // one enabled.
    manager->resetForRace();
    EXPECT_FALSE(replay->isEnabled());
    EXPECT_TRUE(loose->isEnabled());
    const auto& g = manager->general;
    EXPECT_EQ(*gaTriggerManager::findTriggerByName(g.begin(), g.end(), "Replay"), replay);
    // Name lookup is case-sensitive.
    EXPECT_TRUE(gaTriggerManager::findTriggerByName(g.begin(), g.end(), "replay") == g.end());
}

TEST_F(Manager, TestOrderFollowsCreationOrderAfterLoading) {
    auto* a = new Probe("a", elVec3(), &log);
    auto* b = new Probe("b", elVec3(), &log);
    // b is added before a, yet after loading a is tested first, because the expected order is the
    // order of creation, not of adding.
    manager->addTrigger(b);
    manager->addTrigger(a);
    manager->onScenesLoaded();
    race.addCar(elVec3(), true);
    log.clear();
    manager->update();
    EXPECT_EQ(log, (std::vector<std::string>{"a enter 0 out", "b enter 0 out"}));
}

TEST_F(Manager, ATriggerAddedAfterLoadingIntoAVolumeLeavesTheGeneralList) {
    volume("A", elVec3(), "");
    manager->onScenesLoaded();
    auto* late = new Probe("late", elVec3(1, 0, 0), nullptr, gaTriggerFlags::kCullable);
    // Added after loading, a cullable trigger inside volume A is held by that volume only and has
    // left the general list.
    manager->addTrigger(late);
    EXPECT_EQ(std::count(manager->general.begin(), manager->general.end(), late), 0);
    EXPECT_EQ(late->volumeCount, 1);
    // TearDown checks that it is deleted exactly once (no leak, no double free).
}

TEST_F(Manager, ReplayMembersSharedByTwoVolumesAreDeletedOnce) {
    volume("A", elVec3(), "");
    volume("B", elVec3(5, 0, 0), "");
    // At x 2, the shared trigger lies inside both A, which spans ±10 around 0, and B, which spans
    // ±10 around 5.
    auto* shared = new Probe("shared", elVec3(2, 0, 0), nullptr, gaTriggerFlags::kCullable | gaTriggerFlags::kReplay);
    manager->addTrigger(shared);
    manager->onScenesLoaded();
    EXPECT_EQ(shared->volumeCount, 2);
    // Removing the replay triggers deletes the shared one exactly once, even though two volumes
    // hold it, and empties the replay list.
    manager->removeReplayTriggers();
    EXPECT_EQ(Probe::s_live, 0);
    EXPECT_TRUE(manager->replay.empty());
}

TEST_F(Manager, LeavingTheLastVolumeKeepsItPendingAndReEnteringLinksOnce) {
    auto* a = volume("A", elVec3(), "");
    manager->onScenesLoaded();
    race.addCar(elVec3(), true).view = 0;
    // Reset links view 0 to the volume its car is in.
    manager->resetForRace();
    EXPECT_TRUE(a->active);
    EXPECT_EQ(a->linkCount[0], 1);
    race.place(0, elVec3(100, 0, 0));
    // Leaving every volume makes A inactive but keeps its link, and A is recorded as the view's
    // pending volume.
    manager->update();
    EXPECT_FALSE(a->active);
    EXPECT_EQ(a->linkCount[0], 1);
    EXPECT_EQ(manager->viewPendingVolume[0], a);
    race.place(0, elVec3());
    // Coming back clears the pending entry without linking A a second time.
    manager->update();
    EXPECT_EQ(a->linkCount[0], 1);
    EXPECT_EQ(manager->viewPendingVolume[0], nullptr);
}

TEST_F(Manager, TwoCarsInAVolumeTheFirstToLeaveKeepsItActive) {
    auto* a = volume("A", elVec3(), "");
    manager->onScenesLoaded();
    race.addCar(elVec3(), true);
    race.addCar(elVec3(1, 0, 0), false);
    manager->resetForRace();
    // With car 1 still inside, A stays active after car 0 leaves; it goes inactive only once both
    // cars are out.
    race.place(0, elVec3(100, 0, 0));
    manager->update();
    EXPECT_TRUE(a->active);
    race.place(1, elVec3(100, 0, 0));
    manager->update();
    EXPECT_FALSE(a->active);
}

TEST_F(Manager, LinkTextsAndOilslick) {
    struct Case {
        const char* links;
        std::vector<std::string> neighbours;
    };
    // Names match regardless of case, since "b" finds B. A space before the comma stays part of
    // the name, so "A " finds nothing, while one after the comma is skipped. A self-link, an empty
    // text and an unknown name give no neighbour.
    const Case cases[] = {
        {"Self", {}},
        {"A, B", {"A", "B"}},
        {"A ,B", {"B"}},
        {"b,,a", {"B", "A"}},
        {"", {}},
        {"Nowhere", {}},
    };
    volume("A", elVec3(1000, 0, 0), "");
    volume("B", elVec3(2000, 0, 0), "");
    std::vector<gaTriggerCullingVolume*> made;
    for (const Case& c : cases) made.push_back(volume("Self", elVec3(), c.links));
    // The cullable trigger named oilslick sits inside every "Self" volume, each of which is
    // expected to report an oilslick member until the trigger is unlinked.
    auto* slick = new Probe("oilslick", elVec3(), nullptr, gaTriggerFlags::kCullable);
    manager->addTrigger(slick);
    manager->onScenesLoaded();
    for (size_t i = 0; i < made.size(); ++i) {
        std::vector<std::string> names;
        for (auto* n : made[i]->neighbours) names.push_back(n->getName());
        EXPECT_EQ(names, cases[i].neighbours) << cases[i].links;
        EXPECT_TRUE(made[i]->oilslickMember);
    }
    made[0]->unlinkTrigger(slick);
    EXPECT_FALSE(made[0]->oilslickMember);
    // Linked back, so the volume holds the trigger again before teardown.
    made[0]->linkTrigger(slick);
}

// The base reset clears flag 0x80; a kind that follows neighbours sets it again.
class Follower : public Probe {
public:
    using Probe::Probe;
    void reset() override {
        Probe::reset();
        flags |= gaTriggerFlags::kFollowsNeighbours;
    }
};

TEST_F(Manager, AFollowerIsLiveWhenANeighbourOfANeighbourIsLive) {
    // A links to B and B links to C, while the car sits in A only.
    auto* a = volume("A", elVec3(), "B");
    volume("B", elVec3(100, 0, 0), "C");
    auto* c = volume("C", elVec3(200, 0, 0), "");
    auto* follower = new Follower("follower", elVec3(200, 0, 0), nullptr,
                               gaTriggerFlags::kCullable | gaTriggerFlags::kFollowsNeighbours);
    auto* plain = new Probe("plain", elVec3(201, 0, 0), nullptr, gaTriggerFlags::kCullable);
    manager->addTrigger(follower);
    manager->addTrigger(plain);
    manager->onScenesLoaded();
    race.addCar(elVec3(), true).view = 0;
    manager->resetForRace();
    EXPECT_EQ(a->linkCount[0], 1);
    // C, two links away, is expected to have a ring count of 1 for view 0 and to hold both
    // triggers.
    EXPECT_EQ(c->ringCount[0], 1);
    EXPECT_EQ(c->members.size(), 2u);
    EXPECT_EQ(follower->volumeCount, 1);
    // The follower in C is live for view 0, while the plain trigger in C is not.
    EXPECT_EQ(follower->linkCount[0], 1);
    EXPECT_EQ(plain->linkCount[0], 0);
}

TEST_F(Manager, AForgottenViewsInsideCountNeverGoesNegative) {
    auto* a = volume("A", elVec3(), "");
    manager->onScenesLoaded();
    auto& car = race.addCar(elVec3(), true);
    car.view = 0;
    manager->resetForRace();
    EXPECT_EQ(manager->viewVolumeCount[0], 1);
    car.view = -1;  // the view loses its player: the volumes forget it
    manager->update();
    car.view = 0;
    manager->update();
    race.place(0, elVec3(100, 0, 0));
    manager->update();
    // After the view forgets its volumes and comes back, leaving must not drive the count below 0,
    // and A ends up unlinked.
    EXPECT_GE(manager->viewVolumeCount[0], 0);
    EXPECT_EQ(a->linkCount[0], 0);
}

TEST_F(Manager, RespawnLeavesTheTriggerAtOnce) {
    manager->addTrigger(new Probe("t", elVec3(), &log));
    race.addCar(elVec3(), true);
    manager->update();
    // The respawn gives the exit at once, without another update.
    manager->notifyCarRespawn(0, elMatrix43());
    EXPECT_EQ(log.back(), "t exit 0 out");
}

// A car turning from frame to frame: each frame's shape test sees the car's
// box as it is that frame, turned or not, while the car stays near the trigger.
TEST_F(Manager, ATurningCarIsTestedWithItsBoxOfThatFrame) {
    auto* t = new Probe("t", elVec3(), &log);
    manager->addTrigger(t);
    // The box is 2 wide and 4 long: straight, its end reaches within the
    // trigger's radius; turned a quarter, its side stays half a unit out.
    const float along = t->boundingRadius + 1.5f;
    // The car's centre is 1.5 beyond the trigger's bounding radius, along -Z.
    race.addCar(elVec3(0, 0, -along), true);
    auto turn = [&](bool turned) {
        elMatrix43 m;
        // A quarter turn about Y, given in radians.
        if (turned) m.setRotationY(1.5707964f);
        m.row[3] = elVec3(0, 0, -along);
        race.cars[0].transform = m;
    };
    // Turned in frame 0, the car gives nothing; the straight frames enter and then stay inside;
    // turning again exits; straight again enters anew.
    const bool turns[] = {true, false, false, true, false};
    const char* expected[] = {nullptr, "t enter 0 out", "t inside 0 in", "t exit 0 out", "t enter 0 out"};
    for (size_t frame = 0; frame < std::size(turns); ++frame) {
        SCOPED_TRACE(frame);
        log.clear();
        turn(turns[frame]);
        manager->update();
        if (expected[frame])
            EXPECT_EQ(log, std::vector<std::string>{expected[frame]});
        else
            EXPECT_TRUE(log.empty());
    }
}

TEST_F(Manager, MoreThanTwelvePlayersAreClampedToTwelveCars) {
    for (int i = 0; i < 14; ++i) race.addCar(elVec3(), i == 0);
    manager->addTrigger(new Probe("t", elVec3(), &log));
    manager->update();
    // Only 12 cars are counted as present, and only those 12 get an enter.
    EXPECT_EQ(manager->presentCarCount, 12);
    EXPECT_EQ(log.size(), 12u);
}

}  // namespace
