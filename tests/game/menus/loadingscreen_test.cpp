// The loading page: built once, scaled to the screen, its background and sprites
// by load kind and driver colour, the held seed's variant, the introduction, the
// movie names it accepts, the progress bar, and the render callback that moves the
// items onto the visuals and advances the loading sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/math/random.h"
#include "game/audio/audiomanager.h"
#include "game/base/loader.h"
#include "game/base/loadermanager.h"
#include "game/menus/loading/loadingscreen.h"
#include "game/menus/loading/tutorialmanager.h"
#include "game/save/progression.h"
#include "game/menus/loading/loadinganimation.h"
#include "game/menus/loading/loadsavescreen.h"
#include "support/fakegraphicsdevice.h"
#include "support/flowworld.h"
#include "tests/game/audio/recordingaudio.h"
#include "tools/stringtable/stringtablewriter.h"

namespace {

using Page = gaLoadingPage;

// Texture names are kept lower-cased.
std::string lower(std::string s) {
    // Each char goes through unsigned char before tolower, since a negative char value is not a
    // valid argument to it.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
using Drift = gaLoadSaveScreen::loadingAnimationDrift;

// Counts renderer starts, knows only textures listed as "set|name" keys and movies listed by name,
// and records every texture set that is unloaded.
class loadingDevice : public FakeGraphicsDevice {
public:
    using FakeGraphicsDevice::FakeGraphicsDevice;
    void startLoadingRenderer(asyncRenderCallback* callback) override {
        ++starts;
        // A start with a null callback counts as a start but does not leave the renderer running.
        running = callback != nullptr;
    }
    void stopLoadingRenderer() override { running = false; }
    bool isLoadingRendererRunning() override { return running; }
    bool findTexture(const elTextureResource& set, const char* name, float& w, float& h) override {
        const std::string key = std::string(set.c_str()) + "|" + name;
        if (!textures.count(key)) return false;
        // Every known texture measures 200x20, which the bar's scale checks depend on.
        w = 200.0f;
        h = 20.0f;
        return true;
    }
    bool movieFileExists(const elToken& token) override { return movies.count(token.c_str()) != 0; }
    void unloadTextureSet(const elTextureResource& set) override {
        released.push_back(set.c_str());
        // A set still shown by the page or the introduction stays loaded:
        // only a release after both are gone lets it go.
        if (watched && !watched->loadingPage && !gaTutorialManager::existing()) releasedAfterPage.insert(set.c_str());
    }

    int starts = 0;
    bool running = false;
    std::set<std::string> textures;
    std::set<std::string> movies;
    std::vector<std::string> released;
    std::set<std::string> releasedAfterPage;
    const gaLoadSaveScreen* watched = nullptr;
};

class LoadingScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The state manager is created first, because the owning load-save screen is one of its
        // states.
        states = gaStateManager::create();
        owner = static_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave));
        setup = gaEventSetup::create();
        game = world.initGame();
        gaSubtitle::create();
    }
    void TearDown() override {
        // Ends a page that a test left built, so its renderer and texture sets do not outlive the
        // fixture.
        if (owner->loadingPage) endLoadingScreen(*owner);
    }
    // Builds as a load of the given kind, colour and mode.
    Page& build(bool levelLoad, int32_t colour, int32_t mode) {
        setup->driverColour = colour;
        setup->mode = mode;
        buildLoadingScreen(*owner, levelLoad);
        return *owner->loadingPage;
    }
    elVisual2d* slot(Page& page, size_t s) { return page.slots[s].get(); }

    flowWorld world;
    loadingDevice device{1280.0f, 720.0f};
    recordingEngine audio;
    gaStateManager* states = nullptr;
    gaLoadSaveScreen* owner = nullptr;
    gaEventSetup* setup = nullptr;
    gaGame* game = nullptr;
};

