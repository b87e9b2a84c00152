// Scene variables, the "_alt" lighting and lighting zones.
#include "levelfixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

using SceneVars = LevelWorld;

const char* kSceneVarsTrackScript = "graphics/tracks/tst/tst_e1";

TEST_F(SceneVars, DefaultsWithoutAScript) {
    gaLevelEnvironment* env = make();
    EXPECT_FLOAT_EQ(env->fogNear, 1000.0f);
    EXPECT_EQ(env->stencilAlphaThreshold, 128);
    EXPECT_FALSE(env->postSettings.written);
    EXPECT_EQ(env->killHeight, -214748640.0f);
    // The sun direction is normalised at construction.
    EXPECT_NEAR(env->sunDir.length(), 1.0f, 1e-6f);
}

TEST_F(SceneVars, ValuesFromBothTables) {
    script(kSceneVarsTrackScript,
           "sceneVars = { sunDir = {0, -1, 0}, sunFlare = true, ambient = {255, 0, 51}, fog = {0, 0, 255, 51},"
           " fogNear = 10, fogFar = 20 }\n"
           "sceneVarsExtension = { farClip = 800, skyScale = 2, dirt1 = {0.0, 20.0}, dirt2 = {5.0, 0.0},"
           " stencilAlphaThreshold = 200.9, flareMode = 3.7, lensFlareScript = 'config/otherflare',"
           " finalTone = {1, 2, 3} }\n");
    gaLevelEnvironment* env = make();
    EXPECT_EQ(env->sunDir, elVec3(0, -1, 0));
    EXPECT_EQ(env->sunFlare, 1);
    EXPECT_FLOAT_EQ(env->ambient.x, 1.0f);
    EXPECT_FLOAT_EQ(env->ambient.z, 0.2f);
    EXPECT_FLOAT_EQ(env->ambient.w, 1.0f);
    EXPECT_FLOAT_EQ(env->fogColour.w, 0.2f);
    EXPECT_FLOAT_EQ(env->fogNear, 10.0f);
    EXPECT_FLOAT_EQ(env->farClip, 800.0f);
    EXPECT_FLOAT_EQ(env->dirt[1].x, 0.001f);
    EXPECT_FLOAT_EQ(env->dirt[1].y, 0.05f);
    EXPECT_FLOAT_EQ(env->dirt[2].x, 5.0f);
    EXPECT_FLOAT_EQ(env->dirt[2].y, 0.0f);
    EXPECT_FLOAT_EQ(env->dirt[3].x, 10.0f);
    EXPECT_EQ(env->stencilAlphaThreshold, 200);
    EXPECT_EQ(env->flareMode, 3);
    EXPECT_EQ(env->lensFlareScript, "config/otherflare");
    EXPECT_TRUE(env->postSettings.hasFinalTone);
    EXPECT_FLOAT_EQ(env->postSettings.finalTone.w, 1.0f);
}

// Every sample track: the hub's (the driver bays' too) and each career event's
// level ("art") and layout ("design"), read from the career file so that an
// event added later is checked too.
struct SampleTrack {
    std::string level;
    std::string track;
};

// `events` counts the events read, `designs` the designs the file names: an
// event written another way is not skipped unseen.
std::vector<SampleTrack> sampleTracks(const std::string& source, size_t& events, size_t& designs)
{
    // The hub, and the hub as a driver bay loads it: its last stage on the
    // track of the bay's driver colour.
    std::vector<SampleTrack> out{{"hub_s1", "hub"},          {"hub_s6", "hub_green"}, {"hub_s6", "hub_blue"},
                                 {"hub_s6", "hub_yellow"}, {"hub_s6", "hub_red"}};
    std::ifstream in(source + "/data/config/progression.lua");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex design(R"re(\bdesign\s*=)re");
    designs = size_t(std::distance(std::sregex_iterator(text.begin(), text.end(), design), std::sregex_iterator()));
    events = 0;
    // Each event names its art before its design.
    static const std::regex pair(R"re(\bart\s*=\s*"([^"]+)"[^}]*?\bdesign\s*=\s*"([^"]+)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pair); it != std::sregex_iterator(); ++it) {
        ++events;
        const SampleTrack t{(*it)[1].str(), (*it)[2].str()};
        if (std::none_of(out.begin(), out.end(),
                         [&](const SampleTrack& o) { return o.level == t.level && o.track == t.track; }))
            out.push_back(t);
    }
    return out;
}

