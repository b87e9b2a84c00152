// The built sample data holds what the lessons and the drag strip's introduction
// look for: the loose movie files beside the packs, found by the path the graphics
// device tests, and the voice-over lines at the paths the lesson pages and the
// loading screen play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/menus/loading/tutorialmanager.h"
#include "platform/host/audio/audioengine.h"
#include "platform/win/audio/audio.h"
#include "platform/win/audio/audiomanager.h"
#include "platform/win/core/filemanager.h"

namespace {

class lessonMedia : public ::testing::Test {
protected:
    void SetUp() override {
        const char* env = std::getenv("PELMAR_BINARY_DIR");
        std::filesystem::path build = env ? std::filesystem::path(env)
                                          : std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../../..";
        run = (build / "run").lexically_normal().string();
        if (!std::filesystem::exists(run + "/vfs.zip")) GTEST_SKIP() << "sample data not built";
        files = std::make_unique<wsFileManager>();
        files->setDataRoot(run);
        ASSERT_TRUE(files->mountPacks()) << files->getErrorText();
        host::AudioEngineConfig config;
        config.offline = true;
        config.deviceChannels = 2;
        config.deviceRate = 44100;
        host::setAudioEngineConfig(config);
        audio = std::make_unique<wsAudioManager>();
        ASSERT_TRUE(audio->initialise());
    }
    void TearDown() override {
        gaTutorialManager::destroy();
        audio.reset();
        files.reset();
    }

    // A loading sound is bound to its batch entry at once: a missing line fails there.
    bool lineFound(const std::string& path) {
        elSSP<elAudio> sound;
        audio->playLoadingSound(sound, elAudioName(path.c_str()), 0, 1.0f, 0.0f, nullptr, 8);
        const wsAudio* bound = static_cast<const wsAudio*>(sound.get());
        const bool found = bound && bound->resource && !bound->failed;
        if (sound) sound->stop();
        return found;
    }

    std::string run;
    std::unique_ptr<wsFileManager> files;
    std::unique_ptr<wsAudioManager> audio;
};

TEST_F(lessonMedia, TheSampleLessonsHaveTheirMovieFileAndVoiceOver) {
    for (const int32_t lesson : {kTutorialHub, kTutorialEvent}) {
        const std::string name = fileNameOfPath(gaTutorialManager::kMovies[lesson]);
        // The device's existence test: "raw:movies/<name>.bik" under the data root.
        EXPECT_TRUE(files->exists(("raw:movies/" + name + ".bik").c_str())) << name;

        gaTutorialManager* lessons = gaTutorialManager::instance();
        lessons->loadingVoice = 1;
        lessons->buildTutorialPages(lesson);
        const wsAudio* voice = static_cast<const wsAudio*>(lessons->voice.get());
        ASSERT_NE(nullptr, voice) << name;
        EXPECT_TRUE(voice->resource && !voice->failed) << lessons->voicePath;
        lessons->releasePages();
    }
    // A lesson the samples leave out has neither.
    const std::string other = fileNameOfPath(gaTutorialManager::kMovies[kTutorialRedStunt]);
    EXPECT_FALSE(files->exists(("raw:movies/" + other + ".bik").c_str()));
    EXPECT_FALSE(lineFound("VO/US/TUTORIAL/" + other + "/" + other));
}

TEST_F(lessonMedia, TheStoryMovieAndTheDragStripIntroductionOfEachDriverExist) {
    EXPECT_TRUE(files->exists("raw:movies/story_intro.bik"));
    const struct {
        const char* folder;
        const char* code;
    } kDrivers[] = {{"green", "GNCI"}, {"blue", "BNCI"}, {"yellow", "YNCI"}, {"red", "RNCI"}};
    for (const auto& driver : kDrivers) {
        const std::string name = std::string("VO") + driver.code + "TST";
        EXPECT_TRUE(lineFound("vo/US/load/" + std::string(driver.folder) + "/" + name + "/" + name)) << name;
    }
}

}  // namespace
