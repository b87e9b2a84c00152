/*
 * Answers the sound front's questions through one function-local flowAudioLink object, which
 * gaInstallAudioGameLink hands to gaSetAudioGameLink. Each answer looks up the game, state
 * manager, event set-up, save or string manager instance when it is called, and falls back to a
 * neutral value when that instance is missing. Two answers rely on hooks filled in at start-up;
 * while a hook is null, its answer counts as false.
 */
#include "game/flow/audiolink.h"

#include <cctype>

#include "engine/ui/stringmanager.h"
#include "game/audio/audiogame.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/save/savegame.h"

namespace {

class flowAudioLink final : public gaAudioGame {
public:
    float realStepTime() override { return stepTimeUnscaled; }
    float gameStepTime() override { return stepTimeScaled; }
    int32_t activeViewCount() override {
        gaGame* game = gaGame::instance();
        // With no game object, one active view is reported.
        return game ? game->activeViewCount : 1;
    }
    bool inHubState() override {
        gaStateManager* states = gaStateManager::instance();
        return states && states->currentId() == kStateHub;
    }
    elRandomMT& randomMT() override {
        gaGame* game = gaGame::instance();
        // With no game object, the references point at gaAudioGame's own generators.
        return game ? game->randomMT : gaAudioGame::randomMT();
    }
    uint32_t& randomWord() override {
        gaGame* game = gaGame::instance();
        return game ? game->randomWord : gaAudioGame::randomWord();
    }
    int32_t driverColour() override {
        gaEventSetup* setup = gaEventSetup::instance();
        return setup ? setup->driverColour : -1;
    }
    bool trackIsHub() override {
        gaEventSetup* setup = gaEventSetup::instance();
        if (!setup || !setup->levelName.isValid()) return false;
        // The track id is the first three characters of the level's name.
        const char* name = setup->levelName.c_str();
        // Example: "HUB_02" and "hubA" both match, ignoring case; "hu" stops at its terminator
        // before the third character is read.
        for (int i = 0; i < 3; ++i)
            if (!name[i] || std::tolower(static_cast<unsigned char>(name[i])) != "hub"[i]) return false;
        return true;
    }
    elVec3 cameraPosition() override { return ::cameraPosition; }
    elViewport* subtitleView() override {
        gaGame* game = gaGame::instance();
        elSSP<gaView> view = game ? game->getView(0) : elSSP<gaView>();
        return view ? view->engineView() : nullptr;
    }
    bool subtitlesWanted() override {
        gaSaveGame* save = gaSaveGame::instance();
        if (save && save->settings.subtitlesEnabled) return true;
        gaStateManager* states = gaStateManager::instance();
        if (!states) return false;
        const int32_t current = states->currentId();
        // Subtitles are forced in the hub only while the state differs from the previous one and
        // the archives hook answers true; each hook is checked for null before it is called.
        const bool justEntered = current != states->previousId();
        if (current == kStateHub && justEntered && gaFlowAudioLink::archivesOpen && gaFlowAudioLink::archivesOpen())
            return true;
        if (justEntered && (current == kStateVideo || current == kStateLoadSave)) return true;
        if (states->isChanging(kStateVideo) || states->isChanging(kStateLoadSave)) return true;
        // Kept as is: a due lesson also wants subtitles, and asking runs the lesson
        // choice again (rewriting the manager's lesson index).
        return gaFlowAudioLink::lessonDue && gaFlowAudioLink::lessonDue();
    }
    const char* language() override {
        const elStringManager* strings = elStringManager::instance();
        return strings ? strings->getCurrentLanguageCode() : "";
    }
};

}  // namespace

bool (*gaFlowAudioLink::lessonDue)() = nullptr;
bool (*gaFlowAudioLink::archivesOpen)() = nullptr;

void gaInstallAudioGameLink() {
    // The link is a function-local static, so repeated installs hand over the same object.
    static flowAudioLink link;
    gaSetAudioGameLink(&link);
}
