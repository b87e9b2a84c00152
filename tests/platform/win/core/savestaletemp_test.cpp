// A temporary left beside a save file by a run killed before its rename was
// never committed: the first time a run names the file, it is removed.
#include "platform/win/core/savedevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/os/savefile.h"

namespace fs = std::filesystem;

namespace {

class SaveStaleTempTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("pelmar-staletemp-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        ASSERT_EQ(device.resolveFolder(), 0);
        fs::create_directories(device.getFolderPath());
    }
    void TearDown() override {
        device.close();
        fs::remove_all(root);
    }
    void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string folder() const { return device.getFolderPath(); }

    fs::path root;
    wsSaveDevice device;
};

}  // namespace

TEST_F(SaveStaleTempTest, ReadingTheFileRemovesItsStaleTemporary) {
    for (const char* name : {"save.bin", "graphics.dat"}) {
        const std::string path = folder() + name;
        const std::string temp = host::commitTempPath(path);
        EXPECT_EQ(folder() + "." + name + ".tmp", temp);
        put(path, "real");
        put(temp, "half");
        ASSERT_TRUE(device.open(name, wsSaveDevice::modeRead));
        EXPECT_FALSE(fs::exists(temp)) << "gone before the real file is read";
        char buffer[4] = {};
        uint32_t got = 0;
        ASSERT_TRUE(device.read(0, buffer, 4, got));
        EXPECT_EQ(4u, got);
        device.close();
        EXPECT_FALSE(fs::exists(temp)) << name;
        EXPECT_TRUE(fs::exists(path)) << name;
    }
}

// Whatever the real file holds, or when it is missing, its temporary goes
// before the first answer about that file, and the answer is the real file's:
// a temporary is never taken in its place, however whole it looks.
TEST_F(SaveStaleTempTest, TheTemporaryGoesWhateverTheRealFileHolds) {
    enum class Real { whole, missing, empty, zeros };
    enum class First { exists, openForReading, openForWriting };
    const struct {
        Real real;
        First first;
    } cases[] = {
        {Real::whole, First::exists},          {Real::missing, First::exists},
        {Real::empty, First::exists},          {Real::zeros, First::exists},
        {Real::missing, First::openForReading}, {Real::zeros, First::openForReading},
        {Real::whole, First::openForWriting},  {Real::missing, First::openForWriting},
    };
    int index = 0;
    for (const auto& c : cases) {
        // One name per case: each is touched for the first time in this run.
        const std::string name = "file" + std::to_string(index++) + ".bin";
        const std::string path = folder() + name;
        const std::string temp = host::commitTempPath(path);
        put(temp, "a whole new file");
        if (c.real == Real::whole) put(path, "the old file");
        if (c.real == Real::empty) put(path, "");
        if (c.real == Real::zeros) put(path, std::string(16, '\0'));
        bool answer = false;
        if (c.first == First::exists) answer = device.exists(name.c_str());
        if (c.first == First::openForReading) answer = device.open(name.c_str(), wsSaveDevice::modeRead);
        if (c.first == First::openForWriting) answer = device.open(name.c_str(), wsSaveDevice::modeReadWrite);
        const std::string context = name + " real " + std::to_string(static_cast<int>(c.real));
        EXPECT_FALSE(fs::exists(temp)) << context;
        EXPECT_EQ(c.real != Real::missing, answer) << context;
        if (answer && c.first != First::exists) {
            EXPECT_EQ(device.getSize(), c.real == Real::whole ? 12u : c.real == Real::zeros ? 16u : 0u) << context;
        }
        EXPECT_TRUE(device.close()) << context;
        EXPECT_EQ(c.real != Real::missing, fs::exists(path)) << context;
        EXPECT_FALSE(fs::exists(temp)) << context;
    }
}

// The temporary of a file made in this run is that file until its first
// commit, not a left-over: later calls keep it.
TEST_F(SaveStaleTempTest, TheTemporaryOfAFileMadeThisRunStays) {
    ASSERT_TRUE(device.create("made.bin", 8));
    const std::string temp = host::commitTempPath(folder() + "made.bin");
    EXPECT_TRUE(fs::exists(temp));
    EXPECT_TRUE(device.exists("made.bin"));
    ASSERT_TRUE(device.open("made.bin", wsSaveDevice::modeRead));
    EXPECT_EQ(device.getSize(), 8u);
    device.close();
    EXPECT_TRUE(fs::exists(temp));
}

