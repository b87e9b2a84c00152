// Reader of ".anim.bdae" animation files: channels of up to sixteen keyed
// tracks and joint records with rest poses, decoded into our own records with
// every offset, count and key range checked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kAnimMagic = 0x41444145u;  // "EADA"
inline constexpr uint32_t kAnimVersion = 19;
inline constexpr uint32_t kAnimHeaderBytes = 32;
inline constexpr uint32_t kAnimChannelBytes = 212;
inline constexpr uint32_t kAnimJointBytes = 148;
inline constexpr int kAnimTrackCount = 16;

// Interpolation codes.
enum wsAnimInterpolation : uint8_t { kInterpNone = 0, kInterpLinear = 1, kInterpBezier = 2, kInterpStep = 6 };

// Values per key of each track: 3 for the combined scale, rotation and
// translation tracks (7, 11, 15), else 1.
inline constexpr uint32_t wsAnimValuesPerKey(int track) { return (track & 3) == 3 && track >= 7 ? 3u : 1u; }

struct wsAnimTrack {
    uint32_t keyCount = 0;   // 0: no keys
    uint32_t start = 0;      // first float in the key data
    uint8_t interpolation = kInterpNone;
};

struct wsAnimChannel {
    std::string name;
    uint32_t mask = 0;
    std::array<wsAnimTrack, kAnimTrackCount> tracks{};
};

struct wsAnimJoint {
    std::string name;
    float restTranslation[3] = {};
    float preRotation[3] = {};
    float restRotation[3] = {};
    float postRotation[3] = {};
    float restScale[3] = {1, 1, 1};
    uint32_t flags = 0;
    uint8_t order[9] = {};
};

struct wsAnimFileData {
    float lengthSeconds = 0;
    std::vector<wsAnimChannel> channels;
    std::vector<wsAnimJoint> joints;
    std::vector<float> keys;  // the key data, decoded
};

// False with a message for anything outside the file or inconsistent: size,
// magic, version, table ranges, unterminated names, track ranges (times,
// values and Bezier tangents inside the key data) and descending key times.
bool wsReadAnimFile(const uint8_t* data, size_t size, wsAnimFileData& out, std::string* error);
