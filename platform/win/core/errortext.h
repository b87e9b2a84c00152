// Error texts for reports: the system's message for an error number, the symbolic name
// of a device or system result code, and the error box titled with the game title.
#pragma once
#include <cstdint>
#include <string>

std::string getWin32ErrorText(int32_t code);
std::string getDirectXErrorName(int32_t result);
// Shows `text` (passed as an argument, never as a format) in an error box titled with
// the game title, or an empty title before the game exists.
void showErrorBox(const char* text);
