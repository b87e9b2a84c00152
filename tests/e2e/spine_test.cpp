// The real binary, headless: start-up, frames, quitting on a signal, the single
// instance, a missing data root and the command-line switches.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testtime.h"
#include "tools/packwriter.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string binary() {
#ifdef PELMAR_GAME_BINARY
    return PELMAR_GAME_BINARY;
#endif
    const char* dir = std::getenv("PELMAR_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/pelmar";
}

class Game {
public:
    // An entry of extraEnv without "=" unsets that name. With `user`, the game
    // runs as that user (the tests run as root).
    Game(const std::string& workDir, const std::string& runtimeDir, std::vector<std::string> args,
         std::vector<std::string> extraEnv = {}, uid_t user = static_cast<uid_t>(-1)) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            if (entry.rfind("XDG_RUNTIME_DIR=", 0) == 0 || entry.rfind("XDG_DATA_HOME=", 0) == 0 ||
                entry.rfind("PELMAR_TRACE_FRAMES=", 0) == 0 ||
                entry.rfind("SDL_", 0) == 0 || entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
                entry.rfind("WAYLAND_DISPLAY=", 0) == 0 || entry.rfind("PELMAR_RENDERER=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
        env.push_back("XDG_DATA_HOME=" + runtimeDir + "/data");
        env.push_back("PELMAR_TRACE_FRAMES=1");
        env.push_back("SDL_VIDEODRIVER=offscreen");
        env.push_back("SDL_AUDIODRIVER=dummy");
        // The GL driver keeps allocations past exit.
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        // First, so that a test's own value wins over the defaults above (the first
        // entry of a name is the one read).
        env.insert(env.begin(), extraEnv.begin(), extraEnv.end());
        for (const std::string& entry : extraEnv)
            if (entry.find('=') == std::string::npos)
                env.erase(std::remove_if(env.begin(), env.end(),
                                         [&](const std::string& e) { return e == entry || e.rfind(entry + "=", 0) == 0; }),
                          env.end());
        std::string path = binary();
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 2);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            close(fds[0]);
            close(fds[1]);
            if (chdir(workDir.c_str()) != 0) _exit(120);
            if (user != static_cast<uid_t>(-1) && (setgid(user) != 0 || setuid(user) != 0)) _exit(122);
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (std::string& e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(path.c_str(), argv.data(), envp.data());
            _exit(121);
        }
        close(fds[1]);
        errFd = fds[0];
        fcntl(errFd, F_SETFL, O_NONBLOCK);
    }
    ~Game() {
        if (pid > 0 && status < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (errFd >= 0) close(errFd);
    }

    // Reads stderr until `text` appears: false when the game made `seconds` of
    // game time in frames (60 a second: these runs keep the display's pace)
    // without it, ended, or stopped making frames.
    bool waitFor(const std::string& text, int seconds = 120) {
        const long until = trace.frames() + trace.framesFor(seconds);
        trace.startWait();
        while (output.find(text) == std::string::npos) {
            if (trace.frames() >= until) return false;
            if (trace.stalled()) {
                ADD_FAILURE() << trace.stallReport("\"" + text + "\"");
                return false;
            }
            if (!readSome(50) && exited()) return output.find(text) != std::string::npos;
        }
        return true;
    }
    // The exit status (-1000 when it made `seconds` of game time in frames, or
    // stopped making frames, without ending).
    int exitCode(int seconds = 120) {
        const long until = trace.frames() + trace.framesFor(seconds);
        trace.startWait();
        while (trace.frames() < until) {
            readSome(20);
            if (exited()) {
                while (readSome(0)) {
                }
                return WIFEXITED(status) ? static_cast<int8_t>(WEXITSTATUS(status)) : -1000 - WTERMSIG(status);
            }
            if (trace.stalled()) {
                ADD_FAILURE() << trace.stallReport("the game to end");
                break;
            }
        }
        return -1000;
    }
    void signal(int sig) { kill(pid, sig); }

    pid_t pid = -1;
    std::string output;

private:
    bool readSome(int timeoutMs) {
        pollfd p{errFd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        ssize_t n = read(errFd, buffer, sizeof buffer);
        if (n <= 0) return false;
        output.append(buffer, static_cast<size_t>(n));
        trace.scan(output);
        return true;
    }
    bool exited() {
        if (status >= 0) return true;
        int s = 0;
        if (waitpid(pid, &s, WNOHANG) == pid) status = s;
        return status >= 0;
    }
    int errFd = -1;
    int status = -1;
    frameTrace trace;
};

class Spine : public testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/pelmar-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root = dir;
        runtime = root + "/runtime";
        work = root + "/work";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(work);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void writePacks() {
        packWriterOutput images;
        std::string error;
        ASSERT_TRUE(packBuild({{"readme.txt", {'h', 'i'}, true}}, images, &error)) << error;
        ASSERT_TRUE(packWriteLevel(work, 0, images, &error)) << error;
    }

    void runUntilSigterm(const std::vector<std::string>& env);

    std::string root, runtime, work;
};

}  // namespace

