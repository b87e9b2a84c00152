/*
 * Implements the default results host, in which each virtual method asks a game or engine
 * singleton and falls back to zero, false, empty or a fixed size when that singleton or its data
 * is missing. The singletons are the race level, the game's view 0, the effects manager, the input
 * manager, the UI manager, the layout manager, the graphics device and the key-prompt helpers.
 * current() picks the installed host or a static default, and install() swaps the pointer.
 * setViewDimming and setScreenEffects record their values in the host's fields before passing them
 * on.
 */
#include "game/results/resultshost.h"

#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/viewport.h"
#include "game/effects/fxmanager.h"
#include "game/base/game.h"
#include "game/race/racelevel.h"
#include "game/results/resultvalues.h"
#include "game/ui/keyprompts.h"
#include "game/ui/layoutmanager.h"

#include <cstring>

namespace {
// Answers whenever no host is installed, including after install(nullptr).
gaResultsHost g_default;
// Only a pointer is stored, so an installed host must outlive its installation.
gaResultsHost* g_host = nullptr;
}  // namespace

void gaResultsHost::fadeView(int32_t view, float level, float seconds) {
    gaRaceLevel::current().fadeView(view, level, seconds);
}

void gaResultsHost::setViewDimming(float value, bool on) {
    // The fields are set before the view lookup, so they hold the request even when no engine view
    // exists.
    dimming = value;
    dimmingOn = on;
    gaGame* game = gaGame::instance();
    elSSP<gaView> view = game ? game->getView(0) : elSSP<gaView>();
    elViewport* engineView = view ? view->engineView() : nullptr;
    if (!engineView) return;
    engineView->fadeEnabled = on ? 1 : 0;
    // Switching off also zeroes the value, so a later enable without a new value starts clear.
    engineView->fadeValue = on ? value : 0.0f;
}

void gaResultsHost::setScreenEffects(bool on) {
    screenEffects = on;
    if (gaFxManager* fx = gaFxManager::instance()) fx->setScreenEffectsEnabled(on);
}

void gaResultsHost::updateCameras() { gaRaceLevel::current().run(gaRaceStep::updateCameras); }

bool gaResultsHost::isFading() { return gaRaceLevel::current().isFading(); }

uint32_t gaResultsHost::pressedButtons() {
    // Only device 0 is read; a missing manager or device reports no buttons.
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    return device ? device->getPressedButtons() : 0u;
}

float gaResultsHost::measureText(const char* text, int32_t font) {
    elUIManager* ui = elUIManager::instance();
    if (elSSP<elUIFont> f = ui ? ui->getFont(font) : elSSP<elUIFont>()) return f->measureText(text);
    // Without the font every character is taken as 12 units wide.
    return text ? 12.0f * float(std::strlen(text)) : 0.0f;
}

void gaResultsHost::addSheetVisual(elVisual2d* visual) {
    elUIManager* ui = elUIManager::instance();
    // Without a UI view the visual is silently left out of the sheet.
    if (visual && ui && ui->getUIView()) ui->getUIView()->addVisual(visual);
}

void gaResultsHost::removeSheetVisual(elVisual2d* visual) {
    elUIManager* ui = elUIManager::instance();
    if (visual && ui && ui->getUIView()) ui->getUIView()->removeVisual(visual);
}

bool gaResultsHost::elementPosition(const char* element, float& x, float& y) {
    x = y = 0.0f;
    gaLayoutManager* layouts = gaLayoutManager::instance();
    elMatrix43 m;
    if (!layouts || !layouts->getElementPosition(element, m)) return false;
    // Row 3 of the layout matrix is its translation, the element's place.
    x = m.row[3].x;
    y = m.row[3].y;
    return true;
}

void gaResultsHost::elementStep(const char* element, float& x, float& y) {
    x = y = 0.0f;
    gaLayoutManager* layouts = gaLayoutManager::instance();
    elMatrix43 matrix;
    elVec3 dims, rotation, step;
    elVec2 from, to, cell;
    int32_t origin = 0;
    // Only the step vector is used; the other sprite layout outputs are discarded.
    if (!layouts || !layouts->getSpriteLayout(element, nullptr, nullptr, matrix, dims, rotation, from, to, cell, origin, step))
        return;
    x = step.x;
    y = step.y;
}

void gaResultsHost::uiScreenSize(float& w, float& h) {
    const elVec2 size = getUIScreenSize(false);
    // Without a display the sheet keeps its design screen.
    w = size.x > 0.0f ? size.x : 1280.0f;
    h = size.y > 0.0f ? size.y : 720.0f;
}

float gaResultsHost::sheetCutupSize(const char* set, const char* texture) {
    float w = 0.0f, h = 0.0f;
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    // Only the width is returned; a missing texture or a zero width gives 1024.
    if (gd && set && texture && gd->findTexture(elTextureResource(set), texture, w, h) && w > 0.0f) return w;
    return 1024.0f;
}

void gaResultsHost::sheetCutout(const char* element, const char* set, const char* texture, float& u0, float& v0,
                                float& u1, float& v1) {
    u0 = v0 = u1 = v1 = 0.0f;
    gaLayoutManager* layouts = gaLayoutManager::instance();
    if (!layouts) return;
    elMatrix43 matrix;
    elVec3 dims, rotation, step;
    elVec2 from, to, cell;
    int32_t origin = 0;
    // Unlike elementStep, the set and texture are passed, so the layout can give that texture's
    // cut-out.
    if (!layouts->getSpriteLayout(element, set, texture, matrix, dims, rotation, from, to, cell, origin, step)) return;
    u0 = from.x;
    v0 = from.y;
    u1 = to.x;
    v1 = to.y;
}

bool gaResultsHost::isKeyboardPromptMode() { return ::isKeyboardPromptMode(); }

std::string gaResultsHost::formatKeyPrompt(const char* key, uint32_t button) {
    // The key is first turned into its results text, then the bound button is added to that label.
    const std::string label = resultsText(key);
    return ::formatKeyPrompt(label.c_str(), button);
}

// A null label makes the prompt formatter return the key name alone.
std::string gaResultsHost::keyName(uint32_t button) { return ::formatKeyPrompt(nullptr, button); }

gaResultsHost& gaResultsHost::current() { return g_host ? *g_host : g_default; }

gaResultsHost* gaResultsHost::install(gaResultsHost* host) {
    gaResultsHost* previous = g_host;
    g_host = host;
    return previous;
}
