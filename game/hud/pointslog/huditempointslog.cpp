/*
 * The stunt points log's logic. Gameplay and the race statistics' scored list feed postMessage,
 * which sends each message to the central chain queue, the short log queue, or both. Each update
 * runs the entry's mode machine over the chain queue's front, then the log lines, the multiplier
 * rings, the scored pull and the rolling score counter, and then advances the three tween
 * controllers. A live entry holds a pointer to a gameplay float until trackValue or commitChain
 * records its final reading in finishedValues. commitChain also turns the running chainPoints into
 * a bank line, using the statistics' multiplier.
 */
#include "game/hud/pointslog/huditempointslog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/base/steptime.h"
#include "game/hud/hudids.h"
#include "game/stats/msggroupmanager.h"
#include "game/stats/racestats.h"

namespace {

// Text keys indexed by message id, 107 entries to match kMessageIds. Several ids share one key: 49
// to 53 all read Pnts_StuntBonus, and 66 and 67 both read Pnts_Damage.
const char* const kKeys[gaHUDItemPointsLog::kMessageIds] = {
    "Pnts_Drift", "Pnts_Precision", "Pnts_DriftGate", "Pnts_DonutPad", "Pnts_Breakables", "Pnts_DriftSlide",
    "Pnts_HotSpot", "Pnts_AirTime", "Pnts_90Flip", "Pnts_180Flip", "Pnts_360Flip", "Pnts_540Flip", "Pnts_720Flip",
    "Pnts_1080Flip", "Pnts_90BackFlip", "Pnts_180BackFlip", "Pnts_360BackFlip", "Pnts_540BackFlip",
    "Pnts_720BackFlip", "Pnts_1080BackFlip", "Pnts_90AirRoll", "Pnts_180AirRoll", "Pnts_360AirRoll",
    "Pnts_540AirRoll", "Pnts_720AirRoll", "Pnts_1080AirRoll", "Pnts_90AirSpin", "Pnts_180AirSpin",
    "Pnts_360AirSpin", "Pnts_540AirSpin", "Pnts_720AirSpin", "Pnts_1080AirSpin", "Pnts_360DisoSpin",
    "Pnts_720DisoSpin", "Pnts_1080DisoSpin", "Pnts_Cartwheel", "Pnts_AirRoll", "Pnts_Air360", "Pnts_Chain",
    "Pnts_Generic", "Pnts_AirDist", "Pnts_BigAir", "Pnts_HugeAir", "Pnts_AirBonus", "Pnts_Superman",
    "Pnts_Tsunami", "Pnts_LazyBoy", "Pnts_NacNac", "Pnts_NacNacLookBack", "Pnts_StuntBonus", "Pnts_StuntBonus",
    "Pnts_StuntBonus", "Pnts_StuntBonus", "Pnts_StuntBonus", "Pnts_Wheelie", "Pnts_Wheelie",
    "Pnts_DistanceBonus", "Pnts_Stoppie", "Pnts_Stoppie", "Pnts_DistanceBonus", "Pnts_SlalomHit",
    "Pnts_SlalomMiss", "Pnts_SlalomTimeHit", "Pnts_SlalomtimeMiss", "Pnts_TimeIncreased", "Pnts_Token",
    "Pnts_Damage", "Pnts_Damage", "Pnts_SpinBack", "Pnts_Donut", "Pnts_Tunod", "Pnts_FosburyFlop",
    "Pnts_Corkscrew", "Pnts_Corkscrew720", "Pnts_Corkscrew1080", "Pnts_DiveBomb", "Pnts_Nearmiss",
    "Pnts_PrecisionDriving", "Pnts_JTurn", "Pnts_SpiralDive", "Pnts_TailSpin", "Pnts_TailSpin720",
    "Pnts_TailSpin1080", "Pnts_OuterDriftRoll", "Pnts_InnerDriftRoll", "Pnts_NoseStand", "Pnts_HindStand",
    "Pnts_NoseSpin", "Pnts_Moonwalk", "Pnts_WheelStand", "Pnts_Pirouette", "Pnts_ForLefSki", "Pnts_ForRigSki",
    "Pnts_BakLefSki", "Pnts_BakRigSki", "Pnts_CatLanding", "Pnts_SmoothLanding", "Pnts_GhostPoints",
    "Pnts_GreenSpecial", "Pnts_BlueSpecial", "Pnts_YellowSpecial", "Pnts_ChainBonus", "Pnts_DriftingCountUp",
    "Pnts_TopSpeed", "Pnts_UnivPickup", "Pnts_DeployMsg", "Pnts_DetachMsg",
};

// Applied only to id 40 (Pnts_AirDist) when the world reports imperial units. For example, 10 m
// becomes 32.8, which toInt truncates to 32 ft.
constexpr float kFeetPerMetre = 3.2808399f;

// Ids that postMessage queues straight into the chain with their live pointer: drift, air
// distance, the first wheelie and stoppie ids, and top speed. Id 67 is live too, but postMessage
// handles it before this test.
bool isLiveRoute(int32_t id) { return id == 0 || id == 40 || id == 54 || id == 57 || id == 103; }

}  // namespace

