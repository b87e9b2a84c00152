// A player view of the game object: what the game decides about a view (name, sort
// priority, player index, kind, flags, screen rectangle, camera, lights, fog and the
// visuals shown in it). Each one owns the engine viewport the graphics device records
// and draws; publishToEngine hands the game's decisions over to it once a frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/colour.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"

class elVisual;
class elViewport;

struct gaViewCamera {
    float nearPlane = 0.1f;
    float farPlane = 800.0f;
    float fov = 60.0f;
    float aspect = 16.0f / 9.0f;
    // Rows: right, up, forward, position.
    elMatrix43 transform;
};

struct gaViewLight {
    elColour ambient;
    elColour diffuse;
    elColour specular;
    elVec3 direction;
};

struct gaViewFog {
    bool enabled = false;
    elColour colour;
    float start = 0.0f;
    float end = 0.0f;
    float third = 0.0f;
    float lowerLimit = 0.0f;
    float upperLimit = 0.0f;
};

class gaView : public elSSPBase {
public:
    static constexpr uint32_t kFlagNoScreen = 0x20;
    static constexpr uint32_t kFlagFog = 0x100;
    static constexpr uint32_t kFlagOffScreen = 0x800;
    // Kind 3 is an off-screen reflection target.
    static constexpr int32_t kKindReflection = 3;

    gaView(const char* name, int32_t sortPriority, uint32_t capacity, int32_t playerIndex, int32_t kind);
    ~gaView() override;
    gaView(const gaView&) = delete;
    gaView& operator=(const gaView&) = delete;

    // Adding a visual that is already in the view has no effect.
    void addVisual(elVisual* visual);
    void removeVisual(elVisual* visual);
    bool hasVisual(const elVisual* visual) const;
    // Stable sort of the list by render order; the next publish hands the new order on.
    void sortVisuals();
    void setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        rect[0] = left;
        rect[1] = top;
        rect[2] = right;
        rect[3] = bottom;
    }
    // Copies the rectangle, camera, lights, fog, visibility and visual list into the
    // engine viewport. The visuals are counted there from then on, so the list is
    // handed over here rather than on every add.
    void publishToEngine();
    elViewport* engineView() const { return m_engineView.get(); }

    std::string name;
    int32_t sortPriority;
    int32_t playerIndex;
    int32_t kind;
    uint32_t flags = kFlagNoScreen;
    uint8_t onScreen = 1;
    uint8_t fogSwitch = 0;
    int32_t rect[4] = {0, 0, 0, 0};
    gaViewCamera camera;
    gaViewLight lights[4];
    gaViewFog fog;
    std::vector<elVisual*> visuals;

private:
    elSSP<elViewport> m_engineView;
    // The view's own visuals as the last publish handed them to the engine view.
    std::vector<elSSP<elVisual>> m_handed;
};
