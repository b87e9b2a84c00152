/*
 * Builds and lays out bitmap-font text. The constructor turns glyph rows into texture coordinates
 * and fills a 256-entry table mapping every byte to a glyph, with a fallback for missing codes.
 * buildText rebuilds a visual's child chain with one child per character. Each child is positioned
 * relative to the one before it, and the first child of each line is flagged alternativeOrigin.
 * The children are indexed in the thread-local t_children, and wrap, align and justify then adjust
 * line starts and spacing. Those three read t_children, so they work only inside buildText.
 */
#include "engine/ui/uifont.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/stringmanager.h"
#include "engine/visual/visual2d.h"

namespace {

using Child = elVisual2d::child;

// The children of the text being laid out, by character index: the chain is
// walked by index here, which is the same walk as following `next`.
thread_local std::vector<Child*> t_children;

// The characters wrap may break at; a line feed also forces a break.
bool isBreakSpace(uint8_t c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// With no device the screen counts as wide, so narrow glyphs are scaled.
bool isWideScreen() {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    return !(device && device->isNarrowAspect(false));
}

}  // namespace

// Used only for Japanese breaking: no line may end after '(', '[' or byte 0xAB.
bool canEndLineAfter(uint8_t c) { return !(c == '(' || c == '[' || c == 0xAB); }

// Nor may a line start with closing punctuation, byte 0xBB or a digit.
bool canStartLineWith(uint8_t c) {
    switch (c) {
    case '!': case ')': case ',': case '.': case ':': case ';': case '?': case ']': case 0xBB: return false;
    default: return !(c >= '0' && c <= '9');
    }
}

elUIFont::elUIFont(const elTextureResource& resourceToken, const elTextureResource& textureToken,
                   const std::vector<elUIGlyphRow>& rows, bool colourFont, int32_t fontIndex)
    : resource(resourceToken), texture(textureToken), index(fontIndex), colour(colourFont) {
    float w = 0.0f, h = 0.0f;
    elGraphicsDevice* device = elGraphicsDevice::instance();
    // A texture the device does not know, or one of no size, is taken as 256 x 256.
    if (device && device->findTexture(resource, texture.c_str(), w, h) && w > 0.0f && h > 0.0f && std::isfinite(w) &&
        std::isfinite(h)) {
        textureWidth = w;
        textureHeight = h;
    }
    glyphs.reserve(rows.size());
    float minY = FLT_MAX, maxY = FLT_MIN;
    for (const elUIGlyphRow& r : rows) {
        elUIGlyph g;
        // Only the low byte of the code is kept.
        g.code = uint8_t(int32_t(r.code) & 0xFF);
        // Pixel rows are divided by the texture size, so a texture size of 0 is never used.
        g.uvLeft = r.x / textureWidth;
        g.uvTop = r.y / textureHeight;
        g.uvRight = (r.x + r.width) / textureWidth;
        g.uvBottom = (r.y + r.height) / textureHeight;
        g.uvWidth = r.width / textureWidth;
        g.uvHeight = r.height / textureHeight;
        g.offsetX = r.offsetX;
        g.offsetY = r.offsetY;
        g.advance = r.advance;
        // Any nonzero narrow value flags the glyph.
        g.narrow = r.narrow != 0.0f ? 1 : 0;
        glyphs.push_back(g);
        // The line height spans from the highest glyph top to the lowest glyph bottom, over all
        // glyphs.
        if (r.offsetY + r.height > maxY) maxY = r.offsetY + r.height;
        if (r.offsetY < minY) minY = r.offsetY;
    }
    // A font without glyphs has no lines to space.
    lineHeight = glyphs.empty() ? 0.0f : maxY - minY;
    // The loop does not stop at a match, so the last glyph coded '?' becomes the fallback, failing
    // that the last ' '.
    for (const elUIGlyph& g : glyphs)
        if (g.code == '?') fallbackGlyph = &g;
    if (!fallbackGlyph)
        for (const elUIGlyph& g : glyphs)
            if (g.code == ' ') fallbackGlyph = &g;
    // Neither '?' nor ' ': missing characters draw as a blank of no size.
    if (!fallbackGlyph) fallbackGlyph = &emptyGlyph;
    for (const elUIGlyph*& entry : lookup) entry = fallbackGlyph;
    // Walking backwards lets the first glyph of a code win when rows repeat a code.
    for (size_t i = glyphs.size(); i-- > 0;) lookup[glyphs[i].code] = &glyphs[i];
    // Line breaks take the blank of no size, so they advance the pen by nothing.
    lookup[uint8_t('\r')] = lookup[uint8_t('\n')] = &emptyGlyph;
}

const elUIGlyph& elUIFont::findGlyph(uint8_t c) const { return *lookup[c]; }

bool elUIFont::hasGlyph(uint8_t c) const {
    if (c == '\r' || c == '\n') return true;
    const elUIGlyph* g = lookup[c];
    // A pointer other than the fallback is a real glyph; the fallback counts only when it is a
    // font glyph with this very code.
    return g != fallbackGlyph || (g != &emptyGlyph && g->code == c);
}

// Unwrapped sum of advances without narrow scaling, so on wide screens it can differ from
// buildText's width.
float elUIFont::measureText(const char* text) const {
    if (!text) return 0.0f;
    float sum = 0.0f;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) sum += findGlyph(*p).advance;
    return sum;
}