TEST_F(LoadingScreen, ASecondBuildMakesNothingAndKeepsTheTimers) {
    Page& page = build(true, 0, 0);
    EXPECT_EQ(page.slots.size(), Page::kSlotCount);
    EXPECT_EQ(device.starts, 1);
    EXPECT_TRUE(owner->screenReady);
    // A build sets the expected load time to 45.
    EXPECT_FLOAT_EQ(loadExpected.load(), 45.0f);
    // The elapsed time is changed by hand, so the rebuild can show it leaves the timers alone.
    loadElapsed.store(5.0f);
    elVisual2d* background = slot(page, Page::kBackground);
    buildLoadingScreen(*owner, true);
    EXPECT_EQ(&page, owner->loadingPage.get());
    EXPECT_EQ(background, slot(*owner->loadingPage, Page::kBackground));
    EXPECT_FLOAT_EQ(loadElapsed.load(), 5.0f);
    EXPECT_EQ(device.starts, 1) << "the renderer runs: nothing to start";
    // Marking the renderer as stopped makes the next build start it once more.
    device.running = false;
    buildLoadingScreen(*owner, true);
    EXPECT_EQ(device.starts, 2) << "after a prompt the build starts it again";
    endLoadingScreen(*owner);
    EXPECT_FALSE(owner->loadingPage);
    EXPECT_FALSE(device.running);
    // Ending releases the shared "common/loading" set among others.
    EXPECT_NE(std::find(device.released.begin(), device.released.end(), "common/loading"), device.released.end());
}

