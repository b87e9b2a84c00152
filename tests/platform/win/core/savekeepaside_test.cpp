// A commit that keeps the old file gives it the first free name of
// "<path>.damaged", "<path>.damaged.2", ... before the new file takes its
// place, never over an earlier one; a name that already is the old file is
// taken again; where no second name can be made the old bytes are copied.
#include "platform/host/os/savefile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SaveKeepAsideTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("pelmar-aside-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        host::clearSaveFailures();
    }
    void TearDown() override {
        host::clearSaveFailures();
        fs::remove_all(folder);
    }
    std::string at(const std::string& name) const { return (folder / name).string(); }
    static void put(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder;
};

}  // namespace

TEST_F(SaveKeepAsideTest, TheOldFileTakesTheFirstFreeName) {
    enum Before { none, one, two, folderAtFirst, linkLeftByAKill, gapAtFirst };
    const struct {
        const char* label;
        Before before;
        const char* expected;  // the aside's name after "save.bin"
    } cases[] = {
        {"no earlier one", none, ".damaged"},
        {"one earlier", one, ".damaged.2"},
        {"two earlier", two, ".damaged.3"},
        {"a folder at the first name", folderAtFirst, ".damaged.2"},
        {"the old file already there from a killed run", linkLeftByAKill, ".damaged"},
        {"a gap before an earlier one", gapAtFirst, ".damaged"},
    };
    const std::string save = at("save.bin");
    for (const auto& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        put(save, "old profile");
        if (c.before == one || c.before == two) put(save + ".damaged", "earlier 1");
        if (c.before == two) put(save + ".damaged.2", "earlier 2");
        if (c.before == gapAtFirst) put(save + ".damaged.2", "earlier 2");
        if (c.before == folderAtFirst) fs::create_directories(save + ".damaged");
        if (c.before == linkLeftByAKill) fs::create_hard_link(save, save + ".damaged");
        std::string aside;
        const std::string fresh = "new profile";
        ASSERT_TRUE(host::commitFileKeepingOld(save, fresh.data(), fresh.size(), aside)) << c.label;
        EXPECT_EQ(save + c.expected, aside) << c.label;
        EXPECT_EQ(fresh, get(save)) << c.label;
        EXPECT_EQ("old profile", get(aside)) << c.label;
        // Earlier ones are as they were, and no other name was taken.
        if (c.before == one || c.before == two) EXPECT_EQ("earlier 1", get(save + ".damaged")) << c.label;
        if (c.before == two || c.before == gapAtFirst) EXPECT_EQ("earlier 2", get(save + ".damaged.2")) << c.label;
        if (c.before == folderAtFirst) EXPECT_TRUE(fs::is_directory(save + ".damaged")) << c.label;
        size_t names = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            (void)entry;
            ++names;
        }
        const size_t expectedNames = c.before == two ? 4 : (c.before == none || c.before == linkLeftByAKill) ? 2 : 3;
        EXPECT_EQ(expectedNames, names) << c.label;
    }
}

// Nothing at the name: a plain commit, no aside.
TEST_F(SaveKeepAsideTest, NothingThereNothingKept) {
    std::string aside = "x";
    const std::string fresh = "new profile";
    ASSERT_TRUE(host::commitFileKeepingOld(at("save.bin"), fresh.data(), fresh.size(), aside));
    EXPECT_EQ("", aside);
    EXPECT_EQ(fresh, get(at("save.bin")));
    EXPECT_FALSE(fs::exists(at("save.bin.damaged")));
}

// A file system that makes no second names gets a copy; any other failure to
// keep the old file leaves it where it was and makes no new one.
TEST_F(SaveKeepAsideTest, NoSecondNameMeansACopyAndAFailureChangesNothing) {
    const std::string save = at("save.bin");
    const std::string fresh = "new profile";
    for (int error : {EPERM, EOPNOTSUPP, EMLINK}) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        put(save, "old profile");
        host::injectSaveFailure(host::SaveStep::linkAside, 0, error);
        std::string aside;
        ASSERT_TRUE(host::commitFileKeepingOld(save, fresh.data(), fresh.size(), aside)) << error;
        EXPECT_EQ(save + ".damaged", aside) << error;
        EXPECT_EQ("old profile", get(aside)) << error;
        EXPECT_EQ(fresh, get(save)) << error;
    }
    const struct {
        host::SaveStep step;
        int error;
    } failures[] = {{host::SaveStep::linkAside, EIO}, {host::SaveStep::linkAside, ENOSPC}, {host::SaveStep::syncAside, EIO}};
    for (const auto& f : failures) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        put(save, "old profile");
        host::injectSaveFailure(f.step, 0, f.error);
        std::string aside;
        errno = 0;
        EXPECT_FALSE(host::commitFileKeepingOld(save, fresh.data(), fresh.size(), aside)) << f.error;
        EXPECT_EQ(f.error, errno);
        host::clearSaveFailures();
        EXPECT_EQ("old profile", get(save)) << f.error;
        EXPECT_FALSE(fs::exists(host::commitTempPath(save))) << f.error;
        // A second name made before the failure is the old file itself, and the
        // next try takes it again.
        if (fs::exists(save + ".damaged")) EXPECT_EQ("old profile", get(save + ".damaged"));
        ASSERT_TRUE(host::commitFileKeepingOld(save, fresh.data(), fresh.size(), aside));
        EXPECT_EQ(save + ".damaged", aside);
        EXPECT_FALSE(fs::exists(save + ".damaged.2"));
    }
}
