// Building emitters, defaults, reading parameter tables and applying one
// edited parameter.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/files/filemanager.h"
#include "engine/core/names/token.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/core/singleton.h"
#include "engine/effects/particleemitter.h"
#include "engine/effects/particleemitterlink.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "engine/visual/visualcustom.h"

// Supplies the starting value of an emitter's random state; resetDefaults reseeds from it on every
// reset.
uint32_t elParticleEmitterSeed();

namespace {

// derive multiplies degree parameters by this; the cone angle takes half of it, so the stored
// angle becomes a half angle.
constexpr float kScriptDegToRad = 0.017453293f;
// Range text describeParameter reports for Emitter_Life_Var and any name containing Colour_ that
// the parameter table does not list.
constexpr const char* kAnyColourRange = "0 600 0 10 0.0001 4";

// A resource name the emitter may hand to the packs: relative, inside the
// data folders, of printable characters and of bounded length.
bool isPackRelative(const std::string& name)
{
    // Empty names and names longer than 96 characters are refused before any scanning.
    if (name.empty() || name.size() > 96)
        return false;
    // Absolute paths and any name containing a colon are refused.
    if (name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    // Any "..", even inside a file name, refuses the whole name.
    if (name.find("..") != std::string::npos)
        return false;
    // Control characters and every byte above 126, including all non-ASCII bytes, refuse the name.
    for (unsigned char c : name)
        if (c < 32 || c > 126)
            return false;
    return true;
}

void loadTextureSet(const std::string& name)
{
    // A refused name requests nothing and reports nothing.
    if (!isPackRelative(name))
        return;
    // Without a graphics service nothing loads; the set is requested with async false.
    if (elGraphicsDevice* gd = elGraphicsDevice::instance())
        gd->loadTextureSet(elTextureResource(name.c_str()), false);
}

}  // namespace

elParticleEmitter::elParticleEmitter()
{
    // resetDefaults releases any visual it finds, so the visual can only be created after it.
    resetDefaults();
    createVisual();
}

elParticleEmitter::elParticleEmitter(const char* scriptResource) : elParticleEmitter()
{
    // A failed load leaves the defaults in place, with the visual already created.
    loadScript(scriptResource);
}

elParticleEmitter::elParticleEmitter(const char* name, elParticleEmitterLink* owner)
{
    resetDefaults();
    link = owner;
    if (link) {
        // Registers every table parameter with the link by its address inside params, its type,
        // key and flags.
        const elParticleParamInfo* t = elParticleParamTable();
        for (int32_t i = 0; i < elParticleParamCount(); ++i)
            link->addParam(t[i].address(params), t[i].type, t[i].key, t[i].flags());
    }
    // An unnamed emitter has no visual and no particle pool; only its parameters are linked.
    if (!name || !*name)
        return;
    createVisual();
    // The script mapping of Priority is used here, while later link edits of Priority go through
    // linkRenderOrder.
    applyVisualSettings(scriptRenderOrder(params.priority));
    if (elViewport* v = elViewportManager::instance().getDefaultViewport()) {
        v->addVisual(visual.get());
        // Records the addition so releaseVisual removes the visual only when it was added to the
        // viewport.
        visualInView = true;
    }
    // killAll clears every alive bit of the fresh pool.
    resizePool(true);
}

elParticleEmitter::~elParticleEmitter()
{
    shapeMesh.reset();
    localPositions.clear();
    particleStates.clear();
    // The visual's pointer back to the emitter is cleared only when it still refers to this
    // emitter.
    if (visual && visual->particleSystem.get() == static_cast<elSSPBase*>(this))
        visual->particleSystem = elSSP<elSSPBase>();
    visual.reset();
}

void elParticleEmitter::createVisual()
{
    visual = new elVisualParticle();
    visual->setParticleSystem(this);
}

void elParticleEmitter::releaseVisual()
{
    if (!visual)
        return;
    if (visualInView)
        if (elViewport* v = elViewportManager::instance().getDefaultViewport())
            v->removeVisual(visual.get());
    visualInView = false;
    // keep holds the visual so it can still be told to drop the emitter; clearing the member first
    // means a destructor run from that call finds no visual and skips its own clean-up.
    elSSP<elVisualParticle> keep = visual;
    visual.reset();
    // Dropping the visual's hold on the emitter may destroy the emitter
    // itself when the visual held its last reference: nothing follows.
    keep->setParticleSystem(nullptr);
}

void elParticleEmitter::resetDefaults()
{
    // Every parameter returns to its default-constructed value.
    params = elParticleEmitterParams();
    lifeScale = speedScale = alphaScale = 1.0f;
    worldMatrix.setIdentity();
    localTransform.setIdentity();
    savedTransform.setIdentity();
    lastEmitIndex = 0;
    lifeClock = emitClock = delayClock = 0.0f;
    windCurrent = windTarget = elVec3(0, 0, 0);
    windTimer = 0.0f;
    velocity = elVec3(0, 0, 0);
    emitCarry = 0.0f;
    emitInterval = 0.0f;
    peakAliveCount = 0;
    state = Stopped;
    random = elParticleEmitterSeed();
    debugDirection = elVec3(0, 0, 1);
    debugMotionActive = false;
    // Runs after params are reset so the radian and squared values match the defaults.
    derive();
    shapeMesh.reset();
    // An existing visual is released, so callers needing one must create it after this call, as
    // the constructors do.
    if (visual)
        releaseVisual();
}

// Converts degree parameters to radians and squares two distances; edits of any of these six
// parameters must be followed by derive. E.g. a Velocity_Cone_Angle of 90 gives a coneHalfAngleRad
// of about 0.785.
void elParticleEmitter::derive()
{
    initialSpinRad = params.initialSpinMinMax * kScriptDegToRad;
    spinRad = params.spinMinMax * kScriptDegToRad;
    coneHalfAngleRad = params.velocityConeAngle * (kScriptDegToRad * 0.5f);
    coneDirectionRad = params.velocityConeDirection * kScriptDegToRad;
    velStretchMaxSquared = params.velStretchMax * params.velStretchMax;
    killDistanceSquared = params.gravityWellKillDistance * params.gravityWellKillDistance;
}

bool elParticleEmitter::loadScript(const char* scriptResource)
{
    if (!scriptResource || !*scriptResource)
        return false;
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource(scriptResource));
    if (!context)
        return false;
    // Only the first entry of the global Scene table is read; a missing or non-table Scene or
    // first entry returns false with params untouched.
    const elScriptRef scene = context->getGlobal("Scene");
    if (scene.type() != kScriptTable)
        return false;
    const elScriptRef first = scene.getAt(0);
    if (first.type() != kScriptTable)
        return false;
    // Besides the fields, this resizes the pool, sets the state, applies visual settings and loads
    // the shape mesh.
    readParameters(first);
    return true;
}

