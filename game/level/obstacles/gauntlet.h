// Gauntlet objects: animated obstacles (spinners, swinging and sliding pieces) whose
// kinematic collider follows the animation exactly, with up to three sounds cued at
// animation frames.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual3d.h"
#include "game/level/gatlsingleton.h"

class btBulletWorldImporter;
class btTransform;
class gaAnimCollidingObj;

// Between the engine's four rows of three floats and the physics library's three
// basis rows plus origin (basis row i is column i of the engine's 3x3 part).
void copyMatrixToBulletTransform(btTransform& out, const elMatrix43& m);
void copyBulletTransformToMatrix(elMatrix43& out, const btTransform& t);

// What the gauntlet factory reads from a scene entity.
struct gaGauntletDesc {
    std::string effectName;
    std::string soundNames[3];
    elMatrix43 transform;
    float collisionOffset[3] = {};
    // Valid only while the factory's create runs.
    const char* resourceName = "";
    float frameOffset = 0.0f;
    float animationSpeed = 1.0f;
    float capRadius = 0.0f;
    float capMass = 0.0f;
    float capRotationalVelocity = 0.0f;
    uint8_t animationLoop = 1;
};

class gaGauntletObject {
    EL_BLOCK_POOLED(gaGauntletObject, elPoolId::gaEntityGauntlet)
public:
    // A sound played when the animation passes its frame.
    class CueSound {
    public:
        virtual ~CueSound() = default;
        virtual void moveTo(const elVec3& position) = 0;
        virtual void play() = 0;
        virtual void stop() = 0;
    };
    struct Cue {
        std::string soundName;
        float frame = 0.0f;
        std::unique_ptr<CueSound> sound;
    };
    // Looks a cue's name up in the game's sound table: the sound and its trigger
    // frame, or null when the name is not there. Installed by the audio side.
    static inline std::unique_ptr<CueSound> (*makeCueSound)(const char* name, float& frame) = nullptr;

    explicit gaGauntletObject(const gaGauntletDesc& desc);
    ~gaGauntletObject();
    gaGauntletObject(const gaGauntletObject&) = delete;
    gaGauntletObject& operator=(const gaGauntletObject&) = delete;

    void play();
    void stop();
    void setFrame(float frame);
    void update(float seconds);
    // Objects whose resource name has no folder are inert: no model, body or sounds.
    bool isInert() const { return m_inert; }
    float currentFrame() const;

    std::string name;
    std::string fileName;
    std::string resourceName;
    elAnimationResource animation;
    Cue cues[3];
    elMatrix43 transform;
    float collisionOffset[3] = {};
    float startFrame = 0.0f;
    float speed = 1.0f;
    float capRadius = 0.0f;
    float capMass = 0.0f;
    float capRotationalVelocity = 0.0f;
    uint8_t loops = 0;
    elSSP<elVisual3d> visual;
    gaAnimCollidingObj* collider = nullptr;
    btBulletWorldImporter* importer = nullptr;
    float length = 0.0f;
    uint8_t stopped = 0;

private:
    void setUp();
    void createCollider();

    bool m_inert = false;
    // The frame shown when there is no visual.
    float m_frame = 0.0f;
};

EL_BLOCK_POOL_BIND(gaGauntletObject)

class gaGauntletManager : public gatl::gaSingleton<gaGauntletManager> {
public:
    // The scaled frame step; installed by the game.
    static inline float (*frameSecondsHook)() = nullptr;

    gaGauntletManager() = default;
    ~gaGauntletManager() override;

    void update() override;
    void update(float seconds);
    void add(gaGauntletObject* object) { objects.push_back(object); }
    // The first object whose name equals the text exactly.
    gaGauntletObject* findObject(const char* name) const;

    std::vector<gaGauntletObject*> objects;
};
