// Font tables built from the bytes through the Lua API (no script code runs),
// read into a font, then text of the remaining bytes laid out and measured
// with alignments and a wrap width taken from the bytes.
//
// Byte language: tests/support/fuzzscripttable.h for the table (signed-byte
// numbers times 4), then one byte each of horizontal alignment, vertical
// alignment and wrap width (times 2), then the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
#include <lua.h>
}

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uifonttable.h"
#include "engine/visual/visual2d.h"
#include "tests/support/fuzzscripttable.h"

namespace {

const char* const kKeys[] = {"resource", "texture", "glyphs", "colour", "ui/fonts", "font_3"};
const fuzzscript::keySet kKeySet{kKeys, sizeof kKeys / sizeof kKeys[0], 4.0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    elScriptContext::initPool();
    fuzzscript::byteReader in{data, size};
    elSSP<elScriptContext> context = elScriptContext::create(elResource("fuzz/none"));
    if (!context) return 0;
    lua_State* L = context->state();
    fuzzscript::pushValue(L, in, kKeySet);
    lua_setglobal(L, kUIFontNames[kFontASmall]);
    const elUIFontConfig config = readUIFontTable(context->getGlobal(kUIFontNames[kFontASmall]));
    for (const elUIGlyphRow& r : config.rows)
        if (!std::isfinite(r.advance) || !std::isfinite(r.height)) __builtin_trap();
    elUIFont font(elTextureResource(config.resource.c_str()), elTextureResource(config.texture.c_str()), config.rows,
                  config.colour, kFontASmall);
    const int32_t hAlign = in.next() % 5;
    const int32_t vAlign = in.next() % 4;
    const float wrap = float(int8_t(in.next())) * 2.0f;
    std::string text;
    while (in.n > 0) {
        const char c = char(in.next());
        if (c) text.push_back(c);
    }
    elSSP<elVisual2d> group(new elVisual2d());
    const elVec2 laid = font.buildText(text.c_str(), group.get(), elVec2(10, 20), hAlign, vAlign, wrap, -1.0f);
    size_t children = 0;
    for (const elVisual2d::child* c = group->children.get(); c; c = c->next.get()) ++children;
    if (children != (text.empty() ? 1u : text.size())) __builtin_trap();
    if (!group->children || !group->children->alternativeOrigin) __builtin_trap();
    (void)laid;
    font.measureText(text.c_str());
    return 0;
}