// Returns how many characters were consumed, leading whitespace and commas plus the token up to
// the next space, even when the token does not parse. E.g. " 1.5 2" reads 1.5 and returns 4, so
// the next call starts at " 2".
int32_t elParticleEmitter::parseFloatToken(const char* text, float& out)
{
    // A null text consumes nothing and leaves out unchanged.
    if (!text)
        return 0;
    int32_t skipped = 0;
    while (text[skipped] == '\t' || text[skipped] == '\n' || text[skipped] == '\r' || text[skipped] == ' ' ||
           text[skipped] == ',')
        ++skipped;
    const char* start = text + skipped;
    // Only a space ends a token; tabs and commas are skipped only before it.
    const char* space = std::strchr(start, ' ');
    const size_t len = space ? size_t(space - start) : std::strlen(start);
    char copy[64];
    // Tokens longer than 63 characters are cut for parsing, yet their full length is still counted
    // as consumed.
    const size_t n = len < sizeof copy - 1 ? len : sizeof copy - 1;
    std::memcpy(copy, start, n);
    copy[n] = '\0';
    float v = 0.0f;
    // On a parse failure or a non-finite result, out keeps its previous value, which is how
    // callers keep current values.
    if (std::sscanf(copy, "%f", &v) == 1 && std::isfinite(v))
        out = v;
    return skipped + int32_t(len);
}

