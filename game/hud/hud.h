#pragma once
// gaHUD: one local player's heads-up display. Its item mask (from the event
// set-up) decides which items exist; it creates them, steps their transitions
// and updates, and shows or hides them as a whole for independent reasons.
#include <cstdint>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual2d.h"
#include "game/hud/huditem.h"

class gaPlayerBase;

// What the item mask depends on: the event set-up's mode and event type and
// whether hot-seat play runs.
struct gaHUDEventInfo {
    int32_t mode = -1;
    int32_t eventType = -1;
    bool hotSeat = false;
};

class gaHUD {
public:
    explicit gaHUD(int32_t playerIndex);
    virtual ~gaHUD();

    // Binds the player and builds the items. A HUD without a player builds none.
    virtual void build(gaPlayerBase* player);
    virtual void release();
    virtual void update();
    virtual void resetItems();
    virtual void updateTransitions();
    virtual void preUpdate() {}
    virtual bool isAnyItemTransitioning() const;
    virtual void setVisible(bool show, int32_t reason, bool instant);
    virtual void setLinkedItemsAlpha(float value);
    virtual uint32_t itemMask() const;

    // The mask of an event set-up: mode 0 the hub, 1 or 2 an event, else none.
    static uint32_t maskFor(const gaHUDEventInfo& info);
    // The transition length of a visibility request.
    static float transitionSeconds(int32_t reason, bool instant);

    void addItem(const elSSP<gaHUDItem>& item);
    gaHUDItem* findItem(int32_t id) const;
    void sendEventToItems(int32_t event);
    // Constructs the items of the mask in the HUD's fixed order.
    void createItems();
    void releaseItems();

    // The small 3D group of a single local player's HUD models, with its own
    // camera; null with two or more local players.
    elSSP<elVisual2d::group> getModelGroup() const { return modelGroup; }
    // Follows the active race camera's shake (after a vehicle reset, two frames late).
    void updateModelCamera();
    // The fly camera's help line while a debug camera mode is on.
    void drawFlyCamHelp();
    // The help text of a debug camera mode; null for none.
    static const char* flyCamHelp(int32_t mode);

    int32_t playerIndex;
    elVec2 origin{0, 0};
    elVec2 scale{1, 1};
    uint8_t visible = 0;
    uint32_t hideReasons = 0;
    gaPlayerBase* player = nullptr;
    int32_t cameraSkipFrames = 0;
    elSSP<elVisual2d::group> modelGroup;
    elSSP<elCamera> modelCamera;
    elMatrix43 modelCameraBase;
    int32_t lastResetCount = 0;
    gaHUDEventInfo event;
    std::vector<elSSP<gaHUDItem>> items;

protected:
    // Makes the item of an id (a least stub where the id's display is not
    // part of the game yet); tests replace it to record the order.
    virtual elSSP<gaHUDItem> makeItem(int32_t id);
};
