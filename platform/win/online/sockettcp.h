// A non-blocking IPv4 TCP client or listening server with its own receive and send
// buffers (64 KB each at most), pumped by update. A host name that is not a dotted
// address is resolved on a thread of its own, so that connect never stalls its caller.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/online/socket.h"
#include "platform/host/net/net.h"

namespace host {
class Thread;
}

class wsSocketTCP : public elSocket {
public:
    static constexpr size_t kBufferLimit = 64 * 1024;
    static constexpr int kReceiveChunk = 1024;
    static constexpr int kSendChunk = 65536;

    wsSocketTCP();
    ~wsSocketTCP() override;

    bool connect(const char* host, int port) override;
    int32_t pollConnect() override;
    bool isConnected() override { return connectionState == connected; }
    bool connectBlocking(const char* host, int port) override;
    bool listen(int port) override;
    elSocket* accept() override;
    void close() override;
    int32_t update(int timeoutMs) override;
    int receivedSize() override { return static_cast<int>(receiveBuffer.size()); }
    int read(std::vector<uint8_t>& out, unsigned max) override;
    bool write(const void* data, int length) override;
    int pendingSendSize() override { return static_cast<int>(sendBuffer.size()); }
    int lastErrorCode() override { return errorCode; }
    const char* lastErrorText() override { return errorText.c_str(); }
    void clearError() override;
    int32_t errorState() override { return errorStateValue; }

    // The process-wide count of sockets using the network library.
    static int32_t useCount();
    // The port a listening socket is bound to.
    uint16_t boundPort() const { return hostnet::localPort(handle); }
    bool hasResolverThread() const { return resolver != nullptr; }

    // A host-name lookup on its own thread; its result is set in the job when it ends.
    struct ResolveJob;

private:
    bool makeSocket();
    bool resolve(const char* host, int port, bool threadAllowed);
    // Connects the socket to the resolved address: connected or connecting,
    // or false with the error set and the socket closed.
    bool connectToAddress();
    void cleanUp();
    void setError(const char* prefix, int code);
    bool receive();
    bool send(bool fromWrite);
    void failTransfer(const char* prefix, int code);

    hostnet::Handle handle = hostnet::kInvalid;
    int32_t connectionState = closed;
    int32_t errorStateValue = noError;
    uint8_t listening = 0;
    uint32_t address = 0;  // network order
    uint16_t port = 0;
    std::vector<uint8_t> receiveBuffer;
    std::vector<uint8_t> sendBuffer;
    std::string errorText;
    int32_t errorCode = 0;
    host::Thread* resolver = nullptr;
    std::shared_ptr<ResolveJob> job;
};
