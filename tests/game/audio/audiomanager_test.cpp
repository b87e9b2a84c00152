// The game's sound front over a recording engine.
#include "recordingaudio.h"

namespace {

// Sound entries keyed by name: one with every field, one bare, one with a negative pitch, one with
// a group far out of range, one under a number key and one whose value is not a table.
const char* const kTable = R"(
audio = {
  full = { name = "SFX/Boom", volume = 0.5, min3d = 3, max3d = 40, pitch = 0.5, group = 32.9, frame = 12, looped = true },
  bare = { name = "SFX/Tick" },
  tuned = { name = "SFX/Tone", volume = 0.8, pitch = -1, group = 8 },
  odd = { name = "SFX/Odd", group = 1e40, volume = 0.2 },
  [5] = { name = "SFX/Number" },
  plain = 7,
}
)";

class audioManagerTest : public gameAudioTest {
protected:
    void SetUp() override {
        gameAudioTest::SetUp();
        script("config/audio.luac", kTable);
        // Playlists with one track, with two tracks, and with unsafe names around a single usable
        // one.
        script("config/jukebox.luac", "fe = { 'one' }\nduo = { 'a', 'b' }\nbad = { '../x', '/abs', 'c:d', 'ok' }\n");
    }
};

TEST_F(audioManagerTest, SoundTableDefaultsAndOptionalFields) {
    gaAudioManager* audio = makeAudio();
    // Missing fields default to volume 0, distances 0 and 100, pitch 0, frame 0, group 0 and not
    // looped; a group of 32.9 is truncated to 32.
    const struct {
        const char* key;
        float volume, minD, maxD, pitch, frame;
        uint32_t group;
        bool looped;
    } cases[] = {
        {"full", 0.5f, 3.0f, 40.0f, 0.5f, 12.0f, 32, true},
        {"bare", 0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0, false},
        {"odd", 0.2f, 0.0f, 100.0f, 0.0f, 0.0f, 0, false},  // a group out of range reads 0
        {"plain", 0.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0, false},
    };
    for (const auto& c : cases) {
        const gaSoundRecord* r = audio->findSound(elAudioName(c.key));
        ASSERT_TRUE(r) << c.key;
        EXPECT_EQ(r->volume, c.volume) << c.key;
        EXPECT_EQ(r->minDistance, c.minD) << c.key;
        EXPECT_EQ(r->maxDistance, c.maxD) << c.key;
        EXPECT_EQ(r->pitch, c.pitch) << c.key;
        EXPECT_EQ(r->frame, c.frame) << c.key;
        EXPECT_EQ(r->groupMask, c.group) << c.key;
        EXPECT_EQ(r->looped, c.looped) << c.key;
    }
    EXPECT_EQ(audio->findSound(elAudioName("missing")), nullptr);
    // Six entries minus the number key leave five records, and the non-table plain still gets one
    // with defaults.
    EXPECT_EQ(audio->soundTable.size(), 5u);  // the number key is skipped
}

TEST_F(audioManagerTest, DuplicateKeyKeepsTheFirstRecord) {
    // Keys differing only in case are one token: the first walked stays.
    script("config/audio.luac", "audio = { Beep = { name = 'SFX/A', volume = 0.1 }, beep = { name = 'SFX/B', volume = 0.9 } }");
    gaAudioManager* audio = makeAudio();
    ASSERT_EQ(audio->soundTable.size(), 1u);
    // The script does not fix the order in which the table is walked, so the test asks the script
    // context for the first key and compares that record's volume.
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("config/audio"));
    const elScriptRef table = context->getGlobal("audio");
    const elScriptRef first = table.get(table.firstKey());
    EXPECT_EQ(audio->findSound(elAudioName("beep"))->volume, first.getFloat("volume"));
}

TEST_F(audioManagerTest, CreateIgnoresThePitchPlayPassesIt) {
    gaAudioManager* audio = makeAudio();
    elSSP<elAudio> made = audio->createSound(elAudioName("tuned"), true);
    ASSERT_TRUE(made);
    // createSound leaves the pitch at 0 although the table says -1, puts the volume in slot 3 and
    // takes the table's default 0 and 100 distances; the name is logged lower-cased.
    EXPECT_EQ(made->pitch, 0.0f);
    EXPECT_EQ(made->groupMask, 8u);
    EXPECT_EQ(made->volume[3], 0.8f);
    EXPECT_EQ(made->minDistance, 0.0f);
    EXPECT_EQ(made->maxDistance, 100.0f);
    EXPECT_TRUE(engine.logged("createSound sfx/tone 1"));
    audio->playSound(elAudioName("tuned"));
    // playSound passes the table's pitch of -1 and volume of 0.8 on to the engine.
    EXPECT_TRUE(engine.logged("playSound sfx/tone 0 0.8 -1 none 8 none"));
    // A sound made without the table keeps the engine's distances.
    elSSP<elAudio> direct;
    engine.createSound(direct, elAudioName("SFX/Tone"), 1, 0);
    EXPECT_EQ(direct->minDistance, 5.0f);
    EXPECT_EQ(direct->maxDistance, 70.0f);
    // Missing keys: nothing.
    const size_t before = engine.log.size();
    EXPECT_FALSE(audio->createSound(elAudioName("missing"), false));
    audio->playSound(elAudioName("missing"));
    // Unknown keys make no engine call at all.
    EXPECT_EQ(engine.log.size(), before);
}

