// The screen-fade controller: two fade channels for each of the device's
// twelve views, each moving its level toward a target at a rate, pushed to
// the device's per-view fade setting every frame it changes. Level -1 is
// black, 0 no fade. Main game thread only.
#pragma once
#include <cstdint>

class elScreenFade {
public:
    static constexpr uint32_t kViews = 12;
    static constexpr uint32_t kChannels = 2;

    // Made once by the main game thread, only while the global pointer is null.
    static elScreenFade* instance() { return s_instance; }
    elScreenFade();
    virtual ~elScreenFade();

    // Both channels of the view move toward `target` over `seconds`. A channel
    // already at the target with the same mode only takes the new rate.
    // Seconds of 0 or less put the level at the target at once; a view
    // outside 0..11 is ignored.
    void startFade(int32_t view, float target, float seconds, int32_t mode);
    void fadeToBlack(int32_t mode, int32_t view, float seconds) { startFade(view, -1.0f, seconds, mode); }
    // Writes one channel's level, target, mode and active flag as they are, for
    // screens that hold a view at a level themselves; outside 0..11 ignored.
    void setChannel(int32_t view, uint32_t channel, float level, float target, int32_t mode, bool active);
    // Channel 0, 1 or 2 (both) goes black at once.
    void snapToBlack(int32_t view, int32_t channel);
    // Once per frame: `steps` display intervals (at most 4 count) of `seconds`.
    void update(int32_t steps, float seconds);
    // A fade of view 0 is running or ended less than two updates ago.
    bool isFading() const;

    float level(uint32_t view, uint32_t channel) const { return m_level[view % kViews][channel & 1]; }
    float target(uint32_t view, uint32_t channel) const { return m_target[view % kViews][channel & 1]; }
    float rate(uint32_t view, uint32_t channel) const { return m_rate[view % kViews][channel & 1]; }
    bool isActive(uint32_t view, uint32_t channel) const { return m_active[view % kViews][channel & 1] != 0; }

private:
    static void push(float value, uint32_t flag, uint32_t view, int32_t channel);

    float m_rate[kViews][kChannels];
    float m_level[kViews][kChannels] = {};
    float m_target[kViews][kChannels] = {};
    int32_t m_mode[kViews][kChannels];
    uint8_t m_active[kViews][kChannels] = {};
    uint8_t m_anyActive[kViews] = {};
    int32_t m_countdown[kViews][kChannels] = {};
    int32_t m_largerCountdown[kViews] = {};

    static inline elScreenFade* s_instance = nullptr;
};
