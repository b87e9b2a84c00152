#pragma once
// gaSpring<T>: spring-damper that makes a value follow a target with a lag,
// for T = float or elVec3. Its damping is not chosen freely: owners look it
// up from the stiffness with springDampingForStiffness.

#include "engine/core/math/vec.h"

// Stiffness-to-damping table: 30 entries, stiffness 10 to 300 in steps of 10.
inline constexpr int kSpringTableSize = 30;
struct elSpringTableEntry {
  float stiffness;
  float damping;
};
inline constexpr elSpringTableEntry kSpringTable[kSpringTableSize] = {
    {10.0f, 6.0f},    {20.0f, 8.0f},    {30.0f, 10.0f},   {40.0f, 11.5f},   {50.0f, 12.5f},
    {60.0f, 14.0f},   {70.0f, 15.0f},   {80.0f, 15.5f},   {90.0f, 16.5f},   {100.0f, 17.5f},
    {110.0f, 18.5f},  {120.0f, 19.0f},  {130.0f, 19.5f},  {140.0f, 20.5f},  {150.0f, 21.0f},
    {160.0f, 21.5f},  {170.0f, 22.5f},  {180.0f, 23.0f},  {190.0f, 23.5f},  {200.0f, 23.5f},
    {210.0f, 24.5f},  {220.0f, 25.0f},  {230.0f, 25.5f},  {240.0f, 26.0f},  {250.0f, 26.5f},
    {260.0f, 27.0f},  {270.0f, 27.5f},  {280.0f, 28.0f},  {290.0f, 28.0f},  {300.0f, 28.5f},
};

// Derived from the table: first stiffness, last stiffness and last damping
// (10, 300 and 28.5). Constant-initialised, so they hold before any other
// start-up code can run.
inline constexpr float kSpringFirstStiffness = kSpringTable[0].stiffness;
inline constexpr float kSpringLastStiffness = kSpringTable[kSpringTableSize - 1].stiffness;
inline constexpr float kSpringLastDamping = kSpringTable[kSpringTableSize - 1].damping;

// Damping for a stiffness, interpolated in the table; below the first entry
// the first segment is extended, from the last entry on the line through
// entries 15 and 29 (0.05 more damping per unit of stiffness).
float springDampingForStiffness(float k);

template <typename T>
struct gaSpring {
  float stiffness = 0.0f;
  float damping = 0.0f;
  T velocity{};
  T position{};

  // Stores the stiffness with its table damping, at rest at start.
  void setUp(float k, const T& start = T{}) {
    stiffness = k;
    damping = springDampingForStiffness(k);
    velocity = T{};
    position = start;
  }

  // One semi-implicit Euler step: velocity first, then the position with
  // the new velocity. Nothing limits dt; owners pass their own step sizes.
  T step(const T& target, float dt) {
    velocity += ((target - position) * stiffness - velocity * damping) * dt;
    position += velocity * dt;
    return position;
  }
};

static_assert(sizeof(gaSpring<float>) == 16 && sizeof(gaSpring<elVec3>) == 32);
