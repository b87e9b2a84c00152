// Format fields and blocks through the bind checks and the block decoder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win/audio/adpcm.h"

// The input is a serialized WaveFormat, then a 4-byte total sample count, then 4 unused bytes,
// then block data. Formats that fail the bind checks stop here. Only whole blocks are decoded,
// each into one reused block-sized buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < host::WaveFormat::kBytes + 8) return 0;
    host::WaveFormat format = host::WaveFormat::read(data);
    uint32_t dataSize = static_cast<uint32_t>(size - host::WaveFormat::kBytes - 8);
    uint32_t total;
    std::memcpy(&total, data + host::WaveFormat::kBytes, 4);
    const uint8_t* blocks = data + host::WaveFormat::kBytes + 8;
    wsAdpcmParams params;
    if (!adpcmParamsFor(format, dataSize, total, &params)) return 0;
    std::vector<int16_t> out(params.blockSamples);
    // Requiring b + blockAlign <= dataSize keeps every block read inside the input.
    for (uint32_t b = 0; b + params.blockAlign <= dataSize; b += params.blockAlign) decodeBlock(params, blocks + b, out.data());
    return 0;
}
