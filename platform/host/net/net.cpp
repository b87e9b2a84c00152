/*
 * Wraps POSIX IPv4 TCP sockets in a small handle API in which each failing call stores a Windows
 * Sockets code, converted by codeFromErrno, in a per-thread slot that lastError reads. Connect,
 * accept, recv and send retry on EINTR, while the two poll wrappers treat EINTR as a wait in which
 * nothing became ready. Sockets are created and accepted with close-on-exec. Host lookup maps
 * getaddrinfo's own result codes, and errorMessage and errorText turn any code into text from a
 * fixed table.
 */
#include "platform/host/net/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hostnet {

namespace {

// Thread-local, so threads never see each other's failures. It is written only on failure, so a
// successful call leaves the previous code in place.
thread_local int t_lastError = 0;

// Converts the errno value, stores the result and returns it, letting callers write return
// fail(errno).
int fail(int error) {
    t_lastError = codeFromErrno(error);
    return t_lastError;
}

struct Message {
    int code;
    const char* text;
};

// Searched linearly by errorMessage. Some entries hold the code's symbolic name instead of a
// sentence.
const Message kMessages[] = {
    {6, "Specified event object handle is invalid."},
    {87, "One or more parameters are invalid."},
    {995, "Overlapped operation aborted."},
    {10004, "Interrupted function call."},
    {10013, "Permission denied."},
    {10014, "Bad address."},
    {10022, "Invalid argument."},
    {10024, "Too many open sockets."},
    {10035, "A non-blocking socket operation could not be completed immediately."},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Internal error: A function was called on a socket handle that was invalid."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Address not availiable."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Network dropped connection on reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer. Remote server forcibly closed connection. Likely cause is computer reboot, or "
            "software crash on the server.."},
    {10055, "No buffer space availiable."},
    {10056, "Socket is already connected."},
    {10057, "Failed to send or receive data because the socket is not connected."},
    {10058, "Cannot send after socket shutdown."},
    {10059, "Too many references."},
    {10060, "Connection timed out. A connection attempt failed because the connected party did not properly respond "
            "after a period of time, or established connection failed because connected host has failed to respond."},
    {10061, "Connection refused by remote machine. Remote server is most likely offline."},
    {10062, "WSAELOOP"},
    {10063, "Name too long."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10066, "WSAENOTEMPTY"},
    {10067, "Too many processes."},
    {10068, "WSAEUSERS"},
    {10069, "WSAEDQUOT"},
    {10070, "WSAESTALE"},
    {10071, "WSAEREMOTE"},
    {10091, "Network subsystem is unavailable."},
    {10092, "Windows Sockets version out of range."},
    {10093, "Internal error: Socket library not initialised."},
    {10101, "Graceful shutdown in progress."},
    {10102, "WSAENOMORE"},
    {10103, "WSAECANCELLED"},
    {10104, "Procedure call table is invalid."},
    {10105, "Service provider is invalid."},
    {10106, "Service provider failed to initialise."},
    {10107, "System call failure."},
    {10108, "WSASERVICE_NOT_FOUND"},
    {10109, "Class type not found."},
    {10110, "WSA_E_NO_MORE"},
    {10111, "WSA_E_CANCELLED"},
    {10112, "WSAEREFUSED"},
    {11001, "Host not found."},
    {11002, "Non-authoritative host not found. Try again later."},
    {11003, "This is a non-recoverable error."},
    {11004, "Valid name, no data record of requested type."},
};
// Pins the entry count at 64, so adding or removing an entry must also change this number.
static_assert(sizeof kMessages / sizeof kMessages[0] == 64);

}  // namespace

// Errno values without a case are returned unchanged. Several values share a code: EAGAIN and
// EINPROGRESS both give kWouldBlock, so a non-blocking connect still in progress reads as
// would-block, and ECONNRESET and EPIPE both give the connection-reset code.
int codeFromErrno(int error) {
    switch (error) {
    case 0: return 0;
    case EINTR: return 10004;
    case EBADF: return 10038;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: case ENFILE: return 10024;
    case EAGAIN: return kWouldBlock;
    case EINPROGRESS: return kWouldBlock;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: case EPIPE: return 10054;
    case ENOBUFS: case ENOMEM: return kNoBufferSpace;
    case EISCONN: return 10056;
    case ENOTCONN: return kNotConnected;
    case ESHUTDOWN: return 10058;
    case ETOOMANYREFS: return 10059;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case ELOOP: return 10062;
    case ENAMETOOLONG: return 10063;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    case ENOTEMPTY: return 10066;
    case EUSERS: return 10068;
    case EDQUOT: return 10069;
    case ESTALE: return 10070;
    case EREMOTE: return 10071;
    default: return error;
    }
}

int lastError() { return t_lastError; }

uint32_t loopbackAddress() { return htonl(INADDR_LOOPBACK); }

// Returns kInvalid and records the code when the socket cannot be created.
Handle openStream() {
    Handle s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) fail(errno);
    return s < 0 ? kInvalid : s;
}

// Reads the current flags first, so O_NONBLOCK is added without clearing other flags.
bool setNonBlocking(Handle socket) {
    int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0) {
        fail(errno);
        return false;
    }
    return true;
}

int connectTo(Handle socket, uint32_t addressNetOrder, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = addressNetOrder;
    int rc;
    do {
        // The port is taken in host order and converted here, while the address is expected
        // already in network order.
        rc = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) return 0;
    return fail(errno);
}

bool bindTo(Handle socket, uint32_t addressNetOrder, uint16_t port) {
    int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = addressNetOrder;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    fail(errno);
    return false;
}

bool listenOn(Handle socket) {
    if (::listen(socket, SOMAXCONN) == 0) return true;
    fail(errno);
    return false;
}

