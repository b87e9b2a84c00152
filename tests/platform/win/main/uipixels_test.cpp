// UI items drawn by the real render device and 2D contexts under the offscreen
// driver and read back: a text item in the game's pixel font lights pixels only
// inside its glyph boxes; a sprite item over colour-coded state cells shows the
// normal cell, the focused one when focused and the disabled one tinted by the
// disabled colour; a hidden item shows nothing; a pad moves the focus between two
// items on a screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uispritedef.h"
#include "engine/visual/viewports/viewport.h"
#include "platform/host/gpu/device.h"
#include "platform/host/pad/pad.h"
#include "platform/win/input/inputmanager.h"
#include "platform/win/support/pixelscene.h"
#include "support/memoryfiles.h"
#include "tools/brreswriter.h"
#include "tools/fontwriter.h"

using namespace hostgpu;

namespace {

// Side of the square render target and of the UI view, in pixels; read-back pixels are indexed as
// y * kSize + x.
constexpr uint32_t kSize = 128;
// Every pixel comparison masks to the low 24 bits, so only the colour part of this value is tested
// and its top byte plays no part.
constexpr uint32_t kClear = 0xFF000000u;
// The texture name "font_3" in SetUp and the last argument to elUIFont in font() repeat this 3 as
// separate literals.
constexpr int32_t kFontScale = 3;

// Four 16-pixel cells: red, green, blue, yellow.
std::vector<uint8_t> stateCells() {
    // Each colour is packed as red, green, blue, alpha from the top byte down.
    const uint32_t colours[4] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFF00FFu};
    // A 64 by 16 image with four bytes per pixel.
    std::vector<uint8_t> rgba(64 * 16 * 4);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // x / 16 picks the cell: x 0 to 15 is red, 16 to 31 is green, 32 to 47 is blue and 48
            // to 63 is yellow.
            const uint32_t c = colours[x / 16];
            uint8_t* p = &rgba[(y * 64 + x) * 4];
            // Bytes are stored in RGBA order, so for red p[0] gets 0xFF and p[3] gets the alpha
            // 0xFF.
            p[0] = uint8_t(c >> 24);
            p[1] = uint8_t(c >> 16);
            p[2] = uint8_t(c >> 8);
            p[3] = uint8_t(c);
        }
    return rgba;
}

// SetUp writes the font and cell textures into in-memory files, then starts the scene and the UI
// manager. Each test attaches items through show(), renders with draw(), and inspects the result
// with at() or lit(). TearDown detaches the items before the manager is destroyed.
class UIPixels : public PixelSceneTest {
protected:
    void SetUp() override {
        // The pixel font is read from the source tree, so the test stops with a fatal failure when
        // the variable is unset.
        const char* source = std::getenv("PELMAR_SOURCE_DIR");
        ASSERT_TRUE(source);
        std::ifstream in(std::string(source) + "/data/ui/pixelfont.txt");
        // Reads the whole file; if it cannot be opened, the text is empty and the parse result
        // decides.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        ASSERT_TRUE(parsePixelFont(text, glyphs, &error)) << error;
        atlas = buildFontAtlas(glyphs, kFontScale);
        brresWriterFile fonts;
        // Each set's textures go under graphics/ui/<set>/batchTextures.brres; the sprite grids in
        // the tests name the set "ui/cells" and the texture "cells".
        fonts.textures.push_back({"font_3", atlas.width, atlas.height, 2, ddsFromRgba(atlas.width, atlas.height, atlas.rgba)});
        files.add("graphics/ui/fonts/batchTextures.brres", writeBrresFile(fonts));
        brresWriterFile cells;
        cells.textures.push_back({"cells", 64, 16, 0, ddsFromRgba(64, 16, stateCells())});
        files.add("graphics/ui/cells/batchTextures.brres", writeBrresFile(cells));

        // On a fatal failure here, SetUp returns before the UI manager is created.
        startScene({kSize, kClear, true, true});
        if (HasFatalFailure()) return;
        ui = elUIManager::createInstance();
        ui->createViewport(false);
        // Right and bottom are passed as the last pixel index, kSize - 1 = 127.
        ui->getUIView()->setRect(0, 0, int32_t(kSize) - 1, int32_t(kSize) - 1);
    }
    void TearDown() override {
        // Items are detached while their view still exists; after that the manager is destroyed
        // and the scene is stopped last.
        for (elSSP<elUIItem>& item : items) item->detach();
        items.clear();
        elUIManager::destroyInstance();
        stopScene();
    }

