/*
 * Builds and runs the launcher rig around the level's start transform: the constructor places one
 * particle effect per named node slot, a light for each exhaust slot, the bar and pipes models and
 * the fire sound. Slots 0 to 5 are exhaust flames and 6 to 11 steam leaks. startExhaust and
 * setSteamLeaks arm the slots and playFire marks the launch; updateBar and updateEffects advance
 * everything by stepTimeScaled on each call, and reset returns it all to rest.
 */
#include "game/level/entitylauncher.h"

#include <cstdio>

#include "engine/core/math/random.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualkinds.h"
#include "game/base/game.h"
#include "game/base/steptime.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelservices.h"

using namespace gaLevelServices;

namespace {

bool isExhaust(int32_t slot) { return slot < 6; }

const char* scriptOf(int32_t slot)
{
    // Slots 0 to 2 get the right exhaust script, 3 to 5 the left one, and 6 onward the steam leak
    // script.
    return slot < 3 ? "launcher_exhaustR" : slot < 6 ? "launcher_exhaustL" : "launcher_steamLeak";
}

// A node of the launcher's node model, placed in level coordinates.
bool nodeTransform(const char* name, const elMatrix43& launcher, elMatrix43& out)
{
    elGraphicsDevice* gd = graphics();
    elVec3 a, b;
    elMatrix43 node;
    // False with no graphics device or no node of that name, leaving out unchanged; otherwise the
    // node's model-space matrix is carried into level space by the launcher's transform.
    if (!gd || !gd->getModelNodeInfo(elModelResource(gaEntityLauncher::kNodesModel), name, node, a, b, true))
        return false;
    out = node;
    launcher.applyTo(out);
    return true;
}

elSSP<elVisual3d> makeModel(const char* name, const elMatrix43& at)
{
    // The visual gets a shadow, is added to the game views and classified by the environment when
    // those exist; the destructor removes the bar and pipes models from the views.
    elSSP<elVisual3d> visual(new elVisual3d());
    visual->model = elModelResource(name);
    visual->transform = at;
    visual->shown = 1;
    visual->setVisible(true);
    elSSP<elVisualShadow> shadow(new elVisualShadow());
    visual->setShadow(shadow.get());
    if (gaGame* g = game())
        g->addVisualToViews(visual.get(), false);
    if (gaLevelEnvironment* env = gaLevelEnvironment::instance())
        env->classifyVisual(visual.get());
    return visual;
}

void showLight(elVisualLight& light, bool shown)
{
    light.shown = shown ? 1 : 0;
    light.setVisible(shown);
}

float unitRandom()
{
    static uint32_t fallback = 0x2545F491u;
    gaGame* g = game();
    // Draws from the game's random word while a game exists, else from a local static word.
    return elRandom::nextUnit(g ? g->randomWord : fallback);
}

}  // namespace

gaEntityLauncher::gaEntityLauncher()
{
    // Without a level environment the transform keeps its constructed value.
    if (gaLevelEnvironment* env = gaLevelEnvironment::instance())
        transform = env->startTransform;
    const gaLevelParticleMakers& makers = gaLevelEnvironment::particleMakers();

    // The first node of each name fills its slot; later ones are ignored.
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        elMatrix43 placed;
        // A slot whose node is missing gets no effect and no light, which is why every later use
        // checks the slot first.
        if (!nodeTransform(kSlotNames[slot], transform, placed))
            continue;
        if (makers.effect) {
            // Each effect starts out stopped; startExhaust, setSteamLeaks or an expiring start
            // delay start it later.
            effects[slot] = makers.effect(scriptOf(slot), 300.0f, placed);
            if (effects[slot])
                effects[slot]->stop();
        }
        if (isExhaust(slot)) {
            // Exhaust lights begin green and hidden; updateEffects recolours and shows them while
            // a burn runs.
            elSSP<elVisualLight> light(new elVisualLight());
            light->position = placed.row[3];
            light->colour[0] = 0.0f;
            light->colour[1] = 1.0f;
            light->colour[2] = 0.0f;
            light->colour[3] = 1.0f;
            light->value = 1.8f;
            showLight(*light, false);
            if (gaGame* g = game())
                g->addVisualToViews(light.get(), false);
            lights[slot] = light;
        }
    }
    elMatrix43 node;
    // Without these nodes the positions keep their constructed values, and updateBar interpolates
    // between whatever they hold.
    if (nodeTransform("CarPosition", transform, node))
        carPosition = node.row[3];
    if (nodeTransform("CarPositionCompressed", transform, node))
        compressedCarPosition = node.row[3];

    barModel = makeModel(kBarModel, transform);
    barModel->setAnimFrame(0.0f);
    pipesModel = makeModel(kPipesModel, transform);

    // With no maker installed, or a name the maker cannot make, fireSound stays empty and every
    // later use checks it.
    if (makeFireSound)
        fireSound = makeFireSound(kFireSound);
    if (fireSound)
        fireSound->position = transform.row[3];

    // Half the car's length becomes the forward push that updateBar adds along the car's third
    // row: a length of 4 gives an offset of 2.
    if (carHooks.length)
        carOffset = elVec3(0.0f, 0.0f, carHooks.length() * 0.5f);
}

