/*
 * Runs the jet duel. gaJetDuelRun is a phase machine: it reads one Inputs snapshot per frame and
 * answers through a Requests record that it clears at the start of every update, so each request
 * lasts one frame. gaRaceDuel gathers the inputs from the event level, runs the machine, and
 * applies the requests to the level, sounds, effects, cameras and overlays, finding transitions by
 * comparing before and after values. The jet is posed from paths loaded by track id: jetFrame
 * indexes the paths and jetClock the jet's animation. Without a successful setup, the event stays
 * a plain race.
 */
#include "game/events/jetduel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/effects/vfxinstance.h"
#include "game/events/eventlevel.h"
#include "game/events/jetlook.h"
#include "game/hud/hudids.h"
#include "game/race/racelevel.h"
#include "game/level/factories/levelviews.h"

namespace {

// Converts metres per second to miles per hour.
constexpr float kMph = 2.2369363f;
constexpr float kWinEndTimer = 5.0f;
// The timers are in seconds and are counted with frame time; only the crash timer uses real time.
constexpr float kLoseEndTimer = 120.0f;
constexpr float kReplayExtension = 5.0f;
constexpr float kReplayEndTimer = 8.0f;
constexpr float kCrashSeconds = 10.0f;

}  // namespace

void gaJetDuelRun::restart(bool raceStarted) {
    timeScale = 1.0f;
    replayPending = 1;
    playerFinished = touchdownReached = jetFarAhead = winMarked = 0;
    phase = raceStarted ? kWaiting : kIntro;
    // When the race has already started, restart jumps straight to the duel's starting clock of
    // 91.
    jetClock = raceStarted ? 91.0f : 0.0f;
    jetFrame = lead = endTimer = 0.0f;
    speedFactor = 1.0f;
    catchUp = 0;
    soundPhase = 0;
    fireworkStep = 0;
    fireworkTimer = 0.0f;
    crashTimer = pauseTimer = 0.0f;
    gauge = 0.0f;
    requests = Requests();
}

void gaJetDuelRun::result(bool flag) {
    requests.writeResult = true;
    requests.resultFlag = flag;
}

void gaJetDuelRun::fireworksRun(float dt) {
    // Pairs of fireworks a moment apart: (1, 4), (2, 5), (3, 6).
    fireworkTimer += dt;
    // The first pair fires at once, the second 0.25 s later and the third 0.15 s after that. Step
    // 6 stops the run, and duel also gates on it.
    if (fireworkStep == 0) {
        requests.fireworks[0] = 1;
        requests.fireworks[1] = 4;
        fireworkStep = 2;
        fireworkTimer = 0.0f;
    } else if (fireworkStep == 2 && fireworkTimer >= 0.25f) {
        requests.fireworks[0] = 2;
        requests.fireworks[1] = 5;
        fireworkStep = 4;
        fireworkTimer = 0.0f;
    } else if (fireworkStep == 4 && fireworkTimer >= 0.15f) {
        requests.fireworks[0] = 3;
        requests.fireworks[1] = 6;
        fireworkStep = 6;
    }
}

