#include "game/results/snapshotscene.h"

#include <algorithm>

#include "engine/core/math/colour.h"
#include "engine/core/memory/ssp.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "game/camera/camera.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraorbit.h"
#include "game/camera/cameraset.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/input/inputmanager.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/race/racelevel.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/carparams.h"
#include "game/vehicle/handling/collbox.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"

namespace {

gaRaceSnapshotScene g_scene;

elSSP<gaView> mainView() {
    gaGame* game = gaGame::instance();
    return game ? game->getView(0) : elSSP<gaView>();
}

// The top speed of the car's highest gear (metres per second), 0 when unknown.
float topSpeedOf(const gaPlayerBase& player) {
    const gaCarParams* params = player.vehicleParams;
    if (!params || params->gearCount <= 0) return 0.0f;
    // Slot 0 is reverse; the forward gears follow.
    const int32_t gear = std::min(params->gearCount, int32_t(gaCarParams::kGearSlots) - 1);
    return params->gearTopSpeedMs[gear];
}

}  // namespace

gaPlayerBase* gaRaceSnapshotScene::first() {
    gaPlayerList* list = gaPlayerList::instance();
    return list && !list->allPlayers.empty() ? list->allPlayers.front() : nullptr;
}

gaCameraController* gaRaceSnapshotScene::firstController() {
    gaPlayerBase* player = first();
    gaCameraSet* set = gaCameraSet::instance();
    if (!player || !set) return nullptr;
    for (int32_t i = 0; i < gaCameraSet::kMaxControllers; ++i)
        if (set->playerSlots[i] == player->index && set->controllers[i]) return set->controllers[i];
    return nullptr;
}

bool gaRaceSnapshotScene::firstPlayer(elVec3& position, elMatrix43& transform, elVec3& up, float& boxHeight,
                                      float& speedRatio) {
    gaPlayerBase* player = first();
    if (!player) return false;
    position = player->position();
    gaVehiclePhys* vehicle = player->getVehicle();
    transform = vehicle ? vehicle->m_transform : elMatrix43();
    // The wheels' ground contact stands for the body's contact plane.
    up = elVec3();
    if (vehicle)
        for (const gaVehicleWheel* wheel : vehicle->wheels)
            if (wheel && wheel->onGround) up += wheel->contactNormal;
    if (up.length() <= 0.0f) up = transform.row[1];
    boxHeight = player->collisionBox ? player->collisionBox->halfExtents.y * 2.0f : 0.0f;
    const float top = topSpeedOf(*player);
    speedRatio = top > 0.0f ? player->speed() / top : 0.0f;
    return true;
}

void gaRaceSnapshotScene::captureVisuals(gaSnapshotEntry& entry) {
    const elSSP<gaView> view = mainView();
    if (!view) return;
    gaSnapshotCaptureVisuals(view->visuals.data(), view->visuals.size(), entry.visualCopies);
}

void gaRaceSnapshotScene::restoreVisuals(const gaSnapshotEntry& entry) {
    // Nothing of the live scene shows but what the moment held.
    if (const elSSP<gaView> view = mainView()) gaSnapshotHideVisuals(view->visuals.data(), view->visuals.size());
    gaSnapshotRestoreVisuals(entry.visualCopies);
    // The tyre tracks laid up to the moment (segments as the cars record them:
    // slot, on-ground flag, point, normal, (u right, u left, v per unit), half width, colour).
    if (elGraphicsDevice* device = elGraphicsDevice::instance()) {
        device->resetTyreTracks();
        for (const gaSurfaceSegment& s : entry.surfaceSegments)
            device->addTyreTrackPoint(s.kind, s.flag != 0, s.points[0], s.points[1], s.points[2].x, s.points[2].y,
                                      s.width, s.points[2].z, elColour(s.values[0], s.values[1], s.values[2], s.values[3]));
    }
    if (gaPlayerList* list = gaPlayerList::instance())
        for (gaPlayerBase* player : list->localPlayers)
            if (player && player->car) player->car->setVisible(true);
}

