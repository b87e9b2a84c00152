#include "game/input/inputservices.h"

#include "engine/core/system.h"
#include "game/input/inputmanager.h"
#include "game/save/savegame.h"

namespace {

// Stands in until the game flow installs its services: one local player on
// input 0 whose controls are always enabled, and nothing to pause or restart.
// The minimised flag is the system object's own. The profile is the save
// game's settings chunk; before the save game exists, a fresh one's values.
class StandaloneServices final : public gaInputServices {
public:
    StandaloneServices() {
        // Seeds the private copy from the settings chunk's defaults, so profileControlKey answers
        // as a fresh save would before any save game exists.
        for (int k = 0; k < gaInputManager::kControlKeys; ++k) keys_[k] = gaSaveGameChunkSettings::kDefaultKeys[k];
    }
    int localPlayerCount() override { return 1; }
    // Player k reads input k, so the single local player reads input 0.
    int playerInputIndex(int player) override { return player; }
    bool isControlEnabled(int) override { return true; }
    bool isRacePaused() override { return paused_; }
    void setRacePaused() override { paused_ = true; }
    void setRestartFlags(bool, bool) override {}
    bool restartFlag(int) override { return false; }
    void restartRace() override { paused_ = false; }
    int pendingIndex() override { return -1; }
    bool isHotSeatRunning() override { return false; }
    int eventType() override { return 0; }
    int playKind() override { return 0; }
    bool isWindowMinimised() override {
        // A missing system object, or one without a PC part, counts as not minimised.
        elSystem* system = elSystem::instance();
        elSystemPC* pc = system ? system->getPC() : nullptr;
        return pc && pc->isMinimised();
    }
    void screenEffectsOff() override {}
    void setHudVisible(bool, int, int) override {}
    void notifyHudPaused() override {}
    void pauseMusic() override {}
    void fadeAudioGroups(float, float, int) override {}
    void resumeAudio() override {}
    void openPauseState() override {}
    void reenterCurrentState() override {}
    void fadeGameViews(float, float, int) override {}
    void setPauseTint(int, int, int, int) override {}
    void setTimeFrozen(bool) override {}
    void resetCameras() override {}
    int profileControlScheme() override {
        gaSaveGame* save = gaSaveGame::instance();
        return save ? save->settings.controllerConfig : 0;
    }
    int profileControlKey(int index) override {
        // An index outside 0..20 reads as key 0 and touches neither array.
        if (index < 0 || index >= gaInputManager::kControlKeys) return 0;
        gaSaveGame* save = gaSaveGame::instance();
        return save ? save->settings.keyBindings[index] : keys_[index];
    }
    void setProfileControlKey(int index, int key) override {
        if (index < 0 || index >= gaInputManager::kControlKeys) return;
        gaSaveGame* save = gaSaveGame::instance();
        // Without a save game the key goes to the private copy and is read back from there until a
        // save game appears.
        if (!save) {
            keys_[index] = key;
            return;
        }
        // Writing the key already stored returns before dirty is set, so an unchanged binding
        // never marks the profile changed.
        if (save->settings.keyBindings[index] == key) return;
        save->settings.keyBindings[index] = key;
        save->settings.dirty = 1;
    }

private:
    bool paused_ = false;
    int keys_[gaInputManager::kControlKeys];
};

// Both live for the whole program, so the reference gaGetInputServices returns stays valid;
// installed is not owned here.
StandaloneServices standalone;
gaInputServices* installed = nullptr;

}  // namespace

gaInputServices& gaGetInputServices() { return installed ? *installed : standalone; }

// Stores the pointer without taking ownership; the caller keeps the object alive while it is
// installed.
void gaSetInputServices(gaInputServices* services) { installed = services; }
