// What a ghost reads of a visible car when it records, and what it puts back onto a
// car (and the car's handling model) when it plays a recording.
#pragma once
#include <cstdint>

#include "game/ghost/ghost.h"

class gaCar;
class gaVehiclePhys;

// The recorder's sample of a car: its matrix rows, position, steering, wheel travel,
// heading, the three drive flags and the driver's animation layers. Breakup stays off
// until the car carries it.
gaGhostSample gaGhostSampleOfCar(const gaCar& car);

// Puts the ghost's current state (frameC) onto the car and the vehicle: the car's
// matrix, steering (negated in event type 9 unless the car holds its pose), wheels,
// flags, velocity from the position change and the driver's animation layers; the
// vehicle body is moved to the same transform and takes the velocity. Either may be
// null.
void gaGhostApplyToCar(gaGhost& ghost, gaCar* car, gaVehiclePhys* vehicle, int32_t eventType);
