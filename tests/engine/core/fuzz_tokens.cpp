// Names read from data files become tokens: any bytes, any lengths, in any
// order of interning and release. Each input is a script of operations on a
// table over its own arena; the table must agree with a simple model.
#include "engine/core/names/tokenhash.h"
#include "engine/core/names/tokentable.h"
#include "engine/core/names/tokentextarena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto arena = std::make_unique<elTokenTextArena>();
    const bool linkKind = size > 0 && (data[0] & 1);
    elTokenTable table(linkKind ? elTokenTraits{true, false, '/'} : elTokenTraits{false, true, '\\'}, "fuzz", arena.get());
    std::map<std::string, int32_t> live;  // normalised text -> token index (texts that were stored)

    size_t pos = 1;
    while (pos < size) {
        const uint8_t op = data[pos++];
        if ((op & 3) != 3) {
            // Intern a name taken from the input; its length may be stretched
            // so that the arena fills up.
            size_t len = op >> 2;
            if (pos + len > size)
                len = size - pos;
            std::string name(reinterpret_cast<const char*>(data + pos), len);
            pos += len;
            name = name.c_str();  // texts end at their first NUL
            if ((op & 3) == 2)
                name.append(size_t(op) * 97, 'w');
            if (name.empty())
                continue;
            // The fast scan of names agrees with the portable one.
            const elTokenFold fold{!table.traits().caseSensitive, table.traits().mapBackslash, table.traits().separator};
            elTokenFolded fast, portable;
            const elTokenScan a = elTokenScanText(name.c_str(), fold, &fast);
            const elTokenScan b = elTokenScanTextPortable(name.c_str(), fold, &portable);
            if (a.hash != b.hash || a.length != b.length || a.length != name.size() || fast.kept != portable.kept ||
                (fast.kept && std::memcmp(fast.bytes, portable.bytes, a.length + 1) != 0))
                std::abort();
            const std::string norm = table.normalise(name.c_str());
            const int32_t found = table.find(norm.c_str());
            auto it = live.find(norm);
            if (it != live.end()) {
                if (found != it->second)
                    std::abort();
                table.addUse(found);
                table.releaseUse(found);
            } else {
                if (found != -1)
                    std::abort();
                const int32_t index = table.addEntry(norm.c_str());
                table.addUse(index);
                if (table.text(index)[0] != '\0')
                    live[norm] = index;
                else
                    table.releaseUse(index);  // no room: drop it again
            }
        } else if (!live.empty()) {
            // Release one live name chosen by the next byte.
            const size_t pick = pos < size ? data[pos++] % live.size() : 0;
            auto it = live.begin();
            std::advance(it, pick);
            table.releaseUse(it->second);
            live.erase(it);
        }
        if (table.count() != static_cast<int16_t>(live.size()))
            std::abort();
    }
    for (const auto& [text, index] : live) {
        if (table.find(text.c_str()) != index || text != table.text(index))
            std::abort();
    }
    return 0;
}
