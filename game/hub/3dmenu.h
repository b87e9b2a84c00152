// ga3DMenu: the base of the menus that stand as models in the hub level (the
// event select, the archives, the career department) and of the vehicle
// select. A menu is seen through a splined camera that plays a path; its 2D
// items hang on nodes of its model or lie over the screen. The base owns the
// camera hook-up, the confirm and back prompts in the bottom corners, the
// bottom-screen sprite and a pending state change; the hub calls the virtual
// operations in a fixed order (init, build, layout, ..., release, shutdown).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "engine/ui/uispritedef.h"
#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "game/menus/common/buttonpromptbar.h"

class gaCameraSplined;


// A texture rectangle (left, top, right, bottom) in 0..1.
struct ga3DMenuRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 1.0f;
    float bottom = 1.0f;
};

class ga3DMenu {
public:
    // Item ids and the item group of the two base prompts.
    enum : int32_t { kConfirmId = 200, kBackId = 201, kPromptGroup = 500 };
    // What getMenuId answers.
    enum MenuId : int32_t { kVehicleSelect = 0, kEventSelect = 1, kArchives = 2, kCareerDept = 3 };
    // The prompts' anchors as fractions of the half screen, and the texts' gap.
    static constexpr float kPromptX = 0.85f;
    static constexpr float kPromptY = 0.75f;
    static constexpr float kPromptTextGap = 35.0f;
    static constexpr float kPromptSize = 32.0f;
    static constexpr int32_t kPromptFont = 6;
    static constexpr float kPromptTextWidth = 608.0f;
    // Input bits of player 0's device.
    static constexpr uint32_t kConfirmButton = 1;
    static constexpr uint32_t kBackButton = 2;
    // The splined camera of a camera controller.
    static constexpr int32_t kSplinedCameraId = 11;
    // The pending change's "no state".
    static constexpr int32_t kNoState = 51;

    ga3DMenu();
    virtual ~ga3DMenu();
    ga3DMenu(const ga3DMenu&) = delete;
    ga3DMenu& operator=(const ga3DMenu&) = delete;

    // --- the virtual operations, in their fixed order ---------------------
    virtual int32_t init(bool ownCamera);
    virtual int32_t shutdown();
    virtual void setVisible(bool visible);
    virtual void setActive(bool active);
    virtual void update();
    virtual int32_t handleInput() { return 0; }
    virtual void reset() {}
    virtual void updateState() {}
    virtual void build() {}
    virtual void release() {}
    virtual void prepareLayout() {}
    virtual void layout();
    virtual void attachToDisplay() {}
    virtual void mirrorPositions() {}
    virtual void startCamera() {}
    virtual int32_t getMenuId() const = 0;
    virtual void savePromptPositions();
    virtual void restorePromptPositions();
    virtual void setPromptTexts(const char* confirmKey, const char* backKey);
    virtual bool isBackBlocked() const { return false; }
    virtual void createPrompts();
    virtual void releasePrompts();
    virtual void createBottomScreen();
    virtual void releaseBottomScreen();

    // --- shared helpers ----------------------------------------------------
    bool isPromptPressed(int32_t id) const;
    void setConfirmPromptVisible(bool visible);
    void setBackPromptVisible(bool visible);
    void setPromptGroupVisible(gaButtonPromptBar& prompt, bool visible);
    // Unless absolute, turns a screen position into one relative to the centre.
    void placeVisualCentred(elVisual2d* visual, bool absolute) const;
    void placeItemCentred(elUIItem* item, bool absolute) const;
    // A rectangle of the archives' sheet in pixels against a reference size
    // (0, 0 for 1024 x 1024); (0, 0)-(1, 1) when the sheet is missing.
    static ga3DMenuRect getArchiveSheetRect(float x, float y, float w, float h, float refW, float refH);
    // The HUD cut-up's size over a reference size; (1, 1) when it is missing.
    static elVec2 getUICutupScale(float refW, float refH);
    // The prompt anchors for a UI screen of w x h.
    static elVec2 confirmAnchor(float w, float h);
    static elVec2 backAnchor(float w, float h);
    // Carries out the pending change once view 0 no longer fades; true when it ran.
    bool runPendingChange();

    // --- the pending state change ------------------------------------------
    uint8_t changeViaLoadSave = 1;
    int32_t changeLoaderMode = 3;
    int32_t changeTarget = kNoState;
    uint8_t changeUnloadPrevious = 0;
    uint8_t changeMakeCurrent = 0;
    int32_t changeAction = 5;
    uint8_t changeRequested = 0;

    elSSP<elVisual3d> rootVisual;
    struct Node {
        std::string name;
        elMatrix43 transform;
    };
    std::vector<Node> nodes;
    // Fills `nodes` with the named node model's nodes, in the model's order;
    // empty without a graphics device or model.
    void readNodes(const char* nodeModel);
    gaCameraSplined* camera = nullptr;
    gaButtonPromptBar confirmPrompt;
    gaButtonPromptBar backPrompt;
    elVec2 centre{0.0f, 0.0f};
    // Where the level's menu entity stands.
    elVec3 worldPosition;
    uint8_t active = 0;
    uint8_t visible = 0;
    uint8_t closing = 0;
    uint8_t ownsCamera = 0;
    elSSP<elUIScreen> promptScreen;
    elSSP<elUIScreen> altPromptScreen;
    int32_t promptResult = -1;
    int32_t altPromptResult = -1;
    elVec2 savedPromptPositions[4];
    elSSP<elVisual2d> bottomScreen;

protected:
    // The screen the prompts go to: the second one when it exists.
    elUIScreen* promptTarget() const { return altPromptScreen ? altPromptScreen.get() : promptScreen.get(); }
    void createPrompt(gaButtonPromptBar& prompt, const char* sheet, const elVec2& anchor, int32_t id,
                      const char* key, uint32_t action, bool rightAligned);
    void placePrompt(gaButtonPromptBar& prompt, const elVec2& anchor, bool rightAligned);
    static void showPrompt(gaButtonPromptBar& prompt, bool visible, bool setMask);
};
