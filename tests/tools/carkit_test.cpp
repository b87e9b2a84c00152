// The car kit writer run on small kits: the shaped parts (tapered boxes, parts of
// glass and lamps, round wheels) are written, and a malformed line is reported
// with the kit's name and line number and nothing is written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class carKit : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pelmar-carkit-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    int run(const std::string& kit) {
        std::ofstream(dir / "car.kit") << kit;
        const std::string command = std::string(PELMAR_CARKIT) + " " + (dir / "car.kit").string() + " " +
                                    (dir / "stage").string() + " 2>" + (dir / "errors.txt").string();
        const int status = std::system(command.c_str());
        std::ifstream in(dir / "errors.txt");
        errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return status;
    }
    fs::path dir;
    std::string errors;
};

const char* const kGood =
    "box 1.8 0.9 4 0.15\n"
    "taper body - 0 0.6 0 0.84 0.3 2 0.96 0.93 0\n"
    "taper cabin body 0 0.55 -0.25 0.76 0.25 1 0.84 0.62 -0.12 glass\n"
    "node lamp body 0.6 0.06 2 0.2 0.07 0.04 headlamp\n"
    "node tail body 0.6 0.1 -2 0.2 0.06 0.03 taillamp\n"
    "node pillar cabin 0 0 -1 0.7 0.2 0.02 darkglass\n"
    "node reverse body -0.3 0.1 -2 0.08 0.04 0.03 reverselamp\n"
    "wheel wheel_front_l - 0.8 0.33 1.3 0.33 0.26\n";

TEST_F(carKit, AShapedKitWritesItsModels) {
    ASSERT_EQ(0, run(kGood)) << errors;
    const fs::path car = dir / "stage/graphics/vehicles/car";
    for (const char* file : {"nodes.bdae", "lod0_paint.bdae", "lod0_livery.bdae", "textures/batchTextures.brres"})
        EXPECT_TRUE(fs::exists(car / file)) << file;
    // Round wheels and tapered parts hold more than the six faces of a box each.
    EXPECT_GT(fs::file_size(car / "lod0_paint.bdae"), 8000u);
}

// The vehicle select's shadow is a slab under the car, not the car again: a
// second car drawn with it would show through a dimmed (locked) car.
TEST_F(carKit, TheSelectsShadowIsASlabNotTheCar) {
    ASSERT_EQ(0, run(std::string(kGood) + "select 0.45\n")) << errors;
    const fs::path select = dir / "stage/graphics/BE/VehicleSelect/car";
    for (const char* file : {"lod1_livery.bdae", "lod1_paint.bdae", "shadow.bdae"})
        ASSERT_TRUE(fs::exists(select / file)) << file;
    EXPECT_LT(fs::file_size(select / "shadow.bdae") * 4, fs::file_size(select / "lod1_livery.bdae"));
}

// A kit that names a base is that kit's body under its own name, in its own
// colours, and in the vehicle select too; it may change nothing but its colours.
TEST_F(carKit, AKitWithABaseIsThatBodyInItsOwnColours) {
    std::ofstream(dir / "body.kit") << kGood << "livery 2 ffffffff\nselect 0.45\n";
    ASSERT_EQ(0, run("# a car in the body's shape\nbase body\ncolour 30c030ff\nlivery 1 e03030ff\n")) << errors;
    const fs::path car = dir / "stage/graphics/vehicles/car";
    for (const char* file : {"nodes.bdae", "lod0_livery.bdae", "lod1_paint.bdae", "shadow.bdae", "collision.hzc",
                             "textures/livery0/batchTextures.brres", "textures/livery1/batchTextures.brres"})
        EXPECT_TRUE(fs::exists(car / file)) << file;
    // The base's shaped parts, but not its liveries.
    EXPECT_GT(fs::file_size(car / "lod0_paint.bdae"), 8000u);
    EXPECT_FALSE(fs::exists(car / "textures/livery2"));
    EXPECT_TRUE(fs::exists(dir / "stage/graphics/BE/VehicleSelect/car/lod1_livery.bdae"));
    EXPECT_FALSE(fs::exists(dir / "stage/graphics/vehicles/body"));

    std::ofstream(dir / "based.kit") << "base body\n";
    const char* bad[] = {
        "colour 30c030ff\nbase body\n",      // the base after another line
        "base body\nnode x - 0 0 0\n",       // a shape line under a base
        "base body\nselect 0.45\n",          // the select's scale is the base's
        "base nowhere\n",                     // no such kit
        "base based\n",                       // a base with a base of its own
        "base ../body\n",                     // not a plain id
    };
    for (const char* kit : bad) {
        fs::remove_all(dir / "stage");
        EXPECT_NE(0, run(kit)) << kit;
        EXPECT_NE(std::string::npos, errors.find((dir / "car.kit").string() + ":")) << kit << ": " << errors;
        EXPECT_FALSE(fs::exists(dir / "stage")) << kit;
    }
}

TEST_F(carKit, AMalformedLineIsNamedAndNothingIsWritten) {
    const char* bad[] = {
        "taper x body 0 0 0 1 1 1 1 1",           // no shift
        "node x body 0 0 0 1 1 1 chrome",         // an unknown material
        "node x body 0 0 0 1 1 1 glass more",     // a word too many
        "node x body 0 0 0 1 0 1",                // a flat box
        "wheel w - 0.8 0.3 1 0 0.2",              // a wheel without a radius
    };
    for (const char* line : bad) {
        fs::remove_all(dir / "stage");
        EXPECT_NE(0, run(std::string(kGood) + line + "\n")) << line;
        EXPECT_NE(std::string::npos, errors.find((dir / "car.kit").string() + ":9:")) << line << ": " << errors;
        EXPECT_FALSE(fs::exists(dir / "stage")) << line;
    }
}

}  // namespace
