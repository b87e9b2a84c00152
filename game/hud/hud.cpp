/*
 * Builds and drives one player's HUD. maskFor turns the event's mode, hot-seat flag and type into
 * a 32-bit set of item ids. build makes an item for each id in that mask in kCreateOrder and
 * creates it, and for a single local player it also sets up a model group and camera in front of
 * the first view's camera. Each frame, update moves transitions on, calls postUpdate on every item
 * and update on the active ones, and shakes the model camera. setVisible keeps a bitmask of hide
 * reasons and shows the items only when no reason is left.
 */
#include "game/hud/hud.h"

#include <cmath>
#include <cstring>

#include "engine/graphics/graphicsdevice.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/hud/goals/huditemgoalcounter.h"
#include "game/hud/goals/huditemgoaldistance.h"
#include "game/hud/goals/huditemgoalpoints.h"
#include "game/hud/goals/huditemgoalsplittime.h"
#include "game/hud/goals/huditemtopspeed.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemgeneric.h"
#include "game/hud/huditemeliminationcountdown.h"
#include "game/hud/hotseat/huditemhotseatplayername.h"
#include "game/hud/hotseat/huditemhotseatplayernameoverlay.h"
#include "game/hud/huditembackground.h"
#include "game/hud/huditemcarcontrol.h"
#include "game/hud/huditemcompass.h"
#include "game/hud/huditemlocator.h"
#include "game/hud/touch/huditemmobile.h"
#include "game/hud/touch/huditemmobileqel2.h"
#include "game/hud/meters/huditemspeedo.h"
#include "game/hud/meters/huditemtimer.h"
#include "game/hud/meters/huditemtireheat.h"
#include "game/hud/meters/huditemtokens.h"
#include "game/hud/meters/huditemwheeliebalance.h"
#include "game/hud/pointslog/huditempointslog.h"
#include "game/hud/huditempressa.h"
#include "game/hud/hudmanager.h"
#include "game/hud/hudsources.h"
#include "game/hud/huditemstub.h"

namespace {

// Event types: bits cleared from and added to the event start mask.
struct TypeMask {
    uint32_t cleared;
    uint32_t added;
};
// The table is indexed by event type. A type outside 0 to 31 leaves the base mask unchanged.
constexpr TypeMask kTypeMasks[32] = {
    {0x20000, 0x8},       {0x20000, 0x110},    {0x20000, 0x110},    {0, 0x220},         {0, 0x110},
    {0, 0x110},           {0x10000, 0x2020},   {0x20000, 0x110},    {0x10000, 0x840},   {0, 0x1080},
    {0, 0x801080},        {0, 0x4008},         {0, 0x480},          {0, 0x2000220},     {0x20000, 0x4000940},
    {0x20000, 0x110},     {0x10000, 0x220},    {0x10000, 0x220},    {0, 0x110},         {0, 0x110},
    {0x10000, 0x840},     {0, 0x510},          {0x20000, 0},        {0x30000, 0x8000220}, {0x30000, 0x8000220},
    {0x30000, 0x800220},  {0, 0x480},          {0x20000, 0x110},    {0x20000, 0x110},   {0, 0x8220},
    {0, 0x8220},          {0x10000, 0x220},
};
constexpr uint32_t kHubMask = 0x100000;
constexpr float kHalfTurn = 3.14159265f;
constexpr uint32_t kEventMask = 0x4830004;
constexpr uint32_t kHotSeatEventMask = 0x48D0004;

// The fixed order items are made in; every later loop follows it.
constexpr int32_t kCreateOrder[] = {2,  1,  3,  4,  5,  6,  7,  16, 17, 18, 19, 20, 21, 22, 23,
                                    24, 28, 8,  9,  10, 11, 12, 13, 14, 15, 25, 26, 27, 29};

// Ids outside 0 to 31 are never in a mask, so items with such ids are never made or created.
bool inMask(uint32_t mask, int32_t id) { return id >= 0 && id < 32 && (mask >> id) & 1u; }

}  // namespace

gaHUD::gaHUD(int32_t playerIndex_) : playerIndex(playerIndex_) {}

gaHUD::~gaHUD() {
    // Items are cleared here without releaseItems. The item types shown in the other files each
    // destroy themselves in their destructors while still created.
    modelGroup = elSSP<elVisual2d::group>();
    modelCamera = elSSP<elCamera>();
    items.clear();
}

