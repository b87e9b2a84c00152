// A plain loopback client of the live link and a served scene link with the
// model and particle factories, pumped on the test's thread as the game's
// main thread pumps it.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/effects/particleemitter.h"
#include "engine/effects/particleemitterlink.h"
#include "engine/link/linkmanager.h"
#include "engine/link/visuallink.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "platform/win/online/scenelink.h"
#include "support/fakegraphicsdevice.h"

class LinkPeer {
public:
    ~LinkPeer() { close(); }
    // Connects to the address and port; false when refused.
    bool connect(uint16_t port, const char* address = "127.0.0.1") {
        close();
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        inet_pton(AF_INET, address, &to.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            close();
            return false;
        }
        return true;
    }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    bool write(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // What arrived within the wait.
    std::string read(int waitMs) {
        std::string out;
        char buffer[65536];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, waitMs) <= 0) break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closedByServer = true;
                break;
            }
            out.append(buffer, static_cast<size_t>(n));
            waitMs = 80;  // small replies may wait on acknowledgements
        }
        return out;
    }
    int fd = -1;
    bool closedByServer = false;
};

// Records the lines no listener before it handled.
struct TailListener : elSceneLink::listener {
    bool handleCommand(const char* line) override {
        heard.emplace_back(line);
        return true;
    }
    std::vector<std::string> heard;
};

class ServedLink {
public:
    ServedLink() {
        elParticleEmitter::holdSeed(3);
        view = new elViewport("main", 0, 256, 0, 0);
        elViewportManager::instance().mergePending();
        link = wsSceneLink::create();
        elParticleManager::create();
        elVisualLinkManager::create();
        if (link->startServing(0)) port = link->servingPort();
    }
    ~ServedLink() {
        for (const elSSP<elParticleEmitterLink>& l : elParticleManager::instance().links)
            if (l->emitter) l->emitter->releaseVisual();
        elParticleManager::instance().clear();
        std::vector<elSSP<elLink>> gone;
        gone.swap(elVisualLinkManager::instance()->links);
        delete link;
        view.reset();
        elParticleEmitter::releaseSeed();
    }
    // Pumps until `lines` lines were taken (or a time-out), then reads the replies.
    std::string exchange(LinkPeer& peer, const std::string& bytes, size_t lines, int waitMs = 30) {
        if (!peer.write(bytes)) return "<write failed>";
        size_t taken = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (taken < lines && std::chrono::steady_clock::now() < end) {
            taken += link->pumpLines();
            if (taken < lines) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return peer.read(waitMs);
    }
    elLinkManager& manager() { return *link->linkManager; }
    // Waits for the server to see a client.
    bool waitClient() {
        for (int i = 0; i < 30000 && !link->isClientConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return link->isClientConnected();
    }

    FakeGraphicsDevice device;
    elSSP<elViewport> view;
    wsSceneLink* link = nullptr;
    uint16_t port = 0;
};
