#include "platform/win/graphics/deviceresourcequeue.h"

#include <algorithm>

#include "platform/host/gpu/textureloader.h"
#include "platform/host/os/fixedstep.h"
#include "platform/host/os/fixedstepwait.h"
#include "platform/host/os/slowloads.h"
#include "platform/host/os/thread.h"

namespace {

constexpr size_t kDdsHeaderEnd = 116;
constexpr uint32_t kDdsCubeMap = 0x200;
// A ticket poll's wait for the render thread with the fixed step.
host::FixedStepWait g_ticketWait("a texture creation");

uint32_t readWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

wsDeviceResourceQueue::wsDeviceResourceQueue() : makeTexture(&makeTextureFromDds) {
    pendingRequests.reserve(2048);
    workRequests.reserve(2048);
    deferredRequests.reserve(512);
}

wsDeviceResourceQueue::~wsDeviceResourceQueue() { releaseDevice(); }

void wsDeviceResourceQueue::setDevice(hostgpu::Device* d, uint32_t threadId) {
    if (d) d->addRef();
    releaseDevice();
    host::CriticalSectionLock guard(serviceLock);
    device = d;
    ownerThreadId = threadId;
}

// Under the service lock: a fixed-step ticket poll reads whether a device serves the queue.
void wsDeviceResourceQueue::releaseDevice() {
    host::CriticalSectionLock guard(serviceLock);
    if (device) device->release();
    device = nullptr;
}

hostgpu::Texture* wsDeviceResourceQueue::makeTextureFromDds(hostgpu::Device* d, const uint8_t* data, uint32_t size,
                                                             bool cube, uint32_t levels) {
    if (!d) return nullptr;
    hostgpu::Texture* texture = nullptr;
    hostgpu::Result r =
        cube ? hostgpu::createCubeTextureFromFileInMemory(d, data, size, &texture)
             : hostgpu::createTextureFromFileInMemory(d, data, size, hostgpu::DEFAULT_NONPOW2, hostgpu::DEFAULT_NONPOW2,
                                                      levels, 0, hostgpu::FMT_UNKNOWN, hostgpu::POOL_MANAGED, &texture);
    return hostgpu::failed(r) ? nullptr : texture;
}

uint32_t wsDeviceResourceQueue::requestTexture(wsTextureEntry* target, const uint8_t* fileData, uint32_t fileSize,
                                               uint32_t delay) {
    host::CriticalSectionLock guard(requestLock);
    uint32_t ticket = nextTicket++;
    if (nextTicket == 0) nextTicket = 1;  // tickets are never 0
    pendingRequests.push_back(Request{target, nullptr, fileData, fileSize, delay, ticket});
    return ticket;
}

void wsDeviceResourceQueue::releaseTexture(wsTextureEntry* entry) {
    if (!entry) return;
    host::CriticalSectionLock guard(requestLock);
    pendingRequests.push_back(Request{entry, entry->texture, nullptr, 0, 0, 0});
}

void wsDeviceResourceQueue::releaseLater(hostgpu::Object* object) {
    if (!object) return;
    host::CriticalSectionLock guard(requestLock);
    pendingReleases.push_back(object);
}

bool wsDeviceResourceQueue::isTicketDone(uint32_t ticket) {
    if (ticket == 0) return true;
    // With the fixed step a creation is over at its first poll, so a load
    // takes the same frames however far the render thread has got. A poll
    // comes a frame after its request at the earliest, and that frame's draw
    // serves the queue; without a device nobody serves it, and the bound
    // only keeps a stopped renderer from hanging the game.
    bool serving = false;
    if (!host::fixedStep().on) return ticketServed(ticket, serving);
    g_ticketWait.wait([&] { return ticketServed(ticket, serving) || !serving; });
    return ticketServed(ticket, serving);
}

bool wsDeviceResourceQueue::ticketServed(uint32_t ticket, bool& serving) {
    host::CriticalSectionLock guard(serviceLock);
    serving = device != nullptr;
    auto has = [ticket](const Request& r) { return r.ticket == ticket; };
    if (std::any_of(deferredRequests.begin(), deferredRequests.end(), has)) return false;
    // Requests and ticket queries come from the one game thread, so the
    // pending list only grows behind the request lock while we read it;
    // the lock is still taken so the read never meets a growing array.
    host::CriticalSectionLock pending(requestLock);
    return std::none_of(pendingRequests.begin(), pendingRequests.end(), has);
}

void wsDeviceResourceQueue::cancelTickets(uint32_t first, uint32_t last) {
    if (first == 0 || last == 0) return;
    host::CriticalSectionLock guard(serviceLock);
    auto inRange = [first, last](const Request& r) { return r.ticket >= first && r.ticket <= last; };
    deferredRequests.erase(std::remove_if(deferredRequests.begin(), deferredRequests.end(), inRange),
                           deferredRequests.end());
    host::CriticalSectionLock pending(requestLock);
    pendingRequests.erase(std::remove_if(pendingRequests.begin(), pendingRequests.end(), inRange),
                          pendingRequests.end());
}

void wsDeviceResourceQueue::service() {
    host::CriticalSectionLock guard(serviceLock);
    {
        host::CriticalSectionLock swap(requestLock);
        pendingRequests.swap(workRequests);
        pendingReleases.swap(workReleases);
    }

    // A newer request for an entry turns an older postponed creation for it
    // into nothing.
    for (const Request& w : workRequests) {
        for (Request& d : deferredRequests) {
            if (d.target == w.target) {
                d.fileData = nullptr;
                d.delay = 0;
            }
        }
    }
    workRequests.insert(workRequests.end(), deferredRequests.begin(), deferredRequests.end());
    deferredRequests.clear();
    if (const uint32_t slow = host::slowLoadsMilliseconds(); slow && !workRequests.empty())
        host::sleepMilliseconds(slow);

    for (Request& p : workRequests) {
        if (p.delay > 0) {
            p.delay -= 1;
            deferredRequests.push_back(p);
        } else if (p.fileData && !p.object) {
            if (flushAll || !p.target) continue;
            bool cube = false;
            uint32_t levels = 1;
            // A file too short for a DDS header goes to the maker as it is,
            // which refuses it.
            if (p.fileSize >= kDdsHeaderEnd) {
                cube = (readWord(p.fileData + 112) & kDdsCubeMap) != 0;
                levels = readWord(p.fileData + 28);
                if (levels == 0) levels = 1;
            }
            p.target->texture = makeTexture ? makeTexture(device, p.fileData, p.fileSize, cube, levels) : nullptr;
        } else if (!p.fileData && p.object) {
            p.object->release();
            p.object = nullptr;
        }
    }
    for (hostgpu::Object* object : workReleases) object->release();

    workRequests.clear();
    workReleases.clear();
}

void wsDeviceResourceQueue::flush() {
    flushAll = true;
    service();
    flushAll = false;
}

void insertIntoFreeSlot(wsTextureEntry* entry, wsTextureSlotTable& table) {
    if (!entry) return;
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) {
            table[i] = entry;
            entry->slot = static_cast<int32_t>(i + 1);
            return;
        }
    }
    table.push_back(entry);
    entry->slot = static_cast<int32_t>(table.size());
}

void releaseSlot(wsTextureEntry* entry, wsTextureSlotTable& table) {
    if (!entry) return;
    if (entry->slot >= 1 && size_t(entry->slot) <= table.size() && table[entry->slot - 1] == entry)
        table[entry->slot - 1] = nullptr;
    entry->slot = -1;
}