gaEntityLauncher::~gaEntityLauncher()
{
    // Each light and model leaves the views before its reference is dropped; with no game object
    // only the references go.
    gaGame* g = game();
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        effects[slot].reset();
        if (lights[slot] && g)
            g->removeVisualFromViews(lights[slot].get());
        lights[slot].reset();
    }
    if (g) {
        if (barModel)
            g->removeVisualFromViews(barModel.get());
        if (pipesModel)
            g->removeVisualFromViews(pipesModel.get());
    }
    if (fireSound)
        fireSound->stop();
    fireSound = elSSP<elAudio>();
}

void gaEntityLauncher::reset()
{
    // Leaves the bar held so updateBar does not move it, at time and frame 0, with every timer
    // zero, every effect reset and stopped and every light hidden.
    active = 0;
    barHeld = 1;
    fired = 0;
    if (fireSound)
        fireSound->stop();
    barTime = 0.0f;
    if (barModel)
        barModel->setAnimFrame(0.0f);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        startDelay[slot] = burnTime[slot] = burnLength[slot] = 0.0f;
        if (effects[slot]) {
            effects[slot]->resetEmitters();
            effects[slot]->stop();
        }
        if (lights[slot])
            showLight(*lights[slot], false);
    }
}

void gaEntityLauncher::startExhaust(float seconds)
{
    // Only the six exhaust slots start, at once; burnLength keeps the full time so updateEffects
    // can fade each light by how far its burn has gone.
    for (int32_t slot = 0; slot < 6; ++slot) {
        if (effects[slot])
            effects[slot]->start();
        burnTime[slot] = burnLength[slot] = seconds;
    }
}

void gaEntityLauncher::setSteamLeaks(bool on)
{
    for (int32_t slot = 6; slot < kSlots; ++slot) {
        if (effects[slot]) {
            if (on)
                effects[slot]->start();
            else
                effects[slot]->stop();
        }
        // Steam slots get no burn timer, so updateEffects never stops them; they run or stop only
        // as set here.
        burnTime[slot] = burnLength[slot] = 0.0f;
    }
}

void gaEntityLauncher::playFire()
{
    if (fireSound)
        fireSound->play();
    fired = 1;
}

void gaEntityLauncher::updateBar()
{
    if (!barModel)
        return;
    const float dt = stepTimeScaled;
    const bool underWay = gaLevelEnvironment::raceUnderWay && gaLevelEnvironment::raceUnderWay();
    // While released, the bar moves 5 frames per second of scaled step time; past frame 10 it
    // moves only while the race is under way, so 2 seconds bring it to frame 10 where it then
    // waits.
    if (!barHeld && (barTime < 10.0f || underWay)) {
        barTime += 5.0f * dt;
        barModel->setAnimFrame(barTime);
    }
    // Until frame 10, and only before firing, the car slides from carPosition toward
    // compressedCarPosition: at frame 5, f is 0.5, halfway, plus carOffset.z along the car's third
    // row. Only x and z are replaced, so the car keeps its height.
    if (barTime < 10.0f && !fired && carHooks.transform && carHooks.place) {
        float f = barTime / 10.0f;
        f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
        elMatrix43 car = carHooks.transform();
        const elVec3 target = elVec3::lerp(carPosition, compressedCarPosition, f) + car.row[2] * carOffset.z;
        car.row[3].x = target.x;
        car.row[3].z = target.z;
        carHooks.place(car);
        if (carHooks.advanceCounter)
            carHooks.advanceCounter(0.1f);
    }
    // Once fired and the bar has reached frame 30, the launcher goes inactive with the bar
    // released.
    if (fired && barTime >= 30.0f) {
        active = 0;
        barHeld = 0;
    }
}

void gaEntityLauncher::updateEffects()
{
    const float dt = stepTimeScaled;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        gaLevelEffect* effect = effects[slot].get();
        if (!effect)
            continue;
        // A pending start delay counts down first; when it runs out the effect starts and its
        // light shows, and no burn time is spent on that call.
        if (startDelay[slot] > 0.0f) {
            startDelay[slot] -= dt;
            if (startDelay[slot] <= 0.0f) {
                effect->start();
                if (lights[slot])
                    showLight(*lights[slot], true);
            }
        } else if (burnTime[slot] > 0.0f && effect->isRunning()) {
            if (elVisualLight* light = lights[slot].get()) {
                // The light's alpha m comes from the share of the burn spent: with a 2 s burn, h
                // is 1, and at 1.5 s left m = 1 - 0.5 * 0.5 / 1 = 0.75. A zero burn length leaves
                // m at 0.
                const float h = burnLength[slot] * 0.5f;
                float m = 0.0f;
                if (h > 0.0f)
                    m = burnTime[slot] > h ? 1.0f - 0.5f * (burnLength[slot] - burnTime[slot]) / h
                                           : 1.0f - 0.5f * (burnTime[slot] - burnLength[slot]) / h;
                // Colour and brightness flicker with fresh random draws on every call.
                const float u = 0.1f * unitRandom();
                light->colour[0] = 1.0f - u;
                light->colour[1] = 0.6f - u;
                light->colour[2] = 0.0f;
                light->colour[3] = m;
                light->value = 2.6f + 0.25f * unitRandom();
                showLight(*light, true);
            }
            burnTime[slot] -= dt;
            // A burn only counts down while its effect reports running; when it runs out the
            // effect stops and the light hides.
            if (burnTime[slot] <= 0.0f) {
                effect->stop();
                if (lights[slot])
                    showLight(*lights[slot], false);
            }
        }
    }
    // Every present effect is updated after the timers, stopped ones included.
    for (auto& e : effects)
        if (e)
            e->update(dt);
}
