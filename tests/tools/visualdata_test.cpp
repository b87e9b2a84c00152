// The sample visuals writer run on small manifests: a well-formed one writes its
// models and texture sets, and a malformed line anywhere is reported with the
// manifest's name and line number and leaves the stage empty, even of the
// models named before it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "manifestwriterrun.h"

namespace {

namespace fs = std::filesystem;

writerRun runVisualWriter(const fs::path& dir, const std::string& manifest) {
    return runManifestWriter(PELMAR_VISUALDATA, dir, "visuals.manifest", manifest);
}

using visualData = writerFolderTest;

TEST_F(visualData, AWellFormedManifestWritesEveryModelAndSet) {
    const writerRun r = runVisualWriter(dir,
                                  "# a cube, a prop and two sheets\n"
                                  "cube misc/a/box wood a0522dff\n"
                                  "prop misc/a/ramp ramp 808080ff collision_box\n"
                                  "prop misc/a/garage garage 203040ff menuNode at 0 0.5 -1.02 turnz sign\n"
                                  "sheet particles/cells particles/cells 2 2\n"
                                  "puffs particles/smoke particles/smoke 4 4 f0f0f0ff\n"
                                  "block tracks/t/strip ground 0 0 -0.05 0 60 0.05 100 8 road=404040ff\n"
                                  "block tracks/t/strip hall 12 -30 7 50 12 7 20 4 brick=b04a30ff,bumps=8080ffff\n");
    EXPECT_EQ(0, r.status) << r.errors;
    for (const char* file : {"misc/a/box.bdae", "misc/a/ramp.bdae", "misc/a/garage.bdae", "misc/a/textures/batchTextures.brres",
                             "tracks/t/strip.bdae", "tracks/t/textures/batchTextures.brres",
                             "particles/cells/batchTextures.brres", "particles/smoke/batchTextures.brres"})
        EXPECT_TRUE(fs::exists(dir / "stage/graphics" / file)) << file;
}

TEST_F(visualData, AMalformedLineIsNamedAndNothingIsWritten) {
    const char* bad[] = {
        "puffs particles/smoke particles/smoke 4 4",            // no colour
        "puffs particles/smoke particles/smoke 4 4 f0f0f0",     // a colour without its alpha
        "puffs particles/smoke particles/smoke 4 4 f0f0zzff",   // a colour that is no number
        "puffs particles/smoke particles/smoke 0 4 f0f0f0ff",   // no columns
        "puffs particles/smoke particles/smoke 4 99 f0f0f0ff",  // too many rows
        "sheet particles/cells particles/cells 0 2",            // no columns
        "cube misc/a/late wood",                                // no colour
        "picture ui/a pic 0 10 ffffffff",                       // no width
        "blob misc/a/late",                                     // an unknown kind
        "block tracks/t/s wall 12 0 0 0 1 1 1 2",               // no textures
        "block tracks/t/s wall 90 0 0 0 1 1 1 2 c=808080ff",    // a material type past 89
        "block tracks/t/s wall 12 0 0 0 1 0 1 2 c=808080ff",    // a flat block
        "block tracks/t/s wall 12 0 0 0 1 1 1 0 c=808080ff",    // no tile size
        "block tracks/t/s wall 12 0 x 0 1 1 1 2 c=808080ff",    // a position that is no number
        "block tracks/t/s wall 12 0 0 0 1 1 1 2 c=8080ff",      // a colour without its alpha
        "block tracks/t/s wall 12 0 0 0 1 1 1 2 =808080ff",     // a texture without its name
        "block tracks/t/s wall 12 0 0 0 1 1 1 2 c=808080ff x",  // a word too many
        "sized ui/a t 64 64 00000000 0,0,64,16,4x1,digits=ffffffff",   // glyph cells without a font
        "sized ui/a t 64 64 00000000 0,0,64,16,4x1,letters=ffffffff",  // an unknown cell kind
        "font no_such_font.txt",                                         // a font that is not there
        "prop misc/a/p p 808080ff at 0 0 0 menuNode",                    // a place before any node
        "prop misc/a/p p 808080ff menuNode at 0 0.5",                    // a place without its z
        "prop misc/a/p p 808080ff menuNode at 0 x 1",                    // a place that is no number
        "prop misc/a/p p 808080ff menuNode turnz",                       // a turn of a node not placed
        "prop misc/a/p p 808080ff menuNode at 0 0 0 at 1 1 1",           // a node placed twice
    };
    for (const char* line : bad) {
        fs::remove_all(dir / "stage");
        const writerRun r = runVisualWriter(dir, std::string("cube misc/a/box wood a0522dff\n# comment\n") + line + "\n");
        EXPECT_NE(0, r.status) << line;
        EXPECT_NE(std::string::npos, r.errors.find((dir / "visuals.manifest").string() + ":3:"))
            << line << ": " << r.errors;
        EXPECT_FALSE(fs::exists(dir / "stage")) << line << ": the first line's model was written";
    }
}

TEST_F(visualData, NumberStripCellsAreDrawnWithTheNamedFont) {
    std::ofstream(dir / "font.txt") << "glyph 0x30\n#####\n#...#\n#...#\n#...#\n#...#\n#...#\n#####\n"
                                       "glyph 0x31\n..#..\n..#..\n..#..\n..#..\n..#..\n..#..\n..#..\n";
    writerRun r = runVisualWriter(dir, "font font.txt\nsized ui/a t 64 64 00000000 0,0,512,256,2x1,digits=ffffffff\n");
    EXPECT_EQ(0, r.status) << r.errors;
    EXPECT_TRUE(fs::exists(dir / "stage/graphics/ui/a/batchTextures.brres"));
    // A strip of more cells than the font has glyphs for ("2" is not in it).
    fs::remove_all(dir / "stage");
    r = runVisualWriter(dir, "font font.txt\nsized ui/a t 64 64 00000000 0,0,512,256,3x1,digits=ffffffff\n");
    EXPECT_NE(0, r.status);
    EXPECT_FALSE(fs::exists(dir / "stage"));
}

TEST_F(visualData, MarkCellsNeedNoFont) {
    const writerRun r = runVisualWriter(dir, "sized ui/a t 64 64 00000000 0,0,512,256,2x1,frame=2060c0ff 0,0,62,61,1x1,frame=ffffffff\n");
    EXPECT_EQ(0, r.status) << r.errors;
    EXPECT_TRUE(fs::exists(dir / "stage/graphics/ui/a/batchTextures.brres"));
}

TEST_F(visualData, ABlockNamingANodeItsModelAlreadyHasIsRefused) {
    const writerRun r = runVisualWriter(dir,
                                  "block tracks/t/s wall 12 -14 0.6 0 0.3 0.6 50 2 c=a8a8a0ff\n"
                                  "block tracks/t/s wall 12 14 0.6 0 0.3 0.6 50 2 c=a8a8a0ff\n");
    EXPECT_NE(0, r.status);
    EXPECT_NE(std::string::npos, r.errors.find((dir / "visuals.manifest").string() + ":2:")) << r.errors;
    EXPECT_FALSE(fs::exists(dir / "stage"));
}

}  // namespace
