// Small helpers used across the engine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// printf-style formatting into a sized buffer, always terminated when the size is above
// 0. Returns the length the whole output needs (without the terminator); a size of 0
// only measures. Outside text must be passed as an argument, never as the format.
int formatString(size_t size, char* buffer, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The engine's own 32-bit checksum (not the standard CRC-32): state 1, the bits of
// each byte shifted in lowest first, exclusive-or with 0x04C11DB7 when the new top bit
// is set. Stored files (ghosts) depend on it.
uint32_t checksum32(const uint8_t* first, const uint8_t* end);

// Removes the first element equal to `pointer`, keeping the order of the rest.
template <class T, class Vector>
void erasePointer(T* pointer, Vector& vector) {
    for (auto it = vector.begin(); it != vector.end(); ++it) {
        if (*it == pointer) {
            vector.erase(it);
            return;
        }
    }
}
