// The first player's car audio: layer weights and pitches of both models, surfaces,
// tyres, skids and the fade, on a bare car record and the recording engine.
#include "game/audio/vehicleaudioconfig.h"
#include "levelaudio.h"

namespace {

// quontel lists its engine layers high first and gives MaxRpm as a string; trusk has three
// induction layers against two engine layers; mixed puts a range layer beside a SourceRPM layer;
// flat sets StartOnLoad equal to EndOnLoad.
const char* const kVehicles =
    "quontel = { Engine = { { Sample = 'q3', SourceRPM = 3000 }, { Sample = 'q1', SourceRPM = 1000 } },"
    "            Induction = { { Sample = 'i1', SourceRPM = 1000 } },"
    "            EngineVol = 0.8, InductionVol = 0.5, SkidVol = 0.6, MaxRpm = 'fast',"
    "            LandingSounds = { { Resource = 'land' } } }\n"
    "trusk = { Engine = { { Sample = 'low', Volume = 1, StartRpm = 0, EndRpm = 4000, PitchRef = 2000, AutoPitchMin = 0.5 },"
    "                     { Sample = 'high', Volume = 1, StartRpm = 3000, EndRpm = 9000, PitchRef = 6000, AutoPitchMin = 0.5 } },"
    "          Induction = { { Sample = 'a', Volume = 1, StartRpm = 0, EndRpm = 5000, PitchRef = 2500 },"
    "                        { Sample = 'b', Volume = 1, StartRpm = 4000, EndRpm = 7000, PitchRef = 5000 },"
    "                        { Sample = 'c', Volume = 1, StartRpm = 6000, EndRpm = 9000, PitchRef = 7000 } },"
    "          StartOnLoad = 0.2, EndOnLoad = 0.8, MaxRpm = 8000 }\n"
    "mixed = { Engine = { { Sample = 'r', Volume = 1, StartRpm = 0, EndRpm = 9000, PitchRef = 3000 },"
    "                     { Sample = 's', SourceRPM = 2000 } }, EngineVol = 1 }\n"
    "flat = { Engine = { { Sample = 'r', Volume = 1, StartRpm = 0, EndRpm = 9000, PitchRef = 3000 } },"
    "         StartOnLoad = 0.5, EndOnLoad = 0.5 }\n";

class CarAudio : public levelAudioTest {
protected:
    void SetUp() override {
        levelAudioTest::SetUp();
        // Both scripts are in place before the audio manager is created and before any load, so
        // each load reads these tables; quontel's landing entry 'land' names the table entry in
        // the second script.
        script("config/vehicleaudio.luac", kVehicles);
        script("config/audio.luac", "audio = { land = { name = 'SFX/Impact', volume = 1 } }");
        gaAudioManager::create();
        // The level sound link reports on this car record, the same one every load and frame uses.
        link.car = &car;
    }
    // Each call replaces the previous gaCarAudio with a fresh one and returns a reference that
    // stays good only until the next call.
    gaCarAudio& load(const char* vehicle) {
        car.vehicleId = elName(vehicle);
        audio = elSSP<gaCarAudio>(new gaCarAudio());
        audio->load(&car);
        return *audio;
    }
    // One frame as the sound manager runs it.
    void frame(int n = 1) {
        // The order is fade, then engine, then surface, tyres and skids. enabled is read again
        // before the surface steps, so a change made during updateEngine is honoured in the same
        // frame.
        for (int i = 0; i < n; ++i) {
            audio->updateFade();
            if (audio->enabled) audio->updateEngine();
            if (audio->enabled) {
                audio->updateSurface();
                audio->updateTyres();
                audio->updateSkids();
            }
        }
    }
    // updateSurface reads each wheel's state as its surface id, so this assumes all four wheels
    // exist on the car record.
    void wheels(int32_t a, int32_t b, int32_t c, int32_t d) {
        const int32_t ids[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) car.wheel[i]->state = ids[i];
    }
    gaCar car;
    elSSP<gaCarAudio> audio;
};

// Worked values: with samples at 1000 and 3000, layer 1 at 900 rpm expects 1 - 1850/2410, about
// 0.232, and layer 0 at 1300 expects 2360/2410, about 0.979. Layer 0 expects full weight at 0 rpm
// and none at -5.
TEST(CarAudioWeights, SampleModelBands) {
    const std::vector<float> two = {1000.0f, 3000.0f};
    const std::vector<float> three = {1000.0f, 3000.0f, 5000.0f};
    const struct {
        const std::vector<float>* rpms;
        size_t layer;
        float rpm;
        float weight;
    } cases[] = {
        {&two, 0, 900.0f, 1.0f},
        {&two, 1, 900.0f, 1.0f - (2750.0f - 900.0f) / (2750.0f - 340.0f)},
        {&two, 0, 1300.0f, (3660.0f - 1300.0f) / (3660.0f - 1250.0f)},
        {&three, 1, 2750.0f, 1.0f},  // r - 250
        {&three, 1, 3250.0f, 1.0f},  // r + 250
        {&three, 1, 300.0f, 0.0f},   // below the fade-in start
        {&three, 2, 20000.0f, 1.0f},  // above the last sample
        {&three, 0, 0.0f, 1.0f},
        {&three, 0, -5.0f, 0.0f},
    };
    // The streamed layer and rpm name the failing case, because the loop hides which row failed.
    for (const auto& c : cases)
        EXPECT_NEAR(gaCarAudio::sampleWeight(*c.rpms, c.layer, c.rpm), c.weight, 1e-4f) << c.layer << " " << c.rpm;
    // The pitch is the base-2 log of rpm over the source rpm: 10000/5000 = 2 gives 1.
    EXPECT_FLOAT_EQ(gaCarAudio::samplePitch(10000.0f, 5000.0f), 1.0f);
    // No rpm: held at 1 rpm, the ratio within the mixer's range, never NaN.
    for (float rpm : {0.0f, -300.0f, NAN, INFINITY}) {
        const float p = gaCarAudio::samplePitch(rpm, 3000.0f);
        EXPECT_TRUE(std::isfinite(p)) << rpm;
        // Only a lower bound is checked, so an infinite rpm passes as long as it yields a finite
        // pitch.
        EXPECT_GE(p, -10.0f);
    }
}

TEST_F(CarAudio, ConfigurationIsReadAndLayersSorted) {
    gaCarAudio& a = load("quontel");
    ASSERT_EQ(a.engineLayers.size(), 2u);
    // The table lists q3 first, so q1 at 1000 coming first shows that load sorts layers by rising
    // source rpm.
    EXPECT_EQ(a.engineLayers[0].sourceRpm, 1000.0f);
    EXPECT_STREQ(a.engineLayers[0].name.c_str(), elAudioName("vehicles/q1").c_str());
    // Engine loops load looped into group mask 16.
    EXPECT_EQ(a.engineLayers[0].sound->groupMask, 16u);
    EXPECT_TRUE(a.engineLayers[0].sound->looped);
    EXPECT_EQ(a.engineVolume, 0.8f);
    EXPECT_EQ(a.maxRpm, 8000.0f);  // not a number: the default
    EXPECT_EQ(a.landingSounds.size(), 1u);
    // Loading preloads each sample through the engine, and the recording engine logs that.
    EXPECT_TRUE(engine.logged("preload vehicles/q3"));
    EXPECT_TRUE(a.enabled);
}

TEST_F(CarAudio, SoundingLayerVolumeAndPitch) {
    gaCarAudio& a = load("quontel");
    car.inductionShare = 0.25f;
    // At 6000 rpm both quontel layers are below the engine speed, so the 3000 layer carries the
    // sound and its pitch is log2(2) = 1.
    car.engineRpm = 6000.0f;
    car.position = elVec3(4, 5, 6);
    frame();
    const elAudio& top = *a.engineLayers[1].sound;
    EXPECT_TRUE(fake(a.engineLayers[1].sound)->playing);
    EXPECT_FLOAT_EQ(top.volume[0], 0.75f * 0.75f * 0.8f);  // 0.75 x master x weight x (1 - share) x EngineVol
    EXPECT_FLOAT_EQ(top.pitch, std::log2(6000.0f / 3000.0f));
    EXPECT_EQ(top.position.z, 6.0f);
    EXPECT_FALSE(fake(a.engineLayers[0].sound)->playing);  // past its fade-out
    // The induction layer takes the share itself: 0.75 x 0.25 x InductionVol 0.5 = 0.09375, while
    // the engine side takes 1 - 0.25.
    EXPECT_FLOAT_EQ(a.inductionLayers[0].sound->volume[0], 0.75f * 0.25f * 0.5f);
}

TEST_F(CarAudio, RangeModelWeightsAndPitch) {
    gaCarAudio& a = load("trusk");
    float e = 0.0f, i = 0.0f;
    // Load 0.5 lies midway between trusk's StartOnLoad 0.2 and EndOnLoad 0.8, and both weights are
    // expected at 0.75.
    a.loadWeights(0.5f, e, i);
    EXPECT_FLOAT_EQ(e, 0.75f);
    EXPECT_FLOAT_EQ(i, 0.75f);
    // Above MaxRpm the ratio stays at 2.
    car.engineRpm = 12000.0f;
    // With the throttle off the load starts at 0, so the engine set gets the full weight.
    car.throttleOn = 0;
    frame();
    const elAudio& high = *a.engineLayers[1].sound;
    EXPECT_FLOAT_EQ(high.pitch, 1.0f);
    EXPECT_FLOAT_EQ(high.volume[0], 1.0f);  // last layer full above its end, load 0: engine set 1
    // The induction set is longer than the engine set: its neighbours stay in the engine set.
    for (int k = 0; k < 120; ++k) {
        car.throttleOn = 1;
        frame();
    }
    EXPECT_EQ(a.engineLoad, 1.0f);
    for (const gaCarAudio::Layer& l : a.inductionLayers) EXPECT_TRUE(std::isfinite(l.sound->volume[0]));
}

TEST_F(CarAudio, EqualLoadBoundsStepAndMixedSets) {
    gaCarAudio& flat = load("flat");
    float e = 0.0f, i = 0.0f;
    // With equal bounds the weights step instead of ramping: just below 0.5 the engine has all of
    // it, and at 0.5 the induction has all of it. That keeps a zero-width ramp out of the
    // arithmetic.
    flat.loadWeights(0.49f, e, i);
    EXPECT_EQ(e, 1.0f);
    flat.loadWeights(0.5f, e, i);
    EXPECT_EQ(i, 1.0f);
    EXPECT_EQ(e, 0.0f);
    // A mixed set: the range layer (rpm 0) sorts first and the range model runs on it.
    gaCarAudio& mixed = load("mixed");
    ASSERT_EQ(mixed.engineLayers.size(), 2u);
    EXPECT_TRUE(mixed.engineLayers[0].isRange);
    EXPECT_EQ(mixed.engineLayers[0].sourceRpm, 0.0f);
    // At 0 rpm both the range layer and the SourceRPM layer at 2000 are evaluated at their lowest
    // input, and each must still give finite values.
    car.engineRpm = 0.0f;
    frame(3);
    for (const gaCarAudio::Layer& l : mixed.engineLayers) {
        EXPECT_TRUE(std::isfinite(l.sound->volume[0]));
        EXPECT_TRUE(std::isfinite(l.sound->pitch));
    }
}

TEST_F(CarAudio, SurfaceUnderThreeWheels) {
    gaCarAudio& a = load("quontel");
    const struct {
        int32_t ids[4];
        int32_t surface;
        int32_t count;
    } cases[] = {
        {{11, 11, 0, 11}, 11, 2}, {{11, 0, 11, 0}, -1, 1}, {{3, 3, 3, 3}, 3, 3}, {{0, 1, 2, 3}, -1, 0},
        {{40, 40, 40, 1}, 40, 2},
    };
    for (const auto& c : cases) {
        wheels(c.ids[0], c.ids[1], c.ids[2], c.ids[3]);
        // Only the surface step runs, so no sounds are made for these ids.
        a.updateSurface();
        EXPECT_EQ(a.surface, c.surface);
        EXPECT_EQ(a.wheelsOnSurface, c.count);
    }
}

TEST_F(CarAudio, TyreLoopsFollowTheSurfaceAndFadeOnNone) {
    gaCarAudio& a = load("quontel");
    car.velocity = elVec3(89.408f, 0, 0);
    // Three wheels on surface 11 make a surface, and it maps to the gravel tyre loop.
    wheels(11, 11, 11, 0);
    frame(30);
    ASSERT_EQ(a.tyreSounds.size(), 1u);
    fakeSound* gravel = fake(a.tyreSounds[0].sound);
    EXPECT_STREQ(gravel->name.c_str(), elAudioName("driving/tires_gravel").c_str());
    EXPECT_TRUE(gravel->playing);
    // Kept: the stored volume is scaled by 0.75 every frame, so it settles at a quarter
    // (v = 0.75 (v + 5/60)) below its target of 1.
    EXPECT_NEAR(gravel->volume[0], 0.25f, 0.01f);
    wheels(11, 11, 0, 0);  // two and two: none
    frame();
    EXPECT_EQ(a.surface, -1);
    // After the surface is lost, 30 frames are enough for the loop to fall to exactly 0 and stop.
    frame(30);
    EXPECT_FALSE(gravel->playing);
    EXPECT_EQ(gravel->volume[0], 0.0f);
    // Ids outside 0..15 make no tyre or skid sound.
    wheels(40, 40, 40, 40);
    frame(5);
    for (const gaCarAudio::TyreSound& t : a.tyreSounds) EXPECT_NE(t.surface, 40);
    EXPECT_TRUE(a.skidPairs.empty() || a.skidPairs[0].lightSurface != 40);
}

TEST_F(CarAudio, SkidTargetAndSkidOut) {
    gaCarAudio& a = load("quontel");
    wheels(0, 0, 0, 0);
    car.skidAmount = 0.09f;
    // Sixty frames without skid-out leave the skid level at 0 even with a skid amount.
    frame(60);
    ASSERT_EQ(a.skidPairs.size(), 1u);
    EXPECT_EQ(a.skidLevel, 0.0f);
    link.skidOut = true;
    frame(60);
    // With skid-out the level climbs to quontel's SkidVol 0.6, and all of it goes to the heavy
    // loop.
    EXPECT_FLOAT_EQ(a.skidLevel, 0.6f);
    EXPECT_NEAR(a.skidPairs[0].heavy->volume[0], 0.6f, 1e-6f);
    EXPECT_NEAR(a.skidPairs[0].light->volume[0], 0.0f, 1e-6f);
    EXPECT_STREQ(a.skidPairs[0].heavy->name.c_str(), elAudioName("driving/skid_heavy").c_str());
}

// Steady inputs reuse the last pitch and skid share; every change, and a return to
// an earlier value, is worked out afresh.
TEST_F(CarAudio, PitchAndSkidShareFollowEveryChange) {
    gaCarAudio& a = load("quontel");
    car.inductionShare = 0.25f;
    wheels(0, 0, 0, 0);
    car.skidAmount = 0.5f;
    frame(60);
    ASSERT_EQ(a.skidPairs.size(), 1u);
    ASSERT_GT(a.skidLevel, 0.0f);
    const struct {
        float rpm, skid;
    } steps[] = {{6000, 0.5f}, {5000, 0.8f}, {6000, 0.5f}, {6000, 0.5f}, {4500, 0.3f}, {4500, 1.0f}};
    for (const auto& step : steps) {
        car.engineRpm = step.rpm;
        car.skidAmount = step.skid;
        frame();
        const gaCarAudio::Layer& top = a.engineLayers[1];
        EXPECT_EQ(top.sound->pitch, gaCarAudio::samplePitch(step.rpm, top.sourceRpm)) << step.rpm;
        // A quarter turn times the skid amount splits the level between the two loops with cos and
        // sin. At skid 0.5 the angle is pi/4 and each loop gets about 0.707 of the amplitude.
        const float angle = step.skid * 1.5707964f;
        const float amplitude = a.skidLevel * a.masterLevel;
        // EXPECT_EQ needs bit-equal results, so the code must compute the share the same way as
        // here.
        EXPECT_EQ(a.skidPairs[0].light->volume[0], std::cos(angle) * amplitude) << step.skid;
        EXPECT_EQ(a.skidPairs[0].heavy->volume[0], std::sin(angle) * amplitude) << step.skid;
    }
}

TEST_F(CarAudio, FadeRunsOutInHalfASecondThenLoopsComeBack) {
    gaCarAudio& a = load("quontel");
    car.engineRpm = 1000.0f;
    car.inductionShare = 0.0f;
    wheels(0, 0, 0, 0);
    frame();
    fakeSound* engineLoop = fake(a.engineLayers[0].sound);
    ASSERT_TRUE(engineLoop->playing);
    // A fade of 1 runs down over frames; the 100-frame cap stops the loop if it never reaches 0.
    a.fadeLevel = 1.0f;
    int frames = 0;
    while (a.fadeLevel > 0.0f && frames < 100) {
        frame();
        ++frames;
    }
    // Thirty frames at 60 a second is the half second; the engine loop is stopped once when the
    // fade ends.
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_EQ(engineLoop->stops, 1);
    EXPECT_FALSE(engineLoop->playing);
    frame();
    // The next frame plays the loop again without another stop.
    EXPECT_TRUE(engineLoop->playing);
    EXPECT_EQ(engineLoop->stops, 1);
}

TEST_F(CarAudio, NoVehicleTableStillRunsTyresAndSkids) {
    gaCarAudio& a = load("nothing");
    EXPECT_TRUE(a.engineLayers.empty());
    wheels(9, 9, 9, 9);
    // Surface 9 on all four wheels picks the sand loop; the speed is along z here, not x.
    car.velocity = elVec3(0, 0, 30);
    frame(3);
    ASSERT_EQ(a.tyreSounds.size(), 1u);
    EXPECT_STREQ(a.tyreSounds[0].name.c_str(), elAudioName("driving/tires_sand").c_str());
    EXPECT_EQ(a.skidPairs.size(), 1u);
    // reset drops the tyre and skid sounds but leaves the audio enabled.
    a.reset();
    EXPECT_TRUE(a.tyreSounds.empty());
    EXPECT_TRUE(a.skidPairs.empty());
    EXPECT_TRUE(a.enabled);
}

TEST(VehicleAudioReader, DefaultsAndLimits) {
    memoryFileManager files;
    const std::string longName(400, 'x');
    // The 400-character sample must be cut to kMaxSampleChars, and SourceRPM 'x' must read as 0.
    // The bare 7 is not a layer and is dropped, and the entry with only Volume is a range layer.
    // SkidVol 0/0 is refused, while EndOnLoad 3 is kept.
    files.add("config/vehicleaudio.luac", "v = { Engine = { { Sample = '" + longName +
                                              "', SourceRPM = 'x' }, 7, { Volume = 2 } }, SkidVol = 0/0, EndOnLoad = 3 }");
    gaVehicleAudioConfig config;
    ASSERT_TRUE(gaLoadVehicleAudio("v", config));
    ASSERT_EQ(config.engine.size(), 2u);
    EXPECT_EQ(config.engine[0].sample.size(), gaVehicleAudioConfig::kMaxSampleChars);
    EXPECT_FALSE(config.engine[0].isRange);
    EXPECT_EQ(config.engine[0].sourceRpm, 0.0f);
    EXPECT_TRUE(config.engine[1].isRange);
    EXPECT_EQ(config.engine[1].volume, 2.0f);
    EXPECT_FALSE(config.hasSkidVol);
    EXPECT_TRUE(config.hasEndOnLoad);
    gaVehicleAudioConfig none;
    // A missing vehicle table returns false and leaves the config's engine set empty.
    EXPECT_FALSE(gaLoadVehicleAudio("missing", none));
    EXPECT_TRUE(none.engine.empty());
}

}  // namespace
