// Bitmap fonts: building from glyph rows, layout into a chain of glyph
// children with word wrap, alignment and narrow glyphs, measuring, and the
// reader of the font tables with its guards against bad rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uifonttable.h"
#include "strings/stringfixture.h"
#include "support/fakegraphicsdevice.h"
#include "uitestfont.h"

using uitest::chain;
using uitest::placedX;

namespace {

struct Layout {
    elSSP<elVisual2d> group{new elVisual2d()};
    elVec2 size;
};

Layout lay(const elUIFont& font, const char* text, float wrap, int32_t hAlign = 0, int32_t vAlign = 0) {
    Layout l;
    l.size = font.buildText(text, l.group.get(), elVec2(100, 50), hAlign, vAlign, wrap, -1.0f);
    return l;
}

}  // namespace

TEST(UIFont, BuildsGlyphRecordsLineHeightAndFallback) {
    elSSP<elUIFont> f = uitest::font();
    EXPECT_EQ(f->textureWidth, 256.0f);  // no device: taken as 256 x 256
    const elUIGlyph& a = f->findGlyph('a');
    EXPECT_FLOAT_EQ(a.uvLeft, 10.0f / 256.0f);
    EXPECT_FLOAT_EQ(a.uvRight, 18.0f / 256.0f);
    EXPECT_FLOAT_EQ(a.uvWidth, 8.0f / 256.0f);
    // Lowest offsetY 0, deepest reach 'g': 2 + 10.
    EXPECT_FLOAT_EQ(f->lineHeight, 12.0f);
    EXPECT_EQ(f->findGlyph('z').code, '?');
    EXPECT_EQ(&f->findGlyph('\n'), &f->emptyGlyph);
    EXPECT_EQ(&f->findGlyph('\r'), &f->emptyGlyph);
    EXPECT_FLOAT_EQ(f->measureText("ab z\n"), 10 + 10 + 5 + 9 + 0);
    EXPECT_FLOAT_EQ(f->measureText(nullptr), 0.0f);
}

TEST(UIFont, EmptyTextLaysOutOneSpace) {
    elSSP<elUIFont> f = uitest::font();
    Layout l = lay(*f, "", 0);
    EXPECT_FLOAT_EQ(l.size.x, 5.0f);
    EXPECT_FLOAT_EQ(l.size.y, f->lineHeight);
    ASSERT_EQ(chain(*l.group).size(), 1u);
    EXPECT_EQ(chain(*l.group)[0]->alternativeOrigin, 1);
    EXPECT_EQ(l.group->position.x, 100.0f);
    EXPECT_EQ(l.group->textMode, 3);  // not a colour font
    // Null text or group: nothing.
    EXPECT_EQ(f->buildText(nullptr, l.group.get(), elVec2(0, 0), 0, 0, 0, -1).x, 0.0f);
    EXPECT_EQ(f->buildText("a", nullptr, elVec2(0, 0), 0, 0, 0, -1).y, 0.0f);
}

TEST(UIFont, WrapBreaksAtLineFeedsSkipsLeadingSpacesAndAddsNoTrailingLine) {
    elSSP<elUIFont> f = uitest::font();
    Layout l = lay(*f, "ab\n  cd\n", 500);
    EXPECT_FLOAT_EQ(l.size.y, 2 * f->lineHeight);
    std::vector<elVisual2d::child*> c = chain(*l.group);
    ASSERT_EQ(c.size(), 8u);
    for (size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i]->alternativeOrigin, i == 0 || i == 5 ? 1 : 0) << i;
    // The second line's origin is one line height below the first.
    EXPECT_FLOAT_EQ(c[5]->y, f->lineHeight);
    EXPECT_FLOAT_EQ(c[5]->x, 0.0f);
    EXPECT_FLOAT_EQ(l.size.x, 20.0f);  // the broken line counts its advances
}