uint32_t gaHUD::maskFor(const gaHUDEventInfo& info) {
    // Mode 0 returns the hub mask on its own, mode 1 or 2 builds from a base mask, and any other
    // mode gives 0, which means no items.
    if (info.mode == 0) return kHubMask;
    if (info.mode != 1 && info.mode != 2) return 0;
    uint32_t mask = info.hotSeat ? kHotSeatEventMask : kEventMask;
    if (info.eventType >= 0 && info.eventType < 32) {
        // The clear is applied before the add. For example, mode 1, not hot seat, type 0:
        // 0x4830004 with 0x20000 cleared is 0x4810004, and adding 0x8 gives 0x481000C.
        mask &= ~kTypeMasks[info.eventType].cleared;
        mask |= kTypeMasks[info.eventType].added;
    }
    return mask;
}

uint32_t gaHUD::itemMask() const { return maskFor(event); }

float gaHUD::transitionSeconds(int32_t reason, bool instant) {
    // instant overrides every reason. Otherwise pause takes 0.15 s, the camera reason is
    // immediate, and every other reason takes 1 s.
    if (instant) return 0.0f;
    if (reason == kHUDHidePause) return 0.15f;
    if (reason == kHUDHideCamera) return 0.0f;
    return 1.0f;
}

// Ids that match no case get a stub item, so every id in a mask produces some item.
elSSP<gaHUDItem> gaHUD::makeItem(int32_t id) {
    switch (id) {
    case kHUDTopSpeed: return elSSP<gaHUDItem>(new gaHUDItemTopSpeed(this, playerIndex));
    case kHUDGoalPoints: return elSSP<gaHUDItem>(new gaHUDItemGoalPoints(this, playerIndex));
    case kHUDGoalSplitTime: return elSSP<gaHUDItem>(new gaHUDItemGoalSplitTime(this, playerIndex));
    case kHUDGoalDistance: return elSSP<gaHUDItem>(new gaHUDItemGoalDistance(this, playerIndex));
    case kHUDGoalCounter: return elSSP<gaHUDItem>(new gaHUDItemGoalCounter(this, playerIndex));
    default: break;
    }
    if (id >= kHUDGenericFirst && id <= kHUDGenericLast)
        return elSSP<gaHUDItem>(new gaHUDItemGeneric(this, playerIndex, id));
    if (id == kHUDEliminationCountdown) return elSSP<gaHUDItem>(new gaHUDItemEliminationCountdown(this, playerIndex));
    if (id == kHUDPressA) return elSSP<gaHUDItem>(new gaHUDItemPressA(this, playerIndex));
    if (id == kHUDHotSeatName) return elSSP<gaHUDItem>(new gaHUDItemHotSeatPlayerName(this, playerIndex));
    if (id == kHUDHotSeatNameOverlay) return elSSP<gaHUDItem>(new gaHUDItemHotSeatPlayerNameOverlay(this, playerIndex));
    if (id == kHUDLocator) return elSSP<gaHUDItem>(new gaHUDItemLocator(this, playerIndex));
    if (id == kHUDMobile) return elSSP<gaHUDItem>(new gaHUDItemMobile(this, playerIndex));
    if (id == kHUDMobileQEL2) return elSSP<gaHUDItem>(new gaHUDItemMobileQEL2(this, playerIndex));
    if (id == kHUDCompass) return elSSP<gaHUDItem>(new gaHUDItemCompass(this, playerIndex));
    if (id == kHUDCarControl) return elSSP<gaHUDItem>(new gaHUDItemCarControl(this, playerIndex));
    if (id == kHUDBackground) return elSSP<gaHUDItem>(new gaHUDItemBackground(this, playerIndex));
    if (id == kHUDPointsLog) return elSSP<gaHUDItem>(new gaHUDItemPointsLog(this, playerIndex));
    if (id == kHUDTimer) return elSSP<gaHUDItem>(new gaHUDItemTimer(this, playerIndex));
    if (id == kHUDSpeedo) return elSSP<gaHUDItem>(new gaHUDItemSpeedo(this, playerIndex));
    if (id == kHUDTokens) return elSSP<gaHUDItem>(new gaHUDItemTokens(this, playerIndex));
    if (id == kHUDTireHeat) return elSSP<gaHUDItem>(new gaHUDItemTireHeat(this, playerIndex));
    if (id == kHUDWheelieBalance) return elSSP<gaHUDItem>(new gaHUDItemWheelieBalance(this, playerIndex));
    return elSSP<gaHUDItem>(new gaHUDItemStub(this, playerIndex, id));
}

// This only allocates and stores the items. create() is called on each of them in build.
void gaHUD::createItems() {
    const uint32_t mask = itemMask();
    for (int32_t id : kCreateOrder)
        if (inMask(mask, id)) addItem(makeItem(id));
}