// Returns the laid-out width and height; with wrapping the width is the widest line.
elVec2 elUIFont::buildText(const char* text, elVisual2d* group, const elVec2& position, int32_t hAlign,
                           int32_t vAlign, float wrapWidth, float lineHeightArg) const {
    // Null input leaves the group untouched and measures zero.
    if (!text || !group) return elVec2(0.0f, 0.0f);
    // 1. The group draws a blank glyph itself and carries the chain.
    group->setTextureSet(resource);
    group->setTexture(texture);
    // The previous chain is replaced. Its leading records that nothing else
    // holds are filled again in place instead of being freed and made anew.
    elSSP<Child> head = group->children;
    group->children.reset();
    group->changeMask |= elVisual2d::kChangedChild;
    // The old records are refilled only while nothing else holds them; otherwise the old chain is
    // released and every record is made anew.
    Child* reuse = head && head->useCount() == 1 ? head.get() : nullptr;
    if (!reuse) head.reset();
    if (!colour) group->textMode = 3;
    // The group's own cell is the first space glyph, or the fallback when the font has none.
    const elUIGlyph* blank = fallbackGlyph;
    for (const elUIGlyph& g : glyphs)
        if (g.code == ' ') {
            blank = &g;
            break;
        }
    group->setUvMin(blank->uvLeft, blank->uvTop);
    group->setUvMax(blank->uvRight, blank->uvBottom);
    group->cellSize = elVec2(blank->uvWidth, blank->uvHeight);
    group->changeMask |= elVisual2d::kChangedCellSize;
    // 2. An empty text is one space.
    if (!text[0]) text = " ";
    // After the empty-text rule, length is at least 1, so kids[0] exists for align.
    const int32_t length = int32_t(std::strlen(text));
    const unsigned char* chars = reinterpret_cast<const unsigned char*>(text);
    // 3.
    const bool wide = isWideScreen();
    // A negative line height asks for the font's own.
    const float lh = lineHeightArg >= 0.0f ? lineHeightArg : lineHeight;
    float width = 0.0f, height = lh;
    float penX = 0.0f, penY = 0.0f;
    // 4. One child per character, chained.
    std::vector<Child*>& kids = t_children;
    kids.clear();
    kids.reserve(size_t(length));
    Child* tail = nullptr;
    // A character the font has no glyph for, or a space that would not move
    // the pen, does not draw as written.
    int32_t missing = 0;
    for (int32_t i = 0; i < length; ++i) {
        const elUIGlyph& g = findGlyph(chars[i]);
        // The negated test also counts a space whose advance is NaN.
        if (!hasGlyph(chars[i]) || (chars[i] == ' ' && !(g.advance > 0.0f))) ++missing;
        const float s = wide && g.narrow ? kNarrowScale : 1.0f;
        Child* c;
        if (reuse) {
            // Already linked behind the tail; a shared or missing next record ends the reuse.
            c = reuse;
            Child* following = c->next.get();
            // The next old record is taken only while nothing else holds it. Otherwise the link is
            // cut here, releasing the rest of the old chain, and later characters get new records.
            reuse = following && following->useCount() == 1 ? following : nullptr;
            if (!reuse) c->next.reset();
            c->alternativeOrigin = 0;
        } else {
            c = new Child();
            if (tail)
                tail->next = c;
            else
                head = c;
        }
        c->uv[0] = g.uvLeft;
        c->uv[1] = g.uvTop;
        c->uv[2] = g.uvRight;
        c->uv[3] = g.uvBottom;
        // Positions are relative to the previous child: penX and penY carry the previous glyph's
        // scaled advance less its offsets.
        c->x = g.offsetX + penX;
        c->y = g.offsetY + penY;
        c->width = g.uvWidth * s;
        c->height = g.uvHeight;
        // Only the first child starts out as a line start; wrap flags the others.
        if (!tail) c->alternativeOrigin = 1;
        tail = c;
        kids.push_back(c);
        penX = (g.advance - g.offsetX) * s;
        penY = -g.offsetY;
        // wrap later replaces this sum of scaled advances with its widest line.
        width += g.advance * s;
    }
    // Records past the text's last character go.
    if (tail) tail->next.reset();
    group->laidOutText.assign(text, size_t(length));
    group->fontIndex = index;
    group->missingGlyphs = missing;
    group->setChild(head.get());
    // 5.
    if (wrapWidth > 0.0f) width = wrap(text, length, wrapWidth, lh, wide, height);
    // 6.
    if (hAlign == kTextAlignCentre || hAlign == kTextAlignRight)
        align(length, hAlign);
    else if (hAlign == kTextAlignJustify && height > lh)
        justify(text, length, wrapWidth);
    // 7.
    group->setPosition(position.x, position.y);
    // 8.
    if (vAlign == kTextVAlignMiddle || vAlign == kTextVAlignBottom) {
        // Only line starts move; the children after them follow through their relative positions.
        // Example: height 60 shifts by -30 for middle and by -60 for bottom.
        const float shift = std::floor(vAlign == kTextVAlignMiddle ? -height * 0.5f : -height);
        for (Child* c : kids)
            if (c->alternativeOrigin) c->y += shift;
    }
    // The raw pointers mean nothing after this call.
    kids.clear();
    return elVec2(width, height);
}

