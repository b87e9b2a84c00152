// Locale names come from the environment: any text must map to some language.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/host/os/userinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    uint16_t id = host::languageIdFromLocale(text);
    if (host::primaryLanguage(id) == 0) __builtin_trap();
    return 0;
}
