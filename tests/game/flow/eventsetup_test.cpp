// Event set-up, player set-up, the hub by grade points, the progress bits of an event,
// the career events and starting an event.
#include <gtest/gtest.h>

#include <cstring>

#include "game/menus/loading/loadsavescreen.h"
#include "support/flowworld.h"

namespace {

// world is a member, so it is built before SetUp creates the save game and the event set-up each
// test works on.
class eventSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        save = gaSaveGame::create();
        setup = gaEventSetup::create();
    }
    flowWorld world;
    gaSaveGame* save = nullptr;
    gaEventSetup* setup = nullptr;
};

// Ids 23 and 24 share one name. Ids -1, 32 and 100 give nullptr rather than a name.
TEST_F(eventSetupTest, EventTypeNames) {
    const struct {
        int32_t id;
        const char* name;
    } cases[] = {{0, "speedRecord"}, {7, "crashCourse"}, {8, "longJmp"}, {10, "fourLaneElimination"},
                 {13, "tireBurnout"}, {14, "dragRace"}, {22, "ghostDriver"}, {23, "wheelieFun"},
                 {24, "wheelieFun"}, {25, "wallOfDeath"}, {30, "timeTrial"}, {31, "gauntlet"}};
    for (const auto& c : cases) EXPECT_STREQ(c.name, gaEventSetup::getEventTypeName(c.id)) << c.id;
    for (int32_t id : {-1, 32, 100}) EXPECT_EQ(nullptr, gaEventSetup::getEventTypeName(id)) << id;
}

// Colours 0 to 3 name themselves. -1 stands for the set-up's own driver colour, yellow here, and
// any other value gives an empty string.
TEST_F(eventSetupTest, DriverColourNames) {
    setup->driverColour = kDriverYellow;
    const struct {
        int32_t colour;
        const char* name;
    } cases[] = {{0, "green"}, {1, "blue"}, {2, "yellow"}, {3, "red"}, {-1, "yellow"}, {4, ""}, {-2, ""}};
    for (const auto& c : cases) EXPECT_STREQ(c.name, setup->getDriverColourName(c.colour)) << c.colour;
    // With no driver colour set, -1 has nothing to name and also gives "".
    setup->driverColour = kDriverNone;
    EXPECT_STREQ("", setup->getDriverColourName(-1));
}

// Resizes to 64 records and hands out points greedily. For example, 25 points become eight grade-4
// records (24) and one grade-1 record.
void gradeEvents(gaSaveGame* save, int32_t points) {
    // Grade 4 is worth 3 points, grade 1 one.
    save->sizeEvents(64);
    size_t i = 0;
    // At most 125 points need 41 grade-4 records and two grade-1 records, well within the 64
    // records.
    for (; points >= 3; points -= 3) save->progression->eventRecords[i++].setGrade(4);
    for (; points > 0; --points) save->progression->eventRecords[i++].setGrade(1);
}

