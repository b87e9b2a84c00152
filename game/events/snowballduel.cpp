/*
 * Runs the snowball duel in two layers. gaSnowballDuelRun is a per-frame state machine that reads
 * an Inputs snapshot and fills Requests; gaRaceDuelG13 gathers those inputs from the level and the
 * paths, carries out the requests and poses the ball models. activate decides whether the duel is
 * set up (the right level, paths present and every path length positive) and creates the sounds
 * and the snow effect. After that, each update runs the state machine, acts on its requests, poses
 * the balls and moves the sounds. Requests are cleared at the start of each run.update, so they
 * only describe that frame.
 */
#include "game/events/snowballduel.h"

#include <algorithm>
#include <cstring>

#include "game/effects/vfxinstance.h"
#include "game/events/eventlevel.h"
#include "game/events/eventpaths.h"

namespace {

// Path frames advance at 30 per second times speedFactor.
constexpr float kFramesPerSecond = 30.0f;
// Squared distances: 10000 is a rumble range of 100 units, and 1600 is the close range of 40
// units.
constexpr float kRumbleRangeSq = 10000.0f;
constexpr float kCloseRumbleSq = 1600.0f;
// From the crush to the results.
constexpr float kCrushedDelay = 1.0f;

}  // namespace

// Only runtime fields are cleared; the path lengths and slide data read at activation are kept.
void gaSnowballDuelRun::restart() {
    phase = kIntro;
    current = 0;
    frame = lead = shakeTimer = gauge = 0.0f;
    speedFactor = 1.0f;
    for (Ball& b : balls) {
        b.smashed = false;
        b.body = false;
        b.slideFrame = 0.0f;
    }
    requests = Requests();
}

void gaSnowballDuelRun::roll(const Inputs& in) {
    Ball& ball = balls[current];
    const BallRule& rule = kRules[current];
    // 1. The ball's stage.
    frame += in.dt * kFramesPerSecond * speedFactor;
    // Once set, body stays true until restart, so the ball can crush from then on.
    if (frame > rule.bodyFrame) ball.body = true;
    if (ball.body && in.ballOverlapsPlayer) requests.crashPlayer = true;
    // For example, ball 1 with pathLength 700 and smashBeforeEnd 55 smashes from frame 645.
    if (frame >= ball.pathLength - rule.smashBeforeEnd) {
        if (!ball.smashed) {
            ball.smashed = true;
            ball.slideFrame = 0.0f;
            // A missing slide object is skipped.
            if (ball.hasSlide) requests.smash = current;
        } else if (ball.hasSlide && ball.slideFrame < ball.slideLastFrame) {
            // While the slide runs, its frame is copied from the input until it reaches its last
            // frame.
            ball.slideFrame = in.slideFrame;
        }
    }
    // Without its slide object a ball's stage ends with its path.
    const bool slideDone = !ball.hasSlide || ball.slideFrame >= ball.slideLastFrame;
    // The next ball starts only when both the path and the slide have finished. The last ball is
    // held at its path end, and the duel is done.
    if (frame > ball.pathLength && slideDone) {
        requests.hitSound = current;
        if (current < kBalls - 1) {
            frame = 0.0f;
            ++current;
        } else {
            frame = ball.pathLength;
            requests.stopRolling = true;
            phase = kDone;
        }
    }
    // 2. Lead and speed.
    lead = in.playerDistance - in.trackerDistance;
    // A positive lead means the player is ahead of the tracker. For ball 0, a lead of 25 (over 20)
    // targets 1.15, a lead of -60 (under -50) targets 0.85, and anything between targets 1.
    const float target = lead > rule.farAhead ? rule.fastFactor : (lead < -rule.farBehind ? rule.slowFactor : 1.0f);
    speedFactor = gaApproach(speedFactor, target, rule.changePerSecond * in.dt);
    // 3. Gauge.
    gauge = gaDuelGaugeValue(lead, std::max(in.playerSpeed, 30.0f));
    // 4. Crushed.
    if (in.playerCrashed) {
        // The phase changes, but the rumble below still runs this frame.
        requests.crushed = true;
        phase = kCrushed;
    }
    // 6. Rumble.
    if (in.ballDistanceSq > kRumbleRangeSq) {
        // Leaving the range restarts the count. After more than 1 s in range, a shake is requested
        // every frame: 0.03 within 40 units, otherwise 0.02.
        shakeTimer = 0.0f;
    } else {
        shakeTimer += in.dt;
        if (shakeTimer > 1.0f) {
            requests.shake = true;
            requests.shakeAmplitude = in.ballDistanceSq <= kCloseRumbleSq ? 0.03f : 0.02f;
        }
    }
}

