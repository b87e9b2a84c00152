// The stunt points log's logic: routing of messages into the entry and the
// log, chains and banking, priorities, live values, texts, sounds and reset.
// The race is a small double; the message groups are the real table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/base/steptime.h"
#include "game/hud/pointslog/huditempointslog.h"
#include "game/stats/msggroupmanager.h"
#include "game/stats/racestats.h"

namespace {

// Every world query returns a field the tests can change. Calls and played sounds are recorded for
// checking.
class fakeWorld : public gaPointsLogWorld {
public:
    gaRaceStats record;
    int32_t colour = 2;
    int32_t type = 5;
    bool grace = false;
    int32_t vehicle = 0;
    std::vector<std::string> sounds;
    int32_t combosEnded = 0, specialsReset = 0, promptsCleared = 0;

    // Each player index shares this one stats record.
    gaRaceStats* stats(int32_t) override { return &record; }
    int32_t vehicleState(int32_t) override { return vehicle; }
    bool withinStartGrace(int32_t) override { return grace; }
    int32_t eventType() override { return type; }
    int32_t driverColour() override { return colour; }
    bool imperialUnits() override { return false; }
    bool raceVoiceFlag() override { return false; }
    // Ending a combo drops the multiplier to 1, so any later banking sees the base multiplier.
    void endCombo(int32_t, bool) override {
        ++combosEnded;
        record.multiplier = 1;
    }
    void resetDriverSpecials() override { ++specialsReset; }
    void playSound(const char* name) override { sounds.push_back(name); }
    void loadSound(const char*) override {}
    // Texts come back as the key in brackets, such as "[HUD_Sec]", so tests can see which key was
    // looked up.
    std::string text(const char* key) override { return std::string("[") + key + "]"; }
    // A fixed value keeps any random choice the same on every run.
    uint32_t random() override { return 0x8000; }
    void clearPrompt() override { ++promptsCleared; }
    int32_t count(const char* sound) const {
        int32_t n = 0;
        for (const std::string& s : sounds) n += s == sound;
        return n;
    }
};

// The fixture uses the real group manager, filled by addEntry(type, priority, group, events) and
// enabled for "ev". Steps are 0.1 s, so ten updates make one second.
class PointsLog : public ::testing::Test {
protected:
    void SetUp() override {
        gaMsgGroupManager* g = gaMsgGroupManager::create();
        // Group 0: air stunts 7, 8, 43 (priority 2) and a live 40; group 1: drift
        // 0 and 5; group 2: damage 66/67 (1); group 3: 101; 60 at priority 3;
        // 62, 64 (1); 105 (2).
        for (int32_t t : {7, 8, 40, 43}) g->addEntry(t, 2, 0, {"ev"});
        for (int32_t t : {0, 5}) g->addEntry(t, 2, 1, {"ev"});
        for (int32_t t : {66, 67}) g->addEntry(t, 1, 2, {"ev"});
        g->addEntry(101, 0, 3, {"ev"});
        // 60, 61, 62 and 64 share group 4, so they are related even though 60 outranks the rest.
        g->addEntry(60, 3, 4, {"ev"});
        g->addEntry(61, 1, 4, {"ev"});
        g->addEntry(62, 1, 4, {"ev"});
        g->addEntry(64, 1, 4, {"ev"});
        // 105 joins the air stunts' group 0 at their priority.
        g->addEntry(105, 2, 0, {"ev"});
        // Enabling runs after every addEntry so that all the entries are counted.
        g->enableForEvent("ev");
        stepTimeScaled = stepTimeUnscaled = 0.1f;
        log.visible = 1;
        // reset() puts the log's timers and queues at their starting values before each test.
        log.reset();
    }
    void TearDown() override {
        gaMsgGroupManager::destroy();
        // Zeroing the step times stops the 0.1 s from leaking into other tests.
        stepTimeScaled = stepTimeUnscaled = 0.0f;
    }
    void frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) log.update();
    }
    // Frames until the entry reaches a mode (at most 200).
    int32_t until(int32_t mode) {
        for (int32_t i = 0; i < 200; ++i) {
            if (log.mode == mode) return i;
            log.update();
        }
        return -1;
    }
    fakeWorld world;
    // world is declared above log, so it exists before the log stores its address.
    gaHUDItemPointsLog log{nullptr, 0, &world};
};