void gaJetDuelRun::duel(const Inputs& in, float step) {
    const float jetRemaining = in.finishDistance - in.jetDistance;
    // lead is positive while the player is ahead. Once the jet is within 300 of the finish and
    // leading, catchUp becomes -1. speedFactor, which scales every frame step, is then drawn
    // toward 0.85 while the player trails by more than 10, and toward 1 otherwise.
    const float playerRemaining = in.finishDistance - in.playerDistance;
    // a.
    lead = in.playerDistance - in.jetDistance;
    // b.
    if (catchUp == -1) speedFactor = gaApproach(speedFactor, lead < -10.0f ? 0.85f : 1.0f, 3.0f * in.dt);
    else if (catchUp == 0 && jetRemaining < 300.0f && lead < 0.0f) catchUp = -1;
    // c.
    if (lead >= 0.0f && fireworkStep < 6 && playerRemaining < 70.0f && in.playerSpeed * kMph > 1.0f)
        fireworksRun(in.dt);
    // d.
    if (playerRemaining <= 1.0f) playerFinished = 1;
    // catchUp 1 marks the player's crossing. winMarked is set only if the level is not already
    // heading to results.
    if (playerRemaining <= 0.0f) {
        catchUp = 1;
        playerFinished = 1;
        if (!in.goToResults) winMarked = 1;
    }
    // e.
    if (endTimer > 0.0f || (winMarked && jetFrame < kTouchdownFrame)) {
        // A win marked before touchdown with endTimer at 0 goes negative at once, so the race ends
        // with a win on that same frame.
        endTimer -= in.dt;
        if (endTimer < 0.0f) {
            requests.endRace = true;
            result(true);
            requests.finale = true;
        }
    }
    // f.
    jetFrame += step;
    if (jetFrame >= kTouchdownFrame) {
        // kFarBehind splits the touchdown outcome: a lead at or below it sets jetFarAhead, any
        // other lead sets touchdownReached.
        if (lead <= kFarBehind) jetFarAhead = 1;
        else touchdownReached = 1;
    }
    // g.-i.
    if (jetFrame > pathA || playerFinished) {
        requests.holdCarAudio = true;
        // After the landing path ends or the player finishes: the player wins by catching up
        // before touchdown or by leading, and the jet wins if the player has not finished or is
        // far behind. If neither holds, the phase stays.
        if ((catchUp == 1 && jetFrame < kTouchdownFrame) || lead > 0.0f) {
            requests.clearEventFailed = true;
            requests.finale = true;
            endTimer = kWinEndTimer;
            phase = kPlayerWon;
            result(true);
        } else if (!playerFinished || jetFarAhead) {
            phase = kJetWon;
            result(true);
            endTimer = kLoseEndTimer;
        }
    } else if (touchdownReached) {
        requests.holdCarAudio = true;
        // At touchdown, a player who is close enough and has not finished is carried into the
        // crash sequence.
        if (lead > kFarBehind && catchUp != 1 && !playerFinished) {
            phase = kCrash;
            crashTimer = 0.0f;
            requests.crashStarted = true;
            result(true);
        }
    } else {
        // The gauge is scaled by 120 while the player leads, and by the player's speed (at least
        // 30) otherwise.
        gauge = gaDuelGaugeValue(lead, lead >= 0.0f ? 120.0f : std::max(in.playerSpeed, 30.0f));
    }
    // j. The engine's sound phases follow the jet's frame.
    if (soundPhase == 0 && jetFrame > 275.0f) soundPhase = 1;
    else if (soundPhase == 1 && jetFrame > 345.0f) soundPhase = 2;
    else if (soundPhase == 2 && jetFrame > 700.0f) soundPhase = 3;
    else if (soundPhase == 3 && jetFrame >= 820.0f) soundPhase = 4;
    // k.
    jetClock = std::min(jetClock + step, 1040.0f);
}

