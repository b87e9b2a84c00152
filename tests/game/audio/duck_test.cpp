// The sound front over the platform's audio manager: a hub line ducks the streamed
// music in the offline render, and the music comes back after the line.
#include <cmath>
#include <vector>

#include "game/audio/audiomanager.h"
#include "support/memoryfiles.h"
#include "tests/platform/win/audio/musicfixture.h"
#include "tools/wavebatch/wavebatchwriter.h"

namespace {

class duckTest : public MusicFixture {
protected:
    void SetUp() override {
        MusicFixture::SetUp();
        root.add("steady", toneOgg(44100, 2, 6.0f, 441.0f));
        // Scripts and wave batches come from memory; the tracks from the data root.
        scripts = std::make_unique<memoryFileManager>();
        scripts->add("config/jukebox.luac", "steady = { 'steady' }");
        // A silent half-second line, so that only the music is heard.
        scripts->add("audio/vo/audio.wavebatch",
                     writeWaveBatch({pcmEntry("line", std::vector<int16_t>(11025, 0), 1, 22050)}));
        audio = std::make_unique<gaAudioManager>(manager.get());
        audio->playMusic("steady");
        audio->applyVolumeSettings();
        ASSERT_TRUE(audio->music);
    }
    void TearDown() override {
        audio.reset();
        MusicFixture::TearDown();
        if (wsAudioBatchRegistry::exists()) {
            wsAudioBatchRegistry::instance().freeAll(true);
            wsAudioBatchRegistry::destroyInstance();
        }
        scripts.reset();
    }
    // Left-channel RMS of one frame's render after the frame's updates.
    float frameLevel() {
        update();
        audio->update();
        std::vector<float> out = render(735);
        double e = 0;
        for (size_t i = 0; i < out.size(); i += 2) e += out[i] * out[i];
        return static_cast<float>(std::sqrt(e / static_cast<double>(out.size() / 2)));
    }
    float levelAfter(int frames) {
        float l = 0.0f;
        for (int i = 0; i < frames; ++i) l = frameLevel();
        return l;
    }
    std::unique_ptr<memoryFileManager> scripts;
    std::unique_ptr<gaAudioManager> audio;
};

TEST_F(duckTest, HubLineDucksTheRenderedMusicAndItComesBack) {
    const float full = levelAfter(40);
    ASSERT_GT(full, 0.1f);
    elSSP<elAudio> line = audio->playHubLine(elAudioName("VO/line"), false);
    ASSERT_TRUE(line);
    const float ducked = levelAfter(20);
    EXPECT_NEAR(ducked / full, 0.25f, 0.02f);
    EXPECT_TRUE(line->isPlaying());
    // The line ends after half a second; the music returns over a quarter second.
    const float back = levelAfter(40);
    EXPECT_FALSE(audio->hubLine);
    EXPECT_NEAR(back / full, 1.0f, 0.02f);
}

TEST_F(duckTest, WithoutVoiceOverVolumeNothingIsDucked) {
    const float full = levelAfter(40);
    audio->voiceOverVolume = 0.0f;
    audio->playHubLine(elAudioName("VO/line"), false);
    EXPECT_NEAR(levelAfter(20) / full, 1.0f, 0.02f);
}

}  // namespace
