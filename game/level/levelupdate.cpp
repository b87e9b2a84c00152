// The per-frame update, the race reset, and the ranking of level-object
// visuals by distance and height from the main camera.
#include <cmath>

#include "engine/core/math/random.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualkinds.h"
#include "engine/visual/visualshadow.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/steptime.h"
#include "game/level/entitylauncher.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelservices.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

using namespace gaLevelServices;

namespace {

// The event type for which resetForRace restores the ring floor's collision primitive and body.
constexpr int32_t kEventTypeWallOfDeath = 25;

// Returns a reference, so each elRandom draw advances the game's own word; when there is no game,
// draws advance a static word kept across calls.
uint32_t& randomWord()
{
    static uint32_t fallback = 0x9E3779B9u;
    gaGame* g = game();
    return g ? g->randomWord : fallback;
}

// Moves v by at most step along the line to target, and snaps onto target once within step; the
// zero-length test keeps the division off zero. Example: v (0,0,0), target (3,0,4), step 1: length
// 5, so v becomes (0.6,0,0.8).
void moveTowards(elVec3& v, const elVec3& target, float step)
{
    const elVec3 d = target - v;
    const float length = d.length();
    if (length <= step || length == 0.0f)
        v = target;
    else
        v += d * (step / length);
}

}  // namespace

