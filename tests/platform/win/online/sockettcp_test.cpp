/*
 * Checks wsSocketTCP over loopback: bytes both ways, peers that close, host name lookup, error
 * codes and texts, and the buffer limit. LoopbackPair listens on a system-chosen port, connects a
 * client and polls accept until the server-side socket exists. pumpUntil drives a socket's update,
 * which is where received bytes come in, so a read sees only what earlier updates took.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/net/net.h"
#include "platform/win/online/network.h"
#include "platform/win/online/sockettcp.h"

namespace {

// A listening socket on a port the system chooses, and a client connected to it.
struct LoopbackPair {
    wsSocketTCP server;
    std::unique_ptr<elSocket> accepted;
    wsSocketTCP client;

    bool open() {
        if (!server.listen(0)) return false;
        uint16_t port = server.boundPort();
        if (!client.connectBlocking("127.0.0.1", port)) return false;
        // accept answers null until the connection is there, then a new socket the unique_ptr
        // owns; up to 200 tries 5 ms apart.
        for (int i = 0; i < 200 && !accepted; ++i) {
            accepted.reset(server.accept());
            if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return accepted != nullptr;
    }
};

// Pumps a socket until it holds at least the bytes or the tries run out.
void pumpUntil(elSocket& socket, int bytes) {
    // Stops after 200 updates of 10 ms without reporting it, so callers check receivedSize
    // themselves.
    for (int i = 0; i < 200 && socket.receivedSize() < bytes; ++i) socket.update(10);
}

TEST(SocketTCP, ANewSocketFromTheNetworkIsClosed) {
    wsNetwork::create();
    std::unique_ptr<elSocket> socket(wsNetwork::instance()->createSocket(0));
    ASSERT_TRUE(socket);
    EXPECT_FALSE(socket->isConnected());
    EXPECT_EQ(socket->pollConnect(), elSocket::closed);
    EXPECT_EQ(socket->errorState(), elSocket::noError);
    // A socket that never connected answers errorFailed from update, not noError.
    EXPECT_EQ(socket->update(0), elSocket::errorFailed);
    // Only type 0 makes a socket; type 1 gets null.
    EXPECT_EQ(wsNetwork::instance()->createSocket(1), nullptr);
    delete wsNetwork::instance();
    delete wsNetworkLeaderboard::instance();
}

TEST(SocketTCP, ErrorTextsCarryTheCodeAndItsMessage) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {10049, "WinSock Error code 10049: Address not availiable."},
        {12345, "WinSock Error code 12345: Unknown error."},
        {10062, "WinSock Error code 10062: WSAELOOP"},
        {11001, "WinSock Error code 11001: Host not found."},
    };
    // Unknown codes still carry the code with a generic message, and some codes carry a name in
    // place of a sentence.
    for (const Case& c : cases) EXPECT_EQ(hostnet::errorText(c.code), c.text);
}

TEST(SocketTCP, DataTravelsBothWaysAndReadsDoNotConsume) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.open());
    EXPECT_TRUE(pair.client.isConnected());
    EXPECT_TRUE(pair.accepted->isConnected());
    ASSERT_TRUE(pair.client.write("hello", 5));
    pumpUntil(*pair.accepted, 5);
    ASSERT_EQ(pair.accepted->receivedSize(), 5);
    std::vector<uint8_t> none, first, second;
    EXPECT_EQ(pair.accepted->read(none, 0), 0);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(pair.accepted->read(first, 3), 3);
    EXPECT_EQ(pair.accepted->read(second, 3), 3);
    // Equal reads answer the same bytes, so read copies from the received buffer without removing
    // them.
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::string(first.begin(), first.end()), "hel");

    ASSERT_TRUE(pair.accepted->write("back", 4));
    pumpUntil(pair.client, 4);
    std::vector<uint8_t> reply;
    pair.client.read(reply, 100);
    EXPECT_EQ(std::string(reply.begin(), reply.end()), "back");
}

TEST(SocketTCP, APeerThatClosesLeavesTheSocketClosed) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.open());
    pair.client.close();
    int32_t state = 0;
    for (int i = 0; i < 200 && state == 0; ++i) state = pair.accepted->update(10);
    EXPECT_EQ(state, elSocket::closedByPeer);
    EXPECT_FALSE(pair.accepted->isConnected());
}

TEST(SocketTCP, WritingToAClosedPeerRaisesNoSignal) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.open());
    // Destroying the accepted socket closes the server end, so the client's writes soon fail; a
    // signal raised by a failed write would end the test process instead of letting write or
    // update report it.
    pair.accepted.reset();
    std::vector<char> block(4096, 'x');
    bool failed = false;
    for (int i = 0; i < 400 && !failed; ++i) {
        failed = !pair.client.write(block.data(), static_cast<int>(block.size()));
        if (!failed) failed = pair.client.update(1) != elSocket::noError;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(failed);
    EXPECT_NE(pair.client.errorState(), elSocket::noError);
}

TEST(SocketTCP, ConnectToADottedAddressStartsNoThreadAndAHostNameDoes) {
    wsSocketTCP server;
    ASSERT_TRUE(server.listen(0));
    uint16_t port = server.boundPort();

    wsSocketTCP dotted;
    ASSERT_TRUE(dotted.connect("127.0.0.1", port));
    // A dotted address needs no lookup and starts no resolver thread; a host name is resolved on a
    // thread that is gone once pollConnect reports connected.
    EXPECT_FALSE(dotted.hasResolverThread());

    wsSocketTCP named;
    ASSERT_TRUE(named.connect("localhost", port));
    EXPECT_TRUE(named.hasResolverThread());
    int32_t state = elSocket::connecting;
    for (int i = 0; i < 500 && state == elSocket::connecting; ++i) {
        state = named.pollConnect();
        if (state == elSocket::connecting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(state, elSocket::connected);
    EXPECT_FALSE(named.hasResolverThread());
}

TEST(SocketTCP, ARefusedConnectFailsWithItsTextAndClearErrorClosesIt) {
    uint16_t port = 0;
    {
        wsSocketTCP probe;
        ASSERT_TRUE(probe.listen(0));
        // The listener closes at the end of this block, leaving a port with nothing listening, so
        // a connect to it is refused.
        port = probe.boundPort();
    }
    wsSocketTCP socket;
    int32_t state = elSocket::connecting;
    // The refusal may come at once from connect or later through pollConnect; both count as
    // failed.
    if (socket.connect("127.0.0.1", port)) {
        for (int i = 0; i < 500 && state == elSocket::connecting; ++i) {
            state = socket.pollConnect();
            if (state == elSocket::connecting) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    } else {
        state = elSocket::failed;
    }
    EXPECT_EQ(state, elSocket::failed);
    EXPECT_EQ(socket.lastErrorCode(), 10061);
    EXPECT_EQ(std::string(socket.lastErrorText()).rfind("connect() Failed! WinSock Error code 10061: ", 0), 0u);
    // clearError drops the code and text and returns the socket to closed.
    socket.clearError();
    EXPECT_EQ(socket.pollConnect(), elSocket::closed);
    EXPECT_EQ(socket.lastErrorCode(), 0);
    EXPECT_STREQ(socket.lastErrorText(), "");
}

TEST(SocketTCP, AnUnknownHostFailsTheLookup) {
    wsSocketTCP blocking;
    // The .invalid name cannot resolve; the threaded lookup then answers -1 and a text with no
    // WinSock code.
    EXPECT_FALSE(blocking.connectBlocking("no-such-host.invalid", 80));
    EXPECT_EQ(std::string(blocking.lastErrorText()).rfind("gethostbyname() Failed! ", 0), 0u);

    wsSocketTCP threaded;
    ASSERT_TRUE(threaded.connect("no-such-host.invalid", 80));
    int32_t state = elSocket::connecting;
    for (int i = 0; i < 1000 && state == elSocket::connecting; ++i) {
        state = threaded.pollConnect();
        if (state == elSocket::connecting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(state, elSocket::failed);
    EXPECT_EQ(threaded.lastErrorCode(), -1);
    EXPECT_STREQ(threaded.lastErrorText(), "gethostbyname() Failed!");
}

TEST(SocketTCP, BuffersStopAtSixtyFourKilobytes) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.open());
    // Receiving: the buffer is never consumed, so more than 64 KB fails the socket.
    std::vector<char> block(16 * 1024, 'r');
    // Five 16 KB blocks make 80 KB, past the 64 KB buffer, and the accepted side never reads them
    // out.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(pair.client.write(block.data(), static_cast<int>(block.size())));
    int32_t state = 0;
    for (int i = 0; i < 400 && state == 0; ++i) {
        state = pair.accepted->update(5);
        // The client is pumped too so its pending bytes keep going out.
        pair.client.update(0);
    }
    EXPECT_EQ(state, elSocket::errorFailed);
    EXPECT_FALSE(pair.accepted->isConnected());
    EXPECT_EQ(pair.accepted->lastErrorCode(), 10055);

    // Sending more than the buffer holds at once.
    LoopbackPair other;
    ASSERT_TRUE(other.open());
    std::vector<char> huge(wsSocketTCP::kBufferLimit + 1, 's');
    // A write larger than kBufferLimit is refused whole and fails the socket.
    EXPECT_FALSE(other.client.write(huge.data(), static_cast<int>(huge.size())));
    EXPECT_EQ(other.client.errorState(), elSocket::errorFailed);
    EXPECT_FALSE(other.client.isConnected());
}

TEST(SocketTCP, ListeningOnAPortInUseFails) {
    wsSocketTCP first;
    ASSERT_TRUE(first.listen(0));
    wsSocketTCP second;
    // Both ask for the same port: the second cannot have it while the first listens.
    EXPECT_FALSE(second.listen(first.boundPort()));
    EXPECT_EQ(second.errorState(), elSocket::errorFailed);
    EXPECT_EQ(std::string(second.lastErrorText()).rfind("bind() Failed! WinSock Error code 10048", 0), 0u);
    // The failure sticks: update keeps answering errorFailed.
    EXPECT_EQ(second.update(0), elSocket::errorFailed);
}

}  // namespace
