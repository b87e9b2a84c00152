/*
 * Creates, lays out and owns up to four HUDs, binds each to a local player and forwards per-frame
 * and state calls to them. The constructor allocates the HUDs and positions them once. build
 * records the players and binds each HUD through playerMap. rebuild and release tear the HUD
 * contents down and build them again. Each call only reaches indices below count.
 */
#include "game/hud/hudmanager.h"

#include <algorithm>

gaHUDManager::gaHUDManager(int32_t count_, const elVec2& uiSize, bool sideBySide, const gaHUDEventInfo& event) {
    // A count above four or below zero is clamped, so huds[count..] stays null and every loop
    // below stays in range.
    count = std::clamp(count_, 0, kMaxLocalHuds);
    for (int32_t& p : playerMap) p = -1;
    for (int32_t i = 0; i < count; ++i) {
        huds[i] = new gaHUD(i);
        huds[i]->event = event;
    }
    layout(uiSize, sideBySide);
}

gaHUDManager::~gaHUDManager() {
    for (int32_t i = 0; i < count; ++i) {
        delete huds[i];
        huds[i] = nullptr;
    }
    // Only the registered instance clears the static pointer, so deleting another manager leaves
    // the level's manager reachable.
    if (s_instance == this) s_instance = nullptr;
}

void gaHUDManager::layout(const elVec2& uiSize, bool sideBySide) {
    float w = uiSize.x;
    float h = uiSize.y;
    float sx = 1.0f;
    float sy = 1.0f;
    // For two HUDs, one axis is halved less 2 pixels for a gap. For three or four, both axes are
    // halved, giving a 2 x 2 grid.
    if (count == 2) {
        if (sideBySide) {
            w = w / 2.0f - 2.0f;
            sx = 0.5f;
        } else {
            h = h / 2.0f - 2.0f;
            sy = 0.5f;
        }
    } else if (count >= 3) {
        w = w / 2.0f - 2.0f;
        h = h / 2.0f - 2.0f;
        sx = sy = 0.5f;
    }
    for (int32_t i = 0; i < count; ++i) {
        elVec2 o(0.0f, 0.0f);
        if (count == 2) {
            // For example, a 1280 x 720 screen split side by side gives w = 638 and origins x = 0
            // and 642: each half plus the 4-pixel gap.
            if (sideBySide) o = elVec2(i * w + 4.0f * i, 0.0f);
            else o = elVec2(0.0f, i * h + 4.0f * i);
        } else if (count >= 3) {
            // i % 2 picks the column and i / 2 the row. With three HUDs the bottom-right cell
            // stays empty.
            o = elVec2((i % 2) * (w + 4.0f), (i / 2) * (h + 4.0f));
        }
        huds[i]->origin = o;
        huds[i]->scale = elVec2(sx, sy);
    }
}

void gaHUDManager::build(gaPlayerBase* const* players, int32_t playerCount) {
    for (int32_t i = 0; i < kMaxHuds; ++i) m_players[i] = players && i < playerCount ? players[i] : nullptr;
    // A HUD is tied to the same-index player only on its first build with that player present.
    // Later builds keep the mapping, even when that slot's player is gone.
    for (int32_t i = 0; i < count; ++i)
        if (playerMap[i] == -1 && m_players[i]) playerMap[i] = i;
    for (int32_t i = 0; i < count; ++i) huds[i]->build(playerMap[i] >= 0 ? m_players[playerMap[i]] : nullptr);
}

void gaHUDManager::rebuild() {
    release();
    // A snapshot of the last build's players, handed back so the rebuilt HUDs get the same
    // players.
    gaPlayerBase* players[kMaxHuds];
    for (int32_t i = 0; i < kMaxHuds; ++i) players[i] = m_players[i];
    build(players, kMaxHuds);
}

void gaHUDManager::release() {
    for (int32_t i = 0; i < count; ++i) huds[i]->release();
}

void gaHUDManager::update() {
    for (int32_t i = 0; i < count; ++i) huds[i]->update();
}

void gaHUDManager::resetItems() {
    for (int32_t i = 0; i < count; ++i) huds[i]->resetItems();
}

void gaHUDManager::setVisible(bool show, int32_t reason, bool instant) {
    for (int32_t i = 0; i < count; ++i) huds[i]->setVisible(show, reason, instant);
}
