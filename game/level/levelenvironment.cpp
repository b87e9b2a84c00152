// Life cycle of the level environment, track loading and unloading, the
// collision script, the start transform and the grid positions.
#include "game/level/levelenvironment.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/files/filemanager.h"
#include "engine/core/scripts/script.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/core/singleton.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcustom.h"
#include "engine/visual/visualkinds.h"
#include "engine/visual/visualshader.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/raceachievementflags.h"
#include "game/base/startinggrid.h"
#include "game/level/entitylauncher.h"
#include "game/level/levelservices.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

using namespace gaLevelServices;

namespace {

// Collision filter passed to createTrimesh for every landscape mesh, including collision-script
// entries and the ring floor. Shadow meshes use kShadowMeshFilter instead.
constexpr int32_t kLandscapeFilter = 0x1;
constexpr int32_t kShadowMeshFilter = 0x8000;
// Only an event of this type makes loadTrack build the removable ring floor.
constexpr int32_t kWallOfDeathEventType = 25;

// The level name the last environment was built for.
char g_levelNameBuffer[32] = {};

gaEventSetup* setup() { return gaEventSetup::instance(); }

// The track id is the first three characters of the level name. A shorter name is kept whole, and
// null gives an empty id.
std::string firstThree(const char* text)
{
    std::string s(text ? text : "");
    return s.substr(0, 3);
}

bool modelExists(const char* path)
{
    elGraphicsDevice* gd = graphics();
    return gd && gd->modelFileExists(elModelResource(path));
}

// A landscape triangle mesh of the collision device, kept in the list.
elCollisionPrimitive3d* addLandscapePrimitive(gaLevelEnvironment& env, const char* model)
{
    elCollisionDevice3d* cd = collision();
    if (!cd)
        return nullptr;
    elSSP<elCollisionPrimitive3d> primitive = cd->createTrimesh(elModelResource(model), kLandscapeFilter);
    if (!primitive)
        return nullptr;
    cd->addPrimitive(primitive.get());
    env.collisionPrimitives.push_back(primitive);
    return primitive.get();
}

// The static body over a landscape primitive, in the physics world with group
// 4 and mask 0x7fff.
gaPhys* makeLandscapeBody(elCollisionPrimitive3d* primitive, const char* name, const char* model)
{
    // The caller owns the new body; unloadTrack deletes the landscape bodies after taking them out
    // of the world.
    gaPhys* body = new gaPhys(2, name);
    auto* mesh = dynamic_cast<elTrimeshPrimitive*>(primitive);
    if (mesh)
        body->createTriMeshBody(mesh, model);
    // A model that failed to load still gives a body (one that touches
    // nothing), which goes into the world like any other.
    if (body->rigidBody()) {
        body->rigidBody()->setRestitution(1.0f);
        if (elPhysWorld* world = elPhysWorld::instance())
            world->addBody(body, 4, 0x7fff);
    }
    return body;
}

void removeBodyFromWorld(gaPhys* body)
{
    elPhysWorld* world = elPhysWorld::instance();
    // Checks isInWorld first, so a body that was never added, or one without a rigid body, is left
    // alone.
    if (body && world && body->rigidBody() && body->isInWorld())
        world->removeBody(body);
}

// Returns an empty pointer when there is no collision device, the path does not fit, or the model
// file is absent. A mesh that is made is added to the device but kept outside collisionPrimitives,
// so releaseShadowMesh has to remove it.
elSSP<elCollisionPrimitive3d> shadowMeshOf(const std::string& folder, const char* trackName, const char* suffix)
{
    char path[128];
    elCollisionDevice3d* cd = collision();
    if (!cd || !formatPath(path, sizeof path, "tracks/%s/%s%s", folder.c_str(), trackName, suffix))
        return {};
    const elModelResource model(path);
    if (!cd->modelFileExists(model))
        return {};
    elSSP<elCollisionPrimitive3d> primitive = cd->createTrimesh(model, kShadowMeshFilter);
    if (primitive)
        cd->addPrimitive(primitive.get());
    return primitive;
}

void releaseShadowMesh(elSSP<elCollisionPrimitive3d>& mesh)
{
    if (mesh)
        if (elCollisionDevice3d* cd = collision())
            cd->removePrimitive(mesh.get());
    // The reference is dropped even when the collision device is gone.
    mesh.reset();
}

int32_t reflectionModeQuery()
{
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    // -1 means no level environment exists; gaGame reads this through levelReflectionMode.
    return env ? env->reflectionMode : -1;
}

}  // namespace

