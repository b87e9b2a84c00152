// Event set-ups, visibility requests, countdown events, clocks and readout values
// from the bytes through the HUD manager, its HUDs and items and the readout glyph
// rows: no crash, glyphs always inside the strip.
//
// Byte language: local player count, mode, event type, hot-seat flag, split flag,
// three goal tiers (kind byte, float value), driver colour, lap count, icon byte;
// then operations until the bytes run out, each an op byte and its arguments.
#include <cstdint>
#include <cstring>

#include "engine/camera/camera.h"
#include "game/base/steptime.h"
#include "game/hud/goals/huditemgoalcounter.h"
#include "game/hud/goals/huditemgoaldistance.h"
#include "game/hud/goals/huditemgoalpoints.h"
#include "game/hud/goals/huditemgoalsplittime.h"
#include "game/hud/goals/huditemtopspeed.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemgeneric.h"
#include "game/hud/hudsources.h"
#include "game/hud/huditemeliminationcountdown.h"
#include "game/hud/hudmanager.h"
#include "game/hud/readoutglyphs.h"

namespace {

// Reading past the end yields 0 instead of touching memory. A short input therefore plays out as
// if padded with zero bytes, and every field still gets a value.
struct reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    bool more() const { return at < size; }
    int32_t integer() {
        int32_t v = 0;
        // Big-endian, four bytes per value: 00 00 01 02 gives 258. The shift is done on the
        // unsigned value, so a high first byte cannot overflow a signed int.
        for (int i = 0; i < 4; ++i) v = int32_t(uint32_t(v) << 8 | byte());
        return v;
    }
    // The four bytes become the float's bits as they are. NaN, the infinities and denormals are
    // all reachable; memcpy does the copy without aliasing a pointer.
    float number() {
        const uint32_t bits = uint32_t(integer());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
};

// Any glyph from -1 to 16 passes, and anything else traps. The trap ends the run, so the fuzzer
// keeps the input that caused it.
void checkRow(const gaReadoutRow& row) {
    for (int32_t g : row.glyphs)
        if (g < -1 || g > 16) __builtin_trap();
}

// Only its address is used, as a non-null player pointer for the HUDs given a player.
int g_player = 0;

// Event, goals, statistics, clocks and players, all from the bytes.
struct ByteSources : gaHUDSources {
    int32_t type = 0;
    gaEventGoal goals[3];
    int32_t colour = 0, laps = 1, icon = -1;
    bool imperialUnits = true, hasStats = true;
    float clock = 0, countdown = 0, speed = 0;
    gaHUDStats record;
    int32_t rank = 0, lap = -1, players = 1, visiblePlayers = 1;

    int32_t eventType() const override { return type; }
    // A tier outside 0..2 reads tier 0 instead of going past the array.
    gaEventGoal goal(int32_t tier) const override { return goals[tier < 0 || tier > 2 ? 0 : tier]; }
    int32_t driverColour() const override { return colour; }
    int32_t lapCount() const override { return laps; }
    int32_t iconOverride() const override { return icon; }
    bool imperial() const override { return imperialUnits; }
    float raceClock() const override { return clock; }
    float countdownClock() const override { return countdown; }
    bool stats(int32_t, gaHUDStats& out) const override {
        out = record;
        return hasStats;
    }
    int32_t localPlayerId(int32_t localIndex) const override { return localIndex; }
    int32_t localPlayerRank(int32_t) const override { return rank; }
    int32_t localPlayerLap(int32_t) const override { return lap; }
    float localPlayerSpeed(int32_t) const override { return speed; }
    int32_t playerCount() const override { return players; }
    int32_t visiblePlayerCount() const override { return visiblePlayers; }

