#pragma once
#include <cstdint>
#include <vector>

// Reads a whole file through the engine's file manager with one size query
// and one read. False when there is no file manager, the file is missing or
// not open, its size is 0, or the read comes up short.
bool physReadWholeFile(const char* path, std::vector<uint8_t>& out);
// Whether the file manager finds the path.
bool physFileExists(const char* path);
// The file manager's size of the path; -1 without a file manager.
int32_t physFileSize(const char* path);
