// The save device never loses a file: writes go to a working copy that close
// commits with a durable replace, whatever step fails or wherever the process
// dies.
#include "platform/host/os/savefile.h"
#include "platform/win/core/savedevice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SaveCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / ("pelmar-commit-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        ASSERT_EQ(device.setFolderName("Profiles"), 0);
        host::clearSaveFailures();
    }
    void TearDown() override {
        host::clearSaveFailures();
        host::setSaveStepWatcher(nullptr);
        device.close();
        fs::remove_all(root);
    }
    fs::path folder() const { return root / "Profiles"; }
    std::vector<uint8_t> fileBytes(const char* name) const {
        std::ifstream in(folder() / name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Opens for writing, writes the bytes at 0 and closes; close's result.
    bool saveBytes(const std::vector<uint8_t>& bytes) {
        if (!device.open("save.bin", elSaveDevice::modeReadWrite)) return false;
        if (!device.write(0, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
            device.close();
            return false;
        }
        return device.close();
    }

    fs::path root;
    wsSaveDevice device;
};

TEST_F(SaveCommitTest, FolderNameIsAPlainNameOnly) {
    EXPECT_EQ(device.getFolderPath(), root.string() + "/Profiles/");
    EXPECT_EQ(device.getPCInterface(), static_cast<elSaveDevicePC*>(&device));
    for (const char* bad : {"", ".", "..", "a/b", "..\\x", "/tmp"}) {
        EXPECT_NE(device.setFolderName(bad), 0) << bad;
        EXPECT_EQ(device.getFolderPath(), root.string() + "/Profiles/") << bad;
    }
    EXPECT_NE(device.setFolderName(nullptr), 0);
    ASSERT_EQ(device.getPCInterface()->setFolderName("Other"), 0);
    EXPECT_EQ(device.getFolderPath(), root.string() + "/Other/");
}

TEST_F(SaveCommitTest, PlatformHooksAnswerNone) {
    elSaveDevice& d = device;
    EXPECT_EQ(d.getAccountService(), nullptr);
    EXPECT_EQ(d.getBannerService(), nullptr);
    EXPECT_EQ(d.getErrorService(), nullptr);
    EXPECT_EQ(d.initialisePlatform(), 0);
    EXPECT_EQ(d.getLogoService(), nullptr);
}

TEST_F(SaveCommitTest, WriteAtTheEndOfARightSizedFileOnly) {
    const std::vector<uint8_t> tail = {9, 8, 7, 6};
    ASSERT_TRUE(device.create("save.bin", 64));
    ASSERT_TRUE(device.open("save.bin", elSaveDevice::modeReadWrite));
    EXPECT_TRUE(device.write(60, tail.data(), 4));
    EXPECT_TRUE(device.close());
    std::vector<uint8_t> bytes = fileBytes("save.bin");
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 60, bytes.end()), tail);

    ASSERT_TRUE(device.create("small.bin", 63));
    ASSERT_TRUE(device.open("small.bin", elSaveDevice::modeReadWrite));
    EXPECT_TRUE(device.write(0, tail.data(), 4));
    EXPECT_FALSE(device.write(60, tail.data(), 4));
    // The failed write throws the whole copy away, the good write too, and
    // the made file with it: nothing reached the name, which stays missing.
    EXPECT_FALSE(device.close());
    EXPECT_FALSE(fs::exists(folder() / "small.bin"));
    EXPECT_FALSE(device.open("small.bin", elSaveDevice::modeRead));
}

