/*
 * Interpolates damping linearly between the table entries around a stiffness, extending the first
 * segment below the table and a chord above it.
 */
#include "engine/core/math/spring.h"

float springDampingForStiffness(float k) {
  const elSpringTableEntry* t = kSpringTable;
  if (k < kSpringFirstStiffness) {
    return t[0].damping + (t[1].damping - t[0].damping) * (k - t[0].stiffness) /
                              (t[1].stiffness - t[0].stiffness);
  }
  // k = 25 stops at i = 1, since 30 > 25: 8 + 2 * 5 / 10 = 9.
  for (int i = 0; i < kSpringTableSize - 1; ++i) {
    if (t[i + 1].stiffness > k) {
      return t[i].damping + (t[i + 1].damping - t[i].damping) * (k - t[i].stiffness) /
                                (t[i + 1].stiffness - t[i].stiffness);
    }
  }
  const elSpringTableEntry& mid = t[15];
  return kSpringLastDamping + (k - kSpringLastStiffness) / (kSpringLastStiffness - mid.stiffness) *
                                  (kSpringLastDamping - mid.damping);
}