// The hub stage rises every 25 grade points: 24 stays hub_s1, 25 gives hub_s2, and so on up to
// hub_s6 at 125.
TEST_F(eventSetupTest, HubLevelFollowsTheGradePoints) {
    const struct {
        int32_t points;
        const char* level;
    } cases[] = {{0, "hub_s1"},  {24, "hub_s1"}, {25, "hub_s2"},  {49, "hub_s2"},  {50, "hub_s3"}, {74, "hub_s3"},
                 {75, "hub_s4"}, {99, "hub_s4"}, {100, "hub_s5"}, {124, "hub_s5"}, {125, "hub_s6"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        gradeEvents(save, c.points);
        EXPECT_EQ(c.points, save->sumEventGradePoints());
        setup->setupHub(kDriverRed);
        EXPECT_STREQ(c.level, setup->levelName.c_str());
    }
}

// The hub's vehicle comes from settings.chosenVehicle for the given driver (choice 3 gives
// "vandril"). It is used for the event and for its single local player, whose slot and last stay
// -1.
TEST_F(eventSetupTest, HubSetUp) {
    save->settings.chosenVehicle[kDriverBlue] = 3;
    setup->setupHub(kDriverBlue);
    EXPECT_EQ(0, setup->mode);
    EXPECT_EQ(1, setup->hubFlag);
    EXPECT_EQ(99, setup->lapCount);
    EXPECT_FLOAT_EQ(120.0f, setup->timeLimit);
    EXPECT_EQ(kDriverBlue, setup->driverColour);
    EXPECT_STREQ("hub", setup->trackName.c_str());
    EXPECT_EQ("hub", setup->getTrackId());
    EXPECT_STREQ("vandril", setup->event.vehicle.c_str());
    EXPECT_STREQ("vandril", setup->event.vehicleParam.c_str());
    EXPECT_EQ(1, setup->event.respawnAllowed);
    ASSERT_EQ(1u, setup->players.size());
    EXPECT_STREQ("vandril", setup->players[0].vehicle.c_str());
    EXPECT_STREQ("Local Player", setup->players[0].name);
    EXPECT_EQ(-1, setup->players[0].slot);
    EXPECT_EQ(-1, setup->players[0].last);
}

// The player list holds at most nine records, so the tenth addLocalPlayer is dropped. Each record
// carries the choice's two numbers (i, 2i), so record 8 holds 8 and 16.
TEST_F(eventSetupTest, ATenthLocalPlayerLeavesNineRecords) {
    for (int i = 0; i < 10; ++i) setup->addLocalPlayer(gaVehicleChoice{elName("kq9"), i, 2 * i});
    ASSERT_EQ(9u, setup->players.size());
    EXPECT_EQ(9, setup->countLocalPlayers());
    EXPECT_EQ(8, setup->players[8].values[0]);
    EXPECT_EQ(16, setup->players[8].values[1]);
    // A record whose kind is changed to 1 is no longer counted as local.
    setup->players[3].kind = 1;
    EXPECT_EQ(8, setup->countLocalPlayers());
}

// reset() clears the set-up back to its defaults but keeps the driver colour. A levelName index of
// -1 means no level is named.
TEST_F(eventSetupTest, ResetKeepsTheDriverColour) {
    setup->setupHub(kDriverGreen);
    setup->startType = 2;
    setup->event.goals[0].type = 14;
    setup->reset();
    EXPECT_EQ(kDriverGreen, setup->driverColour);
    EXPECT_EQ(-1, setup->mode);
    EXPECT_EQ(0, setup->hubFlag);
    EXPECT_EQ(1, setup->lapCount);
    EXPECT_EQ(0, setup->startType);
    EXPECT_FLOAT_EQ(0.0f, setup->timeLimit);
    EXPECT_EQ(-1, setup->levelName.index());
    EXPECT_TRUE(setup->players.empty());
    EXPECT_EQ(-1, setup->eventType());
    EXPECT_EQ("", setup->getTrackId());
    // The event record's reset values.
    const gaEventInfo& e = setup->event;
    EXPECT_EQ(100, e.laps);
    EXPECT_EQ(-1, e.hudIcon);
    EXPECT_EQ(1, e.exitTriggersFail);
    EXPECT_FLOAT_EQ(2.0f, e.timeDilationFactor);
    EXPECT_FLOAT_EQ(7.0f, e.chainDurationTime);
    EXPECT_FLOAT_EQ(1.0f, e.opponentMultipliers[3][3]);
    EXPECT_EQ(-1, e.eventIndex);
}

// chunk.dirty is raised only when a write changes the record. Raising to a lower or equal grade
// changes nothing. Setting state 4 leaves grade 2, so state and grade do not overwrite each other.
TEST_F(eventSetupTest, ProgressBitsMarkTheChunkChangedOnlyOnAChange) {
    save->sizeEvents(4);
    gaEventInfo event;
    event.eventIndex = 2;
    gaSaveGameChunkProgression& chunk = *save->progression;
    chunk.dirty = 0;
    event.setProgressState(3);
    EXPECT_EQ(3, chunk.eventRecords[2].stateByte);
    EXPECT_TRUE(chunk.dirty);
    chunk.dirty = 0;
    event.setProgressState(3);
    EXPECT_FALSE(chunk.dirty);
    event.raiseProgressionGrade(2);
    EXPECT_EQ(2, event.getProgressionGrade());
    EXPECT_EQ(3, event.getProgressState());
    EXPECT_TRUE(chunk.dirty);
    chunk.dirty = 0;
    event.raiseProgressionGrade(1);
    event.raiseProgressionGrade(2);
    EXPECT_FALSE(chunk.dirty);
    EXPECT_EQ(2, event.getProgressionGrade());
    event.setProgressState(4);
    EXPECT_EQ(2, event.getProgressionGrade());
    // The best value is read from the event's record in the chunk.
    chunk.eventRecords[2].bestValue = 12.5f;
    EXPECT_FLOAT_EQ(12.5f, event.getProgressionBest());
}

// Indices -1, 2 (one past the two records) and 1000 all fall outside the chunk. Reads give 0, and
// writes leave the 0x31 state bytes and the dirty flag as they were.
TEST_F(eventSetupTest, ProgressIndexOutsideTheChunkReadsZeroAndWritesNothing) {
    save->sizeEvents(2);
    for (auto& record : save->progression->eventRecords) record = gaSaveGameChunkProgression::EventRecord{0x31, 9.0f};
    save->progression->dirty = 0;
    for (int32_t index : {-1, 2, 1000}) {
        SCOPED_TRACE(index);
        gaEventInfo event;
        event.eventIndex = index;
        event.setProgressState(4);
        event.raiseProgressionGrade(4);
        EXPECT_EQ(0, event.getProgressState());
        EXPECT_EQ(0, event.getProgressionGrade());
        EXPECT_FLOAT_EQ(0.0f, event.getProgressionBest());
        EXPECT_FALSE(save->progression->dirty);
        EXPECT_EQ(0x31, save->progression->eventRecords[0].stateByte);
        EXPECT_EQ(0x31, save->progression->eventRecords[1].stateByte);
    }
}

// A new player set-up has one player and "hbz" in vehicle slot 3. setSinglePlayer() brings any
// count back to 1, and setVehicle() writes slot 0.
TEST_F(eventSetupTest, PlayerSetUp) {
    gaPlayerSetup* players = gaPlayerSetup::create();
    EXPECT_EQ(1, players->playerCount);
    EXPECT_STREQ("hbz", players->vehicles[3].c_str());
    players->playerCount = 3;
    players->setSinglePlayer();
    EXPECT_EQ(1, players->playerCount);
    players->setVehicle(elName("zt77"));
    EXPECT_STREQ("zt77", players->vehicles[0].c_str());
}

// Two groups hold three events. The test expects r_first's Laps of 3.9 to read back as 3 and its
// 260 opponents as 4. Its predecessors list gives three entries: a required-point count, then
// names that resolve to groups.
const char* const kCareer = R"(
progression = {
  red_stage1 = {
    r_jet = { game = 2, art = "r01_a", design = "r01", eventOrder = 2, goals = { {6, 1, 2.5} } },
    r_first = { game = 1, art = "r02_a", design = "r02", time = 90, Laps = 3.9, opponents = 260,
                vehicle = "zepna", storyVideo = "intro", chainDurationTime = 5,
                opponentSM = {0.5, 0.75}, goals = { {30, 0, 60}, {30, 0, 45} },
                predecessors = { { 3, "r_jet", "missing" } } },
  },
  green_stage1 = {
    g8_event = { game = 2, art = "g08_a", design = "g08" },
  },
}
)";

