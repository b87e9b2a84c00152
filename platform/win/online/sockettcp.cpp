/*
 * A non-blocking IPv4 TCP socket that either connects out or listens and accepts, built on the
 * hostnet calls. It keeps a receive buffer and a send buffer, each capped at kBufferLimit, and
 * update moves bytes between them and the socket. A connect to a name that is not a dotted address
 * resolves it on a resolver thread; pollConnect then picks up the result, starts the connect and
 * later sees it finish. Every failure path records the error text and code, then calls cleanUp,
 * which closes the socket and lowers the process-wide use count.
 */
#include "platform/win/online/sockettcp.h"

#include <atomic>
#include <cstring>

#include "platform/host/os/errortext.h"
#include "platform/host/os/thread.h"

namespace {

// Raised by makeSocket and by each accepted socket, and lowered only by cleanUp, which never takes
// it below zero.
std::atomic<int32_t> s_useCount{0};

}  // namespace

// Shared between a socket and its resolver thread. The thread writes found, address and error,
// then sets done with a release store; pollConnect reads done with an acquire load, so the results
// are visible once done reads true.
struct wsSocketTCP::ResolveJob {
    std::string name;
    std::atomic<bool> done{false};
    bool found = false;
    uint32_t address = 0;
    int error = 0;
};

namespace {

// The resolver thread: looks the name up and sets the result in the job. The job is
// shared, so a socket that closes first leaves it to the thread.
uint32_t resolverThread(void* argument) {
    // The argument is a heap copy of the shared pointer. Copying it and then deleting the copy
    // leaves this thread its own reference, so the job lives on even if the socket closes first.
    auto* held = static_cast<std::shared_ptr<wsSocketTCP::ResolveJob>*>(argument);
    std::shared_ptr<wsSocketTCP::ResolveJob> job = *held;
    delete held;
    uint32_t address = 0;
    int error = 0;
    job->found = hostnet::resolve(job->name.c_str(), address, error);
    job->address = address;
    job->error = error;
    job->name.clear();
    job->done.store(true, std::memory_order_release);
    return 0;
}

}  // namespace

int32_t wsSocketTCP::useCount() { return s_useCount.load(); }

// Reserving the cap up front means appends that stay within kBufferLimit, which receive and write
// enforce, do not reallocate.
wsSocketTCP::wsSocketTCP() {
    receiveBuffer.reserve(kBufferLimit);
    sendBuffer.reserve(kBufferLimit);
}

// The use count drops only when a failure gives the socket up.
wsSocketTCP::~wsSocketTCP() { close(); }

// A null prefix counts as empty; the text is the prefix followed by the system's text for the
// code.
void wsSocketTCP::setError(const char* prefix, int code) {
    errorCode = code;
    errorText = std::string(prefix ? prefix : "") + hostnet::errorText(code);
}

void wsSocketTCP::cleanUp() {
    close();
    if (s_useCount.load() > 0) --s_useCount;
}

bool wsSocketTCP::makeSocket() {
    // A socket made again closes the one before.
    close();
    ++s_useCount;
    handle = hostnet::openStream();
    if (handle == hostnet::kInvalid) {
        setError("socket() Failed! ", hostnet::lastError());
        return false;
    }
    // A new socket starts with no received bytes; close has already emptied the send buffer.
    receiveBuffer.clear();
    return true;
}

// There are three ways to get the address: a dotted address is parsed in place; with threadAllowed
// false the lookup blocks here; otherwise a resolver thread starts and the address stays pending,
// with true returned. Any failure cleans the socket up.
bool wsSocketTCP::resolve(const char* host, int portNumber, bool threadAllowed) {
    if (!makeSocket()) return false;
    port = static_cast<uint16_t>(portNumber);
    if (hostnet::parseDotted(host, address)) return true;
    if (!threadAllowed) {
        int error = 0;
        if (!hostnet::resolve(host, address, error)) {
            setError("gethostbyname() Failed! ", error);
            cleanUp();
            return false;
        }
        return true;
    }
    job = std::make_shared<ResolveJob>();
    job->name = host ? host : "";
    // This copy goes to the thread as its argument. The thread frees it; if the thread cannot be
    // made, it is freed here.
    auto* held = new std::shared_ptr<ResolveJob>(job);
    resolver = host::Thread::create(&resolverThread, held, false);
    if (!resolver) {
        delete held;
        job.reset();
        errorCode = static_cast<int32_t>(errno);
        errorText = "CreateThread() failed. " + host::systemErrorText(errno);
        cleanUp();
        return false;
    }
    return true;
}

bool wsSocketTCP::connect(const char* host, int portNumber) {
    if (!resolve(host, portNumber, true)) return false;
    if (!hostnet::setNonBlocking(handle)) {
        setError("connect() Failed! ", hostnet::lastError());
        cleanUp();
        return false;
    }
    // The address is not known yet, so pollConnect starts the connect once the lookup ends.
    if (resolver) {
        connectionState = connecting;
        return true;
    }
    return connectToAddress();
}