TEST(UIFont, TrailingSpacesAfterABreakEndTheTextInsteadOfStartingALine) {
    elSSP<elUIFont> f = uitest::font();
    // The break falls on "ab" + spaces: no child past the end is marked.
    Layout l = lay(*f, "abcd   ", 28);
    std::vector<elVisual2d::child*> c = chain(*l.group);
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[3]->alternativeOrigin, 1);
    EXPECT_GE(l.size.y, 2 * f->lineHeight);
    Layout feed = lay(*f, "ab\n\n", 100);
    EXPECT_FLOAT_EQ(feed.size.y, f->lineHeight);
}

TEST(UIFont, WrapOffKeepsOneLineAndLineFeedsDrawNothing) {
    elSSP<elUIFont> f = uitest::font();
    Layout l = lay(*f, "ab\ncd", 0);
    EXPECT_FLOAT_EQ(l.size.y, f->lineHeight);
    std::vector<elVisual2d::child*> c = chain(*l.group);
    ASSERT_EQ(c.size(), 5u);
    for (size_t i = 1; i < c.size(); ++i) EXPECT_EQ(c[i]->alternativeOrigin, 0);
    EXPECT_EQ(c[2]->width, 0.0f);
    EXPECT_EQ(c[2]->height, 0.0f);
    // Pen advance: "c" starts at 10 + 10 + 0 + 1.
    EXPECT_FLOAT_EQ(placedX(*l.group)[3], 21.0f);
}

TEST(UIFont, AGlyphEndingExactlyOnTheWrapWidthDoesNotBreak) {
    elSSP<elUIFont> f = uitest::font();
    // "b" drawn ends at 10 + 8.
    EXPECT_FLOAT_EQ(lay(*f, "ab", 18).size.y, f->lineHeight);
    EXPECT_FLOAT_EQ(lay(*f, "ab", 17.9f).size.y, 2 * f->lineHeight);
}

TEST(UIFont, WordsMoveWholeAndAWordWiderThanTheLineSplitsBeforeTheOverflow) {
    elSSP<elUIFont> f = uitest::font();
    {
        Layout l = lay(*f, "abcdef", 35);
        std::vector<elVisual2d::child*> c = chain(*l.group);
        EXPECT_EQ(c[3]->alternativeOrigin, 1);  // d would end at 38
        EXPECT_EQ(c[2]->alternativeOrigin, 0);
    }
    {
        Layout l = lay(*f, "ab cd", 40);
        std::vector<elVisual2d::child*> c = chain(*l.group);
        EXPECT_EQ(c[3]->alternativeOrigin, 1);  // "cd" moves whole
        EXPECT_FLOAT_EQ(l.size.y, 2 * f->lineHeight);
    }
}

TEST(UIFont, NarrowGlyphsShrinkOnWideScreensOnly) {
    elSSP<elUIFont> f = uitest::font();
    {
        FakeGraphicsDevice wide(1920, 1080);
        Layout l = lay(*f, "i", 0);
        EXPECT_FLOAT_EQ(l.size.x, 10 * 0.85f);
        EXPECT_FLOAT_EQ(chain(*l.group)[0]->width, 8.0f / 256.0f * 0.85f);
    }
    {
        FakeGraphicsDevice narrow(1024, 768);
        Layout l = lay(*f, "i", 0);
        EXPECT_FLOAT_EQ(l.size.x, 10.0f);
        EXPECT_FLOAT_EQ(chain(*l.group)[0]->width, 8.0f / 256.0f);
    }
}

TEST(UIFont, JapaneseBreakClasses) {
    for (int c = 0; c < 256; ++c) {
        const bool noEnd = c == '(' || c == '[' || c == 0xAB;
        EXPECT_EQ(canEndLineAfter(uint8_t(c)), !noEnd) << c;
        const bool noStart = std::strchr("!),.:;?]", c) != nullptr && c != 0;
        const bool digit = c >= '0' && c <= '9';
        EXPECT_EQ(canStartLineWith(uint8_t(c)), !(noStart || digit || c == 0xBB)) << c;
    }
}