TEST_F(LoadingScreen, ScalesFollowTheScreen) {
    const struct {
        float w, h, bx, by, text;
    } cases[] = {
        {1280, 720, 1, 1, 1}, {1920, 1080, 1.5f, 1.5f, 1}, {1280, 1024, 1.4222222f, 1.4222222f, 1},
        {480, 320, 0.44444445f, 0.44444445f, 0.7f},
    };
    for (const auto& c : cases) {
        device.width = c.w;
        device.height = c.h;
        const gaLoadingScales s = computeLoadingScales();
        EXPECT_NEAR(s.background.x, c.bx, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(s.background.y, c.by, 1e-4) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(s.text.x, c.text);
        EXPECT_FLOAT_EQ(s.text.y, c.text);
    }
}

TEST_F(LoadingScreen, BackgroundSpritesAndEmblemByLoadKindAndColour) {
    const struct {
        bool levelLoad;
        int32_t colour, mode;
        const char* folder;  // before the variant digit, or the whole set
        bool byDigit;
        bool emblemShown;
        int32_t emblemAnchor;
        float emblemX, emblemY;
    } cases[] = {
        {true, 1, 0, "common/loadingqel/driverBlue/", true, true, 0, 0, 0},
        {true, 0, 0, "common/loadingqel/driverGreen/", true, true, 2, 1280, 0},
        {true, 3, 0, "common/loadingqel/driverRed/", true, true, 6, 0, 720},
        {true, 7, 0, "common/loadingqel/driverGreen/", true, true, 0, 0, 0},
        {true, 2, 1, "common/loadintros/background/driverYellow", false, false, 0, 0, 0},
        {false, 2, -1, "common/loadingqel/fe/", true, true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The digit is predicted by stepping the held seed once, as the build does: n = (next word
        // & 1) + 1, so either 1 or 2.
        game->holdSeed(12345);
        const uint32_t n = (elRandom::step(game->randomWord) & 1u) + 1u;
        Page& page = build(c.levelLoad, c.colour, c.mode);
        elVisual2d* background = slot(page, Page::kBackground);
        const std::string set = background->textureSet.c_str();
        if (c.byDigit) {
            EXPECT_EQ(set, lower(c.folder + std::to_string(n))) << c.colour;
            EXPECT_STREQ(background->texture.c_str(), std::to_string(n).c_str());
            EXPECT_STREQ(slot(page, Page::kLoadingCircle)->textureSet.c_str(),
                         lower(std::string(c.folder) + "sprite").c_str());
        } else {
            EXPECT_EQ(set, lower(c.folder));
            EXPECT_STREQ(background->texture.c_str(), "bgimage");
        }
        elVisual2d* emblem = slot(page, Page::kEmblem);
        EXPECT_EQ(emblem->shown != 0, c.emblemShown) << c.colour << " " << c.mode;
        EXPECT_EQ(emblem->anchor, c.emblemAnchor) << c.colour;
        EXPECT_FLOAT_EQ(emblem->position.x, c.emblemX);
        EXPECT_FLOAT_EQ(emblem->position.y, c.emblemY);
        // The loading circle sits at (1152, 604.8), that is 0.9 and 0.84 of the 1280x720 screen.
        EXPECT_FLOAT_EQ(slot(page, Page::kLoadingCircle)->position.x, 0.9f * 1280.0f);
        EXPECT_FLOAT_EQ(slot(page, Page::kLoadingCircle)->position.y, 0.84f * 720.0f);
        endLoadingScreen(*owner);
    }
}

TEST_F(LoadingScreen, EndingReleasesThePagesOwnSetsOnceNothingShowsThem) {
    setup->event.eventName = elName("tst_dragrace");
    device.textures.insert("common/loadintros/tst|image1a");
    device.movies.insert("intro");
    // With watched set, the device sorts releases into those made after the page and introduction
    // are gone.
    device.watched = owner;
    const struct {
        bool levelLoad;
        int32_t colour, mode;
        const char* movie;
        std::vector<std::string> sets;  // "<n>" stands for the variant digit
    } cases[] = {
        {true, 0, 0, "", {"common/loadingqel/drivergreen/<n>", "common/loadingqel/drivergreen/sprite"}},
        {false, 2, -1, "intro", {"common/loadingqel/fe/<n>", "common/loadingqel/fe/sprite", "movies/intro"}},
        {true, 2, 1, "", {"common/loadintros/background/driveryellow", "common/loadintros/tst"}},
    };
    for (const auto& c : cases) {
        owner->setStoryVideo(c.movie);
        game->holdSeed(4242);
        const std::string n = std::to_string((elRandom::step(game->randomWord) & 1u) + 1u);
        build(c.levelLoad, c.colour, c.mode);
        // Cleared after the build, so only releases made while ending are compared.
        device.releasedAfterPage.clear();
        endLoadingScreen(*owner);
        std::set<std::string> expected{"common/loading"};
        for (std::string set : c.sets) {
            if (const size_t at = set.find("<n>"); at != std::string::npos) set.replace(at, 3, n);
            expected.insert(set);
        }
        // "common/loading" is added to both sides, so the check does not depend on when that
        // shared set is released.
        device.releasedAfterPage.insert("common/loading");
        EXPECT_EQ(device.releasedAfterPage, expected) << c.colour << " " << c.mode;
        device.releasedAfterPage.clear();
    }
    // Loads in a row show both variants in turn; each one goes with its page.
    std::set<std::string> shown;
    // With no held seed reset between builds, the seed steps on each one, so four builds show both
    // variant digits.
    for (int i = 0; i < 4; ++i) {
        shown.insert(build(true, 1, 0).slots[Page::kBackground]->textureSet.c_str());
        endLoadingScreen(*owner);
    }
    EXPECT_EQ(shown.size(), 2u);
    for (const std::string& set : shown) EXPECT_EQ(device.releasedAfterPage.count(set), 1u) << set;
}

// The page's first frame already carries the loading caption at full
// strength: a load that ends within the caption's half-second fade would
// otherwise be shown without one. A save then fades it out for the saving
// caption.
TEST_F(LoadingScreen, TheLoadingCaptionStandsFromThePagesFirstFrame) {
    // Both saving flags are cleared, so the first render sees a load with no save in progress.
    savingInProgress.store(0);
    savingTextHold.store(0.0f);
    for (const bool levelLoad : {true, false}) {
        Page& page = build(levelLoad, 0, 0);
        const gaLoadingItem& loading = page.items[Drift::kLoadingText];
        EXPECT_EQ(loading.visible, 1) << levelLoad;
        EXPECT_FLOAT_EQ(loading.alpha, 1.0f) << levelLoad;
        EXPECT_TRUE(slot(page, Page::kLoadingCaption)->shown) << levelLoad;
        EXPECT_FLOAT_EQ(slot(page, Page::kLoadingCaption)->colour.w, 1.0f) << levelLoad;
        EXPECT_EQ(page.items[Drift::kSavingText].visible, 0) << levelLoad;
        // One render step at 1/60 s keeps the caption level at full strength while no save runs.
        owner->drift->render(1, 1.0f / 60.0f);
        EXPECT_FLOAT_EQ(loadingTextLevel.load(), 1.0f) << levelLoad;
        savingInProgress.store(1);
        owner->drift->render(1, 1.0f / 60.0f);
        EXPECT_LT(loadingTextLevel.load(), 1.0f) << "a save fades the loading caption out";
        savingInProgress.store(0);
        savingTextHold.store(0.0f);
        endLoadingScreen(*owner);
    }
}

TEST_F(LoadingScreen, TheHeldSeedStepsOncePerBuild) {
    game->holdSeed(777);
    // Each build steps randomWord once; the test steps its own copy alongside to predict the
    // value.
    uint32_t word = game->randomWord;
    for (int i = 0; i < 4; ++i) {
        word = elRandom::step(word);
        Page& page = build(true, 1, 0);
        EXPECT_EQ(game->randomWord, word);
        // The background texture is the variant digit, (word & 1) + 1.
        EXPECT_STREQ(slot(page, Page::kBackground)->texture.c_str(), std::to_string((word & 1u) + 1u).c_str());
        endLoadingScreen(*owner);
    }
}

TEST_F(LoadingScreen, AnEventIntroSpeaksAndSlidesItsPictures) {
    setup->event.eventName = elName("tst_dragrace");
    device.textures.insert("common/loadintros/tst|image1a");
    build(true, 2, 1);
    // With colour 2, the voice line's path carries a colour part and a driver code; the final 8 is
    // part of the logged call.
    EXPECT_TRUE(audio.logged("playLoadingSound vo/us/load/yellow/voyncitst/voyncitst 8")) << ::testing::PrintToString(audio.log);
    gaTutorialManager* tutorials = gaTutorialManager::existing();
    ASSERT_TRUE(tutorials);
    ASSERT_EQ(tutorials->images.size(), 3u);
    // The three pictures of the event's sheet appear at 1, 3 and 5 seconds, named image1a to
    // image3a.
    const float delays[3] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(tutorials->images[i].delay, delays[i]);
        EXPECT_EQ(tutorials->images[i].sheet, "common/loadintros/tst");
        EXPECT_EQ(tutorials->images[i].image, "image" + std::to_string(i + 1) + "a");
    }
    EXPECT_EQ(owner->loadingPage->introVariant, 0);
    endLoadingScreen(*owner);
    // Ending the page also ends the introduction's tutorial manager.
    EXPECT_FALSE(gaTutorialManager::existing());

    // A colour outside 0..3: no driver code, no colour folder.
    build(true, 9, 1);
    EXPECT_TRUE(audio.logged("playLoadingSound vo/us/load/votst/votst 8"));
    endLoadingScreen(*owner);
}

// Reads a whole file as raw bytes; a missing file yields an empty string.
std::string readSource(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lessons (by their movies' names) and the events' spoken introductions (by
// the name the page gives them, for every event of the sample career and every
// driver it may be played with) each have a subtitle script in the sample
// strings: a key the table lacks shows the placeholder script ("Subtitles LOC
// look-up has not been found", then two more lines) under the pictures.
TEST_F(LoadingScreen, EveryLessonAndEveryIntroductionHasItsSubtitleScript) {
    // The source root comes from this environment variable, and the test cannot run without it.
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    stringTable table;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(root) / "data" / "strings")) {
        if (entry.path().extension() != ".txt") continue;
        std::string error;
        ASSERT_TRUE(parseStringSource(readSource(entry.path()), entry.path().filename().string(), table, error)) << error;
    }
    std::map<std::string, std::string> scripts;
    // Only the gb text of each entry is kept as its script.
    for (const stringTableEntry& entry : table.entries)
        if (entry.texts.count("gb")) scripts[entry.key] = entry.texts.at("gb");

    std::map<std::string, std::string> wanted;  // key -> who asks for it
    // Each lesson's key is the file name of its movie path.
    for (int32_t i = 0; i < kTutorialCount; ++i)
        wanted[fileNameOfPath(gaTutorialManager::kMovies[i])] = std::string("lesson ") + gaTutorialManager::kMovies[i];
    // The career is loaded from the source tree's progression file, placed under the path the
    // career reads.
    world.files.add("config/progression.luac", readSource(std::filesystem::path(root) / "data" / "config" / "progression.lua"));
    gaProgression* career = gaProgression::create();
    career->load();
    ASSERT_FALSE(career->groups.empty());
    for (const gaProgression::Group& group : career->groups)
        for (const gaEventInfo& event : group.events)
            for (int32_t driver = -1; driver < 4; ++driver) {
                // An event of a colour's group takes that driver; the others keep the player's.
                setup->driverColour = driver;
                ASSERT_TRUE(career->selectEvent(event.eventName, false, false)) << event.eventName.c_str();
                wanted[loadingIntroName()] = std::string("introduction of ") + event.eventName.c_str();
            }
    // More than 100 distinct keys ensures the data really was loaded rather than yielding a
    // near-empty set.
    EXPECT_GT(wanted.size(), 100u);

    gaSubtitle* subtitle = gaSubtitle::instance();
    for (const auto& [key, who] : wanted) {
        const auto found = scripts.find(key);
        if (found == scripts.end()) {
            ADD_FAILURE() << who << ": no script \"" << key << "\"";
            continue;
        }
        subtitle->clear();
        subtitle->loadScript(found->second.c_str(), found->second.size());
        // A script that loads must give at least two lines, each longer than one character.
        EXPECT_GE(subtitle->lines.size(), 2u) << key << ": " << found->second;
        for (const gaSubtitle::Line& line : subtitle->lines) EXPECT_GT(std::string(line.text).size(), 1u) << key;
    }
    subtitle->clear();
}

TEST_F(LoadingScreen, NamesFromDataMustBePlainNames) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"intro_1-a", true}, {"", false},     {"../x", false},  {"a/b", false},   {"a\\b", false},
                 {"raw:x", false},    {"hst:x", false}, {"a.b", false},   {"..", false},    {"x y", false}};
    // Of these cases, only the one made of letters, digits, underscore and hyphen passes; an empty
    // name, slashes, backslashes, dots, prefixes with a colon and spaces all fail.
    for (const auto& c : cases) EXPECT_EQ(isSafeDataName(c.name), c.ok) << c.name;

    setup->event.eventName = elName("../up_the_tree");
    // An event name containing ../ is not used to build the introduction, so no sound plays and no
    // tutorial manager is made.
    build(true, 1, 1);
    EXPECT_TRUE(audio.log.empty()) << "the introduction is left out";
    EXPECT_FALSE(gaTutorialManager::existing());
    endLoadingScreen(*owner);
}

