// IPv4 TCP over POSIX sockets, with failures reported as the Windows Sockets error
// codes the socket layers above keep and show. Sends never raise SIGPIPE.
#pragma once
#include <cstdint>
#include <string>

namespace hostnet {

using Handle = int;
constexpr Handle kInvalid = -1;

// Windows Sockets codes used by name.
constexpr int kWouldBlock = 10035;
constexpr int kNoBufferSpace = 10055;
constexpr int kNotConnected = 10057;
constexpr int kHostNotFound = 11001;

// The Windows Sockets code of an errno value (connect's EINPROGRESS is would-block).
int codeFromErrno(int error);
// The code of the calling thread's last failure here.
int lastError();

Handle openStream();
bool setNonBlocking(Handle socket);
// 0 connected; else the code (kWouldBlock while a non-blocking connect runs).
int connectTo(Handle socket, uint32_t addressNetOrder, uint16_t port);
// 127.0.0.1 in network order.
uint32_t loopbackAddress();
bool bindTo(Handle socket, uint32_t addressNetOrder, uint16_t port);
bool listenOn(Handle socket);
// The new connection, or kInvalid; the peer's address and port in network order.
Handle acceptFrom(Handle listener, uint32_t& addressNetOrder, uint16_t& portNetOrder);

struct Readiness {
    bool readable = false;
    bool writable = false;
    bool error = false;
};
// Waits at most timeoutMs (negative: without limit) for the asked readiness; -1 when
// the wait fails, 0 when nothing is ready, else 1.
int waitFor(Handle socket, bool read, bool write, int timeoutMs, Readiness& out);
// The same for reading on up to two sockets at once (kInvalid entries are skipped).
int waitReadable(const Handle* sockets, int count, int timeoutMs, Readiness* out);
// The socket's pending error as a code (0 none).
int pendingError(Handle socket);
// Bytes received, 0 when the peer closed, -1 on failure (would-block included).
int receiveSome(Handle socket, void* buffer, int size);
// Bytes sent, -1 on failure.
int sendSome(Handle socket, const void* data, int size);
void shutdownBoth(Handle socket);
void closeHandle(Handle socket);
// The port the socket is bound to, in host order.
uint16_t localPort(Handle socket);

// A dotted IPv4 address.
bool parseDotted(const char* text, uint32_t& addressNetOrder);
// The first IPv4 address of a host name; on failure the code is left in error.
bool resolve(const char* host, uint32_t& addressNetOrder, int& error);

// "WinSock Error code %d: " and the message of the code.
std::string errorText(int code);
// The message of a code; "Unknown error." for a code outside the table.
const char* errorMessage(int code);

}  // namespace hostnet
