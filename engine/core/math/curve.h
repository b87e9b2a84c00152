#pragma once
// Shaping and smoothing of single values: easing curves, a linear ramp, a
// dead-zone remap, piecewise-linear curves and move-towards steps.
// Nothing here keeps state; x is not clamped unless stated.

#include <cstdint>

#include "engine/core/math/vec.h"

// x*x*(3 - 2x).
float smoothStep(float x);
// 0.5 - 0.5*cos(pi*x).
float easeInOutCosine(float x);
// 1 - cos(x*pi/2).
float easeInSine(float x);
// sin(x*pi/2).
float easeOutSine(float x);

// 0 below centre - width/2, 1 above centre + width/2, linear between.
// A zero width is a step at the centre (1 from the centre on).
float linearRamp(float x, float centre, float width);

// Magnitude remapped from [inner, outer] to [0, 1] with the sign of v.
float applyDeadZone(float v, float inner, float outer);

// Piecewise-linear curve through count points (x ascending). x is clamped to
// [0, 1]; outside the first or last point the end segment is extended.
// Curves need two points or more; a single point gives its y and no points
// give 0, so a short table never reads past its end.
float evaluatePiecewiseLinear(int32_t count, float x, const elVec2* points);

// Steps value towards target by step; true (and value == target exactly)
// once reached. Equal value and target count as reached for step >= 0.
bool approachValue(float& value, float target, float step);
// Moves current towards target by at most maxStep; true once reached.
bool moveTowards2d(elVec2& current, const elVec2& target, float maxStep);
bool moveVec3Towards(elVec3& current, const elVec3& target, float maxStep);