TEST_F(Spine, RunsFramesHeadlessAndQuitsWithZeroOnSigterm) {
    writePacks();
    // The full render device, then the clear-and-present stand-in.
    for (const char* renderer : {"PELMAR_RENDERER=device", "PELMAR_RENDERER=standin"}) {
        SCOPED_TRACE(renderer);
        runUntilSigterm({renderer});
    }
}

void Spine::runUntilSigterm(const std::vector<std::string>& env) {
    Game game(work, runtime, {}, env);
    ASSERT_TRUE(game.waitFor("pelmar: frame 5")) << game.output;
    EXPECT_NE(game.output.find("pelmar: window open"), std::string::npos);
    game.signal(SIGTERM);
    EXPECT_EQ(game.exitCode(), 0) << game.output;
    // The close request ends the loop in the iteration that read it: one frame end follows.
    size_t close = game.output.find("pelmar: close requested");
    size_t done = game.output.find("pelmar: main thread done");
    ASSERT_NE(close, std::string::npos) << game.output;
    ASSERT_NE(done, std::string::npos) << game.output;
    std::string tail = game.output.substr(close, done - close);
    size_t frames = 0;
    for (size_t at = tail.find("pelmar: frame"); at != std::string::npos; at = tail.find("pelmar: frame", at + 1)) ++frames;
    EXPECT_EQ(frames, 1u) << tail;
}

TEST_F(Spine, SecondInstanceExitsWithMinusTwoAndOpensNoWindow) {
    writePacks();
    Game first(work, runtime, {});
    ASSERT_TRUE(first.waitFor("pelmar: frame 1")) << first.output;
    Game second(work, runtime, {});
    EXPECT_EQ(second.exitCode(), -2) << second.output;
    EXPECT_EQ(second.output.find("window open"), std::string::npos) << second.output;
    // One line says why, with the lock file the first copy holds.
    EXPECT_EQ("pelmar: another copy of the game is running (it holds the lock file " + runtime +
                  "/data/Pelmar/Pelmar/PELMAR.lock)\n",
              second.output);
    first.signal(SIGINT);
    EXPECT_EQ(first.exitCode(), 0) << first.output;
}

