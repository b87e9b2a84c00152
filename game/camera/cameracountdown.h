#pragma once
// gaCameraCountdown: the four scripted shots before a race starts, each
// played from an animated camera path: 6 "preintro", 7 "intro" (loops, and
// carries the press-to-continue prompt), 8 "postintro", 9 "countdown".

#include <string>

#include "game/camera/camera.h"
#include "game/camera/cameraanimpath.h"

class gaCameraCountdown : public gaCamera {
public:
    explicit gaCameraCountdown(int32_t id);
    ~gaCameraCountdown() override;

    static const char* stageName(int32_t id);

    void attach(gaCameraPlayer* player) override;
    void update(gaCameraPlayer* player, bool fixedStep) override;
    void reset() override;
    bool isCarCamera() override { return false; }
    bool isFinished() const { return length <= time; }
    void setPromptVisible(bool on);
    void hidePrompt() { setPromptVisible(false); }

    std::string animation;
    bool loop;
    // The shared countdown path, relative to the player's car.
    bool genericPath = false;
    // 0: no path, the camera does nothing.
    float endFrame = 0.0f;
    float length = 0.0f;
    float frame = 0.0f;
    float time = 0.0f;
    gaCameraAnimPath path;
    // The path drives the screen fade.
    bool fadeControl = true;
    bool promptVisible = false;
};