// A made file is committed only by a close after a good write. A refused write
// leaves the name as it was, on disk and for the rest of the run: the file
// that stands there (or none) answers again, never the staged zeros.
TEST_F(SaveCommitTest, OnlyAWrittenMadeFileReachesItsName) {
    const std::vector<uint8_t> good = {7, 7, 7, 7, 7, 7, 7, 7};
    const uint8_t byte = 1;
    enum class Then { noWrite, refusedWrite };
    const struct {
        bool goodFileStands;
        Then then;
    } cases[] = {{false, Then::noWrite}, {false, Then::refusedWrite}, {true, Then::noWrite}, {true, Then::refusedWrite}};
    int index = 0;
    for (const auto& c : cases) {
        const std::string name = "f" + std::to_string(index++) + ".bin";
        const std::string context = name + (c.goodFileStands ? " over a good file" : " new") +
                                    (c.then == Then::noWrite ? ", no write" : ", refused write");
        fs::create_directories(folder());
        if (c.goodFileStands) std::ofstream(folder() / name, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), 8);
        ASSERT_TRUE(device.create(name.c_str(), 8)) << context;
        ASSERT_TRUE(device.open(name.c_str(), elSaveDevice::modeReadWrite)) << context;
        if (c.then == Then::refusedWrite) EXPECT_FALSE(device.write(8, &byte, 1)) << context;
        EXPECT_EQ(device.close(), c.then == Then::noWrite) << context;
        // On disk: the name is as it was.
        EXPECT_EQ(fs::exists(folder() / name), c.goodFileStands) << context;
        if (c.goodFileStands) EXPECT_EQ(fileBytes(name.c_str()), good) << context;
        // For the run: a refused write forgets the made file; a file made and
        // merely closed is still the made one.
        const bool answersMade = c.then == Then::noWrite;
        EXPECT_EQ(device.exists(name.c_str()), answersMade || c.goodFileStands) << context;
        if (answersMade || c.goodFileStands) {
            ASSERT_TRUE(device.open(name.c_str(), elSaveDevice::modeRead)) << context;
            std::vector<uint8_t> back(8, 0xAA);
            uint32_t got = 0;
            ASSERT_TRUE(device.read(0, back.data(), 8, got)) << context;
            EXPECT_EQ(back, answersMade ? std::vector<uint8_t>(8, 0) : good) << context;
            device.close();
        }
    }
}

TEST_F(SaveCommitTest, TheLiveFileChangesOnlyAtClose) {
    ASSERT_TRUE(device.create("save.bin", 8));
    ASSERT_TRUE(device.open("save.bin", elSaveDevice::modeReadWrite));
    const uint8_t data[3] = {1, 2, 3};
    ASSERT_TRUE(device.write(2, data, 3));
    // A made file reaches its name at its first commit, whole.
    EXPECT_FALSE(fs::exists(folder() / "save.bin"));
    uint8_t back[8] = {};
    uint32_t got = 0;
    ASSERT_TRUE(device.read(0, back, 8, got));
    EXPECT_EQ(got, 8u);
    EXPECT_EQ(back[3], 2);
    EXPECT_TRUE(device.close());
    EXPECT_EQ(fileBytes("save.bin"), std::vector<uint8_t>({0, 0, 1, 2, 3, 0, 0, 0}));
    EXPECT_FALSE(fs::exists(host::commitTempPath((folder() / "save.bin").string())));
    // A file that stands keeps its bytes until the close as well.
    ASSERT_TRUE(device.open("save.bin", elSaveDevice::modeReadWrite));
    ASSERT_TRUE(device.write(0, data, 3));
    EXPECT_EQ(fileBytes("save.bin"), std::vector<uint8_t>({0, 0, 1, 2, 3, 0, 0, 0}));
    EXPECT_TRUE(device.close());
    EXPECT_EQ(fileBytes("save.bin"), std::vector<uint8_t>({1, 2, 3, 2, 3, 0, 0, 0}));
}

// A player's link at save.bin (to a profile in a synced folder, say) is read
// through, but a save is not written through it: the file takes the link's
// place, its target keeps its bytes, and stderr says so once, naming it.
TEST_F(SaveCommitTest, ALinkAtTheNameIsReplacedAndTold) {
    const fs::path elsewhere = root / "synced";
    fs::create_directories(elsewhere);
    fs::create_directories(folder());
    const std::vector<uint8_t> linked(16, 0x33), saved(16, 0x44), again(16, 0x55);
    std::ofstream(elsewhere / "profile.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(linked.data()), static_cast<std::streamsize>(linked.size()));
    fs::create_symlink(elsewhere / "profile.bin", folder() / "save.bin");
    const std::string path = (folder() / "save.bin").string(), target = (elsewhere / "profile.bin").string();
    EXPECT_EQ(device.lookUp("save.bin", nullptr), elSaveFileState::readable);

    testing::internal::CaptureStderr();
    EXPECT_TRUE(saveBytes(saved));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pelmar: " + path + " was a symbolic link to " + target +
                  "; a save is never written through a link, so the file is now written in the save folder and " +
                  target + " is no longer updated\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder() / "save.bin")));
    EXPECT_EQ(fileBytes("save.bin"), saved);
    std::ifstream in(elsewhere / "profile.bin", std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), linked);

    // Told once: the next save finds the file of its own.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(saveBytes(again));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fileBytes("save.bin"), again);
}

