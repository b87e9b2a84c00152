/*
 * Provides the default game host, which takes frame time from the graphics device and forwards UI
 * and input work to their managers, plus a slot to swap in another host.
 */
#include "game/flow/gamehost.h"

#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uimanager.h"

namespace {
gaGameHost g_defaultHost;
gaGameHost* g_host = nullptr;
}  // namespace

float gaGameHost::frameSeconds() {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    // With no graphics device, a frame counts as a sixtieth of a second.
    return graphics ? graphics->getFrameSeconds() : 1.0f / 60.0f;
}

void gaGameHost::screenSize(float& width, float& height) {
    // The fixed UI mode until the device reports the window's client size.
    width = 1280.0f;
    height = 720.0f;
}

void gaGameHost::updateUI() {
    if (elUIManager* ui = elUIManager::instance()) ui->updateCursors();
}

void gaGameHost::releaseUIViewport() {
    if (elUIManager* ui = elUIManager::instance()) ui->releaseViewport();
}

void gaGameHost::attachUICursors() {
    if (elUIManager* ui = elUIManager::instance()) ui->createViewport(false);
}

void gaGameHost::updateInput() {
    if (elInputManager* input = elInputManager::instance()) input->update();
}

gaGameHost& gaGameHost::current() { return g_host ? *g_host : g_defaultHost; }

gaGameHost* gaGameHost::install(gaGameHost* host) {
    // Returns the host that was current (the default when none was installed), so a caller can put
    // it back; installing null restores the default.
    gaGameHost* old = g_host ? g_host : &g_defaultHost;
    g_host = host;
    return old;
}