TEST_F(audioManagerTest, MenuConfirmSound) {
    makeAudio()->playMenuConfirmSound();
    EXPECT_EQ(engine.log.back(), "playSound ui/menuselect 0 1 0 none 1 none");
}

TEST_F(audioManagerTest, FadeVolumeSplitsTheVoiceOverGroup) {
    gaAudioManager* audio = makeAudio();
    audio->duckFactor = 0.25f;
    const struct {
        uint32_t mask;
        std::vector<std::string> calls;
    } cases[] = {
        {40, {"fadeGroups 8 0.6 2", "fadeGroups 32 0.15 2"}},
        {8, {"fadeGroups 8 0.6 2"}},
        {0, {"fadeGroups -14 0.15 2"}},
        {32, {"fadeGroups 32 0.15 2"}},
    };
    for (const auto& c : cases) {
        engine.log.clear();
        // Group 8 fades to the target and each other requested group to target times duckFactor:
        // mask 40 is 8 plus 32, giving 0.6 for 8 and 0.6 × 0.25 = 0.15 for 32. Mask 0 is logged as
        // -14 and is ducked the same way.
        audio->fadeVolume(0.6f, 2.0f, c.mask);
        EXPECT_EQ(engine.log, c.calls) << c.mask;
    }
    // Without voice-over volume nothing is ducked.
    audio->voiceOverVolume = 0.0f;
    engine.log.clear();
    audio->fadeVolume(0.6f, 2.0f, 32);
    // With voiceOverVolume at 0 nothing is ducked, and group 32 gets the full 0.6.
    EXPECT_EQ(engine.log.back(), "fadeGroups 32 0.6 2");
}

TEST_F(audioManagerTest, PauseAndResumeCount) {
    gaAudioManager* audio = makeAudio();
    audio->resume();
    EXPECT_TRUE(engine.log.empty());
    EXPECT_EQ(audio->pauseCount, 0);
    audio->pause();
    // Pauses nest: after two pause calls it takes two resumes to bring the count back to 0, and a
    // further resume logs nothing.
    audio->pause();
    EXPECT_TRUE(engine.logged("pauseGroups -14"));
    EXPECT_EQ(audio->pauseCount, 2);
    engine.log.clear();
    audio->resume();
    EXPECT_TRUE(engine.logged("fadeGroups -14 1 0.5"));
    EXPECT_TRUE(engine.logged("setGroupVolumes -13 1"));
    engine.log.clear();
    audio->resume();
    EXPECT_TRUE(engine.logged("fadeGroups -14 1 0.5"));
    EXPECT_EQ(audio->pauseCount, 0);
    engine.log.clear();
    audio->resume();
    EXPECT_TRUE(engine.log.empty());
}

TEST_F(audioManagerTest, PlayMusicOfTheCurrentTrackKeepsTheObject) {
    gaAudioManager* audio = makeAudio();
    audio->playMusic("fe");
    audio->startMusic();
    fakeMusic* first = engine.lastMusic();
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->name.c_str(), "music/one");
    EXPECT_EQ(first->groupMask, 4u);
    EXPECT_EQ(first->plays, 1);
    // Asking again for the playlist already playing keeps the same music object running and does
    // not stop it.
    audio->playMusic("fe");
    EXPECT_EQ(engine.lastMusic(), first);
    EXPECT_EQ(audio->music.get(), first);
    EXPECT_EQ(first->stops, 0);
    EXPECT_TRUE(first->playing);
}

TEST_F(audioManagerTest, UnknownPlaylistStartsNoMusic) {
    gaAudioManager* audio = makeAudio();
    audio->playMusic("nothing");
    audio->ensureMusic();
    frame(3);
    EXPECT_FALSE(audio->music);
    EXPECT_TRUE(engine.musics.empty());
}