// E.g. priority 0 gives 180, 127 gives 53 and 128 gives -129.
int32_t elParticleEmitter::scriptRenderOrder(int32_t priority)
{
    // Kept as is: scripts and the live link map "Priority" differently (128
    // from a script and 241 from the link both start the negative orders).
    return priority <= 127 ? 180 - priority : -(priority + 1);
}

int32_t elParticleEmitter::linkRenderOrder(int32_t priority)
{
    // E.g. priority 240 gives -60 and 241 gives -242.
    return priority <= 240 ? 180 - priority : -(priority + 1);
}

void elParticleEmitter::readParameters(const elScriptRef& table)
{
    const elParticleParamInfo* t = elParticleParamTable();
    for (int32_t k = 0; k < elParticleParamCount(); ++k) {
        const elParticleParamInfo& info = t[k];
        // Parameters not marked fromScript and keys absent from the table keep their current
        // values.
        if (!info.fromScript || !table.hasField(info.key))
            continue;
        const char* text = table.getString(info.key);
        if (!text)
            continue;  // neither a number nor a text: the value stays
        void* a = info.address(params);
        switch (info.type) {
        case elLinkParamType::Bool: {
            // The current value seeds v, so an unparsable token leaves the flag as it was; any
            // positive number sets it.
            float v = *static_cast<bool*>(a) ? 1.0f : 0.0f;
            parseFloatToken(text, v);
            *static_cast<bool*>(a) = v > 0.0f;
            break;
        }
        case elLinkParamType::Int:
        case elLinkParamType::Enum: {
            // Integers are seeded the same way; the conversion truncates toward zero, so 3.9
            // becomes 3 and -2.5 becomes -2.
            float v = float(*static_cast<int32_t*>(a));
            parseFloatToken(text, v);
            // Held before the conversion, so huge numbers cannot overflow it.
            v = v < -16777216.0f ? -16777216.0f : v > 16777216.0f ? 16777216.0f : v;
            *static_cast<int32_t*>(a) = int32_t(v);
            break;
        }
        case elLinkParamType::Float:
            parseFloatToken(text, *static_cast<float*>(a));
            break;
        case elLinkParamType::Vec2: {
            elVec2& v = *static_cast<elVec2*>(a);
            // Each component continues where the previous token ended; a missing component keeps
            // its old value.
            const int32_t n = parseFloatToken(text, v.x);
            parseFloatToken(text + n, v.y);
            break;
        }
        case elLinkParamType::Vec3: {
            elVec3& v = *static_cast<elVec3*>(a);
            int32_t n = parseFloatToken(text, v.x);
            n += parseFloatToken(text + n, v.y);
            parseFloatToken(text + n, v.z);
            break;
        }
        case elLinkParamType::Colour: {
            elVec4& v = *static_cast<elVec4*>(a);
            int32_t n = parseFloatToken(text, v.x);
            n += parseFloatToken(text + n, v.y);
            n += parseFloatToken(text + n, v.z);
            parseFloatToken(text + n, v.w);
            break;
        }
        case elLinkParamType::String:
            // Only names inside the packs are taken; others keep the value.
            if (isPackRelative(text))
                *static_cast<std::string*>(a) = text;
            break;
        default:
            break;
        }
        // Each field read from the script is passed to elHoldParticleParam before the next entry.
        elHoldParticleParam(info, params);
    }

    // With all fields read, the derived values are refreshed and the pool is resized without
    // killing living particles.
    derive();
    resizePool(false);
    // The Emit value picks Starting or Stopping for the new parameters.
    state = params.emit ? Starting : Stopping;
    applyVisualSettings(scriptRenderOrder(params.priority));
    // Loaded last, once both Emit_Shape and its resource name have been read.
    loadShapeMesh();
}

