// The prop table: defaults, typed reads, the first of two same-named records,
// the Drivable key and values that must not reach the physics library as they stand.
#include <cmath>

#include "game/props/propconfig.h"
#include "propfixture.h"

namespace {

class PropTable : public PropWorld {};

// An empty record keeps every default. The -1 values for break force, density, mass and remote
// detonation distance mark them as not given, and they are not zero.
TEST_F(PropTable, AbsentKeysKeepTheirDefaults) {
    gaPropManager* m = load("Props = { crate = { } }");
    ASSERT_EQ(m->configs.size(), 1u);
    const gaPropConfig& c = m->configs[0];
    EXPECT_FALSE(c.model.isValid());
    EXPECT_EQ(c.moveForce, 0.0f);
    EXPECT_EQ(c.breakForce, -1.0f);
    EXPECT_EQ(c.density, -1.0f);
    EXPECT_EQ(c.mass, -1.0f);
    EXPECT_EQ(c.friction, 3.0f);
    EXPECT_FLOAT_EQ(c.gravity, 25.0f);  // minus the world's gravity
    EXPECT_EQ(c.damageFactor, 1.0f);
    EXPECT_EQ(c.hasShadow, 1);
    EXPECT_EQ(c.canNearMiss, 1);
    EXPECT_EQ(c.drivable, 0);
    // The field holds a squared distance, yet its absent value stays -1 and is not squared to 1.
    EXPECT_EQ(c.remoteDetonationDistSq, -1.0f);
}

// Each key is read under its own name with its own type. Numbers meant for integer fields are
// truncated, and the green channel here works out as 51 / 255 = 0.2.
TEST_F(PropTable, ValuesAreReadByTheirKeys) {
    gaPropManager* m = load(
        "Props = { barrel = { Model = 'props/barrel', BreakForce = 40, MoveForce = 2.5, Points = 150.9,"
        " Type = 2, HasLight = true, LightRadius = 4, LightColour = {128, 51, 255, 255}, RemoteDetonationDist = 3,"
        " HasOffset = true, Offset = {1, 2, 3}, Material = 7, EmitDust = true, canNearMiss = false } }");
    ASSERT_EQ(m->configs.size(), 1u);
    const gaPropConfig& c = m->configs[0];
    EXPECT_STREQ(c.model.c_str(), "props/barrel");
    EXPECT_EQ(c.breakForce, 40.0f);
    EXPECT_EQ(c.moveForce, 2.5f);
    // 150.9 is truncated toward zero to 150, not rounded to 151.
    EXPECT_EQ(c.points, 150);
    EXPECT_EQ(c.type, 2);
    EXPECT_EQ(c.lightRadius, 4.0f);
    EXPECT_NEAR(c.lightColour.g, 0.2f, 1e-6f);  // colours are 0..255 in the table
    // RemoteDetonationDist 3 is stored squared: 3 x 3 = 9.
    EXPECT_EQ(c.remoteDetonationDistSq, 9.0f);
    EXPECT_EQ(c.offset.z, 3.0f);
    EXPECT_EQ(c.material, 7);
    EXPECT_EQ(c.emitDust, 1);
    EXPECT_EQ(c.canNearMiss, 0);
}

TEST_F(PropTable, ValuesOfTheWrongTypeReadAsDefaults) {
    gaPropManager* m = load(
        "Props = { cone = { Model = 5, BreakForce = 'hard', HasShadow = 1, Points = {}, Friction = true,"
        " Offset = {1, 2, 3} } }");
    ASSERT_EQ(m->configs.size(), 1u);
    const gaPropConfig& c = m->configs[0];
    // Model = 5 is a number, not a string, so no model is set.
    EXPECT_FALSE(c.model.isValid());
    EXPECT_EQ(c.breakForce, -1.0f);
    EXPECT_EQ(c.hasShadow, 1);
    EXPECT_EQ(c.points, 0);
    EXPECT_EQ(c.friction, 3.0f);
    // Offset is only read with HasOffset.
    EXPECT_EQ(c.offset.x, 0.0f);
}

TEST_F(PropTable, IntegersSaturateAndNotANumberGivesZero) {
    struct Case {
        const char* value;
        int32_t expected;
    } cases[] = {
        {"1e12", 2147483647}, {"-1e12", int32_t(-2147483647 - 1)}, {"0/0", 0}, {"-7.9", -7}, {"1/0", 2147483647},
    };
    // Cases: 1e12 saturates at the int32 maximum and -1e12 at the minimum. 0/0 (not a number)
    // gives 0, -7.9 truncates toward zero to -7, and 1/0 (infinity) saturates at the maximum.
    for (const Case& k : cases) {
        // The same value goes under all four integer keys, so one record checks that they share
        // the conversion.
        gaPropManager* m = load(std::string("Props = { p = { Points = ") + k.value + ", Particle = " + k.value +
                                ", Type = " + k.value + ", Material = " + k.value + " } }");
        ASSERT_EQ(m->configs.size(), 1u) << k.value;
        const gaPropConfig& c = m->configs[0];
        EXPECT_EQ(c.points, k.expected) << k.value;
        EXPECT_EQ(c.particle, k.expected) << k.value;
        EXPECT_EQ(c.type, k.expected) << k.value;
        EXPECT_EQ(c.material, k.expected) << k.value;
    }
}

// Only the presence of the Drivable key counts, not its value; a record without the key stays 0.
TEST_F(PropTable, ADrivableKeyWithFalseStillMakesThePropDrivable) {
    gaPropManager* m = load("Props = { ramp = { Drivable = false }, box = { } }");
    ASSERT_NE(m->findPropConfig("ramp"), nullptr);
    EXPECT_EQ(m->findPropConfig("ramp")->drivable, 1);
    EXPECT_EQ(m->findPropConfig("box")->drivable, 0);
}

TEST_F(PropTable, TheFirstOfTwoSameNamedRecordsWinsEveryLookup) {
    // Names compare without case, so these two keys name one record.
    gaPropManager* m = load("Props = { Crate = { Points = 1 }, crate = { Points = 2 } }");
    // Loading keeps both records, and only the lookup decides between them.
    ASSERT_EQ(m->configs.size(), 2u);
    const int32_t first = m->configs[0].points;
    for (int i = 0; i < 3; ++i) {
        gaPropConfig* found = m->findPropConfig("CRATE");
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found, &m->configs[0]);
        EXPECT_EQ(found->points, first);
    }
    // Each successful lookup adds one to the useCount of the record it returns: three lookups give
    // 3 on the first record and 0 on the second.
    EXPECT_EQ(m->configs[0].useCount, 3);
    EXPECT_EQ(m->configs[1].useCount, 0);
    EXPECT_EQ(m->findPropConfig("barrel"), nullptr);
}

// The script file has not been written yet in this test, so create finds no script and builds an
// empty table.
TEST_F(PropTable, AMissingOrBrokenScriptGivesNoRecords) {
    gaPropManager::destroy();
    gaPropManager* m = gaPropManager::create();
    EXPECT_TRUE(m->configs.empty());
    EXPECT_EQ(m->findPropConfig("crate"), nullptr);
    // These cover a Props that is not a table, a table of non-table entries, and text that does
    // not parse. The check only requires that any record produced still holds its defaults.
    for (const char* text : {"Props = 5", "Props = { 1, 2, [3] = 'x' }", "this is not lua"}) {
        gaPropManager* again = load(text);
        for (const gaPropConfig& c : again->configs) EXPECT_EQ(c.breakForce, -1.0f) << text;
    }
}

}  // namespace