TEST(UIFont, AlignmentAndVerticalShift) {
    elSSP<elUIFont> f = uitest::font();
    // Right aligned on one line: the text ends at the position plus the first glyph's offsetX.
    Layout right = lay(*f, "abc", 0, kTextAlignRight);
    std::vector<float> x = placedX(*right.group);
    EXPECT_FLOAT_EQ(x.back() + 8.0f, 1.0f);
    Layout centre = lay(*f, "ab", 0, kTextAlignCentre);
    EXPECT_FLOAT_EQ(chain(*centre.group)[0]->x, std::floor(-(1.0f + 9.0f + 8.0f) * 0.5f));
    // Middle on two lines: both line starts move up by floor(-height / 2).
    Layout mid = lay(*f, "ab\ncd", 100, kTextAlignLeft, kTextVAlignMiddle);
    std::vector<elVisual2d::child*> c = chain(*mid.group);
    EXPECT_FLOAT_EQ(c[0]->y, -f->lineHeight);
    EXPECT_FLOAT_EQ(c[3]->y, 0.0f);
}

TEST(UIFont, JustifiedLinesStretchToTheWrapWidthButNotTheLast) {
    elSSP<elUIFont> f = uitest::font();
    Layout l = lay(*f, "ab cd ef", 60, kTextAlignJustify);
    EXPECT_FLOAT_EQ(l.size.y, 2 * f->lineHeight);
    std::vector<float> x = placedX(*l.group);
    std::vector<elVisual2d::child*> c = chain(*l.group);
    ASSERT_EQ(c.size(), 8u);
    ASSERT_EQ(c[6]->alternativeOrigin, 1);
    // Without stretching "cd" would start at 26; the first line widens towards 60.
    EXPECT_GT(x[3], 26.0f);
}

TEST(UIFont, FontsWithoutFallbackOrGlyphsStayUsable) {
    std::vector<elUIGlyphRow> rows = {uitest::row('a', 0, 8, 10, 0, 0, 10)};
    elUIFont noFallback(elTextureResource("x"), elTextureResource("y"), rows, false, 0);
    EXPECT_EQ(noFallback.findGlyph('z').advance, 0.0f);
    EXPECT_EQ(noFallback.findGlyph('z').uvWidth, 0.0f);
    elSSP<elVisual2d> g(new elVisual2d());
    noFallback.buildText("zz a", g.get(), elVec2(0, 0), 0, 0, 50, -1);
    elUIFont none(elTextureResource("x"), elTextureResource("y"), {}, false, 0);
    EXPECT_EQ(none.lineHeight, 0.0f);
    EXPECT_EQ(none.buildText("hello\nthere", g.get(), elVec2(0, 0), 3, 2, 10, -1).x, 0.0f);
    EXPECT_EQ(none.measureText("abc"), 0.0f);
}

TEST(UIFontTable, ReadsRowsAndSkipsShortNonFiniteAndOutOfRangeOnes) {
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("test/none"));
    ASSERT_TRUE(context);
    const char* script =
        "font_a_small = { resource = 'ui/fonts', texture = 'font_3', colour = true, glyphs = {"
        " {65, 0, 0, 8, 10, 1, 0, 10},"
        " {66, 10, 0, 8, 10, 1, 0, 10, 1},"
        " {67, 0, 0, 8, 10, 1, 0},"
        " {68, 0, 0, 8, 0/0, 1, 0, 10},"
        " {69, 0, 0, 8, 1/0, 1, 0, 10},"
        " {1e12, 0, 0, 8, 10, 1, 0, 10},"
        " {'x', 0, 0, 8, 10, 1, 0, 10},"
        " {321, 0, 0, 8, 10, 1, 0, 10} } }";
    ASSERT_TRUE(context->runChunk(script, std::strlen(script), "fonts"));
    const elUIFontConfig config = readUIFontTable(context->getGlobal(kUIFontNames[kFontASmall]));
    EXPECT_EQ(config.resource, "ui/fonts");
    EXPECT_EQ(config.texture, "font_3");
    EXPECT_TRUE(config.colour);
    ASSERT_EQ(config.rows.size(), 3u);
    EXPECT_EQ(config.rows[1].narrow, 1.0f);
    elUIFont font(elTextureResource("a"), elTextureResource("b"), config.rows, config.colour, 3);
    EXPECT_EQ(font.glyphs[2].code, 321 & 0xFF);
    // A missing table reads as an empty font.
    EXPECT_TRUE(readUIFontTable(context->getGlobal("font_c_small")).rows.empty());
}

