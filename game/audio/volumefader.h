// Drives channel volumes of a music object towards a level over a time, optionally
// stopping it at the end.
#pragma once
#include <cstdint>

#include "engine/audio/music.h"
#include "engine/core/memory/ssp.h"

class gaVolumeFader {
public:
    // Holds the music (or none) whose channels the mask selects: 255 all four,
    // otherwise bit i drives channel i.
    void setTarget(const elSSP<elMusic>& music, uint8_t mask);
    void fadeTo(float level, float seconds);
    // Fades to 0 and stops the target at the end; a fade already going to 0 goes on.
    void fadeOutAndStop(float seconds);
    // Advances by the game's unscaled frame time.
    void step(float realSeconds);
    void finish();
    bool isFading() const { return duration > elapsed; }

    elSSP<elMusic> target;
    float current = 1.0f;
    float start = 0.0f;
    float goal = 0.0f;
    float duration = 0.0f;
    float elapsed = 0.0f;
    uint8_t channelMask = 255;
    bool stopAtEnd = false;

private:
    void apply(float level);
    float lowestSelected() const;
};
