// Voice-over events over a recording engine: chance, cool-down, priority, stage lines
// and the hub's announcements.
#include <cmath>

#include "recordingaudio.h"

namespace {

// The voice table the tests load. Probability is a percentage, so 100 reads 1.0 and the default 50
// reads 0.5. VOGNIGCU (0) and VOGNIGBC (150) fall back to the default, VOGNIGHC's priority 1e40
// reads 0, VOGNIGRF names no resource, VOGNIGLC holds a keyed pool of options and VOGNIGMC a plain
// list of three lines.
const char* const kVoAudio = R"(
VoAudio = {
  CoolDownTime = 0.5,
  DefaultProbablity = 50,
  FrontEnd = {
    VOGOS1 = { rootDir = "fe", resource = "VOGOS1", probability = 10, coolDownTime = 99 },
  },
  GreenDriver = {
    VOGNIGW = { rootDir = "green", priority = 2, probability = 100, resource = "w" },
    VOGNIGTC = { rootDir = "green", priority = 1, probability = 100, resource = "tc" },
    VOGNIGOF = { rootDir = "green", priority = 3, probability = 100, resource = "of" },
    VOGNIGSM = { rootDir = "green", resource = "sm" },
    VOGNIGCU = { rootDir = "green", probability = 0, resource = "cu" },
    VOGNIGBC = { rootDir = "green", probability = 150, resource = "bc" },
    VOGNIGRW = { rootDir = "green", probability = 100, coolDownTime = 10, resource = "rw" },
    VOGNIGRF = { rootDir = "green", probability = 100 },
    VOGNIGLC = { rootDir = "green", probability = 100,
                 AssetPool = { Opt1 = { { resource = "a1" }, { resource = "a2" } }, Opt2 = { { resource = "b1" } } } },
    VOGNIGMC = { rootDir = "green", probability = 100,
                 AssetPool = { { resource = "p1" }, { resource = "p2" }, { resource = "p3" } } },
    VOGNIGHC = { rootDir = "green", priority = 1e40, probability = 100, resource = "hc" },
    VOGNST3 = { rootDir = "green", probability = 100, resource = "st3" },
  },
  BlueDriver = {
    VOBNST1 = { rootDir = "blue", probability = 100, resource = "st1" },
    VOBNSTS = { rootDir = "blue", probability = 100, resource = "sts" },
    VOBNSTSA = { rootDir = "blue", probability = 100, resource = "stsa" },
  },
  YellowDriver = { VOYNST6 = { rootDir = "yellow", probability = 100, resource = "st6" } },
}
)";

// Drives gaVoEventManager against the recording engine; the subtitle instance exists before the
// manager, and the front-end test reads the lines it receives.
class voEventTest : public gameAudioTest {
protected:
    void SetUp() override {
        gameAudioTest::SetUp();
        script("config/vo_audio.luac", kVoAudio);
        script("config/audio.luac", "audio = {}");
        makeAudio();
        gaSubtitle::create();
        vo = gaVoEventManager::create();
    }
    // Picks the driver group by colour, then reloads: reset comes first and inLevel is set before
    // load, since outside a level load ignores probability and cool-down.
    void loadLevel(int32_t colour) {
        link.colour = colour;
        vo->reset();
        vo->inLevel = true;
        vo->load();
    }
    // The line now speaking ends.
    void endLine() {
        // Only marks the fake sound stopped; the manager notices on its next frame, and the gap
        // after the line starts there.
        if (fakeSound* s = static_cast<fakeSound*>(vo->currentSound.get())) s->playing = false;
    }
    std::string speaking() const { return vo->currentSound ? vo->currentSound->name.c_str() : ""; }
    gaVoEventManager* vo = nullptr;
};

// Event 15 has no probability of its own, so it takes the default 0.5. The seed is fixed, lineGap
// is zero, and each spoken line is ended and cleared by a frame before the next try. So 10000
// tries speak about 5000 times, and the standard deviation sqrt(10000 x 0.5 x 0.5) = 50 makes 150
// three deviations.
TEST_F(voEventTest, DefaultProbabilityHalfSpeaks) {
    loadLevel(0);
    ASSERT_EQ(vo->defaultProbability, 0.5f);
    link.randomMT().seed(1234);
    vo->lineGap = 0.0f;
    int spoke = 0;
    for (int i = 0; i < 10000; ++i) {
        frame();
        if (vo->triggerEvent(15)) {
            ++spoke;
            endLine();
            frame();
        }
        ASSERT_FALSE(vo->currentSound);
    }
    EXPECT_NEAR(spoke, 5000, 150);
}

