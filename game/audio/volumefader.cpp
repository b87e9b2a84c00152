/*
 * Fades the selected channel volumes of one music handle linearly over time. fadeTo records the
 * start and goal, step adds real time and applies the interpolated level, and finish applies the
 * goal and stops the music when fadeOutAndStop asked for it. duration > elapsed marks a fade in
 * progress.
 */
#include "game/audio/volumefader.h"

void gaVolumeFader::setTarget(const elSSP<elMusic>& music, uint8_t mask) {
    target = music;
    // A mask of 0 selects all channels, like 255.
    channelMask = mask == 0 ? 255 : mask;
    if (!target) {
        duration = 0.0f;
        elapsed = 0.0f;
    }
}

float gaVolumeFader::lowestSelected() const {
    if (!target) return 1.0f;
    for (int i = 0; i < 4; ++i)
        if (channelMask == 255 || (channelMask & (1u << i))) return target->volume[i];
    return target->volume[0];
}

void gaVolumeFader::apply(float level) {
    current = level;
    if (!target) return;
    for (int i = 0; i < 4; ++i)
        if (channelMask == 255 || (channelMask & (1u << i))) target->volume[i] = level;
}

void gaVolumeFader::fadeTo(float level, float seconds) {
    start = lowestSelected();
    stopAtEnd = false;
    goal = level;
    duration = seconds;
    elapsed = 0.0f;
    if (level == start) {
        duration = 0.0f;
        elapsed = 0.0f;
        return;
    }
    // A zero, negative or NaN duration jumps straight to the goal.
    if (!(seconds > 0.0f)) finish();
}

void gaVolumeFader::fadeOutAndStop(float seconds) {
    if (!target || !target->isPlaying()) return;
    // A fade already heading to silence is kept. stopAtEnd is set after fadeTo because fadeTo
    // clears it.
    if (!(duration > elapsed) || goal > 0.0f) fadeTo(0.0f, seconds);
    if (!(duration > elapsed)) {
        target->stop();
    } else {
        stopAtEnd = true;
    }
}

void gaVolumeFader::step(float realSeconds) {
    if (!(duration > 0.0f)) return;
    if (!target) {
        duration = -1.0f;
        return;
    }
    elapsed += realSeconds;
    if (elapsed >= duration) {
        finish();
    } else {
        // Example: start 1, goal 0, duration 2 and elapsed 0.5 apply 0.75.
        apply(start + (goal - start) * elapsed / duration);
    }
}

void gaVolumeFader::finish() {
    apply(goal);
    duration = 0.0f;
    elapsed = 0.0f;
    if (stopAtEnd) {
        if (target) target->stop();
        stopAtEnd = false;
    }
}
