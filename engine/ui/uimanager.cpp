/*
 * Runs the single UI manager: init reads the fonts from a script, keeps the caller's sprite table,
 * creates the "ui" view and resets the UI scale. Sprite items are made from table rows with the
 * manager's sounds, and the per-player cursor visuals are moved in and out of the view whenever it
 * is rebuilt or released. cursorMask records which cursors should show; updateCursors applies it.
 * The free functions give the UI screen size and the safe area used for layout.
 */
#include "engine/ui/uimanager.h"

#include <cstdio>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/graphics/graphicsdevicepc.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uispritedef.h"
#include "engine/visual/viewports/viewport.h"

namespace {

constexpr float kFixedWidth = 1280.0f;
constexpr float kFixedHeight = 720.0f;
constexpr float kSafeMargin = 0.075f;

bool fixedScreenMode() {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    elGraphicsDevicePC* pc = device ? device->getPCInterface() : nullptr;
    return pc && pc->isFixedScreenMode();
}

elVec2 backBufferSize() {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    return device ? device->getScreenSize(false) : elVec2(0.0f, 0.0f);
}

}  // namespace

elUIManager* elUIManager::createInstance() {
    if (!s_instance) s_instance = new elUIManager();
    return s_instance;
}

void elUIManager::destroyInstance() {
    // Deleting the instance releases the view and the fonts through the destructor.
    delete s_instance;
    s_instance = nullptr;
}

elUIManager::~elUIManager() {
    releaseViewport();
    for (elSSP<elUIFont>& f : fonts) f.reset();
}

void elUIManager::readFonts(elScriptContext& context, const char* scriptName) {
    for (int32_t i = 0; i < kFontCount; ++i) {
        // Each font reads the global table named for its slot; a reported problem is printed, yet
        // the font is still built from whatever the table returned.
        const elUIFontConfig config = readUIFontTable(context.getGlobal(kUIFontNames[i]));
        if (!config.problem.empty())
            std::fprintf(stderr, "\"%s\" font %s: %s\n", scriptName ? scriptName : "", kUIFontNames[i],
                         config.problem.c_str());
        fonts[i] = new elUIFont(elTextureResource(config.resource.c_str()), elTextureResource(config.texture.c_str()),
                                config.rows, config.colour, i);
    }
}

void elUIManager::init(const elResource& script, elUISpriteDef* rows) {
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(script);
    fontCount = kFontCount;
    if (context) readFonts(*context, script.c_str());
    spriteEntries = rows;
    // Without rows, the count is 0 and createSprite builds items without a definition.
    spriteEntryCount = rows ? kSpriteEntryCount : 0;
    if (rows) {
        const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        // Row 0 becomes a definition with no names, zero size and full 0..1 texture corners, used
        // as the fallback row.
        rows[0].setFromCorners("", "", 0.0f, 0.0f, whole, whole, whole, whole);
    }
    for (auto& offset : cursorOffsets) offset[0] = offset[1] = 0.0f;
    cursorMask = 0;
    // Cursor state is reset before the view is created, and the UI scale is reset to 1 after it.
    createViewport(false);
    elUIScale::x = elUIScale::y = 1.0f;
    context.reset();
}

elSSP<elUIFont> elUIManager::getFont(int32_t index) const {
    if (index < 0 || index >= kFontCount) return elSSP<elUIFont>();
    return fonts[index];
}

elSSP<elUIItem> elUIManager::createSprite(const elVec2& position, int32_t row, int32_t anchor, int32_t id) {
    // A row outside the table (negative ones included) takes row 0.
    const elUISpriteDef* def = nullptr;
    if (spriteEntries) def = &spriteEntries[row >= 0 && row < spriteEntryCount ? row : 0];
    return createSpriteFromEntry(position, def, anchor, id);
}

elSSP<elUIItem> elUIManager::createSpriteFromEntry(const elVec2& position, const elUISpriteDef* def, int32_t anchor,
                                                   int32_t id) {
    // A null definition gives a zero-sized item.
    const float w = def ? def->width : 0.0f, h = def ? def->height : 0.0f;
    elSSP<elUIItem> item(new elUIItem(id, kUIItemPlain, position.x, position.y, w, h));
    item->setConfirmSound(confirmSound);
    item->setCycleSound(cycleSound);
    item->setAnchor(anchor);
    // Sprite items are neither focusable nor selectable.
    item->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
    item->addSprite(def);
    return item;
}

void elUIManager::createViewport(bool option) {
    // Releasing first takes the cursors out of any old view before they are added to the new one.
    releaseViewport();
    uiView = new elViewport("ui", kUIViewPriority, kUIViewCapacity, 0, 0);
    uiView->camera = new elCamera();
    uiView->flags = kUIViewFlags;
    uiView->viewFlags[2] = option ? 1 : 0;
    for (elSSP<elVisual2d>& cursor : cursors)
        if (cursor) uiView->addVisual(cursor.get());
}

void elUIManager::releaseViewport() {
    if (!uiView) return;
    for (elSSP<elVisual2d>& cursor : cursors)
        if (cursor) uiView->removeVisual(cursor.get());
    uiView.reset();
}

void elUIManager::updateCursors() {
    for (int32_t p = 0; p < kPlayerCount; ++p) {
        if (!cursors[p]) continue;
        // Bit p of cursorMask decides whether player p's cursor is shown.
        const bool on = (cursorMask & (1u << p)) != 0;
        cursors[p]->shown = on ? 1 : 0;
        cursors[p]->setVisible(on);
    }
}

void elUIManager::setCursorVisible(int32_t player, bool on, float alpha) {
    if (player < 0 || player >= kPlayerCount || !cursors[player]) return;
    // Only the mask changes here; the cursor shows or hides at the next updateCursors, while the
    // alpha applies at once.
    cursorMask = on ? cursorMask | (1u << player) : cursorMask & ~(1u << player);
    cursors[player]->setAlpha(alpha);
}

void elUIManager::releaseCursors() {
    for (int32_t p = 0; p < kPlayerCount; ++p) {
        if (!cursors[p]) continue;
        if (uiView) uiView->removeVisual(cursors[p].get());
        cursors[p].reset();
        cursorMask &= ~(1u << p);
    }
}

elVec2 getUIScreenSize(bool secondary) {
    if (secondary) return elVec2(0.0f, 0.0f);
    // Fixed mode ignores both the back buffer and the UI scale.
    if (fixedScreenMode()) return elVec2(kFixedWidth, kFixedHeight);
    const elVec2 size = backBufferSize();
    // For example, a 1920 x 1080 back buffer with a scale of 0.5 gives a 960 x 540 UI screen.
    return elVec2(size.x * elUIScale::x, size.y * elUIScale::y);
}

elVec2 getUISafeMargin() {
    // In fixed mode the margin is 96 x 54; outside it the unscaled back buffer is used, so 1920 x
    // 1080 gives 144 x 81 whatever the UI scale.
    const elVec2 size = fixedScreenMode() ? elVec2(kFixedWidth, kFixedHeight) : backBufferSize();
    return elVec2(kSafeMargin * size.x, kSafeMargin * size.y);
}

// Fixed mode gives 1184 x 666; with a 1920 x 1080 back buffer at scale 0.5 the result is 960 - 144
// by 540 - 81, that is 816 x 459.
elVec2 getUISafeCorner() { return getUIScreenSize(false) - getUISafeMargin(); }
