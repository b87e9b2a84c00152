// The capture switch of unattended runs: PELMAR_CAPTURE lists pictures to
// take at given frames of the frame trace, into the working directory:
//   <name>@<frame>[x<tiles>]       a screenshot "<name>.bmp" of the game area
//   cube:<name>@<frame>/<size>     a cube map "<name>.dds" around view 0's camera
//   window:<name>@<frame>          the whole window as presented into "<name>.bmp"
// separated by commas. Names are plain file names (letters, digits, "_", "-",
// "."; no ".."); frames count from 1 as "pelmar: frame N" does; tiles 1..16;
// cube sizes 1..16384.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct wsCaptureRequest {
    bool cube = false;
    // The whole presented window (bars and 2D layers too), read back as drawn.
    bool window = false;
    std::string name;
    uint32_t frame = 0;
    int32_t tiles = 1;
    int32_t size = 0;
};

// False with the offending entry in `error` for anything malformed.
bool parseCaptureRequests(const char* text, std::vector<wsCaptureRequest>& out, std::string& error);

// The post-processing mask a switch picture is taken with: the live effects
// the frame draws, without the offline passes.
constexpr uint32_t kCaptureSwitchFlags = ~(0x200u | 0x40u | 0x4u);

// How many frames before each picture are all drawn in full when a run thins
// out its drawing (see captureRunDraws): enough for fades and the other effects that
// carry over from frame to frame to settle as they would with every frame drawn.
constexpr uint32_t kCaptureDrawAhead = 60;

// Whether the frame `frame` (as issueCaptureRequests counts) is drawn in full in
// a run that takes the pictures `requests` and fills only every `every`-th frame
// away from them (PELMAR_DRAW_EVERY; the others are drawn with the raster
// limited to one pixel): every frame is drawn when `every` is 0 or 1
// or there are no pictures; otherwise a frame is drawn when it is a multiple of
// `every` or a picture is due within kCaptureDrawAhead frames from it on.
bool captureRunDraws(const std::vector<wsCaptureRequest>& requests, uint32_t frame, uint32_t every);

// The same for any run with the fixed step that thins its drawing: a run that
// takes pictures as captureRunDraws says; a run that takes none (nobody looks
// at its frames) fills only every `every`-th frame, all when `every` is 0 or 1.
bool fixedStepRunDraws(const std::vector<wsCaptureRequest>& requests, uint32_t frame, uint32_t every);

// Hands the requests due at `frame` (the frame about to be recorded) to the
// graphics device; returns how many were due.
uint32_t issueCaptureRequests(const std::vector<wsCaptureRequest>& requests, uint32_t frame);