void gaHUD::build(gaPlayerBase* player_) {
    player = player_;
    // A HUD whose player is unknown shows nothing.
    if (!player) return;
    if (gaHUDSources::get().localPlayerCount() < 2) {
        modelGroup = elSSP<elVisual2d::group>(new elVisual2d::group());
        modelCamera = elSSP<elCamera>(new elCamera());
        elMatrix43 m;
        float fov = 60.0f;
        // With no game or first view, the camera keeps a default transform and a 60-degree field
        // of view.
        if (gaGame* game = gaGame::instance())
            if (elSSP<gaView> first = game->getView(0)) {
                m = first->camera.transform;
                fov = first->camera.fov;
            }
        modelCamera->setFov(fov);
        modelCamera->transform = m;
        modelGroup->camera = modelCamera;
        elGraphicsDevice* graphics = elGraphicsDevice::instance();
        if (!graphics || !graphics->isNarrowAspect()) modelCamera->aspect = 1.33333003f;
        elMatrix43& g = modelGroup->transform;
        g = m;
        // The group is placed 6 along the camera's third row, 2.5 along its up row and 4 along its
        // first row. It is then turned half a turn about its normalised up axis, and its rows are
        // scaled down.
        g.row[3] = g.row[3] + g.row[2] * 6.0f;
        g.row[3] = g.row[3] + g.row[1] * 2.5f;
        g.row[3] = g.row[3] + g.row[0] * 4.0f;
        elVec3 up = g.row[1];
        up.normalise();
        elMatrix43 turn;
        turn.setAxisAngle(up, std::sin(kHalfTurn), std::cos(kHalfTurn));
        turn.applyRotationTo(g);
        g.row[0] = g.row[0] * 0.006f;
        g.row[1] = g.row[1] * 0.0076f;
        g.row[2] = g.row[2] * 0.006f;
        // The unshaken camera transform is kept here. updateModelCamera adds each frame's shake to
        // this base, not to the last frame's transform.
        modelCameraBase = modelCamera->transform;
    }
    createItems();
    // Hub targets are registered only in hub mode, after the items exist, and only when a callback
    // is set.
    if (event.mode == 0 && registerHubTargets) registerHubTargets();
    const uint32_t mask = itemMask();
    // Items are created in the order they were added, which is kCreateOrder.
    for (elSSP<gaHUDItem>& item : items)
        if (inMask(mask, item->id)) item->create();
    // A HUD shown before its items existed (a request during the level's load)
    // shows them now, so that each is in its shown state and a later hide
    // reaches it.
    if (visible)
        for (elSSP<gaHUDItem>& item : items)
            if (item->created && item->state == gaHUDItem::Hidden) item->show(false, 0.0f, 0.0f, false);
    // The view is sorted once, after every item has added its visuals.
    if (gaGame* game = gaGame::instance())
        if (elSSP<gaView> view = game->getView(playerIndex)) view->sortVisuals();
}

// Only created items are destroyed. The list is then emptied either way.
void gaHUD::releaseItems() {
    for (elSSP<gaHUDItem>& item : items)
        if (item->created) item->destroy();
    items.clear();
}

void gaHUD::release() {
    releaseItems();
    modelGroup = elSSP<elVisual2d::group>();
}

void gaHUD::updateModelCamera() {
    if (!player || !modelCamera) return;
    const gaHUDSources& src = gaHUDSources::get();
    elVec3 shake;
    // Without a shake reading the camera is left as it is. After a vehicle reset it stays put for
    // two readings before the shake resumes.
    if (!src.cameraShake(playerIndex, shake)) return;
    const int32_t resets = src.vehicleResetCount(playerIndex);
    if (resets != lastResetCount) {
        lastResetCount = resets;
        cameraSkipFrames = 2;
    }
    if (cameraSkipFrames > 0) {
        --cameraSkipFrames;
        return;
    }
    modelCamera->transform = modelCameraBase;
    modelCamera->transform.row[3] = modelCamera->transform.row[3] + shake;
}

const char* gaHUD::flyCamHelp(int32_t mode) {
    switch (mode) {
    case 1: return "flycam: 'A' for fast mode";
    case 2: return "flycam (inv): 'A' for fast mode";
    case 3: return "birdseye: '-' to change height";
    case 4: return "sidecam: '-' to rotate";
    default: return nullptr;
    }
}

void gaHUD::drawFlyCamHelp() {
    const char* text = flyCamHelp(gaHUDSources::get().debugCameraMode());
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    if (!text || !graphics) return;
    // The x argument is 78 minus the text's length. For example, the 25-character flycam line gets
    // 53.
    graphics->drawText(78 - int32_t(std::strlen(text)), 42, 57, "%s", text);
}

void gaHUD::addItem(const elSSP<gaHUDItem>& item) {
    if (item) items.push_back(item);
}

