#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/host/os/counter.h"
#include "platform/host/os/instancelock.h"
#include "platform/host/os/messagebox.h"
#include "platform/host/os/userinfo.h"

using namespace host;

TEST(Counter, TenMegahertzAndTestHooks) {
    int64_t f = 0;
    ASSERT_TRUE(queryCounterFrequency(f));
    EXPECT_EQ(f, 10'000'000);
    holdCounter(0x1'2345'6789LL);
    EXPECT_EQ(queryCounter(), 0x1'2345'6789LL);
    releaseCounter();
    int64_t a = queryCounter();
    setCounterOffset(1'000'000'000);
    EXPECT_GE(queryCounter() - a, 1'000'000'000);
    setCounterOffset(0);
    setCounterAvailable(false);
    EXPECT_FALSE(queryCounterFrequency(f));
    EXPECT_EQ(f, 0);
    setCounterAvailable(true);
}

TEST(Locale, LanguageIdentifiers) {
    struct Case {
        const char* locale;
        uint16_t primary;
        uint16_t sub;
    };
    const Case cases[] = {
        {"fr_FR.UTF-8", lang::French, 1},   {"pt_BR.UTF-8", lang::Portuguese, 1},
        {"pt_PT", lang::Portuguese, 2},     {"es_ES.UTF-8", lang::Spanish, 3},
        {"es_MX", lang::Spanish, 2},        {"es_PR", lang::Spanish, 20},
        {"en_GB.UTF-8", lang::English, 2},  {"en_US.UTF-8", lang::English, 1},
        {"en_IE@euro", lang::English, 6},   {"da_DK", lang::Danish, 1},
        {"zh_TW.UTF-8", lang::Chinese, 1},  {"zh_CN", lang::Chinese, 2},
        {"nb_NO", lang::Norwegian, 1},      {"C", lang::English, 1},
        {"POSIX", lang::English, 1},        {"", lang::English, 1},
        {"xx_YY", lang::English, 1},        {"DE_at", lang::German, 1},
    };
    for (const Case& c : cases) {
        uint16_t id = languageIdFromLocale(c.locale);
        EXPECT_EQ(primaryLanguage(id), c.primary) << c.locale;
        EXPECT_EQ(subLanguage(id), c.sub) << c.locale;
    }
}

TEST(Locale, EnvironmentOrderIsLcAllThenLcMessagesThenLang) {
    setenv("LANG", "fr_FR", 1);
    setenv("LC_MESSAGES", "de_DE", 1);
    setenv("LC_ALL", "it_IT", 1);
    EXPECT_EQ(primaryLanguage(userDefaultLanguageId()), lang::Italian);
    unsetenv("LC_ALL");
    EXPECT_EQ(primaryLanguage(userDefaultLanguageId()), lang::German);
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(primaryLanguage(userDefaultLanguageId()), lang::French);
    unsetenv("LANG");
}

TEST(Clock, CalendarFromTimeStamps) {
    struct Case {
        uint64_t stamp;
        CalendarTime t;
    };
    const Case cases[] = {
        {0, {1601, 1, 1, 0, 0, 0, 0}},
        {116444736000000000ull, {1970, 1, 1, 0, 0, 0, 0}},
        // 2000-02-29 12:34:56.789
        {116444736000000000ull + 951827696789ull * 10000ull, {2000, 2, 29, 12, 34, 56, 789}},
        // 2026-12-31 23:59:59
        {116444736000000000ull + 1798761599ull * 10000000ull, {2026, 12, 31, 23, 59, 59, 0}},
    };
    for (const Case& c : cases) {
        CalendarTime t = calendarFromTimeStamp(c.stamp);
        EXPECT_EQ(t.year, c.t.year);
        EXPECT_EQ(t.month, c.t.month);
        EXPECT_EQ(t.day, c.t.day);
        EXPECT_EQ(t.hour, c.t.hour);
        EXPECT_EQ(t.minute, c.t.minute);
        EXPECT_EQ(t.second, c.t.second);
        EXPECT_EQ(t.milliseconds, c.t.milliseconds);
    }
    holdUtcClock(12345);
    EXPECT_EQ(utcTimeStamp(), 12345u);
    holdUtcClock(0);
    EXPECT_GT(utcNow().year, 2020);
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstEnds) {
    char dir[] = "/tmp/pelmar-lock-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("XDG_RUNTIME_DIR", dir, 1);
    InstanceLock first;
    ASSERT_EQ(first.acquire("PELMAR"), InstanceLockResult::Acquired);
    // Another process must be refused while this one holds the lock.
    pid_t child = fork();
    if (child == 0) {
        InstanceLock second;
        _exit(second.acquire("PELMAR") == InstanceLockResult::AlreadyHeld ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    first.release();
    child = fork();
    if (child == 0) {
        InstanceLock second;
        _exit(second.acquire("PELMAR") == InstanceLockResult::Acquired ? 0 : 1);
    }
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    unsetenv("XDG_RUNTIME_DIR");
    std::string lockFile = std::string(dir) + "/PELMAR.lock";
    unlink(lockFile.c_str());
    rmdir(dir);
}

// Anything but a regular file of this user's at the lock's name cannot keep a
// second copy out: the lock fails, naming what stands there, for every copy
// alike; a regular file left by an earlier run is taken as before.
TEST(InstanceLock, AStrangerAtTheLocksNameLetsNoCopyThrough) {
    char dir[] = "/tmp/pelmar-lock-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("XDG_RUNTIME_DIR", dir, 1);
    const std::string lockFile = std::string(dir) + "/PELMAR.lock";
    const std::string other = std::string(dir) + "/other";
    enum class Stranger { folder, fifo, link, othersFile, leftOver };
    const struct {
        Stranger stranger;
        const char* told;  // null: the lock is taken
    } cases[] = {{Stranger::folder, "a folder stands at its name"},
                 {Stranger::fifo, "a fifo stands at its name"},
                 {Stranger::link, "a symbolic link stands at its name"},
                 {Stranger::othersFile, "it belongs to another user"},
                 {Stranger::leftOver, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told ? c.told : "left over");
        std::system(("rm -rf '" + lockFile + "' '" + other + "'").c_str());
        switch (c.stranger) {
            case Stranger::folder: ASSERT_EQ(mkdir(lockFile.c_str(), 0700), 0); break;
            case Stranger::fifo: ASSERT_EQ(mkfifo(lockFile.c_str(), 0600), 0); break;
            case Stranger::link:
                ASSERT_EQ(close(open(other.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
                ASSERT_EQ(symlink(other.c_str(), lockFile.c_str()), 0);
                break;
            case Stranger::othersFile:
                ASSERT_EQ(close(open(lockFile.c_str(), O_CREAT | O_WRONLY, 0666)), 0);
                ASSERT_EQ(chown(lockFile.c_str(), geteuid() + 1, getegid()), 0);
                break;
            case Stranger::leftOver: ASSERT_EQ(close(open(lockFile.c_str(), O_CREAT | O_WRONLY, 0600)), 0); break;
        }
        // Two copies, one after the other, each keeping what it got.
        InstanceLock first, second;
        const InstanceLockResult one = first.acquire("PELMAR");
        const InstanceLockResult two = second.acquire("PELMAR");
        if (c.told) {
            EXPECT_EQ(one, InstanceLockResult::Failed);
            EXPECT_EQ(two, InstanceLockResult::Failed);
            EXPECT_NE(first.failure().find(c.told), std::string::npos) << first.failure();
            EXPECT_FALSE(first.held());
        } else {
            EXPECT_EQ(one, InstanceLockResult::Acquired) << first.failure();
            EXPECT_EQ(two, InstanceLockResult::AlreadyHeld) << second.failure();
        }
    }
    unsetenv("XDG_RUNTIME_DIR");
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

TEST(MessageBox, HeadlessGoesToStderrOnly) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_FALSE(messageBoxesCanShow());
    testing::internal::CaptureStderr();
    showMessageBox("Failed %s %n to find", "", MessageBoxIcon::Error);
    showMessageBox("text", "Title", MessageBoxIcon::Error);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Failed %s %n to find\nTitle: text\n");
}

TEST(AppData, XdgThenHome) {
    std::string folder;
    setenv("XDG_DATA_HOME", "/x/data", 1);
    ASSERT_TRUE(queryAppDataFolder(folder));
    EXPECT_EQ(folder, "/x/data");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/someone", 1);
    ASSERT_TRUE(queryAppDataFolder(folder));
    EXPECT_EQ(folder, "/home/someone/.local/share");
}
