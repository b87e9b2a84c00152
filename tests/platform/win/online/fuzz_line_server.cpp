// Bytes in random pieces through the line splitter, as the server's buffer takes them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/win/online/simpletcp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char buffer[wsSimpleTCP::kBufferSize];
    int used = 0;
    bool skipping = false;
    size_t at = 0;
    while (at < size) {
        // The first byte of each piece says how long it is.
        size_t piece = static_cast<size_t>(data[at++]) * 17 % 1500 + 1;
        if (piece > size - at) piece = size - at;
        size_t room = static_cast<size_t>(wsSimpleTCP::kBufferSize - used);
        if (piece > room) piece = room;
        std::memcpy(buffer + used, data + at, piece);
        at += piece;
        used += static_cast<int>(piece);
        used = wsSimpleTCP::splitLines(buffer, used, skipping, [](const char* text) { return std::strlen(text) < 4096; });
        // With room in the list no line waits past the limit.
        if (used < 0 || used >= wsSimpleTCP::kLineLimit) __builtin_trap();
    }
    return 0;
}
