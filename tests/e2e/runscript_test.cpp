// The start script as `make run` calls it: relative paths in the path switches
// name files from the folder the command started in, though the game runs in
// the build's data root. A stand-in binary reports what the game would see.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string sourceDir() {
    const char* dir = std::getenv("PELMAR_SOURCE_DIR");
    return dir ? dir : ".";
}

// Reads standard output only; the command's own 2>&1 brings stderr in. A failed popen gives an
// empty string, which then fails the comparison.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    pclose(p);
    return out;
}

TEST(runScript, RelativePathSwitchesAreTakenFromTheStartingFolder) {
    // mkdtemp rewrites the trailing XXXXXX in place, so tmpl then names the created folder.
    char tmpl[] = "/tmp/pelmar-runscript-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string root = tmpl;
    fs::create_directories(root + "/build");
    fs::create_directories(root + "/start/pads");
    {
        std::ofstream stub(root + "/build/pelmar");
        stub << "#!/bin/sh\necho \"cwd=$PWD\"\necho \"pad=$PELMAR_PAD_SCRIPT\"\necho \"wav=$PELMAR_AUDIO_CAPTURE\"\n"
                "echo \"event=$PELMAR_EVENT\"\necho \"args=$*\"\n";
    }
    // Replaces the permissions with owner read, write and execute so the script can launch the
    // stub.
    fs::permissions(root + "/build/pelmar", fs::perms::owner_all);
    const std::string script = sourceDir() + "/scripts/run-game.sh";
    struct {
        const char* pad;
        const char* wav;
        std::string padSeen;
        std::string wavSeen;
    } cases[] = {
        {"pads/answer.pad", "out.wav", root + "/start/pads/answer.pad", root + "/start/out.wav"},
        {"/abs/answer.pad", "", "/abs/answer.pad", ""},
        {"", "../x.wav", "", root + "/start/../x.wav"},
    };
    // The third case expects '../x.wav' joined unnormalised, keeping the '..'.
    for (const auto& c : cases) {
        std::ostringstream command;
        command << "cd '" << root << "/start' && PELMAR_PAD_SCRIPT='" << c.pad << "' PELMAR_AUDIO_CAPTURE='" << c.wav
                << "' PELMAR_EVENT=tst_timetrial bash '" << script << "' ../build -window 2>&1";
        const std::string out = run(command.str());
        std::ostringstream want;
        want << "cwd=" << root << "/build/run\npad=" << c.padSeen << "\nwav=" << c.wavSeen
             << "\nevent=tst_timetrial\nargs=-window\n";
        EXPECT_EQ(want.str(), out) << c.pad;
    }
    // The error_code overload keeps a failed cleanup from throwing.
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