    // Converts each atlas glyph into a row of floats, with the narrow flag as 1.0 or 0.0; every
    // call builds a new font.
    elSSP<elUIFont> font() {
        std::vector<elUIGlyphRow> rows;
        for (const fontAtlasGlyph& g : atlas.glyphs) {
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
        // The second texture name matches the one SetUp writes into the font archive.
        return elSSP<elUIFont>(new elUIFont(elTextureResource(kFontTextureSet), elTextureResource("font_3"), rows, false, 3));
    }

    // Native resolution draws an item at its texel size; the check at pixel (60, 48) relies on a
    // 16-pixel cell staying 16 pixels wide. The fixture keeps each item so TearDown can detach it.
    void show(const elSSP<elUIItem>& item) {
        item->setNativeResolution(true);
        item->attach(ui->getUIView());
        items.push_back(item);
    }

    // Records the frame twice (textures arrive through the device's queue), draws
    // the 2D layer of the one view and reads the target back.
    void draw() {
        // The draw area is set to the whole target before recording.
        rd->areaX = rd->areaY = 0;
        rd->areaWidth = rd->areaHeight = kSize;
        uint32_t half = 0;
        // Only the half returned by the second recording is used; the first pass lets queued
        // texture uploads arrive.
        for (int frame = 0; frame < 2; ++frame) half = recordFrame();
        // If the ASSERT fails, draw() returns early, so callers check HasFatalFailure before
        // reading pixels.
        wsRenderView* rv = onlyView(half);
        ASSERT_TRUE(rv);
        Device& d = *rd->device;
        d.beginScene();
        d.setRenderTarget(0, surface);
        d.setDepthStencilSurface(nullptr);
        d.setViewport(Viewport{0, 0, kSize, kSize, 0.0f, 1.0f});
        // Clearing to kClear makes an untouched pixel compare equal to kClear & 0xFFFFFF in at()
        // and lit().
        d.clear(0, nullptr, CLEAR_TARGET, kClear, 1.0f, 0);
        rd->drawLayer2d(*rv, false, false, half);
        d.endScene();
        std::vector<uint8_t> bytes;
        ASSERT_EQ(d.readSurface(surface, bytes), kOk);
        // The bytes are copied as 32-bit words; expectColour reads red from bits 16 to 23, green
        // from 8 to 15 and blue from 0 to 7.
        pixels.assign(bytes.size() / 4, 0);
        std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
    }

    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * kSize + x] & 0xFFFFFFu; }
    size_t lit() const {
        size_t n = 0;
        // Counts the pixels whose colour differs from the clear colour, ignoring the top byte.
        for (uint32_t p : pixels) n += (p & 0xFFFFFFu) != (kClear & 0xFFFFFFu);
        return n;
    }

    memoryFileManager files;
    std::vector<pixelFontGlyph> glyphs;
    fontAtlas atlas;
    elUIManager* ui = nullptr;
    std::vector<elSSP<elUIItem>> items;
};

// Each channel may differ by up to 6, so an expected 128 accepts 122 to 134.
void expectColour(uint32_t p, int r, int g, int b, const char* what) {
    EXPECT_NEAR(int((p >> 16) & 0xFF), r, 6) << what << " " << std::hex << p;
    EXPECT_NEAR(int((p >> 8) & 0xFF), g, 6) << what << " " << std::hex << p;
    EXPECT_NEAR(int(p & 0xFF), b, 6) << what << " " << std::hex << p;
}

}  // namespace

