// The race's trigger services reach the engine and the sound table.
#include "game/flow/loaders/triggerrace.h"
#include "recordingaudio.h"

namespace {

class triggerSoundsTest : public gameAudioTest {
protected:
    void SetUp() override {
        gameAudioTest::SetUp();
        script("config/audio.luac", "audio = { drone = { name = 'SFX/Rotor', volume = 0.6, max3d = 80, looped = true } }");
        makeAudio();
    }
    gaRaceTriggerRace race;
};

TEST_F(triggerSoundsTest, LoopSoundsFromTheTable) {
    EXPECT_FALSE(race.startLoopSound("missing"));
    ASSERT_TRUE(race.startLoopSound("drone"));
    EXPECT_TRUE(engine.logged("createSound sfx/rotor 1"));
    ASSERT_EQ(engine.created.size(), 1u);
    fakeSound* drone = static_cast<fakeSound*>(engine.created[0].get());
    EXPECT_TRUE(drone->playing);
    EXPECT_TRUE(drone->looped);
    EXPECT_EQ(drone->maxDistance, 80.0f);
    race.placeLoopSound("drone", elVec3(1, 2, 3));
    EXPECT_EQ(drone->position.y, 2.0f);
    race.stopLoopSound("drone");
    EXPECT_FALSE(drone->playing);
    EXPECT_EQ(drone->useCount(), 1);  // released by the race
    race.stopLoopSound("drone");      // a second stop finds nothing
    EXPECT_EQ(drone->stops, 1);
}

TEST_F(triggerSoundsTest, OneShotsAndPreloads) {
    race.loadSound("UI/MenuNav/TimerLow");
    EXPECT_EQ(engine.log.back(), "preload ui/menunav/timerlow");
    race.playSound("UI/MenuNav/Tally_Blit", 0.5f, 0.25f, 0.8f);
    EXPECT_EQ(engine.log.back(), "playSound ui/menunav/tally_blit 0 0.5 0.25 none 0 none");
    EXPECT_EQ(engine.lastPlayed()->volume[3], 0.8f);
    // The effects volume is the profile's scale, not the manager's general volume.
    gaAudioManager::instance()->generalVolume = 0.9f;
    makeSave(10, 3, 10)->settings.updateVolumeScales();
    EXPECT_FLOAT_EQ(race.profileEffectsVolume(), 0.3f);
}

}  // namespace
