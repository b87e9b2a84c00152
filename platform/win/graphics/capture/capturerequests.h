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

// Hands the requests due at `frame` (the frame about to be recorded) to the
// graphics device.
void issueCaptureRequests(const std::vector<wsCaptureRequest>& requests, uint32_t frame);
