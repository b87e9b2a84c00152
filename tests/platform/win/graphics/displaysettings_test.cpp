/*
 * Tests the display settings file, the game-area fit for a window and the command-line window
 * switches. Each file test gets its own temporary folder by pointing XDG_DATA_HOME at it before
 * the save device resolves its folder, and the tests expect graphics.dat under root/Pelmar/Pelmar,
 * where put() can plant raw bytes. fileBytes builds a valid image with encodeDisplaySettings, so
 * damage cases can start from good data and then truncate it, extend it or carry bad sizes. Commit
 * failure is tested on memorySaveDevice, whose failCommit switch makes a write fail.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/win/core/savedevice.h"
#include "platform/win/graphics/displaylayout.h"
#include "platform/win/graphics/displaysettingsfile.h"
#include "support/memorysavedevice.h"

namespace fs = std::filesystem;

namespace {

// Encodes a settings record holding only the given size and flags into a buffer of exactly
// wsDisplaySettingsFile::fileSize bytes. The default flags of 1 read back as fullScreen() true,
// which lets an accepted case be told apart from the defaults, where fullScreen() is false.
std::vector<uint8_t> fileBytes(uint32_t width, uint32_t height, uint32_t flags = 1) {
    wsDisplaySettingsFile s;
    s.width = width;
    s.height = height;
    s.flags = flags;
    std::vector<uint8_t> bytes(wsDisplaySettingsFile::fileSize);
    encodeDisplaySettings(s, bytes.data());
    return bytes;
}

class DisplaySettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder name joins the process id and the test name, so parallel runs and separate
        // tests never share files. remove_all clears anything left by an earlier run.
        root = fs::temp_directory_path() / ("pelmar-gfx-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root);
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        // resolveFolder runs after setenv, so the folder it resolves can lie under root; file()
        // and put() assume that layout.
        ASSERT_EQ(device.resolveFolder(), 0);
        fs::create_directories(root / "Pelmar" / "Pelmar");
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path file() const { return root / "Pelmar" / "Pelmar" / "graphics.dat"; }
    // Writes the bytes straight to the file the device reads, with no encoding, so damaged images
    // reach the reader unchanged.
    void put(const std::vector<uint8_t>& bytes) {
        std::ofstream out(file(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    fs::path root;
    wsSaveDevice device;
};

// With no file the reader reports missing and leaves every field at its constructed default:
// 1280x720, windowed, anisotropy 8, shadow scale 1 and every per-view byte 2.
TEST_F(DisplaySettingsFileTest, MissingFileKeepsDefaults) {
    wsDisplaySettingsFile s;
    EXPECT_EQ(readDisplaySettingsFile(device, s), wsDisplaySettingsRead::missing);
    EXPECT_EQ(s.width, 1280u);
    EXPECT_EQ(s.height, 720u);
    EXPECT_FALSE(s.fullScreen());
    EXPECT_TRUE(s.displayFlag());
    EXPECT_TRUE(s.halfSpeed());
    EXPECT_EQ(s.maxAnisotropy, 8u);
    EXPECT_FLOAT_EQ(s.shadowScale, 1.0f);
    for (uint8_t v : s.perViewSettings) EXPECT_EQ(v, 2);
}

// One damaged or borderline file image. accepted says whether the reader should load it and keep
// it, or call it damaged and delete it.
struct DamageCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool accepted;
};

class DisplaySettingsDamage : public DisplaySettingsFileTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DisplaySettingsDamage, DamagedFilesAreDeletedAndDefaultsStay) {
    const DamageCase& c = GetParam();
    put(c.bytes);
    wsDisplaySettingsFile s;
    auto result = readDisplaySettingsFile(device, s);
    // An accepted image must leave the file in place and carry the encoded flag 1, seen as
    // fullScreen(). A rejected one must be deleted and leave the defaults in s, which shows that a
    // failed read writes nothing into s.
    if (c.accepted) {
        EXPECT_EQ(result, wsDisplaySettingsRead::loaded);
        EXPECT_TRUE(fs::exists(file()));
        EXPECT_TRUE(s.fullScreen());
    } else {
        EXPECT_EQ(result, wsDisplaySettingsRead::damaged);
        EXPECT_FALSE(fs::exists(file()));
        EXPECT_EQ(s.width, 1280u);
        EXPECT_EQ(s.height, 720u);
        EXPECT_FALSE(s.fullScreen());
    }
}

std::vector<uint8_t> truncated(std::vector<uint8_t> v, size_t n) {
    v.resize(n);
    return v;
}
// Adds one byte after a valid image, giving a file one byte longer than fileSize.
std::vector<uint8_t> extended(std::vector<uint8_t> v) {
    v.push_back(0x55);
    return v;
}

// The bounds these cases pin down: 35 bytes and 0 bytes are refused and 37 bytes are loaded; a
// width of 30000 is loaded but 40000 is not; a height of 30001 is refused; a zero width or height
// is refused, while 1x1 passes; and 0x80000000 is refused, so a value with the top bit set is
// never read as a negative or wrapped size.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplaySettingsDamage,
    ::testing::Values(
        DamageCase{"ThirtyFiveBytes", truncated(fileBytes(1920, 1080), 35), false},
        DamageCase{"Empty", {}, false},
        DamageCase{"Width40000", fileBytes(40000, 1080), false},
        DamageCase{"Height30001", fileBytes(1920, 30001), false},
        DamageCase{"WidthAboveTwoToThe31", fileBytes(0x80000000u, 1080), false},
        DamageCase{"WidthZero", fileBytes(0, 1080), false},
        DamageCase{"HeightZero", fileBytes(1920, 0), false},
        DamageCase{"OneByOneAccepted", fileBytes(1, 1), true},
        DamageCase{"Width30000Accepted", fileBytes(30000, 1080), true},
        DamageCase{"LongerFileAccepted", extended(fileBytes(1920, 1080)), true}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(DisplaySettingsFileTest, WriteThenReadKeepsEveryValue) {
    wsDisplaySettingsFile out;
    out.width = 2560;
    out.height = 1440;
    // Two flags are set together so the round trip shows that flags come back as one word, not as
    // a single chosen mode.
    out.flags = wsDisplaySettingsFile::flagFullScreen | wsDisplaySettingsFile::flagHalfSpeed;
    out.maxAnisotropy = 16;
    out.postEffectQuality = -3;
    out.shadowScale = 0.25f;
    // View i gets i * 17, so each of the twelve bytes is distinct and its position can be read off
    // its value: view 1 is 17 and view 11 is 187.
    for (int i = 0; i < 12; ++i) out.perViewSettings[i] = uint8_t(i * 17);
    ASSERT_TRUE(writeDisplaySettingsFile(device, out));
    ASSERT_EQ(fs::file_size(file()), 36u);

    // The layout on disk: little-endian words, view 0 in the lowest byte.
    std::ifstream in(file(), std::ios::binary);
    std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Width, height and flags take the first three little-endian words, in that order.
    const uint8_t head[12] = {0x00, 0x0A, 0, 0, 0xA0, 0x05, 0, 0, 5, 0, 0, 0};
    EXPECT_EQ(std::memcmp(raw.data(), head, 12), 0);
    // Bytes 20 to 23 hold shadowScale, and bytes 24 to 35 hold the twelve per-view bytes, view 0
    // first, so view 1 lands at 25 and view 11 at 35.
    EXPECT_EQ(raw[20], 0x00);
    EXPECT_EQ(raw[23], 0x3E);  // 0.25f = 0x3E800000
    EXPECT_EQ(raw[24], 0);
    EXPECT_EQ(raw[25], 17);
    EXPECT_EQ(raw[35], 11 * 17);

    wsDisplaySettingsFile back;
    ASSERT_EQ(readDisplaySettingsFile(device, back), wsDisplaySettingsRead::loaded);
    EXPECT_EQ(back.width, 2560u);
    EXPECT_EQ(back.height, 1440u);
    EXPECT_EQ(back.flags, out.flags);
    EXPECT_EQ(back.maxAnisotropy, 16u);
    EXPECT_EQ(back.postEffectQuality, -3);
    EXPECT_FLOAT_EQ(back.shadowScale, 0.25f);
    EXPECT_EQ(std::memcmp(back.perViewSettings, out.perViewSettings, 12), 0);
}

// A 20-byte file of zeros is shorter than fileSize; a write must replace it with a full 36-byte
// image instead of patching the start, and the result must then load.
TEST_F(DisplaySettingsFileTest, WriteRepairsAShortFile) {
    put(std::vector<uint8_t>(20, 0));
    wsDisplaySettingsFile out;
    out.width = 800;
    ASSERT_TRUE(writeDisplaySettingsFile(device, out));
    EXPECT_EQ(fs::file_size(file()), 36u);
    wsDisplaySettingsFile back;
    ASSERT_EQ(readDisplaySettingsFile(device, back), wsDisplaySettingsRead::loaded);
    EXPECT_EQ(back.width, 800u);
}

// Once the first write has committed, a write whose commit fails must return false and leave the
// earlier image readable, so the reader still gets width 1024 and never 640.
TEST(DisplaySettingsCommit, AFailedCommitIsReportedAndKeepsTheOldFile) {
    memorySaveDevice memory;
    wsDisplaySettingsFile first;
    first.width = 1024;
    ASSERT_TRUE(writeDisplaySettingsFile(memory, first));
    memory.failCommit = true;
    wsDisplaySettingsFile second;
    second.width = 640;
    EXPECT_FALSE(writeDisplaySettingsFile(memory, second));
    memory.failCommit = false;
    wsDisplaySettingsFile back;
    ASSERT_EQ(readDisplaySettingsFile(memory, back), wsDisplaySettingsRead::loaded);
    EXPECT_EQ(back.width, 1024u);
}

// One window size and letterbox switch, with the expected area origin, size and debug text row
// count.
struct AreaCase {
    uint32_t width, height;
    bool letterbox;
    uint32_t x, y, areaWidth, areaHeight;
    int32_t rows;
};

TEST(GameArea, FitsTheWindow) {
    // With letterbox on, the area is the largest 16:9 rectangle, centred: 1920x1200 gives
    // 1920x1080 at y = (1200 - 1080) / 2 = 60, and 2560x1080 gives x = 320. The rows match area
    // height / 10 - 2 in integer division: 576 / 10 = 57, minus 2 is 55, and heights of 0 or 1
    // both give -2.
    const AreaCase cases[] = {
        {1920, 1200, true, 0, 60, 1920, 1080, 106},
        {2560, 1080, true, 320, 0, 1920, 1080, 106},
        {1280, 720, true, 0, 0, 1280, 720, 70},
        {1920, 1200, false, 0, 0, 1920, 1200, 118},
        {1024, 768, true, 0, 96, 1024, 576, 55},
        {0, 0, true, 0, 0, 0, 0, -2},
        {15, 1, false, 0, 0, 15, 1, -2},
    };
    for (const auto& c : cases) {
        wsGameArea a = computeGameArea(c.width, c.height, c.letterbox);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(a.x, c.x);
        EXPECT_EQ(a.y, c.y);
        EXPECT_EQ(a.width, c.areaWidth);
        EXPECT_EQ(a.height, c.areaHeight);
        EXPECT_EQ(a.debugTextRows, c.rows);
    }
}

// A command line, the fullScreen value before parsing, and the expected fullScreen and window
// position afterwards.
struct OptionCase {
    const char* commandLine;
    bool startFullScreen;
    bool fullScreen;
    int32_t x, y;
};

TEST(WindowOptions, CommandLineSwitches) {
    const int32_t unset = kDefaultWindowPosition;
    // The cases show that: -fullscreen turns full screen on; any -windowpos= or -window switch
    // turns it off, even after -fullscreen and even when the position is malformed; a position
    // needs two numbers split by a comma, with spaces allowed after '=' or ','; values beyond
    // int32 clamp to INT32_MAX or INT32_MIN; text that is not a number gives 0; a comma from a
    // later switch is never taken as the separator; and unknown switches such as -nosound change
    // nothing.
    const OptionCase cases[] = {
        {"", false, false, unset, unset},
        {"", true, true, unset, unset},
        {"game.exe -fullscreen", false, true, unset, unset},
        {"-fullscreen -windowpos=100,50", false, false, 100, 50},
        {"-windowpos=100 -fullscreen", true, false, unset, unset},
        {"-windowpos=-20,300 -nosound", false, false, -20, 300},
        {"-window", true, false, unset, unset},
        {"-windowpos=99999999999,5", false, false, INT32_MAX, 5},
        {"-windowpos=7,-99999999999", false, false, 7, INT32_MIN},
        {"-windowpos=abc,def", false, false, 0, 0},
        {"-windowpos=100 -scenelink=1,2", false, false, unset, unset},
        {"-windowpos=", false, false, unset, unset},
        {"-windowpos= 100,50", false, false, 100, 50},
        {"-windowpos=100, 50", false, false, 100, 50},
    };
    for (const auto& c : cases) {
        wsWindowOptions o;
        o.fullScreen = c.startFullScreen;
        parseWindowOptions(c.commandLine, o);
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(o.fullScreen, c.fullScreen);
        EXPECT_EQ(o.windowPosX, c.x);
        EXPECT_EQ(o.windowPosY, c.y);
    }
}

}  // namespace