// NaN gives 0. Values at or past either int32 limit saturate. Anything else truncates toward zero,
// so -2.7 gives -2.
int32_t gaHUDItemPointsLog::toInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Sums are done in int64 and then held to plus or minus kMaxTotal, so they fit the eight-digit
// counter. For example, 99999990 + 20 gives 99999999.
int32_t gaHUDItemPointsLog::clampTotal(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxTotal, kMaxTotal)); }

// A null world_ falls back to the running game's world, so world is never null afterwards.
gaHUDItemPointsLog::gaHUDItemPointsLog(gaHUD* hud_, int32_t playerIndex_, gaPointsLogWorld* world_)
    : gaHUDItem(playerIndex_, hud_, kHUDPointsLog), world(world_ ? world_ : &gaPointsLogWorld::game()) {
    if (world->eventType() >= 0)
        for (const char* name : soundNames) world->loadSound(name);
}

// The display objects are released only if create ran. Live pointers are dropped in either case,
// so none outlives the item.
gaHUDItemPointsLog::~gaHUDItemPointsLog() {
    if (created) destroy();
    dropLivePointers();
}

// May be null; every caller checks before use.
gaRaceStats* gaHUDItemPointsLog::stats() const { return world->stats(playerIndex); }

// Without a group manager, every id gets -1. The two sides of postMessage's priority comparison
// are then equal, so no message promotes or outranks another.
int32_t gaHUDItemPointsLog::priorityOf(int32_t id) const {
    const gaMsgGroupManager* groups = gaMsgGroupManager::instance();
    return groups ? groups->getPriority(id) : -1;
}

// Without a group manager, every type counts as disabled. postMessage then drops everything, and
// commitChain adds no bank line.
bool gaHUDItemPointsLog::enabledType(int32_t id) const {
    const gaMsgGroupManager* groups = gaMsgGroupManager::instance();
    return groups && groups->isEnabled(id);
}

void gaHUDItemPointsLog::dropLivePointers() {
    // Live values belong to gameplay: none may outlive a reset or the item.
    for (PointsMessage& m : chainQueue) m.live = nullptr;
    // This list holds the same gameplay pointers and is only searched by pointer, so it is emptied
    // rather than nulled.
    finishedValues.clear();
    liveValue = nullptr;
}

// ---- routing -------------------------------------------------------------

