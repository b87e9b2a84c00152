// The runs behind `make coverage`, PELMAR_COVERAGE_JOBS (3) games at a time:
// - every sample event named in PELMAR_COVERAGE_EVENTS (comma-separated),
//   started headless with the fixed step and coverage_drive.pad, run to its
//   results or for at most PELMAR_COVERAGE_SECONDS (60) of wall time;
// - the front-end drives named in PELMAR_COVERAGE_DRIVES (comma-separated, or
//   "all"): the whole road from the logos, the hub's roads, the event select's
//   leaderboard and hot seat, the archives and career pages, the pause options
//   and control options, token purchases, the front end by pad and by
//   keyboard, first starts, each screen the start switch opens (walked by
//   coverage_screens.pad), the credits, the model viewer and the live link
//   with an editor session. Each runs to its last awaited line, to
//   its own end, or for its own game seconds, and for at most
//   PELMAR_COVERAGE_DRIVE_SECONDS (300) of wall time.
// PELMAR_COVERAGE_LOGS (a folder) keeps each game's output as <run>.log.
// Without either list the case is skipped, so the ordinary suite never pays for it.
//
// Each game writes its counts to PELMAR_COVERAGE_PROFILES/<run>-<pid>.profraw
// (an instrumented game reads LLVM_PROFILE_FILE when it starts); this program's
// own counts go wherever its LLVM_PROFILE_FILE says, so they never mix with the
// game's. A run that crashes, cannot start its event, ends before its awaited
// line, logs a refused entity or writes no counts is reported and fails the
// case; the others still run and count.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/gamerun.h"
#include "support/profileedit.h"
#include "support/runfolder.h"
#include "support/testtime.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::vector<std::string> listFrom(const char* variable) {
    std::vector<std::string> out;
    const char* list = std::getenv(variable);
    if (!list) return out;
    std::istringstream in(list);
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty()) out.push_back(name);
    return out;
}

int environmentNumber(const char* name, int fallback, int lowest, int highest) {
    const char* text = std::getenv(name);
    const int value = text && *text ? std::atoi(text) : fallback;
    return std::clamp(value, lowest, highest);
}

// The count files a run named `name` left in `folder`.
int countFiles(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    int n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind(name + "-", 0) == 0 && entry.path().extension() == ".profraw") ++n;
    }
    return n;
}

// One game run of the coverage drive.
struct plannedRun {
    // Names the run's count files and its report line.
    std::string name;
    std::vector<std::string> env;
    // Command-line arguments after the program name.
    std::vector<std::string> args;
    // The save the run starts from; empty: the first-start profile (gameRun's own),
    // or no save at all when `firstStart` is set.
    std::vector<uint8_t> profile;
    bool firstStart = false;
    // Lines that end the run, each looked for after the one before; the run
    // fails when the game ends or its game time runs out before the last.
    std::vector<std::string> until;
    // The game ends by itself (its pad script quits); a run that holds on may
    // end so too once its lines came. The game's status must be 0 all the same.
    bool quits = false;
    // Game seconds after which the run is closed (0: only the wall bound).
    double gameSeconds = 0;
    // The run goes on after its last awaited line until its game seconds are spent.
    bool holdsOn = false;
    int wallSeconds = 60;
    // Live-link lines (a file of tests/e2e) sent once the link listens.
    std::string linkSession;
};

// A live-link editor on loopback.
class linkEditor {
public:
    ~linkEditor() {
        if (fd >= 0) close(fd);
    }
    bool connect(uint16_t port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        return fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    // Sends one line and reads its reply up to the closing ";" (the engine's
    // own commands answer nothing: their wait ends after `quietSeconds`).
    std::string exchange(const std::string& line, int quietSeconds = 2) {
        const std::string bytes = line + "\r";
        if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size())) return {};
        std::string out;
        const auto end = clock_type::now() + std::chrono::seconds(quietSeconds);
        char buffer[4096];
        while ((out.empty() || out.back() != ';') && clock_type::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }

private:
    int fd = -1;
};

