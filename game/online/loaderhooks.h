// What the front-end and race loaders do for the online side when they load and
// unload: the network is told, the presence set, the achievement pop-up built and torn
// down, and a pending leaderboard request dropped with the level.
#pragma once
#include <cstdint>

namespace gaOnline {

// hub: the level is the hub; colour: the event's stage colour 0-3 (green, blue, yellow,
// red); localPlayers: players at this machine.
void levelLoaded(bool hub, int32_t colour, int32_t localPlayers);
void levelUnloaded();
void frontEndLoaded();
void frontEndUnloaded();

}  // namespace gaOnline