TEST_F(SaveCommitTest, AFailedStepLeavesTheOldBytes) {
    const std::vector<uint8_t> oldBytes(100, 0x11), newBytes(100, 0x22);
    for (host::SaveStep step : {host::SaveStep::openTemp, host::SaveStep::write, host::SaveStep::syncFile,
                                host::SaveStep::closeFile, host::SaveStep::rename}) {
        ASSERT_TRUE(device.create("save.bin", 100));
        ASSERT_TRUE(saveBytes(oldBytes));
        host::injectSaveFailure(step);
        EXPECT_FALSE(saveBytes(newBytes)) << static_cast<int>(step);
        host::clearSaveFailures();
        EXPECT_EQ(fileBytes("save.bin"), oldBytes) << static_cast<int>(step);
        EXPECT_FALSE(fs::exists(host::commitTempPath((folder() / "save.bin").string()))) << static_cast<int>(step);
        // create writes only the temporary (it renames nothing): a failed
        // one keeps the old file, and so does a made one until its commit.
        host::injectSaveFailure(step);
        EXPECT_EQ(device.create("save.bin", 10), step == host::SaveStep::rename) << static_cast<int>(step);
        host::clearSaveFailures();
        EXPECT_EQ(fileBytes("save.bin"), oldBytes) << static_cast<int>(step);
    }
    // The folder flush comes after the rename: the new bytes are in place, but
    // the save is reported as not made durable.
    ASSERT_TRUE(device.create("save.bin", 100));
    host::injectSaveFailure(host::SaveStep::syncFolder);
    EXPECT_FALSE(saveBytes(newBytes));
    EXPECT_EQ(fileBytes("save.bin"), newBytes);
}

// A made file whose first commit fails is gone, its temporary too: the name
// stays empty, and the next create starts again.
TEST_F(SaveCommitTest, AFailedFirstCommitLeavesNoFile) {
    const std::string temp = host::commitTempPath((folder() / "save.bin").string());
    ASSERT_TRUE(device.create("save.bin", 4));
    host::injectSaveFailure(host::SaveStep::rename);
    EXPECT_FALSE(saveBytes({1, 2, 3, 4}));
    host::clearSaveFailures();
    EXPECT_FALSE(device.exists("save.bin"));
    EXPECT_FALSE(fs::exists(folder() / "save.bin"));
    EXPECT_FALSE(fs::exists(temp));
    ASSERT_TRUE(device.create("save.bin", 4));
    EXPECT_TRUE(saveBytes({1, 2, 3, 4}));
    EXPECT_EQ(fileBytes("save.bin"), std::vector<uint8_t>({1, 2, 3, 4}));
}

TEST_F(SaveCommitTest, StaleTemporaryFileIsIgnoredAndReplaced) {
    ASSERT_TRUE(device.create("save.bin", 4));
    ASSERT_TRUE(saveBytes({0, 0, 0, 0}));
    const std::string temp = host::commitTempPath((folder() / "save.bin").string());
    { std::ofstream(temp, std::ios::binary) << "stale bytes of a killed save"; }
    ASSERT_TRUE(device.open("save.bin", elSaveDevice::modeRead));
    EXPECT_EQ(device.getSize(), 4u);
    device.close();
    ASSERT_TRUE(saveBytes({5, 6, 7, 8}));
    EXPECT_EQ(fileBytes("save.bin"), std::vector<uint8_t>({5, 6, 7, 8}));
    EXPECT_FALSE(fs::exists(temp));
}

// Kills a child that saves two profiles in turn and checks that the file is
// always one of them whole.
class SaveKillTest : public SaveCommitTest {
protected:
    static constexpr uint32_t kSize = 40000;
    static std::vector<uint8_t> profile(int which) {
        std::vector<uint8_t> bytes(kSize);
        for (uint32_t i = 0; i < kSize; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + which * 101) & 0xFF);
        return bytes;
    }
    void expectWholeProfile(const char* context) {
        std::vector<uint8_t> bytes = fileBytes("save.bin");
        EXPECT_TRUE(bytes == profile(0) || bytes == profile(1)) << context << ": " << bytes.size() << " bytes";
    }
    [[noreturn]] void saveForever() {
        for (int turn = 0;; ++turn) saveBytes(profile(turn & 1));
    }
};