void gaHUDItemPointsLog::postMessage(uint32_t idIn, int32_t points, float* live) {
    // Ids past the message tables are dropped on entry.
    if (idIn >= static_cast<uint32_t>(kMessageIds)) return;
    // After the unsigned bound check, id is a valid index 0..106 for every table below.
    const int32_t id = static_cast<int32_t>(idIn);
    if (!enabledType(id)) return;
    // Id 101 (the chain bonus) only ever becomes a log line. It skips the priority comparison and
    // never takes the central entry.
    if (id == 101) {
        logQueue.push_back(PointsMessage{101, points, nullptr, 0, 0, 0});
        return;
    }
    // Set when the front has a higher priority and a different id. Such a message never joins the
    // chain queue.
    bool outranked = false;
    if (!chainQueue.empty()) {
        const int32_t p = priorityOf(id);
        const int32_t h = priorityOf(chainQueue.front().id);
        // The timers are pushed just below zero, so modeLeave and modeLinger stop waiting and the
        // current entry moves on at its next step.
        if (p > h) {
            dwellTimer = -0.001f;
            graceTimer = -0.001f;
        } else if (p < h && id != chainQueue.front().id) {
            outranked = true;
        }
    }
    // Live damage adds into damageTotal. A live entry pointing at damageTotal is queued only when
    // damageTimer has run out. Later posts inside the window just add to the total and restart the
    // window. For example, posts of 20 and 30 within 7 s give one entry reading 50.
    if (id == 67) {
        damageTotal += static_cast<float>(points);
        if (damageTimer <= 0.0f) chainQueue.push_back(PointsMessage{67, 0, &damageTotal, 0, 0, 0});
        damageTimer = kGrace;
        // The restart is mirrored into the statistics' combo timer, which runMultiplier reads for
        // the grace ring.
        if (gaRaceStats* s = stats()) s->comboTimer = damageTimer;
        return;
    }
    // Every queued entry after the front that has no live pointer is removed, so the new live
    // entry comes right after the current one. The front is kept even if it is not live.
    if (isLiveRoute(id)) {
        if (chainQueue.size() > 1)
            chainQueue.erase(std::remove_if(chainQueue.begin() + 1, chainQueue.end(),
                                            [](const PointsMessage& m) { return m.live == nullptr; }),
                             chainQueue.end());
        // An outranked live message is dropped entirely, with no log line either.
        if (!outranked) chainQueue.push_back(PointsMessage{id, points, live, 0, 0, 0});
        return;
    }
    // A message takes the central entry in three cases: the queue is empty; the front is not live;
    // or the front is a wheelie/stoppie (54/57) and the vehicle state is known and neither 2 nor
    // 3. Otherwise only ids 43, 56 and 59 go central, beside a live front.
    bool central;
    if (!chainQueue.empty() && world->vehicleState(playerIndex) >= 0 && world->vehicleState(playerIndex) != 2 &&
        world->vehicleState(playerIndex) != 3 && (chainQueue.front().id == 54 || chainQueue.front().id == 57))
        central = true;
    else if (chainQueue.empty())
        central = true;
    else if (chainQueue.front().live == nullptr)
        central = true;
    else
        central = id == 43 || id == 56 || id == 59;
    PointsMessage line{id, points, nullptr, 0, 0, 0};
    // Messages kept off the central entry, or outranked, are flagged here, and runLines adds their
    // value to chainPoints when the line is shown. Central messages are counted by modeAppear
    // instead.
    line.countIntoChain = (!central || outranked) ? 1 : 0;
    logQueue.push_back(line);
    if (central && !outranked) chainQueue.push_back(PointsMessage{id, points, live, 0, 0, 0});
}

// Records the value's reading at this moment. modeLive finds it by pointer and ends the live
// display with it. A null pointer is stored with 0.
void gaHUDItemPointsLog::trackValue(const float* live) {
    finishedValues.push_back(FinishedValue{live, live ? *live : 0.0f});
}

// ---- per frame -----------------------------------------------------------

void gaHUDItemPointsLog::update() {
    // Only the central entry pauses while the item is hidden. Lines, the multiplier, scored
    // messages and the counter keep running.
    if (visible) runEntry();
    runLines();
    runMultiplier();
    pullScored();
    runCounter();
    // Tweens use unscaled time while every timer uses scaled time, so animations keep real speed
    // when game time is scaled.
    mainTweens.update(stepTimeUnscaled);
    lineTweens.update(stepTimeUnscaled);
    burstTweens.update(stepTimeUnscaled);
    // These two timers only throttle the chain-lost and multiplier sounds. They grow until the
    // sound they guard zeroes them.
    chainLostTimer += stepTimeScaled;
    chainMultTimer += stepTimeScaled;
}

void gaHUDItemPointsLog::pullScored() {
    gaRaceStats* s = stats();
    if (!s) return;
    // Taken first to last; posting may not touch the statistics' list.
    std::vector<gaScoredMessage> pending;
    // Swapping leaves the statistics' list empty, so each scored message is handled once.
    pending.swap(s->messages);
    for (const gaScoredMessage& m : pending) {
        // Token and pickup messages (65, 104) only restart the counter roll. They get no entry and
        // no line.
        if (m.id == 65 || m.id == 104)
            rollTimer = 0.0f;
        else
            postMessage(static_cast<uint32_t>(m.id), m.points, nullptr);
    }
}

