// pelmar_scenelinkclient [port] <transcript>
//
// Connects to the game's live link on 127.0.0.1 (the port given, else
// PELMAR_SCENELINK_PORT, else 7475), sends each line of the transcript ended
// by a carriage return and prints what comes back. A reply is complete at its
// "\r\n;". The game answers a command on its next frame, and a frame that loads
// a model can take a while: the client waits for the whole reply before it sends
// the next command, so every reply is printed under its own command. The link
// commands are always answered; the engine's overlay and mip-bias switches,
// the fly camera's "camPos" and words no listener knows get no reply, and one
// is given up when nothing came for PELMAR_SCENELINK_WAIT_MS milliseconds
// (default 3000). Empty lines and lines starting with '#' are skipped.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr long kDefaultWaitMs = 3000;

// Reads until the reply ends with "\r\n;" or nothing came for waitMs.
std::string readReply(int fd, int waitMs) {
    std::string reply;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) break;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<size_t>(n));
        if (reply.size() >= 3 && reply.compare(reply.size() - 3, 3, "\r\n;") == 0) break;
    }
    return reply;
}

int waitMilliseconds() {
    const char* env = std::getenv("PELMAR_SCENELINK_WAIT_MS");
    if (!env || !*env) return int(kDefaultWaitMs);
    const long ms = std::strtol(env, nullptr, 10);
    return ms > 0 && ms <= 600000 ? int(ms) : int(kDefaultWaitMs);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s [port] <transcript>\n", argv[0]);
        return 2;
    }
    long port = 7475;
    if (const char* env = std::getenv("PELMAR_SCENELINK_PORT"); env && *env) port = std::strtol(env, nullptr, 10);
    if (argc == 3) port = std::strtol(argv[1], nullptr, 10);
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "scenelinkclient: not a port\n");
        return 2;
    }
    std::ifstream transcript(argv[argc - 1]);
    if (!transcript) {
        std::fprintf(stderr, "scenelinkclient: cannot read %s\n", argv[argc - 1]);
        return 2;
    }
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        std::fprintf(stderr, "scenelinkclient: no live link on 127.0.0.1:%ld\n", port);
        return 1;
    }
    const int waitMs = waitMilliseconds();
    std::string line;
    while (std::getline(transcript, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string sent = line + "\r";
        if (send(fd, sent.data(), sent.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sent.size())) {
            std::fprintf(stderr, "scenelinkclient: the game closed the link\n");
            close(fd);
            return 1;
        }
        const std::string reply = readReply(fd, waitMs);
        std::printf("> %s\n%s\n", line.c_str(), reply.c_str());
        std::fflush(stdout);
    }
    close(fd);
    return 0;
}
