// gaCareerDept: the hub's career department, a 3D menu whose camera flies to
// a display model. The display shows a title and two options, the
// achievements list and the career statistics, each a page of its own; an
// option shows a new marker while its page has news. The menu runs its
// appearing and choosing transitions as numbered phases; input waits for
// them and for a short delay after every confirm or back.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/math/colour.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uiitemtext.h"
#include "engine/visual/visual2d.h"
#include "game/hub/3dmenu.h"
#include "game/hub/career/careersubmenu.h"
#include "game/ui/visualcontroller.h"

class gaCareerDept : public ga3DMenu {
public:
    static constexpr int32_t kOptions = 2;
    enum Option : int32_t { kAchievements = 0, kStatistics = 1 };
    enum MenuState : int32_t { kOptionList = 0, kAchievementsOpen = 1, kStatisticsOpen = 2 };
    enum Phase : int32_t {
        kIdle = 0, kAppearing = 1, kPanelShrinking = 2, kOptionsAppearing = 3, kOptionChosen = 4,
        kOptionFading = 5, kReturning = 6,
    };
    // Tween targets: the panel, the title, and the options (1 << (5 + id)).
    enum Target : uint32_t { kPanelTarget = 1, kTitleTarget = 2, kMarkerTarget = 128 };
    static constexpr uint32_t optionTarget(int32_t option) { return 1u << (5 + option); }
    // The sprite-table rows of the option plates and the new markers.
    static constexpr int32_t kOptionRow = 82;
    static constexpr int32_t kMarkerRow = 84;
    static constexpr int32_t kLayer = 500;
    static constexpr float kInputDelay = 0.35f;
    static constexpr float kOpenDelay = 0.75f;
    static constexpr float kGroupScale = 0.002f;
    static constexpr float kSmallScale = 0.001f;
    static constexpr float kPulseStep = 0.2f;

    static constexpr const char* kModel = "BE/3DMenus/Career/careerDeptMesh";
    static constexpr const char* kNodeModel = "BE/3DMenus/Career/nodes";
    static constexpr const char* kCameraPath = "BE/3DMenus/Career/camera";
    static constexpr const char* kDisplayNode = "career_display_node";
    static constexpr const char* kOptionKeys[kOptions] = {"achievementsOption", "statsOption"};
    static constexpr const char* kTitleKey = "careerDeptTitle";

    static const elColour kNormalColour;
    static const elColour kHighlightColour;

    gaCareerDept();
    ~gaCareerDept() override;

    // --- overrides of the 3D menu -------------------------------------------
    int32_t init(bool ownCamera) override;
    int32_t shutdown() override;
    void setVisible(bool visible) override;
    void setActive(bool active) override;
    void update() override;
    int32_t handleInput() override;
    void reset() override;
    void updateState() override;
    void build() override;
    void release() override;
    void layout() override;
    void attachToDisplay() override;
    void startCamera() override;
    int32_t getMenuId() const override { return kCareerDept; }
    void savePromptPositions() override;
    void createPrompts() override;
    void releasePrompts() override;

    // --- the department's own operations -------------------------------------
    void openOption(bool fromConfirm);
    void returnToOptions(int32_t option);
    void fadeTitleOut();
    void refreshNewMarkers(bool visible);
    void fadeOutForOption(int32_t option);
    // The group the pages hang their chrome on (add-ref'd).
    elSSP<elVisual2d::group> getDisplayGroup() const { return displayGroup; }
    // The hub's "first level": no page is open.
    bool isSubMenuOpen() const { return menuState != kOptionList; }
    gaCareerSubMenu* openSubMenu() const {
        return menuState == kOptionList ? nullptr : subMenus[menuState - 1].get();
    }

    std::unique_ptr<gaCareerSubMenu> subMenus[kOptions];
    int32_t menuState = kOptionList;
    int32_t phase = kIdle;
    float inputDelay = 0.0f;
    float openDelay = 0.0f;
    int32_t highlighted = -2;
    elVec2 markerPulse{0.85f, 0.85f};
    elVec2 markerPulseTarget{0.9f, 0.9f};
    elMatrix43 displayNode;
    elVec3 positionOffset;
    elSSP<elVisual2d::group> displayGroup;
    elSSP<elVisual2d> panel;
    elSSP<elUIItemText> title;
    elSSP<elUIItem> options[kOptions];
    elSSP<elUIItemText> optionTexts[kOptions];
    elSSP<elUIItem> newMarkers[kOptions];
    gaVisualController controller;
    // The option that appears next in phase 3.
    int32_t optionCounter = 0;
    // The option chosen last (for the phases that follow).
    int32_t chosenOption = 0;
    // The option selected when the list was last left (restored on activation).
    int32_t lastSelected = 0;
    // Prompt places (confirm sprite, confirm text, back sprite, back text).
    elVec2 promptPositions[4];
    // Panel and title places: the panel's start and end, the title's offsets.
    elVec2 panelStart, panelEnd, titleStartOffset, titleEndOffset;
    // Marker places relative to their option: normal and highlighted.
    elVec2 markerPosition, markerHighlightPosition;
    // The option's scale after layout.
    elVec2 optionScale{1.0f, 1.0f};

private:
    void layoutItems();
    void showOptions(bool visible);
};