// One copy at a time on a save folder, whatever runtime folder each copy's
// session has (present, gone as after su, unwritable or unset): the first copy
// starts and holds the lock in the save folder; a second copy on that save
// folder is refused with -2 though its session's runtime folder is another;
// a copy on another save folder runs beside the first. Played as a player,
// not as root, who may write anywhere.
TEST_F(Spine, OneCopyPerSaveFolderWhateverTheRuntimeFolder) {
    writePacks();
    const uid_t player = geteuid() == 0 ? 65534 : geteuid();
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const auto playersFolder = [&](const std::string& folder, fs::perms perms) {
        fs::create_directories(folder);
        ASSERT_EQ(chown(folder.c_str(), player, player), 0);
        fs::permissions(folder, perms, fs::perm_options::replace);
    };
    const std::string sessionB = root + "/rtB";
    playersFolder(sessionB, fs::perms::owner_all);
    const struct {
        const char* label;
        std::string runtime;  // the first copy's XDG_RUNTIME_DIR; empty: unset
        fs::perms made;       // how the test makes it; none: not made
    } cases[] = {
        {"present", root + "/rtA", fs::perms::owner_all},
        {"missing", root + "/rtGone", fs::perms::none},
        {"unwritable", root + "/rtLocked", fs::perms::owner_read | fs::perms::owner_exec},
        {"unset", "", fs::perms::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string data = root + "/data-" + c.label, other = root + "/other-" + c.label;
        playersFolder(data, fs::perms::owner_all);
        playersFolder(other, fs::perms::owner_all);
        if (c.made != fs::perms::none) playersFolder(c.runtime, c.made);
        const std::string session = c.runtime.empty() ? "XDG_RUNTIME_DIR" : "XDG_RUNTIME_DIR=" + c.runtime;
        const std::string lockFile = data + "/Pelmar/Pelmar/PELMAR.lock";

        Game first(work, runtime, {}, {session, "XDG_DATA_HOME=" + data}, player);
        ASSERT_TRUE(first.waitFor("pelmar: frame 5")) << first.output;
        EXPECT_EQ(first.output.find("does not start"), std::string::npos) << first.output;
        EXPECT_TRUE(fs::is_regular_file(lockFile));

        Game second(work, runtime, {}, {"XDG_RUNTIME_DIR=" + sessionB, "XDG_DATA_HOME=" + data}, player);
        EXPECT_EQ(second.exitCode(20), -2);
        EXPECT_EQ("pelmar: another copy of the game is running (it holds the lock file " + lockFile + ")\n",
                  second.output);

        // One session, two save folders: the lock is the folder's, not the
        // session's (once is enough to show it).
        if (&c == &cases[0]) {
            Game beside(work, runtime, {}, {session, "XDG_DATA_HOME=" + other}, player);
            EXPECT_TRUE(beside.waitFor("pelmar: frame 5")) << beside.output;
            beside.signal(SIGINT);
            EXPECT_EQ(beside.exitCode(), 0) << beside.output;
        }

        first.signal(SIGINT);
        EXPECT_EQ(first.exitCode(), 0) << first.output;
    }
}

TEST_F(Spine, MissingDataRootShowsItsErrorAndExitsBeforeAnyWindow) {
    Game game(work, runtime, {});
    EXPECT_EQ(game.exitCode(), -1) << game.output;
    EXPECT_NE(game.output.find("Failed to find data packfile!"), std::string::npos) << game.output;
    EXPECT_EQ(game.output.find("window open"), std::string::npos) << game.output;
}

TEST_F(Spine, RenderDeviceThatCannotStartEndsTheProcessWithFailure) {
    writePacks();
    // No video driver of that name: the window cannot open, so the render device's
    // initialisation fails on either renderer.
    for (const char* renderer : {"PELMAR_RENDERER=device", "PELMAR_RENDERER=standin"}) {
        SCOPED_TRACE(renderer);
        Game game(work, runtime, {}, {"SDL_VIDEODRIVER=no-such-driver", renderer});
        EXPECT_EQ(game.exitCode(), -1) << game.output;
        EXPECT_EQ(game.output.find("window open"), std::string::npos) << game.output;
        EXPECT_EQ(game.output.find("pelmar: started"), std::string::npos) << "no main game thread\n" << game.output;
    }
}

TEST_F(Spine, PacksThatCannotBeMountedEndTheProcessWithFailure) {
    writePacks();
    ASSERT_TRUE(packWriteBytes(work + "/vfs.dat", {1, 2}));  // too short to be a pack header
    Game game(work, runtime, {});
    EXPECT_EQ(game.exitCode(), -1) << game.output;
    EXPECT_NE(game.output.find("Pelmar: "), std::string::npos) << "the error box is titled with the game title\n"
                                                               << game.output;
    EXPECT_EQ(game.output.find("pelmar: frame"), std::string::npos) << game.output;
}

TEST_F(Spine, SwitchesMatchInAnyLetterCase) {
    writePacks();
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    const Case cases[] = {
        {{"-NoSound"}, "pelmar: started muted"},
        {{"-windowed", "-MUTESOUND"}, "pelmar: started muted"},
        {{"CAR.BDAE"}, "pelmar: started modelviewer"},
        {{"-ModelViewer", "-NOSOUND"}, "pelmar: started muted modelviewer"},
    };
    for (const Case& c : cases) {
        Game game(work, runtime, c.args);
        EXPECT_TRUE(game.waitFor("pelmar: frame 1")) << game.output;
        EXPECT_NE(game.output.find(c.expected), std::string::npos) << c.args[0] << "\n" << game.output;
        game.signal(SIGTERM);
        EXPECT_EQ(game.exitCode(), 0) << game.output;
    }
    Game plain(work, runtime, {});
    ASSERT_TRUE(plain.waitFor("pelmar: frame 1")) << plain.output;
    EXPECT_NE(plain.output.find("pelmar: started\n"), std::string::npos) << plain.output;
    plain.signal(SIGTERM);
    EXPECT_EQ(plain.exitCode(), 0);
}

TEST_F(Spine, AnOnlineClientThatCannotStartEndsTheGameBeforeAnyWindow) {
    writePacks();
    Game game(work, runtime, {}, {"PELMAR_ONLINE_FAULTS=no-client"});
    EXPECT_EQ(game.exitCode(), -1) << game.output;
    EXPECT_NE(game.output.find("Steam must be running to play this game (SteamAPI_Init() failed)."), std::string::npos)
        << game.output;
    EXPECT_EQ(game.output.find("window open"), std::string::npos) << game.output;
}

TEST_F(Spine, OnlineStatisticsThatCannotStartEndTheGame) {
    writePacks();
    Game game(work, runtime, {}, {"PELMAR_ONLINE_FAULTS=no-interfaces"});
    EXPECT_EQ(game.exitCode(), -1) << game.output;
    EXPECT_EQ(game.output.find("pelmar: started"), std::string::npos) << game.output;
    EXPECT_EQ(game.output.find("pelmar: frame"), std::string::npos) << game.output;
}

TEST_F(Spine, AnOnlineStoreThatCannotBeUsedLetsTheGameRunOn) {
    writePacks();
    Game game(work, runtime, {}, {"PELMAR_ONLINE_FAULTS=io,stats-not-ok"});
    ASSERT_TRUE(game.waitFor("pelmar: frame 3")) << game.output;
    game.signal(SIGTERM);
    EXPECT_EQ(game.exitCode(), 0) << game.output;
}