// A stopped car is taken from close by (3 m): nearer than the car's own size,
// the eye would stand over it or inside it and the picture would hold a wheel
// and a piece of the body. The orbit keeps far enough to show the whole car.
float gaRaceSnapshotScene::framed(float distance, float fovDegrees) {
    gaPlayerBase* player = first();
    const elVec3 half = player && player->collisionBox ? player->collisionBox->halfExtents : kDefaultHalfExtents;
    // The moment looks at the car raised by its box height / 1.5.
    return gaCameraOrbit::framedRadius(distance, half, half.y * 2.0f / 1.5f, fovDegrees);
}

void gaRaceSnapshotScene::showCamera(const gaSnapshotEntry& entry, float distance) {
    gaCameraController* controller = firstController();
    if (!controller) return;
    controller->requestSwitch(gaCameraIdOrbit, true);
    controller->applyPendingSwitch();
    auto* camera = dynamic_cast<gaCameraOrbit*>(controller->getCamera(gaCameraIdOrbit));
    if (!camera) return;
    if (gaPlayerBase* player = first())
        if (gaVehiclePhys* vehicle = player->getVehicle()) vehicle->resetTransform(entry.carTransform);
    elVec3 up = entry.up.normalised();
    if (up.length() <= 0.0f) up = elVec3(0.0f, 0.0f, 1.0f);
    camera->orbitCentre = entry.lookAt;
    camera->setOrbit(ga3dSnapShot::kStickOrbit, framed(distance, camera->fov), up);
    for (int32_t i = 0; i < kSettleSteps; ++i) camera->orbitStep(true);
}

void gaRaceSnapshotScene::orbit(float speed, float distance, const elVec3& lookAt) {
    gaCameraController* controller = firstController();
    auto* camera = controller ? dynamic_cast<gaCameraOrbit*>(controller->getCamera(gaCameraIdOrbit)) : nullptr;
    if (!camera) return;
    camera->orbitCentre = lookAt;
    camera->setOrbit(speed, framed(distance, camera->fov), camera->orbitAxis);
    camera->orbitStep(false);
}

void gaRaceSnapshotScene::captureFireTrails(gaSnapshotEntry& entry) {
    entry.fireStates.clear();
    entry.fireSegments.clear();
    entry.fireSegmentCursor = entry.fireSegmentsUsed = 0;
    gaFireTreadManager* trails = gaFireTreadManager::instance();
    if (!trails || !trails->visual || !trails->visual->shown) return;
    entry.fireStates = trails->states;
    entry.fireSegments = trails->segments;
    entry.fireSegmentCursor = trails->segmentCursor;
    entry.fireSegmentsUsed = trails->segmentsUsed;
}

void gaRaceSnapshotScene::restoreFireTrails(const gaSnapshotEntry& entry) {
    gaFireTreadManager* trails = gaFireTreadManager::instance();
    if (!trails) return;
    trails->reset();
    // A moment taken without trails leaves the ring as the reset made it.
    if (entry.fireSegments.size() == trails->segments.size() && entry.fireStates.size() == trails->states.size()) {
        trails->states = entry.fireStates;
        trails->segments = entry.fireSegments;
        trails->segmentCursor = entry.fireSegmentCursor;
        trails->segmentsUsed = entry.fireSegmentsUsed;
    }
    // Shown with the restored segments (a step of no time rebuilds the ribbon).
    trails->update(0.0f);
}

void gaRaceSnapshotScene::viewerInput(float& a, float& b, float& c) {
    a = b = c = 0.0f;
    gaInputManager* input = gaLevelInputManager;
    if (!input) return;
    input->update();
    const gaPlayerControls& record = input->controls(0);
    a = record.accelerate != 0.0f ? -record.accelerate : input->getKeyboardTurnAxis();
    b = record.brake;
    c = record.spareValue != 0.0f ? record.spareValue : input->getKeyboardPitchAxis();
}

void gaRaceSnapshotScene::viewerButtons(bool& capture, bool& next) {
    capture = next = false;
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    if (!device) return;
    capture = device->wasPressed(4);
    next = device->wasPressed(8);
}

void gaInstallSnapshotScene(ga3dSnapShot* snap) {
    if (snap) snap->scene = &g_scene;
}
