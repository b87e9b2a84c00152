// gaTestVehicleDamage (state 38): one car model under a sky in a view of its
// own, with a free-fly camera, six fixed camera positions, a switch between
// three cars loaded in the background while the shown one fades out, a livery
// switch, a wheel-blur test and a ground square with the world axes. It
// writes no files and changes no game data. No trigger requests it: the start
// switch PELMAR_START_STATE does.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/input/inputdevice.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "game/camera/camerafly.h"
#include "game/dev/viewercarnode.h"
#include "game/base/state.h"
#include "game/base/statemanager.h"


class gaTestVehicleDamage : public gaState {
public:
    static constexpr int32_t kId = kStateVehicleTest;
    static constexpr const char* kVehicles[3] = {"vehicles/qmx/lod0", "vehicles/plk/lod0", "vehicles/hbz/lod0"};
    static constexpr const char* kSky = "sky/cma/sky";
    static constexpr const char* kLiveryVehicle = "vehicles/qmx/lod0";
    // Engine button bits read by the controls.
    static constexpr unsigned kAction = elButtonA, kBack = elButtonB, kAux1 = elButtonX, kAux2 = elButtonY,
                              kSelect = elButtonBack;
    enum Text { kHelpExit, kHelpCars, kVehicleName, kHelpScene, kHelpLiveries, kHelpCamera, kHelpWheelBlur, kTexts };
    // The screen's layer and the texts' width and vertical alignment.
    static constexpr int16_t kScreenLayer = 100;
    static constexpr float kTextWidth = 608.0f;
    static constexpr int32_t kTextVAlign = kTextVAlignMiddle;

    gaTestVehicleDamage() : gaState(kId, gaState::kFrontEnd) {}
    ~gaTestVehicleDamage() override;

    void enter(int32_t previousId) override;
    void update() override;
    void exit(int32_t nextId) override;
    const char* className() const override { return "gaTestVehicleDamage"; }

    void buildHelpTexts();
    void buildVehicleList();
    void buildCar();
    void buildSky();
    void readControls(float seconds);
    void nextVehicle();
    void cycleLivery();
    void nextCameraPreset();
    void drawSceneHelpers();
    void updateCamera();
    void spinBusyIcon(float seconds);
    void applyWheelBlur();
    // The vehicle line shows `text` (nothing before enter).
    void showVehicleText(const std::string& text);

    int32_t cameraPreset = 0;
    float screenWidth = 0.0f, screenHeight = 0.0f;
    elSSP<elViewport> view;
    elSSP<elUIScreen> screen;
    elSSP<elUIItemText> texts[kTexts];
    elSSP<elVisual2d> busyIcon;
    std::unique_ptr<gaCameraFly> flyCamera;
    elSSP<elVisual3d> carVisual;
    elSSP<elVisual3d> skyVisual;
    std::vector<std::string> vehicleNames;
    size_t currentVehicle = 0;
    elModelResource pendingModel;
    bool drawScene = true;
    int32_t livery = 0;
    float wheelBlurCharge = 0.0f;
    std::unique_ptr<gaViewerCarNode> carNode;
    // The camera line drawn last update.
    std::string cameraText;
};
