// gaVehicleSelect: the vehicle select (state 7). The driver colour's six
// vehicles stand on a turning carousel in a garage; the player turns it,
// confirms a vehicle (written into the profile's settings, then the hub), or
// moves the vehicle into the paint bay, where four liveries (the fourth a
// custom paint of six colours) can be tried, kept and, when locked, bought
// with tokens. One file per concern: vehicleselect (state, input, choices),
// carousel (views, models, turning, garage moves, bay node callback),
// paintshop (panel, liveries, paint, prompts) and purchase (token offers).
#pragma once

#include <cstdint>

#include "engine/core/math/colour.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uispritedef.h"
#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "game/base/state.h"
#include "game/hub/3dmenu.h"

class elViewport;
class gaVisualController;
class gaSaveGameChunkSettings;

class gaVehicleSelect : public ga3DMenu, public gaState {
public:
    static constexpr int32_t kId = 7;
    static constexpr int32_t kBays = 6;
    static constexpr int32_t kLiveries = 4;
    static constexpr int32_t kCustomPaint = 3;
    static constexpr int32_t kSwatches = 6;
    static constexpr float kInputDelay = 0.35f;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kGarageFade = 0.8f;
    static constexpr float kFramesPerVehicle = 40.0f;
    static constexpr float kTurnFrames = 240.0f;
    static constexpr float kTurnRate = 30.0f;
    static constexpr float kStickThreshold = 0.5f;
    // Prompt ids beyond the base's confirm (200) and back (201).
    enum : int32_t {
        kPaintShopPromptId = 202,
        kPurchasePromptId = 203,
        kFirstTabId = 206,
        kFirstSwatchId = 210,
    };
    // Input bits of player 0's device.
    enum : uint32_t { kButtonPurchase = 4, kButtonUp = 64, kButtonDown = 128, kButtonLeft = 256, kButtonRight = 512 };
    enum Mode : int32_t { kCarousel = 0, kToPaintShop = 1, kPaintShop = 2, kToCarousel = 3 };
    // Garage transition phases.
    enum Phase : int32_t {
        kIdle = 0, kCameraIn = 1, kFadingIn = 2, kInPaintShop = 3, kFadingOut = 4, kCameraOut = 5,
    };
    // Colour-set achievements: green, blue, red, yellow, and all four.
    enum : uint32_t { kGreenSet = 13, kRedSet = 14, kYellowSet = 15, kBlueSet = 16, kAllSets = 17 };
    // Rich-presence screens.
    enum : int32_t { kPresenceDefault = 0, kPresenceVehicleSelect = 2 };

    // Places the six vehicles on the carousel's bay nodes every frame.
    class CarBayNodeCallback : public elVisual3d::nodeCallback {
    public:
        explicit CarBayNodeCallback(gaVehicleSelect* owner);
        void updateNodes(int32_t pass, elMatrix43* nodeMatrices, uint8_t* nodeAlphaBytes, uint32_t count) override;
        void bindNodes(const elModelNodeRecord* nodes, const int32_t* indices, const elMatrix43* bindMatrices,
                       uint32_t count, void* extra) override;

        elMatrix43 bayMatrices[kBays];
        elMatrix43 spareMatrices[kBays];
        int32_t bayNodeIndex[kBays] = {-1, -1, -1, -1, -1, -1};
        gaVehicleSelect* owner = nullptr;
    };

    gaVehicleSelect();
    ~gaVehicleSelect() override;

    // --- gaState -------------------------------------------------------------
    void activate(int32_t value) override;
    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    void deactivate(int32_t value) override;
    const char* className() const override { return "gaVehicleSelect"; }

    // --- ga3DMenu ------------------------------------------------------------
    int32_t init(bool ownCamera) override;
    void setVisible(bool shown) override;
    void setActive(bool open) override;
    int32_t handleInput() override;
    void reset() override;
    void updateState() override;
    void build() override;
    void release() override;
    void startCamera() override;
    int32_t getMenuId() const override { return kVehicleSelect; }
    void createPrompts() override;
    void releasePrompts() override;
    // The frame's update of the menu (the state's update runs it).
    void menuUpdate();

    // --- state and choices -----------------------------------------------------
    void commitSelection();
    void setWidescreenMode(bool on);
    // Back to the driver select, writing nothing.
    void goBack();

    // --- carousel and garage -----------------------------------------------------
    void preloadResources();
    void placeGarageScreen();
    void placeCars();
    void refreshVehicleLock();
    void turnCarousel(bool previous);
    void startGarageFades();
    void startCarouselFades();
    void updateCarousel();
    // The slot whose bay the carousel's frame holds nearest the front.
    int32_t frontSlot() const;
    bool slotLocked(int32_t slot) const;
    // The paint-shop prompt's text, from its key, with the bound key in
    // keyboard prompts.
    void refreshPaintShopPromptText();
    void updateToPaintShop();
    void updateToCarousel();

