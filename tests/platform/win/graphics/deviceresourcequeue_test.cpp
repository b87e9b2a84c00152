/*
 * A device resource queue turns texture requests into tickets numbered from 1. It creates each
 * texture on a later call to service(), after the requested number of services has passed. Here
 * makeTexture is swapped for a recorder that logs what the queue read from each DDS header and
 * returns no texture, so order, delay, cancellation and flushing can be seen without a device.
 * Released objects are held until a flush or service and then destroyed. The slot helpers keep a
 * table of entries with 1-based slot numbers. A last test runs the default maker on a real GL
 * device to build 2D and cube textures.
 */
#include "platform/win/graphics/deviceresourcequeue.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/gpu/image.h"

// The GL driver keeps allocations past exit that leak checking would report.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Counts its own destruction, so releases can be seen.
class FakeObject : public hostgpu::Object {
public:
    explicit FakeObject(int& destroyed) : destroyed(destroyed) {}
    ~FakeObject() override { ++destroyed; }
    // A reference to the caller's counter, which must outlive the object.
    int& destroyed;
};

struct MakerCall {
    const uint8_t* data;
    bool cube;
    uint32_t levels;
};
// A global, since the maker is a plain function pointer with no state of its own. SetUp clears it
// before each test.
std::vector<MakerCall> gCalls;

hostgpu::Texture* recordingMaker(hostgpu::Device*, const uint8_t* data, uint32_t, bool cube, uint32_t levels) {
    gCalls.push_back({data, cube, levels});
    // Returning no texture leaves every entry empty, so only the recorded calls show what the
    // queue did.
    return nullptr;
}

// A 128-byte DDS header stand-in with the mip count and caps-2 words set.
std::vector<uint8_t> ddsHeader(uint32_t mips, uint32_t caps2) {
    std::vector<uint8_t> bytes(128, 0);
    auto put = [&](size_t at, uint32_t v) {
        // Each word is written low byte first.
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    };
    put(0, 0x20534444);  // "DDS "
    put(28, mips);
    put(112, caps2);
    return bytes;
}

class ResourceQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        queue.makeTexture = &recordingMaker;
    }
    wsDeviceResourceQueue queue;
    std::vector<uint8_t> dds = ddsHeader(5, 0);
};

TEST_F(ResourceQueueTest, TicketsCountFromOneAndReleasesCarryNone) {
    wsTextureEntry a, b, c;
    EXPECT_EQ(queue.requestTexture(&a, dds.data(), uint32_t(dds.size()), 0), 1u);
    EXPECT_EQ(queue.requestTexture(&b, dds.data(), uint32_t(dds.size()), 0), 2u);
    queue.releaseTexture(&c);
    EXPECT_EQ(queue.requestTexture(&c, dds.data(), uint32_t(dds.size()), 0), 3u);
    // Ticket 0 reads as done. A ticket stays pending until a service has handled it.
    EXPECT_TRUE(queue.isTicketDone(0));
    EXPECT_FALSE(queue.isTicketDone(2));
    queue.service();
    EXPECT_TRUE(queue.isTicketDone(2));
    // Only the three creations reach the maker; the release takes neither a ticket nor a call.
    ASSERT_EQ(gCalls.size(), 3u);  // three creations, served in order
    EXPECT_EQ(gCalls[0].levels, 5u);
}