// The port the game's live link serves, 0 before it says.
uint16_t linkPort(const std::string& output) {
    const std::string mark = "pelmar: scene link listening on 127.0.0.1:";
    const size_t at = output.find(mark);
    return at == std::string::npos ? 0 : static_cast<uint16_t>(std::strtoul(output.c_str() + at + mark.size(), nullptr, 10));
}

// Plays a session file's lines (blank lines and "#" comments left out) to the
// live link on `port`: how many lines had a reply. It runs beside the loop
// that reads the games' output, so that no game waits on a full pipe meanwhile.
int playLinkSession(uint16_t port, const std::string& session) {
    linkEditor editor;
    if (port == 0 || !editor.connect(port)) return 0;
    std::ifstream in(session);
    int answered = 0;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#' && !editor.exchange(line).empty()) ++answered;
    return answered;
}

constexpr const char* kThreeSteps = "PELMAR_FIXED_STEP=0.016667,3";
constexpr const char* kOneStep = "PELMAR_FIXED_STEP=0.016667";

std::string pad(const char* name) { return "PELMAR_PAD_SCRIPT=" + e2e::padScript(name); }

// The front-end drives, longest first.
std::vector<plannedRun> frontEndDrives(int wallSeconds) {
    std::vector<plannedRun> out;
    const auto add = [&](plannedRun r) {
        r.wallSeconds = wallSeconds;
        out.push_back(std::move(r));
    };
    // The green driver's free vehicle open and eight events done, so that the
    // drag race opens the hub's first stage.
    std::map<std::string, uint32_t> stageShort{{"progression.items[0].locked", 0}};
    for (int e = 0; e < 8; ++e) {
        stageShort["progression.events[" + std::to_string(e) + "].state"] = 4;
        stageShort["progression.events[" + std::to_string(e) + "].grade"] = e < 7 ? 4 : 2;
    }
    // From the logos through the title, driver and vehicle selects into the hub,
    // a drag race paused on the way (options, graphics page), results, unlock
    // screen, back to the hub and out to the desktop; pictures of the race, a
    // tiled one and a cube map, on the way.
    {
        plannedRun r;
        r.name = "whole-road";
        r.env = {kThreeSteps, "LANG=en_US.UTF-8", pad("whole_road.pad"),
                 "PELMAR_CAPTURE=window:race@820,tiled@830x2,cube:cube@840/32"};
        r.profile = e2e::withProfileValues(e2e::firstStartProfile(), stageShort);
        r.quits = true;
        r.gameSeconds = 120;
        add(r);
    }
    // The hub's roads: the vehicle zone through the driver and vehicle selects,
    // the archives with their credits, the career department with its
    // achievements, each reached by driving or by the pause's travel page.
    {
        plannedRun r;
        r.name = "hub-roads";
        r.env = {kOneStep, "PELMAR_EVENT=hub:green", pad("hub_roads.pad")};
        r.profile = e2e::withProfileValues(e2e::firstStartProfile(), {{"progression.items[1].locked", 0},
                                                                      {"statistics.achievementsUnseen", 1}});
        r.until = {"pelmar: hub player 0 drives kq9", "pelmar: state 27 gaLoadSaveScreen -> 6 gaDriverSelect"};
        r.gameSeconds = 130;
        add(r);
    }
    // The event select's leaderboard and hot-seat set-up, and the event played
    // by the players in turn.
    {
        std::map<std::string, uint32_t> values = stageShort;
        values["progression.items[1].locked"] = 0;
        plannedRun r;
        r.name = "hub-event-select";
        r.env = {kOneStep, "PELMAR_EVENT=hub:green", pad("coverage_hub_event.pad")};
        r.profile = e2e::withProfileValues(e2e::firstStartProfile(), values);
        r.until = {"-> 25 gaConfirmMenu", "-> 28 gaRace"};
        r.gameSeconds = 135;
        r.holdsOn = true;
        add(r);
    }
    // The same leaderboard while the local online service finds no board: the
    // panel's failure texts.
    {
        std::map<std::string, uint32_t> values = stageShort;
        values["progression.items[1].locked"] = 0;
        plannedRun r;
        r.name = "hub-leaderboard-fault";
        r.env = {kOneStep, "PELMAR_EVENT=hub:green", pad("coverage_hub_event.pad"), "PELMAR_ONLINE_FAULTS=no-board"};
        r.profile = e2e::withProfileValues(e2e::firstStartProfile(), values);
        r.until = {"-> 30 gaRaceFacility"};
        r.gameSeconds = 41;
        r.holdsOn = true;
        add(r);
    }
    // The archives' gallery (two pictures and a clip open, not yet seen) and
    // tutorials, and the career department's statistics.
    {
        plannedRun r;
        r.name = "hub-archives";
        r.env = {kOneStep, "PELMAR_EVENT=hub:green", pad("coverage_hub_archives.pad")};
        r.profile = e2e::withProfileValues(e2e::firstStartProfile(), {{"progression.items[83].locked", 0},
                                                                      {"progression.items[84].locked", 0},
                                                                      {"progression.items[93].locked", 0}});
        r.until = {"-> 30 gaRaceFacility"};
        r.gameSeconds = 100;
        r.holdsOn = true;
        add(r);
    }
    // The credits rolled to their end with the pad held down, back to the title.
    {
        plannedRun r;
        r.name = "credits";
        r.env = {kThreeSteps, "PELMAR_START_STATE=26", pad("hold_down.pad")};
        r.until = {"26 gaCreditsMenu -> 27 gaLoadSaveScreen", "27 gaLoadSaveScreen -> 4 gaStartMenu"};
        r.gameSeconds = 240;
        add(r);
    }
    // The drag race retried, the pad unplugged (the controller pop-up), the
    // pause options' audio and display pages, and the quit through the
    // confirmation to the hub.
    {
        plannedRun r;
        r.name = "pause-options";
        r.env = {kThreeSteps, "PELMAR_EVENT=tst_dragrace", pad("pause_options.pad")};
        r.until = {"state 27 gaLoadSaveScreen -> 30 gaRaceFacility"};
        r.gameSeconds = 120;
        add(r);
    }
    // A damaged save: the game says so, asks to make a new one (yes), and the
    // fresh profile's first lesson plays before the race and is skipped.
    {
        std::vector<uint8_t> damaged = e2e::firstStartProfile();
        if (damaged.size() > 500) damaged[500] ^= 0x10;
        plannedRun r;
        r.name = "first-start";
        r.env = {kThreeSteps, "PELMAR_EVENT=tst_dragrace", pad("answer_create.pad")};
        r.profile = damaged;
        r.firstStart = true;
        r.until = {"pelmar: prompt NAND_07", "-> 37 gaVideoPlayer", "37 gaVideoPlayer -> 28 gaRace"};
        r.gameSeconds = 90;
        add(r);
    }
    // The pause's control options: the pad layout turned, the key list, a key
    // bound and one swapped with another action's.
    {
        plannedRun r;
        r.name = "pause-controls";
        r.env = {kThreeSteps, "PELMAR_EVENT=tst_dragrace", pad("coverage_pause_controls.pad"),
                 "PELMAR_KEY_SCRIPT=" + e2e::padScript("coverage_pause_controls.keys")};
        r.until = {"-> 21 gaPauseOptionsMenu", "-> 22 "};
        r.gameSeconds = 50;
        r.holdsOn = true;
        add(r);
    }
    // The driver's stunt button and a livery offered for tokens the profile lacks.
    {
        plannedRun r;
        r.name = "purchases";
        r.env = {kThreeSteps, pad("coverage_purchases.pad")};
        r.until = {"-> 6 gaDriverSelect", "-> 7 gaVehicleSelect"};
        r.gameSeconds = 55;
        r.holdsOn = true;
        add(r);
    }
    // The front end and the hub by keyboard and mouse alone, no pad: the
    // prompts name keys.
    {
        plannedRun r;
        r.name = "keyboard";
        r.env = {kThreeSteps, "PELMAR_KEY_SCRIPT=" + e2e::padScript("coverage_keyboard.keys")};
        r.until = {"-> 6 gaDriverSelect", "-> 7 gaVehicleSelect"};
        r.gameSeconds = 65;
        r.holdsOn = true;
        add(r);
    }
    // The title by pad: the driver carousel turned once, a driver chosen and the
    // vehicle confirmed into the hub.
    {
        plannedRun r;
        r.name = "front-end";
        r.env = {kThreeSteps, "LANG=en_US.UTF-8", pad("front_end.pad")};
        r.until = {"pelmar: hub player 0 drives"};
        r.gameSeconds = 60;
        add(r);
    }
    // No save: "no" to making one, then "yes" to playing without saves.
    {
        plannedRun r;
        r.name = "no-saves";
        r.env = {kThreeSteps, "PELMAR_EVENT=tst_dragrace", pad("continue_without_saves.pad")};
        r.firstStart = true;
        r.until = {"pelmar: playing without saves", "-> 28 gaRace"};
        r.gameSeconds = 60;
        add(r);
    }
    // Each screen the start switch opens, walked by pad.
    for (const char* state : {"5", "8", "9", "10", "11", "12", "24", "35", "38"}) {
        plannedRun r;
        r.name = std::string("start-state-") + state;
        r.env = {kThreeSteps, std::string("PELMAR_START_STATE=") + state, pad("coverage_screens.pad")};
        r.until = {std::string("-> ") + state + " "};
        r.gameSeconds = 50;
        r.holdsOn = true;
        add(r);
    }
    // The connect pop-up answered "yes": the attempt this platform cannot make
    // ends in its error message.
    {
        plannedRun r;
        r.name = "connect-yes";
        r.env = {kThreeSteps, "PELMAR_START_STATE=5", pad("coverage_connect_yes.pad")};
        r.until = {"-> 5 "};
        r.gameSeconds = 30;
        r.holdsOn = true;
        add(r);
    }
    // The model viewer alone, and with a model and its animation named by path.
    {
        plannedRun r;
        r.name = "model-viewer";
        r.env = {kOneStep};
        r.args = {"-modelviewer"};
        r.firstStart = true;
        r.until = {"pelmar: started modelviewer"};
        r.gameSeconds = 5;
        r.holdsOn = true;
        add(r);
        r.name = "model-viewer-path";
        r.args = {"c:\\game\\data\\graphics\\vehicles\\plk\\lod0.bdae"};
        add(r);
    }
    // The live link: an editor session on loopback once the link state runs.
    {
        plannedRun r;
        r.name = "scene-link";
        r.env = {kOneStep, "PELMAR_SCENELINK_PORT=0"};
        r.args = {"-scenelink"};
        r.until = {"-> 50 gaSceneLink"};
        r.linkSession = e2e::padScript("coverage_scenelink.transcript");
        r.gameSeconds = 20;
        r.holdsOn = true;
        add(r);
    }
    return out;
}