void elParticleEmitter::resizePool(bool killAll)
{
    // A negative Max_Particles gives an empty pool.
    const uint32_t n = params.maxParticles < 0 ? 0u : uint32_t(params.maxParticles);
    particleStates.resize(n);
    resizeParticles(n);
    resizeBits(n);
    if (killAll)
        clearAllAlive();
    else
        recountAlive();  // bits of records that went away no longer count
    // Local positions exist only for local-space emission, one per particle slot, and are zeroed
    // on every resize.
    if (!params.emitInWorldSpace)
        localPositions.assign(n, elVec3(0, 0, 0));
    // Keeps lastEmitIndex inside the pool; e.g. shrinking to 50 slots with the index at 70
    // restarts it at 0.
    if (lastEmitIndex >= int32_t(n))
        lastEmitIndex = 0;
}

void elParticleEmitter::applyVisualSettings(int32_t renderOrder)
{
    if (!visual)
        return;
    // Textures change only for an accepted name; otherwise the visual keeps its previous ones and
    // loadTextureSet below requests nothing.
    if (isPackRelative(params.particleResource)) {
        visual->textureSet1 = elModelResource(params.particleResource.c_str());
        visual->texture1 = elModelResource(params.particleResource.c_str());
    }
    visual->markDirty();
    visual->lastFlag = 1;
    visual->shown = 1;
    visual->setVisible(true);
    visual->additive = params.additive ? 1 : 0;
    visual->renderOrder = renderOrder;
    loadTextureSet(params.particleResource);
    visual->soft = params.soft ? 1 : 0;
    visual->softness = params.softness;
}

void elParticleEmitter::loadShapeMesh()
{
    // Only an Emit_Shape of 3 uses a mesh; any other shape or a refused name drops the current
    // mesh.
    if (params.emitShape != 3 || !isPackRelative(params.emitShapeResource)) {
        shapeMesh.reset();
        return;
    }
    char path[128];
    // E.g. resource rocks/a checks graphics/rocks/a.hzc; a path not fitting in 128 bytes drops the
    // mesh.
    const int n = std::snprintf(path, sizeof path, "graphics/%s%s", params.emitShapeResource.c_str(), ".hzc");
    if (n < 0 || size_t(n) >= sizeof path) {
        shapeMesh.reset();
        return;
    }
    elFileManager* files = elSingleton<elFileManager>::instance();
    elCollisionDevice3d* device = elSingleton<elCollisionDevice3d>::instance();
    // A missing file service, collision device or mesh file drops the mesh instead of creating
    // one.
    if (!files || !device || !files->exists(path)) {
        shapeMesh.reset();
        return;
    }
    // The old mesh is released before the new trimesh is created from the bare resource name.
    shapeMesh.reset();
    shapeMesh = device->createTrimesh(elModelResource(params.emitShapeResource.c_str()), 0);
}

