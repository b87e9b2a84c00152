// The editor's protocol over loopback: every command's replies byte for byte
// (every line gets one), what goes on to the next listener, and a hostile peer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/visual/visual3d.h"
#include "scenelinkpeer.h"

namespace {

// One line sent to the server and the exact reply bytes it must get back.
struct Step {
    const char* line;
    const char* reply;
    bool passedOn;  // not handled: the next listener hears it
};

TEST(SceneLinkProtocol, EveryCommandAnswersByteForByte) {
    ServedLink served;
    ASSERT_NE(served.port, 0);
    // tail.heard collects the lines that the server's own handler passed on to the next listener.
    TailListener tail;
    LinkPeer peer;
    ASSERT_TRUE(peer.connect(served.port));
    // Waits until the server has accepted the peer, so that the first exchange is not lost.
    ASSERT_TRUE(served.waitClient());

    // Each reply ends in "\r\n;". Type names are case-sensitive but group filters are not, and a
    // SETPARENT to a name that does not exist yet answers OK and attaches once that link is
    // created. A refused command is passed on, and "QUERYCOUNT NOPE" collects two replies.
    const Step steps[] = {
        {"GETGROUPS", "GFX VFX \r\n;", false},
        {"GETFACTORIES", "PARTICLE MODEL \r\n;", false},
        {"GETFACTORIES vfx", "PARTICLE \r\n;", false},
        {"GETFACTORIES Gfx", "MODEL \r\n;", false},
        {"GETFACTORIES ui", "\r\n;", false},
        {"GETLINKS", "\r\n;", false},
        {"QUERYCOUNT MODEL", "1:OK\r\n;", false},
        {"QUERYCOUNT", ":BAD TYPE!\r\n;", true},
        {"QUERYCOUNT NOPE", ":NOT FOUND!\r\n;:BAD TYPE!\r\n;", true},
        {"QUERYCOUNT model", ":NOT FOUND!\r\n;:BAD TYPE!\r\n;", true},
        {"QUERY MODEL", "STRING Model_File:OK\r\n;", false},
        {"QUERY", ":NOT FOUND!\r\n;", true},
        {"QUERY NOPE", ":NOT FOUND!\r\n;", true},
        {"GETLINKS", "\r\n;", false},
        {"CREATE MODEL car1", "OK\r\n;", false},
        {"CREATE MODEL", "Not found.\r\n;", true},
        {"CREATE NOPE x", "Not found.\r\n;", true},
        {"CREATE", "Not found.\r\n;", true},
        {"SETPARENT wheel car1", "NOT FOUND!\r\n;", true},
        {"CREATE MODEL wheel", "OK\r\n;", false},
        {"SETPARENT wheel car1", "OK\r\n;", false},
        {"SETPARENT car1 wheel", "NOT FOUND!\r\n;", true},
        {"SETPARENT car1 car1", "NOT FOUND!\r\n;", true},
        {"SETPARENT", "NOT FOUND!\r\n;", true},
        {"SETPARENT wheel NULL", "OK\r\n;", false},
        {"SETPARENT wheel hub", "OK\r\n;", false},
        {"CREATE MODEL hub", "OK\r\n;", false},
        {"SET car1 Model_File vehicles/qmx/lod0", "OK\r\n;", false},
        {"GET car1 Model_File", "vehicles/qmx/lod0\r\n:OK\r\n;", false},
        // A refused value is answered with why, never "OK", and leaves the value.
        {"SET car1 Model_File /etc/passwd", "Model_File: not a pack resource name\r\n;", false},
        {"GET car1 Model_File", "vehicles/qmx/lod0\r\n:OK\r\n;", false},
        {"SET car1 Nope 1", "Param not found.\r\n;", false},
        {"SET car1", "Param not found.\r\n;", false},
        {"SET ghost Model_File x", "Not found.\r\n;", true},
        {"SET", "Not found.\r\n;", true},
        {"GET car1 Nope", ":Not Found\r\n;", false},
        {"GET car1", ":Not Found\r\n;", false},
        {"GET ghost Model_File", ":Not Found\r\n;", true},
        {"GET", ":Not Found\r\n;", true},
        {"GETPARAMGROUP car1 Model_File", "FixME!:OK\r\n;", false},
        {"GETPARAMGROUP car1 Nope", "General:OK\r\n;", false},
        {"GETPARAMGROUP car1", ":ERROR\r\n;", false},
        {"GETPARAMGROUP ghost x", ":ERROR\r\n;", true},
        {"GETPARAMGROUP", ":ERROR\r\n;", true},
        {"GETPARAMINFO car1 Model_File", ":OK\r\n;", false},
        {"GETPARAMINFO car1", ":ERROR\r\n;", false},
        {"GETPARAMINFO ghost Model_File", ":ERROR\r\n;", true},
        {"GETPARAMINFO", ":ERROR\r\n;", true},
        {"RENAME car1 hub", "RENAME but link with this name already exists - Restart Game View.\r\n;", true},
        {"RENAME", "RENAME had bad parameters for name.\r\n;", true},
        {"RENAME car1", "RENAME had bad parameters for new name.\r\n;", true},
        {"RENAME ghost x", "RENAME didn't find the link to rename - Restart Game View.\r\n;", true},
        {"RENAME hub hub2", "OK\r\n;", false},
        {"START_ALL", "OK\r\n;", false},
        {"STOP_ALL", "OK\r\n;", false},
        {"FLUSH_ALL", "OK\r\n;", false},
        {"SETTRANSFORM car1 1, 2, 3 0 90 0", "OK\r\n;", false},
        {"SETTRANSFORM car1 1 2", "SETTRANFORM: Link Not Found\r\n;", true},
        {"SETTRANSFORM car1 1 2 3 0 0", "SETTRANFORM: Link Not Found\r\n;", true},
        {"SETTRANSFORM ghost 1 2 3 0 0 0", "SETTRANFORM: Link Not Found\r\n;", true},
        {"SETTRANSFORM", "SETTRANFORM: Link Not Found\r\n;", true},
        {"SETCAMFOV 45", "OK\r\n;", false},
        {"SETCAMFOV", "SETCAMFOV: Bad Data\r\n;", true},
        {"SETCAMFOV 0", "SETCAMFOV: Bad Data\r\n;", true},
        {"SETCAMFOV -1e30", "SETCAMFOV: Bad Data\r\n;", true},
        {"SETCAMFOV 180", "SETCAMFOV: Bad Data\r\n;", true},
        {"SETCAMFOV nan", "SETCAMFOV: Bad Data\r\n;", true},
        {"SETCAMTRANSFORM 1 2 3 0 180 0", "OK\r\n;", false},
        {"SETCAMTRANSFORM 1 2", "SETCAMTRANFORM: Bad Data\r\n;", true},
        {"SETCAMTRANSFORM 1 2 3", "SETCAMTRANFORM: Bad Data\r\n;", true},
        {"GETLINKS", "car1 wheel hub2 \r\n;", false},
        {"DESTROY car1", "OK\r\n;", false},
        {"DESTROY car1", "Not found.\r\n;", true},
        {"DESTROY", "Not found.\r\n;", true},
        {"CREATE MODEL wheel", "OK\r\n;", false},
        {"GETLINKS", "wheel hub2 wheel \r\n;", false},
        {"CREATE PARTICLE fx", "OK\r\n;", false},
        {"GETPARAMGROUP fx Wind", "Global_Wind:OK\r\n;", false},
        {"SET fx Speed inf", "Param not found.\r\n;", false},
        // The engine listener's commands: "OK" when done, the error reply when
        // a value is refused or missing.
        {"PERFBAR 1", "OK\r\n;", false},
        {"MEMSTAT 1", "OK\r\n;", false},
        {"MEMSTAT 0", "OK\r\n;", false},
        {"MEMSTAT", "OK\r\n;", false},
        {"MEMSTAT abc", ":ERROR\r\n;", false},
        {"PERFBAR nan", ":ERROR\r\n;", false},
        {"mipbias wheel_mat 0.5", "OK\r\n;", false},
        {"mipbias wheel_mat nan", ":ERROR\r\n;", false},
        {"mipbias wheel_mat", ":ERROR\r\n;", true},
        {"mipbias", ":ERROR\r\n;", true},
        // A line nobody answers gets the one error reply.
        {"camPosGet", ":ERROR\r\n;", true},
        {"UNKNOWN 1 2", ":ERROR\r\n;", true},
        {"HELLO", ":ERROR\r\n;", true},
        {"getgroups", ":ERROR\r\n;", true},
        {"\x01\x02 zz", ":ERROR\r\n;", true},
    };
    for (const Step& s : steps) {
        tail.heard.clear();
        // Each line ends in a carriage return, and exactly one reply is awaited.
        const std::string reply = served.exchange(peer, std::string(s.line) + "\r", 1);
        EXPECT_EQ(reply, s.reply) << s.line;
        // A step passes on exactly when the tail listener heard something.
        EXPECT_EQ(!tail.heard.empty(), s.passedOn) << s.line;
    }
    // The device's debug flags end at the value left by the PERFBAR and MEMSTAT steps.
    EXPECT_EQ(served.device.debugFlags, 0x2u);

    // The effects of the table.
    elLinkManager& m = served.manager();
    elLink* wheel = m.findLink("wheel");
    elLink* hub = m.findLink("hub2");
    ASSERT_TRUE(wheel && hub);
    // "SETPARENT wheel hub" left hub pending, CREATE MODEL hub attached it, and the rename to hub2
    // kept the link.
    EXPECT_EQ(wheel->parent, hub) << "attached once the pending parent was made";

    // DESTROY detaches the link from its parent and makes its children roots.
    ASSERT_EQ(served.exchange(peer, "CREATE MODEL p\rCREATE MODEL c\rCREATE MODEL top\rSETPARENT c p\rSETPARENT p top\r", 5),
              "OK\r\n;OK\r\n;OK\r\n;OK\r\n;OK\r\n;");
    // The smart pointer keeps p alive after DESTROY, so its state can still be checked.
    elSSP<elLink> p(m.findLink("p"));
    elLink* c = m.findLink("c");
    elLink* top = m.findLink("top");
    EXPECT_EQ(served.exchange(peer, "DESTROY p\r", 1), "OK\r\n;");
    EXPECT_EQ(p->parent, nullptr);
    EXPECT_TRUE(p->children.empty());
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_TRUE(top->children.empty());
    // The destroyed link's visual was taken out of the view.
    EXPECT_FALSE(static_cast<elVisualLink*>(p.get())->visual) << "its visual left the view";
    EXPECT_EQ(m.findLink("p"), nullptr);

    // The camera: 45 degrees, at (1, 2, 3) looking along +z after a 180 degree turn.
    elCamera& camera = *served.view->camera;
    EXPECT_FLOAT_EQ(camera.fov, 45.0f);
    EXPECT_EQ(camera.transform.row[3], elVec3(1, 2, 3));
    EXPECT_NEAR(camera.transform.row[2].z, 1.0f, 1e-5f);
}

TEST(SceneLinkProtocol, SetTransformTurnsAboutTheVerticalAxis) {
    ServedLink served;
    LinkPeer peer;
    ASSERT_TRUE(peer.connect(served.port));
    // Commas between the position values are accepted.
    EXPECT_EQ(served.exchange(peer, "CREATE MODEL car1\rSETTRANSFORM car1 1, 2, 3 0 90 0\r", 2), "OK\r\n;OK\r\n;");
    elVisualLink* car = static_cast<elVisualLink*>(served.manager().findLink("car1"));
    ASSERT_TRUE(car && car->visual);
    const elMatrix43& m = car->visual->transform;
    EXPECT_EQ(m.row[3], elVec3(1, 2, 3));
    // A 90 degree turn about y maps the x axis to -z and the z axis to +x, and leaves y unchanged.
    EXPECT_NEAR(m.row[0].z, -1.0f, 1e-5f);
    EXPECT_NEAR(m.row[2].x, 1.0f, 1e-5f);
    EXPECT_NEAR(m.row[1].y, 1.0f, 1e-5f);
}

TEST(SceneLinkProtocol, CameraCommandsWithoutAView) {
    ServedLink served;
    // Drops the view, and merging the pending changes lets the manager see that no viewport is
    // left.
    served.view.reset();
    elViewportManager::instance().mergePending();
    LinkPeer peer;
    ASSERT_TRUE(peer.connect(served.port));
    EXPECT_EQ(served.exchange(peer, "SETCAMFOV 50\rSETCAMTRANSFORM 0 0 0 0 0 0\r", 2),
              "SETCAMFOV: No Viewport?\r\n;SETCAMTRANFORM: No Viewport?\r\n;");
}

TEST(SceneLinkProtocol, LinksStopAtTheCap) {
    ServedLink served;
    LinkPeer peer;
    ASSERT_TRUE(peer.connect(served.port));
    ASSERT_TRUE(served.waitClient());
    elLinkManager& m = served.manager();
    // Every link here has the same name, which CREATE accepts, until the count reaches kLinkCap.
    for (size_t i = 0; i < elLinkManager::kLinkCap; ++i) ASSERT_TRUE(m.handleCommand("CREATE MODEL m"));
    EXPECT_FALSE(m.handleCommand("CREATE MODEL one_more"));
    // Drains whatever the direct calls sent to the peer, so the next exchange compares only its
    // own reply.
    peer.read(30);
    // Refused for room, not as an unknown type.
    EXPECT_EQ(served.exchange(peer, "CREATE MODEL one_more\r", 1), "CREATE past the link limit.\r\n;");
    EXPECT_EQ(m.links.size(), elLinkManager::kLinkCap);
    // Destroying one makes room again.
    EXPECT_TRUE(m.handleCommand("DESTROY m"));
    EXPECT_TRUE(m.handleCommand("CREATE PARTICLE fx"));
    // A query runs even with the table full, and the link count is unchanged afterwards.
    EXPECT_TRUE(m.handleCommand("QUERYCOUNT MODEL")) << "a query's temporary link needs no room";
    EXPECT_EQ(m.links.size(), elLinkManager::kLinkCap);
}

// Every line the editor sends gets its answer, on the same connection: blank
// lines, a line past the limit (dropped whole) and a burst larger than the
// server's line list, which is read as the replies go out.
TEST(SceneLinkHostilePeer, EveryLineIsAnsweredAndTheClientStays) {
    std::string burst;
    // 2000 CREATE lines with distinct names from burst10000 to burst11999 in one buffer.
    for (int i = 0; i < 2000; ++i) burst += "CREATE MODEL burst" + std::to_string(10000 + i) + "\r";
    std::string burstReply;
    for (int i = 0; i < 2000; ++i) burstReply += "OK\r\n;";
    struct Case {
        const char* name;
        std::string bytes;
        size_t lines;
        std::string reply;
    } cases[] = {
        {"a carriage return alone", "\r", 1, ":ERROR\r\n;"},
        {"spaces", "   \r", 1, ":ERROR\r\n;"},
        {"blank lines between commands", "GETGROUPS\r\r\n\rGETGROUPS\r", 4, "GFX VFX \r\n;:ERROR\r\n;:ERROR\r\n;GFX VFX \r\n;"},
        {"70,000 bytes", std::string(70000, 'A') + "\rGETGROUPS\r", 2, ":ERROR\r\n;GFX VFX \r\n;"},
        {"a command past the limit", "CREATE MODEL " + std::string(wsSimpleTCP::kLineLimit, 'n') + "\r", 1, ":ERROR\r\n;"},
        {"2,000 commands in one send", burst, 2000, burstReply},
    };
    ServedLink served;
    LinkPeer peer;
    ASSERT_TRUE(peer.connect(served.port));
    ASSERT_TRUE(served.waitClient());
    for (const Case& c : cases) {
        // Each case waits for its own count of replies; the client must stay connected afterwards.
        EXPECT_EQ(served.exchange(peer, c.bytes, c.lines, 100), c.reply) << c.name;
        EXPECT_FALSE(peer.closedByServer) << c.name;
        ASSERT_TRUE(served.link->isClientConnected()) << c.name;
    }
    // Only the 2000 burst links exist, so the over-long CREATE made nothing.
    EXPECT_EQ(served.manager().links.size(), 2000u) << "no part of a too-long line ran";
}

TEST(SceneLinkHostilePeer, BoundToLoopbackAloneAndSurvivesAnyLine) {
    ServedLink served;
    ASSERT_NE(served.port, 0);
    LinkPeer other;
    // A peer on another loopback address cannot connect to the server.
    EXPECT_FALSE(other.connect(served.port, "127.0.0.2")) << "bound to 127.0.0.1 alone";

    LinkPeer peer;
    ASSERT_TRUE(peer.connect(served.port));
    ASSERT_TRUE(served.waitClient());
    std::string junk;
    junk += "CREATE MODEL a\r";
    junk += "CREATE MODEL b\r";
    junk += "SETPARENT b a\r";
    junk += "SETPARENT a b\r";   // closes a loop: refused
    junk += "SETPARENT a a\r";
    junk += "SETPARENT a later\r";
    junk += "RENAME b later\r";  // a pending name met by a rename does not attach
    junk += "SET a Model_File ..\\\\x\r";
    junk += "SET a Model_File raw:/etc/passwd\r";
    // The explicit length keeps the embedded NUL inside the line.
    junk += std::string("GET a\0Model_File\r", 17);
    junk += "\xff\xfe\xff\r";
    junk += "GET\nLINKS\n\r";
    junk += "SETTRANSFORM a x y z nan inf -inf\r";
    junk += "SET a Model_File " + std::string(1000, 'q') + "\r";
    junk += ",,,,   ,\r";
    junk += "GETLINKS\r";
    const std::string reply = served.exchange(peer, junk, 15, 50);
    // "SETPARENT a b" and "SETPARENT a a" are refused, "SETPARENT a later" is accepted as pending,
    // and RENAME answers OK.
    EXPECT_NE(reply.find("NOT FOUND!\r\n;NOT FOUND!\r\n;OK\r\n;OK\r\n;"), std::string::npos) << reply;
    // GETLINKS shows b renamed to later.
    EXPECT_NE(reply.find("a later \r\n;"), std::string::npos) << reply;
    elLink* a = served.manager().findLink("a");
    ASSERT_TRUE(a);
    // The rename to the pending name did not attach a, so it stays a root.
    EXPECT_EQ(a->parent, nullptr);
    // Both unsafe paths were refused, so the last SET decides the model; its 1000 characters were
    // cut to 255.
    EXPECT_EQ(static_cast<elVisualLink*>(a)->visual->model.c_str(), std::string(255, 'q'))
        << "no unsafe name was loaded; the long one was cut to 255";

    // A second client replaces the first.
    LinkPeer first, second;
    ASSERT_TRUE(first.connect(served.port));
    ASSERT_TRUE(served.waitClient());
    ASSERT_TRUE(second.connect(served.port));
    // Gives the server time to take the second client before it is used.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(served.exchange(second, "GETGROUPS\r", 1), "GFX VFX \r\n;");
    first.read(50);
    // Taking the new client closed the first connection.
    EXPECT_TRUE(first.closedByServer);
}

}  // namespace