void gaHUDItemPointsLog::runCounter() {
    // The target follows the statistics' banked score, clamped to eight digits.
    if (gaRaceStats* s = stats()) targetTotal = clampTotal(s->banked);
    if (targetTotal != shownTotal) {
        if (rollTimer < kRollSeconds) rollTimer += stepTimeScaled;
        const float f = std::clamp(rollTimer / kRollSeconds, 0.0f, 1.0f);
        // This is a linear roll from shownTotal toward the target over kRollSeconds. For example,
        // shown 1000, target 2000 and rollTimer 0.15 give f 0.5 and a rolling total of 1500.
        // shownTotal catches up only once f reaches 1.
        rollingTotal = toInt(shownTotal + (static_cast<double>(targetTotal) - shownTotal) * f);
        displayCounter(rollingTotal);
        // Past the halfway point of a roll, a pulse starts that walks the counter's 11 digit
        // slots.
        if (f > 0.5f && pulseDigit < 0) {
            pulseDigit = 0;
            pulseTimer = 0.0f;
        }
        if (rollingTotal == targetTotal) shownTotal = rollingTotal;
    }
    if (pulseDigit >= 0) {
        pulseTimer += stepTimeScaled;
        const float e = pulseTimer / 0.05f;
        // Kept as is: the pulse grows by e x 2pi x 0.04999995, not a sine.
        displayPulse(pulseDigit, 1.0f + e * 6.2831853f * 0.04999995f);
        // For each digit, e reaches 1 after 0.05 s, when the scale is about 1.314. The digit then
        // snaps back to 1 and the next one starts. After slot 10, pulseDigit returns to -1.
        if (e > 1.0f) {
            displayPulse(pulseDigit, 1.0f);
            pulseTimer = 0.0f;
            ++pulseDigit;
            if (pulseDigit > 10) pulseDigit = -1;
        }
    }
}

void gaHUDItemPointsLog::runEntry() {
    // Each mode step waits for the main tweens to finish, so one animation completes before the
    // next step begins.
    if (chainQueue.empty() || !mainTweens.tweens.empty()) return;
    const PointsMessage& current = chainQueue.front();
    const gaMsgGroupManager* groups = gaMsgGroupManager::instance();
    // Deploy and detach (105, 106) never continue a chain. Any other message does if it is the
    // first since reset, or if it shares a group with the last entry shown.
    if (current.id == 105 || current.id == 106)
        continuesChain = false;
    else
        continuesChain = lastMessageId == -1 || (groups && groups->shareGroup(current.id, lastMessageId));
    highPriority = priorityOf(current.id) > 1;
    // A message outside the last one's group settles the running chain before its own entry is
    // handled, without a bank line.
    if (!continuesChain) commitChain(false);
    switch (mode) {
    case 0: modeIdle(); break;
    case 1: modeAppear(false); break;
    case 2: modeLive(); break;
    case 3: modeLeave(); break;
    case 4: modeAppear(true); break;
    case 5: modeLinger(); break;
    // An unknown mode falls back to idle.
    default: mode = 0; break;
    }
}

void gaHUDItemPointsLog::modeIdle() {
    // During the start grace, the entry waits. In event type 27, both queues are also emptied, so
    // nothing posted before the start is ever shown.
    if (world->withinStartGrace(playerIndex)) {
        if (world->eventType() == 27) {
            chainQueue.clear();
            logQueue.clear();
        }
        return;
    }
    displayEntrySetUp();
    dwellTimer = kDwell;
    world->playSound(soundNames[1]);
    mode = 1;
}

// Mode 4 (the next entry of a chain) never passes through idle, so it repeats the set-up and the
// dwell here.
void gaHUDItemPointsLog::modeAppear(bool nextInChain) {
    PointsMessage& e = chainQueue.front();
    if (nextInChain) {
        displayEntrySetUp();
        dwellTimer = kDwell;
    }
    displayAppear(nextInChain);
    // A live entry hands its pointer to modeLive and is counted only when it finishes.
    if (e.live && isLive(e.id)) {
        liveValue = e.live;
        mode = 2;
        return;
    }
    // The time messages (62, 64) are not points. For every other id, the counted flag stops
    // modeAppear, runLines and commitChain from adding the same value twice.
    if (e.id != 62 && e.id != 64) {
        rollTimer = 0.0f;
        if (!e.counted) {
            chainPoints = clampTotal(static_cast<int64_t>(chainPoints) + e.value);
            e.counted = 1;
        }
    }
    // A continuing chain holds the entry in linger for kGrace minus this frame. Any other entry
    // gets a negative grace and goes straight to leave.
    graceTimer = continuesChain ? kGrace : -0.001f;
    if (graceTimer > 0.0f) graceTimer -= stepTimeScaled;
    mode = graceTimer > 0.0f ? 5 : 3;
}