void gaSnowballDuelRun::update(const Inputs& in) {
    requests = Requests();
    switch (phase) {
    case kIntro:
        // The intro lasts until the countdown ends, and the run then waits for the race start.
        if (!in.countdownActive) phase = kWaiting;
        break;
    case kWaiting:
        if (in.raceStarted) {
            phase = kRolling;
            requests.startRolling = true;
        }
        break;
    case kRolling:
        roll(in);
        break;
    case kDone:
        // The result is stored on each frame that goToResults is true. kCrushed falls to default
        // and requests nothing more.
        if (in.goToResults) requests.storeResult = true;
        break;
    default:
        break;
    }
}

// 31 is the race state that connects this event to the level.
gaRaceDuelG13::gaRaceDuelG13() : gaRaceSpecialEvent(31) {}

gaRaceDuelG13::~gaRaceDuelG13() = default;

void gaRaceDuelG13::activate(int32_t value) {
    gaRaceSpecialEvent::activate(value);
    gaEventLevel& level = gaEventLevel::current();
    const char* name = level.levelName();
    // Only the level named "g13_event" sets the duel up.
    setUp = name && std::strcmp(name, "g13_event") == 0;
    // Installed paths win; the level's own paths are loaded only when none are installed.
    m_paths = paths;
    if (setUp && !m_paths) {
        m_levelPaths = std::make_unique<gaSnowballLevelPaths>();
        m_levelPaths->load();
        m_paths = m_levelPaths.get();
    }
    setUp = setUp && m_paths;
    if (setUp) {
        for (int32_t k = 0; k < gaSnowballDuelRun::kBalls; ++k) {
            gaSnowballDuelRun::Ball& b = run.balls[k];
            b.pathLength = m_paths->pathLength(k);
            float current = 0.0f;
            // Only the slide's last frame and presence are kept here; its current frame is
            // discarded.
            b.hasSlide = m_paths->slide(k, b.slideLastFrame, current);
        }
        // A level lacking the ball paths leaves the duel a plain race.
        for (const gaSnowballDuelRun::Ball& b : run.balls) setUp = setUp && b.pathLength > 0.0f;
    }
    if (setUp) {
        // The effect is stopped right after it is made, so snow only starts when rolling begins.
        snowEffect = level.addLevelEffect("snowball", kEffectScript, 300.0f);
        gaStopEventEffect(snowEffect);
        // The hit sounds are one-shot and the rolling sound loops; all start inactive at the
        // origin.
        for (int32_t k = 0; k < kBallCount; ++k) hits[k].create(kHitSounds[k], 40.0f, 150.0f, false, false, elVec3());
        rolling.create(kRollingSound, 40.0f, 150.0f, true, false, elVec3());
    }
    // This runs even when the duel is not set up; poseBalls returns at once without level paths.
    run.restart();
    poseBalls();
    gaEventTrace("snowball duel set up %d paths %.0f %.0f %.0f slides %d %d %d", setUp ? 1 : 0,
                 run.balls[0].pathLength, run.balls[1].pathLength, run.balls[2].pathLength,
                 run.balls[0].hasSlide ? 1 : 0, run.balls[1].hasSlide ? 1 : 0, run.balls[2].hasSlide ? 1 : 0);
}

void gaRaceDuelG13::deactivate(int32_t value) {
    // Clearing setUp first makes update return before it touches any of the pointers dropped
    // below.
    setUp = false;
    m_paths = nullptr;
    m_levelPaths.reset();
    // The level's sound manager and effect map own these.
    rolling.forget();
    for (gaEventSound& h : hits) h.forget();
    snowEffect = nullptr;
    gaRaceSpecialEvent::deactivate(value);
}

void gaRaceDuelG13::restart() {
    gaEventLevel& level = gaEventLevel::current();
    // While paused, the base restart is skipped, but the time scale is still set back to 1.
    if (!level.paused()) gaRaceSpecialEvent::restart();
    level.setTimeScale(1.0f);
    run.restart();
    // Only the level's paths have slides to reset; installed paths keep theirs.
    if (m_levelPaths) m_levelPaths->resetSlides();
    for (gaEventSound& h : hits) h.stop();
    rolling.stop();
    gaStopEventEffect(snowEffect);
    poseBalls();
}