TEST_F(PointsLog, ResetValues) {
    log.chainLostTimer = 5;
    log.lineSlot = 1;
    float live = 3;
    // live is a local; the test checks that reset() drops the pointer to it.
    log.postMessage(0, 0, &live);
    log.reset();
    EXPECT_FLOAT_EQ(1.0f, log.chainLostTimer);
    EXPECT_FLOAT_EQ(8.0f, log.chainMultTimer);
    EXPECT_EQ(3, log.lineSlot);
    EXPECT_EQ(-1, log.lastMessageId);
    EXPECT_EQ(nullptr, log.liveValue);
    EXPECT_TRUE(log.chainQueue.empty());
    EXPECT_TRUE(log.finishedValues.empty());
}

TEST_F(PointsLog, TwoMessagesOfOneGroupChainWithoutBanking) {
    log.postMessage(7, 100, nullptr);
    // Message 7 reaches mode 5 after two updates; grace has already run one 0.1 s frame.
    EXPECT_EQ(2, until(5));  // idle, then appear: lingering with grace
    EXPECT_NEAR(gaHUDItemPointsLog::kGrace - 0.1f, log.graceTimer, 1e-4f);
    EXPECT_EQ(100, log.chainPoints);
    frames(13);  // the frame's 0.3 s of tweens, the 0.5 s dwell, then the grace runs while alone
    EXPECT_EQ(5, log.mode);
    EXPECT_LT(log.graceTimer, gaHUDItemPointsLog::kGrace - 0.2f);
    // Message 8 is in the same group as 7. It replaces the entry through mode 4 and adds to the
    // chain without banking: 100 + 50 = 150, and no chainLost sound plays.
    log.postMessage(8, 50, nullptr);
    frames(1);
    EXPECT_EQ(4, log.mode);  // replaced through mode 4
    EXPECT_EQ(7, log.lastMessageId);
    frames(1);
    EXPECT_EQ(150, log.chainPoints);  // not banked in between
    EXPECT_EQ(0, world.count("chainLost"));
}

TEST_F(PointsLog, AnUnrelatedGroupBanksQuietlyFirst) {
    world.record.multiplier = 2;
    log.postMessage(7, 100, nullptr);
    frames(8);
    // Message 5 (group 1, priority 2) has equal priority to the air entry, so it pushes that entry
    // out.
    log.postMessage(5, 30, nullptr);
    // A higher or equal priority of another group: the air entry leaves, the
    // drift entry does not continue the chain and banks quietly first.
    until(0);
    frames(2);
    EXPECT_EQ(5, log.chainQueue.front().id);
    EXPECT_FALSE(log.continuesChain);
    // Banked without show: no bonus line in the log.
    for (const auto& m : log.logQueue) EXPECT_NE(101, m.id);
}

TEST_F(PointsLog, Priorities) {
    log.postMessage(7, 100, nullptr);
    frames(2);
    // Higher: the current entry is forced out.
    log.postMessage(60, 10, nullptr);
    EXPECT_FLOAT_EQ(-0.001f, log.dwellTimer);
    EXPECT_FLOAT_EQ(-0.001f, log.graceTimer);
    ASSERT_EQ(2u, log.chainQueue.size());
    log.reset();
    log.postMessage(60, 10, nullptr);
    frames(2);
    // Lower, another id: a log line only, counted into the chain.
    log.postMessage(61, 5, nullptr);
    EXPECT_EQ(1u, log.chainQueue.size());
    ASSERT_FALSE(log.logQueue.empty());
    EXPECT_EQ(1, log.logQueue.back().countIntoChain);
    // A lower-priority live message is dropped.
    float live = 1;
    // Live message 40 has priority 2, below 60's 3, so it is dropped.
    log.postMessage(40, 0, &live);
    EXPECT_EQ(1u, log.chainQueue.size());
}

TEST_F(PointsLog, SomeIdsTakeTheEntryBehindALiveOne) {
    float live = 10;
    log.postMessage(40, 0, &live);
    // Behind live 40, message 8 only adds a log line. 43 takes a second entry, and its log line is
    // not counted into the chain.
    log.postMessage(8, 20, nullptr);  // behind a live entry: log line only
    EXPECT_EQ(1u, log.chainQueue.size());
    log.postMessage(43, 20, nullptr);
    EXPECT_EQ(2u, log.chainQueue.size());
    EXPECT_EQ(0, log.logQueue.back().countIntoChain);
}