// Writes the total height and returns the widest line. The first child of each new line is put at
// x 0, one line height below the previous line start.
float elUIFont::wrap(const char* text, int32_t length, float wrapWidth, float lh, bool wide, float& heightOut) const {
    const unsigned char* chars = reinterpret_cast<const unsigned char*>(text);
    std::vector<Child*>& kids = t_children;
    const elStringManager* strings = elStringManager::instance();
    const bool japanese = strings && strings->getCurrentLanguage() == kLanguageJp;
    // w and L: index of the current line's first character; n: characters on the line; E: pen
    // position from the line start; last: whether characters follow the last break.
    int32_t w = 0, L = 0, n = 0;
    float E = 0.0f, maxWidth = 0.0f, height = 0.0f;
    bool last = false;
    int32_t i = 0;
    while (i < length) {
        const elUIGlyph& g = findGlyph(chars[i]);
        const float s = wide && g.narrow ? kNarrowScale : 1.0f;
        // Where this glyph's right edge would fall: its pixel width, narrow-scaled, past the pen.
        const float P = E + g.uvWidth * textureWidth * s;
        // A line with no character never breaks on width, so an over-wide glyph still gets a line
        // of its own.
        if ((P > wrapWidth && n > 0) || chars[i] == '\n') {
            // a. The last break point of the line.
            int32_t breakAt = -1;
            if (chars[i] == '\n') {
                breakAt = i;
            } else {
                // Without a break space or, in Japanese, a pair that may be split, breakAt stays
                // -1 and the line is cut at the overflowing character.
                for (int32_t k = w; k < i; ++k)
                    if (isBreakSpace(chars[k]) ||
                        (japanese && k > 0 && canEndLineAfter(chars[k - 1]) && canStartLineWith(chars[k])))
                        breakAt = k;
            }
            // b. The new line starts past the spaces at the break.
            int32_t start = i;
            if (breakAt >= 0) {
                int32_t j = breakAt;
                while (j < length && isBreakSpace(chars[j])) ++j;
                // A break at the line's first character with no spaces to skip would restart the
                // same line, so the cut falls at i instead.
                start = j == w ? i : j;
            }
            // c.
            if (E > maxWidth) maxWidth = E;
            height += lh;
            // Only spaces and line feeds follow: the text ends here instead of
            // starting a line past its last character.
            if (start >= length) {
                last = false;
                break;
            }
            // d.
            Child* c = kids[size_t(start)];
            c->alternativeOrigin = 1;
            c->x = 0.0f;
            // Takes the previous line start's y, removes that glyph's vertical offset, goes down
            // one line and adds the new glyph's offset.
            c->y = kids[size_t(L)]->y - findGlyph(chars[w]).offsetY + lh + findGlyph(chars[start]).offsetY;
            // e.
            E = 0.0f;
            // i returns to start, so the characters carried past the break are measured again on
            // the new line.
            n = 0;
            last = false;
            L = start;
            w = i = start;
        } else {
            if (P > maxWidth) maxWidth = P;
            // The pen moves by the unscaled advance.
            E += g.advance;
            ++n;
            last = true;
            ++i;
        }
    }
    // The final line counts only when a character was placed after the last break.
    if (last) height += lh;
    heightOut = height;
    return maxWidth;
}

