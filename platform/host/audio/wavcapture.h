// Writes rendered float frames to a 16-bit PCM WAV file; the header's sizes are
// filled in when the file is closed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class WavCapture {
public:
    WavCapture() = default;
    ~WavCapture() { close(); }
    WavCapture(const WavCapture&) = delete;
    WavCapture& operator=(const WavCapture&) = delete;

    bool open(const std::string& path, uint32_t channels, uint32_t sampleRate);
    // Samples are clipped to [-1, 1] and rounded.
    void write(const float* frames, uint32_t frameCount);
    void close();
    bool isOpen() const { return m_file != nullptr; }

private:
    std::FILE* m_file = nullptr;
    uint32_t m_channels = 0;
    uint64_t m_dataBytes = 0;
};

}  // namespace host
