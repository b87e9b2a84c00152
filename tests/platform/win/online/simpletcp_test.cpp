/*
 * Checks the line server at two levels: wsSimpleTCP::splitLines, which cuts a byte buffer at
 * carriage returns and hands each line to a callback that may refuse it, and a served wsSimpleTCP
 * that reads one client's bytes without being pumped, queues lines up to kLineCap and sends
 * replies. The split helper carries the leftover count and the skipping flag between calls as a
 * stream would, and Served polls a server on a system-chosen port with bounded sleeps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/online/simpletcp.h"
#include "platform/win/online/sockettcp.h"

namespace {

using Lines = std::vector<std::string>;

// Runs splitLines once over a copy of the bytes and collects every line; skipping starts false
// unless the caller passes its state, and the unconsumed count and the new skipping state go back
// through the optional pointers.
Lines split(std::string bytes, int* left = nullptr, bool* skipping = nullptr) {
    Lines lines;
    bool skip = skipping ? *skipping : false;
    int rest = wsSimpleTCP::splitLines(bytes.data(), static_cast<int>(bytes.size()), skip, [&](const char* text) {
        lines.emplace_back(text);
        return true;
    });
    if (left) *left = rest;
    if (skipping) *skipping = skip;
    return lines;
}

// Every carriage return is one line, so that every line can be answered: blank
// ones come as empty text.
TEST(LineSplitting, CarriageReturnsEndLines) {
    // The cases show that leading spaces, tabs and line feeds are trimmed while trailing ones
    // stay, a line feed alone ends nothing, text stops at a NUL, and a line of kLineLimit bytes or
    // more comes as empty text.
    struct Case {
        std::string bytes;
        Lines lines;
        int left;
    } cases[] = {
        {"PERFBAR\r\nSECOND\r", {"PERFBAR", "SECOND"}, 0},
        {"\r", {""}, 0},
        {"   \r", {""}, 0},
        {"\r\r\r", {"", "", ""}, 0},
        {"A\r\r\nB\r", {"A", "", "B"}, 0},
        {"\t \n  text here \r", {"text here "}, 0},
        {"line one\nstill one\r", {"line one\nstill one"}, 0},
        {"done\rpart", {"done"}, 4},
        {std::string("ab\0cd\r", 6), {"ab"}, 0},
        {std::string("\0tail\r", 6), {""}, 0},
        // The limit holds for a line that arrives whole too.
        {std::string(wsSimpleTCP::kLineLimit - 1, 'a') + "\rB\r", {std::string(wsSimpleTCP::kLineLimit - 1, 'a'), "B"}, 0},
        {std::string(wsSimpleTCP::kLineLimit, 'a') + "\rB\r", {"", "B"}, 0},
    };
    for (const Case& c : cases) {
        // -2 matches none of the expected counts, so an untouched value cannot pass.
        int left = -2;
        EXPECT_EQ(split(c.bytes, &left), c.lines) << c.bytes;
        EXPECT_EQ(left, c.left) << c.bytes;
    }
}

TEST(LineSplitting, ATooLongLineComesOnceAsEmptyTextAndIsSkippedToItsEnd) {
    std::string bytes = "one\rtwo";
    bool skipping = false;
    int left = wsSimpleTCP::splitLines(bytes.data(), static_cast<int>(bytes.size()), skipping, [](const char*) { return true; });
    // The unfinished "two" is moved to the front of the buffer and its length answered, so the
    // next read can be appended after it.
    ASSERT_EQ(left, 3);
    EXPECT_EQ(std::string(bytes.data(), 3), "two");

    // One byte short of the limit still waits for its carriage return.
    skipping = false;
    // kLineLimit - 1 bytes without a carriage return may still become a line, so all of them stay
    // and skipping stays off.
    EXPECT_EQ(split(std::string(wsSimpleTCP::kLineLimit - 1, 'a'), &left, &skipping), Lines{});
    EXPECT_EQ(left, wsSimpleTCP::kLineLimit - 1);
    EXPECT_FALSE(skipping);
    // At the limit: one empty line, the bytes gone, the rest of the line skipped.
    EXPECT_EQ(split("ok\r" + std::string(wsSimpleTCP::kLineLimit, 'a'), &left, &skipping), (Lines{"ok", ""}));
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(skipping);
    // While skipping, 3000 more bytes of the same line are dropped and none are kept.
    EXPECT_EQ(split(std::string(3000, 'a'), &left, &skipping), Lines{});
    EXPECT_EQ(left, 0);
    // The carriage return ends the skipped line silently and clears skipping; "NEXT" comes through
    // and "pa" waits.
    EXPECT_EQ(split("tail of it\rNEXT\rpa", &left, &skipping), Lines{"NEXT"});
    EXPECT_EQ(left, 2);
    EXPECT_FALSE(skipping);
}

TEST(LineSplitting, AFullListStopsTheSplittingAndTheLinesWait) {
    // Room for one line: the second and the rest stay, carriage return and all.
    std::string bytes = "one\rtwo\rthr";
    bool skipping = false;
    Lines taken;
    // The callback refuses once it holds a line, which stops the split there: "two\rthr", seven
    // bytes, stays whole.
    int left = wsSimpleTCP::splitLines(bytes.data(), static_cast<int>(bytes.size()), skipping, [&](const char* text) {
        if (!taken.empty()) return false;
        taken.emplace_back(text);
        return true;
    });
    EXPECT_EQ(taken, Lines{"one"});
    ASSERT_EQ(left, 7);
    EXPECT_EQ(std::string(bytes.data(), 7), "two\rthr");
    EXPECT_EQ(split(std::string(bytes.data(), 7)), Lines{"two"});

    // A too-long line meeting a full list waits too, and is answered once there is room.
    std::string tooLong(wsSimpleTCP::kLineLimit + 5, 'z');
    // A refusing callback leaves even a too-long line whole with skipping off; only when its empty
    // line is accepted do the bytes go and skipping start.
    left = wsSimpleTCP::splitLines(tooLong.data(), static_cast<int>(tooLong.size()), skipping, [](const char*) { return false; });
    EXPECT_EQ(left, wsSimpleTCP::kLineLimit + 5);
    EXPECT_FALSE(skipping);
    EXPECT_EQ(split(tooLong, &left, &skipping), Lines{""});
    EXPECT_TRUE(skipping);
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
        // Accepting happens on the server's side, so the test waits for hasClient, up to 12000
        // sleeps of 5 ms.
        for (int i = 0; i < 12000 && !server.hasClient(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return server.hasClient();
    }
    Lines waitLines(size_t count) {
        Lines lines;
        // takeLines adds to the list, so lines from several passes accumulate in order.
        for (int i = 0; i < 300 && lines.size() < count; ++i) {
            server.takeLines(lines);
            if (lines.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return lines;
    }
    // Writes bytes of any length, a part at a time as the socket takes them.
    static bool writeAll(wsSocketTCP& client, const std::string& bytes) {
        // The socket gets 16 KB at a time, and update is pumped until pendingSendSize reaches zero
        // before the next chunk; a refused write or a chunk that never drains answers false.
        constexpr size_t kChunk = 16 * 1024;
        for (size_t at = 0; at < bytes.size(); at += kChunk) {
            const size_t n = std::min(kChunk, bytes.size() - at);
            if (!client.write(bytes.data() + at, static_cast<int>(n))) return false;
            for (int i = 0; i < 12000 && client.pendingSendSize() > 0; ++i) client.update(5);
            if (client.pendingSendSize() > 0) return false;
        }
        return true;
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
    // The \n after each \r is leading whitespace of the next line and is trimmed.
    const char packet[] = "PERFBAR\r\nLIST objects\r\n";
    ASSERT_TRUE(client.write(packet, static_cast<int>(std::strlen(packet))));
    EXPECT_EQ(served.waitLines(2), (Lines{"PERFBAR", "LIST objects"}));

    EXPECT_TRUE(served.server.send("OK\r\n;"));
    for (int i = 0; i < 200 && client.receivedSize() < 5; ++i) client.update(10);
    std::vector<uint8_t> reply;
    client.read(reply, 100);
    EXPECT_EQ(std::string(reply.begin(), reply.end()), "OK\r\n;");
    // Empty and null text are refused.
    EXPECT_FALSE(served.server.send(""));
    EXPECT_FALSE(served.server.send(nullptr));
}

TEST(LineServer, BytesWaitForTheirCarriageReturn) {
    Served served;
    wsSocketTCP client;
    ASSERT_TRUE(served.connect(client));
    ASSERT_TRUE(client.write("HALF", 4));
    // After 80 ms the server has had time to read "HALF", and it must still hold no line.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(served.server.lineCount(), 0);
    ASSERT_TRUE(client.write(" DONE\r", 6));
    EXPECT_EQ(served.waitLines(1), (Lines{"HALF DONE"}));
}

TEST(LineServer, AnOverlongLineIsDroppedAndAFloodWaitsForRoom) {
    {
        Served served;
        wsSocketTCP client;
        ASSERT_TRUE(served.connect(client));
        // The 70000-byte line comes as one empty line, is skipped to its carriage return, and the
        // client is not dropped for it.
        std::string tooLong = std::string(70000, 'z') + "\rAFTER\r";
        ASSERT_TRUE(Served::writeAll(client, tooLong));
        EXPECT_EQ(served.waitLines(2), (Lines{"", "AFTER"}));
        EXPECT_TRUE(served.server.hasClient());
    }
    {
        // More lines than the list holds, in one send: the server stops at the cap
        // and reads on as the lines are taken; nothing is lost, the client stays.
        Served served;
        wsSocketTCP client;
        ASSERT_TRUE(served.connect(client));
        // Twice the cap plus seven makes reading pause at the cap and resume more than once.
        const size_t count = 2 * wsSimpleTCP::kLineCap + 7;
        std::string flood;
        for (size_t i = 0; i < count; ++i) flood += "L" + std::to_string(i) + "\r";
        ASSERT_TRUE(Served::writeAll(client, flood));
        for (int i = 0; i < 12000 && static_cast<size_t>(served.server.lineCount()) < wsSimpleTCP::kLineCap; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // 100 ms more without taking lines shows the list does not grow past kLineCap.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(static_cast<size_t>(served.server.lineCount()), wsSimpleTCP::kLineCap);
        Lines lines;
        for (int i = 0; i < 12000 && lines.size() < count; ++i) {
            served.server.takeLines(lines);
            if (lines.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(lines.size(), count);
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(lines[i], "L" + std::to_string(i));
        EXPECT_TRUE(served.server.hasClient());
    }
}

TEST(LineServer, ASecondClientReplacesTheFirst) {
    Served served;
    wsSocketTCP first, second;
    ASSERT_TRUE(served.connect(first));
    ASSERT_TRUE(second.connectBlocking("127.0.0.1", served.port));
    int32_t state = 0;
    // update answers 0 while nothing happens; the first client sees closedByPeer when the second
    // takes its place.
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
    // "KEPT" was queued before the stop, so a zero count shows stopping discards queued lines.
    EXPECT_EQ(served.server.lineCount(), 0);
    EXPECT_EQ(served.server.servingPort(), 0);
    EXPECT_FALSE(served.server.send("gone"));
    ASSERT_TRUE(served.server.startServing(0));
    // Served::connect uses port, so the new serving port must be stored.
    served.port = served.server.servingPort();
    wsSocketTCP again;
    ASSERT_TRUE(served.connect(again));
}

TEST(LineServer, StopRightAfterStartDoesNotHang) {
    // A stop that waited forever on the fresh server would hang here instead of failing.
    for (int i = 0; i < 20; ++i) {
        wsSimpleTCP server;
        ASSERT_TRUE(server.startServing(0));
        server.stopServing();
    }
}

}  // namespace
