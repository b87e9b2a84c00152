// The level objects' sounds and shadows as the game wiring makes them: gauntlet cue
// sounds and animated-object sounds from the game's sound table, the start rig's fire
// sound, and the standard shadow of placed objects.
#include "levelfixture.h"

#include "engine/visual/visual3d.h"
#include "game/audio/recordingaudio.h"
#include "game/level/entitylauncher.h"
#include "game/level/factories/entityfactories.h"
#include "game/level/factories/levelviews.h"
#include "game/level/obstacles/animobject.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/level/obstacles/levelanimations.h"

namespace {

class ObstacleSounds : public LevelWorld {
protected:
    void SetUp() override {
        LevelWorld::SetUp();
        // The level game hooks are installed here, before any test builds an object, because the
        // cue, animated-object and fire sounds and the shadow call all come through them; TearDown
        // clears each one again.
        views(1);
        gaInstallLevelGameHooks();
        // Every animation resource reports 60 frames, so the gauntlet's frame timing below does
        // not depend on real animation data.
        gaLevelAnimations::frameCountHook = [](const elAnimationResource&) { return int32_t(60); };
        // The audio manager must exist before record() writes into its sound table; TearDown
        // destroys it before the level world goes.
        audio = gaAudioManager::create();
        // The cue frame 12, volume 0.7 and looping flag of this entry are exactly what the
        // gauntlet test reads back from the created sound.
        record("spin_whoosh", "whoosh", 12.0f, 0.7f, true);
        record("flag_flap", "flap", 0.0f, 0.5f, true);
        // The key the launcher looks up; this entry is the only one of the three that is not
        // looped.
        record("launcherFire", "fire_blast", 0.0f, 1.0f, false);
    }
    // Every hook the fixture or the game wiring set is reset to null, so the next test starts with
    // none of them installed.
    void TearDown() override {
        gaAudioManager::destroy();
        gaLevelAnimations::frameCountHook = nullptr;
        gaLevelViews::addToMainView = nullptr;
        gaLevelViews::removeFromMainView = nullptr;
        gaLevelViews::addToViews = nullptr;
        gaLevelViews::removeFromViews = nullptr;
        gaLevelViews::addShadow = nullptr;
        gaGauntletObject::makeCueSound = nullptr;
        gaGauntletManager::frameSecondsHook = nullptr;
        gaAnimObject::makeSound = nullptr;
        gaAnimObject::frameSecondsHook = nullptr;
        gaEntityLauncher::makeFireSound = nullptr;
        LevelWorld::TearDown();
    }
    // Adds or overwrites one sound-table entry: key is the name object descriptions refer to, wave
    // is the name the engine creates the sound under. All entries share distances 4 to 80 and
    // group mask 2, which the gauntlet test checks on the made sound.
    void record(const char* key, const char* wave, float frame, float volume, bool looped) {
        gaSoundRecord r;
        r.key = elAudioName(key);
        r.name = elAudioName(wave);
        r.frame = frame;
        r.volume = volume;
        r.minDistance = 4.0f;
        r.maxDistance = 80.0f;
        r.groupMask = 2;
        r.looped = looped;
        audio->soundTable[r.key] = r;
    }
    // Scans every sound the recording engine has created and returns the first whose name equals
    // the wave, or null if none was made; the cast relies on the recording engine creating
    // fakeSound objects.
    fakeSound* made(const char* wave) const {
        for (const elSSP<elAudio>& s : engine.created)
            if (s->name == elAudioName(wave)) return static_cast<fakeSound*>(s.get());
        return nullptr;
    }