TEST_F(LoadingScreen, AMovieThatCannotPlayEndsLikeTheConfirmPress) {
    device.movies.insert("intro");
    for (const char* name : {"../intro", "raw:intro", "intro"}) {
        owner->setStoryVideo(name);
        Page& page = build(true, 1, 0);
        const bool accepted = std::string(name) == "intro";
        // Only the plain name gets a movie slot; the two rejected names leave it null.
        EXPECT_EQ(slot(page, Page::kMovie) != nullptr, accepted) << name;
        if (accepted) {
            EXPECT_STREQ(slot(page, Page::kMovie)->textureSet.c_str(), "movies/intro");
            EXPECT_EQ(page.items[Drift::kPromptPart0].visible, 1);
            EXPECT_EQ(page.items[Drift::kAfterPrompt].visible, 0);
            // After one render, the page is as a confirm press leaves it: the prompt parts are
            // hidden, the after-prompt item and emblem are shown, and the movie is hidden.
            owner->drift->render(1, 1.0f / 60.0f);
            for (size_t r = Drift::kPromptPart0; r <= Drift::kPromptPart3; ++r) EXPECT_EQ(page.items[r].visible, 0);
            EXPECT_EQ(page.items[Drift::kAfterPrompt].visible, 1);
            EXPECT_EQ(slot(page, Page::kEmblem)->shown, 1) << "the item hook shows the emblem again";
            EXPECT_EQ(slot(page, Page::kMovie)->shown, 0);
        }
        endLoadingScreen(*owner);
        // The acknowledgement is reset so the next build's prompt starts unanswered.
        owner->drift->promptAcknowledged.store(0);
    }
}

