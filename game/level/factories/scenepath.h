// Data paths made from names that scene files carry. A scene file is outside data:
// a name that could climb out of the data folders or reach the host files is refused.
#pragma once
#include <cstddef>

// True when the name may enter a data path: not absolute, no drive or host prefix
// (no ':' at all) and no ".." segment. Otherwise prints a message naming `what`.
bool gaSceneNameIsSafe(const char* name, const char* what);

// Formats a path into buf (size bytes) after checking name, which is what the
// format's text arguments carry. False, with a message, when the name is refused or
// the path does not fit: a cut path would name another file.
bool gaFormatScenePath(char* buf, size_t size, const char* what, const char* name, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
