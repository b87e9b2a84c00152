// The real binary, headless, with "-scenelink": the editor's transcript is
// answered byte for byte over loopback, a hostile peer does not stop it, a
// model link the editor makes is drawn, and without the switch nothing listens.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/capturedbmp.h"
#include "support/gamerun.h"
#include "support/runfolder.h"

namespace {

using e2e::gameRun;

class Peer {
public:
    ~Peer() {
        if (fd >= 0) close(fd);
    }
    bool connect(uint16_t port, const char* address = "127.0.0.1") {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, address, &to.sin_addr);
        return ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    bool write(const std::string& bytes) {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Reads until `expected` bytes arrived or `seconds` of wall time passed (by
    // default the stall bound: the game answers within its frames).
    std::string read(size_t expected, int seconds = kGameStallSeconds) {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        char buffer[4096];
        while (out.size() < expected && std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    int fd = -1;
};

// A port nothing listens on at the moment.
uint16_t freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    close(fd);
    return ntohs(at.sin_port);
}

uint16_t servedPort(const std::string& output) {
    const std::string mark = "pelmar: scene link listening on 127.0.0.1:";
    const size_t at = output.find(mark);
    return at == std::string::npos ? 0 : static_cast<uint16_t>(std::strtoul(output.c_str() + at + mark.size(), nullptr, 10));
}

class sceneLinkRun : public e2e::runFolderTest {
protected:
    sceneLinkRun() : runFolderTest("scenelink") {}
};

TEST_F(sceneLinkRun, TheTranscriptIsAnsweredByteForByte) {
    gameRun game(work, {"PELMAR_SCENELINK_PORT=0", "PELMAR_FIXED_STEP=0.016667"}, true, {"-scenelink"});
    ASSERT_TRUE(game.waitFor("pelmar: scene link listening on")) << game.output;
    ASSERT_TRUE(game.waitFor("-> 50 gaSceneLink")) << game.output;
    ASSERT_TRUE(game.waitFor("pelmar: frame 3")) << game.output;
    const uint16_t port = servedPort(game.output);
    ASSERT_NE(port, 0);

    Peer stranger;
    EXPECT_FALSE(stranger.connect(port, "127.0.0.2")) << "bound to 127.0.0.1 alone";

    const struct {
        const char* line;
        const char* reply;
    } transcript[] = {
        {"GETGROUPS", "GFX VFX \r\n;"},
        {"GETFACTORIES", "PARTICLE MODEL \r\n;"},
        {"QUERY MODEL", "STRING Model_File:OK\r\n;"},
        {"CREATE MODEL car1", "OK\r\n;"},
        {"CREATE MODEL wheel", "OK\r\n;"},
        {"SETPARENT wheel car1", "OK\r\n;"},
        {"SET car1 Model_File vehicles/qmx/lod0", "OK\r\n;"},
        {"GET car1 Model_File", "vehicles/qmx/lod0\r\n:OK\r\n;"},
        {"SETTRANSFORM car1 1, 2, 3 0 90 0", "OK\r\n;"},
        {"GETPARAMGROUP car1 Model_File", "FixME!:OK\r\n;"},
        {"SETCAMFOV 50", "OK\r\n;"},
        // A name no link has is answered, not left to the client's time-out.
        {"SET ghost Model_File x", "Not found.\r\n;"},
        {"GETLINKS", "car1 wheel \r\n;"},
        {"DESTROY wheel", "OK\r\n;"},
        {"GETLINKS", "car1 \r\n;"},
    };
    Peer editor;
    ASSERT_TRUE(editor.connect(port));
    for (const auto& step : transcript) {
        ASSERT_TRUE(editor.write(std::string(step.line) + "\r"));
        EXPECT_EQ(editor.read(std::string(step.reply).size()), step.reply) << step.line;
    }

    // A hostile peer: junk, NUL and 0xFF bytes, bare line feeds, loops, an
    // overlong line. The game goes on and the next client is answered.
    Peer hostile;
    ASSERT_TRUE(hostile.connect(port));
    std::string junk = "SETPARENT car1 car1\rSET car1 Model_File ../../etc/passwd\r";
    const char raw[] = "GET car1\0Model_File\r\xff\xfe\r\n\n\nGETLINKS\n\r";
    junk.append(raw, sizeof raw - 1);
    junk += "SETTRANSFORM car1 nan inf x 1 2 3\rSET car1 Model_File raw:/etc/passwd\r";
    for (int i = 0; i < 50; ++i) junk += "CREATE PARTICLE fx" + std::to_string(i) + "\r";
    junk += std::string(5000, 'Z');
    hostile.write(junk);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Peer next;
    ASSERT_TRUE(next.connect(port));
    // Lines the dropped client sent before it went are still answered, to the
    // client connected then: wait until they are done.
    for (int quiet = 0; quiet < 3;) quiet = next.read(1, 1).empty() ? quiet + 1 : 0;
    ASSERT_TRUE(next.write("GETGROUPS\r"));
    EXPECT_EQ(next.read(11), "GFX VFX \r\n;") << game.output;
    EXPECT_EQ(game.closeAndWait(), 0) << game.output;
    EXPECT_NE(game.output.find("model \"../../etc/passwd\" is not a pack resource name"), std::string::npos);
}

TEST_F(sceneLinkRun, NothingListensWithoutTheSwitch) {
    const uint16_t port = freePort();
    gameRun game(work, {"PELMAR_SCENELINK_PORT=" + std::to_string(port), "PELMAR_EVENT=no_such_event",
                         "PELMAR_FIXED_STEP=0.016667"});
    ASSERT_TRUE(game.waitFor("pelmar: frame 5")) << game.output;
    Peer editor;
    EXPECT_FALSE(editor.connect(port));
    EXPECT_EQ(game.output.find("scene link listening"), std::string::npos);
    EXPECT_EQ(game.closeAndWait(), 0) << game.output;
}

}  // namespace

// A model link the editor makes and places in front of the default camera
// (at (0, 0, 5), looking down -z) is drawn: the capture switch's picture shows
// the model's colour at the centre and the background in a corner.
TEST_F(sceneLinkRun, AModelLinkIsDrawnInTheDefaultView) {
    gameRun game(work, {"PELMAR_SCENELINK_PORT=0", "PELMAR_CAPTURE=linked@600", "PELMAR_FIXED_STEP=0.016667"}, true,
                 {"-scenelink"});
    ASSERT_TRUE(game.waitFor("-> 50 gaSceneLink")) << game.output;
    ASSERT_TRUE(game.waitFor("pelmar: frame 3")) << game.output;
    const uint16_t port = servedPort(game.output);
    ASSERT_NE(port, 0);
    Peer editor;
    ASSERT_TRUE(editor.connect(port));
    for (const char* line : {"CREATE MODEL car1", "SET car1 Model_File vehicles/qmx/lod0", "SETTRANSFORM car1 0, 0, 0 0 0 0"}) {
        ASSERT_TRUE(editor.write(std::string(line) + "\r"));
        EXPECT_EQ(editor.read(5), "OK\r\n;") << line;
    }
    ASSERT_TRUE(game.waitFor("pelmar: captured linked.bmp", 120)) << game.output;
    EXPECT_EQ(game.closeAndWait(), 0) << game.output;
    const capturetest::CapturedBmp picture = capturetest::readCapturedBmp(work + "/run/linked.bmp");
    ASSERT_FALSE(picture.empty());
    // vehicles/qmx/lod0 is flat d02020: its lit faces stay red.
    const uint32_t centre = picture.rgb(picture.width / 2, picture.height / 2);
    const int r = int(centre >> 16), g = int(centre >> 8 & 0xFF), b = int(centre & 0xFF);
    EXPECT_GT(r, g + 40) << std::hex << centre;
    EXPECT_GT(r, b + 40) << std::hex << centre;
    // Away from the model the view shows its background, not the model.
    const uint32_t corner = picture.rgb(2, 2);
    EXPECT_LT(int(corner >> 16), 0x60) << std::hex << corner;
}