bool gaRaceDuelG13::ballPosition(int32_t ball, elVec3& out) const {
    // Only the level's paths have models, so installed paths give no positions.
    if (!m_levelPaths || ball < 0 || ball >= kBallCount) return false;
    const elVisual3d* model = m_levelPaths->balls[ball].model.get();
    if (!model) return false;
    out = model->transform.row[3];
    return true;
}

void gaRaceDuelG13::applySounds(const gaSnowballDuelRun::Requests& r) {
    if (r.startRolling) {
        rolling.start();
        gaStartEventEffect(snowEffect);
    }
    // The range check skips the default -1.
    if (r.hitSound >= 0 && r.hitSound < kBallCount) hits[r.hitSound].start();
    if (r.stopRolling) rolling.stop();
    // The sounds follow the balls; the snow follows the rolling one.
    elVec3 at;
    for (int32_t k = 0; k < kBallCount; ++k)
        if (ballPosition(k, at)) hits[k].place(at);
    // After the duel is done, current stays on the last ball, so the loop sound and snow keep
    // following it.
    if (ballPosition(run.current, at)) {
        if (rolling.isOn()) rolling.place(at);
        if (snowEffect && m_levelPaths && m_levelPaths->balls[run.current].model)
            snowEffect->setTransform(m_levelPaths->balls[run.current].model->transform);
    }
}

void gaRaceDuelG13::poseBalls() {
    if (!m_levelPaths) return;
    for (int32_t k = 0; k < gaSnowballDuelRun::kBalls; ++k) {
        // Balls before the current one sit at their path end, the current one at run.frame, and
        // later ones at 0. For example, with current 1 at frame 120, the frames are ball 0
        // pathLength, ball 1 120, ball 2 0.
        const float frame = k < run.current ? run.balls[k].pathLength : (k == run.current ? run.frame : 0.0f);
        // A restart deletes the bodies; past its body frame a ball gets its own.
        if (!run.balls[k].body) m_levelPaths->holdBody(k, false);
        m_levelPaths->poseBall(k, frame, run.balls[k].smashed);
        if (run.balls[k].body) m_levelPaths->holdBody(k, true);
    }
}

void gaRaceDuelG13::update() {
    gaRaceSpecialEvent::update();
    // Nothing duel-specific runs unless activation set the duel up.
    if (!setUp || !m_paths) return;
    gaEventLevel& level = gaEventLevel::current();
    // The ball index is taken before the run updates, so the inputs describe that ball even on the
    // frame the next one starts; the trace also uses it to spot the switch.
    const int32_t k = run.current;
    gaSnowballDuelRun::Inputs in;
    in.dt = level.frameTime();
    in.countdownActive = level.countdownActive();
    in.raceStarted = level.raceStarted();
    in.goToResults = level.goingToResults();
    in.playerDistance = level.trackDistance(level.playerPosition());
    in.trackerDistance = m_paths->trackerDistance(k, run.frame);
    in.playerSpeed = level.playerSpeed();
    in.ballOverlapsPlayer = m_paths->overlapsPlayer(k, run.frame);
    in.playerCrashed = level.playerCrashed();
    in.ballDistanceSq = m_paths->ballDistanceSq(k, run.frame);
    float last = 0.0f, slideFrame = 0.0f;
    // Without a slide object, the input's slide frame stays 0.
    if (m_paths->slide(k, last, slideFrame)) in.slideFrame = slideFrame;
    const int32_t phaseBefore = run.phase;
    run.update(in);
    const gaSnowballDuelRun::Requests& r = run.requests;
    if (run.phase != phaseBefore || run.current != k)
        gaEventTrace("snowball duel phase %d ball %d frame %.1f lead %.2f", run.phase, run.current, run.frame, run.lead);
    if (r.smash >= 0) m_paths->playSlide(r.smash);
    // The gauge is sent as a non-final result while rolling and on the crush frame; the final
    // value is stored when the results request comes.
    if (run.phase == gaSnowballDuelRun::kRolling || r.crushed) level.setEventResult(run.gauge, false);
    if (r.crashPlayer) level.crashPlayer();
    if (r.crushed) {
        level.requestSnapshot(kEventSnapshot);
        level.crushPlayer();
        // The results come one second after the crush.
        postRaceDelay = kCrushedDelay;
    }
    if (r.shake) level.shakeCamera(r.shakeAmplitude);
    if (r.storeResult) level.setEventResult(run.gauge, true);
    // The balls are posed after the requests are handled, so the models show this frame's state
    // before the sounds are moved onto them.
    poseBalls();
    applySounds(r);
}