TEST_F(audioManagerTest, NextTrackStartsWhenOneEnds) {
    gaAudioManager* audio = makeAudio();
    audio->playMusic("duo");
    audio->applyVolumeSettings();
    fakeMusic* first = engine.lastMusic();
    ASSERT_TRUE(first && first->playing);
    frame(5);
    // A fake track that stops playing counts as ended, and the next frame starts the other track
    // of duo.
    first->playing = false;  // the track ended
    frame();
    fakeMusic* second = engine.lastMusic();
    ASSERT_NE(second, first);
    EXPECT_TRUE(second->playing);
    EXPECT_NE(std::string(second->name.c_str()), std::string(first->name.c_str()));
}

TEST_F(audioManagerTest, AWholePlaylistOfFailedTracksStopsTheMusic) {
    gaAudioManager* audio = makeAudio();
    audio->playMusic("duo");
    audio->applyVolumeSettings();
    auto failingFrames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (fakeMusic* m = engine.lastMusic()) m->playing = false;  // fails at once
            frame();
        }
    };
    // Each track fails at once, so after ten frames no more than four music objects exist and
    // musicRequested is cleared; ten more frames create none.
    failingFrames(10);
    const size_t made = engine.musics.size();
    EXPECT_LE(made, 4u);
    EXPECT_FALSE(audio->musicRequested);
    failingFrames(10);
    EXPECT_EQ(engine.musics.size(), made);
    // The next playMusic tries again.
    audio->playMusic("fe");
    audio->ensureMusic();
    EXPECT_GT(engine.musics.size(), made);
    EXPECT_TRUE(engine.lastMusic()->playing);
}

TEST_F(audioManagerTest, MusicVolumeZeroStopsAndRaisingItStartsTheNextTrack) {
    gaSaveGame* save = makeSave(10, 10, 10);
    gaAudioManager* audio = makeAudio();
    audio->playMusic("duo");
    audio->applyVolumeSettings();
    ASSERT_TRUE(audio->music);
    fakeMusic* first = engine.lastMusic();
    save->settings.musicVolume = 0;
    audio->refreshVolumes();
    // A saved music volume of 0 stops and drops the music object.
    EXPECT_FALSE(audio->music);
    EXPECT_FALSE(audio->musicStarted);
    save->settings.musicVolume = 5;
    audio->refreshVolumes();
    ASSERT_TRUE(audio->music);
    EXPECT_NE(engine.lastMusic(), first);
    EXPECT_TRUE(engine.lastMusic()->playing);
    // Saved volumes run from 0 to 10, so 5 plays the next track at 0.5.
    EXPECT_EQ(engine.lastMusic()->volume[2], 0.5f);
}

TEST_F(audioManagerTest, SavedVolumesAreHeldToOneAndZero) {
    makeSave(200, 10, 0);
    gaAudioManager* audio = makeAudio();
    audio->applyVolumeSettings();
    // A saved music volume of 200 is held to 1.0 and voice-over stays 0, so group 4, the music
    // group, gets volume 1.
    EXPECT_EQ(audio->musicVolume, 1.0f);
    EXPECT_EQ(audio->voiceOverVolume, 0.0f);
    EXPECT_TRUE(engine.logged("setGroupVolumes 4 1"));
}

TEST_F(audioManagerTest, HubLineDucksOnlyWithVoiceOverVolume) {
    // Voice-over volume 0 in the profile: the line plays and nothing is ducked.
    makeSave(10, 10, 0);
    gaAudioManager* audio = makeAudio();
    audio->applyVolumeSettings();
    engine.log.clear();
    audio->playHubLine(elAudioName("VO/US/x/line"), true);
    // With voice-over at 0 the line plays on group 8 and nothing is ducked, so the multiplier
    // stays 1.
    EXPECT_EQ(engine.log, std::vector<std::string>{"playSound vo/us/x/line 0 1 0 none 8 none"});
    EXPECT_EQ(audio->getDuckMultiplier(), 1.0f);

    // Without the profile flag it ducks by 0.25, and comes back after the line.
    gaSaveGame::destroy();
    audio->refreshVolumes();
    audio->playMusic("fe");
    audio->startMusic();
    frame(30);
    fakeMusic* m = engine.lastMusic();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->volume[0], 1.0f);
    engine.log.clear();
    audio->playHubLine(elAudioName("VO/US/x/line"), false);
    // Ducking fades the -13 groups to 0.25 over 0.25 seconds; once the line stops playing the
    // music goes back to 1, duckFactor to 1 and hubLine is cleared.
    EXPECT_TRUE(engine.logged("fadeGroups -13 0.25 0.25"));
    frame(30);
    EXPECT_EQ(m->volume[0], 0.25f);
    EXPECT_EQ(m->volume[2], 0.25f);
    engine.lastPlayed()->playing = false;  // the line ends
    frame(30);
    EXPECT_EQ(m->volume[0], 1.0f);
    EXPECT_EQ(audio->duckFactor, 1.0f);
    EXPECT_FALSE(audio->hubLine);
}

