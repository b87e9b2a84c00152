// A one-client TCP line server on its own thread: what the client sends becomes text
// lines, each ended by a carriage return, and text goes back to it. It serves the
// loopback address only. The live link's server holds one.
//
// Every carriage return makes one entry in the line list, so that the game can
// answer each line the client sent: a blank line, and a line longer than the limit
// (which is dropped whole, up to its carriage return), enter the list as empty
// text. When the list is full the server stops reading: the client's further bytes
// wait in the socket until the game has taken the lines.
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
    // Bytes without a carriage return from which a line is too long: it is
    // dropped (an empty entry stands for it) and the client stays.
    static constexpr int kLineLimit = 3585;
    // Lines the list holds at most; past it the server reads no more until the
    // game takes them.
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
    // text, without leading blanks, goes to addLine; a blank line goes as empty text.
    // Bytes of kLineLimit or more without a carriage return make a too-long line: it
    // goes as empty text once, and `skipping` is set until its carriage return, its
    // bytes thrown away. addLine answers false when the list has no room: the
    // splitting stops and that line and the rest wait. Returns the bytes still in
    // use, moved to the front of the buffer.
    static int splitLines(char* buffer, int used, bool& skipping, const std::function<bool(const char*)>& addLine);

private:
    void servePass();
    void dropClient();
    void dropClientLocked();
    bool addLine(const char* text);
    // Splits the buffer into the list; the bytes left. Under the client's lock.
    int splitBuffer();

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
    // The bytes of a too-long line are being thrown away up to its carriage return.
    bool skipping = false;
    // The line list was full: lines wait in the buffer and the client is not read.
    bool held = false;
    std::atomic<bool> quit{false};
    std::atomic<bool> stopServingFlag{false};
};
