#pragma once
// gaHUDItem: the base of every element of a player's HUD. It keeps the item's
// owner and id, its show/hide state machine with a delayed, eased move between
// a shown and a hidden pose, its fade value and a three-stage pop animation of
// a 3D visual group.
#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"

class gaHUD;

class gaHUDItem : public elSSPBase {
public:
    enum State : int32_t { Showing = 0, Hiding = 1, Flashing = 2, Shown = 3, Hidden = 4, FlashDone = 5 };

    gaHUDItem(int32_t playerIndex, gaHUD* hud, int32_t id);
    virtual ~gaHUDItem() = default;

    virtual void create() = 0;
    virtual void destroy() = 0;
    virtual void reset() = 0;
    virtual void update() = 0;
    virtual void postUpdate() {}
    virtual void updateTransition();
    virtual void updatePopEffect(elSSP<elVisual2d::group> group);
    // Standard body: active := on, then setVisible (on).
    virtual void setActive(bool on);
    virtual void setVisible(bool on) = 0;
    // Standard body: a hide deactivates at once, a show starts type 0.
    virtual void show(bool hide, float duration, float delay, bool pauseReason);
    virtual void applyAlpha(float value) {}
    virtual void layout() = 0;
    virtual void onEvent(int32_t event, bool flag) {}
    virtual void startTransition(int32_t type, float delay);
    virtual void finishTransition();
    virtual bool tickDelay();

    // Gives the item a new pop group (identity transform, a camera of its
    // own), dropping the one it had.
    void createPopGroup(elSSP<elVisual2d::group>& group);

    // The step times the transition and pop effect advance by (real and game
    // time of the sub-step); the HUD fills them from the frame clock.
    float realStep() const;
    float gameStep() const;

    uint8_t created = 0;
    uint8_t active = 0;
    uint8_t visible = 0;
    int32_t playerIndex;
    int32_t id;
    int32_t state = Hidden;
    gaHUD* hud;
    elVec2 shownPos{0, 0};
    elVec2 hiddenPos{0, 0};
    elVec2 currentPos{0, 0};
    float delay = 0.0f;
    float duration = 0.0f;
    float elapsed = 0.0f;
    float shownAlpha = 1.0f;
    float hiddenAlpha = 1.0f;
    float alpha = 1.0f;
    int32_t fadeLinked = 0;
    int32_t popStage = -1;
    float popTime = 0.0f;
    float popScaleFrom = 1.0f;
    float popScaleTo = 1.0f;
    float popSpinX = 0.0f;
    float popSpinY = 0.0f;
};
