/*
 * Checks the surface-kind helpers against fixed tables: the name of each kind and flag, which
 * kinds count as loose ground, and how one surface value splits into a kind and its flags.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/collision/surfacekind.h"

TEST(SurfaceKind, NamesOfEveryKindAndTheEdges) {
    struct Case { int32_t kind; const char* name; };
    // Kinds 0 to 15 have names and -1 is Unknown; anything below -1 or from 16 up is out of range.
    const Case cases[] = {
        {-2, "out of range"}, {-1, "Unknown"}, {0, "Tarmac"}, {1, "Dirt"}, {2, "DirtRoad"},
        {3, "Metal"}, {4, "Snow"}, {5, "SnowRoad"}, {6, "Ice"}, {7, "Wet"}, {8, "Dust"},
        {9, "Sand"}, {10, "SandRoad"}, {11, "Gravel"}, {12, "Mud"}, {13, "Oil"},
        {14, "Hazard"}, {15, "Boost"}, {16, "out of range"}, {73, "out of range"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(surfaceKindName(c.kind)), c.name) << c.kind;
}

TEST(SurfaceKind, FlagNamesAreSingleFlagsOnly) {
    struct Case { int32_t flag; const char* name; };
    // Only single flags from 16 to 128 are named; 48 is 16 and 32 together and is refused, as are
    // values outside the flag bits.
    const Case cases[] = {
        {0, "None"}, {16, "Magic"}, {32, "Camera"}, {64, "Respawn"}, {128, "NoShadow"},
        {48, "out of range"}, {1, "out of range"}, {-16, "out of range"}, {256, "out of range"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(collisionFlagName(c.flag)), c.name) << c.flag;
}

TEST(SurfaceKind, LooseGroundIsDirtSnowDustSandAndMud) {
    for (int32_t kind = -1; kind <= 16; ++kind) {
        const bool loose = kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 8 || kind == 9 || kind == 12;
        EXPECT_EQ(isLooseSurface(kind), loose) << kind;
    }
    // Gravel sits among the loose kinds but is not one of them.
    EXPECT_FALSE(isLooseSurface(SURFACE_GRAVEL));
    EXPECT_TRUE(isLooseSurface(SURFACE_MUD));
}

TEST(SurfaceKind, SurfaceValueSplitsIntoKindAndFlags) {
    // 73 = 64 + 9: the flag mask keeps the 64 and the kind mask keeps the 9.
    const int32_t value = 73;  // sand with the respawn flag
    EXPECT_EQ(value & SURFACE_KIND_MASK, SURFACE_SAND);
    EXPECT_EQ(value & SURFACE_FLAG_MASK, COLLISION_FLAG_RESPAWN);
}
