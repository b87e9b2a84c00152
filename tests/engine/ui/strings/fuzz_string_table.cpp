// String tables from the packs: the input is split into tokens.dat and one group text
// file, served for every group and language; the tables are loaded, every group is
// loaded in two languages, and every token is named and its name looked up again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ui/stringmanager.h"
#include "tests/support/memoryfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t tokensSize = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    data += 4;
    size -= 4;
    if (tokensSize > size) tokensSize = uint32_t(size);
    memoryFileManager files;
    files.add("strings/tokens.dat", std::vector<uint8_t>(data, data + tokensSize));
    const std::vector<uint8_t> groupFile(data + tokensSize, data + size);

    elStringManager strings;
    if (!strings.loadTokens(0x1FFFFu, kLanguageGb)) {
        if (std::strcmp(strings.getText("anything"), " ") != 0) __builtin_trap();
        return 0;
    }
    for (int32_t g = 0; g < strings.getGroupCount(); ++g)
        for (const char* language : {"gb", "fr"})
            files.add(std::string("strings/") + strings.getGroupName(g) + "/" + language + ".str", groupFile);
    std::strcpy(strings.variantSuffix, "_PC");
    for (int32_t pass = 0; pass < 3; ++pass) {
        strings.loadGroups(pass == 1 ? 0xFFFFFFFFu : 0x5u, pass == 2 ? kLanguageFr : kLanguageGb);
        for (int32_t i = 0; i < strings.getTokenCount(); ++i) {
            const char* name = strings.getTokenName(i);
            if (!name) __builtin_trap();
            const char* text = strings.getText(name);
            (void)std::strlen(text);
            (void)std::strlen(strings.getTextByIndex(i));
        }
    }
    strings.unloadGroups(0xFFFFFFFFu);
    return 0;
}