void gaJetDuelRun::update(const Inputs& in) {
    requests = Requests();
    // The step is the number of path frames this tick. It is zero while the fly camera is active,
    // which freezes the jet.
    const float step = in.flyCamera ? 0.0f : in.dt * kFramesPerSecond * speedFactor;
    switch (phase) {
    case kIntro:
        if (in.countdownActive) {
            jetClock += step;
            // During the countdown the intro clock loops within 0 to 30.
            if (jetClock > 30.0f) jetClock = 0.0f;
        } else {
            phase = kWaiting;
            jetClock = 0.0f;
        }
        break;
    case kWaiting:
        if (in.raceStarted) {
            jetClock = 91.0f;
            phase = kDuel;
        } else {
            jetClock += step;
        }
        break;
    case kDuel:
        duel(in, step);
        break;
    case kJetWon: {
        const float playerRemaining = in.finishDistance - in.playerDistance;
        endTimer -= in.dt;
        // replayPending allows one reset of endTimer to 5 s, when the player comes within 1 of the
        // finish.
        if (playerRemaining <= 1.0f && replayPending) {
            replayPending = 0;
            endTimer = kReplayExtension;
        }
        if (endTimer <= 0.0f) requests.endRace = true;
        jetFrame = std::min(jetFrame + step, pathB);
        // Finished needs both the end of the landing path and an expired timer. Until then endRace
        // is requested on every frame once the timer is out.
        if (jetFrame >= pathB && endTimer <= 0.0f) phase = kFinished;
        jetClock = std::min(jetClock + step, 1160.0f);
        break;
    }
    case kPlayerWon:
        jetFrame = std::min(jetFrame + step, touchAndGo);
        jetClock = std::min(jetClock + step, 1560.0f);
        endTimer -= in.dt;
        if (endTimer <= 0.0f) requests.endRace = true;
        break;
    case kCrash: {
        // Real time keeps the 10-second limit unaffected by the slow motion below.
        crashTimer += in.realDt;
        bool ends = crashTimer >= kCrashSeconds;
        if (!ends) {
            jetFrame = std::min(jetFrame + step, pathB);
            // The values are squared distances: the camera at least 10 from the jet, and the jet
            // within 12 of the car, makes it explode.
            if (in.jetCameraSq >= 100.0f && in.jetPlayerSq < 144.0f) {
                requests.explode = true;
                timeScale = 1.0f;
            } else if (in.jetCameraSq >= 100.0f && in.cameraPlayerSq >= 25.0f) {
                // The time scale closes realDt/0.2 of its gap to 0.25 each frame. For example,
                // realDt 0.02 gives 1 to 0.925.
                timeScale -= (in.realDt / 0.2f) * (timeScale - 0.25f);
            } else {
                ends = true;
            }
        }
        if (ends) {
            timeScale = 1.0f;
            phase = kSignalLost;
            requests.crashEnded = true;
        }
        break;
    }
    case kSignalLost:
        if (in.fadeIdle) {
            phase = kStaticPause;
            pauseTimer = 0.0f;
        }
        break;
    case kStaticPause:
        // The static pause counts 0.5 s of real time, but only while no fade is running.
        if (!in.fadeIdle) break;
        pauseTimer += in.realDt;
        if (pauseTimer >= 0.5f) {
            timeScale = 1.0f;
            // The replay rewinds jetFrame to run the crash camera path from its start, capped at
            // its length below.
            jetFrame = 0.0f;
            phase = kReplay;
            endTimer = kReplayEndTimer;
            requests.showCameraFeed = true;
        }
        break;
    case kReplay:
        speedFactor = 1.0f;
        if (endTimer > 0.0f) {
            endTimer -= in.dt;
            if (endTimer <= 0.0f) {
                requests.endRace = true;
                requests.hideFeed = true;
            }
        }
        jetFrame = std::min(jetFrame + step, crashCameraPath);
        break;
    default:
        break;
    }
}

gaRaceDuel::gaRaceDuel() : gaRaceSpecialEvent(29) {}

// The destructor also releases the presentation, so deactivation is not required for cleanup.
gaRaceDuel::~gaRaceDuel() { releasePresentation(); }