TEST_F(audioManagerTest, FaderCases) {
    elSSP<elMusic> music(new fakeMusic());
    music->play();
    for (float& v : music->volume) v = 1.0f;
    gaVolumeFader f;
    f.setTarget(music, 3);
    // Fading to the current level: nothing to do.
    f.fadeTo(1.0f, 2.0f);
    EXPECT_FALSE(f.isFading());
    f.fadeTo(0.0f, 1.0f);
    // Half of a one-second fade from 1 to 0 leaves 0.5.
    f.step(0.5f);
    EXPECT_EQ(music->volume[0], 0.5f);
    EXPECT_EQ(music->volume[2], 1.0f);
    // Asked to fade out and stop while already going to 0: the fade goes on.
    f.fadeOutAndStop(10.0f);
    // A fade already heading for 0 keeps its one-second duration instead of restarting over ten,
    // and reaching 0 stops the music.
    EXPECT_EQ(f.duration, 1.0f);
    EXPECT_TRUE(music->isPlaying());
    f.step(0.5f);
    EXPECT_EQ(music->volume[1], 0.0f);
    EXPECT_FALSE(music->isPlaying());
    // No time: at once.
    music->play();
    // A zero duration sets the level at once, and dropping the target ends the fade with duration
    // 0.
    f.fadeTo(0.7f, 0.0f);
    EXPECT_EQ(music->volume[0], 0.7f);
    // Without a target the fade ends.
    f.setTarget(elSSP<elMusic>(), 3);
    EXPECT_EQ(f.duration, 0.0f);
}

TEST_F(audioManagerTest, UpdateHooksRunInOrderWithoutDuplicates) {
    gaAudioManager* audio = makeAudio();
    // The hook is a captureless lambda passed as a plain function pointer, so the call record has
    // to be static rather than captured.
    static std::vector<int> calls;
    calls.clear();
    auto hook = [](void* arg) { calls.push_back(*static_cast<int*>(arg)); };
    int one = 1, two = 2;
    audio->addUpdateHook(&one, hook);
    audio->addUpdateHook(&two, hook);
    // Adding the same argument and function again is ignored, and hooks run in the order added.
    audio->addUpdateHook(&one, hook);
    frame();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    audio->removeUpdateHook(&one, hook);
    frame();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST_F(audioManagerTest, ReleaseLevelAudioEmptiesTheJukebox) {
    gaAudioManager* audio = makeAudio();
    audio->playMusic("duo");
    audio->pause();
    // Releasing level audio while paused also drops the music, empties the jukebox and resets the
    // pause count.
    audio->releaseLevelAudio();
    EXPECT_FALSE(audio->music);
    EXPECT_TRUE(audio->jukebox.tracks.empty());
    EXPECT_EQ(audio->jukebox.position, 0u);
    EXPECT_FALSE(audio->jukebox.reshuffle);
    EXPECT_EQ(audio->pauseCount, 0);
}

TEST(jukeboxTest, OneTrackTwoTracksAndUnsafeNames) {
    memoryFileManager files;
    files.add("config/jukebox.luac", "one = { 'solo' }\nduo = { 'a', 'b' }\nbad = { '../x', '/abs', '\\\\x', 'c:d', 'ctl\\1', 'ok', 5 }\n");
    gaJukebox box;
    box.load("one");
    // A one-track playlist repeats its only track, and names get the music/ prefix.
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(box.nextTrack().c_str(), "music/solo");
    box.load("duo");
    elAudioName last = box.nextTrack();
    for (int i = 0; i < 1000; ++i) {
        elAudioName next = box.nextTrack();
        ASSERT_FALSE(next == last) << i;
        last = next;
    }
    box.load("bad");
    // Only ok survives: names with a parent step, a leading slash or backslash, a colon or a
    // control character are dropped, as is the number 5.
    ASSERT_EQ(box.tracks.size(), 1u);
    EXPECT_STREQ(box.tracks[0].c_str(), "music/ok");
    box.load("none");
    // An unknown playlist empties the list, and nextTrack then returns an invalid name.
    EXPECT_TRUE(box.tracks.empty());
    EXPECT_FALSE(box.nextTrack().isValid());
}

}  // namespace
