// A one-client TCP line server on its own thread: what the client sends becomes text
// lines, each ended by a carriage return, and text goes back to it. It serves the
// loopback address only. The live link's server holds one.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/net/net.h"
#include "platform/host/os/event.h"
#include "platform/win/core/thread.h"

// The port the live link's server listens on, on 127.0.0.1 only.
constexpr uint16_t kSceneLinkPort = 7475;

class wsSimpleTCP : public wsThread {
public:
    static constexpr int kBufferSize = 4096;
    // Bytes without a carriage return from which the client is dropped.
    static constexpr int kLineLimit = 3585;
    // Lines the list holds at most; a client that sends more is dropped.
    static constexpr size_t kLineCap = 1024;
    static constexpr int kPassMs = 30;

    // Starts the thread, which waits for startServing.
    wsSimpleTCP();
    ~wsSimpleTCP() override;

    uint32_t run() override;

    // Opens the listening socket on 127.0.0.1 at the port (0: one the system chooses)
    // and starts serving. False when the port cannot be had.
    bool startServing(uint16_t port);
    // The port being served; 0 when none.
    uint16_t servingPort() const;
    // Sends a text to the client; false without a client or text, and when the text
    // could not all be sent at once (the client is then dropped).
    bool send(const char* text);
    // Ends the serving loop and closes both sockets.
    void stopServing();

    // The lines received so far, oldest first; the list is emptied.
    void takeLines(std::vector<std::string>& out);
    int32_t lineCount();
    bool hasClient();

    // Splits the bytes in use into lines (see the thread's pass). Each finished line's
    // text goes to addLine, which answers false to drop the client. Returns the bytes
    // still in use (an unfinished line moved to the front), or -1 when the client is
    // to be dropped.
    static int splitLines(char* buffer, int used, const std::function<bool(const char*)>& addLine);

private:
    void servePass();
    void dropClient();
    void dropClientLocked();
    bool addLine(const char* text);

    std::recursive_mutex lock;         // the line list and count
    std::mutex clientLock;             // the client socket, between send and the thread
    host::Event stopped{false, false};
    host::Event startEvent{false, false};
    hostnet::Handle listener = hostnet::kInvalid;
    hostnet::Handle client = hostnet::kInvalid;
    int32_t count = 0;
    std::vector<std::string> lines;
    char buffer[kBufferSize] = {};
    int used = 0;
    std::atomic<bool> quit{false};
    std::atomic<bool> stopServingFlag{false};
};