TEST_F(PointsLog, LiveValuesFinishAndAreBounded) {
    float live = 123456.0f;
    log.postMessage(40, 0, &live);
    // Mode 2 comes after two updates. trackValue swaps the live pointer. After 0.4 s more the live
    // value is finished and released.
    EXPECT_EQ(2, until(2));
    frames(1);
    live = 500.0f;
    log.trackValue(&live);
    frames(4);  // past the frame's 0.3 s of tweens
    EXPECT_EQ(nullptr, log.liveValue);
    EXPECT_TRUE(log.mode == 5 || log.mode == 3);
    // Non-finite values convert to bounded numbers.
    EXPECT_EQ(0, gaHUDItemPointsLog::toInt(std::nan("")));
    EXPECT_EQ(INT32_MAX, gaHUDItemPointsLog::toInt(INFINITY));
    EXPECT_EQ(INT32_MIN, gaHUDItemPointsLog::toInt(-1e30));
    EXPECT_EQ(99999999, gaHUDItemPointsLog::clampTotal(int64_t(1) << 40));
    EXPECT_EQ(-99999999, gaHUDItemPointsLog::clampTotal(-(int64_t(1) << 40)));
}

TEST_F(PointsLog, DeployAndDetachNeverContinueAChain) {
    log.postMessage(7, 10, nullptr);
    frames(8);
    // 105 is in the air group and at its priority, yet it starts a new chain.
    log.postMessage(105, 0, nullptr);
    until(0);
    frames(1);
    EXPECT_EQ(105, log.chainQueue.front().id);
    EXPECT_FALSE(log.continuesChain);
}

TEST_F(PointsLog, TokensOnlyRestartTheRoll) {
    world.record.messages.push_back({500, 65});
    world.record.messages.push_back({100, 104});
    // With rollTimer at 0.2 s, one 0.1 s update consumes both pending stats messages without
    // queuing anything.
    log.rollTimer = 0.2f;
    frames(1);
    EXPECT_TRUE(log.chainQueue.empty());
    EXPECT_TRUE(log.logQueue.empty());
    EXPECT_TRUE(world.record.messages.empty());
}

TEST_F(PointsLog, StartGraceOfTypeTwentySevenEmptiesTheQueues) {
    // During start grace, event type 27 drops the queued message within one update; under type 5
    // it stays queued.
    world.type = 27;
    world.grace = true;
    log.postMessage(7, 10, nullptr);
    frames(1);
    EXPECT_TRUE(log.chainQueue.empty());
    EXPECT_TRUE(log.logQueue.empty());
    world.type = 5;
    log.postMessage(7, 10, nullptr);
    frames(1);
    EXPECT_EQ(1u, log.chainQueue.size());
}

TEST_F(PointsLog, ChainMultSound) {
    struct Case {
        int32_t colour;
        int32_t expected;
    } cases[] = {{0, 1}, {1, 4}};
    for (const Case& c : cases) {
        world.colour = c.colour;
        world.sounds.clear();
        log.reset();
        // The multiplier rises 2 to 5, one step every 0.2 s. Colour 0 hears one chainMult for the
        // four rises and colour 1 hears one per rise.
        for (int32_t m = 2; m <= 5; ++m) {
            world.record.multiplier = m;
            frames(2);  // ~0.2 s: under the 3 s of the green driver
        }
        EXPECT_EQ(c.expected, world.count("chainMult")) << c.colour;
    }
}

TEST_F(PointsLog, Texts) {
    gaHUDItemPointsLog::PointsMessage drift{0, 0, nullptr, 0, 0, 0};
    const struct {
        int32_t multiplier;
        bool exitLabel;
        const char* key;
    } drifts[] = {{1, false, "Pnts_Drift"}, {3, false, "Pnts_Drift3"}, {3, true, "Pnts_Drift2"},
                  {2, true, "Pnts_Drift"}, {7, false, "Pnts_Drift6"}};
    for (const auto& d : drifts) {
        world.record.multiplier = d.multiplier;
        EXPECT_EQ(d.key, log.labelKey(drift, false, d.exitLabel)) << d.multiplier;
    }
    gaHUDItemPointsLog::PointsMessage air{8, 20, nullptr, 0, 0, 0};
    log.shownMultiplier = 6.0f;
    // With shownMultiplier 6, an entry label for colours 0 and 1 becomes OnFire, while colour 2
    // keeps the stunt key.
    for (int32_t colour : {0, 1, 2}) {
        world.colour = colour;
        EXPECT_EQ(colour < 2 ? "Pnts_OnFire" : "Pnts_90Flip", log.labelKey(air, true, false));
        EXPECT_EQ("Pnts_90Flip", log.labelKey(air, false, false));  // log lines never
    }
    // 62 shows a minus sign and 64 a plus, each with seconds, and 105 shows no value. With
    // chainPoints 10, message 8 shows chain plus value: 10 + 20 = +30, and 10 - 20 = -10.
    EXPECT_EQ("-3 [HUD_Sec]", log.valueText({62, 3, nullptr, 0, 0, 0}));
    EXPECT_EQ("+4 [HUD_Sec]", log.valueText({64, 4, nullptr, 0, 0, 0}));
    EXPECT_EQ("", log.valueText({105, 4, nullptr, 0, 0, 0}));
    log.chainPoints = 10;
    EXPECT_EQ("+30", log.valueText({8, 20, nullptr, 0, 0, 0}));
    EXPECT_EQ("-10", log.valueText({8, -20, nullptr, 0, 0, 0}));
    EXPECT_EQ("[Pnts_SlalomTimeHit] -3", log.lineText({62, 3, nullptr, 0, 0, 0}));
    EXPECT_EQ("[Pnts_90Flip] -20", log.lineText({8, -20, nullptr, 0, 0, 0}));
}