void gaRaceDuel::activate(int32_t value) {
    gaRaceSpecialEvent::activate(value);
    gaEventLevel& level = gaEventLevel::current();
    const char* name = level.levelName();
    // Only the jet-duel race type on its own level; elsewhere a plain race.
    setUp = level.eventType() == 6 && name && std::strcmp(name, "g8_event") == 0;
    // A level without its path animations leaves the duel a plain race.
    if (setUp) setUp = loadPaths(name);
    if (setUp) {
        crashSmoke = elSSP<elParticleEmitter>(new elParticleEmitter());
        crashSmoke->loadScript(kCrashSmokeScript);
        crashSmoke->setEmitting(false);
        if (crashSmoke->visual) gaLevelViews::showInViews(crashSmoke->visual.get());
        createJetSounds();
        gaPreloadEventSound(kStaticSound);
        findLevelEffects();
        feedOverlay.build(level.driverColour());
        resetPresentation();
    }
    // The run restarts even when setup fails; update then returns before using it.
    run.restart(level.raceStarted());
    gaEventTrace("jet duel set up %d landing %.0f touch-and-go %.0f crash camera %.0f", setUp ? 1 : 0, run.pathA,
                 run.touchAndGo, run.crashCameraPath);
}

bool gaRaceDuel::loadPaths(const char* levelName) {
    // The track id is the level name's first three characters.
    char id[4] = {};
    // For example, "g8_event" gives "g8_". A name shorter than three characters stops at its end.
    for (int i = 0; i < 3 && levelName[i]; ++i) id[i] = levelName[i];
    char name[64];
    std::snprintf(name, sizeof name, "tracks/%s/jet_land", id);
    landing.load(name);
    std::snprintf(name, sizeof name, "tracks/%s/jet_tng", id);
    touchAndGo.load(name);
    std::snprintf(name, sizeof name, "tracks/%s/acg_g8_crash_camera", id);
    crashCamera.load(name);
    std::snprintf(name, sizeof name, "tracks/%s/acg_g8_crashSlowMo_camera", id);
    slowMoCamera.load(name);
    createJetModel(id);
    // Both the win path and the jet's path end at the landing path's length. Setup succeeds only
    // if the landing path has a "jet" node.
    run.pathA = run.pathB = landing.frames;
    run.touchAndGo = touchAndGo.frames;
    run.crashCameraPath = crashCamera.frames;
    return landing.node("jet") >= 0;
}

bool gaRaceDuel::jetMatrix(int32_t phase, float frame, elMatrix43& out) const {
    // Only the player-won phase uses the touch-and-go path, and only when it loaded.
    const gaEventPath& path = phase == gaJetDuelRun::kPlayerWon && touchAndGo.valid() ? touchAndGo : landing;
    return path.sample(path.node("jet"), frame, out);
}

bool gaRaceDuel::jetPosition(int32_t phase, float frame, elVec3& out) const {
    elMatrix43 m;
    if (!jetMatrix(phase, frame, m)) return false;
    out = m.row[3];
    return true;
}

void gaRaceDuel::poseJet(float dt) {
    elMatrix43 m;
    // The replay keeps the jet where the crash left it.
    const bool posed = run.phase <= gaJetDuelRun::kCrash && jetMatrix(run.phase, run.jetFrame, m);
    // When sampling fails, or in phases after kCrash, the jet keeps its transform, but its sounds
    // still follow it.
    if (jetModel && posed) {
        jetModel->transform = m;
        jetModel->setAnimFrame(run.jetClock);
        jetModel->markDirty();
    }
    if (jetNodes) jetNodes->update(dt);
    if (jetModel) placeJetSounds(jetModel->transform);
}

void gaRaceDuel::deactivate(int32_t value) {
    // Only a set-up duel changes the time scale, so only one restores it.
    if (setUp) gaEventLevel::current().setTimeScale(1.0f);
    setUp = false;
    releasePresentation();
    landing.clear();
    touchAndGo.clear();
    crashCamera.clear();
    slowMoCamera.clear();
    gaRaceSpecialEvent::deactivate(value);
}

void gaRaceDuel::enter(int32_t previousId) {
    gaRaceSpecialEvent::enter(previousId);
    // The event counts as failed from entry; a player win clears it through clearEventFailed.
    if (setUp) gaEventLevel::current().setEventFailed(true);
}