bool gaLightingZone::contains(const elVec3& p) const
{
    // A point is inside only when it lies on the non-negative side of every plane. For plane
    // (0,1,0,-5), a point at y 3 gives -2 and is outside. An empty plane list contains every
    // point.
    for (const elVec4& plane : planes)
        if (plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w < 0.0f)
            return false;
    return true;
}

gaLevelEnvironment::gaLevelEnvironment()
{
    // Every dirt entry starts at (10, 0.016667) before loadSceneVariables runs.
    for (elVec2& d : dirt)
        d = elVec2(10.0f, 0.016667f);
    // Reads the event setup's level name. With no setup, the level name is the default elName.
    resolveTrackModels();
    loadSceneVariables();
    sunDir.normalise();
    gaGame::levelReflectionMode = &reflectionModeQuery;
}

gaLevelEnvironment::~gaLevelEnvironment()
{
    if (trackLoaded)
        unloadTrack();
    // The hook is cleared only while it still points at this file's query, so a query installed
    // afterwards by other code is kept.
    if (gaGame::levelReflectionMode == &reflectionModeQuery)
        gaGame::levelReflectionMode = nullptr;
}

std::string gaLevelEnvironment::trackFolder() const
{
    const std::string id = trackIdName.c_str();
    char path[128];
    // Split screen prefers an "<id>_mp" folder, but only when the level's model exists there.
    // Level hub_y18 with two views checks tracks/hub_mp/hub_y18 and otherwise uses hub.
    if (playerViewCount() > 1 &&
        formatPath(path, sizeof path, "tracks/%s_mp/%s", id.c_str(), levelName.c_str()) && modelExists(path))
        return id + "_mp";
    return id;
}

void gaLevelEnvironment::resolveTrackModels()
{
    gaEventSetup* s = setup();
    levelName = s ? s->levelName : elName();
    trackIdName = elName(firstThree(levelName.c_str()).c_str());
    const std::string folder = trackFolder();
    char path[128];
    if (formatPath(path, sizeof path, "Tracks/%s/%s", folder.c_str(), levelName.c_str()))
        trackModel = elModelResource(path);
    // A sky in the level's own folder wins. Otherwise the track id's sky path is taken without
    // checking that it exists.
    if (formatPath(path, sizeof path, "Sky/%s/sky", levelName.c_str()) && modelExists(path))
        skyModel = elModelResource(path);
    else if (formatPath(path, sizeof path, "Sky/%s/sky", trackIdName.c_str()))
        skyModel = elModelResource(path);
    if (elGraphicsDevice* gd = graphics()) {
        elVec3 halfExtents, centre;
        // The sky radius is half of the model's x half-extent, a quarter of its width. It keeps
        // its previous value when the bounds cannot be read.
        if (gd->getModelBounds(skyModel, halfExtents, centre, true))
            skyRadius = halfExtents.x * 0.5f;
    }
    // The name is copied truncated to 31 characters plus the terminator.
    std::snprintf(g_levelNameBuffer, sizeof g_levelNameBuffer, "%s", levelName.c_str());
}

