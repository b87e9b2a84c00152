// wsDeviceResourceQueue: carries texture creation and object releases from
// the game thread, where texture files are loaded, to the render thread,
// which alone may call the graphics device. Creations get tickets the game
// thread can poll or cancel; a creation can be postponed by a number of
// services so a large set spreads over several frames.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/gpu/device.h"
#include "platform/host/os/criticalsection.h"

// A texture entry of a texture set: the queue stores the created texture in
// `texture`; `slot` is its 1-based number in the texture-slot table (-1: none).
struct wsTextureEntry {
    uint32_t ownerWord = 0;
    int32_t slot = -1;
    hostgpu::Texture* texture = nullptr;
};

class wsDeviceResourceQueue {
public:
    struct Request {
        wsTextureEntry* target = nullptr;
        hostgpu::Object* object = nullptr;  // to release; null for a creation
        const uint8_t* fileData = nullptr;  // DDS bytes; null for a release
        uint32_t fileSize = 0;
        uint32_t delay = 0;  // services to wait
        uint32_t ticket = 0;  // 0 for releases
    };

    // Makes a texture from DDS bytes: a cube texture when `cube`, else a 2D
    // texture with `levels` mip levels in the managed pool. Null on failure.
    using TextureMaker = hostgpu::Texture* (*)(hostgpu::Device* device, const uint8_t* data, uint32_t size, bool cube,
                                               uint32_t levels);

    wsDeviceResourceQueue();
    ~wsDeviceResourceQueue();
    wsDeviceResourceQueue(const wsDeviceResourceQueue&) = delete;
    wsDeviceResourceQueue& operator=(const wsDeviceResourceQueue&) = delete;

    // Render thread, once the device exists: keeps one reference on it.
    void setDevice(hostgpu::Device* device, uint32_t ownerThreadId);
    // Drops the device reference (shutdown, failed start-up).
    void releaseDevice();
    hostgpu::Device* getDevice() const { return device; }

    // --- game thread ---
    uint32_t requestTexture(wsTextureEntry* target, const uint8_t* fileData, uint32_t fileSize, uint32_t delay);
    void releaseTexture(wsTextureEntry* entry);
    void releaseLater(hostgpu::Object* object);
    // Whether the creation of the ticket is over; with the fixed step it
    // waits for the render thread to serve it.
    bool isTicketDone(uint32_t ticket);
    void cancelTickets(uint32_t first, uint32_t last);

    // --- render thread ---
    // Serves the queue: postponed requests count down, creations run (none
    // while flushAll is set), releases happen.
    void service();
    // One service with flushAll set: nothing is created, releases happen.
    void flush();

    bool flushAll = false;
    // Tests put in their own maker; the default reads DDS files.
    TextureMaker makeTexture;

    static hostgpu::Texture* makeTextureFromDds(hostgpu::Device* device, const uint8_t* data, uint32_t size, bool cube,
                                                uint32_t levels);

private:
    // Whether the request of the ticket was served (or cancelled); `serving`
    // tells whether a device serves the queue.
    bool ticketServed(uint32_t ticket, bool& serving);

    hostgpu::Device* device = nullptr;
    uint32_t ownerThreadId = 0;
    host::CriticalSection requestLock;
    host::CriticalSection serviceLock;
    std::vector<Request> pendingRequests;
    std::vector<hostgpu::Object*> pendingReleases;
    std::vector<Request> workRequests;
    std::vector<hostgpu::Object*> workReleases;
    std::vector<Request> deferredRequests;
    uint32_t nextTicket = 1;
};

// The global texture-slot table: texture entries take a numbered slot.
using wsTextureSlotTable = std::vector<wsTextureEntry*>;

// Stores the entry in the first empty position (slot = position + 1), or
// appends it when there is none.
void insertIntoFreeSlot(wsTextureEntry* entry, wsTextureSlotTable& table);
// Empties the entry's position and sets its slot to -1.
void releaseSlot(wsTextureEntry* entry, wsTextureSlotTable& table);
