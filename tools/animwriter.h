// Writer of ".anim.bdae" animation files, for tests and the sample data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct animWriterTrack {
    uint8_t interpolation = 1;  // 1 linear, 2 Bezier, 6 step
    std::vector<float> times;
    std::vector<float> values;       // keys x values per key
    std::vector<float> inTangents;   // Bezier: (time, value) per key
    std::vector<float> outTangents;  // Bezier: (time, value) per key
};

struct animWriterChannel {
    std::string name;
    std::array<animWriterTrack, 16> tracks;
};

struct animWriterJoint {
    std::string name;
    float restTranslation[3] = {0, 0, 0};
    float preRotation[3] = {0, 0, 0};
    float restRotation[3] = {0, 0, 0};
    float postRotation[3] = {0, 0, 0};
    float restScale[3] = {1, 1, 1};
    uint32_t flags = 0;
    uint8_t order[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
};

struct animWriterFile {
    uint32_t magic = 0x41444145u;
    uint32_t version = 19;
    float lengthSeconds = 0;
    std::vector<animWriterChannel> channels;
    std::vector<animWriterJoint> joints;
};

// Header, then the channel records, the joint records and the key data.
std::vector<uint8_t> writeAnimFile(const animWriterFile& file);

// Byte offsets into a written file, for tests that damage it.
inline constexpr size_t kAnimWriterChannelOffset = 32;
inline constexpr size_t kAnimWriterChannelBytes = 212;
inline constexpr size_t kAnimWriterJointBytes = 148;