// Returns the first item with the id, or null when there is none.
gaHUDItem* gaHUD::findItem(int32_t id) const {
    for (const elSSP<gaHUDItem>& item : items)
        if (item->id == id) return item.get();
    return nullptr;
}

void gaHUD::sendEventToItems(int32_t eventCode) {
    for (elSSP<gaHUDItem>& item : items)
        if (item->created) item->onEvent(eventCode, true);
}

void gaHUD::update() {
    preUpdate();
    updateModelCamera();
    // Indexing and copying each pointer keeps the item alive through its calls, and size is
    // re-read each step, so items added during the loop are visited too. postUpdate runs for every
    // item, created or not, while update runs only for active ones.
    for (size_t i = 0; i < items.size(); ++i) {
        elSSP<gaHUDItem> item = items[i];
        if (item->created && (item->state == gaHUDItem::Showing || item->state == gaHUDItem::Hiding))
            item->updateTransition();
        item->postUpdate();
        if (item->active) item->update();
    }
    drawFlyCamHelp();
}

void gaHUD::resetItems() {
    for (elSSP<gaHUDItem>& item : items)
        if (item->created) item->reset();
}

void gaHUD::updateTransitions() {
    for (elSSP<gaHUDItem>& item : items)
        if (item->created && (item->state == gaHUDItem::Showing || item->state == gaHUDItem::Hiding))
            item->updateTransition();
}

bool gaHUD::isAnyItemTransitioning() const {
    for (const elSSP<gaHUDItem>& item : items)
        if (item->created && (item->state == gaHUDItem::Showing || item->state == gaHUDItem::Hiding)) return true;
    return false;
}

// Only created items with fadeLinked equal to 1 take the alpha.
void gaHUD::setLinkedItemsAlpha(float value) {
    for (elSSP<gaHUDItem>& item : items)
        if (item->created && item->fadeLinked == 1) item->applyAlpha(value);
}

void gaHUD::setVisible(bool show, int32_t reason, bool instant) {
    // A reason outside the mask's 32 bits names no bit: ignored.
    if (reason < 0 || reason > 31) return;
    // For pause and the three menu reasons, the elimination countdown follows only this request
    // and its own active flag, regardless of other reasons.
    if (reason == kHUDHidePause || reason == kHUDHideMenu6 || reason == kHUDHideMenu7 || reason == kHUDHideMenu8) {
        if (gaHUDItem* countdown = findItem(kHUDEliminationCountdown))
            countdown->setVisible(countdown->active && show);
    }
    hideReasons &= ~(1u << reason);
    if (!show) hideReasons |= 1u << reason;
    uint32_t effective = hideReasons;
    if (reason == kHUDHidePause || reason == kHUDHideRace || reason == kHUDHideReason10)
        effective &= ~(1u << kHUDHideCamera);
    const float seconds = transitionSeconds(reason, instant);
    const bool shouldShow = effective == 0;
    // When the result matches the current state, no item is touched.
    if (shouldShow == (visible != 0)) return;
    visible = shouldShow ? 1 : 0;
    const bool pause = reason == kHUDHidePause;
    for (size_t i = 0; i < items.size(); ++i) {
        elSSP<gaHUDItem> item = items[i];
        if (shouldShow) {
            // Only items that are hidden or hiding are shown, and only shown or showing ones are
            // hidden, so a transition already under way is not restarted. The two mobile items
            // have their active flag set even when they are not created.
            if (item->created && (item->state == gaHUDItem::Hidden || item->state == gaHUDItem::Hiding))
                item->show(false, seconds, 0.0f, pause);
            if (item->id == kHUDMobile || item->id == kHUDMobileQEL2) item->setActive(true);
        } else {
            if (item->created && (item->state == gaHUDItem::Shown || item->state == gaHUDItem::Showing))
                item->show(true, seconds, 0.0f, pause);
            if (item->id == kHUDMobile || item->id == kHUDMobileQEL2) item->setActive(false);
        }
    }
}

// Returns the points log of the first HUD whose player matches, or of the first HUD at all when
// player is negative. The search stops at that HUD, so null comes back if it has no such item or
// the item is of another type.
gaHUDItemPointsLog* gaHUDItemPointsLog::of(int32_t player) {
    gaHUDManager* huds = gaHUDManager::instance();
    if (!huds) return nullptr;
    for (int32_t i = 0; i < huds->count; ++i) {
        gaHUD* hud = huds->hud(i);
        if (hud && (player < 0 || hud->playerIndex == player))
            return dynamic_cast<gaHUDItemPointsLog*>(hud->findItem(kHUDPointsLog));
    }
    return nullptr;
}