// Groups come out with green_stage1 first. Within a group, events sort by eventOrder, an absent
// order counting as 0. The two red events get indices 1 and 2. opponentSM fills row 1 of the
// multipliers, leaving column 2 at 1.0, and an unset third goal keeps type -1.
TEST_F(eventSetupTest, CareerEventsAreReadSortedAndIndexed) {
    world.files.add("config/progression.luac", kCareer);
    gaProgression* career = gaProgression::create();
    EXPECT_EQ(3, career->eventCount);
    ASSERT_EQ(2u, career->groups.size());
    EXPECT_EQ("green_stage1", career->groups[0].text);
    ASSERT_EQ(2u, career->groups[1].events.size());
    // Sorted by their order: r_first has none (0), before r_jet's 2.
    const gaEventInfo& first = career->groups[1].events[0];
    EXPECT_STREQ("r_first", first.eventName.c_str());
    EXPECT_EQ(1, first.eventIndex);
    EXPECT_EQ(2, career->groups[1].events[1].eventIndex);
    EXPECT_EQ(3, first.laps);
    EXPECT_EQ(4, first.opponents);
    EXPECT_FLOAT_EQ(90.0f, first.time);
    EXPECT_FLOAT_EQ(5.0f, first.chainDurationTime);
    EXPECT_FLOAT_EQ(0.75f, first.opponentMultipliers[1][1]);
    EXPECT_FLOAT_EQ(1.0f, first.opponentMultipliers[1][2]);
    EXPECT_EQ(30, first.eventType());
    EXPECT_FLOAT_EQ(45.0f, first.goals[1].value);
    EXPECT_EQ(-1, first.goals[2].type);
    ASSERT_EQ(3u, first.predecessors.size());
    EXPECT_EQ(3, first.predecessors[0].requiredPoints);
    EXPECT_STREQ("red_stage1", first.predecessors[1].group.c_str());
    EXPECT_EQ(-1, first.predecessors[2].group.index());
    EXPECT_EQ(nullptr, career->findEvent(elName("nothing")));
}

// Numbers beyond the int32 range clamp to INT32_MAX or INT32_MIN, and NaN (0/0) reads as 0.
TEST_F(eventSetupTest, NumbersPastTheIntegerRangeSaturate) {
    world.files.add("config/progression.luac",
                    "progression = { g = { huge = { Laps = 1e30, HudIcon = -1e30, eventOrder = 0/0,"
                    " goals = { { 1e40, -1e40, 2 } } } } }");
    const gaEventInfo* e = gaProgression::create()->findEvent(elName("huge"));
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(INT32_MAX, e->laps);
    EXPECT_EQ(INT32_MIN, e->hudIcon);
    EXPECT_EQ(0, e->eventOrder);
    EXPECT_EQ(INT32_MAX, e->goals[0].type);
    EXPECT_EQ(INT32_MIN, e->goals[0].parameter);
}