TEST_F(LoadingScreen, TheBarFollowsTheRunningLoader) {
    gaLoaderManager* loaders = gaLoaderManager::create();
    device.textures.insert("common/loadingqel/driverblue/sprite|loading_bar");
    device.textures.insert("common/loadingqel/driverblue/sprite|loading_bar_fill");
    // Loader mode 1 selects loader 1, which drives the bar.
    owner->loaderMode = 1;
    gaLoader* loader = loaders->getLoader(1);
    ASSERT_TRUE(loader);
    loader->beginSteps(8);
    // One of eight steps is already done before the build, yet the fill still starts empty.
    loader->stepDone();
    Page& page = build(true, 1, 0);
    ASSERT_TRUE(page.barTrack && page.barFill);
    EXPECT_FLOAT_EQ(page.barFill->scale.x, 0.0f) << "empty at each build";
    // The track spans 0.8 of the width: 0.8 × 1280 / 200 (the texture's width) = 5.12.
    EXPECT_FLOAT_EQ(page.barTrack->scale.x, 0.8f * 1280.0f / 200.0f);
    // The fill starts at 128, that is 0.1 × 1280, so the 1024-wide bar is centred.
    EXPECT_FLOAT_EQ(page.barFill->position.x, 128.0f);
    // Along the bottom edge, below the captions.
    EXPECT_FLOAT_EQ(page.barFill->position.y, 0.98f * 720.0f);
    loader->beginSteps(8);
    for (int k = 1; k <= 8; ++k) {
        loader->stepDone();
        owner->drift->render(1, 1.0f / 60.0f);
        // After k of 8 steps and a render, the fill is k/8 of the track's scale; at k = 4 that is
        // 2.56.
        EXPECT_FLOAT_EQ(page.barFill->scale.x, 0.8f * 1280.0f / 200.0f * float(k) / 8.0f) << k;
    }
    endLoadingScreen(*owner);

    // Mode 5 has no loader, so neither bar item is made.
    owner->loaderMode = 5;  // no loader: no bar
    Page& plain = build(true, 1, 0);
    EXPECT_FALSE(plain.barTrack);
    EXPECT_FALSE(plain.barFill);
}