// The out-parameters are written only on success. The port stays in network order, unlike the
// value localPort returns.
Handle acceptFrom(Handle listener, uint32_t& addressNetOrder, uint16_t& portNetOrder) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    Handle s;
    do {
        s = ::accept4(listener, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    } while (s < 0 && errno == EINTR);
    if (s < 0) {
        fail(errno);
        return kInvalid;
    }
    addressNetOrder = address.sin_addr.s_addr;
    portNetOrder = address.sin_port;
    return s;
}

int waitFor(Handle socket, bool read, bool write, int timeoutMs, Readiness& out) {
    out = {};
    pollfd entry{};
    entry.fd = socket;
    entry.events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
    // Any negative timeout becomes -1, which waits without limit.
    int rc = ::poll(&entry, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (rc < 0) {
        // An interrupted wait returns 0, like a timeout, and records no code.
        if (errno == EINTR) return 0;
        fail(errno);
        return -1;
    }
    if (rc == 0) return 0;
    // A handle that is not open is reported as a failure with EBADF's code.
    if (entry.revents & POLLNVAL) {
        fail(EBADF);
        return -1;
    }
    // A hang-up counts as readable, so a closed peer shows up as a receive that returns 0.
    // Readable and writable are set only when they were asked for.
    out.readable = read && (entry.revents & (POLLIN | POLLHUP)) != 0;
    out.writable = write && (entry.revents & POLLOUT) != 0;
    out.error = (entry.revents & POLLERR) != 0;
    return 1;
}

// Considers at most four sockets; a larger count is cut to four, and out must have that many
// entries. slot maps each poll entry back to its caller index: for sockets {kInvalid, 7},
// entries[0] holds 7 with slot[0] = 1, so the result lands in out[1]. With no valid socket, poll
// simply waits out the timeout. An invalid handle here is reported as error instead of failing the
// call.
int waitReadable(const Handle* sockets, int count, int timeoutMs, Readiness* out) {
    pollfd entries[4]{};
    if (count > 4) count = 4;
    int used = 0;
    int slot[4];
    for (int i = 0; i < count; ++i) {
        out[i] = {};
        if (sockets[i] == kInvalid) continue;
        entries[used].fd = sockets[i];
        entries[used].events = POLLIN;
        slot[used++] = i;
    }
    int rc = ::poll(entries, static_cast<nfds_t>(used), timeoutMs < 0 ? -1 : timeoutMs);
    if (rc < 0) {
        if (errno == EINTR) return 0;
        fail(errno);
        return -1;
    }
    for (int j = 0; j < used; ++j) {
        Readiness& r = out[slot[j]];
        r.readable = (entries[j].revents & (POLLIN | POLLHUP)) != 0;
        r.error = (entries[j].revents & (POLLERR | POLLNVAL)) != 0;
    }
    return rc > 0 ? 1 : 0;
}

int pendingError(Handle socket) {
    int error = 0;
    socklen_t length = sizeof error;
    // Only a failure of getsockopt itself is recorded in lastError; the socket's pending error is
    // converted and returned without being stored.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return fail(errno);
    return codeFromErrno(error);
}

int receiveSome(Handle socket, void* buffer, int size) {
    ssize_t n;
    do {
        n = ::recv(socket, buffer, static_cast<size_t>(size), 0);
    } while (n < 0 && errno == EINTR);
    // On a non-blocking socket with no data, EAGAIN leaves kWouldBlock in lastError and -1 is
    // returned.
    if (n < 0) fail(errno);
    return static_cast<int>(n);
}

int sendSome(Handle socket, const void* data, int size) {
    ssize_t n;
    do {
        // MSG_NOSIGNAL turns writing to a closed peer into an EPIPE failure, which maps to the
        // connection-reset code.
        n = ::send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0) fail(errno);
    return static_cast<int>(n);
}

void shutdownBoth(Handle socket) {
    // kInvalid is ignored, and the shutdown result is not checked.
    if (socket != kInvalid) ::shutdown(socket, SHUT_RDWR);
}

void closeHandle(Handle socket) {
    if (socket != kInvalid) ::close(socket);
}

uint16_t localPort(Handle socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // Returns 0 on failure, which cannot be told apart from a socket with no port assigned.
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) < 0) return 0;
    return ntohs(address.sin_port);
}

bool parseDotted(const char* text, uint32_t& addressNetOrder) {
    in_addr parsed{};
    // inet_pton accepts only a dotted IPv4 address; addressNetOrder is left untouched on failure.
    if (!text || ::inet_pton(AF_INET, text, &parsed) != 1) return false;
    addressNetOrder = parsed.s_addr;
    return true;
}

bool resolve(const char* host, uint32_t& addressNetOrder, int& error) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A null host is passed on as an empty string, and only the first IPv4 result is used.
    int rc = ::getaddrinfo(host ? host : "", nullptr, &hints, &found);
    if (rc != 0 || !found) {
        switch (rc) {
        case EAI_AGAIN: error = 11002; break;
        case EAI_FAIL: error = 11003; break;
#ifdef EAI_NODATA
        case EAI_NODATA: error = 11004; break;
#endif
        default: error = kHostNotFound; break;
        }
        if (found) ::freeaddrinfo(found);
        // Set directly, because getaddrinfo's result codes are not errno values and cannot go
        // through fail.
        t_lastError = error;
        return false;
    }
    addressNetOrder = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return true;
}

const char* errorMessage(int code) {
    for (const Message& m : kMessages)
        if (m.code == code) return m.text;
    return "Unknown error.";
}

std::string errorText(int code) {
    char text[256];
    // snprintf truncates the text to fit the 256-byte buffer.
    std::snprintf(text, sizeof text, "WinSock Error code %d: %s", code, errorMessage(code));
    return text;
}

}  // namespace hostnet