void gaLevelEnvironment::update()
{
    // While the callback reports true, nothing below runs, so wind, flare, launcher and smash
    // timers all keep their values.
    if (renderingSuspended && renderingSuspended())
        return;
    const float dt = stepTimeScaled;

    // 1. Sky, haze and the zone lighting follow the camera.
    updateSkyTransforms();
    updateHaze();
    updateLightingBlend(false);

    // 2. Wind.
    if (windTimer > 0.0f) {
        // The wind re-targets only while windTimer is positive, and resetForRace sets it to 30. On
        // expiry it is re-armed to a random 30 to 120 seconds, with a target in the horizontal
        // square of half-width kWindLimit and y fixed at 0.
        windTimer -= dt;
        if (windTimer <= 0.0f) {
            windTimer = elRandom::nextRange(randomWord(), 30.0f, 120.0f);
            windTarget = elRandom::pointInBox(randomWord(), elVec3(-kWindLimit, 0.0f, -kWindLimit),
                                              elVec3(kWindLimit, 0.0f, kWindLimit));
        }
    }
    // Eases the wind at 2 units per second: at dt 0.5 it moves 1 unit, or lands on the target when
    // closer than that.
    if (wind != windTarget)
        moveTowards(wind, windTarget, 2.0f * dt);

    // 3. Particle systems, then the steam vents.
    for (gaLevelParticleKind k :
         {gaLevelParticleKind::skidSmoke, gaLevelParticleKind::snow, gaLevelParticleKind::foamBall,
          gaLevelParticleKind::glass, gaLevelParticleKind::aerial, gaLevelParticleKind::wingTrail,
          gaLevelParticleKind::ball, gaLevelParticleKind::damage, gaLevelParticleKind::parts,
          gaLevelParticleKind::flameSpout, gaLevelParticleKind::smokeSpout, gaLevelParticleKind::hotSpot})
        if (gaLevelParticleSystem* s = system(k))
            if (k == gaLevelParticleKind::snow || !s->isEmpty())
                s->update(dt);
    // The destruction smoke runs every frame, empty or not.
    for (gaLevelParticleKind k : {gaLevelParticleKind::destructFoam, gaLevelParticleKind::destructCrate})
        if (gaLevelParticleSystem* s = system(k))
            s->update(dt);
    // Runs after the particle systems, where snow updates even when empty, the two destruction
    // kinds always, and the rest only when non-empty.
    if (steamVentsUpdate)
        steamVentsUpdate(dt);

    // 4. The flare brightens with the sun's visibility and fades without it.
    if (!flareElements.empty() && flareDelay == 0) {
        // The flare is skipped while flareDelay is positive; that count drops once per update
        // after this block, so the 3 set by resetForRace leaves the flare alone for three updates.
        bool visible = false;
        // The first element only measures visibility; elements from index 1 receive the alpha.
        if (glowMeasuredVisibility(*flareElements.front()) > 0.001f) {
            // A fresh sighting jumps to 1, which the clamp cuts to 0.25; while the sun stays
            // visible the value falls by dt/2.5 to a floor of 0.2, reaching it in 0.125 s. When
            // hidden, it drops by dt/0.15, from 0.25 to 0 in 0.0375 s.
            if (!flareWasVisible)
                flareIntensity = 1.0f;
            flareIntensity -= dt / 2.5f;
            if (flareIntensity < 0.2f)
                flareIntensity = 0.2f;
            visible = true;
        } else {
            flareIntensity -= dt / 0.15f;
        }
        flareIntensity = flareIntensity < 0.0f ? 0.0f : flareIntensity > 0.25f ? 0.25f : flareIntensity;
        flareWasVisible = visible ? 1 : 0;
        // So alpha lies between 0 and 0.1875, and between 0.15 and 0.1875 while the sun is seen.
        const float alpha = flareIntensity * 0.75f;
        for (size_t i = 1; i < flareElements.size(); ++i)
            flareElements[i]->colour[3] = alpha;
        if (alpha > flarePeak)
            flarePeak = alpha;
    }
    // 5.
    if (flareDelay > 0)
        --flareDelay;

    // 6. How directly the main camera looks at the sun.
    if (gaView* v = view(0)) {
        // Row 2 of the camera transform serves as the view direction, as it does for
        // classifyVisual.
        const elVec3 f = v->camera.transform.row[2];
        // Looking steeply up or down (|f.y| above 0.7) gives 1 - |f.y|, e.g. 0.2 at f.y 0.8.
        // Otherwise it is the absolute dot with sunDir, so facing away from the sun scores the
        // same as facing it.
        sunFacing = std::fabs(f.y) > 0.7f ? 1.0f - std::fabs(f.y) : std::fabs(elVec3::dot(f, sunDir));
    }
    // Eases toward sunFacing at rate 4 per second: at dt 1/60 it closes one fifteenth of the gap.
    sunFacingSmoothed += (sunFacing - sunFacingSmoothed) * dt * 4.0f;

    // 7. The launcher.
    if (launcher && (launcher->active || launcher->barHeld)) {
        launcher->updateBar();
        launcher->updateEffects();
    }

    // 8. Smash emitters stop when their time is up.
    for (auto& e : smashEmitters)
        if (e)
            e->update(dt);
    // Emitters are updated every frame regardless. The timer counts down only while positive; on
    // expiry it is clamped to 0 and every emitter stops emitting, while the loop above keeps
    // updating them.
    if (smashTimer > 0.0f) {
        smashTimer -= dt;
        if (smashTimer <= 0.0f) {
            smashTimer = 0.0f;
            for (auto& e : smashEmitters)
                if (e)
                    e->setEmitting(false);
        }
    }
}

