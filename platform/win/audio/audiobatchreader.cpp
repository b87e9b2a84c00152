// Reading "audio.wavebatch" files (little-endian): a 24-byte header ("TABX", byte-order
// mark FF FE, version 4, entry count, names size, marker count, data size), the names
// block, the marker table, 68-byte entries and the sample data, each after the other.
//
// Every count, offset and size is checked against the file before anything is
// allocated, and each entry's name, markers and data must lie inside their blocks.
#include <cstring>
#include <memory>

#include "engine/core/files/file.h"
#include "engine/core/files/filemanager.h"
#include "engine/core/singleton.h"
#include "platform/win/audio/audiobatch.h"

namespace {
constexpr uint32_t kHeaderBytes = 24;
constexpr uint32_t kEntryBytes = 68;

uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool readExactly(elFile& file, void* buffer, uint32_t count) {
    if (count == 0) return true;
    return file.read(buffer, count) == static_cast<int32_t>(count);
}
}  // namespace

bool wsAudioBatch::load(const char* path) {
    elFileManager* files = elSingleton<elFileManager>::instance();
    if (!files || !path) return false;
    elSSP<elFile> file = files->open(path, 1);
    if (!file || !file->isOpen()) return false;

    uint8_t header[kHeaderBytes];
    if (!readExactly(*file, header, kHeaderBytes)) return false;
    if (std::memcmp(header, "TABX", 4) != 0 || header[4] != 0xFF || header[5] != 0xFE) return false;
    if ((header[6] | (header[7] << 8)) != 4) return false;
    uint32_t entryCount = get32(header + 8);
    uint32_t namesSize = get32(header + 12);
    uint32_t markerCount = get32(header + 16);
    uint32_t sampleBytes = get32(header + 20);

    uint64_t fileSize = file->size();
    uint64_t needed = kHeaderBytes + static_cast<uint64_t>(namesSize) + 4ull * markerCount +
                      static_cast<uint64_t>(kEntryBytes) * entryCount + sampleBytes;
    if (fileSize == 0xFFFFFFFFu || needed > fileSize) return false;

    std::vector<uint8_t> names(namesSize);
    std::vector<uint8_t> markerBytes(4ull * markerCount);
    std::vector<uint8_t> entries(static_cast<size_t>(kEntryBytes) * entryCount);
    std::vector<uint8_t> samples(sampleBytes);
    if (!readExactly(*file, names.data(), namesSize) ||
        !readExactly(*file, markerBytes.data(), static_cast<uint32_t>(markerBytes.size())) ||
        !readExactly(*file, entries.data(), static_cast<uint32_t>(entries.size())) ||
        !readExactly(*file, samples.data(), sampleBytes))
        return false;

    std::vector<uint32_t> markerValues(markerCount);
    for (uint32_t i = 0; i < markerCount; ++i) markerValues[i] = get32(&markerBytes[4 * i]);

    // The resources point into these vectors: settle them before making any.
    markerTable.swap(markerValues);
    sampleData.swap(samples);
    dataSize = sampleBytes;
    std::vector<elSSP<wsAudioResource>> made;
    made.reserve(entryCount);
    for (uint32_t i = 0; i < entryCount; ++i) {
        const uint8_t* e = &entries[static_cast<size_t>(i) * kEntryBytes];
        uint32_t nameOffset = get32(e + 40);
        uint32_t firstMarker = get32(e + 44);
        uint32_t entryMarkers = get32(e + 48);
        uint32_t dataOffset = get32(e + 52);
        uint32_t entryBytes = get32(e + 56);
        bool ok = nameOffset < namesSize && std::memchr(&names[nameOffset], 0, namesSize - nameOffset) != nullptr &&
                  static_cast<uint64_t>(firstMarker) + entryMarkers <= markerCount &&
                  static_cast<uint64_t>(dataOffset) + entryBytes <= sampleBytes;
        if (!ok) {
            markerTable.clear();
            sampleData.clear();
            dataSize = 0;
            return false;
        }
        elSSP<wsAudioResource> r(new wsAudioResource());
        r->name = reinterpret_cast<const char*>(&names[nameOffset]);
        r->format = host::WaveFormat::read(e);
        r->totalSamples = get32(e + 60);
        r->dataSize = entryBytes;
        r->markers = markerTable.data() + firstMarker;
        r->markerCount = entryMarkers;
        r->data = sampleData.data() + dataOffset;
        made.push_back(r);
    }
    resources.swap(made);
    return true;
}
