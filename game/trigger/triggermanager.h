// gaTriggerManager: the one owner of a level's triggers.
//
// Registers the triggers the factories make, links cullable triggers into the
// culling volumes once the level's scene files are loaded, refreshes one box
// per car every race step, tests every enabled trigger against every car and
// calls its enter, inside and exit operations, resets the triggers at every
// race begin and passes car respawns on. Created by the level loader through
// create() and deleted at level unload through destroy().
#pragma once

#include <cstdint>
#include <vector>

#include "game/level/entitymanager.h"
#include "game/trigger/triggerbase.h"

class gaTriggerCullingVolume;
class gaPropBase;

class gaTriggerManager : public gaEntityManager::Listener {
public:
    static gaTriggerManager* instance() { return s_instance; }
    // Create-if-absent, as the level loader asks for it.
    static gaTriggerManager* create();
    static void destroy();

    gaTriggerManager();
    ~gaTriggerManager() override;
    gaTriggerManager(const gaTriggerManager&) = delete;
    gaTriggerManager& operator=(const gaTriggerManager&) = delete;

    // Entity-manager listener operations.
    void onScenesLoading() override {}
    void onScenesLoaded() override;

    void addTrigger(gaTriggerBase* trigger);
    void addAlwaysTested(gaTriggerBase* trigger);
    void addUniversal(gaTriggerBase* trigger);
    void addCullingVolume(gaTriggerCullingVolume* volume);
    // First trigger of the range whose name equals the text exactly, or last.
    static std::vector<gaTriggerBase*>::const_iterator findTriggerByName(
        std::vector<gaTriggerBase*>::const_iterator first, std::vector<gaTriggerBase*>::const_iterator last,
        const char* name);
    void removeReplayTriggers();
    void update();
    void resetForRace();
    void notifyCarRespawn(int32_t car, const elMatrix43& carTransform);
    void testCar(gaTriggerBase* trigger, int32_t car, const gaTriggerCarBox& box);
    void testList(const std::vector<gaTriggerBase*>& list, bool force);
    void refreshCars();
    void refreshViewPlayers();
    void enterCullingVolume(gaTriggerCullingVolume* volume, int32_t view);
    // A car left a volume: the view side of the volume's exit.
    void exitCullingVolume(gaTriggerCullingVolume* volume, int32_t view);
    // The first volume, in the manager's order, that contains the prop's
    // position takes the prop; false when none does.
    bool linkPropToCullingVolume(gaPropBase* prop);
    void unlinkPropFromCullingVolumes(gaPropBase* prop);
    // The props' culling pass at race begin, run by the prop manager once every
    // volume has let go of its props (only while culling is active).
    static inline void (*propCullingPass)() = nullptr;

    std::vector<gaTriggerBase*> general;
    std::vector<gaTriggerBase*> universal;
    std::vector<gaTriggerCullingVolume*> cullingVolumes;
    std::vector<gaTriggerBase*> alwaysTested;
    std::vector<gaTriggerBase*> replay;
    int32_t viewPlayer[kTriggerMaxViews];
    int32_t viewVolumeCount[kTriggerMaxViews];
    gaTriggerCullingVolume* viewPendingVolume[kTriggerMaxViews];
    uint8_t replayCamerasOn = 0;
    uint8_t cullingActive = 0;
    uint8_t debugDrawReplay = 0;
    int32_t cameraTriggerCount = 0;
    uint8_t cameraPoolMade = 0;
    gaTriggerBase* dragRaceEndLine = nullptr;

    // Per-car data refreshed every race step.
    uint16_t frameStamp = 0;
    int32_t presentCarCount = 0;
    gaTriggerCarBox carBoxes[kTriggerMaxCars];
    bool carPresent[kTriggerMaxCars] = {};
    // Whether a car box's inverse has been worked out since its refresh: it
    // is needed only once some trigger is near the car, which most frames
    // none is.
    bool carInverseReady[kTriggerMaxCars] = {};
    // The present cars' box centres and radii side by side, for the quick
    // distance pass over each trigger (absent cars never reach).
    float carX[kTriggerMaxCars] = {}, carY[kTriggerMaxCars] = {}, carZ[kTriggerMaxCars] = {};
    float carReach[kTriggerMaxCars] = {};

private:
    void clearViews(int32_t player);
    static inline gaTriggerManager* s_instance = nullptr;
};