void gaLevelEnvironment::loadTrack()
{
    gaGame* g = game();
    elGraphicsDevice* gd = graphics();
    gaEventSetup* s = setup();
    const std::string folder = trackFolder();
    const std::string level = levelName.c_str();
    const std::string trackName = s ? s->trackName.c_str() : level;
    const std::string id = trackIdName.c_str();
    const bool reflection = reflectionViewOn();
    char path[128];
    // Set first, so from here on the destructor calls unloadTrack.
    trackLoaded = true;
    // The reflective surfaces look up the track's cube maps by its name.
    if (gd) gd->setEnvironmentName(trackName.c_str());

    // Sky, one per player view.
    const int32_t views = playerViewCount();
    // Skies stop at kMaxViews even when there are more player views; unloadTrack checks every slot
    // up to kMaxViews.
    for (int32_t i = 0; i < views && i < kMaxViews; ++i) {
        elSSP<elVisual3d> sky(new elVisual3d());
        sky->model = skyModel;
        sky->renderOrder = 180;
        // Clears the cull flag and sets the scale flag, keeping the other bits.
        sky->flags = uint8_t((sky->flags & ~elVisual3d::kFlagCull) | elVisual3d::kFlagScale);
        sky->scale = elVec3(skyScale, skyScale, skyScale);
        elSSP<elVisualShader> shader(new elVisualShader());
        shader->byte1 = 0;
        sky->setShader(shader.get());
        skyVisuals[i] = sky;
        if (gaView* v = view(i))
            v->addVisual(sky.get());
        if (reflection)
            if (gaView* v = view(1))
                v->addVisual(sky.get());
    }

    // Reflection model.
    reflectionModelFound = false;
    // Needs both the reflection view and a reflection model file. reflectionModelFound then also
    // feeds the flag passed when the track joins the views.
    if (reflection && formatPath(path, sizeof path, "tracks/%s/%s_reflection", folder.c_str(), level.c_str()) &&
        modelExists(path)) {
        reflectionVisual = new elVisual3d();
        reflectionVisual->model = elModelResource(path);
        if (gaView* v = view(1))
            v->addVisual(reflectionVisual.get());
        reflectionModelFound = true;
    }

    // Track.
    if (formatPath(path, sizeof path, "tracks/%s/%s", folder.c_str(), level.c_str())) {
        trackVisual = new elVisual3d();
        trackVisual->model = elModelResource(path);
        trackVisual->renderOrder = 8;
        elSSP<elVisualShader> shader(new elVisualShader());
        trackVisual->setShader(shader.get());
        if (g)
            g->addVisualToViews(trackVisual.get(), reflectionMode == 0 && !reflectionModelFound);
        if (gd) {
            // The visibility-set models and the sky model are loaded only when the track path
            // fits.
            gd->loadVisibilitySetModels(trackVisual->model);
            gd->loadModel(skyModel, false);
        }
    }

    // Landscape collision.
    if (!loadCollisionScript() && formatPath(path, sizeof path, "tracks/%s/%s", folder.c_str(), level.c_str())) {
        if (elCollisionPrimitive3d* p = addLandscapePrimitive(*this, path))
            landscapeBody = makeLandscapeBody(p, "Landscape", path);
        char hzc[160];
        char second[128];
        if (formatPath(hzc, sizeof hzc, "graphics/tracks/%s/%s_2.hzc", folder.c_str(), level.c_str()) &&
            formatPath(second, sizeof second, "tracks/%s/%s_2", folder.c_str(), level.c_str())) {
            elFileManager* fm = elSingleton<elFileManager>::instance();
            // The second landscape exists only when its .hzc file is present under graphics/. Its
            // model path itself is not checked.
            if (fm && fm->exists(hzc))
                if (elCollisionPrimitive3d* p = addLandscapePrimitive(*this, second))
                    landscape2Body = makeLandscapeBody(p, "Landscape2", second);
        }
        if (s && s->eventType() == kWallOfDeathEventType &&
            formatPath(path, sizeof path, "tracks/%s/ring_bottom", id.c_str())) {
            // Recorded before the floor is appended: it indexes the floor itself.
            ringFloorIndex = int32_t(collisionPrimitives.size());
            // If the floor cannot be made, the index goes back to -1, which removeWallOfDeathFloor
            // treats as no floor.
            if (elCollisionPrimitive3d* p = addLandscapePrimitive(*this, path))
                ringFloorBody = makeLandscapeBody(p, "removableFloorWOD", path);
            else
                ringFloorIndex = -1;
        }
    }

    // Shadow meshes, named by the track name.
    shadowMesh = shadowMeshOf(folder, trackName.c_str(), "_shadowmesh");
    shadowMeshA = shadowMeshOf(folder, trackName.c_str(), "_shadowmeshA");
    shadowMeshB = shadowMeshOf(folder, trackName.c_str(), "_shadowmeshB");

    // Cube maps.
    if (gd && formatPath(path, sizeof path, "misc/cubemaps/%s", folder.c_str()))
        gd->loadTextureSet(elTextureResource(path), false);

    // Shadow map: the level name in the hub, else the track name.
    const std::string shadowName = (s && s->mode == 0) ? level : trackName;
    if (formatPath(path, sizeof path, "tracks/%s/%s_shadowmap", folder.c_str(), shadowName.c_str()) &&
        modelExists(path)) {
        shadowMapModel = elModelResource(path);
        if (gd)
            gd->loadModel(shadowMapModel, false);
    } else if (formatPath(path, sizeof path, "tracks/%s/%s_shadowmap", folder.c_str(), id.c_str()) &&
               modelExists(path)) {
        char named[128];
        if (gd && formatPath(named, sizeof named, "tracks/%s/%s_shadowmap", folder.c_str(), trackName.c_str()))
            gd->loadModel(elModelResource(named), false);
    }

    // Special tracks (kept as is: their ranking rules depend on these names).
    if (trackName == "hub_y18")
        specialTrack = 1;
    else if (trackName == "acc_r10")
        specialTrack = 2;

    // Lighting is applied after the track visuals exist and before the views sort them.
    applyViewLighting();

    // The track, sky and reflection visuals join the views in render order.
    if (g)
        g->sortViewVisuals();

    // Clip planes.
    forLitViews([&](gaView* v, int32_t) {
        // Every lit view gets the same near plane of 0.1 and the level's farClip.
        v->camera.nearPlane = 0.1f;
        v->camera.farPlane = farClip;
    });

    // Intro models, from the plain track id.
    const char* introSuffix[2] = {"_preintro", "_postintro"};
    // Intro models use the plain track id rather than the _mp folder. Each is kept only if its
    // file exists.
    for (int i = 0; i < 2; ++i) {
        if (formatPath(path, sizeof path, "tracks/%s/%s%s", id.c_str(), trackName.c_str(), introSuffix[i]) &&
            modelExists(path)) {
            introModels[i] = elModelResource(path);
            if (gd)
                gd->loadModel(introModels[i], false);
        }
    }

    // The snow system is made only when a particle-system maker is installed; unloadTrack resets
    // this slot.
    if (gaLevelParticleMakers makers = particleMakers(); makers.system)
        systems[int(gaLevelParticleKind::snow)] = makers.system(gaLevelParticleKind::snow);
    // The level's token count restarts at zero on each track load.
    if (gaRaceAchievementFlags* flags = gaRaceAchievementFlags::instance())
        flags->levelTokenCount = 0;
}

