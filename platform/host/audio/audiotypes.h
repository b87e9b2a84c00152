// Shared records of the host mixer: results, wave formats, buffers, callbacks and
// filter settings. Formats keep the 40-byte extensible layout that stored files use.
#pragma once
#include <cstdint>
#include <cstring>

namespace host {

// Results of mixer calls; audioResultName gives each its name for messages.
enum class AudioResult : int32_t {
    Ok = 0,
    InvalidCall,        // bad argument or a call the object's state does not allow
    UnsupportedFormat,  // a wave format the mixer cannot play
    OutOfRange,         // a region, count or index outside what the object holds
    QueueFull,          // too many buffers queued on one voice
    DeviceFailed,       // the output device could not be opened or queried
    EngineFailed,       // the engine could not be made
    InjectedFault,      // a failure asked for by a test
};
const char* audioResultName(AudioResult result);

constexpr uint16_t kWaveTagPcm = 1;
constexpr uint16_t kWaveTagExtensible = 0xFFFE;
constexpr uint32_t kMaxChannels = 8;
constexpr uint32_t kMinSampleRate = 1000;
constexpr uint32_t kMaxSampleRate = 200000;
constexpr float kMinFrequencyRatio = 1.0f / 1024.0f;
constexpr float kMaxFrequencyRatioLimit = 1024.0f;
constexpr uint32_t kMaxQueuedBuffers = 64;
constexpr uint32_t kLoopInfinite = 255;
constexpr uint32_t kMaxLoopCount = 254;

// Sub-format identifiers, stored as their 16 bytes.
extern const uint8_t kSubFormatPcm[16];
extern const uint8_t kSubFormatAdpcm[16];

// Standard speaker masks for 1, 2, 4, 6 and 8 channels; 0 for any other count.
uint32_t standardChannelMask(uint32_t channels);

// A wave format in the 40-byte extensible layout.
struct WaveFormat {
    uint16_t formatTag = kWaveTagExtensible;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 22;
    uint16_t samples = 0;  // valid bits for PCM, samples per block for ADPCM
    uint32_t channelMask = 0;
    uint8_t subFormat[16] = {};

    static constexpr uint32_t kBytes = 40;

    // An extensible integer PCM format.
    static WaveFormat pcm(uint16_t channels, uint32_t rate, uint16_t bits);
    // Reads from / writes to the stored little-endian layout.
    static WaveFormat read(const uint8_t* bytes);
    void write(uint8_t* bytes) const;

    bool isAdpcm() const { return std::memcmp(subFormat, kSubFormatAdpcm, 16) == 0; }
    // Integer PCM, plain or extensible, that the mixer can play.
    bool isPlayablePcm() const;
    // Equal in every stored byte.
    friend bool operator==(const WaveFormat& a, const WaveFormat& b);
};

// One buffer handed to a source voice. The data is not copied: it must stay valid
// until the buffer ends or is flushed.
constexpr uint32_t kBufferEndOfStream = 0x40;
struct AudioBuffer {
    uint32_t flags = 0;
    uint32_t audioBytes = 0;
    const uint8_t* audioData = nullptr;
    uint32_t playBegin = 0;   // frames
    uint32_t playLength = 0;  // frames, 0 = to the end
    uint32_t loopBegin = 0;   // frames
    uint32_t loopLength = 0;  // frames, 0 = to the end of the play region
    uint32_t loopCount = 0;   // 0 none, 1..254 repeats, 255 endless
    uint32_t context = 0;
};

// Calls from the mixer thread, in the order the events happen. Inside them a voice's
// queued-buffer count may be read; nothing may be destroyed.
class VoiceCallback {
public:
    virtual ~VoiceCallback() = default;
    virtual void onPassStart(uint32_t bytesRequired) {}
    virtual void onPassEnd() {}
    virtual void onStreamEnd() {}
    virtual void onBufferStart(uint32_t context) {}
    virtual void onBufferEnd(uint32_t context) {}
    virtual void onLoopEnd(uint32_t context) {}
    virtual void onVoiceError(uint32_t context, AudioResult error) {}
};

// State-variable low-pass: frequency = 2·sin(π·cutoff / rate), 1.0 is open; oneOverQ
// in (0, 1.5].
struct FilterParams {
    float frequency = 1.0f;
    float oneOverQ = 1.0f;
};

}  // namespace host