// Every sample track carries its own scene variables: lit by the built-in
// defaults (ambient and diffuse both near 0.9) ground the sun faces takes more
// than 1.5 times its colour and the race washes out to white. With its own, no
// channel of ambient + diffuse x the sun's angle on level ground goes past 1.1
// nor falls to a dim 0.8. The script is installed under the name the loader
// looks for (the level's three-letter folder, then the track), so a track
// without one, or with one the loader would not find, keeps the defaults and
// fails.
TEST_F(SceneVars, EverySampleTrackIsLitWithoutWashingOut) {
    const char* source = std::getenv("PELMAR_SOURCE_DIR");
    ASSERT_TRUE(source);
    size_t events = 0, designs = 0;
    const std::vector<SampleTrack> tracks = sampleTracks(source, events, designs);
    EXPECT_EQ(events, designs) << "every event of the career file is read";
    // The hub, the loop, the drag strip and the special events' levels at least.
    ASSERT_GE(tracks.size(), 10u);
    for (const SampleTrack& t : tracks) {
        const std::string file = "graphics/tracks/" + t.level.substr(0, 3) + "/" + t.track;
        SCOPED_TRACE(t.level + " " + file);
        std::ifstream in(std::string(source) + "/data/" + file + ".lua");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(text.empty()) << "the track has no scene-variable script";
        if (!text.empty())
            script(file, text);
        setup->levelName = elName(t.level.c_str());
        setup->trackName = elName(t.track.c_str());
        gaLevelEnvironment* env = make();
        const float facing = std::max(0.0f, -env->sunDir.y / env->sunDir.length());
        EXPECT_GT(facing, 0.5f) << "the sun stands well above the ground";
        const float lit[3] = {env->ambient.x + env->diffuse.x * facing, env->ambient.y + env->diffuse.y * facing,
                              env->ambient.z + env->diffuse.z * facing};
        for (float channel : lit) {
            EXPECT_GT(channel, 0.8f);
            EXPECT_LE(channel, 1.1f);
        }
        // The sky keeps its size (an extension table that leaves skyScale out
        // reads it as 0 and hides the sky), and the fog stays behind the road.
        EXPECT_FLOAT_EQ(env->skyScale, 1.0f);
        EXPECT_GT(env->fogNear, 100.0f);
        EXPECT_GT(env->fogFar, env->fogNear);
        gaLevelEnvironment::destroy();
    }
}

// Integer keys saturate to the int32 range (NaN gives 0) before the low
// eight bits of the stencil threshold are kept.
TEST_F(SceneVars, IntegerKeysSaturate) {
    const struct {
        const char* value;
        int32_t flareMode;
        int32_t stencil;
    } cases[] = {
        {"300", 300, 44},          {"200.9", 200, 200},         {"-1", -1, 255},
        {"1e12", 2147483647, 255}, {"-1e12", -2147483647 - 1, 0}, {"0/0", 0, 0},
    };
    for (const auto& c : cases) {
        script(kSceneVarsTrackScript, std::string("sceneVarsExtension = { stencilAlphaThreshold = ") + c.value +
                                 ", flareMode = " + c.value + " }");
        gaLevelEnvironment* env = make();
        EXPECT_EQ(env->flareMode, c.flareMode) << c.value;
        EXPECT_EQ(env->stencilAlphaThreshold, c.stencil) << c.value;
        gaLevelEnvironment::destroy();
    }
}

TEST_F(SceneVars, MissingColourKeysKeepTheDefaults) {
    script(kSceneVarsTrackScript, "sceneVars = { fogNear = 5 }\nsceneVarsExtension = { farClip = 9 }");
    gaLevelEnvironment* env = make();
    EXPECT_FLOAT_EQ(env->ambient.x, 0.88f);
    EXPECT_EQ(env->sunDir, elVec3(1.0f, -1.35f, 0.0f) * (1.0f / elVec3(1.0f, -1.35f, 0.0f).length()));
    EXPECT_FLOAT_EQ(env->shadowColour.w, 0.8f);
    EXPECT_FLOAT_EQ(env->hazeScale[2].x, 1600.0f);
    // A missing number of a present table reads 0.
    EXPECT_FLOAT_EQ(env->fogFar, 0.0f);
}