bool gaLevelEnvironment::loadCollisionScript()
{
    char name[128];
    // True means only that the script exists. A script that fails to load, or has no collision
    // table, still returns true, so loadTrack builds no landscape from the track model.
    if (!formatPath(name, sizeof name, "collision/%s", levelName.c_str()) || !elScript::exists(name))
        return false;
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource(name));
    const std::vector<gaCollisionScriptEntry> entries =
        context ? readCollisionTable(context->getGlobal("collision")) : std::vector<gaCollisionScriptEntry>();
    collisionPrimitives.reserve(collisionPrimitives.size() + entries.size());
    for (const gaCollisionScriptEntry& e : entries) {
        char path[128];
        // A name that would leave the level's folder, or a path cut by its
        // buffer, names no model at all.
        if (!isSafeDataName(e.name.c_str()) ||
            !formatPath(path, sizeof path, "tracks/%s/%s", levelName.c_str(), e.name.c_str()))
            continue;
        // Each script entry becomes one landscape primitive, enabled or disabled by its active
        // flag. No physics body is made for these entries.
        if (elCollisionPrimitive3d* p = addLandscapePrimitive(*this, path))
            p->setEnabled(e.active);
    }
    return true;
}

std::vector<gaCollisionScriptEntry> gaLevelEnvironment::readCollisionTable(const elScriptRef& table)
{
    std::vector<gaCollisionScriptEntry> entries;
    // A nil table gives no entries.
    if (table.isNil())
        return entries;
    const int32_t n = table.getLength();
    for (int32_t i = 0; i < n; ++i) {
        // Entries keep the table's order, which is the order in which their primitives are added.
        const elScriptRef entry = table.getAt(i);
        gaCollisionScriptEntry e;
        if (const char* text = entry.getString("name"))
            e.name = text;
        e.active = entry.getBool("active");
        entries.push_back(std::move(e));
    }
    return entries;
}

