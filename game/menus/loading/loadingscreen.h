// The loading screen: the full-screen page the loading renderer draws while the
// game thread loads a level or reads and writes the save file. A background, the
// loading and saving captions, a spinning circle with its icon, a corner emblem, a
// progress bar of the running loader, an optional movie with its prompt and, before
// an event, a spoken introduction with three sliding pictures.
//
// The load/save state owns the page. The main thread builds it and ends it only with
// the renderer stopped; while the renderer runs, its callback animates the page's
// items, and the page's hook copies them onto the visuals on the same thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"
#include "game/menus/loading/loadinganimation.h"

class gaLoader;

struct gaLoadingPage {
    static constexpr size_t kSlotCount = 37;
    enum Slot : size_t {
        kBackground = 0,
        kEmblem = 2,
        kLoadingCaption = 6,
        kSavingCaption = 7,
        kMovie = 30,
        kPressText = 31,
        kToStartText = 32,
        kButtonIcon = 33,
        kLoadingIcon = 34,
        kLoadingCircle = 35,
    };
    using Drift = gaLoadSaveScreen::loadingAnimationDrift;

    elSSP<elViewport> view;
    // Handed to the introduction's page background; released here.
    elSSP<elViewport> secondView;
    std::vector<elSSP<elVisual2d>> slots;
    // The animation's records by role, applied to their slots on every render.
    gaLoadingItem items[Drift::kRoles];
    size_t itemSlots[Drift::kRoles] = {};
    // The progress bar: a track and a left-anchored fill whose x-scale follows the
    // running loader's share of steps done.
    elSSP<elVisual2d> barTrack;
    elSSP<elVisual2d> barFill;
    float barFullScale = 1.0f;
    gaLoader* loader = nullptr;
    // 0: intro pictures ending in "a", 1: in "b".
    int32_t introVariant = 0;
    elSSP<elAudio> introVoice;
    // Set when the movie has played out (no decoder here: at once).
    std::atomic<uint8_t> movieFinished{0};
    // Base alpha of each slot's visual, for the items' alpha.
    uint32_t builds = 0;
    // The texture sets only this page shows (its background and sprites, the
    // introduction's pictures, the movie): released with the page, so that a
    // load does not keep the pictures of the loading screens before it.
    std::vector<std::string> ownSets;
};

// Builds the page once (a repeated call only checks the renderer) and hands drawing
// to the loading renderer. levelLoad: a level is loaded (loader mode 1).
void buildLoadingScreen(gaLoadSaveScreen& owner, bool levelLoad);
// Stops the renderer, releases the page and the owner's prompt, releases
// "Common/Loading" and the page's own texture sets and enables the system
// button again.
void endLoadingScreen(gaLoadSaveScreen& owner);

// Scale factors of the current UI screen.
struct gaLoadingScales {
    elVec2 background;
    elVec2 text;
};
gaLoadingScales computeLoadingScales();
// A name from data that goes into a path: letters, digits, "_" and "-" only.
bool isSafeDataName(const std::string& name);
// The name of the current event's spoken introduction, by which its voice-over line
// and its subtitle script go: "VO", the driver's code ("GNCI", "BNCI", "YNCI" or
// "RNCI"; none without a driver) and the event's name up to its first "_", in upper
// case.
std::string loadingIntroName();
// Colour word of a driver colour ("driverGreen" outside 0..3).
const char* loadingColourWord(int32_t colour);