TEST_F(UIPixels, TextLightsPixelsOnlyInsideItsGlyphBoxes) {
    elSSP<elUIFont> f = font();
    // Box widths below scale the child sizes, which are fractions of the texture, by textureWidth,
    // so it must equal the atlas width in pixels.
    ASSERT_EQ(f->textureWidth, float(atlas.width));
    elSSP<elUIItemText> text(new elUIItemText("Ag", 20, 30, f, kTextAlignLeft, kTextVAlignTop, 0, false, -1, false,
                                              nullptr));
    show(text);
    draw();
    if (HasFatalFailure()) return;
    // The glyph boxes as the chain places them.
    struct Box {
        float x0, y0, x1, y1;
        size_t lit = 0;
    };
    std::vector<Box> boxes;
    // Children's offsets accumulate from one to the next; a child with alternativeOrigin starts
    // again from zero.
    float px = 0, py = 0;
    const elVisual2d& group = *text->glyphGroup;
    for (const elVisual2d::child* c = group.children.get(); c; c = c->next.get()) {
        // For example, a first child with x = 2 gives px = 2, and a second with x = 10 and no
        // alternative origin gives px = 12.
        px = (c->alternativeOrigin ? 0.0f : px) + c->x;
        py = (c->alternativeOrigin ? 0.0f : py) + c->y;
        const float x0 = group.position.x + px, y0 = group.position.y + py;
        // A child's width and height are texture fractions, scaled back to pixels by the texture
        // size.
        boxes.push_back({x0, y0, x0 + c->width * f->textureWidth, y0 + c->height * f->textureHeight});
    }
    // There is one child per glyph, so "Ag" gives two boxes.
    ASSERT_EQ(boxes.size(), 2u);
    size_t outside = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            if (at(x, y) == (kClear & 0xFFFFFFu)) continue;
            bool inside = false;
            for (Box& b : boxes)
                if (x + 1.0f > b.x0 && x < b.x1 + 1.0f && y + 1.0f > b.y0 && y < b.y1 + 1.0f) {
                    inside = true;
                    ++b.lit;
                }
            // A pixel inside two overlapping boxes is credited to both, and is counted as outside
            // only if no box holds it.
            outside += inside ? 0 : 1;
        }
    EXPECT_EQ(outside, 0u);
    // More than 20 lit pixels per box means neither glyph drew empty.
    EXPECT_GT(boxes[0].lit, 20u) << "A";
    EXPECT_GT(boxes[1].lit, 20u) << "g";
    // The descender of the g reaches below the A's baseline.
    EXPECT_GT(boxes[1].y1, boxes[0].y1);
}

TEST_F(UIPixels, SpriteItemShowsTheCellOfItsSelectState) {
    elUISpriteDef cells;
    // A grid of four columns by one row; the checks below expect cell 0 for normal, cell 1 for
    // focused and the yellow cell 3 for disabled.
    cells.setFromGrid("ui/cells", "cells", 4, 1, 32, 32, 0, 1, 2, 3);
    elSSP<elUIItem> sprite = ui->createSpriteFromEntry(elVec2(40, 40), &cells, 0, 7);
    sprite->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
    show(sprite);
    draw();
    if (HasFatalFailure()) return;
    // Pixel 48 is 8 pixels into a sprite placed at 40, so it falls inside the first cell.
    expectColour(at(48, 48), 255, 0, 0, "normal");
    EXPECT_EQ(at(20, 20), kClear & 0xFFFFFFu);
    // At 20 pixels into the sprite, this pixel lies past a 16-pixel cell.
    EXPECT_EQ(at(60, 48), kClear & 0xFFFFFFu);  // a 16-pixel cell drawn at its own size

    sprite->setSelectState(kSelectFocused);
    draw();
    if (HasFatalFailure()) return;
    expectColour(at(48, 48), 0, 255, 0, "focused");

    sprite->setDisabledColour(elColour(0.5f, 0.5f, 0.5f, 1.0f));
    sprite->setDisabled(true);
    draw();
    if (HasFatalFailure()) return;
    // The yellow cell (255, 255, 0) times the 0.5 grey gives about 128, 128, 0. Disabled wins over
    // the focused state set above.
    expectColour(at(48, 48), 128, 128, 0, "disabled");
}

