#include "platform/host/os/errortext.h"

#include <cstring>

namespace host {

std::string systemErrorText(int code) {
    char buffer[256] = {};
    // The GNU form returns the text pointer, which may or may not be the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text ? std::string(text) : std::string();
}

}  // namespace host
