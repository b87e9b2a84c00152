// The sample visuals writer run on small manifests: a well-formed one writes its
// models and texture sets, a malformed line anywhere is reported with the
// manifest's name and line number and leaves the stage empty, even of the
// models named before it, drawn sheet cells have their shapes, and the
// lessons of one event show that event.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "manifestwriterrun.h"
#include "platform/host/gpu/image.h"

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
                                  "spinner misc/a/spin metal 8080a0ff 2 0.4 0.4 1 4\n"
                                  "prop misc/a/garage garage 203040ff menuNode at 0 0.5 -1.02 turnz sign\n"
                                  "prop misc/a/hall hall 203040ff box -1 -1 -1 1 2.2 1 menuNode at 0 0.7 -1.4 turnz\n"
                                  "sheet particles/cells particles/cells 2 2\n"
                                  "puffs particles/smoke particles/smoke 4 4 f0f0f0ff\n"
                                  "glows particles/flames particles/flames 4 2 fff0d0ff\n"
                                  "block tracks/t/strip ground 0 0 -0.05 0 60 0.05 100 8 road=404040ff\n"
                                  "block tracks/t/strip hall 12 -30 7 50 12 7 20 4 brick=b04a30ff,bumps=8080ffff\n"
                                  // the longest texture name a model's 32-byte field holds as "<name>.dds"
                                  "block tracks/t/strip rail 12 0 1 0 1 1 1 2 abcdefghijklmnopqrstuvwxyz0=808080ff\n");
    EXPECT_EQ(0, r.status) << r.errors;
    for (const char* file : {"misc/a/box.bdae", "misc/a/ramp.bdae", "misc/a/spin.bdae", "misc/a/spin.anim.bdae", "misc/a/garage.bdae", "misc/a/hall.bdae",
                             "misc/a/textures/batchTextures.brres",
                             "tracks/t/strip.bdae", "tracks/t/textures/batchTextures.brres",
                             "particles/cells/batchTextures.brres", "particles/smoke/batchTextures.brres",
                             "particles/flames/batchTextures.brres"})
        EXPECT_TRUE(fs::exists(dir / "stage/graphics" / file)) << file;
}

