// UI text against a reference measured in the same iterations: a 1280 x 720
// screen of font 3 text, wrapped at 1180, laid out into a glyph chain
// (elUIFont::buildText), recorded by the 2D context (syncFrame) and turned
// into quads, against a plain loop looking each glyph up in a 256-entry table
// and writing the same quads into an array; a screen update against five walks
// of its tree; layout positions against map finds. Reports ratio = ours / reference.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/ui/uiscreen.h"
#include "game/ui/layoutmanager.h"
#include "engine/ui/uifont.h"
#include "engine/visual/viewports/viewport.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/visual/contexts/visual2dcontext.h"
#include "platform/win/visual/resources/textureset.h"
#include "tools/fontwriter.h"
#include "tools/packwriter.h"

namespace {

// Selects this font's scale from kPixelFontScales and matches the "font_3" texture name used
// below.
constexpr int32_t kFont = 3;
// The line width at which both buildText and the reference loop start a new line.
constexpr float kWrap = 1180.0f;

std::vector<pixelFontGlyph> sourceGlyphs() {
    std::vector<pixelFontGlyph> glyphs;
    // The data folder is found from the path of this source file, not the working folder;
    // everything after the last '/' is cut off.
    std::string dir = __FILE__;
    dir = dir.substr(0, dir.find_last_of('/'));
    std::ifstream in(dir + "/../data/ui/pixelfont.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The glyphs are parsed from the whole file's text, read in one go into a string.
    parsePixelFont(text, glyphs, nullptr);
    return glyphs;
}

// Shared state for the UI benchmarks: the font atlas and a temporary pack folder holding it as a
// texture set, mounted through a file manager.
struct fixture {
    std::string dir;
    wsFileManager* manager = nullptr;
    fontAtlas atlas;
    fixture() {
        // The atlas is rasterised once at font 3's scale and kept, since the benchmark rebuilds
        // its glyph rows from it.
        atlas = buildFontAtlas(sourceGlyphs(), kPixelFontScales[kFont]);
        brresWriterFile set;
        set.textures.push_back({"font_3", atlas.width, atlas.height, 2, ddsFromRgba(atlas.width, atlas.height, atlas.rgba)});
        char tmpl[] = "/tmp/pelmar-bench-ui-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so the template must be a writable array.
        dir = mkdtemp(tmpl);
        packWriterOutput out;
        // The atlas is packed under the path the font's texture set is loaded from, then written
        // out as level 0 and mounted.
        packBuild({{"graphics/ui/fonts/batchTextures.brres", writeBrresFile(set), false}}, out);
        packWriteLevel(dir, 0, out);
        manager = new wsFileManager();
        manager->setDataRoot(dir);
        manager->mountPacks();
    }
    ~fixture() {
        // Texture sets are freed before the manager they were read through is deleted, then the
        // temporary folder is removed.
        elResourceRegistry<wsTextureSet>::instance().freeAll(true);
        delete manager;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

fixture& data() {
    // Built on the first call and shared by every benchmark here, then destroyed at program exit.
    static fixture f;
    return f;
}

// Words of varied length until the screen is full: about 21 lines of 65 characters.
std::string screenText() {
    static const char* const words[] = {"the", "results", "sheet", "shows", "every", "lap", "and", "its", "time,",
                                        "BEST", "score", "of", "a", "stunt", "driver", "over", "Quontel", "ramps."};
    std::string text;
    // Words are added until the text reaches 1360 characters, so the last word may take it a
    // little past that.
    for (size_t i = 0; text.size() < 1360; ++i) {
        if (!text.empty()) text += ' ';
        // Stepping by 7 through 18 words visits all of them before repeating, since 7 and 18 share
        // no factor: i = 0, 1, 2, 3 picks words 0, 7, 14, 3.
        text += words[(i * 7) % (sizeof words / sizeof words[0])];
    }
    return text;
}

void BM_ScreenOfTextVsGlyphTableLoop(benchmark::State& state) {
    fixture& f = data();
    std::vector<elUIGlyphRow> rows;
    // The atlas glyphs are turned into the float rows that elUIFont takes.
    for (const fontAtlasGlyph& g : f.atlas.glyphs) {
        elUIGlyphRow r;
        r.code = float(g.code);
        r.x = float(g.x);
        r.y = float(g.y);
        r.width = float(g.width);
        r.height = float(g.height);
        r.offsetX = float(g.offsetX);
        r.offsetY = float(g.offsetY);
        r.advance = float(g.advance);
        r.narrow = g.narrow ? 1.0f : 0.0f;
        rows.push_back(r);
    }
    elSSP<elUIFont> font(new elUIFont(elTextureResource(kFontTextureSet), elTextureResource("font_3"), rows, false, kFont));
    const std::string text = screenText();
    elSSP<elVisual2d> group(new elVisual2d());
    // The text is built once before the context exists, so the context is created over a group
    // that already holds the glyph chain.
    font->buildText(text.c_str(), group.get(), elVec2(50, 40), kTextAlignLeft, kTextVAlignTop, kWrap, -1.0f);
    elSSP<wsVisual2dContext> context(new wsVisual2dContext(group.get()));
    // Without the font texture there is nothing to measure, so the benchmark stops with an error.
    if (!context->texture) {
        state.SkipWithError("the font texture did not load");
        return;
    }
    elSSP<elViewport> view(new elViewport("bench", 0, 16, 0, 3));
    view->flags = 4;
    wsRenderView renderView;
    vectorfast<wsDrawItem> items;
    items.reserve(4);
    // Four vertices per character plus one spare quad; with 1365 characters each array holds 4 ×
    // 1366 = 5464 vertices.
    std::vector<ws2dVertex> ours(4 * (text.size() + 1)), reference(4 * (text.size() + 1));
    // The texture's pixel size turns UV extents back into pixel sizes for the table and is passed
    // to buildQuads.
    const float texW = context->texture->width, texH = context->texture->height;

    // The reference's table: each code's UV rectangle, size and metrics.
    struct entry {
        float u0, v0, u1, v1, w, h, ox, oy, advance;
    };
    // Indexed by the character's byte value and zeroed, so a byte with no glyph gives a zero-size
    // quad that does not advance.
    entry table[256] = {};
    for (const elUIGlyph& g : font->glyphs)
        table[g.code] = {g.uvLeft, g.uvTop, g.uvRight, g.uvBottom, g.uvWidth * texW, g.uvHeight * texH, g.offsetX,
                         g.offsetY, g.advance};

    double oursSeconds = 0, referenceSeconds = 0;
    uint32_t frame = 0;
    uint32_t quads = 0;
    for (auto _ : state) {
        // The frame's low bit alternates between snapshot slots 0 and 1.
        ++frame;
        items.clear();
        const auto t0 = std::chrono::steady_clock::now();
        font->buildText(text.c_str(), group.get(), elVec2(50, 40), kTextAlignLeft, kTextVAlignTop, kWrap, -1.0f);
        // syncFrame records into slot frame & 1, and buildQuads reads back from that same slot.
        context->syncFrame(frame & 1, *view, renderView, items);
        quads = wsVisual2dContext::buildQuads(context->snapshots[frame & 1], texW, texH, ours.data());
        benchmark::DoNotOptimize(ours.data());
        const auto t1 = std::chrono::steady_clock::now();
        float x = 0, y = 0;
        ws2dVertex* v = reference.data();
        for (unsigned char c : text) {
            const entry& g = table[c];
            if (x + g.w > kWrap) {
                x = 0;
                y += 33.0f;
            }
            // The (50, 40) origin matches the position passed to buildText.
            const float x0 = 50 + x + g.ox, y0 = 40 + y + g.oy;
            v[0] = ws2dVertex{x0, y0, 0, g.u0, g.v0, 0xFFFFFFFFu};
            v[1] = ws2dVertex{x0 + g.w, y0, 0, g.u1, g.v0, 0xFFFFFFFFu};
            v[2] = ws2dVertex{x0 + g.w, y0 + g.h, 0, g.u1, g.v1, 0xFFFFFFFFu};
            v[3] = ws2dVertex{x0, y0 + g.h, 0, g.u0, g.v1, 0xFFFFFFFFu};
            v += 4;
            x += g.advance;
        }
        benchmark::DoNotOptimize(reference.data());
        const auto t2 = std::chrono::steady_clock::now();
        const double o = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += o;
        referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only our side is reported as the iteration time; the reference is summed for the
        // counters.
        state.SetIterationTime(o);
    }
    state.counters["glyphs"] = double(text.size());
    state.counters["quads"] = double(quads);
    // The reference time per iteration in microseconds, for reading the ratio against.
    state.counters["reference_us"] = benchmark::Counter(referenceSeconds * 1e6 / double(state.iterations()));
    state.counters["ratio_vs_table_loop"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0.0;
}
BENCHMARK(BM_ScreenOfTextVsGlyphTableLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A screen's update of a 300-item tree with no input against five recursive
// walks of the same tree calling a virtual no-op on each item.
struct noOpVisitor {
    virtual ~noOpVisitor() = default;
    virtual void visit(elUIItem& item) { benchmark::DoNotOptimize(&item); }
};

// Pre-order walk: the item first, then each child's subtree in order.
void walk(elUIItem& item, noOpVisitor& v) {
    v.visit(item);
    for (elSSP<elUIItem>& child : item.children) walk(*child, v);
}

void BM_ScreenUpdateVsFiveWalks(benchmark::State& state) {
    elUIScreen screen(nullptr, 0);
    // 20 groups of 14 items under a parent each: 300 items.
    for (int g = 0; g < 20; ++g) {
        // Group ids are multiples of 100 and children take the next 14 ids, so all ids differ;
        // groups are 30 apart down y and children 20 apart along x.
        elSSP<elUIItem> group(new elUIItem(g * 100, kUIItemPlain, 0, float(g) * 30, 400, 30));
        for (int i = 0; i < 14; ++i)
            group->addChild(elSSP<elUIItem>(new elUIItem(g * 100 + i + 1, kUIItemPlain, float(i) * 20, 0, 18, 18)));
        screen.addItem(group);
    }
    noOpVisitor visitor;
    double oursSeconds = 0.0, referenceSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // One update of 1/60 s, with its result kept alive so the call is not dropped.
        benchmark::DoNotOptimize(screen.update(1.0f / 60.0f));
        const auto t1 = std::chrono::steady_clock::now();
        // The reference does five full walks from the screen's root per iteration.
        for (int k = 0; k < 5; ++k) walk(*screen.root, visitor);
        const auto t2 = std::chrono::steady_clock::now();
        const double o = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += o;
        referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(o);
    }
    state.counters["reference_us"] = benchmark::Counter(referenceSeconds * 1e6 / double(state.iterations()));
    state.counters["ratio_vs_five_walks"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0.0;
}
BENCHMARK(BM_ScreenUpdateVsFiveWalks)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 500 layout element positions, a third of them on chains three deep, against
// std::map<std::string> finds of each name and every name of its chain.
void BM_ElementPositionsVsMapFinds(benchmark::State& state) {
    // The script pool is initialised before a context is created.
    elScriptContext::initPool();
    std::string source = "layouts = {\n";
    std::vector<std::string> names;
    std::map<std::string, std::string> chainOf;  // name -> the element it is placed against
    for (int i = 0; i < 500; ++i) {
        const std::string name = "element_" + std::to_string(i);
        names.push_back(name);
        std::string rel = "screen";
        // Both branches link to the previous element, so element_2 points to element_1, which
        // points to element_0, which is placed against the screen.
        if (i % 3 == 2) rel = names[size_t(i - 1)];
        if (i % 3 == 1) rel = names[size_t(i - 1)];
        chainOf[name] = rel;
        // Each element becomes one entry of a script table, with its x position equal to its
        // index.
        source += "  { name = \"" + name + "\", positionAsPixel = {" + std::to_string(i) + ", 10}, dimsAsPixel = {20, 20}, relativeTo = \"" +
                  rel + "\" },\n";
    }
    source += "}\n";
    elSSP<elScriptContext> context = elScriptContext::create(elResource(""));
    context->runChunk(source.data(), source.size(), "bench");
    gaLayoutManager layouts;
    // The manager reads the layouts from the script global that was just run.
    layouts.addLayouts(context->getGlobal("layouts"));
    std::map<std::string, elMatrix43> reference;
    // Every name has an entry, so each reference find succeeds; the values are never read.
    for (const std::string& n : names) reference[n] = elMatrix43();
    double oursSeconds = 0.0, referenceSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const std::string& n : names) {
            elMatrix43 m;
            benchmark::DoNotOptimize(layouts.getElementPosition(n.c_str(), m));
            benchmark::DoNotOptimize(m);
        }
        const auto t1 = std::chrono::steady_clock::now();
        for (const std::string& n : names) {
            // The chain is followed until it reaches "screen": element_0 takes one find, element_1
            // two, element_2 three, 999 finds over all 500 names.
            for (std::string at = n; at != "screen";) {
                auto it = reference.find(at);
                benchmark::DoNotOptimize(it);
                // operator[] only ever sees names that were inserted, since every chain ends at
                // "screen" before that name is looked up.
                at = chainOf[at];
            }
        }
        const auto t2 = std::chrono::steady_clock::now();
        const double o = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += o;
        referenceSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only the layout lookups are reported as the iteration time.
        state.SetIterationTime(o);
    }
    state.counters["reference_us"] = benchmark::Counter(referenceSeconds * 1e6 / double(state.iterations()));
    // The ratio is 0 when no reference time was measured.
    state.counters["ratio_vs_map_finds"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0.0;
}
BENCHMARK(BM_ElementPositionsVsMapFinds)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