void gaHUDItemPointsLog::modeLive() {
    PointsMessage& e = chainQueue.front();
    // Once 7 s pass with no further damage, the damage total's final reading is recorded. That
    // ends the damage entry below.
    if (damageTimer > 0.0f) {
        damageTimer -= stepTimeScaled;
        if (damageTimer <= 0.0f) trackValue(&damageTotal);
    }
    const float factor = (e.id == 40 && world->imperialUnits()) ? kFeetPerMetre : 1.0f;
    const float shown = liveValue ? static_cast<float>(toInt(static_cast<double>(*liveValue) * factor)) : 0.0f;
    // The digits show the highest value reached, so they never count down while the live value
    // drops.
    livePeak = std::max(livePeak, shown);
    auto found = std::find_if(finishedValues.begin(), finishedValues.end(),
                              [&](const FinishedValue& f) { return f.live == liveValue; });
    if (found != finishedValues.end()) {
        // Top speed (103) never shows digits. Other ids show their final reading in display units.
        if (e.id != 103) displayLive(toInt(static_cast<double>(found->finalValue) * factor));
        // The finished damage entry is replaced by a posted id 66 message carrying the total in
        // plain units. The total and its timer are zeroed first, so new damage starts a fresh
        // entry.
        if (e.id == 67) {
            const int32_t total = toInt(found->finalValue);
            damageTotal = 0.0f;
            damageTimer = 0.0f;
            finishedValues.erase(found);
            postMessage(66, total, nullptr);
        } else {
            finishedValues.erase(found);
        }
        livePeak = 0.0f;
        liveValue = nullptr;
        chainQueue.front().live = nullptr;
        if (graceTimer > 0.0f) graceTimer -= stepTimeScaled;
        mode = graceTimer > 0.0f ? 5 : 3;
        return;
    }
    if (liveValue && e.id != 103) displayLive(toInt(livePeak));
}

void gaHUDItemPointsLog::modeLeave() {
    // The entry first waits out its dwell. If the chain continues and nothing else is queued, it
    // then waits out the grace too, so a new message can still extend the chain.
    if (dwellTimer > 0.0f) {
        dwellTimer -= stepTimeScaled;
        return;
    }
    if (continuesChain && graceTimer > 0.0f && chainQueue.size() == 1) {
        graceTimer -= stepTimeScaled;
        return;
    }
    displayExit();
    // The id is kept for runEntry's group test on the next entry.
    lastMessageId = chainQueue.front().id;
    chainQueue.erase(chainQueue.begin());
    liveValue = nullptr;
    // Settles the chain with a bank line after the front is removed. finishedValues is then
    // emptied, because no live entry is left showing.
    commitChain(true);
    finishedValues.clear();
    mode = 0;
}

void gaHUDItemPointsLog::modeLinger() {
    if (dwellTimer > 0.0f) {
        dwellTimer -= stepTimeScaled;
        return;
    }
    if (continuesChain && graceTimer > 0.0f && chainQueue.size() == 1) {
        graceTimer -= stepTimeScaled;
        return;
    }
    displayLinger();
    // With more queued in the same chain, and outside the start grace, the next entry replaces
    // this one in place (mode 4) without an exit animation. Otherwise the entry leaves.
    if (!world->withinStartGrace(playerIndex) && chainQueue.size() > 1 && continuesChain) {
        lastMessageId = chainQueue.front().id;
        chainQueue.erase(chainQueue.begin());
        mode = 4;
    } else {
        mode = 3;
    }
}

// ---- chains --------------------------------------------------------------