// Moves each line start left by its line's run (right) or by half of it, floored (centre). S sums
// the children's relative x. At the next line start, or at the last child, whose pixel width is
// added, the previous start R is set and S restarts from the new start's x.
void elUIFont::align(int32_t length, int32_t hAlign) const {
    std::vector<Child*>& kids = t_children;
    Child* R = kids[0];
    float S = 0.0f;
    for (int32_t h = 0; h < length; ++h) {
        Child* c = kids[size_t(h)];
        S += c->x;
        const bool lastChild = h == length - 1;
        if (c->alternativeOrigin || lastChild) {
            if (lastChild) S += c->width * textureWidth;
            R->x = hAlign == kTextAlignRight ? -S : std::floor(-S * 0.5f);
            R = c;
            S = c->x;
        }
    }
}

// Spreads a wrapped line's leftover width over its spaces, pushing the child after each space
// right. The stretch happens when the next line start is reached, so the final line keeps its
// layout.
void elUIFont::justify(const char* text, int32_t length, float wrapWidth) const {
    const unsigned char* chars = reinterpret_cast<const unsigned char*>(text);
    std::vector<Child*>& kids = t_children;
    // R and r both hold the current line's first index; n counts its spaces.
    int32_t R = 0, r = 0, n = 0;
    float S = 0.0f;
    for (int32_t h = 0; h < length; ++h) {
        Child* c = kids[size_t(h)];
        const uint8_t ch = chars[h];
        S += c->x;
        if (ch == '\n') {
            // A line ended by a line feed is not stretched.
            R = h + 1;
            r = h + 1;
            S = 0.0f;
            n = 0;
        } else if (c->alternativeOrigin && n > 0) {
            if (h == length - 1)
                S += c->width * textureWidth;
            else
                --n;  // the space at the break does not count
            if (n > 0) {
                // Example: wrapWidth 200, S 190, 4 spaces: t is 2.5, each gap gets 2, and the
                // carried halves add 1 at every second gap, giving 2, 3, 2, 3.
                const float t = (wrapWidth - S) / float(n);
                const float whole = std::floor(t);
                float F = 0.0f;
                for (int32_t k = R, index = r; k < h && index < length; ++k, ++index) {
                    if (!isBreakSpace(chars[index])) continue;
                    const int32_t nextIndex = k + 1;
                    if (nextIndex >= length) continue;
                    Child* next = kids[size_t(nextIndex)];
                    // A line start keeps the x that wrap gave it.
                    if (next->alternativeOrigin) continue;
                    next->x += whole;
                    F += t - whole;
                    // F carries the fractions; whenever it reaches about 1, the gap gets one extra
                    // pixel.
                    if (F >= 0.999999f) {
                        next->x += 1.0f;
                        F -= 1.0f;
                    }
                }
            }
            R = h;
            r = h;
            S = c->x;
            n = 0;
        } else if (ch == ' ' || ch == '\t' || ch == '\r') {
            ++n;
        }
    }
}

// A new visual holding the text at the origin, top-left aligned, wrapped at kTextVisualWrap with
// the font's own line height.
elSSP<elVisual2d> elUIFont::createTextVisual(const char* text) const {
    elSSP<elVisual2d> v(new elVisual2d());
    buildText(text, v.get(), elVec2(0.0f, 0.0f), kTextAlignLeft, kTextVAlignTop, kTextVisualWrap, lineHeight);
    return v;
}
