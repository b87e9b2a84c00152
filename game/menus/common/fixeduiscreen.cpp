/*
 * Switches the PC graphics device's fixed UI size on and later puts back the setting found. The
 * begun flag makes an extra begin or an unmatched end do nothing. drawnSize wraps a UI size query
 * in a temporary begin and end.
 */
#include "game/menus/common/fixeduiscreen.h"

#include "engine/graphics/graphicsdevice.h"
#include "engine/graphics/graphicsdevicepc.h"
#include "engine/ui/uimanager.h"

namespace {

elGraphicsDevicePC* pcDevice() {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    return graphics ? graphics->getPCInterface() : nullptr;
}

}  // namespace

void gaFixedUiScreen::begin() {
    if (begun) return;
    elGraphicsDevicePC* pc = pcDevice();
    if (!pc) return;
    previous = pc->isFixedScreenMode();
    pc->setFixedUiSize(true);
    begun = true;
}

void gaFixedUiScreen::end() {
    if (!begun) return;
    // The flag is cleared first, so the object can begin again even when the device has gone.
    begun = false;
    if (elGraphicsDevicePC* pc = pcDevice()) pc->setFixedUiSize(previous);
}

elVec2 gaFixedUiScreen::drawnSize() {
    gaFixedUiScreen fixed;
    fixed.begin();
    const elVec2 size = getUIScreenSize(false);
    fixed.end();
    return size;
}
