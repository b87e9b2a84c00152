// The draw list of a window picture: every sprite and text run the 2D layers
// drew in that frame, placed in pixels of the game area, written beside the
// picture as "<name>.draw.txt" so that a test can check what a player reads
// (which glyphs a font lacked, mirrored or upside-down runs, texts off the
// screen or over each other, sprites whose texture was never found) without
// probing pixels. One line per item, fields separated by single spaces:
//
//   pelmar draw list 1
//   area <width> <height>
//   sprite <view> <order> <found 0|1> <left> <top> <right> <bottom> <alpha> <texture set> <texture>
//   text <view> <order> <font> <missing glyphs> <mirrored 0|1> <upside down 0|1> <left> <top> <right> <bottom> <alpha> <text>
//   veil <view> <order> <level>
//
// A veil is a fade of the whole view toward black (negative level) or white
// (positive) that a sprite draws before itself: whatever the lines above it
// show lies behind it.
//
// The text is the rest of its line, with "\\" for a backslash and "\n" for a
// line break; names that are empty are written as "-". Boxes are the items'
// drawn bounds (a text's over its glyphs), rounded to whole pixels; a sprite
// whose texture was not found is listed where it would have been drawn.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct wsDrawListEntry {
    bool text = false;
    std::string view;
    int32_t order = 0;
    // Sprites: the texture set and texture the sprite names, and whether the
    // texture was found.
    std::string textureSet;
    std::string texture;
    bool found = true;
    // Texts: what the run spells, its font and how many characters the font
    // has no glyph for; mirrored or upside down when most of its glyphs are.
    std::string spelled;
    int32_t font = -1;
    int32_t missingGlyphs = 0;
    bool mirrored = false;
    bool upsideDown = false;
    float box[4] = {0, 0, 0, 0};  // left, top, right, bottom
    float alpha = 1.0f;
    // A fade of the whole view by `level` rather than an item.
    bool veil = false;
    float level = 0.0f;
};

class wsDrawList {
public:
    // On for the whole run when a window picture is asked for: the 2D contexts
    // then keep the names and texts the list needs when they record a frame.
    static inline bool keepNames = false;

    // The list being filled while a frame is drawn, or null.
    static wsDrawList* recording() { return s_recording; }
    // Starts an empty list for a frame of `width` x `height` pixels.
    void begin(uint32_t width, uint32_t height);
    void end();
    // The rectangle (left, top, width, height) in pixels that the view being
    // drawn maps its projected sprites to.
    void setViewRectangle(float left, float top, float width, float height);
    const float* viewRectangle() const { return m_rect; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    void add(wsDrawListEntry entry) { m_entries.push_back(std::move(entry)); }
    const std::vector<wsDrawListEntry>& entries() const { return m_entries; }

    // The list in the text form above.
    std::string format() const;

private:
    static inline wsDrawList* s_recording = nullptr;
    std::vector<wsDrawListEntry> m_entries;
    float m_rect[4] = {0, 0, 0, 0};
    uint32_t m_width = 0, m_height = 0;
};