TEST_F(visualData, AMalformedLineIsNamedAndNothingIsWritten) {
    const char* bad[] = {
        "puffs particles/smoke particles/smoke 4 4",            // no colour
        "puffs particles/smoke particles/smoke 4 4 f0f0f0",     // a colour without its alpha
        "puffs particles/smoke particles/smoke 4 4 f0f0zzff",   // a colour that is no number
        "puffs particles/smoke particles/smoke 0 4 f0f0f0ff",   // no columns
        "puffs particles/smoke particles/smoke 4 99 f0f0f0ff",  // too many rows
        "glows particles/flames particles/flames 4 2 fff0d0",   // a colour without its alpha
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
        "sized ui/a t 64 64 00000000 0,0,64,16,1x1,text:AB=ffffffff",  // a word without a font
        "font no_such_font.txt",                                         // a font that is not there
        "prop misc/a/p p 808080ff at 0 0 0 menuNode",                    // a place before any node
        "prop misc/a/p p 808080ff menuNode at 0 0.5",                    // a place without its z
        "prop misc/a/p p 808080ff menuNode at 0 x 1",                    // a place that is no number
        "prop misc/a/p p 808080ff menuNode turnz",                       // a turn of a node not placed
        "prop misc/a/p p 808080ff menuNode at 0 0 0 at 1 1 1",           // a node placed twice
        "prop misc/a/p p 808080ff box -1 -1 -1 1 1",                     // a box short of a corner
        "prop misc/a/p p 808080ff box -1 -1 -1 1 x 1",                   // a corner that is no number
        "prop misc/a/p p 808080ff box 1 -1 -1 -1 1 1",                   // corners crossed: no width
        "spinner misc/a/s m 8080a0ff 2 0.4 0.4 1",                       // no turn time
        "spinner misc/a/s m 8080a0ff 2 0 0.4 1 4",                       // a flat bar
        "spinner misc/a/s m 8080a0ff 2 0.4 0.4 1 0",                     // a turn of no time
        "spinner misc/a/s m 8080a0ff 2 x 0.4 1 4",                       // an extent that is no number
        // Texture names whose file name ("<name>.dds") does not fit a model's
        // 32-byte texture field: the model would name a texture its set lacks.
        "block tracks/t/s wall 12 0 0 0 1 1 1 2 envselectinteractzone_active_pad=808080ff",
        "block tracks/t/s wall 12 0 0 0 1 1 1 2 c=808080ff,abcdefghijklmnopqrstuvwxyz01=808080ff",
        "cube misc/a/late abcdefghijklmnopqrstuvwxyz01 808080ff",
        "prop misc/a/p abcdefghijklmnopqrstuvwxyz01 808080ff menuNode",
        "figure misc/a/f abcdefghijklmnopqrstu 808080ff",                 // its helmet's name is too long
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
    const writerRun r = runVisualWriter(dir,
                                  "sized ui/a t 64 64 00000000 0,0,512,256,2x1,frame=2060c0ff 0,0,62,61,1x1,frame=ffffffff "
                                  "0,512,256,256,1x1,ring=9fcf68ff 256,512,62,61,4x1,badge=5a7a38ff "
                                  "512,512,227,155,1x1,window=1a2a14a0\n");
    EXPECT_EQ(0, r.status) << r.errors;
    EXPECT_TRUE(fs::exists(dir / "stage/graphics/ui/a/batchTextures.brres"));
}

// The one texture of a sheet the writer made, read back (B, G, R, A a pixel).
hostgpu::Image onlyTexture(const fs::path& brres) {
    std::ifstream in(brres, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    hostgpu::Image image;
    const std::string magic = "DDS ";
    const auto at = std::search(bytes.begin(), bytes.end(), magic.begin(), magic.end());
    std::string error;
    if (at != bytes.end()) hostgpu::readDds(&*at, size_t(bytes.end() - at), image, error);
    return image;
}

// Drawn cells: a ring band clear in its middle and outside it, a badge's
// diamond and circle with clear space between them, a plate with a clear
// pane low on its left, a mark kept to the left edge, a disc, a half ring, a
// smaller emblem, a corner bracket, the two padlocks, arrow heads, a trophy
// and an empty one. Each case names a pixel and what it holds.
TEST_F(visualData, RingBadgeAndWindowCellsHaveTheirShapes) {
    const struct {
        const char* kind;
        uint32_t size, colour;
        struct {
            uint32_t x, y;
            uint8_t alpha;
        } pixels[3];
    } cases[] = {
        // Ring band from 0.55 to 0.92 of the half side (32): clear at the
        // middle and the corner, full on the band.
        {"ring", 64, 0xff8000ff, {{32, 32, 0}, {55, 32, 0xff}, {1, 1, 0}}},
        // Badge: the diamond's middle, the gap at 0.6, the circle at 0.86.
        {"badge", 64, 0x5a7a38ff, {{32, 32, 0xff}, {51, 32, 0}, {59, 32, 0xff}}},
        // Window: the pane (10-46 % across, 58-86 % down) clear, the plate
        // above it and to its right at the colour's alpha.
        {"window", 100, 0x203020a0, {{28, 72, 0}, {28, 30, 0xa0}, {80, 72, 0xa0}}},
        // Skull: the head above the eyes, the left eye hollow, the corner clear.
        {"skull", 64, 0x202020ff, {{32, 14, 0xff}, {22, 28, 0}, {1, 1, 0}}},
        // Mark: its diamond near the left edge, clear in the middle and on the
        // right, where a figure beside it stands.
        {"mark", 64, 0x5a7a38ff, {{7, 32, 0xff}, {32, 32, 0}, {50, 32, 0}}},
        // Disc: full to 0.92 of the half side, clear in the corner.
        {"disc", 64, 0x181818c0, {{32, 32, 0xc0}, {32, 4, 0xc0}, {1, 1, 0}}},
        // Half ring round a point 0.6 left of the middle: on the band to its
        // right, clear at that point and left of it.
        {"halfring", 64, 0x303030a0, {{37, 32, 0xa0}, {13, 32, 0}, {2, 32, 0}}},
        // Emblem: the diamond, the circle at 0.67, clear at 0.86 where a badge's
        // circle lies.
        {"emblem", 64, 0x2050a0ff, {{32, 32, 0xff}, {53, 32, 0xff}, {59, 32, 0}}},
        // Top-left bracket: along the top and the left edge, clear in the middle.
        {"cornertl", 100, 0xe0e0e0ff, {{5, 50, 0xff}, {50, 5, 0xff}, {50, 50, 0}}},
        // Padlock: its body below the middle with a clear keyhole, the shackle
        // shut on the body's right.
        {"padlock", 64, 0xf0c838ff, {{32, 52, 0xff}, {32, 43, 0}, {44, 31, 0xff}}},
        // Open padlock: the shackle lifted over the body, its right leg out.
        {"openpadlock", 64, 0xf0f0f0ff, {{32, 10, 0xff}, {44, 31, 0}, {32, 52, 0xff}}},
        // Arrow heads: the left one's tip near the left edge, its base high on
        // the right; the right one the other way round.
        {"arrowleft", 64, 0xe0b040ff, {{10, 32, 0xff}, {46, 12, 0xff}, {10, 12, 0}}},
        {"arrowright", 64, 0xe0b040ff, {{53, 32, 0xff}, {17, 12, 0xff}, {53, 12, 0}}},
        // Trophy: the cup full across its top, clear beside its stem, the base full.
        {"trophy", 64, 0xd0a030ff, {{32, 12, 0xff}, {20, 44, 0}, {32, 55, 0xff}}},
        // Empty trophy: the cup's wall drawn, its inside and beside the stem clear.
        {"emptytrophy", 64, 0x8890a0ff, {{15, 12, 0xff}, {32, 14, 0}, {20, 44, 0}}},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir / "stage");
        char line[160];
        std::snprintf(line, sizeof line, "sized ui/a t %u %u 00000000 0,0,1024,1024,1x1,%s=%08x\n", c.size, c.size, c.kind,
                      c.colour);
        const writerRun r = runVisualWriter(dir, line);
        ASSERT_EQ(0, r.status) << r.errors;
        const hostgpu::Image image = onlyTexture(dir / "stage/graphics/ui/a/batchTextures.brres");
        ASSERT_EQ(c.size, image.width) << c.kind;
        ASSERT_FALSE(image.levelData.empty()) << c.kind;
        const std::vector<uint8_t>& bgra = image.levelData[0];
        for (const auto& p : c.pixels) {
            const uint8_t* px = &bgra[(size_t(p.y) * c.size + p.x) * 4];
            EXPECT_EQ(p.alpha, px[3]) << c.kind << " at " << p.x << "," << p.y;
            // Ring and badge pixels carry their colour only where they are drawn,
            // so an additive sprite lights nothing else.
            if (p.alpha == 0 && std::string(c.kind) != "window") EXPECT_EQ(0, px[0] | px[1] | px[2]) << c.kind;
            if (p.alpha != 0) EXPECT_EQ(uint8_t(c.colour >> 24), px[2]) << c.kind << " at " << p.x << "," << p.y;
        }
    }
}

// A word cell writes the word's glyphs in its colour over the ground it lies
// on, centred; a word with a letter the font lacks is refused.
TEST_F(visualData, WordCellsAreWrittenOverTheirGround) {
    std::ofstream(dir / "font.txt") << "glyph 0x41\n#####\n#####\n#####\n#####\n#####\n#####\n#####\n";
    writerRun r = runVisualWriter(dir, "font font.txt\nsized ui/a t 64 64 ff0000ff 0,0,1024,1024,1x1,text:A=00ff00ff\n");
    ASSERT_EQ(0, r.status) << r.errors;
    const hostgpu::Image image = onlyTexture(dir / "stage/graphics/ui/a/batchTextures.brres");
    ASSERT_EQ(64u, image.width);
    ASSERT_FALSE(image.levelData.empty());
    const std::vector<uint8_t>& bgra = image.levelData[0];
    auto at = [&](uint32_t x, uint32_t y) { return &bgra[(size_t(y) * 64 + x) * 4]; };
    EXPECT_EQ(0xff, at(32, 32)[1]);  // the letter, in the word's green
    EXPECT_EQ(0x00, at(32, 32)[2]);
    EXPECT_EQ(0xff, at(2, 2)[2]);  // the ground beside it stays red
    EXPECT_EQ(0xff, at(2, 2)[3]);
    fs::remove_all(dir / "stage");
    r = runVisualWriter(dir, "font font.txt\nsized ui/a t 64 64 ff0000ff 0,0,1024,1024,1x1,text:AB=00ff00ff\n");
    EXPECT_NE(0, r.status);
    EXPECT_FALSE(fs::exists(dir / "stage"));
}

// An outlined strip rings each glyph with opaque black two pixels wide; a
// plain one leaves that ring clear. The cell is 32 pixels square, the "0"
// drawn at three pixels a dot from (8, 2).
TEST_F(visualData, OutlinedStripsRingTheirGlyphsInBlack) {
    std::ofstream(dir / "font.txt") << "glyph 0x30\n#####\n#...#\n#...#\n#...#\n#...#\n#...#\n#####\n";
    for (const bool outlined : {false, true}) {
        fs::remove_all(dir / "stage");
        const std::string kind = outlined ? "outlined" : "digits";
        const writerRun r = runVisualWriter(dir, "font font.txt\nsized ui/a t 64 64 00000000 0,0,512,512,1x1," + kind + "=ffffffff\n");
        ASSERT_EQ(0, r.status) << r.errors;
        const hostgpu::Image image = onlyTexture(dir / "stage/graphics/ui/a/batchTextures.brres");
        ASSERT_EQ(64u, image.width);
        ASSERT_FALSE(image.levelData.empty());
        const auto pixel = [&](uint32_t x, uint32_t y) { return &image.levelData[0][(size_t(y) * 64 + x) * 4]; };
        // A lit dot of the glyph: white.
        EXPECT_EQ(0xFF, pixel(9, 3)[3]) << kind;
        EXPECT_EQ(0xFF, pixel(9, 3)[2]) << kind;
        // Two pixels above the glyph: the black ring, or clear.
        EXPECT_EQ(outlined ? 0xFF : 0x00, pixel(9, 0)[3]) << kind;
        EXPECT_EQ(0, pixel(9, 0)[0] | pixel(9, 0)[1] | pixel(9, 0)[2]) << kind;
        // Far from the glyph: clear either way.
        EXPECT_EQ(0, pixel(30, 30)[3]) << kind;
    }
}

// Every texture of a set the writer made, in the order written.
std::vector<hostgpu::Image> allTextures(const fs::path& brres) {
    std::ifstream in(brres, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<hostgpu::Image> images;
    const std::string magic = "DDS ";
    for (auto at = std::search(bytes.begin(), bytes.end(), magic.begin(), magic.end()); at != bytes.end();
         at = std::search(at + 4, bytes.end(), magic.begin(), magic.end())) {
        hostgpu::Image image;
        std::string error;
        if (hostgpu::readDds(&*at, size_t(bytes.end() - at), image, error)) images.push_back(std::move(image));
    }
    return images;
}

// The share of pixels two pictures of one size differ in.
double differingShare(const hostgpu::Image& a, const hostgpu::Image& b) {
    if (a.levelData.empty() || b.levelData.empty() || a.levelData[0].size() != b.levelData[0].size()) return 1.0;
    const std::vector<uint8_t>& pa = a.levelData[0];
    const std::vector<uint8_t>& pb = b.levelData[0];
    size_t differ = 0;
    for (size_t i = 0; i + 3 < pa.size(); i += 4)
        differ += std::equal(pa.begin() + long(i), pa.begin() + long(i) + 4, pb.begin() + long(i)) ? 0 : 1;
    return double(differ) / double(pa.size() / 4);
}

// The lessons shown before a drag race (vogmt6, the parachute), a top-speed
// run (vogmt5) and a drift event (vogmt4) each picture their own event: none
// of their pages is the road scene the other lessons show (vogmt2 here), no
// two of them show the same scene, and each lesson's three pages move on
// from one to the next rather than repeat one picture with another number.
TEST_F(visualData, EachEventsLessonPicturesThatEvent) {
    const writerRun r = runVisualWriter(dir, "slides common/tutorials b vogmt2 vogmt4 vogmt5 vogmt6\n");
    ASSERT_EQ(0, r.status) << r.errors;
    const char* const kNames[] = {"vogmt2", "vogmt4", "vogmt5", "vogmt6"};
    std::vector<std::vector<hostgpu::Image>> pages;
    for (const char* name : kNames) {
        pages.push_back(allTextures(dir / "stage/graphics/common/tutorials" / name / "batchTextures.brres"));
        ASSERT_EQ(3u, pages.back().size()) << name;
        for (const hostgpu::Image& page : pages.back()) ASSERT_EQ(480u, page.width) << name;
    }
    for (size_t lesson = 1; lesson < pages.size(); ++lesson)
        for (size_t page = 0; page < 3; ++page) {
            SCOPED_TRACE(std::string(kNames[lesson]) + " page " + std::to_string(page + 1));
            EXPECT_GT(differingShare(pages[lesson][page], pages[0][page]), 0.2) << "the road scene";
            for (size_t other = lesson + 1; other < pages.size(); ++other)
                EXPECT_GT(differingShare(pages[lesson][page], pages[other][page]), 0.1) << kNames[other];
            if (page > 0) EXPECT_GT(differingShare(pages[lesson][page], pages[lesson][page - 1]), 0.02) << "the page before";
        }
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
