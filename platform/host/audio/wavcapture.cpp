/*
 * Turns float frames into a 16-bit PCM WAV file. open() writes a 44-byte header with both size
 * fields at zero, write() appends clipped and rounded samples while counting their bytes, and
 * close() seeks back to patch the two sizes. Data must therefore come only between open() and
 * close(), and a file left unclosed keeps zero sizes.
 */
#include "platform/host/audio/wavcapture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace host {
namespace {
// Little-endian store: v = 0x12345678 becomes bytes 78 56 34 12.
void wavPut32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void wavPut16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
// The RIFF size counts everything after its own 8 bytes, which is 36 header bytes plus the data.
// The byte rate for 48000 Hz stereo is 48000 × 2 × 2 = 192000, and the block align is 4.
void header(uint8_t* h, uint32_t channels, uint32_t rate, uint32_t dataBytes) {
    std::copy_n("RIFF", 4, h);
    wavPut32(h + 4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    wavPut32(h + 16, 16);
    wavPut16(h + 20, 1);
    wavPut16(h + 22, static_cast<uint16_t>(channels));
    wavPut32(h + 24, rate);
    wavPut32(h + 28, rate * channels * 2);
    wavPut16(h + 32, static_cast<uint16_t>(channels * 2));
    wavPut16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    wavPut32(h + 40, dataBytes);
}
}  // namespace

bool WavCapture::open(const std::string& path, uint32_t channels, uint32_t sampleRate) {
    // Closing first patches the sizes of any file already open before its handle is replaced.
    close();
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) return false;
    m_channels = channels;
    m_dataBytes = 0;
    uint8_t h[44];
    header(h, channels, sampleRate, 0);
    std::fwrite(h, 1, sizeof h, m_file);
    // The rate is kept in the header written now; close() fills in the sizes.
    return true;
}

void WavCapture::write(const float* frames, uint32_t frameCount) {
    if (!m_file) return;
    size_t n = static_cast<size_t>(frameCount) * m_channels;
    std::vector<uint8_t> bytes(n * 2);
    for (size_t i = 0; i < n; ++i) {
        float v = std::clamp(frames[i], -1.0f, 1.0f);
        // Because of the clamp, the results lie in [-32767, 32767] and -32768 is never produced;
        // 0.5 gives 16383.5, which lrint rounds to 16384 under the default mode.
        int32_t s = static_cast<int32_t>(std::lrint(v * 32767.0f));
        wavPut16(&bytes[2 * i], static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
    std::fwrite(bytes.data(), 1, bytes.size(), m_file);
    // The byte count is 64-bit, so long captures do not wrap it; close() limits it.
    m_dataBytes += bytes.size();
}

void WavCapture::close() {
    if (!m_file) return;
    // Capping at 0xFFFFFFD0 keeps 36 + size within 32 bits for the RIFF field.
    uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(m_dataBytes, 0xFFFFFFD0u));
    uint8_t sizes[4];
    wavPut32(sizes, 36 + size);
    std::fseek(m_file, 4, SEEK_SET);
    std::fwrite(sizes, 1, 4, m_file);
    wavPut32(sizes, size);
    std::fseek(m_file, 40, SEEK_SET);
    std::fwrite(sizes, 1, 4, m_file);
    std::fclose(m_file);
    m_file = nullptr;
}

}  // namespace host
