// The results screen's intro and count: four one-second intro phases driven by small
// keyframe curves, then the main value counted up over two seconds with a tick every
// 0.06 s, the time bonus counted in over one more second, and the goal rows ticked as
// the count passes them.
#pragma once
#include <cstdint>

class gaVisualController;

struct gaResultsCurveKey {
    float time;
    float value;
};

struct gaResultsCurve {
    const gaResultsCurveKey* keys;
    int32_t count;
    // 1 keeps an angle's sign, 0 negates it.
    int32_t sign;
    // 0..2 translate, 3..5 rotate (angles), 6..8 scale an axis, 9 uniform 2D scale, 10 alpha.
    int32_t channel;
};

// The curve's value at t (clamped to 0..1); angles are reduced into [0, 2 pi).
float evaluateCurve(float t, const gaResultsCurve& curve);

class gaResultsTally {
public:
    static constexpr int32_t kWaiting = 0;
    static constexpr int32_t kCounting = 1;
    static constexpr int32_t kDone = 3;
    static constexpr float kTickSeconds = 0.06f;

    // Back to the start of the intro with the values of a result.
    void reset(int32_t raceType, float start, float target, int32_t bonus, float left, bool lower, bool failedEvent,
               const float (&goals)[3]);
    // One frame of the intro and the count.
    void update(float frameTime);
    void updateGoalChecks();

    int32_t raceType = 0;
    int32_t introPhase = 0;
    float introTime = 0.0f;
    int32_t tallyState = kWaiting;
    float tallyTime = 0.0f;
    float tickTimer = 0.0f;
    int32_t bonusStep = 0;
    float displayedValue = 0.0f;
    float startValue = 0.0f;
    float targetValue = 0.0f;
    int32_t timeBonus = 0;
    float timeLeft = 0.0f;
    // The time-left text's value while the bonus counts in.
    float timeLeftShown = 0.0f;
    bool lowerIsBetter = false;
    bool failed = false;
    float goalTargets[3] = {};
    bool goalReached[3] = {};
    // The slam item's uniform scale in the first phase.
    float slamScale = 0.0f;
    // The slam item's alpha, as a share of its colour's: whole until the third
    // phase fades it out.
    float slamFade = 1.0f;
    // "tally" sounds played.
    int32_t ticks = 0;
    // The bonus text ("+%d") once the count ended.
    bool bonusShown = false;

    // The intro's pose of the sheet, for the phase applied this frame (-1 none):
    // phase 0 the slam scale and the flair's alpha, phase 1 every presentation
    // group back at rest with the first and third fading in, phase 2 the second
    // group at rest and the slam fading out.
    int32_t posedPhase = -1;
    float flairAlpha = 0.0f;
    float groupFade = 0.0f;

    // The sheet's tween controller (none: each bonus step passes in one frame).
    // The bonus panel's slide is computed only (its offset is read back through
    // bonusOffset); its pop scales the visuals registered under kBonusMask; the
    // closing pop scales those under kDigitsMask.
    gaVisualController* tweens = nullptr;
    static constexpr uint32_t kBonusMask = 0x10;
    static constexpr uint32_t kBonusSlideMask = 0x20;
    static constexpr uint32_t kDigitsMask = 0x40;
    static constexpr float kBonusSlide = 400.0f;
    static constexpr float kBonusSlideSeconds = 0.3f;
    static constexpr float kBonusPopSeconds = 0.2f;
    static constexpr float kBonusPopScale = 1.25f;
    static constexpr float kClosingPopSeconds = 0.2f;
    static constexpr float kClosingPopScale = 1.2f;
    // The bonus panel's horizontal offset while it slides in (0 at rest).
    float bonusOffset() const;

private:
    void tick(float frameTime);
    void finish();
};