int killAtStepCount = -1;
void killAtStep(host::SaveStep) {
    if (--killAtStepCount == 0) ::raise(SIGKILL);
}

TEST_F(SaveKillTest, KilledAtEachStepOfTheCommit) {
    ASSERT_TRUE(device.create("save.bin", kSize));
    ASSERT_TRUE(saveBytes(profile(0)));
    const int steps = static_cast<int>(host::SaveStep::count);
    // Kill before every step of the first two commits.
    for (int k = 1; k <= 2 * steps; ++k) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            killAtStepCount = k;
            host::setSaveStepWatcher(killAtStep);
            saveForever();
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << k;
        expectWholeProfile(("step " + std::to_string(k)).c_str());
    }
}

// The first write of a file: create, then the content written and closed, as
// the save game and the display settings make theirs. Killed before any step
// of it, the file under its name is missing or whole, never the zeros create
// makes (which the next start would take for a damaged file).
TEST_F(SaveKillTest, KilledDuringAFirstWrite) {
    const struct {
        const char* name;
        uint32_t size;
    } files[] = {{"save.bin", kSize}, {"graphics.dat", 36}};
    const int steps = static_cast<int>(host::SaveStep::count);
    for (const auto& f : files) {
        std::vector<uint8_t> content = profile(1);
        content.resize(f.size);
        for (int k = 1; k <= 2 * steps; ++k) {
            const std::string context = std::string(f.name) + " step " + std::to_string(k);
            fs::remove_all(folder());
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                killAtStepCount = k;
                host::setSaveStepWatcher(killAtStep);
                bool ok = device.create(f.name, f.size) && device.open(f.name, elSaveDevice::modeReadWrite) &&
                          device.write(0, content.data(), f.size);
                ::_exit(device.close() && ok ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child) << context;
            // A run the kill did not reach has made the file.
            if (WIFEXITED(status)) EXPECT_EQ(WEXITSTATUS(status), 0) << context;
            const bool present = fs::exists(folder() / f.name);
            if (present) EXPECT_EQ(fileBytes(f.name), content) << context;
            else EXPECT_TRUE(WIFSIGNALED(status)) << context;
        }
    }
}

TEST_F(SaveKillTest, KilledAtRandomMoments) {
    ASSERT_TRUE(device.create("save.bin", kSize));
    ASSERT_TRUE(saveBytes(profile(0)));
    std::mt19937 rng(12345);
    for (int round = 0; round < 12; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) saveForever();
        ::usleep(200 + rng() % 20000);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        expectWholeProfile(("round " + std::to_string(round)).c_str());
    }
}

}  // namespace

// A failure to make or write a file keeps where and why, in the system's words.
TEST_F(SaveCommitTest, FailuresNameThePathAndTheSystemsReason) {
    elSaveDevicePC& pc = *device.getPCInterface();
    EXPECT_STREQ("", pc.getLastFailure());
    // A file where the folder should be.
    std::ofstream(folder()) << "not a folder";
    EXPECT_FALSE(device.create("save.bin", 16));
    const std::string notFolder = pc.getLastFailure();
    EXPECT_EQ(0u, notFolder.find(folder().string() + "/: ")) << notFolder;
    EXPECT_GT(notFolder.size(), folder().string().size() + 4) << notFolder;
    fs::remove(folder());
    // A folder nobody may write in (root may; the injected failure stands in).
    fs::create_directories(folder());
    fs::permissions(folder(), fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    if (::geteuid() == 0) host::injectSaveFailure(host::SaveStep::openTemp);
    EXPECT_FALSE(device.create("save.bin", 16));
    const std::string denied = pc.getLastFailure();
    EXPECT_EQ((folder() / "save.bin").string() + ": " +
                  std::strerror(::geteuid() == 0 ? EIO : EACCES),
              denied);
    fs::permissions(folder(), fs::perms::owner_all, fs::perm_options::replace);
    // A failed commit of a write names the file.
    host::clearSaveFailures();
    ASSERT_TRUE(device.create("save.bin", 4));
    host::injectSaveFailure(host::SaveStep::rename);
    EXPECT_FALSE(saveBytes({1, 2, 3, 4}));
    EXPECT_EQ((folder() / "save.bin").string() + ": " + std::strerror(EIO), std::string(pc.getLastFailure()));
}
