// Ghost file fixtures: a run of car positions recorded into the delta frame stream and
// wrapped in the big-endian version-6 header, whole or damaged on purpose.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ghostWriterPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // Radians about the up axis; the car faces (sin h, 0, cos h).
    float heading = 0.0f;
};

// Damage: "" none, "version" (another version), "size" (a data size beyond the
// file), "truncated" (the last frame cut), "layer" (a frame naming layer 200),
// "rate0" (frame rate 0).
bool isGhostWriterDamage(const std::string& damage);

// The file's bytes; one frame per point, 60 frames a second.
std::vector<uint8_t> writeGhostRecording(const std::vector<ghostWriterPoint>& points, int32_t laps,
                                         const std::string& damage);

// Reads "x y z heading" lines (# starts a comment); false on a malformed line.
bool readGhostWriterPoints(const std::string& text, std::vector<ghostWriterPoint>& points, std::string& error);
