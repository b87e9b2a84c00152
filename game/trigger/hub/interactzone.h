// The hub's interaction zones: spheres where the player opens a menu.
//
// A zone shows a marker that brightens as the first car comes near, a ground
// icon and, while a car is inside, a prompt ("Press", the confirm button, "to
// enter"). Pressing confirm fades the screen and, once the fade is done,
// opens the zone's menu through the hub. Driver bays switch the driver colour
// instead; a driver-select spot only names a place of the hub.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "game/trigger/triggerbase.h"

class gaHubPressButton;

// One part of the prompt: a text, or the confirm button's sprite. A text part
// shows through a UI text item in the UI view.
struct gaHubPromptItem {
    // UI font and box width of the prompt's texts; the keyboard's key is
    // laid out in the font of the game's other key prompts.
    static constexpr int32_t kFont = 5;
    static constexpr int32_t kKeyFont = 6;
    static constexpr float kBoxWidth = 632.0f;

    // The pad's button sprites.
    static constexpr const char* kButtonSheet = "fe/common/buttons/xbox_buttons";
    static constexpr int32_t kButtonRenderOrder = 11;

    // Brings the text item, or for a sprite part the sprite named by `text`,
    // in line with the record (made on first need).
    void present();
    // Takes the text item or the sprite out of the UI view and drops it.
    void release();

    std::string text;
    int32_t font = kFont;
    bool isSprite = false;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float alpha = 0.0f;
    bool shown = false;
    elSSP<elUIItemText> item;
    // A sprite part: its left edge at x, its middle at y + height / 2.
    elSSP<elVisual2d> sprite;
};

// The zone's ground icon: a decal projected straight down.
struct gaHubGroundIcon {
    std::string textureSet;
    std::string texture;
    elVec3 position;
    float size = 4.0f;
    float heading = 0.0f;
};

class gaTriggerInteractZone : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerInteractZone, elPoolId::gaTriggerInteractZone)
public:
    enum Type : int32_t {
        kUnknown = -1,
        kEnvironmentSelect = 0,
        kVehicleSelect = 1,
        kCareerDepartment = 2,
        kTokenExchange = 3,
        kArchives = 4,
        kLaunchEvent = 5,
        kDriverSelect = 6,
        kGreenDriverBay = 7,
        kBlueDriverBay = 8,
        kRedDriverBay = 9,
        kYellowDriverBay = 10,
    };
    static constexpr float kMarkerRange2 = 5625.0f;  // 75 units
    static constexpr float kPromptFade = 0.5f;
    static constexpr float kScreenFade = 0.3f;
    static constexpr int32_t kConfirmPopupState = 25;
    static constexpr size_t kPromptTextMax = 24;
    static constexpr size_t kLabelMax = 32;

    // The zone type of a "Type" text (exact, case-sensitive); -1 for any other.
    static int32_t typeOf(const char* text);
    // The driver colour a bay switches to (7 green 0, 8 blue 1, 9 red 3,
    // 10 yellow 2); -1 for other types.
    static int32_t bayColour(int32_t type);

    gaTriggerInteractZone(const char* name, const elMatrix43& transform, const char* typeText, const char* label,
                          const char* eventName);
    ~gaTriggerInteractZone() override;

    void update() override;
    void reset() override;
    void onEnter(int32_t car, const elVec3& point) override;
    void onExit(int32_t car) override;
    void whileInside(int32_t car, const elVec3& point) override;

    // Starts the fade without a button press.
    virtual void activate();
    // Called by the hub each frame: hides the prompt for a pause, lays it out
    // again and shows it when the pause ends.
    virtual void refreshPrompt();

    // One update over t seconds (update uses the scaled frame step).
    virtual void step(float t);

    int32_t zoneType = kUnknown;
    elSSP<elVisual3d> activeMarker;
    elSSP<elVisual3d> inactiveMarker;
    bool hasIcon = false;
    gaHubGroundIcon groundIcon;
    gaHubPromptItem buttonItem;
    gaHubPromptItem pressText;
    gaHubPromptItem trailingText;
    bool promptShown = false;
    float markerBlend = 0.0f;
    float hideDelay = 0.0f;
    bool inside = false;
    bool activated = false;
    bool insideThisFrame = false;
    std::string eventName;
    bool pausedHidden = false;
    gaHubPressButton* pressAItem = nullptr;

    // The prompt's alpha fade: from, to, over seconds (running while elapsed < seconds).
    struct Fade {
        float from = 0.0f;
        float to = 0.0f;
        float seconds = 0.0f;
        float elapsed = 0.0f;
        bool running = false;
    } fade;

protected:
    // Common construction of the three classes.
    gaTriggerInteractZone(const char* name, const elMatrix43& transform, int32_t type);

    void registerWithHub(const char* label);
    // Makes the three prompt items with that trailing text and lays them out.
    void buildPrompt(const std::string& trailing);
    void layoutPrompt();
    void setPromptAlpha(float alpha);
    void setPromptShown(bool shown);
    void fadePrompt(float to, float seconds);
    void stepFade(float t);
    void makeIcon(const char* texture);
    // The confirm press: true when it starts the activation.
    bool buttonCheck();
    // Step 3 of the update: the fade is done, the zone acts.
    virtual void onFadeDone();
    void openMenu();
    void leaveCountdown(float t);
};
EL_BLOCK_POOL_BIND(gaTriggerInteractZone)

// A bay that switches the player to another driver colour.
class gaTriggerDriverBay : public gaTriggerInteractZone {
public:
    gaTriggerDriverBay(const char* name, const elMatrix43& transform, const char* typeText);
    void step(float t) override;
    virtual void switchDriver();

protected:
    void onFadeDone() override { switchDriver(); }
};

// A named spot of the hub without a menu.
class gaTriggerDriverSelect : public gaTriggerInteractZone {
public:
    gaTriggerDriverSelect(const char* name, const elMatrix43& transform, const char* label);
    void step(float t) override {}
};
