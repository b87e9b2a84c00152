// The real binary, headless, on the sample data: the state machine walks from the boot
// state through the logos and the loading screen into the sample event's race state,
// and PELMAR_EVENT chooses the event.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string binaryDir() {
    const char* dir = std::getenv("PELMAR_BINARY_DIR");
    return dir ? dir : ".";
}

// Runs the game in a work folder with the sample packs until a text appears on stderr.
class gameRun {
public:
    gameRun(const std::string& work, const std::vector<std::string>& extraEnv) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            if (entry.rfind("PELMAR_", 0) == 0 || entry.rfind("SDL_", 0) == 0 || entry.rfind("XDG_", 0) == 0 ||
                entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        env.push_back("PELMAR_TRACE_FRAMES=1");
        env.push_back("SDL_VIDEODRIVER=offscreen");
        env.push_back("SDL_AUDIODRIVER=dummy");
        env.push_back("XDG_RUNTIME_DIR=" + work + "/runtime");
        env.push_back("XDG_DATA_HOME=" + work + "/data");
        // The GL driver keeps allocations past exit.
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
        const std::string path = binaryDir() + "/pelmar";
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            if (chdir((work + "/run").c_str()) != 0) _exit(120);
            std::vector<char*> argv{const_cast<char*>(path.c_str()), nullptr};
            std::vector<char*> envp;
            for (std::string& e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(path.c_str(), argv.data(), envp.data());
            _exit(121);
        }
        close(fds[1]);
        m_fd = fds[0];
    }
    ~gameRun() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 300 && waitpid(m_pid, &status, WNOHANG) == 0; ++i) usleep(100000);
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
        if (m_fd >= 0) close(m_fd);
    }

    bool waitFor(const std::string& text, int seconds = 120) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (output.find(text) != std::string::npos) return true;
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0) return output.find(text) != std::string::npos;
            output.append(buffer, static_cast<size_t>(n));
        }
        return false;
    }

    std::string output;

private:
    pid_t m_pid = -1;
    int m_fd = -1;
};

class stateWalk : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/pelmar-walk-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        work = dir;
        fs::create_directories(work + "/run");
        fs::create_directories(work + "/runtime");
        fs::permissions(work + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
        for (const char* name : {"vfs.zip", "vfs.dat", "vfs.bin"})
            fs::copy_file(binaryDir() + "/run/" + name, work + "/run/" + name);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(work, ec);
    }
    std::string work;
};

// The positions of the state-change lines, in order; npos when one is missing.
std::vector<size_t> positions(const std::string& output, const std::vector<std::string>& lines) {
    std::vector<size_t> at;
    size_t from = 0;
    for (const std::string& line : lines) {
        const size_t found = output.find(line, from);
        at.push_back(found);
        if (found == std::string::npos) break;
        from = found + line.size();
    }
    return at;
}

TEST_F(stateWalk, BootsThroughLogosAndLoadingIntoTheSampleRace) {
    gameRun game(work, {});
    ASSERT_TRUE(game.waitFor("-> 28 gaRace")) << game.output;
    const std::vector<std::string> walk = {
        "pelmar: state 0 gaStateBoot -> 0 gaStateBoot\n", "pelmar: state 0 gaStateBoot -> 1 gaLogos\n",
        "pelmar: state 1 gaLogos -> 27 gaLoadSaveScreen\n", "pelmar: state 27 gaLoadSaveScreen -> 28 gaRace\n"};
    const std::vector<size_t> at = positions(game.output, walk);
    ASSERT_EQ(walk.size(), at.size()) << game.output;
    for (size_t p : at) EXPECT_NE(std::string::npos, p) << game.output;
}

TEST_F(stateWalk, EnvironmentSwitchChoosesTheEvent) {
    {
        gameRun game(work, {"PELMAR_EVENT=tst_dragrace"});
        ASSERT_TRUE(game.waitFor("-> 28 gaRace")) << game.output;
        EXPECT_NE(std::string::npos, game.output.find("pelmar: event tst_dragrace\n")) << game.output;
    }
    {
        gameRun game(work, {"PELMAR_EVENT=no_such_event"});
        ASSERT_TRUE(game.waitFor("no event named \"no_such_event\"")) << game.output;
        ASSERT_TRUE(game.waitFor("pelmar: frame 20")) << game.output;
        EXPECT_EQ(std::string::npos, game.output.find("-> 27")) << game.output;
    }
}

}  // namespace
