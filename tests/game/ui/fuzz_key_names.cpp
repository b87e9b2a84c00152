// Key names with format texts from the bytes: the bytes become the texts of
// the three key formats; every code 0..258 is named and a prompt formatted.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/ui/stringmanager.h"
#include "game/ui/keyprompts.h"
#include "tests/support/memoryfiles.h"
#include "tools/stringtable/stringtablewriter.h"

// Splits the bytes at each newline into the three format texts, writes them as string table files
// in memory, then names every code from 0 to 258 and formats one prompt.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string texts[3];
    // Bytes after the third newline are ignored, and carriage returns and NULs are dropped, so
    // "a\nb\r\nc" gives the texts "a", "b" and "c".
    for (size_t i = 0, part = 0; i < size && part < 3; ++i) {
        const char c = char(data[i]);
        if (c == '\n') {
            ++part;
            continue;
        }
        if (c != '\r' && c != '\0') texts[part].push_back(c);
    }
    static memoryFileManager files;
    stringTable table;
    std::string source;
    const char* keys[3] = {"KeyNumpadFmt", "KeyFunctionKeyFmt", "KeyUnknownFmt"};
    for (int i = 0; i < 3; ++i) source += std::string("key ") + keys[i] + " 0\ngb " + texts[i] + "\n";
    std::string error;
    // A source that the table parser rejects is not a finding, so the run ends here.
    if (!parseStringSource(source, "fuzz", table, error)) return 0;
    files.files.clear();
    files.add("strings/tokens.dat", writeTokensDat(table));
    for (uint32_t g = 0; g < table.groupNames.size(); ++g)
        for (const std::string& language : table.languages)
            files.add("strings/" + table.groupNames[g] + "/" + language + ".str", writeGroupFile(table, g, language));
    elStringManager* strings = elStringManager::createInstance();
    strings->loadTokens(0xFFFFFFFFu, kLanguageGb);
    strings->loadGroups(1u, kLanguageGb);
    for (int32_t code = 0; code <= 258; ++code) {
        char name[kKeyPromptBytes];
        getKeyDisplayName(code, name, sizeof name);
        // A length at or past the buffer size means no terminator was written inside the buffer.
        if (std::strlen(name) >= sizeof name) __builtin_trap();
    }
    // The first format text doubles as the label, with action 1.
    const char* prompt = formatKeyPrompt(texts[0].c_str(), 1);
    if (std::strlen(prompt) >= kKeyPromptBytes) __builtin_trap();
    elStringManager::destroyInstance();
    return 0;
}
