// The save device tells a file that is not there from one that stands there but
// cannot be opened or read whole, and never waits on what is not a regular
// file. Faults a test run as root cannot meet (no right to read, no file
// handle left, an input/output error) come through the device's read faults.
#include "platform/win/core/savedevice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SaveLookUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / ("pelmar-lookup-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        ASSERT_EQ(device.setFolderName("Profiles"), 0);
        fs::create_directories(folder());
        wsSaveDevice::clearReadFaults();
    }
    void TearDown() override {
        wsSaveDevice::clearReadFaults();
        device.close();
        fs::remove_all(root);
    }
    fs::path folder() const { return root / "Profiles"; }
    std::string path() const { return (folder() / "save.bin").string(); }
    static std::vector<uint8_t> bytes() {
        std::vector<uint8_t> b(150000);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 13 + 5);
        return b;
    }
    void writeProfile() const {
        const std::vector<uint8_t> b = bytes();
        std::ofstream(path(), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    std::vector<uint8_t> onDisk() const {
        std::ifstream in(path(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root;
    wsSaveDevice device;
};

const char* stateName(elSaveFileState s) {
    return s == elSaveFileState::absent ? "absent" : s == elSaveFileState::readable ? "readable" : "unreadable";
}

}  // namespace

// Absent only when nothing stands at the name; unreadable for every cause, with
// the path and the reason; readable when read whole. Whatever the answer, the
// file is left as it was.
TEST_F(SaveLookUpTest, AnswersAbsentUnreadableOrReadable) {
    enum Setup { nothing, profile, folderThere, fifoThere, fileForFolder };
    using Step = wsSaveDevice::ReadStep;
    const struct {
        const char* label;
        Setup setup;
        bool fault;
        Step step;
        int error;
        int skip;
        elSaveFileState expected;
        std::string reason;  // after "<path>: "
    } cases[] = {
        {"not found", nothing, false, Step::open, 0, 0, elSaveFileState::absent, ""},
        {"a file where the folder should be", fileForFolder, false, Step::open, 0, 0, elSaveFileState::absent, ""},
        {"readable", profile, false, Step::open, 0, 0, elSaveFileState::readable, ""},
        {"no right to read it", profile, true, Step::open, EACCES, 0, elSaveFileState::unreadable,
         std::strerror(EACCES)},
        {"no file handle left", profile, true, Step::open, EMFILE, 0, elSaveFileState::unreadable,
         std::strerror(EMFILE)},
        {"input/output error at once", profile, true, Step::read, EIO, 0, elSaveFileState::unreadable,
         std::strerror(EIO)},
        {"input/output error part-way", profile, true, Step::read, EIO, 1, elSaveFileState::unreadable,
         std::strerror(EIO)},
        {"a short read", profile, true, Step::read, 0, 0, elSaveFileState::unreadable,
         "only 32768 of its 150000 bytes could be read"},
        {"a folder", folderThere, false, Step::open, 0, 0, elSaveFileState::unreadable, std::strerror(EISDIR)},
        {"a fifo", fifoThere, false, Step::open, 0, 0, elSaveFileState::unreadable,
         "not a regular file but a fifo"},
        // A fault on another file's name leaves this one alone.
        {"a fault for another file", profile, true, Step::open, EACCES, 0, elSaveFileState::readable, ""},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder());
        fs::create_directories(folder());
        if (c.setup == profile) writeProfile();
        if (c.setup == folderThere) fs::create_directories(path());
        if (c.setup == fifoThere) ASSERT_EQ(::mkfifo(path().c_str(), 0644), 0) << c.label;
        if (c.setup == fileForFolder) {
            fs::remove_all(folder());
            std::ofstream(folder()) << "not a folder";
        }
        const bool otherFile = std::strcmp(c.label, "a fault for another file") == 0;
        if (c.fault) wsSaveDevice::injectReadFault(c.step, c.error, c.skip, otherFile ? "graphics.dat" : "save.bin");
        std::string reason = "left from before";
        const elSaveFileState got = device.lookUp("save.bin", &reason);
        wsSaveDevice::clearReadFaults();
        EXPECT_STREQ(stateName(c.expected), stateName(got)) << c.label << ": " << reason;
        if (c.expected == elSaveFileState::unreadable)
            EXPECT_EQ(path() + ": " + c.reason, reason) << c.label;
        else
            EXPECT_EQ("", reason) << c.label;
        if (c.setup == profile) EXPECT_TRUE(onDisk() == bytes()) << c.label;
        if (c.setup == folderThere) EXPECT_TRUE(fs::is_directory(path())) << c.label;
        if (c.setup == fifoThere) EXPECT_TRUE(fs::is_fifo(path())) << c.label;
    }
}

// exists and open answer as lookUp does: an unreadable file neither exists nor
// opens, and the open tells where and why.
TEST_F(SaveLookUpTest, ExistsAndOpenRefuseWhatCannotBeRead) {
    writeProfile();
    EXPECT_TRUE(device.exists("save.bin"));
    ASSERT_TRUE(device.open("save.bin", elSaveDevice::modeRead));
    device.close();
    wsSaveDevice::injectReadFault(wsSaveDevice::ReadStep::open, EACCES);
    EXPECT_FALSE(device.exists("save.bin"));
    wsSaveDevice::injectReadFault(wsSaveDevice::ReadStep::open, EACCES);
    EXPECT_FALSE(device.open("save.bin", elSaveDevice::modeRead));
    EXPECT_EQ(path() + ": " + std::strerror(EACCES), std::string(device.getLastFailure()));
    // A read that fails part-way is told with the file's path.
    ASSERT_TRUE(device.open("save.bin", elSaveDevice::modeRead));
    std::vector<uint8_t> buffer(1000);
    uint32_t got = 0;
    wsSaveDevice::injectReadFault(wsSaveDevice::ReadStep::read, EIO);
    EXPECT_FALSE(device.read(100, buffer.data(), 1000, got));
    EXPECT_EQ(path() + ": " + std::strerror(EIO), std::string(device.getLastFailure()));
    // A short read gives fewer bytes without an error.
    wsSaveDevice::injectReadFault(wsSaveDevice::ReadStep::read, 0);
    EXPECT_TRUE(device.read(100, buffer.data(), 1000, got));
    EXPECT_EQ(500u, got);
    device.close();
    EXPECT_TRUE(onDisk() == bytes());
}

// A fifo at the name is refused at once by every way in, for reading and for
// writing; none waits for a writer to come. Run in a child that the test ends
// should it hang, so that a wait fails the test rather than stopping it.
TEST_F(SaveLookUpTest, AFifoIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(path().c_str(), 0644), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        if (device.exists("save.bin")) failures |= 1;
        if (device.open("save.bin", elSaveDevice::modeRead)) failures |= 2;
        if (device.open("save.bin", elSaveDevice::modeReadWrite)) failures |= 4;
        if (std::string(device.getLastFailure()) != path() + ": not a regular file but a fifo") failures |= 8;
        ::_exit(failures);
    }
    int status = 0;
    pid_t done = 0;
    // A hang guard only: a child that does not block ends at once.
    for (int i = 0; i < 600 && (done = ::waitpid(child, &status, WNOHANG)) == 0; ++i) ::usleep(100000);
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the device waited on the fifo";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1 exists, 2 open to read, 4 open to write, 8 the failure told";
    EXPECT_TRUE(fs::is_fifo(path()));
}

// The test switch takes "<file>:<open|read>:<cause>[:<skip>]" and refuses
// anything else with a reason.
TEST(SaveReadFaultSwitch, TakesOnlyWhatItNames) {
    const struct {
        const char* text;
        bool taken;
    } cases[] = {{"save.bin:open:EACCES", true}, {"save.bin:read:EIO:2", true}, {"save.bin:read:short", true},
                 {"save.bin:open:short", false}, {"save.bin:write:EIO", false}, {"save.bin:open:EWHAT", false},
                 {"open:EACCES", false},         {"../x:open:EIO", false},       {"save.bin:read:EIO:-1", false},
                 {"save.bin:read:EIO:2x", false}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(c.taken, wsSaveDevice::injectReadFaultFromText(c.text, &error)) << c.text;
        EXPECT_EQ(c.taken, error.empty()) << c.text << ": " << error;
        wsSaveDevice::clearReadFaults();
    }
    std::string error = "x";
    EXPECT_FALSE(wsSaveDevice::injectReadFaultFromText(nullptr, &error));
    EXPECT_EQ("", error);
}
