/*
 * Plays each pre-race stage from an animated camera path. attach loads the track's path for the
 * stage, and only the countdown stage falls back to a shared path placed relative to the car.
 * update advances time by the scaled frame time, samples the path at 30 frames per second and
 * copies out its transform and FOV. The intro wraps around, the other stages hold their last
 * frame, and the prompt flag is mirrored to the flow so the destructor can hide a prompt left on
 * screen.
 */
#include "game/camera/cameracountdown.h"

#include <cstdio>
#include <cstring>

#include "game/camera/cameracontroller.h"
#include "game/camera/cameraflow.h"
#include "game/camera/cameraplayer.h"
#include "game/camera/cameraset.h"

gaCameraCountdown::gaCameraCountdown(int32_t id) : gaCamera(id), loop(id == gaCameraIdIntro) {}

gaCameraCountdown::~gaCameraCountdown() {
    if (promptVisible) setPromptVisible(false);
}

const char* gaCameraCountdown::stageName(int32_t id) {
    switch (id) {
        case gaCameraIdPreIntro: return "preintro";
        case gaCameraIdIntro: return "intro";
        case gaCameraIdPostIntro: return "postintro";
        default: return "countdown";
    }
}

void gaCameraCountdown::attach(gaCameraPlayer* player) {
    gaCameraFlow& flow = gaCameraFlow::get();
    char name[128];
    // For example, stage 9 on track id "t1" named "n" builds "tracks/t1/n_countdown_camera";
    // longer names are cut at 127 characters.
    std::snprintf(name, sizeof(name), "tracks/%s/%s_%s_camera", flow.trackId.c_str(), flow.trackName.c_str(),
                  stageName(id));
    genericPath = false;
    // Only the intro path is loaded looping.
    bool ok = path.load(name, id == gaCameraIdIntro);
    // Other stages with no track path keep endFrame at 0, so update does nothing for them.
    if (!ok && id == gaCameraIdCountdown) {
        genericPath = true;
        const bool grumbo = player && std::strcmp(player->getVehicleId(), "grumbo") == 0;
        ok = path.load(grumbo ? "misc/countdown_grumbo/countdown_camera" : "misc/countdown/countdown_camera", false);
    }
    animation = ok ? path.name : std::string();
    // The last frame index: a one-frame path also gives 0 and is treated like no path at all.
    endFrame = ok ? float(path.frameCount - 1) : 0.0f;
    length = ok ? path.lengthSeconds : 0.0f;
    hidePrompt();
}

void gaCameraCountdown::update(gaCameraPlayer* player, bool fixedStep) {
    // With no usable path, even the base update is skipped.
    if (endFrame == 0.0f) return;
    gaCamera::update(player, fixedStep);
    gaCameraFlow& flow = gaCameraFlow::get();
    // While paused, time holds, but the path is still sampled below at the same frame.
    if (!flow.paused) time += flow.scaledFrameTime;
    if (time > length) {
        // Wraps by one length: a 4 s loop at 4.1 s goes on at 0.1 s. A zero-length loop clamps
        // instead.
        if (loop && length > 0.0f) {
            time -= length;
        } else {
            time = length;
            gaCameraSet* set = gaCameraSet::instance();
            gaCameraController* first = set ? set->controllers[0] : nullptr;
            gaCamera* intro = first ? first->getCamera(gaCameraIdIntro) : nullptr;
            // Only player 0's controller is checked, so one finished stage raises the prompt for
            // all players.
            if (intro && intro->active) setPromptVisible(true);
        }
    }
    // Seconds to path frames at 30 per second: 2 s gives frame 60.
    frame = time * 30.0f;
    path.sample(frame, fadeControl, true);
    transform = path.cameraTransform;
    if (genericPath) {
        gaCameraPlayer* car = flow.firstPlayer();
        if (!car) car = player;
        // The generic path is relative to the car. It uses the race's first player, or this
        // camera's player before a player list exists.
        if (car) car->getTransform().applyTo(transform);
    }
    fov = path.fov;
}

void gaCameraCountdown::reset() {
    gaCamera::reset();
    frame = time = 0.0f;
    // Restores the intro-only looping the constructor set.
    loop = id == gaCameraIdIntro;
    gaCameraFlow::get().switchLevelDepthOfField(false);
}

void gaCameraCountdown::setPromptVisible(bool on) {
    promptVisible = on;
    gaCameraFlow::get().showCountdownPrompt(on);
}
