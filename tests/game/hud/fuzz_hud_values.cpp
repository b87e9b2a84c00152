// Event set-ups, visibility requests, countdown events, clocks and readout values
// from the bytes through the HUD manager, its HUDs and items and the readout glyph
// rows: no crash, glyphs always inside the strip.
//
// Byte language: local player count, mode, event type, hot-seat flag, split flag;
// then operations until the bytes run out, each an op byte and its arguments.
#include <cstdint>
#include <cstring>

#include "engine/camera/camera.h"
#include "game/flow/steptime.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemeliminationcountdown.h"
#include "game/hud/hudmanager.h"
#include "game/hud/readoutglyphs.h"

namespace {

struct reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    bool more() const { return at < size; }
    int32_t integer() {
        int32_t v = 0;
        for (int i = 0; i < 4; ++i) v = int32_t(uint32_t(v) << 8 | byte());
        return v;
    }
    float number() {
        const uint32_t bits = uint32_t(integer());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
};

void checkRow(const gaReadoutRow& row) {
    for (int32_t g : row.glyphs)
        if (g < -1 || g > 16) __builtin_trap();
}

int g_player = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reader in{data, size};
    const int32_t count = in.byte() % 13;
    gaHUDEventInfo event;
    event.mode = int8_t(in.byte());
    event.eventType = int8_t(in.byte());
    event.hotSeat = in.byte() & 1;
    const bool split = in.byte() & 1;
    gaHUDManager manager(count, elVec2(1280.0f, 720.0f), split, event);
    gaPlayerBase* players[gaHUDManager::kMaxHuds] = {};
    for (int32_t i = 0; i < count && i < gaHUDManager::kMaxHuds; ++i)
        if (in.byte() & 1) players[i] = reinterpret_cast<gaPlayerBase*>(&g_player);
    manager.build(players, count);
    int ops = 0;
    while (in.more() && ops++ < 2000) {
        const uint8_t op = in.byte();
        switch (op % 8) {
            case 0: manager.setVisible(in.byte() & 1, int8_t(in.byte()), in.byte() & 1); break;
            case 1:
                stepTimeUnscaled = in.number();
                stepTimeScaled = in.number();
                manager.update();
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
                checkRow(gaReadoutGlyphs::signedTime(in.number(), int8_t(in.byte())));
                break;
            case 6: {
                checkRow(gaReadoutGlyphs::speed(in.integer()));
                checkRow(gaReadoutGlyphs::counter(in.integer()));
                checkRow(gaReadoutGlyphs::position(in.integer(), in.integer()));
                gaReadoutRow row;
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
    manager.release();
    return 0;
}
