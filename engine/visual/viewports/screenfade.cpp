/*
 * Keeps a level, target, rate and mode for each channel of each view, and pushes levels to the
 * graphics device. startFade and setChannel set targets. update moves each active channel by rate
 * × seconds × steps, stops it at the target and pushes the level into the device setting chosen by
 * the mode. After a fade ends, update also counts down two more updates, and isFading reads that
 * count for view 0.
 */
#include "engine/visual/viewports/screenfade.h"

#include <algorithm>

#include "engine/graphics/graphicsdevice.h"

elScreenFade::elScreenFade() {
    for (uint32_t v = 0; v < kViews; ++v)
        for (uint32_t c = 0; c < kChannels; ++c) {
            // Defaults before any fade are rate 0.6 and mode 2, which update pushes as zero to
            // both device settings.
            m_rate[v][c] = 0.6f;
            m_mode[v][c] = 2;
        }
    s_instance = this;
}

elScreenFade::~elScreenFade() {
    if (s_instance == this) s_instance = nullptr;
}

void elScreenFade::push(float value, uint32_t flag, uint32_t view, int32_t channel) {
    // Without a device the value is dropped.
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) device->setFadeLevel(value, flag, view, channel);
}

void elScreenFade::startFade(int32_t view, float target, float seconds, int32_t mode) {
    if (view < 0 || uint32_t(view) >= kViews) return;
    for (uint32_t c = 0; c < kChannels; ++c) {
        // The sign of the rate follows the direction: from level 0 to target -1 over 2 seconds
        // gives rate -0.5.
        float rate = seconds > 0.0f ? 1.0f / seconds : 0.0f;
        if (target < m_level[view][c]) rate = -rate;
        m_rate[view][c] = rate;
        m_target[view][c] = target;
        // Skipping here leaves mode and the active flag as they were.
        if (m_level[view][c] == target && m_mode[view][c] == mode) continue;
        // No time to fade in: the level is there at once and the next update
        // hands it to the device.
        if (seconds <= 0.0f) m_level[view][c] = target;
        m_mode[view][c] = mode;
        m_active[view][c] = 1;
        m_anyActive[view] = 1;
    }
}

void elScreenFade::setChannel(int32_t view, uint32_t channel, float level, float target, int32_t mode, bool active) {
    if (view < 0 || uint32_t(view) >= kViews || channel >= kChannels) return;
    m_level[view][channel] = level;
    m_target[view][channel] = target;
    m_mode[view][channel] = mode;
    m_active[view][channel] = active ? 1 : 0;
    m_anyActive[view] = m_active[view][0] || m_active[view][1];
}

void elScreenFade::snapToBlack(int32_t view, int32_t channel) {
    // Channel 2 means both, so the loop touches each channel.
    if (view < 0 || uint32_t(view) >= kViews || channel < 0 || channel > 2) return;
    for (uint32_t c = 0; c < kChannels; ++c) {
        if (channel != 2 && uint32_t(channel) != c) continue;
        m_level[view][c] = m_target[view][c] = -1.0f;
        m_mode[view][c] = 1;
        m_active[view][c] = 0;
    }
    m_anyActive[view] = m_active[view][0] || m_active[view][1];
    // The pushes carry the channel as given, 2 included, so one call covers both channels on the
    // device.
    push(0.0f, 0, uint32_t(view), channel);
    push(-1.0f, 1, uint32_t(view), channel);
}

void elScreenFade::update(int32_t steps, float seconds) {
    // Steps outside 0..4 are clamped; 0 steps leave levels where they are but still push them.
    const float k = float(std::clamp(steps, 0, 4));
    for (uint32_t v = 0; v < kViews; ++v) {
        for (uint32_t c = 0; c < kChannels; ++c) {
            if (m_active[v][c]) {
                float& level = m_level[v][c];
                const float target = m_target[v][c];
                const float rate = m_rate[v][c];
                // Level 0, rate -0.5, seconds 1/60 and 2 steps lower the level by about 0.0167 per
                // update.
                level += rate * seconds * k;
                // The level is held at the target when it overshoots in the direction of the rate.
                if (rate > 0.0f ? level > target : level < target) level = target;
                // Mode 0 sends the level to device setting 0 and zero to setting 1; mode 2 sends
                // zero to both; any other mode sends the level to setting 1.
                switch (m_mode[v][c]) {
                case 2:
                    push(0.0f, 0, v, int32_t(c));
                    push(0.0f, 1, v, int32_t(c));
                    break;
                case 0:
                    push(0.0f, 1, v, int32_t(c));
                    push(level, 0, v, int32_t(c));
                    break;
                default:
                    push(0.0f, 0, v, int32_t(c));
                    push(level, 1, v, int32_t(c));
                    break;
                }
                // While the channel is active the countdown stays at 2; once it stops, the
                // countdown falls by one per update.
                m_countdown[v][c] = 2;
            } else if (m_countdown[v][c] > 0) {
                --m_countdown[v][c];
            }
            // A channel stays active until its level equals the target exactly, which the stop at
            // the target above brings about.
            m_active[v][c] = m_target[v][c] != m_level[v][c] ? 1 : 0;
        }
        m_anyActive[v] = m_active[v][0] || m_active[v][1];
        m_largerCountdown[v] = std::max(m_countdown[v][0], m_countdown[v][1]);
    }
}

// Only view 0 is checked.
bool elScreenFade::isFading() const { return m_anyActive[0] || m_largerCountdown[0] > 0; }