// An unknown event is refused and changes nothing: the colour stays blue and no state is
// requested. For r_first, art becomes the level and design the track. Its forced vehicle beats the
// player set-up's "quontel", and the driver colour follows the event's red group.
TEST_F(eventSetupTest, StartingAnEventFillsTheSetUpAndAsksForTheLoadingScreen) {
    world.files.add("config/progression.luac", kCareer);
    gaStateManager* states = gaStateManager::create();
    gaPlayerSetup::create()->setVehicle(elName("quontel"));
    gaProgression* career = gaProgression::create();
    setup->driverColour = kDriverBlue;
    EXPECT_FALSE(career->selectEvent(elName("nothing"), true, true));
    EXPECT_EQ(kDriverBlue, setup->driverColour);
    EXPECT_EQ(nullptr, states->requested());

    ASSERT_TRUE(career->selectEvent(elName("r_first"), true, true));
    EXPECT_STREQ("r02_a", setup->levelName.c_str());
    EXPECT_STREQ("r02", setup->trackName.c_str());
    EXPECT_EQ(1, setup->mode);
    EXPECT_EQ(3, setup->lapCount);
    EXPECT_FLOAT_EQ(90.0f, setup->timeLimit);
    EXPECT_EQ(kDriverRed, setup->driverColour);
    ASSERT_EQ(1u, setup->players.size());
    EXPECT_STREQ("zepna", setup->players[0].vehicle.c_str());
    auto* screen = static_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave));
    EXPECT_EQ(screen, states->requested());
    EXPECT_EQ(1, screen->action);
    EXPECT_EQ(1, screen->loaderMode);
    EXPECT_EQ(kStateRace, screen->nextState);
    EXPECT_EQ(1, screen->unloadPrevious);

    // Without a forced vehicle the player set-up's vehicle drives; without loading, no
    // loader runs.
    ASSERT_TRUE(career->selectEvent(elName("g8_event"), true, false));
    EXPECT_STREQ("quontel", setup->players[0].vehicle.c_str());
    EXPECT_EQ(kDriverGreen, setup->driverColour);
    // The same loading-screen state is reused. Without loading it gets loader mode 3 and no
    // unloading, and for g8_event the next state is the jet duel.
    EXPECT_EQ(3, screen->loaderMode);
    EXPECT_EQ(0, screen->unloadPrevious);
    EXPECT_EQ(kStateJetDuel, screen->nextState);
}

// Game 0 always gives 30. Game 1 gives 32 for the two named events and 28 otherwise. Game 2 picks
// by event name. Other games, such as 5 and -1, give 28 even for g8_event.
TEST_F(eventSetupTest, NextStateByGameAndName) {
    const struct {
        int32_t game;
        const char* name;
        int32_t state;
    } cases[] = {{0, "x", 30},         {1, "y25_event", 32}, {1, "y21_event", 32}, {1, "x", 28},
                 {2, "g13_event", 31}, {2, "r26_event", 33}, {2, "y29_event", 32}, {2, "g8_event", 29},
                 {2, "x", 28},         {5, "g8_event", 28},  {-1, "x", 28}};
    for (const auto& c : cases) {
        gaEventInfo e;
        e.game = c.game;
        e.eventName = c.name;
        EXPECT_EQ(c.state, gaProgression::nextStateFor(e)) << c.game << " " << c.name;
    }
}

// Loads the sample career from the source tree, whose root comes from an environment variable, and
// serves its text as the compiled config file.
TEST_F(eventSetupTest, SampleCareerHoldsTheDefaultEvent) {
    const std::string path = std::string(std::getenv("PELMAR_SOURCE_DIR")) + "/data/config/progression.lua";
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, f) << path;
    std::string text;
    char buffer[4096];
    // Reads 4096-byte chunks until fread returns 0, appending exactly n bytes each time so a short
    // last chunk is kept whole.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    world.files.add("config/progression.luac", text);
    gaProgression* career = gaProgression::create();
    const gaEventInfo* trial = career->findEvent(elName("tst_timetrial"));
    ASSERT_NE(nullptr, trial);
    EXPECT_EQ(30, trial->eventType());
    EXPECT_STREQ("tst_e1", trial->art.c_str());
    const gaEventInfo* drag = career->findEvent(elName("tst_dragrace"));
    ASSERT_NE(nullptr, drag);
    EXPECT_EQ(14, drag->eventType());
    EXPECT_STREQ("tst_d1", drag->art.c_str());
}

}  // namespace