void elParticleEmitter::onParameterChanged(const elLinkParam& parameter)
{
    // Any edit, even of an unknown value, resets the peak alive count.
    peakAliveCount = 0;
    // Finds the table entry from the changed value; values not in the table end the call.
    const elParticleParamInfo* info = elFindParticleParam(params, parameter.value);
    if (!info)
        return;
    elHoldParticleParam(*info, params);
    const std::string key = info->key;
    // A resource name that would leave the packs is refused.
    if (key == "Particle_Resource" && !isPackRelative(params.particleResource))
        params.particleResource = elParticleEmitterParams().particleResource;
    // An empty shape name is kept as is.
    if (key == "Emit_Shape_Resource" && !params.emitShapeResource.empty() &&
        !isPackRelative(params.emitShapeResource))
        params.emitShapeResource.clear();
    // Emit_Shape always reloads or drops the mesh; a resource edit does so only while the shape is
    // 3.
    if (key == "Emit_Shape") {
        loadShapeMesh();
    } else if (key == "Emit_Shape_Resource") {
        if (params.emitShape == 3)
            loadShapeMesh();
    } else if (key == "Initial_Spin_MinMax" || key == "Spin_MinMax" || key == "Velocity_Cone_Angle" ||
               key == "Velocity_Cone_Direction" || key == "Vel_Stretch_Max" || key == "Gravity_Well_Kill_Distance") {
        derive();
    } else if (key == "Max_Particles") {
        // A Max_Particles edit kills every particle, unlike a script load, which keeps living
        // ones.
        resizePool(true);
    } else if (key == "Velocity_Stretch") {
        // Turning Velocity_Stretch off zeroes every particle's stretch.
        if (!params.velocityStretch)
            for (elParticle& p : particles)
                p.stretch = elVec3(0, 0, 0);
    } else if (key == "Priority") {
        if (visual)
            visual->renderOrder = linkRenderOrder(params.priority);
    } else if (key == "Emit") {
        // Turning Emit on restarts the clocks through startEmission; turning it off only sets
        // Stopping.
        if (params.emit) {
            startEmission();
        } else {
            state = Stopping;
        }
    } else if (key == "Particle_Resource") {
        if (visual && isPackRelative(params.particleResource)) {
            visual->textureSet1 = elModelResource(params.particleResource.c_str());
            visual->texture1 = elModelResource(params.particleResource.c_str());
            visual->markDirty();
        }
        loadTextureSet(params.particleResource);
    } else if (key == "Emit_In_World_Space") {
        // World-space emission frees the local positions; local emission gives each slot a zero
        // position, and setTransform then reapplies the world matrix under the new mode.
        if (params.emitInWorldSpace) {
            localPositions.clear();
            localPositions.shrink_to_fit();
        } else {
            localPositions.assign(capacity(), elVec3(0, 0, 0));
        }
        setTransform(worldMatrix);
    } else if (key == "Debug_Simulate_Motion") {
        elViewport* v = elViewportManager::instance().getDefaultViewport();
        // Switching on saves the emitter and camera transforms; switching off restores them only
        // after a save, so a repeated off changes nothing.
        if (params.debugSimulateMotion) {
            savedTransform = worldMatrix;
            debugDirection = elVec3(0, 0, 1);
            if (v && v->camera)
                savedCamera = v->camera->transform;
            debugMotionActive = true;
        } else {
            if (debugMotionActive) {
                setTransform(savedTransform);
                if (v && v->camera)
                    v->camera->transform = savedCamera;
            }
            debugMotionActive = false;
        }
    } else if (key == "Additive") {
        if (visual)
            visual->additive = params.additive ? 1 : 0;
    } else if (key == "Soft" || key == "Softness") {
        if (visual) {
            visual->soft = params.soft ? 1 : 0;
            visual->softness = params.softness;
        }
    }
}

void elParticleEmitter::startEmission()
{
    // Clocks are reset before preSimulate runs, and only preTick makes it run.
    emitInterval = lifeClock = delayClock = 0.0f;
    state = Starting;
    if (params.preTick)
        preSimulate();
}

void elParticleEmitter::describeParameter(std::string& out, const char* name) const
{
    // Cleared first, so a null or unknown name yields an empty string.
    out.clear();
    if (!name)
        return;
    if (const elParticleParamInfo* info = elFindParticleParam(name)) {
        out = info->range;
        return;
    }
    // Names outside the table get kAnyColourRange when they equal Emitter_Life_Var or contain
    // Colour_ anywhere.
    if (std::strcmp(name, "Emitter_Life_Var") == 0 || std::strstr(name, "Colour_"))
        out = kAnyColourRange;
}

void elParticleEmitter::parameterGroupName(std::string& out, uint32_t flags) const
{
    static const char* const kNames[] = {"Emitter", "Global_Wind", "Particle", "Velocity", "Scale", "Spin",
                                         "Colour", "UV", "Random_Motion", "Emitter_Movement"};
    // Flag bits 21 to 30 map to the ten names in order, and the lowest set bit wins; e.g. bits 24
    // and 25 give Velocity.
    for (uint32_t b = 21; b <= 30; ++b)
        if (flags & (1u << b)) {
            out = kNames[b - 21];
            return;
        }
    // Flags with no bit from 21 to 30 give General.
    out = "General";
}
