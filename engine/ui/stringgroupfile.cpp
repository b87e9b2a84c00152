#include "engine/ui/stringgroupfile.h"

#include <cstring>

#include "engine/core/files/file.h"

bool readStringGroupHeader(elFile& file) {
    uint8_t header[8];
    return file.read(header, sizeof(header)) == int32_t(sizeof(header));
}

bool readStringGroupRecord(elFile& file, char* buffer, uint32_t bufferSize, uint32_t& write) {
    uint8_t word[4];
    if (file.read(word, sizeof(word)) != int32_t(sizeof(word))) return false;
    const uint32_t length = uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24;
    // The text and its 0 must fit in what is left of the buffer.
    if (write >= bufferSize || length > bufferSize - write - 1) return false;
    if (length > 0) {
        const int32_t got = file.read(buffer + write, length);
        if (got != int32_t(length)) {
            // A cut text is cleared, so texts of an earlier load that point here stay terminated.
            if (got > 0) std::memset(buffer + write, 0, static_cast<size_t>(got));
            return false;
        }
    }
    buffer[write + length] = 0;
    write += length + 1;
    return true;
}