void gaRaceDuel::exit(int32_t nextId) {
    gaRaceSpecialEvent::exit(nextId);
    gaRaceLevel::current().showHuds(true, kHUDHideCamera);
    if (!setUp) return;
    gaEventLevel& level = gaEventLevel::current();
    level.setStaticOverlay(false, 0.0f);
    level.setVignetteOverlay(false);
    feedOverlay.hide();
    // Mask 127 gives back the control that the crash set to 0.
    level.setControlMask(127);
}

void gaRaceDuel::goToPreResults() {
    if (setUp)
        for (int32_t i : {int32_t(kTakeOff), int32_t(kAfterburner), int32_t(kFourth), int32_t(kBackCone)})
            jetSounds[i].setOn(false);
    gaRaceSpecialEvent::goToPreResults();
}

void gaRaceDuel::restart() {
    gaEventLevel& level = gaEventLevel::current();
    // While paused, the base restart is skipped, but the run and the camera path are still reset.
    if (!level.paused()) gaRaceSpecialEvent::restart();
    level.setTimeScale(1.0f);
    run.restart(level.raceStarted());
    cameraPath = gaCameraAnimPath();
    if (setUp) resetPresentation();
    if (setUp && !level.paused()) level.setPlayerRaceState(0, nullptr);
    // Poses the jet at the restarted frame straight away.
    poseJet(0.0f);
}

void gaRaceDuel::applyRequests(int32_t phaseBefore, int32_t soundPhaseBefore) {
    gaEventLevel& level = gaEventLevel::current();
    const gaJetDuelRun::Requests& r = run.requests;
    if (phaseBefore == gaJetDuelRun::kWaiting && run.phase == gaJetDuelRun::kDuel) {
        jetSounds[kTakeOff].start();
        jetSounds[kBackCone].start();
    }
    if (run.soundPhase != soundPhaseBefore) {
        gaEventTrace("jet duel sound phase %d jet frame %.1f", run.soundPhase, run.jetFrame);
        soundPhaseChanged(run.soundPhase);
    }
    for (int32_t f : r.fireworks) startFirework(f);
    if (r.finale)
        for (int32_t f = 7; f <= kFireworks; ++f) startFirework(f);
    if (r.crashStarted) {
        // An invalid camera path is loaded by an empty name.
        cameraPath.load(slowMoCamera.valid() ? slowMoCamera.name.c_str() : "", false);
        level.setChaseCameraEnabled(false);
        // Static is 0.15 during the slow motion, 1.0 once the crash ends, and fades back to 0.15
        // in the replay.
        staticStrength = 0.15f;
        level.setStaticOverlay(true, staticStrength);
        feedOverlay.showDroneFeed();
    }
    if (r.explode)
        for (gaVFXInstance* e : explosions) gaStartEventEffect(e);
    if (r.crashEnded) {
        staticStrength = 1.0f;
        level.setStaticOverlay(true, staticStrength);
        level.setVignetteOverlay(false);
        for (gaVFXInstance* e : explosions) gaStopEventEffect(e);
        gaStartEventEffect(crashSmokeEffect);
    }
    if (phaseBefore == gaJetDuelRun::kSignalLost && run.phase == gaJetDuelRun::kStaticPause) {
        // The signal is lost: the engines fall silent under the static.
        jetSounds[kBackCone].stop();
        jetSounds[kFourth].stop();
        staticSound = gaPlayEventSound(kStaticSound);
    }
    if (r.showCameraFeed) {
        cameraPath.load(crashCamera.valid() ? crashCamera.name.c_str() : "", false);
        level.setVignetteOverlay(true);
        feedOverlay.showCameraFeed();
    }
    if (r.hideFeed) {
        level.setStaticOverlay(false, 0.0f);
        level.setVignetteOverlay(false);
        feedOverlay.hide();
    }
}