// Event 18 is VOGNIGRW, with a 10 s cool-down. At 0.1 s steps, 40 frames put the retry 4 s after
// the line, so it is refused and nothing becomes current; 61 more frames reach 10.1 s.
TEST_F(voEventTest, ProbabilityOutOfRangeFallsBackAndCoolDownHolds) {
    loadLevel(0);
    EXPECT_EQ(vo->events.at("VOGNIGCU").probability, 0.5f);
    EXPECT_EQ(vo->events.at("VOGNIGBC").probability, 0.5f);
    EXPECT_EQ(vo->events.at("VOGNIGW").probability, 1.0f);
    EXPECT_EQ(vo->events.at("VOGNIGHC").priority, 0);  // not a 32-bit integer
    link.step = 0.1f;
    frame();
    ASSERT_TRUE(vo->triggerEvent(18));
    endLine();
    frame(40);  // 4 s after the line
    EXPECT_FALSE(vo->triggerEvent(18));
    EXPECT_EQ(vo->current.id, gaVoEventManager::kNoEvent);
    frame(61);  // 10.1 s
    EXPECT_TRUE(vo->triggerEvent(18));
}

// Game time adds step times scale: 10 x 0.1 = 1.0 s, then 10 x 0.1 x 0.5 = 0.5 s, 1.5 s in all.
TEST_F(voEventTest, GameTimeAccumulatesScaledSteps) {
    loadLevel(0);
    link.step = 0.1f;
    frame(10);
    link.scale = 0.5f;
    frame(10);
    EXPECT_NEAR(vo->now(), 1.5f, 1e-4f);
}

// Event 12 has priority 2. A lower one (13) waits as the single pending event, and a later trigger
// replaces it. A higher one (14) stops the sound at once and starts next frame, clearing the
// pending slot. Priority 0 (15) is never queued. After the line ends, 29 frames of about 1/60 s
// (0.48 s) are still in the gap; two more pass it and the pending 12 speaks.
TEST_F(voEventTest, PriorityWaitsCutsInDropsAndKeepsTheLastPending) {
    loadLevel(0);
    frame();
    ASSERT_TRUE(vo->triggerEvent(12));  // priority 2
    EXPECT_EQ(speaking(), "vo/us/green/w");
    vo->triggerEvent(13);  // priority 1 waits
    EXPECT_EQ(vo->pendingEvent, 13);
    EXPECT_EQ(speaking(), "vo/us/green/w");
    vo->triggerEvent(14);  // priority 3 cuts in at once
    EXPECT_FALSE(vo->currentSound);
    EXPECT_FALSE(engine.lastPlayed()->playing);
    frame();
    EXPECT_EQ(speaking(), "vo/us/green/of");
    EXPECT_EQ(vo->pendingEvent, gaVoEventManager::kNoEvent);
    vo->triggerEvent(15);  // priority 0 is dropped
    EXPECT_EQ(vo->pendingEvent, gaVoEventManager::kNoEvent);
    vo->triggerEvent(13);
    vo->triggerEvent(12);  // two pending: the last stays
    EXPECT_EQ(vo->pendingEvent, 12);
    endLine();
    frame();  // the line ended: the gap starts
    EXPECT_FALSE(vo->currentSound);
    frame(29);
    EXPECT_FALSE(vo->currentSound);  // 0.48 s
    frame(2);
    EXPECT_EQ(speaking(), "vo/us/green/w");
}

