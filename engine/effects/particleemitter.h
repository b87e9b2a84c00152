// elParticleEmitter: the data-driven particle system. Everything it does is
// set by the named parameters of particleparams.h, which come from a particle
// script, from a scripted effect's table or from the live link one at a time.
//
// Work is split by concern: construction, defaults, reading tables and
// parameter edits (particlescript.cpp), the state machine, emission, wind and
// transforms (particleemitter.cpp), and what happens to one particle at birth
// and in each update (particlebirth.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/effects/particle.h"
#include "engine/effects/particleparams.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/visual/visualcustom.h"

class elScriptRef;
class elParticleEmitterLink;
struct elLinkParam;

class elParticleEmitter : public elParticleSystem {
public:
    enum State : int32_t { Stopped = 0, Starting = 1, Emitting = 2, Stopping = 3 };

    // Emitter-only state of one pool record.
    struct ParticleState {
        float age = 0;
        float life = 0;
        elVec3 velocity{0, 0, 0};
        elVec3 acceleration{0, 0, 0};
        float spin = 0;
        float flipSpeed = 0;
        bool flipRising = false;
        float growth = 0;
        float drag = 0;
        float uvTimer = 0;
        float uvFrameTime = 0;
        float uvStepU = 0;
        float uvStepV = 0;
        bool uvAnimated = false;
        bool randomMotion = false;
        float randomPeriod = 0;
        float randomTimer = 0;
        elVec3 randomPush{0, 0, 0};
        elVec4 colourFrom{1, 1, 1, 1};
        elVec4 colourTo{1, 1, 1, 1};
        int32_t colourIndex = 0;
        float colourTimer = 0;
    };

    // Defaults and a visual whose system is this emitter; the pool stays
    // empty until a table is applied.
    elParticleEmitter();
    // The same, then the particle script applied.
    explicit elParticleEmitter(const char* scriptResource);
    // The live link's form: parameters registered with the link; with a name,
    // a visual shown in the default view and a pool of "Max_Particles".
    elParticleEmitter(const char* name, elParticleEmitterLink* link);
    ~elParticleEmitter() override;

    // ---- parameters, scripts, edits -------------------------------------------
    void resetDefaults();
    // Runs the script and applies the first entry of its "Scene" table; false
    // when the script has no such entry (nothing is applied then).
    bool loadScript(const char* scriptResource);
    void readParameters(const elScriptRef& table);
    // Applies one edited parameter (the link wrote its new value already).
    virtual void onParameterChanged(const elLinkParam& parameter);
    virtual void describeParameter(std::string& out, const char* name) const;
    virtual void parameterGroupName(std::string& out, uint32_t flags) const;
    // Takes the visual out of the default view, breaks the counted pair of
    // visual and emitter and releases the visual.
    void releaseVisual();
    elSSP<elVisualParticle> getVisual() const { return visual; }

    // Number parsing of table values: skips tabs, line ends, spaces and
    // commas, reads one number up to the next space; the characters consumed.
    // A value that does not parse, or is not finite, leaves `out` unchanged.
    static int32_t parseFloatToken(const char* text, float& out);
    // Render order of a "Priority" read from a script and edited live.
    static int32_t scriptRenderOrder(int32_t priority);
    static int32_t linkRenderOrder(int32_t priority);

    // ---- simulation ----------------------------------------------------------
    void update(float dt);
    // Stores the vector, then one step of the game's scaled frame time.
    void updateInWind(const elVec3& vector);
    void setEmitting(bool on);
    void killAllParticles(bool resetState);

    virtual void setTransform(const elMatrix43& m);
    virtual void getTransform(elMatrix43& m) const { m = localTransform; }
    virtual void syncVisualTransform();
    virtual void getLinkedWorldTransform(elMatrix43& m) const;

    // Seeds: emitters take the low word of the performance counter, or the
    // held seed while one is held (tests and fixed-step runs).
    static void holdSeed(uint32_t seed);
    static void releaseSeed();
    // The game's scaled frame time for updateInWind (1/60 s until installed).
    static inline float (*frameTime)() = nullptr;

    // ---- members ---------------------------------------------------------------
    elSSP<elVisualParticle> visual;
    std::vector<ParticleState> particleStates;
    std::vector<elVec3> localPositions;
    elParticleEmitterParams params;
    elVec2 coneHalfAngleRad{0, 0};
    elVec2 coneDirectionRad{0, 0};
    float velStretchMaxSquared = 25.0f;
    float killDistanceSquared = 0.01f;
    elVec3 debugDirection{0, 0, 1};
    elMatrix43 savedCamera;
    float lifeScale = 1.0f;
    float speedScale = 1.0f;
    float alphaScale = 1.0f;
    int32_t lastEmitIndex = 0;
    float lifeClock = 0.0f;
    float emitClock = 0.0f;
    float delayClock = 0.0f;
    uint32_t random = 0;
    int32_t state = Stopped;
    elVec2 initialSpinRad{0, 0};
    elVec2 spinRad{0, 0};
    elMatrix43 worldMatrix;
    elMatrix43 localTransform;
    elMatrix43 savedTransform;
    bool debugMotionActive = false;
    elVec3 windCurrent{0, 0, 0};
    elVec3 windTarget{0, 0, 0};
    float windTimer = 0.0f;
    elParticleEmitterLink* link = nullptr;  // not counted: the link owns the emitter
    int32_t peakAliveCount = 0;
    float emitInterval = 0.0f;
    elSSP<elCollisionPrimitive3d> shapeMesh;
    elVec3 meshNormal{0, 0, 0};
    bool visualInView = false;
    elVec3 velocity{0, 0, 0};
    float emitCarry = 0.0f;

    // Pre-simulation steps of the last start (tests read it).
    int32_t lastPreTickSteps = 0;

private:
    void createVisual();
    void applyVisualSettings(int32_t renderOrder);
    void resizePool(bool killAll);
    void loadShapeMesh();
    void derive();
    void startEmission();
    void preSimulate();
    bool anyAlive() const;
    void emissionStep(float dt);
    void windStep(float dt);
    void debugMotionStep(float dt);
    void birth(uint32_t i);
    // False when the particle died.
    bool updateParticle(uint32_t i, float t);
    elVec4 colourAt(int32_t index, float mix) const;
};