// A return of 0 means connected at once; kWouldBlock means the connect is in progress, and
// pollConnect's writability check finishes it.
bool wsSocketTCP::connectToAddress() {
    int rc = hostnet::connectTo(handle, address, port);
    if (rc == 0) {
        connectionState = connected;
    } else if (rc == hostnet::kWouldBlock) {
        connectionState = connecting;
    } else {
        setError("connect() Failed! ", rc);
        cleanUp();
        return false;
    }
    return true;
}

// Never blocks, and works in two phases. It first waits for the resolver job without blocking;
// then a zero-timeout wait reports whether the socket became writable, which means connected, or
// failed.
int32_t wsSocketTCP::pollConnect() {
    if (connectionState != connecting) return connectionState;
    if (resolver) {
        if (!job->done.load(std::memory_order_acquire)) return connectionState;
        // The job is done, so the thread is finishing and this wait is brief.
        resolver->wait(host::kWaitForever);
        delete resolver;
        resolver = nullptr;
        std::shared_ptr<ResolveJob> finished = std::move(job);
        if (!finished->found) {
            errorCode = -1;
            errorText = "gethostbyname() Failed!";
            cleanUp();
            connectionState = failed;
            return connectionState;
        }
        address = finished->address;
        // On failure, connectToAddress has already cleaned up; only the state is left to mark.
        if (!connectToAddress()) connectionState = failed;
        return connectionState;
    }
    hostnet::Readiness ready;
    // rc 0 means nothing is ready yet, and the state stays connecting.
    int rc = hostnet::waitFor(handle, false, true, 0, ready);
    if (rc < 0) {
        setError("select() Failed! ", hostnet::lastError());
        cleanUp();
        connectionState = failed;
    } else if (rc > 0) {
        int pending = hostnet::pendingError(handle);
        if (ready.error || pending != 0) {
            // When the error flag is set but there is no pending code, kNotConnected stands in as
            // the code.
            setError("connect() Failed! ", pending ? pending : hostnet::kNotConnected);
            cleanUp();
            connectionState = failed;
        } else if (ready.writable) {
            connectionState = connected;
        }
    }
    return connectionState;
}

// The lookup and the connect both block the caller. The socket becomes non-blocking only
// afterwards, for update.
bool wsSocketTCP::connectBlocking(const char* host, int portNumber) {
    if (!resolve(host, portNumber, false)) return false;
    int rc = hostnet::connectTo(handle, address, port);
    if (rc != 0) {
        setError("connect() Failed! ", rc);
        cleanUp();
        connectionState = failed;
        return false;
    }
    hostnet::setNonBlocking(handle);
    connectionState = connected;
    return true;
}

bool wsSocketTCP::listen(int portNumber) {
    if (!makeSocket()) return false;
    port = static_cast<uint16_t>(portNumber);
    if (!hostnet::bindTo(handle, 0, port)) {
        setError("bind() Failed! ", hostnet::lastError());
        cleanUp();
        // cleanUp runs close, which resets errorStateValue to noError, so errorFailed has to be
        // set after it.
        errorStateValue = errorFailed;
        return false;
    }
    if (!hostnet::listenOn(handle)) {
        setError("listen() Failed! ", hostnet::lastError());
        cleanUp();
        errorStateValue = errorFailed;
        return false;
    }
    listening = 1;
    return true;
}

// Polls the listener with a zero timeout. It returns nullptr when nothing is pending, on an error,
// or when accept fails; otherwise it returns a new, counted, non-blocking socket that is already
// connected.
elSocket* wsSocketTCP::accept() {
    if (!listening) return nullptr;
    hostnet::Readiness ready;
    int rc = hostnet::waitFor(handle, true, false, 0, ready);
    if (rc == 0) return nullptr;
    if (rc < 0) {
        setError("select() Failed! ", hostnet::lastError());
        cleanUp();
        errorStateValue = errorFailed;
        return nullptr;
    }
    if (ready.error) {
        setError("", hostnet::pendingError(handle));
        cleanUp();
        errorStateValue = errorFailed;
        return nullptr;
    }
    if (!ready.readable) return nullptr;
    uint32_t peer = 0;
    uint16_t peerPort = 0;
    hostnet::Handle made = hostnet::acceptFrom(handle, peer, peerPort);
    if (made == hostnet::kInvalid) {
        // The listener stays open: a connection that went away before it was taken
        // must not end the server.
        setError("accept() Failed! ", hostnet::lastError());
        return nullptr;
    }
    auto* socket = new wsSocketTCP();
    ++s_useCount;
    socket->handle = made;
    hostnet::setNonBlocking(made);
    socket->connectionState = connected;
    socket->address = peer;
    // The two bytes of peerPort are swapped before storing: 0x1F90 becomes 0x901F.
    socket->port = static_cast<uint16_t>((peerPort >> 8) | (peerPort << 8));
    return socket;
}