TEST_F(PointsLog, BankingWithShowAddsABonusLine) {
    world.record.multiplier = 3;
    log.chainLostTimer = 1.5f;
    log.chainPoints = 150;
    // 150 points at multiplier 3 bank as a 101 bonus line worth 450, and chainLost plays once.
    log.commitChain(true);
    ASSERT_FALSE(log.logQueue.empty());
    EXPECT_EQ(101, log.logQueue.back().id);
    EXPECT_EQ(450, log.logQueue.back().value);
    EXPECT_EQ(1, world.count("chainLost"));
    log.chainPoints = 10;
    log.commitChain(true);
    EXPECT_EQ(1, world.count("chainLost"));  // not again within 1 s
}

TEST_F(PointsLog, EndChainAndIdsPastTheTables) {
    // Ending a chain calls each of the three world hooks once. Ids 107 and 0xFFFFFFFF are beyond
    // the tables and queue nothing.
    log.endChain(true);
    EXPECT_EQ(1, world.combosEnded);
    EXPECT_EQ(1, world.specialsReset);
    EXPECT_EQ(1, world.promptsCleared);
    log.postMessage(107, 5, nullptr);
    log.postMessage(0xFFFFFFFFu, 5, nullptr);
    EXPECT_TRUE(log.chainQueue.empty());
    EXPECT_TRUE(log.logQueue.empty());
    // No enabled type: ending a chain does nothing.
    gaMsgGroupManager::instance()->enabledCount = 0;
    log.endChain(true);
    EXPECT_EQ(1, world.combosEnded);
}

TEST_F(PointsLog, DamageKeepsOneEntryAndPostsTheTotal) {
    // Two hits of 67 share one entry: 40 + 60 gives damageTotal 100 and a comboTimer of 7. Within
    // 120 updates a type-66 message worth 100 appears in one of the queues.
    log.postMessage(67, 40, nullptr);
    frames(50);  // 5 s
    log.postMessage(67, 60, nullptr);
    EXPECT_EQ(1u, log.chainQueue.size());
    EXPECT_FLOAT_EQ(100.0f, log.damageTotal);
    EXPECT_FLOAT_EQ(7.0f, world.record.comboTimer);
    bool posted = false;
    for (int32_t i = 0; i < 120 && !posted; ++i) {
        for (const auto& m : log.logQueue) posted = posted || (m.id == 66 && m.value == 100);
        for (const auto& m : log.chainQueue) posted = posted || (m.id == 66 && m.value == 100);
        log.update();
    }
    EXPECT_TRUE(posted);
}

TEST(PointsLogCounter, Glyphs) {
    // Each digit is its own glyph, 15 leads a negative number and 14 separates thousands.
    // 2000000000 is shown as the 99,999,999 clamp.
    EXPECT_EQ((std::vector<int32_t>{15, 1, 14, 2, 3, 4, 14, 5, 6, 7}), gaHUDItemPointsLog::counterGlyphs(-1234567));
    EXPECT_EQ((std::vector<int32_t>{0}), gaHUDItemPointsLog::counterGlyphs(0));
    EXPECT_EQ((std::vector<int32_t>{9, 9, 14, 9, 9, 9, 14, 9, 9, 9}), gaHUDItemPointsLog::counterGlyphs(2000000000));
}

}  // namespace
