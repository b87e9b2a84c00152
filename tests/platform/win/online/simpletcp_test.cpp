#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/online/simpletcp.h"
#include "platform/win/online/sockettcp.h"

namespace {

using Lines = std::vector<std::string>;

Lines split(std::string bytes, int* left = nullptr) {
    Lines lines;
    int rest = wsSimpleTCP::splitLines(bytes.data(), static_cast<int>(bytes.size()), [&](const char* text) {
        lines.emplace_back(text);
        return true;
    });
    if (left) *left = rest;
    return lines;
}

TEST(LineSplitting, CarriageReturnsEndLines) {
    struct Case {
        std::string bytes;
        Lines lines;
        int left;
    } cases[] = {
        {"PERFBAR\r\nSECOND\r", {"PERFBAR", "SECOND"}, 0},
        {"\r\r\r", {}, 0},
        {"    \r", {}, 0},
        {"\t \n  text here \r", {"text here "}, 0},
        {"line one\nstill one\r", {"line one\nstill one"}, 0},
        {"done\rpart", {"done"}, 4},
        {std::string("ab\0cd\r", 6), {"ab"}, 0},
        {std::string("\0tail\r", 6), {}, 0},
    };
    for (const Case& c : cases) {
        int left = -2;
        EXPECT_EQ(split(c.bytes, &left), c.lines) << c.bytes;
        EXPECT_EQ(left, c.left) << c.bytes;
    }
}

TEST(LineSplitting, AnUnfinishedLineMovesToTheFrontAndTooLongADropsTheClient) {
    std::string bytes = "one\rtwo";
    int left = wsSimpleTCP::splitLines(bytes.data(), static_cast<int>(bytes.size()), [](const char*) { return true; });
    ASSERT_EQ(left, 3);
    EXPECT_EQ(std::string(bytes.data(), 3), "two");

    int tooLong = -2;
    split(std::string(wsSimpleTCP::kLineLimit - 1, 'a'), &tooLong);
    EXPECT_EQ(tooLong, wsSimpleTCP::kLineLimit - 1);
    split(std::string(wsSimpleTCP::kLineLimit, 'a'), &tooLong);
    EXPECT_EQ(tooLong, -1);
    // A refused line drops the client too.
    std::string refused = "x\r";
    EXPECT_EQ(wsSimpleTCP::splitLines(refused.data(), 2, [](const char*) { return false; }), -1);
}

// A served line server and clients that connect to it.
struct Served {
    wsSimpleTCP server;
    uint16_t port = 0;
    Served() {
        if (server.startServing(0)) port = server.servingPort();
    }
    bool connect(wsSocketTCP& client) {
        if (!client.connectBlocking("127.0.0.1", port)) return false;
        for (int i = 0; i < 12000 && !server.hasClient(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return server.hasClient();
    }
    Lines waitLines(size_t count) {
        Lines lines;
        for (int i = 0; i < 300 && lines.size() < count; ++i) {
            server.takeLines(lines);
            if (lines.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return lines;
    }
    bool waitNoClient() {
        for (int i = 0; i < 12000 && server.hasClient(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !server.hasClient();
    }
};

TEST(LineServer, LinesArriveInOrderAndRepliesGoBack) {
    Served served;
    ASSERT_NE(served.port, 0);
    wsSocketTCP client;
    ASSERT_TRUE(served.connect(client));
    const char packet[] = "PERFBAR\r\nLIST objects\r\n";
    ASSERT_TRUE(client.write(packet, static_cast<int>(std::strlen(packet))));
    EXPECT_EQ(served.waitLines(2), (Lines{"PERFBAR", "LIST objects"}));

    EXPECT_TRUE(served.server.send("OK\r\n;"));
    for (int i = 0; i < 200 && client.receivedSize() < 5; ++i) client.update(10);
    std::vector<uint8_t> reply;
    client.read(reply, 100);
    EXPECT_EQ(std::string(reply.begin(), reply.end()), "OK\r\n;");
    EXPECT_FALSE(served.server.send(""));
    EXPECT_FALSE(served.server.send(nullptr));
}

TEST(LineServer, BytesWaitForTheirCarriageReturn) {
    Served served;
    wsSocketTCP client;
    ASSERT_TRUE(served.connect(client));
    ASSERT_TRUE(client.write("HALF", 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(served.server.lineCount(), 0);
    ASSERT_TRUE(client.write(" DONE\r", 6));
    EXPECT_EQ(served.waitLines(1), (Lines{"HALF DONE"}));
}

TEST(LineServer, OverlongLinesAndFloodsDropTheClient) {
    {
        Served served;
        wsSocketTCP client;
        ASSERT_TRUE(served.connect(client));
        std::string tooLong(wsSimpleTCP::kLineLimit, 'z');
        ASSERT_TRUE(client.write(tooLong.data(), static_cast<int>(tooLong.size())));
        EXPECT_TRUE(served.waitNoClient());
        EXPECT_EQ(served.server.lineCount(), 0);
    }
    {
        Served served;
        wsSocketTCP client;
        ASSERT_TRUE(served.connect(client));
        std::string flood;
        for (size_t i = 0; i <= wsSimpleTCP::kLineCap; ++i) flood += "L\r";
        ASSERT_TRUE(client.write(flood.data(), static_cast<int>(flood.size())));
        EXPECT_TRUE(served.waitNoClient());
        EXPECT_EQ(static_cast<size_t>(served.server.lineCount()), wsSimpleTCP::kLineCap);
    }
}

TEST(LineServer, ASecondClientReplacesTheFirst) {
    Served served;
    wsSocketTCP first, second;
    ASSERT_TRUE(served.connect(first));
    ASSERT_TRUE(second.connectBlocking("127.0.0.1", served.port));
    int32_t state = 0;
    for (int i = 0; i < 300 && state == 0; ++i) state = first.update(10);
    EXPECT_EQ(state, elSocket::closedByPeer);
    ASSERT_TRUE(second.write("FROM TWO\r", 9));
    EXPECT_EQ(served.waitLines(1), (Lines{"FROM TWO"}));
}

TEST(LineServer, StoppingEmptiesTheListAndServingCanStartAgain) {
    Served served;
    wsSocketTCP client;
    ASSERT_TRUE(served.connect(client));
    ASSERT_TRUE(client.write("KEPT\r", 5));
    for (int i = 0; i < 300 && served.server.lineCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    served.server.stopServing();
    EXPECT_EQ(served.server.lineCount(), 0);
    EXPECT_EQ(served.server.servingPort(), 0);
    EXPECT_FALSE(served.server.send("gone"));
    ASSERT_TRUE(served.server.startServing(0));
    served.port = served.server.servingPort();
    wsSocketTCP again;
    ASSERT_TRUE(served.connect(again));
}

TEST(LineServer, StopRightAfterStartDoesNotHang) {
    for (int i = 0; i < 20; ++i) {
        wsSimpleTCP server;
        ASSERT_TRUE(server.startServing(0));
        server.stopServing();
    }
}

}  // namespace