TEST(UIFont, ARelayoutLeavesRecordsSomeoneElseHoldsAsTheyWere) {
    elSSP<elUIFont> f = uitest::font();
    elSSP<elVisual2d> group(new elVisual2d());
    f->buildText("abcdef", group.get(), elVec2(0, 0), 0, 0, 0, -1);
    elSSP<elVisual2d::child> kept = chain(*group)[2];
    const float keptX = kept->x;
    f->buildText("a\nb", group.get(), elVec2(0, 0), 0, 0, 100, -1);
    std::vector<elVisual2d::child*> c = chain(*group);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[2]->alternativeOrigin, 1);
    EXPECT_EQ(c[1]->width, 0.0f);
    EXPECT_NE(c[2], kept.get());
    EXPECT_EQ(kept->x, keptX);
    ASSERT_TRUE(kept->next);  // the held tail keeps its own chain
    // A longer text after a shorter one grows the chain.
    f->buildText("abcdefgh", group.get(), elVec2(0, 0), 0, 0, 0, -1);
    EXPECT_EQ(chain(*group).size(), 8u);
    EXPECT_FLOAT_EQ(placedX(*group)[7], 71.0f);
}

TEST(UIFont, JapaneseTextBreaksBetweenCharactersByTheirClasses) {
    stringFixture fixture;
    fixture.addSource("key x 0\ngb x\njp x\n");
    fixture.publish();
    elStringManager* strings = elStringManager::createInstance();
    ASSERT_TRUE(strings->loadTokens(0xFFFFFFFFu, kLanguageGb));
    elSSP<elUIFont> f = uitest::font();
    // English: the word has no break point and splits before the overflow.
    strings->loadGroups(1, kLanguageGb);
    EXPECT_EQ(chain(*lay(*f, "abcdef", 35).group)[3]->alternativeOrigin, 1);
    strings->loadGroups(1, kLanguageJp);
    ASSERT_EQ(strings->getCurrentLanguage(), kLanguageJp);
    // Between any two letters: the last such point before the overflow.
    {
        Layout l = lay(*f, "abcdef", 35);
        EXPECT_EQ(chain(*l.group)[2]->alternativeOrigin, 1);
        EXPECT_EQ(chain(*l.group)[3]->alternativeOrigin, 0);
    }
    // Never before '?': the break moves back to before the 'b'.
    {
        Layout l = lay(*f, "ab?cd", 35);
        EXPECT_EQ(chain(*l.group)[1]->alternativeOrigin, 1);
        EXPECT_EQ(chain(*l.group)[2]->alternativeOrigin, 0);
    }
    elStringManager::destroyInstance();
}

TEST(UIFont, TheGroupKeepsItsTextFontAndTheCharactersThatDoNotDrawAsWritten) {
    elSSP<elUIFont> f = uitest::font();
    elVisual2d group;
    f->buildText("a b\nZ", &group, elVec2(0, 0), kTextAlignLeft, kTextVAlignTop, 0.0f, -1.0f);
    EXPECT_EQ(group.laidOutText, "a b\nZ");
    EXPECT_EQ(group.fontIndex, 3);
    EXPECT_EQ(group.missingGlyphs, 1);  // 'Z' falls back to '?'; the line feed counts as drawn
    // A font whose space does not advance: words would run together.
    std::vector<elUIGlyphRow> rows = uitest::rows();
    rows[0].advance = 0;
    elUIFont flat(elTextureResource("ui/fonts"), elTextureResource("font"), rows, false, 4);
    flat.buildText("a b c", &group, elVec2(0, 0), kTextAlignLeft, kTextVAlignTop, 0.0f, -1.0f);
    EXPECT_EQ(group.missingGlyphs, 2);
    EXPECT_EQ(group.fontIndex, 4);
}
