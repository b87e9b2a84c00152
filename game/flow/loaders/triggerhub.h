#pragma once
// The hub as its interaction zones see it, answered through the state manager,
// the event set-up, the save game, the progression, the players, the audio
// front, the level effects and the screen fade. The hub's menus, labels and
// compass, the UI's strings and layout and the vehicle's hold flags do not
// exist yet: those calls are kept in a short record (newest last) and answer
// as an empty UI would.
#include <deque>
#include <string>

#include "game/trigger/hub/hubservices.h"

class gaGameTriggerHub : public gaTriggerHub {
public:
    static constexpr size_t kRecordSize = 64;

    bool hubExists() const override;
    void registerWithHub(const elVec3& offset, const std::string& label, gaTriggerInteractZone* zone) override;
    void openEventSelect(const elVec3& at) override;
    void openVehicleSelect() override;
    void openCareerDepartment(const elVec3& at) override;
    void openArchives(const elVec3& at) override;
    void launchEvent(const std::string& eventName) override;
    void addCompassMarker(const elVec3& position, float radius, int32_t kind) override;
    std::string localise(const char* key) const override;
    // Player 0 on the keyboard without a connected pad; the name of the key
    // bound to confirm.
    bool isKeyboardPromptMode() const override;
    std::string confirmKeyPrompt() const override;
    // The UI screen, and a text's laid-out size in UI font 5 in a box 632 wide.
    void screenSize(float& w, float& h) const override;
    void measureText(const std::string& text, int32_t font, float& w, float& h) const override;
    void fadeToBlack(float seconds) override;
    bool fadeFinished() const override;
    int32_t currentState() const override;
    bool hotSeatRunning() const override;
    void commitCareerStats() override;
    int32_t firstLocalPlayerState() const override;
    void requestHold() override;
    bool confirmPressed() const override;
    bool racePaused() const override;
    void pauseSoundGroups() override;
    void hideHuds() override;
    void resetPlayersForRace() override;
    void resetLevelEffects() override;
    void playMenuConfirmSound() override;
    std::vector<std::string> colourVehicles(int32_t colour) const override;
    int32_t profileVehicleIndex(int32_t colour) const override;
    void setupHubDriver(const gaHubDriverSetup& setup) override;
    void loadIntoHub() override;
    bool findTestFacilityEvent(const std::string& name, int32_t& index, bool& available) const override;
    bool profileEventFlags(int32_t index, uint32_t& flags) const override;

    // The calls whose side is not built yet, newest last.
    std::deque<std::string> record;

private:
    void note(const std::string& call);
};
