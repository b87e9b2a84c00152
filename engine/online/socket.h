// A non-blocking IPv4 TCP client or listening server with its own receive and send
// buffers, pumped by update, that keeps its last error as a code and a text.
#pragma once
#include <cstdint>
#include <vector>

class elSocket {
public:
    enum ConnectionState : int32_t { closed = 0, connecting = 1, failed = 2, connected = 3 };
    enum ErrorState : int32_t { noError = 0, closedByPeer = 1, errorFailed = 2 };

    virtual ~elSocket() = default;
    // Non-blocking connect; a host name is resolved on its own thread.
    virtual bool connect(const char* host, int port) = 0;
    // Advances a connect in progress; returns the connection state.
    virtual int32_t pollConnect() = 0;
    virtual bool isConnected() = 0;
    virtual bool connectBlocking(const char* host, int port) = 0;
    virtual bool listen(int port) = 0;
    // A new connected socket owned by the caller, or null.
    virtual elSocket* accept() = 0;
    virtual void close() = 0;
    // Moves data between the socket and the buffers, waiting at most timeoutMs
    // (negative: no limit); returns the error state.
    virtual int32_t update(int timeoutMs) = 0;
    virtual int receivedSize() = 0;
    // Appends min(max, received) bytes from the front of the receive buffer to out; the
    // buffer keeps them.
    virtual int read(std::vector<uint8_t>& out, unsigned max) = 0;
    virtual bool write(const void* data, int length) = 0;
    virtual int pendingSendSize() = 0;
    virtual int lastErrorCode() = 0;
    virtual const char* lastErrorText() = 0;
    virtual void clearError() = 0;
    virtual int32_t errorState() = 0;
};