// Colour 0 with stageNumber 3 maps id 5 to VOGNST3 and id 0 to the front-end key; ids 24, -1, 40
// or colour 7 give no key. The language picks the folder: pt shares br, and an unknown or empty
// language falls back to us.
TEST_F(voEventTest, KeysAndLanguageFolders) {
    loadLevel(0);
    vo->stageNumber = 3;
    EXPECT_EQ(vo->resolveKey(5), "VOGNST3");
    EXPECT_EQ(vo->resolveKey(0), "VOGOS1");
    EXPECT_EQ(vo->resolveKey(24), "");
    EXPECT_EQ(vo->resolveKey(-1), "");
    EXPECT_EQ(vo->resolveKey(40), "");
    link.colour = 7;
    EXPECT_EQ(vo->resolveKey(12), "");
    const struct {
        const char* language;
        const char* line;
    } cases[] = {{"pt", "vo/br/green/w"}, {"br", "vo/br/green/w"}, {"fr", "vo/fr/green/w"},
                 {"xx", "vo/us/green/w"}, {"", "vo/us/green/w"}};
    for (const auto& c : cases) {
        link.lang = c.language;
        loadLevel(0);
        const gaVoEventManager::EventDef& e = vo->events.at("VOGNIGW");
        EXPECT_STREQ(vo->lines[static_cast<size_t>(e.firstLine)].c_str(), c.line) << c.language;
    }
}

// Seed 3 fixes which option of the keyed pool is taken: Opt1 gives two lines, Opt2 one. An event
// with no resource has an empty line range, yet triggering it still plays an unnamed sound and
// stamps lastPlayTime, so its cool-down holds.
TEST_F(voEventTest, AssetPoolsAndEventsWithoutLines) {
    link.randomMT().seed(3);
    loadLevel(0);
    const gaVoEventManager::EventDef& pool = vo->events.at("VOGNIGLC");
    EXPECT_EQ(pool.endLine - pool.firstLine, vo->assetOption == 0 ? 2 : 1);
    const gaVoEventManager::EventDef& list = vo->events.at("VOGNIGMC");
    EXPECT_EQ(list.endLine - list.firstLine, 3);
    const gaVoEventManager::EventDef& none = vo->events.at("VOGNIGRF");
    EXPECT_EQ(none.firstLine, none.endLine);
    frame();
    // No lines: an empty name plays; the bookkeeping goes on.
    vo->triggerEvent(19);
    EXPECT_TRUE(engine.logged("playSound  0 1 0 none 8 none"));
    EXPECT_GT(vo->events.at("VOGNIGRF").lastPlayTime, 0.0f);
    // A multi-line event speaks its second line first.
    vo->stopCurrentLine();
    vo->gapLeft = 0.0f;
    ASSERT_TRUE(vo->triggerEvent(9));
    EXPECT_STREQ(vo->currentSound->name.c_str(), vo->lines[static_cast<size_t>(list.firstLine + 1)].c_str());
    // Ids outside the table are ignored.
    EXPECT_FALSE(vo->triggerEvent(27));
    EXPECT_FALSE(vo->triggerEvent(-3));
}

// Outside a level VOGOS1's probability 10 and cool-down 99 give way to 1.0 and 0, and the gap
// between lines is off.
TEST_F(voEventTest, FrontEndReadsOnlyPriorityRootAndResource) {
    vo->inLevel = false;
    vo->load();
    const gaVoEventManager::EventDef& e = vo->events.at("VOGOS1");
    EXPECT_EQ(e.probability, 1.0f);
    EXPECT_EQ(e.coolDown, 0.0f);
    EXPECT_FALSE(vo->gapEnabled);
    ASSERT_TRUE(vo->triggerEvent(0));
    // The line's script is loaded (no string table here: the missing-key placeholder).
    EXPECT_EQ(gaSubtitle::instance()->lines.size(), 3u);
}