TEST_F(LoadingScreen, TheCallbackAdvancesTheLoadingSoundsBySteps) {
    build(true, 1, 0);
    owner->drift->render(3, 0.02f);
    owner->drift->render(1, 0.02f);
    // The seconds advanced are steps × step time: 3 × 0.02 + 1 × 0.02 = 0.08.
    EXPECT_NEAR(audio.loadingSeconds, 0.08f, 1e-6);
}

}  // namespace

namespace {

// The level's sounds and voice lines hook into the game's audio update and copy
// the game's counted views; a load that is building those views blocks the game
// thread meanwhile. The loading screen's pass keeps the music going without them,
// so nothing but the game thread ever changes a view's count.
TEST_F(LoadingScreen, WhileTheGameThreadIsBlockedTheLoadingPassLeavesTheAudioHooksAlone) {
    gaAudioManager* gameAudio = gaAudioManager::create();
    // The lambda captures nothing, so it can convert to the hook's function pointer; the counter
    // it bumps is therefore static and reset here.
    static int hookCalls = 0;
    hookCalls = 0;
    int argument = 0;
    const gaAudioManager::UpdateHook hook = [](void*) { ++hookCalls; };
    gameAudio->addUpdateHook(&argument, hook);
    build(true, 1, 0);

    // Between beginBlocking and endBlocking, the render plays the part of the loading pass while
    // the game thread is held.
    owner->drift->beginBlocking();
    const uint32_t before = gameAudio->updates;
    owner->drift->render(1, 1.0f / 60.0f);
    owner->drift->render(1, 1.0f / 60.0f);
    owner->drift->endBlocking();
    // Each blocked render still runs one audio manager update, two in all.
    EXPECT_EQ(gameAudio->updates, before + 2) << "the music and faders still run on the loading thread";
    EXPECT_EQ(hookCalls, 0);

    // The game's own update, back on the game thread, runs them.
    gameAudio->update();
    // The game's own update runs the hook once.
    EXPECT_EQ(hookCalls, 1);
    // The hook is removed with the same argument and function it was added with.
    gameAudio->removeUpdateHook(&argument, hook);
}

}  // namespace
