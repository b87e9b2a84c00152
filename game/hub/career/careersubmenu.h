// gaCareerSubMenu: the base of the career department's two pages (the
// achievements list and the statistics). The department builds both when it
// builds its own items, opens one after its camera transition, forwards
// confirm and back while it is open, and takes control back once the page
// has faded out.
#pragma once

#include <cstdint>

#include "game/ui/visualcontroller.h"

class gaCareerDept;

class gaCareerSubMenu {
public:
    // The page's own life while it is open.
    enum State : int32_t { kOpen = 0, kEntering = 1, kLeaving = 2, kClosing = 3 };
    // Seconds between two list steps while a direction is held.
    static constexpr float kRepeatSeconds = 0.15f;
    static constexpr float kStickThreshold = 0.5f;
    // Input bits of player 0's device.
    static constexpr uint32_t kButtonUp = 0x40;
    static constexpr uint32_t kButtonDown = 0x80;
    // The swipes that move the list: a downward swipe moves it up, an upward one down.
    static constexpr int32_t kSwipeForUp = 4;
    static constexpr int32_t kSwipeForDown = 0;

    gaCareerSubMenu(int32_t optionIndex, gaCareerDept* department)
        : optionIndex(optionIndex), department(department) {}
    virtual ~gaCareerSubMenu() = default;
    gaCareerSubMenu(const gaCareerSubMenu&) = delete;
    gaCareerSubMenu& operator=(const gaCareerSubMenu&) = delete;

    virtual void loadResources() = 0;
    virtual void createUi() = 0;
    virtual void enter() = 0;
    virtual void update() = 0;
    virtual void stopTweens() = 0;
    virtual void destroyUi() = 0;
    virtual void unloadResources() = 0;
    virtual void onSelect() = 0;
    virtual void close() = 0;
    virtual bool hasNews() const = 0;

    int32_t optionIndex;
    gaCareerDept* department;  // not owned
    int32_t state = kOpen;
    gaVisualController controller;

    // Player 0's list direction this frame: up from the stick, the held or newly
    // pressed pad bit (as asked) or a downward swipe; down the same way. Up wins.
    struct Direction {
        bool up = false;
        bool down = false;
    };
    static Direction readDirection(bool padNewlyPressed);

protected:
    // What every page does on enter: the entering state, the department's
    // prompt texts and a cleared pointer record.
    void enterCommon();
};