class coverageRuns : public e2e::runFolderTest {
protected:
    coverageRuns() : runFolderTest("coverage") {}
};

struct activeRun {
    plannedRun plan;
    std::string folder;
    std::unique_ptr<e2e::gameRun> game;
    clock_type::time_point started;
    // The awaited lines found so far, and where the next is looked for from.
    size_t reached = 0;
    size_t from = 0;
    long frameLimit = 0;
    // The live-link session, once started, and how many of its lines were answered.
    std::unique_ptr<std::thread> link;
    std::shared_ptr<std::atomic<int>> answered = std::make_shared<std::atomic<int>>(-1);
};

TEST_F(coverageRuns, EveryEventAndDriveRunsToItsEnd) {
    const std::vector<std::string> events = listFrom("PELMAR_COVERAGE_EVENTS");
    const std::vector<std::string> driveNames = listFrom("PELMAR_COVERAGE_DRIVES");
    if (events.empty() && driveNames.empty())
        GTEST_SKIP() << "PELMAR_COVERAGE_EVENTS and PELMAR_COVERAGE_DRIVES name no run";
    const int eventLimit = environmentNumber("PELMAR_COVERAGE_SECONDS", 60, 10, 3600);
    const int driveLimit = environmentNumber("PELMAR_COVERAGE_DRIVE_SECONDS", 300, 10, 3600);
    const size_t atOnce = size_t(environmentNumber("PELMAR_COVERAGE_JOBS", 3, 1, 64));
    const char* profilesText = std::getenv("PELMAR_COVERAGE_PROFILES");
    const std::string profiles = profilesText && *profilesText ? profilesText : work + "/profiles";
    namespace fs = std::filesystem;
    fs::create_directories(profiles);
    // The first-start profile is made (or read from the build tree) before any
    // run's count file is named, so its run counts for none.
    ASSERT_FALSE(e2e::firstStartProfile().empty()) << "no first-start profile";

    std::vector<plannedRun> plans;
    std::vector<std::string> failed, unfinished;
    // The drives first: they are the longest.
    const std::vector<plannedRun> drives = frontEndDrives(driveLimit);
    const bool allDrives = driveNames.size() == 1 && driveNames[0] == "all";
    for (const plannedRun& d : drives)
        if (allDrives || std::find(driveNames.begin(), driveNames.end(), d.name) != driveNames.end()) plans.push_back(d);
    if (!allDrives)
        for (const std::string& name : driveNames)
            if (std::none_of(drives.begin(), drives.end(), [&](const plannedRun& d) { return d.name == name; })) {
                std::printf("coverage run %s: no drive of that name\n", name.c_str());
                failed.push_back(name);
            }
    for (const std::string& event : events) {
        plannedRun r;
        r.name = event;
        r.env = {"PELMAR_FIXED_STEP=0.033333,2", pad("coverage_drive.pad"), "PELMAR_EVENT=" + event};
        r.until = {"pelmar: results settled"};
        r.wallSeconds = eventLimit;
        plans.push_back(r);
    }

    std::vector<activeRun> running;
    size_t next = 0;
    const auto finish = [&](activeRun& r, std::string line, bool failure) {
        if (r.link) {
            r.link->join();
            line += ", the live link answered " + std::to_string(r.answered->load()) + " lines";
        }
        // The bound is in game seconds of frames read, and the frames a game made
        // while the loop read another one's are still in its pipe: generous.
        const int status = r.game->closeAndWait(300);
        const long seconds =
            long(std::chrono::duration_cast<std::chrono::seconds>(clock_type::now() - r.started).count());
        if (status != 0) {
            line += ", exit " + std::to_string(status);
            failure = true;
        }
        const std::string out = r.game->output;
        // PELMAR_COVERAGE_LOGS keeps what each game printed, for mending a drive.
        if (const char* logs = std::getenv("PELMAR_COVERAGE_LOGS"); logs && *logs)
            std::ofstream(std::string(logs) + "/" + r.plan.name + ".log") << out;
        if (out.find(" refused: ") != std::string::npos) {
            line += ", the level logs a refused entity";
            failure = true;
        }
        // The destructor kills a game that did not close; a killed game writes no counts.
        r.game.reset();
        if (countFiles(profiles, r.plan.name) == 0) {
            line += ", no counts written";
            failure = true;
        }
        std::printf("coverage run %s: %s after %ld s\n", r.plan.name.c_str(), line.c_str(), seconds);
        // The end of what a failed game printed says where it stood.
        if (failure) std::printf("%s\n", out.substr(out.size() > 1500 ? out.size() - 1500 : 0).c_str());
        std::fflush(stdout);
        if (failure) failed.push_back(r.plan.name);
        std::error_code ec;
        fs::remove_all(r.folder, ec);
    };

    while (next < plans.size() || !running.empty()) {
        while (running.size() < atOnce && next < plans.size()) {
            activeRun r;
            r.plan = plans[next++];
            r.folder = work + "/" + r.plan.name;
            fs::create_directories(r.folder + "/runtime");
            fs::permissions(r.folder + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
            fs::copy(work + "/run", r.folder + "/run", fs::copy_options::recursive);
            if (!r.plan.profile.empty()) {
                fs::create_directories(fs::path(e2e::savePath(r.folder)).parent_path());
                std::ofstream(e2e::savePath(r.folder), std::ios::binary)
                    .write(reinterpret_cast<const char*>(r.plan.profile.data()),
                           static_cast<std::streamsize>(r.plan.profile.size()));
            }
            // Every run draws in the small window: the software GL driver's cost grows with it.
            e2e::writeSmallWindowSettings(r.folder);
            // The game is started with this program's environment: its count file is named here.
            setenv("LLVM_PROFILE_FILE", (profiles + "/" + r.plan.name + "-%p.profraw").c_str(), 1);
            r.game = std::make_unique<e2e::gameRun>(r.folder, r.plan.env, !r.plan.firstStart, r.plan.args);
            r.started = clock_type::now();
            if (r.plan.gameSeconds > 0)
                r.frameLimit = long(r.plan.gameSeconds / gameSecondsPerFrame(r.plan.env) + 0.5);
            running.push_back(std::move(r));
        }
        for (size_t i = 0; i < running.size();) {
            activeRun& r = running[i];
            // Reads a game second of frames (or what comes before the game ends).
            r.game->waitFor("pelmar: no such line\n", 1);
            const std::string& out = r.game->output;
            while (r.reached < r.plan.until.size()) {
                const size_t at = out.find(r.plan.until[r.reached], r.from);
                if (at == std::string::npos) break;
                r.from = at + r.plan.until[r.reached].size();
                ++r.reached;
            }
            if (!r.plan.linkSession.empty() && !r.link && r.reached == r.plan.until.size())
                r.link = std::make_unique<std::thread>(
                    [port = linkPort(out), session = r.plan.linkSession, answered = r.answered] {
                        *answered = playLinkSession(port, session);
                    });
            const bool awaited = !r.plan.until.empty() && r.reached == r.plan.until.size() && !r.plan.holdsOn;
            const bool ended = !awaited && r.game->outputClosed();
            const bool missing = out.find("no event named") != std::string::npos;
            // A run with a live-link session goes on until the session is done.
            const bool spent = r.frameLimit > 0 && r.game->frames() >= r.frameLimit && (!r.link || *r.answered >= 0);
            const bool late = clock_type::now() - r.started >= std::chrono::seconds(r.plan.wallSeconds);
            if (!awaited && !ended && !missing && !spent && !late) {
                ++i;
                continue;
            }
            const std::string line = r.reached < r.plan.until.size() ? r.plan.until[r.reached] : "";
            if (awaited)
                finish(r, "ended", false);
            else if (missing)
                finish(r, "no such event", true);
            else if (ended && (r.plan.quits || (r.plan.holdsOn && line.empty())))
                finish(r, "the game quit by itself", false);
            else if (ended)
                finish(r, "the game ended before \"" + line + "\"", true);
            else if (spent && r.plan.quits)
                finish(r, "the game did not quit within its " + std::to_string(int(r.plan.gameSeconds)) + " game seconds",
                       true);
            else if (spent && line.empty())
                finish(r, "ran its " + std::to_string(int(r.plan.gameSeconds)) + " game seconds", false);
            else if (spent)
                finish(r, "its game seconds ran out before \"" + line + "\"", true);
            else {
                unfinished.push_back(r.plan.name);
                finish(r, "stopped at the time limit", false);
            }
            running.erase(running.begin() + long(i));
        }
    }
    // Runs still going at the wall limit count for coverage all the same; they are named.
    std::string names;
    for (const std::string& n : unfinished) names += " " + n;
    std::printf("coverage: %zu runs, %zu stopped at the time limit:%s\n", plans.size(), unfinished.size(),
                names.c_str());
    names.clear();
    for (const std::string& n : failed) names += " " + n;
    EXPECT_TRUE(failed.empty()) << failed.size() << " runs failed:" << names;
}

}  // namespace
