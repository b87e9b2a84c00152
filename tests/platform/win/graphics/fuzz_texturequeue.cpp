// Feeds arbitrary bytes as texture files through the deferred creation
// queue, which reads the mip count and cube flag from the file's header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/win/graphics/deviceresourcequeue.h"

namespace {

hostgpu::Texture* checkingMaker(hostgpu::Device*, const uint8_t* data, uint32_t size, bool, uint32_t levels) {
    if (!data || levels == 0) std::abort();
    (void)size;
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wsDeviceResourceQueue queue;
    queue.makeTexture = &checkingMaker;
    wsTextureEntry entry;
    const uint32_t delay = size ? data[0] % 3 : 0;
    uint32_t ticket = queue.requestTexture(&entry, data, uint32_t(size), delay);
    for (int i = 0; i < 4; ++i) queue.service();
    if (!queue.isTicketDone(ticket)) std::abort();
    return 0;
}
