// Loads fuzzed bytes as "save.bin" through a memory-backed save device, saves,
// and loads again: the second load must be good whatever the first one met.
//
// An input that begins with "P" is a patch over a good profile written by the
// save writer: after the marker, triples of (16-bit offset, byte) are XORed
// into the file. That keeps the seeds small and lets the fuzzer reach the
// fields behind a valid version. Any other input is the file itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/save/savegame.h"
#include "tests/support/memorysavedevice.h"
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
    memorySaveDevice device;
    device.files["save.bin"] = file;
    gaSaveGame save(kItems, kEvents);
    save.load();
    // Lookups on whatever was read must stay inside the lists.
    for (int list = 0; list < 4; ++list) {
        char name[] = "Pickup";
        save.progression->findTokenPickup(name, list, 4);
        save.progression->collectTokenPickup(name, list);
    }
    save.getTokenBalance(save.progression.get());
    if (!save.save()) std::abort();
    gaSaveGame again(kItems, kEvents);
    if (!again.load()) std::abort();
    return 0;
}