// Each stage line sets its own progression flag: blue stage 1 sets flag 0 and yellow stage 6 sets
// flag 23. The line is stopped and the gap cleared before the retry, so the refusal comes from the
// flag alone.
TEST_F(voEventTest, StageLinesPlayOnceAndCompletionOncePerDriver) {
    gaSaveGame* save = gaSaveGame::create();
    save->loaded = 1;
    const struct {
        int32_t colour, stage, flag;
        const char* line;
    } cases[] = {{1, 1, 0, "vo/us/blue/st1"}, {2, 6, 23, "vo/us/yellow/st6"}};
    for (const auto& c : cases) {
        loadLevel(c.colour);
        frame();
        vo->playStageLine(c.stage);
        EXPECT_EQ(save->progression->voiceLinePlayed[c.flag], 1) << c.colour;
        EXPECT_EQ(speaking(), c.line);
        vo->stopCurrentLine();
        vo->gapLeft = 0.0f;
        vo->playStageLine(c.stage);
        EXPECT_FALSE(vo->currentSound) << "heard once only";
    }
    // The blue driver's career complete: the completion line once.
    loadLevel(1);
    link.complete[1] = true;
    vo->playStageLine(1);
    EXPECT_EQ(speaking(), "vo/us/blue/sts");
    EXPECT_EQ(save->progression->stageLinePlayed[1], 1);
    vo->stopCurrentLine();
    vo->playStageLine(1);
    EXPECT_FALSE(vo->currentSound);
    // Stages and colours out of range set nothing.
    for (int32_t stage : {0, 7, -1}) vo->playStageLine(stage);
    link.colour = 9;
    vo->playStageLine(2);
    EXPECT_FALSE(vo->currentSound);
    int set = 0;
    for (uint8_t f : save->progression->voiceLinePlayed) set += f;
    EXPECT_EQ(set, 2);
    // A stage beyond the highest reached + 1 is refused.
    link.colour = 0;
    link.highestStage = 1;
    vo->playStageLine(3);
    EXPECT_EQ(save->progression->voiceLinePlayed[6 + 2], 0);
}

// Announcements need speakers; each holds its reach in row 0's x and its position in row 3. With
// the camera at the origin the near speaker is 4 m inside a 10 m reach, volume 0.6, and the far
// one 15 m inside 20 m, volume 0.25. After phase 3 the phase returns to 0, and the timer's low
// bound allows for one 0.5 s step already run.
TEST_F(voEventTest, HubAnnouncements) {
    link.hubTrack = true;
    loadLevel(0);
    ASSERT_EQ(vo->hubLinesA.size(), 10u);
    // No speakers: nothing is announced.
    link.step = 0.5f;
    frame(100);
    for (const std::string& l : engine.log)
        EXPECT_TRUE(l.find("playSound") == std::string::npos || l.find("hub/") == std::string::npos) << l;

    elMatrix43 near;
    near.row[0] = elVec3(10, 0, 0);  // reach 10
    near.row[3] = elVec3(4, 0, 0);
    elMatrix43 far;
    far.row[0] = elVec3(20, 0, 0);  // reach 20
    far.row[3] = elVec3(0, 0, 15);
    vo->paPoints = {near, far};
    link.camera = elVec3(0, 0, 0);
    std::string phases;
    for (int i = 0; i < 200 && phases.size() < 3; ++i) {
        frame();
        if (vo->hubSound && (phases.empty() || phases.back() - '0' != vo->hubPhase)) {
            phases.push_back(static_cast<char>('0' + vo->hubPhase));
            const std::string name = vo->hubSound->name.c_str();
            const char* stems[] = {"", "vohpaa", "vohpab", "vohpac"};
            EXPECT_NE(name.find(stems[vo->hubPhase]), std::string::npos) << name;
            // The largest 1 - d/r over the speakers in range: 1 - 4/10.
            EXPECT_FLOAT_EQ(vo->hubSound->volume[0], 0.6f);
            // Ending the line by hand lets the next phase start on a later frame.
            static_cast<fakeSound*>(vo->hubSound.get())->playing = false;
        }
    }
    EXPECT_EQ(phases, "123");
    frame();
    EXPECT_EQ(vo->hubPhase, 0);
    EXPECT_GE(vo->hubTimer, 5.0f - 0.5f);
    EXPECT_LE(vo->hubTimer, 20.0f);
}

// Without the hub track, even a placed speaker draws no announcement.
TEST_F(voEventTest, SpeakersOutsideTheHubDrawNothing) {
    loadLevel(0);
    vo->paPoints.resize(1);
    link.step = 0.5f;
    frame(100);
    EXPECT_FALSE(vo->hubSound);
    EXPECT_EQ(vo->hubPhase, 0);
}

// In the hub state, pausing the audio manager silences the announcements and resuming restores
// them.
TEST_F(voEventTest, PauseInTheHubStopsAnnouncements) {
    link.hubTrack = true;
    link.hubState = true;
    loadLevel(0);
    gaAudioManager::instance()->pause();
    EXPECT_FALSE(vo->hubSpeaking);
    gaAudioManager::instance()->resume();
    EXPECT_TRUE(vo->hubSpeaking);
}

}  // namespace
