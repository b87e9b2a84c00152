// Lights and fog pushed into the views, the lens flare, haze and sky.
#include "levelfixture.h"

#include "engine/visual/visual3d.h"
#include "engine/visual/visualkinds.h"

namespace {

using Lighting = LevelWorld;

// The scene-variable script path for the fixture's tst_e1 level and track.
const char* kTrackScript = "graphics/tracks/tst/tst_e1";

// Compares each channel with EXPECT_FLOAT_EQ, so a mismatched channel fails on its own line.
void expectColour(const elColour& c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

// sunDir {3, -4, 0} has length 5, so it normalises to (0.6, -0.8, 0). Colour bytes map 255 to 1
// and 51 to 0.2.
TEST_F(Lighting, FourLightsFromTheSun) {
    views(2);
    script(kTrackScript,
           "sceneVars = { sunDir = {3, -4, 0}, ambient = {255, 255, 255}, diffuse = {255, 0, 0},"
           " specular = {0, 255, 0, 51}, fog = {0, 0, 255}, fogNear = 10, fogFar = 20 }");
    gaLevelEnvironment* env = make();
    env->applyViewLighting();
    for (int32_t i = 0; i < 2; ++i) {
        gaView* v = gaGame::instance()->getView(i).get();
        ASSERT_NE(v, nullptr);
        const elVec3 sun(0.6f, -0.8f, 0.0f);
        const struct {
            elVec3 direction;
            float scale;
        } lights[4] = {{sun, 1.0f}, {{-0.6f, -0.8f, 0.0f}, 0.15f}, {{0.0f, -0.8f, 0.6f}, 0.15f}, {sun, 0.0f}};
        for (int l = 0; l < 4; ++l) {
            SCOPED_TRACE(l);
            EXPECT_NEAR(v->lights[l].direction.x, lights[l].direction.x, 1e-6f);
            EXPECT_NEAR(v->lights[l].direction.y, lights[l].direction.y, 1e-6f);
            EXPECT_NEAR(v->lights[l].direction.z, lights[l].direction.z, 1e-6f);
            const float s = lights[l].scale;
            // Every channel, alpha included, is the light's scale times the script colour; e.g.
            // light 1 diffuse is (0.15, 0, 0, 0.15).
            expectColour(v->lights[l].ambient, s, s, s, s);
            expectColour(v->lights[l].diffuse, s, 0, 0, s);
            // The specular alpha is 1 while the lights are pushed.
            expectColour(v->lights[l].specular, 0, s, 0, s);
        }
        EXPECT_TRUE(v->fog.enabled);
        EXPECT_FLOAT_EQ(v->fog.start, 10.0f);
        EXPECT_FLOAT_EQ(v->fog.third, 100.0f);
        EXPECT_TRUE(v->flags & gaView::kFlagFog);
    }
    // The stored specular keeps the script alpha 51/255 = 0.2; only the pushed copies use 1.
    EXPECT_FLOAT_EQ(env->specular.w, 0.2f);
    // Turning fog off and pushing again must clear the view's fog flag.
    env->fogEnabled = 0;
    env->applyViewLighting();
    EXPECT_FALSE(gaGame::instance()->getView(0)->flags & gaView::kFlagFog);
}

// As the expected table shows, flare types map 0 to 4, 2 to 5 and 7 to 1, and a missing type maps
// to 4.
TEST_F(Lighting, FlareElementsByTypeAndTheirRelease) {
    views(1);
    script(kTrackScript, "sceneVars = { sunFlare = true, sunFlarePos = {0, 100, 0} }\n"
                         "sceneVarsExtension = { preScale = 3, lensFlareScript = '' }");
    script("config/sunflare",
           "hd = { {type = 0, dir = 'flare/a', tex = 'a', scale = 2, colour = {255, 255, 255, 128}},"
           " {type = 2, dir = 'flare/b', tex = 'b', sdir = 'flare/c', stex = 'c', colour = {255, 0, 0, 255}},"
           " {type = 7, dir = 'flare/d', tex = 'd', colour = {0, 255, 0, 255}},"
           " {dir = 'flare/e', tex = 'e', colour = {0, 0, 255, 102}} }");
    gaLevelEnvironment* env = make();
    env->applyViewLighting();
    ASSERT_EQ(env->flareElements.size(), 4u);
    const struct {
        int32_t type;
        float alpha;
    } expected[] = {{4, 1.0f}, {5, 0.2f}, {1, 0.2f}, {4, 0.4f}};
    // Starts at 1 because element 0 takes the pre colour and scale and is checked separately
    // below.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(glowElementType(*env->flareElements[i]), expected[i].type) << i;
        EXPECT_FLOAT_EQ(env->flareElements[i]->colour[3], expected[i].alpha) << i;
    }
    // The first element takes the pre colour and scale.
    EXPECT_FLOAT_EQ(env->flareElements[0]->colour[0], 0.4f);
    EXPECT_FLOAT_EQ(env->flareElements[0]->size1, 3.0f);
    // The second texture directory of the type-2 element lands in names[2].
    EXPECT_STREQ(env->flareElements[1]->names[2].c_str(), "flare/c");
    EXPECT_TRUE(env->flarePostEffect.enabled);
    EXPECT_TRUE(gaGame::instance()->getView(0)->hasVisual(env->flareElements[0].get()));

    // Kept so the test can check that switching sunFlare off both clears the elements and removes
    // them from the view.
    elVisualGlow* first = env->flareElements[0].get();
    env->sunFlare = 0;
    env->applyViewLighting();
    EXPECT_TRUE(env->flareElements.empty());
    EXPECT_FALSE(gaGame::instance()->getView(0)->hasVisual(first));
}

// A parent-directory name, two prefixed names and an absolute name all leave the flare empty, even
// though a script does exist at "../evil".
TEST_F(Lighting, UnsafeFlareScriptNamesLoadNothing) {
    views(1);
    script("../evil", "hd = { {type = 0} }");
    for (const char* name : {"../evil", "raw:config/sunflare", "hst:x", "/config/sunflare"}) {
        script(kTrackScript, std::string("sceneVars = { sunFlare = true }\nsceneVarsExtension = { lensFlareScript = '") +
                                 name + "' }");
        gaLevelEnvironment* env = make();
        env->applyViewLighting();
        EXPECT_TRUE(env->flareElements.empty()) << name;
        // Destroyed each round so the next make() reads the new script.
        gaLevelEnvironment::destroy();
    }
}

// The camera at (5, 30, 7) looks along (0, -1, 1). Layer 0 sits at height 0 with x 5 and z 7 + 100
// = 107, which matches hazeDistance0 = 100 along the flattened look direction.
TEST_F(Lighting, HazeFollowsTheCameraAndHidesWhenTransparentOrSuspended) {
    views(1);
    script(kTrackScript, "sceneVarsExtension = { hazeMode = 1, hazeColour1 = {255, 255, 255, 0},"
                         " hazeDistance0 = 100, hazeDistance1 = 50 }");
    gaLevelEnvironment* env = make();
    gaView* v = gaGame::instance()->getView(0).get();
    v->camera.transform.setPositionAndLookDirection(elVec3(5, 30, 7), elVec3(0, -1, 1), elVec3(0, 1, 0));
    env->applyViewLighting();
    ASSERT_EQ(env->hazeLayers.size(), 4u);
    const elVisualGlow& h0 = *env->hazeLayers[0];
    EXPECT_NEAR(h0.position.x, 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(h0.position.y, 0.0f);
    EXPECT_NEAR(h0.position.z, 107.0f, 1e-3f);
    EXPECT_TRUE(env->hazeLayers[0]->shown);
    EXPECT_FALSE(env->hazeLayers[1]->shown);
    // A static flag, because the hook is a captureless lambda that cannot reach a local.
    static bool effectsOn;
    effectsOn = false;
    // With screen effects off, updateHaze hides every layer. The hook is cleared afterwards so
    // later tests see it unset.
    gaLevelEnvironment::screenEffectsEnabled = [] { return effectsOn; };
    env->updateHaze();
    for (auto& h : env->hazeLayers) EXPECT_FALSE(h->shown);
    gaLevelEnvironment::screenEffectsEnabled = nullptr;
}

// skyRotation is a quarter turn (π/2), so row 0 points to -z and row 2 to +x. The sky takes the
// camera's x and z but stays at height 0.
TEST_F(Lighting, SkyStaysAtHeightZeroAndTurns) {
    views(1);
    script(kTrackScript, "sceneVarsExtension = { skyRotation = 1.5707963, skyScale = 3 }");
    gaLevelEnvironment* env = make();
    env->loadTrack();
    gaGame::instance()->getView(0)->camera.transform.row[3] = elVec3(12, 80, -4);
    env->updateSkyTransforms();
    const elMatrix43& m = env->skyVisuals[0]->transform;
    EXPECT_EQ(m.row[3], elVec3(12, 0, -4));
    EXPECT_NEAR(m.row[0].z, -1.0f, 1e-6f);
    EXPECT_NEAR(m.row[2].x, 1.0f, 1e-6f);
    EXPECT_EQ(env->skyVisuals[0]->scale, elVec3(3, 3, 3));
    // The sky draws at render order 180 and without culling.
    EXPECT_EQ(env->skyVisuals[0]->renderOrder, 180);
    EXPECT_FALSE(env->skyVisuals[0]->flags & elVisual3d::kFlagCull);
}

}  // namespace
