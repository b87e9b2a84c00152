// elUIFont: a bitmap font. One texture holds every glyph; a table of glyph
// rectangles and metrics (pen offsets and advance) says where each 8-bit
// character lies. A font lays strings out into the child chain of a 2D group
// visual, one child per character, with word wrap, horizontal and vertical
// alignment and line spacing, and measures strings.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"

class elVisual2d;

// One configured glyph row, in pixels of the font texture.
struct elUIGlyphRow {
    float code = 0;
    float x = 0, y = 0, width = 0, height = 0;
    float offsetX = 0, offsetY = 0, advance = 0;
    float narrow = 0;  // not 0: drawn narrower on wide screens
};

struct elUIGlyph {
    uint8_t code = 0;
    float uvLeft = 0, uvTop = 0, uvRight = 0, uvBottom = 0;
    float uvWidth = 0, uvHeight = 0;
    float offsetX = 0, offsetY = 0, advance = 0;
    uint8_t narrow = 0;
};

enum elUITextAlign : int32_t {
    kTextAlignLeft = 0,
    kTextAlignCentre = 1,
    kTextAlignRight = 2,
    kTextAlignJustify = 3,
};

enum elUITextVAlign : int32_t {
    kTextVAlignTop = 0,
    kTextVAlignMiddle = 1,
    kTextVAlignBottom = 2,
};

class elUIFont : public elSSPBase {
public:
    // Narrow glyphs on a wide screen are drawn and advanced at this scale.
    static constexpr float kNarrowScale = 0.85f;
    // The wrap width of createTextVisual.
    static constexpr float kTextVisualWrap = 632.0f;

    elUIFont(const elTextureResource& resource, const elTextureResource& texture, const std::vector<elUIGlyphRow>& rows,
             bool colour, int32_t index);
    // The glyph pointers point into the font's own glyphs.
    elUIFont(const elUIFont&) = delete;
    elUIFont& operator=(const elUIFont&) = delete;

    // Lays `text` out into `group` at `position`; answers the laid-out width
    // and height ((0, 0) with a null text or group). wrapWidth 0 or less does
    // not wrap; a line height below 0 takes the font's.
    elVec2 buildText(const char* text, elVisual2d* group, const elVec2& position, int32_t hAlign, int32_t vAlign,
                     float wrapWidth, float lineHeight) const;
    // The sum of the advances of the text's glyphs; 0 for null.
    float measureText(const char* text) const;
    // Carriage return and line feed: the empty glyph; else the first glyph
    // of the code; else the fallback.
    const elUIGlyph& findGlyph(uint8_t character) const;
    // Whether the font draws the character with a glyph of its own (line
    // breaks count as drawn); false when findGlyph answers the fallback.
    bool hasGlyph(uint8_t character) const;
    // A new visual holding the text at (0, 0), left and top aligned.
    elSSP<elVisual2d> createTextVisual(const char* text) const;

    elTextureResource resource;
    elTextureResource texture;
    float textureWidth = 256.0f;
    float textureHeight = 256.0f;
    float lineHeight = 0.0f;
    std::vector<elUIGlyph> glyphs;
    const elUIGlyph* fallbackGlyph = nullptr;
    elUIGlyph emptyGlyph;
    int32_t index = 0;
    bool colour = false;

private:
    // The glyph of each code, as findGlyph's search finds it (built once: the
    // same answers as the search, without it).
    const elUIGlyph* lookup[256] = {};

    float wrap(const char* text, int32_t length, float wrapWidth, float lineHeight, bool wide, float& height) const;
    void align(int32_t length, int32_t hAlign) const;
    void justify(const char* text, int32_t length, float wrapWidth) const;
};

// Line-break classes of Japanese text.
bool canEndLineAfter(uint8_t character);
bool canStartLineWith(uint8_t character);