// Whatever stands at a save file's temporary name that is not a file of its
// own -- a link (dangling, to a file, to a folder outside), a folder, a fifo,
// a hard link to a file elsewhere -- is never written through. Found when the
// run first names the file, or put there later (just before a write), it is
// removed with a message naming its kind, its target untouched; a folder that
// holds files stays and the write is refused with a message. Either way the
// name ends up a regular file inside the folder holding the old bytes or the
// new, never a link.
TEST_F(SaveStaleTempTest, ANonFileAtTheTemporaryNameIsNeverWrittenThrough) {
    enum class Kind { danglingLink, linkToFile, linkToFolder, emptyFolder, fullFolder, fifo, hardLink };
    enum class When { atFirstUse, beforeAWrite };
    const struct {
        Kind kind;
        const char* label;
        const char* named;  // the kind as its message names it
    } kinds[] = {{Kind::danglingLink, "dangling link", "a symbolic link"},
                 {Kind::linkToFile, "link to a file", "a symbolic link"},
                 {Kind::linkToFolder, "link to a folder", "a symbolic link"},
                 {Kind::emptyFolder, "empty folder", "a folder"},
                 {Kind::fullFolder, "folder holding a file", "a folder"},
                 {Kind::fifo, "fifo", "a fifo"},
                 {Kind::hardLink, "hard link to a file", "a hard link"}};
    const fs::path outside = root / "outside";
    int index = 0;
    for (const auto& k : kinds)
        for (When when : {When::atFirstUse, When::beforeAWrite}) {
            const std::string name = "graphics" + std::to_string(index++) + ".dat";
            const std::string context = std::string(k.label) + (when == When::atFirstUse ? " at first use" : " before a write");
            const std::string path = folder() + name;
            const std::string temp = host::commitTempPath(path);
            fs::remove_all(outside);
            fs::create_directories(outside);
            const fs::path target = outside / "target";
            put(path, "old!");
            auto plant = [&] {
                switch (k.kind) {
                    case Kind::danglingLink: fs::create_symlink(target, temp); break;
                    case Kind::linkToFile: put(target.string(), "keep"); fs::create_symlink(target, temp); break;
                    case Kind::linkToFolder: fs::create_directory(target); fs::create_directory_symlink(target, temp); break;
                    case Kind::emptyFolder: fs::create_directory(temp); break;
                    case Kind::fullFolder: fs::create_directory(temp); put(temp + "/inside", "x"); break;
                    case Kind::fifo: ASSERT_EQ(::mkfifo(temp.c_str(), 0644), 0); break;
                    case Kind::hardLink: put(target.string(), "keep"); fs::create_hard_link(target, temp); break;
                }
            };
            testing::internal::CaptureStderr();
            if (when == When::atFirstUse) plant();
            EXPECT_TRUE(device.exists(name.c_str())) << context;
            const bool stays = k.kind == Kind::fullFolder;
            if (when == When::atFirstUse)
                EXPECT_EQ(fs::exists(fs::symlink_status(temp)), stays) << context << ": cleared at first use";
            if (when == When::beforeAWrite) plant();
            const bool opened = device.open(name.c_str(), wsSaveDevice::modeReadWrite);
            const bool written = opened && device.write(0, "new!", 4);
            const bool closed = opened && device.close();
            const std::string said = testing::internal::GetCapturedStderr();
            ASSERT_TRUE(opened) << context;
            ASSERT_TRUE(written) << context;
            EXPECT_EQ(closed, !stays) << context;
            // The message names the kind and the temporary's path.
            const std::string expected =
                stays ? "pelmar: cannot write " + path + ": " + k.named + " stands at its temporary name " + temp +
                            " and could not be removed"
                      : "pelmar: removed " + temp + ": " + k.named + " stood at a save file's temporary name\n";
            EXPECT_NE(said.find(expected), std::string::npos) << context << ": said\n" << said;
            EXPECT_EQ(said.find("left unfinished by an earlier run"), std::string::npos)
                << context << ": not taken for an earlier run's temporary\n" << said;
            if (stays) {
                EXPECT_NE(std::string(device.getLastFailure()).find(path), std::string::npos) << context;
            }
            // The name: a regular file in the folder, old bytes or new.
            EXPECT_FALSE(fs::is_symlink(path)) << context;
            ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << context;
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(bytes, stays ? "old!" : "new!") << context;
            // Nothing outside the folder was made or changed.
            if (k.kind == Kind::danglingLink) EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << context;
            if (k.kind == Kind::linkToFile || k.kind == Kind::hardLink) {
                std::ifstream t(target, std::ios::binary);
                EXPECT_EQ(std::string((std::istreambuf_iterator<char>(t)), {}), "keep") << context;
            }
            if (k.kind == Kind::linkToFolder) EXPECT_TRUE(fs::is_empty(target)) << context;
            EXPECT_EQ(fs::exists(fs::symlink_status(temp)), stays) << context;
            fs::remove_all(temp);
        }
}
