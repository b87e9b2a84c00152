// What the state machine needs of the pop-up that freezes the game while a
// watched pad is gone: built and released with each level, updated after the
// current state every sub-step, and whether it is up. The pop-up itself lives
// with the menus; the start-up installs its maker.
#pragma once

class gaControllerPopup {
public:
    virtual ~gaControllerPopup() = default;
    virtual void createUI() = 0;
    virtual void destroyUI() = 0;
    virtual void update() = 0;
    virtual bool isShowing() const = 0;

    // Makes the game's pop-up; the state machine calls it once when it is made.
    static inline gaControllerPopup* (*make)() = nullptr;
};