void gaLevelEnvironment::resetForRace()
{
    // 1. Particle systems and the smash effects.
    if (gaLevelParticleSystem* s = system(gaLevelParticleKind::skidSmoke))
        s->reset();
    // Snow and the two destruction kinds are neither emptied nor reset here; skid smoke and the
    // three spout kinds are reset, and these kinds are emptied.
    for (gaLevelParticleKind k :
         {gaLevelParticleKind::foamBall, gaLevelParticleKind::ball, gaLevelParticleKind::damage,
          gaLevelParticleKind::parts, gaLevelParticleKind::glass, gaLevelParticleKind::aerial,
          gaLevelParticleKind::wingTrail})
        if (gaLevelParticleSystem* s = system(k))
            s->empty();
    for (gaLevelParticleKind k :
         {gaLevelParticleKind::flameSpout, gaLevelParticleKind::smokeSpout, gaLevelParticleKind::hotSpot})
        if (gaLevelParticleSystem* s = system(k))
            s->reset();
    // Stopping the emission alone would leave live particles, so these are also killed.
    for (auto& e : smashEmitters)
        if (e) {
            e->setEmitting(false);
            e->killAllParticles();
        }
    // 2-4.
    wind = elVec3();
    windTarget = elVec3();
    // Wind starts still, and re-targets only after 30 seconds of updates.
    windTimer = 30.0f;
    if (steamVentsRearm)
        steamVentsRearm();
    flarePeak = 0.0f;
    flareIntensity = 0.0f;
    sunFacing = 0.0f;
    sunFacingSmoothed = 0.0f;
    flareDelay = 3;
    // 5.
    if (launcher)
        launcher->reset();
    // 7. The wall-of-death floor comes back for the new race.
    gaEventSetup* s = gaEventSetup::instance();
    if (s && s->eventType() == kEventTypeWallOfDeath) {
        // An index of -1 or one past the list skips the primitive, but the body below is still
        // handled.
        if (ringFloorIndex >= 0 && size_t(ringFloorIndex) < collisionPrimitives.size())
            collisionPrimitives[size_t(ringFloorIndex)]->setEnabled(true);
        elPhysWorld* world = elPhysWorld::instance();
        // The body is added only when it has a rigid body and is not already in the world, so
        // repeated resets never add it twice; 4 and 0x7fff are passed to addBody unchanged.
        if (ringFloorBody && ringFloorBody->rigidBody() && !ringFloorBody->isInWorld() && world)
            world->addBody(ringFloorBody, 4, 0x7fff);
    }
    // 8-9.
    smashTimer = 0.0f;
    // The lighting blend runs with true after every other value is back, where update passes
    // false.
    updateLightingBlend(true);
}

namespace {

// The ranking of one visual against one camera (see computeVisualPriority); kept
// inline so that ranking a visual costs no calls.
struct priorityScene {
    bool reflection;
    float reflectionHeight;
    int32_t specialTrack;
};

// Ranks one visual against one camera, where a lower rank is more important, and keeps across
// calls the lowest render and shadow ranks along with the view index that gave each. On a tie the
// earlier view is kept. nearFlag is only ever set, so the caller must start it false.
inline void rankVisual(const priorityScene& scene, const elVec3& c, const elVec3& f, const elVec3& p,
                       int32_t viewIndex, int32_t& lowestRender, int32_t& lowestShadow, int32_t& renderView,
                       int32_t& shadowView, bool& nearFlag)
{
    const elVec3 d = p - c;
    const float dist2 = d.lengthSquared();
    const float dy = c.y - p.y;

    int32_t r;
    // Render checks run in this order: height gap above 20 gives 98, below the reflection plane
    // 97, the two specialTrack rules 96 and 95, then distance bands. Those bands are within 15, 25
    // and 45 units (0 to 2, near even behind the camera), beyond 115 (94), behind (93), and
    // otherwise 3 to 6 by side and by whether the visual is within 80.
    if (std::fabs(dy) > 20.0f)
        r = 98;
    else if (scene.reflection && p.y < scene.reflectionHeight)
        r = 97;
    else if (scene.specialTrack == 1 && dy < -2.0f)
        r = 96;
    else if (scene.specialTrack == 2 && (p.y < 54.2f || p.y > 55.0f))
        r = 95;
    else if (dist2 < 225.0f)
        r = 0, nearFlag = true;
    else if (dist2 < 625.0f)
        r = 1, nearFlag = true;
    else if (dist2 < 2025.0f)
        r = 2, nearFlag = true;
    else if (dist2 > 13225.0f)
        r = 94;
    else if (elVec3::dot(f, d) < 0.0f)
        r = 93;
    else {
        // side is the y part of f × d, so its sign says which side of the facing line the visual
        // lies on in the XZ plane. Example: f (0,0,1), d (40,0,60): dist2 5200, side 40, so r is
        // 3.
        const float side = d.x * f.z - d.z * f.x;
        r = dist2 < 6400.0f ? (side > 0.0f ? 3 : 4) : (side > 0.0f ? 5 : 6);
    }

    int32_t s;
    // Shadow rank: a height gap above 60 gives 99, beyond 160 units gives 92, within 80 gives 0
    // (and sets nearFlag), and otherwise 1.
    if (std::fabs(dy) > 60.0f)
        s = 99;
    else if (dist2 > 25600.0f)
        s = 92;
    else if (dist2 < 6400.0f)
        s = 0, nearFlag = true;
    else
        s = 1;

    if (r < lowestRender) {
        lowestRender = r;
        renderView = viewIndex;
    }
    if (s < lowestShadow) {
        lowestShadow = s;
        shadowView = viewIndex;
    }
}

}  // namespace

