// The front end's load through its loader over the built sample data: the "fe" playlist
// streams on the platform's music object and its tone is in the offline render.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "game/audio/audiogame.h"
#include "game/audio/audiomanager.h"
#include "game/audio/subtitle.h"
#include "game/audio/voeventmanager.h"
#include "game/flow/loaders/loaderfe.h"
#include "platform/host/audio/audioengine.h"
#include "platform/win/audio/audiomanager.h"
#include "platform/win/core/filemanager.h"

namespace {

TEST(frontEndMusicTest, FrontEndLoadPlaysTheFrontEndTrack) {
    const char* env = std::getenv("PELMAR_BINARY_DIR");
    std::filesystem::path build = env ? std::filesystem::path(env)
                                      : std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../../..";
    const std::string run = (build / "run").lexically_normal().string();
    if (!std::filesystem::exists(run + "/vfs.zip") || !std::filesystem::exists(run + "/audio/music/fe_theme.ogg"))
        GTEST_SKIP() << "sample data not built";

    wsFileManager files;
    files.setDataRoot(run);
    ASSERT_TRUE(files.mountPacks()) << files.getErrorText();
    host::AudioEngineConfig config;
    config.offline = true;
    config.deviceChannels = 2;
    config.deviceRate = 44100;
    host::setAudioEngineConfig(config);
    auto engine = std::make_unique<wsAudioManager>();
    ASSERT_TRUE(engine->initialise());

    gaSubtitle::create();
    gaAudioManager* audio = gaAudioManager::create();
    gaVoEventManager* vo = gaVoEventManager::create();
    ASSERT_TRUE(audio->findSound(elAudioName("resultsPass")));

    gaLoaderFE loader;
    loader.load();
    EXPECT_EQ(audio->inLevel, 0);
    EXPECT_FALSE(vo->inLevel);
    EXPECT_TRUE(vo->events.count("VOGOS1"));
    ASSERT_TRUE(audio->music);
    EXPECT_STREQ(audio->currentTrack.c_str(), "music/fe_theme");

    // One second of frames; the fader brings the track in over a quarter second.
    std::vector<float> heard;
    for (int frame = 0; frame < 60; ++frame) {
        engine->update(1, 1.0f / 60.0f);
        audio->update();
        std::vector<float> out(735 * 2);
        ASSERT_EQ(engine->engine()->render(out.data(), 735), host::AudioResult::Ok);
        if (frame >= 30) heard.insert(heard.end(), out.begin(), out.end());
    }
    EXPECT_TRUE(audio->music->isPlaying());
    // The front-end theme is a 220 Hz tone: 440 zero crossings a second in the left
    // channel, well above silence.
    int crossings = 0;
    double energy = 0.0;
    for (size_t i = 2; i < heard.size(); i += 2) {
        if ((heard[i - 2] < 0.0f) != (heard[i] < 0.0f)) ++crossings;
        energy += heard[i] * heard[i];
    }
    const double seconds = static_cast<double>(heard.size() / 2) / 44100.0;
    EXPECT_NEAR(crossings / seconds, 440.0, 20.0);
    EXPECT_GT(std::sqrt(energy / (heard.size() / 2)), 0.05);

    loader.unload();
    EXPECT_FALSE(audio->music);
    gaVoEventManager::destroy();
    gaAudioManager::destroy();
    gaSubtitle::destroy();
    engine.reset();
}

}  // namespace
