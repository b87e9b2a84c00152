/*
 * Builds ghost files for tests from lists of car positions. readGhostWriterPoints parses text
 * lines into points. writeGhostRecording feeds one frame per point to the game's gaGhost recorder
 * and wraps the resulting stream in a file header. When a damage name is given, it corrupts the
 * stream or the header.
 */
#include "tools/ghostwriter/ghostrecording.h"

#include <cmath>
#include <sstream>

#include "game/ghost/ghost.h"
#include "game/ghost/ghostfile.h"
#include "game/ghost/ghoststream.h"

namespace {
constexpr float kFrameTime = 0.016683333f;
}

bool isGhostWriterDamage(const std::string& d) {
    // The empty string, meaning no damage, is accepted along with the five names that
    // writeGhostRecording acts on.
    return d.empty() || d == "version" || d == "size" || d == "truncated" || d == "layer" || d == "rate0";
}

std::vector<uint8_t> writeGhostRecording(const std::vector<ghostWriterPoint>& points, int32_t laps,
                                         const std::string& damage) {
    gaGhost ghost;
    ghost.start(0, laps, kFrameTime);
    for (const ghostWriterPoint& p : points) {
        gaGhostSample sample;
        // Up stays the world's up axis, and the forward row follows the heading, so heading 0
        // faces +z.
        sample.state.rows[1] = elVec3(0.0f, 1.0f, 0.0f);
        sample.state.rows[2] = elVec3(std::sin(p.heading), 0.0f, std::cos(p.heading));
        sample.state.position = elVec3(p.x, p.y, p.z);
        sample.state.heading = p.heading;
        sample.state.driving = 1;
        ghost.recordFrame(sample, kFrameTime, 1);
    }
    std::vector<uint8_t> stream(ghost.data(), ghost.data() + ghost.dataSize);
    // Cuts only the stream's last byte, and only when the stream has more than one byte.
    if (damage == "truncated" && stream.size() > 1) stream.pop_back();
    if (damage == "layer")
        stream.insert(stream.end(), {gaGhostStream::kExtension, gaGhostStream::kLayers, 1, 200, 0, 0, 0, 0, 0, 0});
    gaGhostFileHeader header;
    header.frameRate = damage == "rate0" ? 0 : 60;
    header.version = damage == "version" ? 7 : gaGhostFileHeader::kVersion;
    // 120 points give about 2.002 seconds.
    header.duration = float(points.size()) * kFrameTime;
    header.dataSize = uint32_t(stream.size()) + (damage == "size" ? 64u : 0u);
    header.lapCount = laps;
    return writeGhostFile(header, stream);
}

bool readGhostWriterPoints(const std::string& text, std::vector<ghostWriterPoint>& points, std::string& error) {
    points.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        ghostWriterPoint p;
        // A line whose first field is not a number, such as a blank or comment-only line, is
        // skipped rather than rejected. Fields after the heading are ignored.
        if (!(fields >> p.x)) continue;
        if (!(fields >> p.y >> p.z >> p.heading) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
            !std::isfinite(p.z) || !std::isfinite(p.heading)) {
            error = "line " + std::to_string(number) + ": expected x y z heading";
            return false;
        }
        points.push_back(p);
    }
    return true;
}
