// A font table that is missing, has no glyphs or has damaged rows says what is
// wrong, and the UI manager names the script and the font on stderr.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/ui/uifonttable.h"
#include "engine/ui/uimanager.h"

// Each case pairs a font index with the exact problem text readUIFontTable reports for its global;
// an empty text means the table reads without fault.
TEST(FontDamage, TheTableSaysWhatIsWrong) {
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("test/none"));
    ASSERT_TRUE(context);
    // Each table breaks one thing: the large has no glyphs key, the medium an empty glyph table,
    // the small one short row beside a full one, the very small no resource key, while
    // font_b_medium is whole.
    const char* script =
        "font_a_large = { resource = 'ui/fonts', texture = 'f' }"
        "font_a_medium = { resource = 'ui/fonts', texture = 'f', glyphs = {} }"
        "font_a_small = { resource = 'ui/fonts', texture = 'f', glyphs = { {65, 0, 0, 8, 10, 1, 0, 10}, {66, 1} } }"
        "font_a_verysmall = { texture = 'f', glyphs = { {65, 0, 0, 8, 10, 1, 0, 10} } }"
        "font_b_medium = { resource = 'ui/fonts', texture = 'f', glyphs = { {65, 0, 0, 8, 10, 1, 0, 10} } }";
    ASSERT_TRUE(context->runChunk(script, std::strlen(script), "fonts"));
    const struct {
        int32_t font;
        const char* problem;
    } cases[] = {
        {kFontAVeryLarge, "no font table"},
        {kFontALarge, "no glyph table"},
        {kFontAMedium, "no glyphs"},
        {kFontASmall, "1 damaged glyph rows left out"},
        {kFontAVerySmall, "no texture set"},
        {kFontBMedium, ""},
    };
    // Streaming the font index names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(c.problem, readUIFontTable(context->getGlobal(kUIFontNames[c.font])).problem) << c.font;

    elUIManager* ui = elUIManager::createInstance();
    // Capturing only around readFonts keeps the search to that call's warnings.
    testing::internal::CaptureStderr();
    ui->readFonts(*context, "config/ui");
    const std::string said = testing::internal::GetCapturedStderr();
    elUIManager::destroyInstance();
    // The warning quotes the config path, then names the font's global and its problem; a sound
    // font prints nothing.
    EXPECT_NE(std::string::npos, said.find("\"config/ui\" font font_a_medium: no glyphs")) << said;
    EXPECT_EQ(std::string::npos, said.find("font_b_medium")) << said;
}
