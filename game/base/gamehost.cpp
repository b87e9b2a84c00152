/*
 * Forwards the game's requests to the engine singletons: graphics, UI, input, strings, system and
 * screen fade. Each call looks up its singleton and does nothing, or returns a fallback, when that
 * singleton is missing. current() hands out the installed host or a built-in default, and install
 * swaps it.
 */
#include "game/base/gamehost.h"

#include <cmath>

#include "engine/graphics/graphicsdevice.h"
#include "engine/core/system.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicepc.h"
#include "engine/input/inputmanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uimanager.h"

namespace {
// Used whenever no host is installed, so current() always has an object to return.
gaGameHost g_defaultHost;
gaGameHost* g_host = nullptr;
}  // namespace

float gaGameHost::frameSeconds() {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    // Without a graphics device the frame time is 1/60.
    return graphics ? graphics->getFrameSeconds() : 1.0f / 60.0f;
}

void gaGameHost::screenSize(float& width, float& height) {
    // The device's size in whole pixels; the fixed UI mode until it reports one.
    width = 1280.0f;
    height = 720.0f;
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    if (!graphics) return;
    const elVec2 size = graphics->getScreenSize(false);
    // Sizes below 1 pixel, sizes of 65536 or more, and NaN fail this test, since any comparison
    // with NaN is false, so the defaults stay. For example, 1279.6 by 719.9 becomes 1279 by 719.
    if (!(size.x >= 1.0f && size.y >= 1.0f && size.x < 65536.0f && size.y < 65536.0f)) return;
    width = std::trunc(size.x);
    height = std::trunc(size.y);
}

void gaGameHost::setClearColour(int32_t view, const elColour& colour) {
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->setClearColour(colour, view);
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

void gaGameHost::setStringGroupMask(uint32_t mask, bool keep) {
    if (elStringManager* strings = elStringManager::instance()) strings->loadTokens(mask, keep ? 1 : 0);
}

void gaGameHost::loadStringGroups(uint32_t mask, int32_t language) {
    if (elStringManager* strings = elStringManager::instance()) strings->loadGroups(mask, language);
}

void gaGameHost::unloadStringGroups(uint32_t mask) {
    if (elStringManager* strings = elStringManager::instance()) strings->unloadGroups(mask);
}

void gaGameHost::setPlatformSuffix(const char* suffix) {
    if (elStringManager* strings = elStringManager::instance())
        copyStringTruncated(strings->variantSuffix, suffix, sizeof(strings->variantSuffix));
}

bool gaGameHost::platformFlag(int32_t which) {
    elSystem* system = elSystem::instance();
    elSystemPC* pc = system ? system->getPC() : nullptr;
    if (!pc) return false;
    // Flag 0 and flag 1 read the PC system's language preferences; any other value, or a missing
    // PC system, gives false.
    return which == 0 ? pc->prefersBritishEnglish() : which == 1 ? pc->prefersLatinAmericanText() : false;
}

void gaGameHost::snapFadeToBlack(int32_t view, int32_t channel) {
    if (elScreenFade* fade = elScreenFade::instance()) fade->snapToBlack(view, channel);
}

void gaGameHost::startFade(int32_t view, float target, float seconds) {
    if (elScreenFade* fade = elScreenFade::instance()) fade->startFade(view, target, seconds, 1);
}

bool gaGameHost::isFading() {
    elScreenFade* fade = elScreenFade::instance();
    // With no fade object, nothing counts as fading.
    return fade && fade->isFading();
}

void gaGameHost::bindMenuKey(uint32_t buttonBit, int32_t key) {
    elInputManager* input = elInputManager::instance();
    // Only input device 0 is bound, and only when it offers PC input.
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    if (elInputDevicePC* pc = device ? device->getPCInput() : nullptr) pc->setKeyBinding(buttonBit, key);
}

gaGameHost& gaGameHost::current() { return g_host ? *g_host : g_defaultHost; }

gaGameHost* gaGameHost::install(gaGameHost* host) {
    // The old host is returned as the default one when none was installed. Installing null makes
    // current() fall back to the default.
    gaGameHost* old = g_host ? g_host : &g_defaultHost;
    g_host = host;
    return old;
}
