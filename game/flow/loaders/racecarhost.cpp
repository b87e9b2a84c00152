#include "game/flow/loaders/racecarhost.h"

#include "game/camera/cameraboom.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/level/levelenvironment.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/race/racemanager.h"

float gaRaceCarHost::levelDirtDefault() const {
    const gaLevelEnvironment* level = gaLevelEnvironment::instance();
    return level ? level->dirtDefault : gaGameCarHost::levelDirtDefault();
}

void gaRaceCarHost::levelMudColour(float out[4]) const {
    const gaLevelEnvironment* level = gaLevelEnvironment::instance();
    if (!level) {
        gaGameCarHost::levelMudColour(out);
        return;
    }
    out[0] = level->mudColour.x;
    out[1] = level->mudColour.y;
    out[2] = level->mudColour.z;
    out[3] = level->mudColour.w;
}

bool gaRaceCarHost::levelShadowColours(elVec4& first, elVec4& second) const {
    const gaLevelEnvironment* level = gaLevelEnvironment::instance();
    if (!level) return false;
    first = level->shadowColour;
    second = level->shadowAmbientColour;
    return true;
}

elModelResource gaRaceCarHost::levelShadowMapModel() const {
    const gaLevelEnvironment* level = gaLevelEnvironment::instance();
    return level ? level->shadowMapModel : elModelResource();
}

bool gaRaceCarHost::bumperCamera(BumperCamera& out) const {
    // Only the first camera controller counts, and only while it looks through the
    // bumper camera.
    const gaCameraSet* set = gaCameraSet::instance();
    const gaCameraController* controller = set ? set->controllers[0] : nullptr;
    if (!controller || controller->currentId != gaCameraIdBumper) return false;
    const auto* boom = dynamic_cast<const gaCameraBoom*>(controller->getCamera(gaCameraIdBumper));
    if (!boom) return false;
    const auto* view = dynamic_cast<const gaPlayerCameraView*>(controller->player);
    out.player = view ? view->player.playerIndex() : controller->playerIndex;
    out.showVehicle = boom->showVehicle;
    out.minAlpha = boom->minAlpha;
    out.innerRadius = boom->alphaInnerRadius;
    out.outerRadius = boom->alphaOuterRadius;
    return true;
}

float gaRaceCarHost::playerDistance(int32_t a, int32_t b) const {
    const gaPlayerList* players = gaPlayerList::instance();
    if (!players || a < 0 || b < 0 || a >= gaPlayerBase::kMaxPlayers || b >= gaPlayerBase::kMaxPlayers) return -1.0f;
    return players->distance[a][b];
}

bool gaRaceCarHost::showroom() const {
    const gaRaceManager* race = gaRaceManager::instance();
    return race && race->presentation;
}

gaRaceCarHost& gaRaceCarHost::instance() {
    static gaRaceCarHost host;
    return host;
}