    // --- paint shop ----------------------------------------------------------
    void buildPaintShop();
    void releasePaintShop();
    void applyLivery();
    void refreshLiveryLock(const char* name);
    void applyPaint();
    void setSwatchesVisible(bool shown);
    // The panel's swatches and purchase offer stand only on the way into the
    // paint shop and in it, never on the carousel.
    bool paintShopOpen() const;
    // The lock name of a livery of the current vehicle: "<id>_liv<n>" for
    // 0..2, "customColor" for the custom paint. False for another index.
    bool makeLiveryItemName(int32_t index, char* name, size_t size) const;
    void handlePaintShopInput();
    void moveSwatchCursor();
    // Tab icons and swatch colours follow the current vehicle.
    void refreshPaintShopVehicle();

    // --- purchase ----------------------------------------------------------------
    void openTokenExchange();
    void showTokenExchange(const char* message, const char* value, bool offer);
    void completePurchase();
    void awardColourSets();

    // --- helpers -------------------------------------------------------------------
    // The event set-up's driver colour, or -1.
    static int32_t driverColour();
    // The current profile's settings, or null.
    static gaSaveGameChunkSettings* settings();
    // The vehicle id of slot v of the current colour's row ("" outside it).
    const char* vehicleId(int32_t slot) const;
    // The paint-table entry (12 floats) of the current colour.
    static const float* paintEntry(int32_t colour, int32_t slot, int32_t swatch);
    static elColour nameColourOf(int32_t colour);

    // Decoded input of the frame.
    struct Input {
        bool confirm = false, back = false, purchaseKey = false, paintShopPrompt = false, purchasePrompt = false;
        bool up = false, down = false, left = false, right = false;
        int32_t tab = -1, swatch = -1;
    };
    Input input;

    // A sprite of the paint-shop panel.
    struct PanelSprite {
        elSSP<elVisual2d> sprite;
    };

    elSSP<elViewport> vehicleView;
    CarBayNodeCallback* carBayCallback = nullptr;
    elSSP<elVisual3d> liveryModels[kBays];
    elSSP<elVisual3d> paintModels[kBays];
    elSSP<elVisual3d> shadowModels[kBays];
    elSSP<elVisual3d> garageModel;

    // Paint-shop elements.
    elSSP<elVisual2d> panelBorder, lockCorner, lockIcon, largeLockIcon, swatchCursor;
    elUISpriteDef tabDefs[kLiveries];
    elSSP<elUIItem> tabItems[kLiveries];
    elSSP<elVisual2d> tabIcons[kLiveries];
    elUISpriteDef swatchDefs[kSwatches];
    elSSP<elUIItem> swatchItems[kSwatches];
    elSSP<elVisual2d> swatchFills[kSwatches];
    elSSP<elUIItemText> vehicleNameText, liveryNameText, garageNameText;
    // The purchase prompt: button (sprite or key text) and its two texts.
    elUISpriteDef purchaseButtonDef;
    elSSP<elUIItem> purchaseButton;
    elSSP<elUIItemText> purchasePressText, purchasePostfixText;
    // The paint-shop prompt: button and text.
    elUISpriteDef paintShopButtonDef;
    elSSP<elUIItem> paintShopButton;
    elSSP<elUIItemText> paintShopText;
    // The prompts were made for the keyboard: their texts carry the key.
    bool keyboardPrompts = false;

    int32_t paintIndex = 0;
    gaVisualController* visualController = nullptr;
    int32_t menuNodeIndex = -1;
    int32_t vehicleIndex = 0;
    int32_t previousVehicleIndex = -1;
    float carouselTargetFrame = 0.0f;
    int32_t liveryIndex = 0;
    int32_t purchaseLiveryIndex = 0;
    float phaseTimer = 0.0f;
    elSSP<elVisual2d::group> garageScreen;
    int32_t mode = kCarousel;
    int32_t phase = kIdle;
    char paintShopTexture[64] = {};
    // Tab column (x, y origin, spacing), tab icon size (w, h, unused) and
    // swatch row (x origin, y, spacing).
    float tabColumn[3] = {0, 0, 0};
    float tabIconSize[3] = {0, 0, 0};
    float swatchRow[3] = {0, 0, 0};
    uint8_t turning = 0;
    float inputDelay = 0.0f;
    float spinAngle = 0.0f;
    float savedSpinAngle = 0.0f;
    uint8_t inGarage = 0;
    uint8_t liveryLocked = 0;
    uint8_t vehicleLocked = 0;
    struct SavedFog {
        elVec4 colour{1, 1, 1, 1};
        float a = 1.0f, b = 5.0f, c = 1.0f;
        int32_t word = 1;
    } savedFog;
    uint8_t fogReplaced = 0;
    elColour nameTextColour;
    elColour liveryTextColour{0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t busy = 0;
    // The colour's row was unusable at enter: nothing was built.
    uint8_t builtNothing = 0;
};

// Puts the vehicle select in place of its stand-in.
void gaInstallVehicleSelect();