void gaHUDItemPointsLog::commitChain(bool showBank) {
    // Each unfinished live entry is read at this moment. Its value goes to the statistics' pending
    // total (skipped while the front is damage, 67) and, once only, to chainPoints. It is then
    // recorded in finishedValues so modeLive ends it. While the front is top speed (103), values
    // are only recorded.
    gaRaceStats* s = stats();
    const int32_t currentId = chainQueue.empty() ? -1 : chainQueue.front().id;
    for (PointsMessage& m : chainQueue) {
        if (!m.live || m.finished) continue;
        if (currentId != 103) {
            const int32_t v = toInt(*m.live);
            if (s && currentId != 67) s->pending = clampTotal(static_cast<int64_t>(s->pending) + v);
            if (!m.counted) {
                chainPoints = clampTotal(static_cast<int64_t>(chainPoints) + v);
                m.counted = 1;
            }
        }
        finishedValues.push_back(FinishedValue{m.live, *m.live});
        m.finished = 1;
    }
    const int32_t multiplier = s ? s->multiplier : 1;
    // For example, chainPoints 1200 with multiplier 3 logs a bank of 3600. A multiplier below 1
    // banks nothing, but chainPoints is still zeroed.
    if (multiplier >= 1 && chainPoints != 0) {
        const int32_t bank = clampTotal(static_cast<int64_t>(chainPoints) * multiplier);
        if (showBank) {
            displayBurst();
            if (enabledType(101)) logQueue.push_back(PointsMessage{101, bank, nullptr, 0, 0, 0});
        }
        // The chain-lost sound plays at most once a second.
        if (chainLostTimer > 1.0f) {
            world->playSound(soundNames[2]);
            chainLostTimer = 0.0f;
        }
    }
    chainPoints = 0;
}

void gaHUDItemPointsLog::endChain(bool showBank) {
    const gaMsgGroupManager* groups = gaMsgGroupManager::instance();
    // Nothing happens without a group manager, or when its enabled count is 0.
    if (!groups || groups->enabledCount == 0) return;
    commitChain(showBank);
    world->resetDriverSpecials();
    graceTimer = 0.0f;
    // The voice line is asked for only while the race's voice flag is clear.
    world->endCombo(playerIndex, !world->raceVoiceFlag());
    world->clearPrompt();
}

// ---- texts ---------------------------------------------------------------

const char* gaHUDItemPointsLog::messageKey(int32_t id) { return id >= 0 && id < kMessageIds ? kKeys[id] : ""; }

std::string gaHUDItemPointsLog::labelKey(const PointsMessage& m, bool entry, bool exitLabel) const {
    // The on-fire title replaces any entry title at multiplier 6 or more, for driver colours 0 and
    // 1.
    if (m.id < 0 || m.id >= kMessageIds) return "";
    const int32_t colour = world->driverColour();
    if (entry && shownMultiplier >= 6.0f && (colour == 0 || colour == 1)) return "Pnts_OnFire";
    if (m.id != 0) return kKeys[m.id];
    gaRaceStats* s = stats();
    // The drift level follows the chain multiplier.
    int32_t d = s ? s->multiplier : 1;
    if (exitLabel) d -= 1;
    if (d >= 6) return "Pnts_Drift6";
    if (d < 2) return "Pnts_Drift";
    char key[24];
    std::snprintf(key, sizeof key, "%s%d", "Pnts_Drift", d);
    return key;
}

std::string gaHUDItemPointsLog::valueText(const PointsMessage& m) const {
    char text[64];
    // Deploy and detach show no value.
    if (m.id == 105 || m.id == 106) return "";
    if (m.id == 62 || m.id == 64) {
        const std::string sec = world->text("HUD_Sec");
        // The time messages show seconds after the world's "HUD_Sec" text, cut to 24 characters.
        std::snprintf(text, sizeof text, m.id == 62 ? "-%d %.24s" : "+%d %.24s", m.value, sec.c_str());
        return text;
    }
    // Set-up runs before modeAppear counts the message, so the shown value is the running chain
    // with this message included. For example, chain 500 plus an uncounted 200 shows "+700".
    const int32_t n = clampTotal(static_cast<int64_t>(chainPoints) + (m.counted ? 0 : m.value));
    std::snprintf(text, sizeof text, n >= 0 ? "+%d" : "%d", n);
    return text;
}

std::string gaHUDItemPointsLog::lineText(const PointsMessage& m) const {
    const std::string label = world->text(labelKey(m, false, false).c_str());
    char text[96];
    // Kept as is: the slalom penalty line reads "-%d" of its (positive) value.
    if (m.id == 62)
        std::snprintf(text, sizeof text, "%.48s -%d", label.c_str(), m.value);
    else if (m.value < 0)
        std::snprintf(text, sizeof text, "%.48s %d", label.c_str(), m.value);
    else
        std::snprintf(text, sizeof text, "%.48s +%d", label.c_str(), m.value);
    // The label is cut to 48 characters, so every form fits the 96-byte buffer. Negative values
    // print their own sign.
    return text;
}

