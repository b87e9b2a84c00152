/*
 * Records the sprites, texts and veils a frame draws, and writes them out as a line-based text
 * list. begin clears the list, sets the frame size and the full view rectangle, and makes this
 * list the one recording() returns until end. format writes a header line, the area, and one line
 * per entry. Names are forced into single fields and texts are escaped so that each entry stays on
 * one line.
 */
#include "platform/win/graphics/capture/drawlist.h"

#include <cmath>
#include <cstdio>

namespace {

// Spaces, tabs and line breaks become '_', so "main view" is written as main_view and stays one
// field.
std::string nameOrDash(const std::string& name) {
    if (name.empty()) return "-";
    std::string out;
    for (char c : name) out += (c == ' ' || c == '\n' || c == '\r' || c == '\t') ? '_' : c;
    return out;
}

// Only backslashes and line breaks are escaped, so a reader can take the rest of the line as the
// text; a\b becomes a\\b.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Non-finite coordinates are written as 0 so the fields stay integers; otherwise the value is
// rounded half away from zero, so 2.5 becomes 3.
long whole(float v) { return std::isfinite(v) ? std::lround(v) : 0; }

}  // namespace

void wsDrawList::begin(uint32_t width, uint32_t height) {
    m_entries.clear();
    m_width = width;
    m_height = height;
    setViewRectangle(0.0f, 0.0f, float(width), float(height));
    // Only one list records at a time. A later begin on another list replaces this one, and end
    // clears the recording pointer only while this list still holds it.
    s_recording = this;
}

void wsDrawList::end() {
    if (s_recording == this) s_recording = nullptr;
}

void wsDrawList::setViewRectangle(float left, float top, float width, float height) {
    m_rect[0] = left;
    m_rect[1] = top;
    m_rect[2] = width;
    m_rect[3] = height;
}

std::string wsDrawList::format() const {
    std::string out = "pelmar draw list 1\n";
    // Each fixed part of a line is formatted into 512 bytes; a text's spelled string is appended
    // separately, so its length is not bound by this buffer.
    char line[512];
    std::snprintf(line, sizeof line, "area %u %u\n", m_width, m_height);
    out += line;
    for (const wsDrawListEntry& e : m_entries) {
        // veil is tested before text, so an entry with both flags set is written as a veil.
        if (e.veil) {
            std::snprintf(line, sizeof line, "veil %s %d %.2f\n", nameOrDash(e.view).c_str(), int(e.order),
                          double(e.level));
            out += line;
        } else if (e.text) {
            std::snprintf(line, sizeof line, "text %s %d %d %d %d %d %ld %ld %ld %ld %.2f ", nameOrDash(e.view).c_str(),
                          int(e.order), int(e.font), int(e.missingGlyphs), e.mirrored ? 1 : 0, e.upsideDown ? 1 : 0,
                          whole(e.box[0]), whole(e.box[1]), whole(e.box[2]), whole(e.box[3]), double(e.alpha));
            out += line;
            out += escaped(e.spelled);
            out += '\n';
        } else {
            std::snprintf(line, sizeof line, "sprite %s %d %d %ld %ld %ld %ld %.2f %s %s\n", nameOrDash(e.view).c_str(),
                          int(e.order), e.found ? 1 : 0, whole(e.box[0]), whole(e.box[1]), whole(e.box[2]),
                          whole(e.box[3]), double(e.alpha), nameOrDash(e.textureSet).c_str(),
                          nameOrDash(e.texture).c_str());
            out += line;
        }
    }
    return out;
}