// errorCode and errorText are left as they are, so the text set before a cleanUp survives it.
void wsSocketTCP::close() {
    if (handle != hostnet::kInvalid) {
        hostnet::shutdownBoth(handle);
        hostnet::closeHandle(handle);
        handle = hostnet::kInvalid;
    }
    if (resolver) {
        // The thread finishes on its own; the job it shares ends with it.
        delete resolver;
        resolver = nullptr;
    }
    job.reset();
    listening = 0;
    connectionState = closed;
    errorStateValue = noError;
    sendBuffer.clear();
}

// A null prefix keeps the error already recorded. The states are set after cleanUp because close
// would reset them.
void wsSocketTCP::failTransfer(const char* prefix, int code) {
    if (prefix) setError(prefix, code);
    cleanUp();
    connectionState = closed;
    errorStateValue = errorFailed;
}

// Reads at most kReceiveChunk bytes. kWouldBlock means no data right now. Zero bytes means the
// peer closed the connection. Bytes that would pass the cap fail the whole socket: 65000 buffered
// plus 1000 read is 66000, more than 65536.
bool wsSocketTCP::receive() {
    uint8_t chunk[kReceiveChunk];
    int n = hostnet::receiveSome(handle, chunk, kReceiveChunk);
    if (n < 0) {
        int code = hostnet::lastError();
        if (code == hostnet::kWouldBlock) return true;
        failTransfer("recv() Failed! ", code);
        return false;
    }
    if (n == 0) {
        cleanUp();
        connectionState = closed;
        errorStateValue = closedByPeer;
        return false;
    }
    if (receiveBuffer.size() + static_cast<size_t>(n) > kBufferLimit) {
        failTransfer("recv() Failed! ", hostnet::kNoBufferSpace);
        return false;
    }
    receiveBuffer.insert(receiveBuffer.end(), chunk, chunk + n);
    return true;
}

// Sends at most kSendChunk bytes and erases only the bytes actually sent, so a partial send leaves
// the rest at the front. kWouldBlock is tolerated only when called from write; update calls this
// only after readiness said writable.
bool wsSocketTCP::send(bool fromWrite) {
    if (sendBuffer.empty()) return true;
    int size = sendBuffer.size() < static_cast<size_t>(kSendChunk) ? static_cast<int>(sendBuffer.size()) : kSendChunk;
    int n = hostnet::sendSome(handle, sendBuffer.data(), size);
    if (n < 0) {
        int code = hostnet::lastError();
        if (code == hostnet::kWouldBlock && fromWrite) return true;
        failTransfer("send() Failed! ", code);
        return false;
    }
    sendBuffer.erase(sendBuffer.begin(), sendBuffer.begin() + n);
    return true;
}

// Repeats wait, read one chunk and send one chunk for as long as the wait reports readiness;
// timeoutMs applies to each wait. It returns when a wait times out, or on the first failure or
// peer close.
int32_t wsSocketTCP::update(int timeoutMs) {
    if (connectionState != connected || errorStateValue != noError) return errorFailed;
    for (;;) {
        hostnet::Readiness ready;
        // Writability is asked for only while bytes wait to be sent; otherwise an idle writable
        // socket would keep the loop spinning.
        int rc = hostnet::waitFor(handle, true, !sendBuffer.empty(), timeoutMs, ready);
        if (rc == 0) return errorStateValue;
        if (rc < 0) {
            failTransfer("select() Failed! ", hostnet::lastError());
            return errorFailed;
        }
        if (ready.error) {
            failTransfer("", hostnet::pendingError(handle));
            return errorFailed;
        }
        if (ready.readable && !receive()) return errorStateValue;
        if (ready.writable && !send(false)) return errorStateValue;
        if (!ready.readable && !ready.writable) return errorStateValue;
    }
}

// Appends at most max bytes from the front of receiveBuffer to out: with 300 buffered and max 100,
// 100 bytes are appended and 100 is returned.
int wsSocketTCP::read(std::vector<uint8_t>& out, unsigned max) {
    size_t count = receiveBuffer.size() < max ? receiveBuffer.size() : max;
    out.insert(out.end(), receiveBuffer.begin(), receiveBuffer.begin() + static_cast<ptrdiff_t>(count));
    return static_cast<int>(count);
}

bool wsSocketTCP::write(const void* data, int length) {
    // A length of 0 with null data is accepted and queues nothing.
    if (length < 0 || (length > 0 && !data)) return false;
    if (connectionState != connected) {
        setError("send() Failed! ", hostnet::kNotConnected);
        return false;
    }
    // Going over the cap fails the connection and queues nothing: 65000 pending plus 600 more is
    // over 65536.
    if (sendBuffer.size() + static_cast<size_t>(length) > kBufferLimit) {
        failTransfer("send() Failed! ", hostnet::kNoBufferSpace);
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    sendBuffer.insert(sendBuffer.end(), bytes, bytes + length);
    // Tries to send at once; whatever is not sent waits for update.
    return send(true);
}

void wsSocketTCP::clearError() {
    errorCode = 0;
    errorText.clear();
    errorStateValue = noError;
    // Only a failed connection state falls back to closed; connected and connecting are kept.
    if (connectionState == failed) connectionState = closed;
}
