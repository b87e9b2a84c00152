// The 2-D renderer draws every sprite and text in a 1280 x 720 screen spread
// over the window. A menu state whose layout reads the UI screen size switches
// the device's fixed UI size on while it shows, so that its positions are in
// that same screen on a window of any shape (a 1280 x 1024 window would
// otherwise put a line at 0.9 H below the bottom edge). Leaving puts back the
// setting found on entry, so a pop-up over another screen leaves it as it was.
#pragma once

#include "engine/core/math/vec.h"

class gaFixedUiScreen {
public:
    // Switches the fixed UI size on, remembering the setting found; nothing
    // when already begun or when there is no PC device.
    void begin();
    // Puts back the remembered setting; nothing when not begun.
    void end();
    // The UI screen size with the fixed UI size on, for a layout made once and
    // kept; the setting is left as found.
    static elVec2 drawnSize();

private:
    bool begun = false;
    bool previous = false;
};