TEST_F(UIPixels, AHiddenItemShowsNothing) {
    elUISpriteDef cells;
    cells.setFromGrid("ui/cells", "cells", 4, 1, 32, 32, 0, 1, 2, 3);
    elSSP<elUIItem> sprite = ui->createSpriteFromEntry(elVec2(40, 40), &cells, 0, 7);
    elSSP<elUIItemText> text(new elUIItemText("Ag", 20, 90, font(), 0, 0, 0, false, -1, false, nullptr));
    // The text is a child of the sprite, so it is drawn with it and hidden with it.
    sprite->addChild(elSSP<elUIItem>(text));
    show(sprite);
    draw();
    if (HasFatalFailure()) return;
    // Over 100 lit pixels shows that the cell and the text drew before hiding.
    EXPECT_GT(lit(), 100u);
    sprite->setVisible(false);
    draw();
    if (HasFatalFailure()) return;
    // Hiding only the parent also leaves its text child unlit.
    EXPECT_EQ(lit(), 0u);
}

// Focus moved by a pad: two colour-coded sprite items on a screen in the "ui"
// view; a down press on an SDL virtual pad, read by the real input devices,
// moves the focus, and the read-back shows the first item's normal cell and the
// second's focused cell.
TEST_F(UIPixels, APadDownPressMovesTheFocusOnScreen) {
    // Pad input must be initialised and enabled before the virtual device is attached.
    ASSERT_TRUE(hostpad::initialise());
    hostpad::enable(true);
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // Described as a game controller with every axis and button, so its d-pad buttons use the
    // controller button numbering.
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    // The instance id is kept because the device index is looked up again when the pad is detached
    // at the end.
    const SDL_JoystickID joystickId = SDL_JoystickInstanceID(joystick);

    {
        // This scope ends the input manager and the screen before the joystick is closed and
        // detached.
        wsInputManager input;
        input.createDevices();
        input.activate();
        input.setActiveDevices(0x1);

        elUISpriteDef cells;
        cells.setFromGrid("ui/cells", "cells", 4, 1, 32, 32, 0, 1, 2, 3);
        elUIScreen screen(ui->getUIView(), 0);
        // Ids 1 and 2, the second 50 pixels below the first.
        elSSP<elUIItem> first = ui->createSpriteFromEntry(elVec2(20, 20), &cells, 0, 1);
        elSSP<elUIItem> second = ui->createSpriteFromEntry(elVec2(20, 70), &cells, 0, 2);
        for (elSSP<elUIItem>* item : {&first, &second}) {
            (*item)->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
            (*item)->setNativeResolution(true);
            screen.addItem(*item);
        }
        // One update after selecting settles the state before the press.
        screen.selectItemById(1);
        input.update(0.016f);
        screen.update(0.016f);
        EXPECT_EQ(screen.getSelectedItemId(), 1);
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
        // Each frame, SDL_JoystickUpdate moves the virtual button into the joystick state, then
        // input and the screen read it; two frames are run before the focus is checked.
        for (int frame = 0; frame < 2; ++frame) {
            SDL_JoystickUpdate();
            input.update(0.016f);
            screen.update(0.016f);
        }
        EXPECT_EQ(screen.getSelectedItemId(), 2);
        // The button is released before the frame is drawn.
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0);
        draw();
        if (!HasFatalFailure()) {
            // 28 = 20 + 8, which is inside each item's 16-pixel cell.
            expectColour(at(28, 28), 255, 0, 0, "first, normal");
            expectColour(at(28, 78), 0, 255, 0, "second, focused");
        }
        // Items are removed and the view detached before the screen goes out of scope.
        screen.removeAllItems();
        screen.detachView();
    }
    SDL_JoystickClose(joystick);
    // Finds the device whose instance id matches the one saved at attach time, then detaches it.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == joystickId) SDL_JoystickDetachVirtual(i);
}
