// The pack paths the car and surface shaders build from outside text.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/graphics/shaders/carpaths.h"

namespace {

TEST(ShaderPathsTest, LiveryEffectsAndDecalSets) {
    // liveryFolder drops the last slash-separated part and puts "graphics/" in front, so
    // "cars/abc/body" loses "body" and becomes "graphics/cars/abc".
    const std::string folder = wsShaderPaths::liveryFolder("cars/abc/body");
    EXPECT_EQ(folder, "graphics/cars/abc");
    EXPECT_EQ(wsShaderPaths::liverySet(folder, 3), "graphics/cars/abc/textures/livery3/batchTextures.brres");
    EXPECT_EQ(wsShaderPaths::effectsSet(folder), "graphics/cars/abc/textures/batchTextures.brres");
    EXPECT_EQ(wsShaderPaths::liveryFolder("body"), "graphics/body") << "a token without a folder is kept whole";

    struct Case {
        int32_t folder, variant;
        const char* path;
    };
    // Variants 2, 3 and 4 pick the subfolders b, c and d, and every other variant, negative ones
    // included, falls back to "a". The folder number is padded to two digits, so 7 gives
    // "decal_07" while 123 stays whole. A negative folder gives an empty path.
    const Case cases[] = {
        {7, 3, "graphics/cars/decalfolders/decal_07/c/batchTextures.brres"},
        {7, 2, "graphics/cars/decalfolders/decal_07/b/batchTextures.brres"},
        {7, 4, "graphics/cars/decalfolders/decal_07/d/batchTextures.brres"},
        {7, 0, "graphics/cars/decalfolders/decal_07/a/batchTextures.brres"},
        {7, 1, "graphics/cars/decalfolders/decal_07/a/batchTextures.brres"},
        {7, 5, "graphics/cars/decalfolders/decal_07/a/batchTextures.brres"},
        {7, -3, "graphics/cars/decalfolders/decal_07/a/batchTextures.brres"},
        {123, 2, "graphics/cars/decalfolders/decal_123/b/batchTextures.brres"},
        {-1, 3, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(wsShaderPaths::decalSet(c.folder, c.variant), c.path) << c.folder << " " << c.variant;
}

TEST(ShaderPathsTest, OutsideTextStaysUnderGraphicsAndBounded) {
    struct Case {
        const char* text;
        bool refused;
    };
    // Text with "..", a "raw:" prefix or any colon is refused, as is empty text. Refusal shows as
    // an empty result.
    const Case cases[] = {{"tst", false},           {"../secret", true},   {"cars/../../x", true}, {"raw:/etc/passwd", true},
                          {"tracks/hst:file", true}, {"fe", false},         {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wsShaderPaths::cubeMapSet(c.text).empty(), c.refused);
        // Empty text is left out of the liveryFolder check. A null token gives the bare prefix,
        // checked at the end of this test.
        if (*c.text) EXPECT_EQ(wsShaderPaths::liveryFolder(c.text).empty(), c.refused);
    }
    EXPECT_EQ(wsShaderPaths::cubeMapSet("tst"), "graphics/misc/cubemaps/tst/batchTextures.brres");
    EXPECT_EQ(wsShaderPaths::liverySet("", 1), "") << "no folder, no set";
    // Long text is cut at 127 characters, before the folder cut.
    const std::string longName(300, 'x');
    EXPECT_EQ(wsShaderPaths::cubeMapSet(longName.c_str()), "graphics/misc/cubemaps/" + std::string(127, 'x') + "/batchTextures.brres");
    const std::string longToken = std::string(100, 'a') + "/" + std::string(100, 'b');
    // The 127-character cut keeps the 100 a's, the slash and 26 b's. The folder cut then drops the
    // b's.
    EXPECT_EQ(wsShaderPaths::liveryFolder(longToken.c_str()), "graphics/" + std::string(100, 'a'));
    // A refused part past the cut still refuses the token.
    const std::string hidden = std::string(200, 'c') + "/../x";
    // The "../x" starts after character 200, well past the cut, yet the token is still refused. So
    // the refusal check looks at the whole text, not the cut copy.
    EXPECT_EQ(wsShaderPaths::liveryFolder(hidden.c_str()), "");
    EXPECT_EQ(wsShaderPaths::liveryFolder(nullptr), "graphics/");
}

}  // namespace
