// The animation resource: a decoded ".anim.bdae" file that answers node
// transforms, scalar tracks and texture transforms at a time in seconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/files/file.h"
#include "engine/core/files/resourceinstance.h"
#include "engine/core/files/resourceregistry.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/names/token.h"
#include "platform/win/visual/files/animfile.h"

struct wsQuat {
    float x = 0, y = 0, z = 0, w = 1;
};

// Per-node sampling cache: the axis quaternions (X at the earlier key, X at
// the later key, then Y, then Z) and the angles they were built from; a
// quaternion is rebuilt only when its angle changed.
struct wsBonePose {
    wsQuat axis[6];
    float angle[6] = {-999, -999, -999, -999, -999, -999};
};

// The keys bracketing a time on one track.
struct wsAnimKeyPair {
    float t0 = 0, t1 = 0, len = 0;
    float y0 = 0, y1 = 0;
    uint32_t first = 0, second = 0;
    float time = 0;  // the wrapped or clamped time the search used
};

class wsAnimation : public elResourceFileInstance<elAnimationResource> {
public:
    static elSSP<wsAnimation> create(const elAnimationResource& token, bool async);

    wsAnimation() = default;
    ~wsAnimation() override;

    bool load(const char* name) override;
    // Decodes a file image; false leaves the animation empty.
    bool bind(const uint8_t* data, size_t size, std::string* error = nullptr);

    void startAsyncLoad() override;
    void pollAsyncLoad() override;
    bool isBusy() const { return m_busy; }

    // First channel of that name (ASCII case-insensitive); -1 when none.
    int32_t findChannel(const char* name) const;
    uint32_t channelCount() const { return static_cast<uint32_t>(m_file.channels.size()); }
    const char* channelName(uint32_t channel) const { return m_file.channels[channel].name.c_str(); }
    float lengthSeconds() const { return m_file.lengthSeconds; }
    // Length in whole frames at 30 per second; 0 for a bad length.
    uint32_t lengthFrames() const;

    // One value of a track; 0 when the track has no keys.
    float sampleTrack(int track, int32_t channel, float time, bool loop, uint32_t component = 0) const;
    // The channel's local transform; nothing written for a channel out of
    // range or without a joint.
    bool sampleNode(int32_t channel, float time, bool loop, wsBonePose* cache, elMatrix43& out) const;
    // Texture offset and 2x2 rotation (always looped).
    void sampleTexture(int32_t channel, float time, float uv[2], float rotation[4]) const;
    void initNodeCache(int32_t channel, wsBonePose& cache) const;

    bool findKeys(int track, int32_t channel, float time, bool loop, uint32_t component, wsAnimKeyPair& out) const;
    const wsAnimFileData& file() const { return m_file; }

    static wsQuat axisQuat(int axis, float degrees);
    static wsQuat mul(const wsQuat& a, const wsQuat& b);  // a then b
    static wsQuat slerp(wsQuat a, wsQuat b, float u);

private:
    bool validChannel(int32_t channel) const { return channel >= 0 && uint32_t(channel) < m_file.channels.size(); }
    float sampleKeys(const wsAnimTrack& track, int k, const wsAnimKeyPair& keys) const;

    wsAnimFileData m_file;
    std::vector<int32_t> m_channelJoint;
    std::vector<wsQuat> m_jointPairs;  // pre, post per joint
    bool m_busy = true;
    bool m_loadRequested = false;
    // Asynchronous load.
    elSSP<elFile> m_asyncFile;
    int32_t m_readId = -1;
    std::vector<uint8_t> m_readBuffer;
};

using wsAnimationHandle = elResourceHandle<wsAnimation>;