TEST_F(ResourceQueueTest, DelayedCreationWaitsItsServices) {
    wsTextureEntry entry;
    uint32_t ticket = queue.requestTexture(&entry, dds.data(), uint32_t(dds.size()), 2);
    queue.service();
    EXPECT_FALSE(queue.isTicketDone(ticket));
    queue.service();
    EXPECT_FALSE(queue.isTicketDone(ticket));
    EXPECT_TRUE(gCalls.empty());
    // A delay of 2 means two services pass the request over before the third one creates it.
    queue.service();  // the third service creates it
    EXPECT_TRUE(queue.isTicketDone(ticket));
    EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(ResourceQueueTest, PostponedRequestsFollowNewerOnes) {
    wsTextureEntry late, early;
    auto other = ddsHeader(3, 0);
    queue.requestTexture(&late, dds.data(), uint32_t(dds.size()), 1);
    queue.service();
    queue.requestTexture(&early, other.data(), uint32_t(other.size()), 0);
    queue.service();
    ASSERT_EQ(gCalls.size(), 2u);
    // The newer request with no delay is created before the older one it overtook. The older one
    // waited out its single service and was created after it.
    EXPECT_EQ(gCalls[0].data, other.data());
    EXPECT_EQ(gCalls[1].data, dds.data());
}

TEST_F(ResourceQueueTest, ReleaseForAnEntryCancelsItsPostponedCreation) {
    wsTextureEntry entry;
    uint32_t ticket = queue.requestTexture(&entry, dds.data(), uint32_t(dds.size()), 3);
    queue.service();
    queue.releaseTexture(&entry);
    queue.service();
    // Releasing the entry cancels its postponed creation. The ticket then reads as done even
    // though the maker was never called.
    EXPECT_TRUE(queue.isTicketDone(ticket));
    for (int i = 0; i < 4; ++i) queue.service();
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(ResourceQueueTest, HeaderChoosesCubeAndLevelCount) {
    struct Case {
        uint32_t mips, caps2;
        bool cube;
        uint32_t levels;
    } cases[] = {{0, 0, false, 1}, {1, 0, false, 1}, {9, 0, false, 9}, {4, 0x200, true, 4}, {0, 0xFE00, true, 1}};
    std::vector<std::vector<uint8_t>> files;
    wsTextureEntry entries[5];
    for (size_t i = 0; i < 5; ++i) {
        files.push_back(ddsHeader(cases[i].mips, cases[i].caps2));
        queue.requestTexture(&entries[i], files[i].data(), uint32_t(files[i].size()), 0);
    }
    // A buffer too short for a header is still handed to the maker to refuse.
    wsTextureEntry shortEntry;
    uint8_t tiny[8] = {};
    queue.requestTexture(&shortEntry, tiny, sizeof(tiny), 0);
    queue.service();
    ASSERT_EQ(gCalls.size(), 6u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(gCalls[i].cube, cases[i].cube) << i;
        EXPECT_EQ(gCalls[i].levels, cases[i].levels) << i;
    }
    EXPECT_FALSE(gCalls[5].cube);
    // With no header to read, the queue passes the defaults: not a cube, one level.
    EXPECT_EQ(gCalls[5].levels, 1u);
}

TEST_F(ResourceQueueTest, CancelRemovesAnInclusiveRange) {
    wsTextureEntry e[9];
    // Odd entries get a delay of 1 and even entries none, so one service creates tickets 2, 4, 6
    // and 8 and postpones 1, 3, 5 and 7.
    for (int i = 1; i <= 8; ++i) queue.requestTexture(&e[i], dds.data(), uint32_t(dds.size()), i % 2 ? 1u : 0u);
    queue.cancelTickets(0, 7);  // a zero bound cancels nothing
    for (uint32_t t = 1; t <= 8; ++t) EXPECT_FALSE(queue.isTicketDone(t)) << t;
    queue.service();            // odd tickets are now postponed, even ones made
    queue.requestTexture(&e[0], dds.data(), uint32_t(dds.size()), 5);  // ticket 9, pending
    // The range includes both ends. It marks 5, 7 and the pending 9 as done, while 6 and 8 were
    // done already.
    queue.cancelTickets(5, 9);
    EXPECT_TRUE(queue.isTicketDone(5));
    EXPECT_TRUE(queue.isTicketDone(7));
    EXPECT_TRUE(queue.isTicketDone(9));
    EXPECT_FALSE(queue.isTicketDone(1));
    EXPECT_FALSE(queue.isTicketDone(3));
    gCalls.clear();
    queue.service();
    // Only 1 and 3 are left, and their one-service delay has run out.
    EXPECT_EQ(gCalls.size(), 2u);  // tickets 1 and 3 only
}

TEST_F(ResourceQueueTest, FlushDropsCreationsButReleases) {
    int destroyed = 0;
    wsTextureEntry entry;
    queue.requestTexture(&entry, dds.data(), uint32_t(dds.size()), 0);
    queue.releaseLater(new FakeObject(destroyed));
    // A null release is accepted and destroys nothing.
    queue.releaseLater(nullptr);
    queue.flush();
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(destroyed, 1);
    // flush returns the flushAll flag to false, so later services create textures as usual.
    EXPECT_FALSE(queue.flushAll);
    // Later services create again.
    queue.requestTexture(&entry, dds.data(), uint32_t(dds.size()), 0);
    queue.service();
    EXPECT_EQ(gCalls.size(), 1u);
}

TEST(TextureSlots, FirstFreePositionOrAppend) {
    wsTextureEntry a, b, c, d, e;
    wsTextureSlotTable table{&a, nullptr, &b};
    insertIntoFreeSlot(&c, table);
    // Slot numbers count from 1, so the free position 1 becomes slot 2. Without a free position, d
    // is appended as slot 4.
    EXPECT_EQ(c.slot, 2);
    EXPECT_EQ(table[1], &c);
    insertIntoFreeSlot(&d, table);
    EXPECT_EQ(d.slot, 4);
    ASSERT_EQ(table.size(), 4u);
    // A released slot is reused first.
    c.slot = 2;
    // releaseSlot uses the entry's slot number to clear the table position below it. It then sets
    // the slot to -1.
    releaseSlot(&c, table);
    EXPECT_EQ(c.slot, -1);
    EXPECT_EQ(table[1], nullptr);
    insertIntoFreeSlot(&e, table);
    EXPECT_EQ(e.slot, 2);
    // Releasing an entry that holds no slot touches nothing.
    releaseSlot(&c, table);
    EXPECT_EQ(table[1], &e);
}

// With a real device: the default maker builds 2D and cube textures.
TEST(ResourceQueueDevice, CreatesTexturesFromDdsFiles) {
    hostgpu::Adapter* adapter = hostgpu::createAdapter();
    // The test is skipped when no adapter can be made.
    if (!adapter) GTEST_SKIP() << "no video";
    SDL_Window* window = SDL_CreateWindow("queue", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    hostgpu::PresentParams pp;
    pp.backBufferWidth = 8;
    pp.backBufferHeight = 8;
    pp.backBufferFormat = hostgpu::FMT_X8R8G8B8;
    pp.backBufferCount = 1;
    pp.windowed = 1;
    pp.swapEffect = hostgpu::SWAPEFFECT_DISCARD;
    pp.presentationInterval = hostgpu::PRESENT_INTERVAL_IMMEDIATE;
    hostgpu::Device* device = nullptr;
    ASSERT_EQ(adapter->createDevice(0, hostgpu::DEVTYPE_HAL, window, hostgpu::CREATE_HARDWARE_VERTEXPROCESSING, pp, &device),
              hostgpu::kOk);

    // Builds a 4 by 4 image with one block of 0x80 bytes for each face and level, sized from the
    // level's width and height at 4 bytes a pixel. It then writes the image as a DDS file.
    auto makeImage = [](bool cube, uint32_t levels) {
        hostgpu::Image image;
        image.format = hostgpu::FMT_A8R8G8B8;
        image.width = image.height = 4;
        image.levels = levels;
        image.cube = cube;
        for (uint32_t f = 0; f < image.faces(); ++f)
            for (uint32_t l = 0; l < levels; ++l)
                image.levelData.emplace_back(size_t(image.levelWidth(l)) * image.levelHeight(l) * 4, uint8_t(0x80));
        return hostgpu::writeDds(image);
    };
    std::vector<uint8_t> plain = makeImage(false, 3);
    std::vector<uint8_t> cube = makeImage(true, 1);
    {
        wsDeviceResourceQueue queue;
        queue.setDevice(device, 0);
        wsTextureEntry flat, box, broken;
        queue.requestTexture(&flat, plain.data(), uint32_t(plain.size()), 0);
        queue.requestTexture(&box, cube.data(), uint32_t(cube.size()), 0);
        // The junk buffer starts like a DDS file, but the rest is zeros.
        uint8_t junk[200] = {'D', 'D', 'S', ' '};
        uint32_t brokenTicket = queue.requestTexture(&broken, junk, sizeof(junk), 0);
        queue.service();
        ASSERT_NE(flat.texture, nullptr);
        EXPECT_FALSE(flat.texture->isCube());
        EXPECT_EQ(flat.texture->getLevelCount(), 3u);
        ASSERT_NE(box.texture, nullptr);
        EXPECT_TRUE(box.texture->isCube());
        // A file the device cannot read leaves the entry empty; its ticket is done.
        EXPECT_EQ(broken.texture, nullptr);
        EXPECT_TRUE(queue.isTicketDone(brokenTicket));
        queue.releaseTexture(&flat);
        queue.releaseLater(box.texture);
        queue.flush();
        // Everything the queue holds is released before the device is given up. The final device
        // release below is expected to report a count of zero.
        queue.releaseDevice();
    }
    EXPECT_EQ(device->release(), 0u);
    adapter->release();
    SDL_DestroyWindow(window);
}

}  // namespace