void gaLevelEnvironment::unloadTrack()
{
    gaGame* g = game();
    levelName = elName();
    trackIdName = elName();
    trackModel = elModelResource();

    // Bodies leave the physics world before they are deleted. The pointers are then nulled, so a
    // second unload deletes nothing.
    removeBodyFromWorld(landscape2Body);
    removeBodyFromWorld(landscapeBody);
    removeBodyFromWorld(ringFloorBody);
    delete landscapeBody;
    delete ringFloorBody;
    delete landscape2Body;
    landscapeBody = ringFloorBody = landscape2Body = nullptr;

    // Each primitive is removed from the device before the list drops its reference.
    // ringFloorIndex is reset because it indexed this list.
    if (elCollisionDevice3d* cd = collision())
        for (auto& p : collisionPrimitives)
            cd->removePrimitive(p.get());
    collisionPrimitives.clear();
    ringFloorIndex = -1;

    const bool reflection = reflectionViewOn();
    // Every slot is checked because loadTrack filled only as many as there were player views.
    for (int32_t i = 0; i < kMaxViews; ++i) {
        if (!skyVisuals[i])
            continue;
        if (gaView* v = view(i))
            v->removeVisual(skyVisuals[i].get());
        if (reflection)
            if (gaView* v = view(1))
                v->removeVisual(skyVisuals[i].get());
        skyVisuals[i].reset();
    }

    releaseParticleSets();
    if (trackVisual) {
        if (g)
            g->removeVisualFromViews(trackVisual.get());
        trackVisual.reset();
    }
    if (reflectionVisual) {
        if (gaView* v = view(1))
            v->removeVisual(reflectionVisual.get());
        reflectionVisual.reset();
    }
    // Haze layers leave the views only when a game object exists, but the list is cleared either
    // way.
    for (auto& haze : hazeLayers)
        if (g)
            g->removeVisualFromViews(haze.get());
    hazeLayers.clear();
    releaseFlareVisuals();

    releaseShadowMesh(shadowMeshB);
    releaseShadowMesh(shadowMeshA);
    releaseShadowMesh(shadowMesh);
    systems[int(gaLevelParticleKind::snow)].reset();
    // Cleared last, so the destructor does not unload again.
    trackLoaded = false;
}

void gaLevelEnvironment::setStartTransform(const elMatrix43& transform, const elName& name)
{
    // An invalid name keeps the earlier grid name.
    if (name.isValid())
        gridName = name;
    hasStart = 1;
    // The orientation is rebuilt from the given transform's row 2 and world up (0,1,0); only the
    // position row is copied as it is.
    startTransform.setLookDirection(transform.row[2], elVec3(0.0f, 1.0f, 0.0f));
    startTransform.row[3] = transform.row[3];
}

elVec3 gaLevelEnvironment::getGridPosition(int32_t slot)
{
    gaStartingGrid* grid = gaStartingGrid::instance();
    const char* wanted = gridName.isValid() ? gridName.c_str() : "default";
    // The grid is reloaded only when its current name differs from the wanted one, which is
    // "default" when no name was set.
    if (grid && std::strcmp(grid->gridName.c_str(), wanted) != 0)
        grid->load(wanted);
    if (slot < 0 || slot > 7)
        slot = 0;
    // A grid shorter than the slot (or none) places the car at the start
    // position rather than reading past the list.
    elVec3 offset;
    if (grid && size_t(slot) < grid->positions.size())
        offset = grid->positions[size_t(slot)];
    // Only the offset's x and z are used, along rows 0 and 2. A start at the origin with identity
    // rows and an offset of (2,0,-3) gives (2,0,-3) before the ground snap.
    const elVec3 position = startTransform.row[3] + startTransform.row[0] * offset.x + startTransform.row[2] * offset.z;
    return snapToGround(position);
}

elVec3 gaLevelEnvironment::snapToGround(const elVec3& point, bool* hit)
{
    groundHits.clear();
    groundHits.reserve(10);
    elCollisionDevice3d* cd = collision();
    // The probe starts 2 units above the point and runs 20 units down, so it finds ground from 2
    // above to 18 below the point.
    const elCollisionLine line{elVec3(point.x, point.y + 2.0f, point.z), elVec3(0.0f, -1.0f, 0.0f), 20.0f};
    if (cd && cd->lineTest(line, &groundHits, 1, 0) && !groundHits.empty()) {
        if (hit)
            *hit = true;
        // The first entry of groundHits is taken. groundHits is a member that each call clears and
        // refills.
        return groundHits.front().point;
    }
    if (hit)
        *hit = false;
    // With no hit, or no collision device, the point comes back unchanged and hit is false.
    return point;
}

int32_t gaLevelEnvironment::getCollisionFlags() const
{
    // The flag word of a collision model is its first header value.
    int32_t flags = 0;
    // Only triangle-mesh primitives contribute, and their header values are ORed, so a flag set in
    // any landscape model is set in the result.
    for (const auto& p : collisionPrimitives)
        if (auto* mesh = dynamic_cast<const elTrimeshPrimitive*>(p.get()))
            flags |= int32_t(mesh->headerValue0());
    return flags;
}

void gaLevelEnvironment::removeWallOfDeathFloor()
{
    // The primitive is disabled, not removed, so the list and the index stay as they are. A -1
    // index skips this step.
    if (ringFloorIndex >= 0 && size_t(ringFloorIndex) < collisionPrimitives.size())
        collisionPrimitives[size_t(ringFloorIndex)]->setEnabled(false);
    // The body leaves the physics world but is kept until unloadTrack deletes it.
    removeBodyFromWorld(ringFloorBody);
}
