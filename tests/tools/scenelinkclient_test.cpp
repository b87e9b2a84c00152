// The live-link client over a real loopback socket: a server that answers like a
// game whose frame is slow (the reply comes well after the command) still gets
// every reply printed under its own command, and a command that gets no reply
// does not shift the replies after it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#ifdef PELMAR_SCENELINKCLIENT

namespace {

// Accepts one client; for each line ended by '\r' waits `delayMs`, then answers
// "<line>:OK\r\n;" — or nothing for a line starting with "SILENT".
void serve(int listener, int delayMs) {
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    std::string pending;
    char buffer[512];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        pending.append(buffer, size_t(n));
        size_t end;
        while ((end = pending.find('\r')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.rfind("SILENT", 0) == 0) continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            // A reply in two pieces, as the game may send it.
            const std::string first = line + ":", second = "OK\r\n;";
            send(fd, first.data(), first.size(), MSG_NOSIGNAL);
            send(fd, second.data(), second.size(), MSG_NOSIGNAL);
        }
    }
    close(fd);
}

}  // namespace

TEST(SceneLinkClient, SlowRepliesStayUnderTheirCommands) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = 0;
    inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at));
    ASSERT_EQ(0, listen(listener, 1));
    socklen_t size = sizeof at;
    ASSERT_EQ(0, getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size));
    const int port = ntohs(at.sin_port);

    const std::string transcript = ::testing::TempDir() + "scenelinkclient_transcript.txt";
    {
        std::ofstream out(transcript);
        out << "# a comment\nCREATE MODEL car1\nSET car1 Model_File a/b\nSILENT one\nGET car1 Model_File\n";
    }
    // Replies come 700 ms after their commands; a command with none is given up
    // after 1.5 s of quiet.
    std::thread server(serve, listener, 700);
    const std::string command = "PELMAR_SCENELINK_WAIT_MS=1500 " + std::string(PELMAR_SCENELINKCLIENT) + " " +
                                std::to_string(port) + " " + transcript;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    server.join();
    close(listener);
    std::remove(transcript.c_str());
    EXPECT_EQ(0, status) << output;
    EXPECT_EQ("> CREATE MODEL car1\nCREATE MODEL car1:OK\r\n;\n"
              "> SET car1 Model_File a/b\nSET car1 Model_File a/b:OK\r\n;\n"
              "> SILENT one\n\n"
              "> GET car1 Model_File\nGET car1 Model_File:OK\r\n;\n",
              output);
}

#endif
