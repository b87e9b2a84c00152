#pragma once
// gaHUDItemLocator: marks places in the world on a player's screen. Every
// target gets a marker at its projected point, clamped to the screen's edges,
// a trailing ring, a type icon and a label. A marker brightens and grows while
// the camera looks straight at its target (when the target is hidden behind
// geometry or 45..300 units away), stays dim while on screen and not looked
// at, and fades with the height difference between camera and target.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/ui/uiitemtext.h"
#include "game/hud/huditem.h"

class gaView;

class gaHUDItemLocator : public gaHUDItem {
public:
    // Squared camera distances: nearer is checked for sight, farther is hidden.
    static constexpr float kNearBand = 2025.0f;
    static constexpr float kFarBand = 90000.0f;
    static constexpr float kDesignSheet = 1024.0f;
    // The icon frame of target type 5: such a target's icon is never shown.
    static constexpr int32_t kHiddenIconFrame = 5;

    struct Target {
        elSSP<elVisual2d> marker[2];
        elSSP<elVisual2d> ring[2];
        elSSP<elVisual2d> icon[2];
        elSSP<elUIItemText> label;
        // A copy: the caller's text need not outlive the call.
        std::string labelKey;
        elVec3 position{0, 0, 0};
        int32_t iconFrame = 0;
        float fade = 0.0f;
        float heightFade = 1.0f;
        float extraFade = 1.0f;
        bool wanted = false;
        bool isFocused = false;
        float facing = 0.0f;
    };

    gaHUDItemLocator(gaHUD* hud, int32_t playerIndex);
    ~gaHUDItemLocator() override;

    // The last constructed locator still alive; null when none.
    static gaHUDItemLocator* current() { return s_current; }
    // Appends a target to the current locator (nothing without one).
    static void addTarget(const elVec3& position, const char* labelKey, int32_t type);
    // Icon frame of a target type: 0..3 -> 1..4, 5 -> 5, any other -> 0.
    static int32_t iconFrameOf(int32_t type);

    void create() override;
    void destroy() override;
    void reset() override;
    void update() override;
    void setVisible(bool on) override;
    void show(bool hide, float duration, float delay, bool pauseReason) override;
    void applyAlpha(float value) override;
    void layout() override;

    // The focused target; null when none.
    const Target* focusedTarget() const {
        return focused >= 0 && focused < int32_t(targets.size()) ? &targets[size_t(focused)] : nullptr;
    }

    elVec2 labelOffset{0, 0};
    elVec2 iconAnchor{0, 0};
    elVec2 layoutPos{0, 0};
    elVec2 sheetScale{0, 0};
    elVec2 sheetSize{0, 0};
    elTextureResource sheet;
    std::vector<Target> targets;
    std::vector<elCollisionHit> hits;
    elVec4 tint{1, 1, 1, 1};
    // An index, not a pointer: the target list grows.
    int32_t focused = -1;

private:
    static inline gaHUDItemLocator* s_current = nullptr;

    void buildVisuals(Target& t, gaView* view);
    void releaseVisuals(Target& t, gaView* view);
    void refreshShown(Target& t);
    void applyTargetAlpha(Target& t);
    void place(Target& t, float x, float y, const elVec2& screen);
    // The move that brings a target's label and icon whole onto the screen.
    elVec2 keepOnScreen(const Target& t, elVec2 labelAt, elVec2 iconAt, elVec2 screen) const;
    void measureSheet();
    void unfocus(int32_t index);
};