// ---- log lines and multiplier -------------------------------------------

void gaHUDItemPointsLog::runLines() {
    // Each log message takes two passes, and each pass waits for the line tweens. The first shows
    // it. The second, after its fade-in, counts flagged values, arms the 5 s fade-out and removes
    // it.
    if (!logQueue.empty() && lineTweens.tweens.empty()) {
        PointsMessage& m = logQueue.front();
        if (lineState == 0) {
            displayLine(m);
            lineState = 1;
        } else {
            // These ids restart the counter roll but never add to chainPoints.
            if ((m.id == 43 || m.id == 56 || m.id == 59 || m.id == 66 || m.id == 102)) {
                rollTimer = 0.0f;
            } else if (m.countIntoChain) {
                rollTimer = 0.0f;
                if (!m.counted) {
                    chainPoints = clampTotal(static_cast<int64_t>(chainPoints) + m.value);
                    m.counted = 1;
                }
            }
            lineFadeTimer = 5.0f;
            logQueue.erase(logQueue.begin());
            lineState = 0;
        }
    }
    // If no new line is shown for 5 s, all four lines fade out.
    if (lineFadeTimer > 0.0f) {
        lineFadeTimer -= stepTimeScaled;
        if (lineFadeTimer <= 0.0f) displayFadeLines();
    }
}

void gaHUDItemPointsLog::runMultiplier() {
    gaRaceStats* s = stats();
    ringTimer += stepTimeScaled;
    // The multiplier ring rebuilds at most 15 times a second.
    if (ringTimer >= kRingStep) {
        ringTimer = 0.0f;
        const int32_t m = s ? s->multiplier : 1;
        // For example, x3 fills half the ring. The fill is full from x6 upward.
        multiplierFill = std::clamp(static_cast<float>(m) / 6.0f, 0.0f, 1.0f);
        if (static_cast<float>(m) > shownMultiplier) {
            // A rise in the multiplier plays chainMult. For driver colour 0, this is throttled to
            // once every 3 s.
            if (world->driverColour() != 0) {
                world->playSound(soundNames[0]);
            } else if (chainMultTimer > 3.0f) {
                world->playSound(soundNames[0]);
                chainMultTimer = 0.0f;
            }
        }
        shownMultiplier = static_cast<float>(m);
        displayMultiplier(m);
        displayRings(true, false);
    }
    graceRingTimer += stepTimeScaled;
    if (graceRingTimer >= kRingStep) {
        graceRingTimer = 0.0f;
        const float left = s ? s->comboTimer : 0.0f;
        // For example, 3.5 s of combo time left fills half the grace ring. NaN gives an empty
        // ring.
        graceFill = std::isnan(left) ? 0.0f : std::clamp(left / kGrace, 0.0f, 1.0f);
        displayRings(false, true);
    }
}

// ---- reset ---------------------------------------------------------------

void gaHUDItemPointsLog::reset() {
    // Returns the logic and the display to their starting state. Live pointers are dropped before
    // the queues holding them are cleared.
    shownTotal = rollingTotal = targetTotal = chainPoints = 0;
    rollTimer = 0.0f;
    lastMessageId = -1;
    dropLivePointers();
    chainQueue.clear();
    logQueue.clear();
    dwellTimer = graceTimer = livePeak = damageTotal = damageTimer = shownMultiplier = 0.0f;
    mode = lineState = 0;
    continuesChain = highPriority = false;
    // Both sound timers start at or past their thresholds, so the first sounds are not held back.
    chainLostTimer = 1.0f;
    chainMultTimer = 8.0f;
    // displayLine writes slot 3 first, then 2, 1, 0, and wraps back to 3.
    lineSlot = 3;
    pulseDigit = -1;
    pulseTimer = 0.0f;
    for (int32_t i = 0; i < 4; ++i) {
        lines[i].clear();
        lineAge[i] = -1;
    }
    mainTweens.stopTweens();
    lineTweens.stopTweens();
    // Re-applying visibility after the clears shows only the parts that still have content.
    setVisible(visible != 0);
    displayReset();
    displayCounter(0);
}
