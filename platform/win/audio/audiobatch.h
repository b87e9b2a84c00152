// Wave batches: one "audio.wavebatch" per sound directory, read whole when a sound of
// the directory is first needed; one resource per entry points into the batch's data.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/files/resourceinstance.h"
#include "engine/core/files/resourceregistry.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "platform/host/audio/audiotypes.h"

// One entry of a batch. It does not own its data: the batch does, and whoever holds
// the resource holds the batch too.
class wsAudioResource : public elSSPBase {
public:
    elAudioName name;
    host::WaveFormat format;
    uint32_t totalSamples = 0;  // 16-bit samples after decoding, all channels
    uint32_t dataSize = 0;
    const uint32_t* markers = nullptr;
    uint32_t markerCount = 0;
    const uint8_t* data = nullptr;
};

class wsAudioBatch : public elResourceFileInstance<elAudioName> {
public:
    // The registry's create function: made and loaded at once.
    static elSSP<wsAudioBatch> create(const elAudioName& token, bool async);

    // Reads the batch file; false (and nothing kept) for a file that is missing, short
    // or whose counts, offsets and sizes do not fit inside it.
    bool load(const char* path) override;

    uint32_t dataSize = 0;
    std::vector<uint32_t> markerTable;
    std::vector<uint8_t> sampleData;
    std::vector<elSSP<wsAudioResource>> resources;
};

using wsAudioBatchRegistry = elResourceRegistry<wsAudioBatch>;
using wsAudioBatchHandle = elResourceHandle<wsAudioBatch>;

// The batch's resource of that entry name, or null.
elSSP<wsAudioResource> findResource(wsAudioBatch* batch, const elAudioName& name);