void gaRaceDuel::update() {
    gaRaceSpecialEvent::update();
    if (!setUp) return;
    gaEventLevel& level = gaEventLevel::current();
    gaJetDuelRun::Inputs in;
    in.dt = level.frameTime();
    in.realDt = level.realFrameTime();
    in.fadeIdle = !level.isFading();
    in.flyCamera = level.flyCameraCurrent();
    in.countdownActive = level.countdownActive();
    in.raceStarted = level.raceStarted();
    in.goToResults = level.goingToResults();
    in.finishDistance = level.trackDistance(level.finishLinePosition());
    elVec3 jet;
    // The jet is sampled at the frame left by the previous update, before the run advances it.
    const bool hasJet = jetPosition(run.phase, run.jetFrame, jet);
    in.jetDistance = hasJet ? level.trackDistance(jet) : 0.0f;
    const elVec3 player = level.playerPosition();
    in.playerDistance = level.trackDistance(player);
    in.playerSpeed = level.playerSpeed();
    elMatrix43 shot;
    float fov = 60.0f;
    // The three distances are measured only during the crash, the only phase that reads them.
    if (run.phase == gaJetDuelRun::kCrash) {
        // The slow-motion shot: where its camera is against the jet and the car.
        sampleCameraPath(run.jetFrame, shot, fov);
        in.jetCameraSq = elVec3::distanceSquared(jet, shot.row[3]);
        in.jetPlayerSq = elVec3::distanceSquared(jet, player);
        in.cameraPlayerSq = elVec3::distanceSquared(shot.row[3], player);
    }
    // The before values let changes and transitions be detected after run.update.
    const float scaleBefore = run.timeScale;
    const int32_t phaseBefore = run.phase;
    const int32_t soundPhaseBefore = run.soundPhase;
    run.update(in);
    const gaJetDuelRun::Requests& r = run.requests;
    if (r.clearEventFailed) level.setEventFailed(false);
    if (r.writeResult) level.setEventResult(run.gauge, r.resultFlag);
    if (r.endRace) level.endRace();
    if (r.crashStarted) level.setControlMask(0);
    if (r.holdCarAudio) level.holdCarAudio();
    // The time scale is passed to the level only when it changes.
    if (run.timeScale != scaleBefore) level.setTimeScale(run.timeScale);
    applyRequests(phaseBefore, soundPhaseBefore);
    if (run.phase != phaseBefore)
        gaEventTrace("jet duel phase %d jet frame %.1f lead %.2f", run.phase, run.jetFrame, run.lead);
    if (run.phase == gaJetDuelRun::kCrash) {
        sampleCameraPath(run.jetFrame, shot, fov);
        level.setPlayerCamera(shot, fov);
        // The jet carries the car along on its "tracker" node.
        elMatrix43 tracker;
        const gaEventPath& path = landing;
        // Race state 3 carries the car along with the tracker node. Control stays masked off on
        // every crash frame.
        if (path.sample(path.node("tracker"), run.jetFrame, tracker)) level.setPlayerRaceState(3, &tracker);
        level.setControlMask(0);
    } else if (run.phase == gaJetDuelRun::kReplay) {
        // The static clears to a trace while the replay runs.
        if (staticStrength > 0.15f) {
            // The static drops by 0.5 per second, so going from 1.0 to 0.15 takes 1.7 s. The
            // static sound's volume follows the excess over 0.15 and stops at zero.
            staticStrength = std::max(0.15f, staticStrength - 0.5f * in.dt);
            level.setStaticOverlay(true, staticStrength);
            if (staticSound) {
                const float volume = staticStrength - 0.15f;
                for (float& v : staticSound->volume) v = volume;
                if (volume <= 0.0f) staticSound->stop();
            }
        }
        sampleCameraPath(run.jetFrame, shot, fov);
        level.setPlayerCamera(shot, fov);
        // The crash smoke is stepped only during the replay.
        if (crashSmoke) crashSmoke->update(in.dt);
    }
    // The jet is posed after the run has advanced, with the new phase and frame.
    poseJet(in.dt);
}
