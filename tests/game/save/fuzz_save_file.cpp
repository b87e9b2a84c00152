// Reads fuzzed bytes as a whole "save.bin" laid out for small tables. Every
// chunk that does not decode is reset; then all four are encoded again and
// must decode good.
//
// An input that begins with "P" is a patch over a good profile written by the
// save writer: after the marker, pairs of (16-bit offset, byte) are XORed into
// the file. That keeps the seeds small and lets the fuzzer reach the fields
// behind a valid version. Any other input is the file itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/save/savechunkhighscores.h"
#include "game/save/savechunkprogression.h"
#include "game/save/savechunksettings.h"
#include "game/save/savechunkstats.h"
#include "tools/savewriter.h"

namespace {

constexpr uint32_t kItems = 6;
constexpr uint32_t kEvents = 5;

const std::vector<uint8_t>& goodFile() {
    static const std::vector<uint8_t> file = [] {
        savewriter::Profile profile;
        profile.itemCount = kItems;
        profile.eventCount = kEvents;
        profile.values["settings.cameraMode"] = 2;
        profile.values["progression.items[1].locked"] = 0;
        profile.values["progression.events[2].grade"] = 3;
        profile.values["progression.pickupCount[1]"] = 1;
        profile.values["progression.pickups[1][0].nameHash"] = 0x12345678u;
        profile.values["statistics.counters[6]"] = 12;
        profile.values["highscores.entries[3][0].score"] = 0x42C80000u;
        std::vector<uint8_t> bytes;
        savewriter::encodeFile(profile, bytes);
        return bytes;
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file;
    if (size >= 1 && data[0] == 'P') {
        file = goodFile();
        for (size_t i = 1; i + 3 <= size; i += 3) {
            uint32_t offset = (data[i] | (data[i + 1] << 8)) % file.size();
            file[offset] = static_cast<uint8_t>(file[offset] ^ data[i + 2]);
        }
    } else {
        file.assign(data, data + size);
    }
    savewriter::Layout layout = savewriter::layoutFor(kItems, kEvents);
    gaSaveGameChunkSettings settings;
    gaSaveGameChunkProgression progression(kItems, kEvents);
    gaSaveGameChunkStats stats;
    gaSaveGameChunkHighScores scores;
    gaSaveGameChunk* chunks[4] = {&settings, &progression, &stats, &scores};
    for (int c = 0; c < 4; ++c) {
        uint32_t offset = layout.offset[c];
        uint32_t available = offset < file.size() ? static_cast<uint32_t>(file.size() - offset) : 0;
        if (!gaDecodeChunk(*chunks[c], available ? file.data() + offset : nullptr, available)) chunks[c]->reset();
        // Lookups on whatever was read must stay inside the lists.
        char name[] = "Pickup";
        progression.findTokenPickup(name, c, 4);
        progression.collectTokenPickup(name, c);
    }
    for (gaSaveGameChunk* chunk : chunks) {
        std::vector<uint8_t> bytes;
        uint32_t length = gaEncodeChunk(*chunk, bytes);
        if (length == 0 || !gaDecodeChunk(*chunk, bytes.data(), length)) std::abort();
    }
    return 0;
}
