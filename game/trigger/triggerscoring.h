// Message scoring shared by the trigger kinds that hand out points (the
// drift-points plate, the drift zones, the slalom gates and pickups): a HUD
// message with points goes through the data tracker's combo rules.
#pragma once

#include <cstdint>

// Scores message `message` for car `car` with `points`. Nothing happens while
// the message is not allowed (message groups inactive, scoring off, message
// disabled). Messages of priority below 2 stamp the combo timer (when player
// 0's statistics exist and hold no combo); the others extend the car's combo.
// The points are then added to the car's tally, counted.
void scoreTriggerMessage(int32_t message, int32_t car, int32_t points);