    recordingEngine engine;
    gaAudioManager* audio = nullptr;
};

TEST_F(ObstacleSounds, GauntletCuesComeFromTheTableAndPlayAtTheirFrame) {
    gaGauntletDesc d;
    d.effectName = "spinner_a";
    d.resourceName = "misc/spinner_a";
    d.soundNames[0] = "spin_whoosh";
    // A name missing from the table must not stop construction: that cue simply gets no sound, as
    // the next checks show.
    d.soundNames[1] = "not_in_the_table";
    d.transform.row[3] = elVec3(5, 0, 7);
    gaGauntletObject object(d);
    // Cue 0 takes its start frame from the table entry, 12, rather than from the description.
    ASSERT_TRUE(object.cues[0].sound);
    EXPECT_FALSE(object.cues[1].sound);
    EXPECT_FLOAT_EQ(object.cues[0].frame, 12.0f);
    fakeSound* whoosh = made("whoosh");
    ASSERT_NE(whoosh, nullptr);
    // The entry's looping flag, volume (all four), 3D distances and group; placed in 3D.
    EXPECT_EQ(whoosh->positional, 1);
    EXPECT_TRUE(whoosh->looped);
    for (float v : whoosh->volume) EXPECT_FLOAT_EQ(v, 0.7f);
    EXPECT_FLOAT_EQ(whoosh->minDistance, 4.0f);
    EXPECT_FLOAT_EQ(whoosh->maxDistance, 80.0f);
    EXPECT_EQ(whoosh->groupMask, 2u);

    // Playing alone starts nothing; the cue sound waits until update moves the animation past
    // frame 12.
    object.play();
    object.update(0.3f);  // frames 0..9: before the cue
    EXPECT_FALSE(whoosh->playing);
    object.update(0.2f);  // frames 9..15: the cue at 12 plays at the visual
    EXPECT_TRUE(whoosh->playing);
    // The cue sound is placed at the gauntlet visual's translation when it starts.
    EXPECT_EQ(whoosh->position, object.visual->transform.translation());
    // Stopping the object also silences its looped cue sound.
    object.stop();
    EXPECT_FALSE(whoosh->playing);
}

// The flap sound is made when the object is built, but it stays silent until play() and is placed
// at the visual.
TEST_F(ObstacleSounds, AnimatedObjectSoundFollowsPlayAndStop) {
    gaAnimObjectDesc d;
    d.name = "flag";
    d.soundName = "flag_flap";
    d.modelName = "misc/flag";
    d.animationName = "misc/flag";
    d.transform.row[3] = elVec3(1, 2, 3);
    d.loop = 1;
    gaAnimObject flag(d);
    fakeSound* flap = made("flap");
    ASSERT_TRUE(flag.sound);
    ASSERT_NE(flap, nullptr);
    EXPECT_FALSE(flap->playing);
    flag.play();
    EXPECT_TRUE(flap->playing);
    EXPECT_EQ(flap->position, flag.visual->transform.translation());
    flag.stop();
    EXPECT_FALSE(flap->playing);

    // A name the table lacks stays silent.
    d.soundName = "no_such_sound";
    // The description is reused with only the sound name changed; the object still builds, just
    // without a sound.
    gaAnimObject quiet(d);
    EXPECT_FALSE(quiet.sound);
}

// The launcher takes its fire-sound position from the start transform on the level environment, so
// setStartTransform has to run before the launcher is built; the sound already sits at (20, 0, -4)
// right after construction.
TEST_F(ObstacleSounds, LauncherFireSoundPlaysAtTheRigAndStopsAtReset) {
    elMatrix43 start;
    start.row[3] = elVec3(20, 0, -4);
    make()->setStartTransform(start, elName());
    elSSP<gaEntityLauncher> launcher(new gaEntityLauncher());
    fakeSound* fire = made("fire_blast");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->position, elVec3(20, 0, -4));
    launcher->playFire();
    EXPECT_TRUE(fire->playing);
    // fired counts the shots; reset() both stops the sound and sets the count back to 0.
    EXPECT_EQ(launcher->fired, 1);
    launcher->reset();
    EXPECT_FALSE(fire->playing);
    EXPECT_EQ(launcher->fired, 0);
}

// Both placed-object kinds copy the visual's model name and the environment's two shadow colours
// into the shadow. Only kind 1 also changes radiusFactor, to 3.3.
TEST_F(ObstacleSounds, PlacedObjectsTakeTheLevelShadow) {
    gaLevelEnvironment* env = make();
    env->shadowColour = elVec4(0.1f, 0.2f, 0.3f, 0.5f);
    env->shadowAmbientColour = elVec4(0.01f, 0.02f, 0.03f, 0.4f);
    // The hook comes from the game wiring installed in SetUp, not from this test.
    ASSERT_NE(gaLevelViews::addShadow, nullptr);
    for (int kind : {0, 1}) {
        elSSP<elVisual3d> visual(new elVisual3d());
        visual->model = elModelResource("misc/swing");
        gaLevelViews::addShadow(visual.get(), kind);
        elSSP<elVisualShadow> shadow = visual->getShadow();
        ASSERT_TRUE(shadow) << kind;
        EXPECT_STREQ(shadow->shadowModel.c_str(), "misc/swing");
        EXPECT_EQ(shadow->colours[0], env->shadowColour);
        EXPECT_EQ(shadow->colours[1], env->shadowAmbientColour);
        EXPECT_EQ(shadow->flags2[2], 1);
        // Animated objects also get the shadow distance.
        EXPECT_FLOAT_EQ(visual->radiusFactor, kind == 1 ? 3.3f : 1.0f);
    }
    // Spinners cast none: the gauntlet object never asks.
    gaGauntletDesc d;
    d.effectName = "spinner_b";
    d.resourceName = "misc/spinner_b";
    gaGauntletObject spinner(d);
    EXPECT_FALSE(spinner.visual->getShadow());
}

}  // namespace