void gaLevelEnvironment::computeVisualPriority(const elVec3& c, const elVec3& f, const elVec3& p, int32_t viewIndex,
                                               int32_t& lowestRender, int32_t& lowestShadow, int32_t& renderView,
                                               int32_t& shadowView, bool& nearFlag) const
{
    // The reflection test counts only when hasReflection is set and reflectionMode is 0; callers
    // can pass the same outputs for several views to gather the best over all of them.
    const priorityScene scene{hasReflection && reflectionMode == 0, reflectionHeight, specialTrack};
    rankVisual(scene, c, f, p, viewIndex, lowestRender, lowestShadow, renderView, shadowView, nearFlag);
}

// Gives false and leaves the shadow untouched when the visual is missing, hidden or has no shadow.
// Only view 0 ranks it.
bool gaLevelEnvironment::classifyVisual(elVisual3d* visual)
{
    if (!visual || !visual->shown)
        return false;
    elVisualShadow* shadow = visual->shadow.get();
    if (!shadow)
        return false;
    // Starting at 99 lets any real rank replace the start; with no game or no view 0 both ranks
    // stay 99, and render and shadow end disabled.
    int32_t lowestRender = 99, lowestShadow = 99, renderView = 0, shadowView = 0;
    bool nearFlag = false;
    // The game's own view lookup, inline: ranking a visual calls nothing.
    const gaGame* game = gaGame::instance();
    if (gaView* v = game ? game->viewAt(0) : nullptr) {
        const priorityScene scene{hasReflection && reflectionMode == 0, reflectionHeight, specialTrack};
        rankVisual(scene, v->camera.transform.row[3], v->camera.transform.row[2], visual->transform.row[3],
                   v->playerIndex, lowestRender, lowestShadow, renderView, shadowView, nearFlag);
    }
    // Ranks above 89 become 99 (disabled); otherwise the view's player index adds 7 per view to
    // render and 2 to shadow. Example: rank 3 with player index 1 gives R 10, enabled, sorted at
    // 1010.
    const int32_t R = lowestRender > 89 ? 99 : lowestRender + 7 * renderView;
    const int32_t S = lowestShadow > 89 ? 99 : lowestShadow + 2 * shadowView;
    shadow->renderEnabled = R < 90;
    shadow->renderSort = R + 1000;
    shadow->shadowEnabled = S < 90;
    shadow->shadowSort = S + 1000;
    shadow->priorityDistances[0] = 60.0f;
    shadow->priorityDistances[1] = 30.0f;
    shadow->nearFlag = nearFlag ? 1 : 0;
    return true;
}

void gaLevelEnvironment::setSceneryVisible(bool visible)
{
    for (auto& g : flareElements) {
        // Both the shown byte and setVisible are set, and the two are kept in step.
        g->shown = visible ? 1 : 0;
        g->setVisible(visible);
    }
    // The post effect is on only while the scenery is visible and sunFlare is set; its parameters
    // are copied on every call either way.
    flarePostEffect.enabled = visible && sunFlare;
    flarePostEffect.colour = postColour;
    flarePostEffect.decayScale = decayScale;
    flarePostEffect.decayDecay = decayDecay;
    flarePostEffect.blurVelocity = blurVelocity;
}
