// The level-ground writer run on small manifests: a well-formed one writes its
// models, and a malformed line anywhere is reported with the manifest's name and
// line number and leaves the stage empty, even of the models named before it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "manifestwriterrun.h"

namespace {

namespace fs = std::filesystem;

writerRun runWriter(const fs::path& dir, const std::string& manifest) {
    return runManifestWriter(PELMAR_LEVELGROUND, dir, "level.manifest", manifest);
}

using levelGround = writerFolderTest;

TEST_F(levelGround, AWellFormedManifestWritesEveryModel) {
    const writerRun r = runWriter(dir,
                                  "# ground and arena\n"
                                  "flat tracks/a/ground 10 0\n"
                                  "bowl tracks/a/arena 50 -4 20 36 14 6 48\n"
                                  "nodes misc/n/nodes A 1 2 3 turnx B 4 5 6 turnz scale 0.006\n"
                                  "ramps tracks/a/jumps 100 0 0 40 4 12 2.5 -10 90 3 8 1.5\n");
    EXPECT_EQ(0, r.status) << r.errors;
    for (const char* file : {"tracks/a/ground.hzc", "tracks/a/arena.hzc", "misc/n/nodes.bdae", "tracks/a/jumps.hzc"})
        EXPECT_TRUE(fs::exists(dir / "stage/graphics" / file)) << file;
}

TEST_F(levelGround, AMalformedLineIsNamedAndNothingIsWritten) {
    const char* bad[] = {
        "flat tracks/a/late 10",                     // no height
        "flat tracks/a/late 10 0 0x1 extra",         // a word too many
        "flat tracks/a/late 10 0 12abc",             // a flag word that is no number
        "bowl tracks/a/late 50 -4 20 36 14 6",       // no segment count
        "bowl tracks/a/late 50 -4 20 10 14 6 48",    // outer radius inside the inner one
        "bowl tracks/a/late 50 -4 20 36 14 6 2",     // too few segments
        "nodes misc/n/late A 1 2",                   // a node without its z
        "nodes misc/n/late turnx A 1 2 3",           // a turn before any node
        "nodes misc/n/late scale 2 A 1 2 3",         // a scale before any node
        "nodes misc/n/late A 1 2 3 scale 0",         // a node of no size
        "nodes misc/n/late A 1 2 3 scale",           // a scale without its size
        "ramp tracks/a/late 1 2 3",                  // an unknown kind
        "ramps tracks/a/late 100 0",                 // no ramp
        "ramps tracks/a/late 100 0 0 40 4 12",       // a ramp without its rise
        "ramps tracks/a/late 100 0 0 40 4 12 0",     // a ramp that does not rise
        "ramps tracks/a/late 100 0 0 40 -4 12 2",    // a ramp of negative width
        "ramps tracks/a/late 100 0 0 40 4 12 2 x",   // a word that is no number
    };
    for (const char* line : bad) {
        fs::remove_all(dir / "stage");
        const writerRun r = runWriter(dir, std::string("flat tracks/a/ground 10 0\n# comment\n") + line + "\n");
        EXPECT_NE(0, r.status) << line;
        EXPECT_NE(std::string::npos, r.errors.find((dir / "level.manifest").string() + ":3:")) << line << ": " << r.errors;
        EXPECT_FALSE(fs::exists(dir / "stage")) << line << ": the first line's model was written";
    }
}

}  // namespace