    // The layout of op 8's arguments: three floats, four integers, three floats, four integers,
    // then a flag byte. That is 14 four-byte values and one byte, 57 bytes in all. Bit 0 of the
    // flags picks imperial units, and bit 1 says whether statistics are available.
    void read(reader& in) {
        clock = in.number();
        countdown = in.number();
        speed = in.number();
        record.pointsTotal = in.integer();
        record.messageCount = in.integer();
        record.counter = in.integer();
        record.platformCount = in.integer();
        record.distance = in.number();
        record.speedCheckTotal = in.number();
        record.timeToFinish = in.number();
        rank = in.integer();
        lap = in.integer();
        players = in.integer();
        visiblePlayers = in.integer();
        const uint8_t flags = in.byte();
        imperialUnits = flags & 1;
        hasStats = flags & 2;
    }
};

// Every frame a number sprite shows lies inside its strip.
template <size_t N>
void checkCells(const elSSP<elVisual2d> (&cells)[N], int32_t columns) {
    for (const elSSP<elVisual2d>& c : cells)
        if (c && c->shown && (c->frame < 0 || c->frame >= columns)) __builtin_trap();
}

// Items not yet created are skipped. Generic items use a strip of 17 columns and the five goal
// panels one of 16, matching checkRow's top glyph of 16.
void checkItems(gaHUD& hud) {
    for (const elSSP<gaHUDItem>& item : hud.items) {
        if (!item->created) continue;
        if (auto* g = dynamic_cast<gaHUDItemGeneric*>(item.get())) {
            checkCells(g->digits, 17);
            checkCells(g->popDigits, 17);
        } else if (auto* c = dynamic_cast<gaHUDItemGoalCounter*>(item.get())) {
            checkCells(c->numberCells, 16);
        } else if (auto* d = dynamic_cast<gaHUDItemGoalDistance*>(item.get())) {
            checkCells(d->numberCells, 16);
        } else if (auto* p = dynamic_cast<gaHUDItemGoalPoints*>(item.get())) {
            checkCells(p->numberCells, 16);
        } else if (auto* s = dynamic_cast<gaHUDItemGoalSplitTime*>(item.get())) {
            checkCells(s->numberCells, 16);
        } else if (auto* t = dynamic_cast<gaHUDItemTopSpeed*>(item.get())) {
            checkCells(t->numberCells, 16);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reader in{data, size};
    // The player count is taken mod 13, giving 0 to 12. This can exceed kMaxHuds; the player loop
    // stops at kMaxHuds, but the manager is given the full count.
    const int32_t count = in.byte() % 13;
    gaHUDEventInfo event;
    // Mode and event type are read as signed bytes, so negative values reach the manager.
    event.mode = int8_t(in.byte());
    event.eventType = int8_t(in.byte());
    event.hotSeat = in.byte() & 1;
    const bool split = in.byte() & 1;
    ByteSources sources;
    sources.type = event.eventType;
    for (gaEventGoal& g : sources.goals) {
        g.type = int8_t(in.byte());
        g.value = in.number();
    }
    sources.colour = int8_t(in.byte());
    sources.laps = int8_t(in.byte());
    sources.icon = int8_t(in.byte());
    // The sources are installed before the manager is built and removed only after its final
    // release, so no HUD outlives them.
    gaHUDSources::install(&sources);
    gaHUDManager manager(count, elVec2(1280.0f, 720.0f), split, event);
    gaPlayerBase* players[gaHUDManager::kMaxHuds] = {};
    for (int32_t i = 0; i < count && i < gaHUDManager::kMaxHuds; ++i)
        if (in.byte() & 1) players[i] = reinterpret_cast<gaPlayerBase*>(&g_player);
    manager.build(players, count);
    int ops = 0;
    // At most 2000 operations run, so a long input cannot make one run take too long.
    while (in.more() && ops++ < 2000) {
        const uint8_t op = in.byte();
        // Cases 0 to 6, 8 and 9 are handled, so only op 7 reaches default, which tears the HUDs
        // down and builds them again with the same players.
        switch (op % 10) {
            case 8: sources.read(in); break;
            case 9: {
                // The index 0..4 can point past the HUDs that exist, so the result is checked
                // before use.
                gaHUD* hud = manager.hud(in.byte() % 5);
                const float seconds = in.number();
                if (hud)
                    for (int32_t id : {kHUDCountdownClock, kHUDRaceClock})
                        if (auto* clock = dynamic_cast<gaHUDItemGeneric*>(hud->findItem(id))) clock->showValue(seconds);
                break;
            }
            case 0: manager.setVisible(in.byte() & 1, int8_t(in.byte()), in.byte() & 1); break;
            case 1:
                // Raw floats, negative or NaN included, become the step times the update uses.
                stepTimeUnscaled = in.number();
                stepTimeScaled = in.number();
                manager.update();
                // Every created item of every HUD is checked after each update.
                for (int32_t i = 0; i < manager.count; ++i) checkItems(*manager.hud(i));
                break;
            case 2: manager.resetItems(); break;
            case 3: {
                gaHUD* hud = manager.hud(in.byte() % 5);
                const int32_t value = int8_t(in.byte());
                if (hud) hud->sendEventToItems(value);
                break;
            }
            case 4: {
                gaHUD* hud = manager.hud(in.byte() % 5);
                // Whatever findItem returns under this id is treated as the elimination countdown;
                // a missing HUD or item skips the op.
                auto* item = hud ? static_cast<gaHUDItemEliminationCountdown*>(hud->findItem(kHUDEliminationCountdown))
                                 : nullptr;
                if (item) {
                    item->start(in.byte() & 1);
                    item->setActive(in.byte() & 1);
                }
                break;
            }
            case 5:
                checkRow(gaReadoutGlyphs::clock(in.number()));
                // The second argument is read as a signed byte, so negative values are tried too.
                checkRow(gaReadoutGlyphs::signedTime(in.number(), int8_t(in.byte())));
                break;
            case 6: {
                checkRow(gaReadoutGlyphs::speed(in.integer()));
                checkRow(gaReadoutGlyphs::counter(in.integer()));
                checkRow(gaReadoutGlyphs::position(in.integer(), in.integer()));
                gaReadoutRow row;
                // laps writes its glyphs into the row it is given, so the row is checked after the
                // call.
                gaReadoutGlyphs::laps(in.integer(), in.integer(), row);
                checkRow(row);
                break;
            }
            default:
                manager.release();
                manager.build(players, count);
                break;
        }
    }
    // Release comes before uninstalling, while the sources are still in place for anything release
    // asks.
    manager.release();
    gaHUDSources::install(nullptr);
    return 0;
}
