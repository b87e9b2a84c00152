#include "platform/win/online/simpletcp.h"

#include <cstring>

wsSimpleTCP::wsSimpleTCP() {
    priority = 0;
    start(false);
}

wsSimpleTCP::~wsSimpleTCP() {
    quit = true;
    stopServing();
    startEvent.set();
    waitForExit(host::kWaitForever);
    std::lock_guard<std::recursive_mutex> guard(lock);
    lines.clear();
}

bool wsSimpleTCP::startServing(uint16_t port) {
    if (listener != hostnet::kInvalid) return false;
    hostnet::Handle made = hostnet::openStream();
    if (made == hostnet::kInvalid) return false;
    if (!hostnet::bindTo(made, hostnet::loopbackAddress(), port) || !hostnet::listenOn(made)) {
        hostnet::closeHandle(made);
        return false;
    }
    hostnet::setNonBlocking(made);
    listener = made;
    stopServingFlag = false;
    startEvent.set();
    return true;
}

uint16_t wsSimpleTCP::servingPort() const {
    return listener == hostnet::kInvalid ? 0 : hostnet::localPort(listener);
}

uint32_t wsSimpleTCP::run() {
    for (;;) {
        startEvent.wait();
        if (quit) return 0;
        while (!stopServingFlag) servePass();
        stopped.set();
        if (quit) return 0;
    }
}

void wsSimpleTCP::dropClient() {
    std::lock_guard<std::mutex> guard(clientLock);
    dropClientLocked();
}

void wsSimpleTCP::dropClientLocked() {
    used = 0;
    skipping = false;
    held = false;
    if (client != hostnet::kInvalid) {
        hostnet::closeHandle(client);
        client = hostnet::kInvalid;
    }
}

bool wsSimpleTCP::addLine(const char* text) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (lines.size() >= kLineCap) {
        held = true;
        return false;
    }
    lines.emplace_back(text);
    ++count;
    return true;
}

int wsSimpleTCP::splitLines(char* data, int inUse, bool& skipping, const std::function<bool(const char*)>& add) {
    int lineStart = 0;
    bool stopped = false;
    for (int i = 0; i < inUse; ++i) {
        if (data[i] != '\r') continue;
        if (skipping) {
            // The end of a too-long line: it was answered when it passed the limit.
            skipping = false;
            lineStart = i + 1;
            continue;
        }
        data[i] = '\0';
        const char* text = data + lineStart;
        const char* end = data + i;
        while (text < end && (*text == '\t' || *text == '\n' || *text == '\r' || *text == ' ')) ++text;
        // A NUL byte ends the line's text; a blank line goes as empty text, and so
        // does a line past the limit that arrived whole.
        if (i - lineStart >= kLineLimit) text = end;
        if (!add(text)) {
            data[i] = '\r';
            stopped = true;
            break;
        }
        lineStart = i + 1;
    }
    if (skipping) return 0;
    int left = inUse - lineStart;
    if (left > 0 && lineStart > 0) std::memmove(data, data + lineStart, static_cast<size_t>(left));
    if (!stopped && left >= kLineLimit && add("")) {
        // Too long: answered now, its bytes thrown away up to its carriage return.
        skipping = true;
        return 0;
    }
    return left;
}

int wsSimpleTCP::splitBuffer() {
    held = false;
    return splitLines(buffer, used, skipping, [this](const char* text) { return addLine(text); });
}

void wsSimpleTCP::servePass() {
    hostnet::Handle current;
    bool reading;
    {
        std::lock_guard<std::mutex> guard(clientLock);
        current = client;
        // Lines held back by a full list go first, as the game makes room.
        if (current != hostnet::kInvalid && held) used = splitBuffer();
        reading = current != hostnet::kInvalid && !held;
    }
    // While lines are held the client is not read: what it sends waits in the socket.
    hostnet::Handle sockets[2] = {listener, reading ? current : hostnet::kInvalid};
    hostnet::Readiness ready[2];
    if (hostnet::waitReadable(sockets, 2, kPassMs, ready) <= 0) return;
    if (reading && (ready[1].readable || ready[1].error)) {
        // The client is used under its lock: the game thread's send may drop it.
        std::lock_guard<std::mutex> guard(clientLock);
        if (client == current) {
            int n = ready[1].readable ? hostnet::receiveSome(client, buffer + used, kBufferSize - used) : -1;
            if (n < 0 && ready[1].readable && hostnet::lastError() == hostnet::kWouldBlock) {
                // Nothing after all.
            } else if (n <= 0) {
                dropClientLocked();
            } else {
                used += n;
                used = splitBuffer();
            }
        }
    }
    if (ready[0].readable) {
        uint32_t peer = 0;
        uint16_t peerPort = 0;
        hostnet::Handle made = hostnet::acceptFrom(listener, peer, peerPort);
        if (made != hostnet::kInvalid) {
            // Sends never wait for the client: a send that cannot go at once drops it.
            hostnet::setNonBlocking(made);
            std::lock_guard<std::mutex> guard(clientLock);
            dropClientLocked();
            client = made;
        }
    }
}

bool wsSimpleTCP::send(const char* text) {
    if (!text) return false;
    size_t length = std::strlen(text);
    std::unique_lock<std::mutex> guard(clientLock);
    if (client == hostnet::kInvalid || length == 0) return false;
    int sent = hostnet::sendSome(client, text, static_cast<int>(length));
    if (sent < 0 || static_cast<size_t>(sent) < length) {
        dropClientLocked();
        return false;
    }
    return true;
}

void wsSimpleTCP::stopServing() {
    if (listener != hostnet::kInvalid) {
        // The start event is left as it is: a thread that has not taken it yet takes
        // it, sees the flag and reports stopped at once.
        stopServingFlag = true;
        stopped.wait();
        dropClient();
        hostnet::closeHandle(listener);
    }
    stopServingFlag = false;
    listener = hostnet::kInvalid;
    {
        std::lock_guard<std::mutex> guard(clientLock);
        client = hostnet::kInvalid;
        used = 0;
        skipping = false;
        held = false;
    }
    std::lock_guard<std::recursive_mutex> guard(lock);
    count = 0;
    lines.clear();
}

void wsSimpleTCP::takeLines(std::vector<std::string>& out) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    out.insert(out.end(), lines.begin(), lines.end());
    lines.clear();
    count = 0;
}

int32_t wsSimpleTCP::lineCount() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return count;
}

bool wsSimpleTCP::hasClient() {
    std::lock_guard<std::mutex> guard(clientLock);
    return client != hostnet::kInvalid;
}