// Velocity blur stays off in event mode for the crash-course and juggernaut
// events whatever the script says; in the hub it follows the script.
TEST_F(SceneVars, VelocityBlurRules) {
    script(kSceneVarsTrackScript, "sceneVarsExtension = { velocityBlur = true }");
    const struct {
        int32_t mode;
        int32_t eventType;
        bool blur;
    } cases[] = {{1, 7, false}, {1, 28, false}, {1, 3, true}, {0, 7, true}, {0, 28, true}};
    for (const auto& c : cases) {
        setup->mode = c.mode;
        setup->event.goals[0].type = c.eventType;
        gaLevelEnvironment* env = make();
        EXPECT_EQ(env->postSettings.velocityBlur, c.blur) << c.mode << " " << c.eventType;
        gaLevelEnvironment::destroy();
    }
}

TEST_F(SceneVars, ZoneWithAZeroAxisHasValidPlanes) {
    gaLevelEnvironment* env = make();
    env->addLightingZone(elMatrix43(elVec3(4, 0, 0), elVec3(0, 2, 0), elVec3(0, 0, 0), elVec3(10, 0, 0)));
    const gaLightingZone& z = env->lightingZones.back();
    EXPECT_EQ(elVec3(z.planes[4].x, z.planes[4].y, z.planes[4].z), elVec3(0, 0, 1));
    EXPECT_EQ(elVec3(z.planes[5].x, z.planes[5].y, z.planes[5].z), elVec3(0, 0, -1));
    EXPECT_TRUE(z.contains(elVec3(11, 0.5f, 0)));
    EXPECT_FALSE(z.contains(elVec3(12.5f, 0, 0)));
    EXPECT_FALSE(z.contains(elVec3(10, 0, 0.1f)));
}

// Entering a zone blends to the alternative lighting in about three seconds.
TEST_F(SceneVars, ZoneBlendTakesAboutThreeSeconds) {
    views(1);
    script(kSceneVarsTrackScript, "sceneVars = { ambient = {0, 0, 0}, fogNear = 100, fogFar = 200 }");
    script(std::string(kSceneVarsTrackScript) + "_alt",
           "sceneVars = { ambient = {255, 255, 255}, fogNear = 300, fogFar = 400, sunDir = {0, 1, 0} }");
    gaLevelEnvironment* env = make();
    ASSERT_EQ(env->altAvailable, 1);
    // Without an extension table the alternative shadows are white.
    EXPECT_FLOAT_EQ(env->altShadowColour.x, 1.0f);
    env->addLightingZone(elMatrix43(elVec3(10, 0, 0), elVec3(0, 10, 0), elVec3(0, 0, 10), elVec3(0, 0, 0)));
    gaGame::instance()->getView(0)->camera.transform.row[3] = elVec3(1, 1, 1);
    stepTimeScaled = 0.1f;
    for (int i = 0; i < 30; ++i) env->updateLightingBlend(false);
    EXPECT_LT(env->zoneBlend, 1.0f);
    EXPECT_GT(env->zoneBlend, 0.98f);
    env->updateLightingBlend(false);
    EXPECT_FLOAT_EQ(env->zoneBlend, 1.0f);
    EXPECT_FLOAT_EQ(env->fogNear, 300.0f);
    EXPECT_FLOAT_EQ(env->ambient.x, 1.0f);
    EXPECT_FLOAT_EQ(env->zoneBlendApplied, 1.0f);
    // Leaving the zone and resetting snaps back at once.
    gaGame::instance()->getView(0)->camera.transform.row[3] = elVec3(50, 1, 1);
    env->resetForRace();
    EXPECT_FLOAT_EQ(env->zoneBlend, 0.0f);
    EXPECT_FLOAT_EQ(env->fogNear, 100.0f);
}

TEST_F(SceneVars, WithoutZonesTheLightingNeverChanges) {
    views(1);
    script(kSceneVarsTrackScript, "sceneVars = { fogNear = 100, fogFar = 200 }");
    script(std::string(kSceneVarsTrackScript) + "_alt", "sceneVars = { fogNear = 300, fogFar = 400 }");
    gaLevelEnvironment* env = make();
    for (int i = 0; i < 100; ++i) env->updateLightingBlend(false);
    EXPECT_FLOAT_EQ(env->fogNear, 100.0f);
}

}  // namespace
