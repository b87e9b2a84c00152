// Small helpers the level environment's files share: the game's views, the
// engine services it may run without (tests, tools), and checked paths.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class elCollisionDevice3d;
class elGraphicsDevice;
class gaGame;
class gaView;

namespace gaLevelServices {

gaGame* game();
elGraphicsDevice* graphics();
elCollisionDevice3d* collision();

// Player views: 0 .. active view count - 1 (at least one when a game exists).
int32_t playerViewCount();
gaView* view(int32_t index);
// View 1 is the off-screen reflection view, used with one player only.
bool reflectionViewOn();
// Calls fn(view) for every player view and, with the reflection view on,
// view 1.
template <class F>
void forLitViews(F fn)
{
    const int32_t n = playerViewCount();
    for (int32_t i = 0; i < n; ++i)
        if (gaView* v = view(i))
            fn(v, i);
    if (reflectionViewOn() && n <= 1)
        if (gaView* v = view(1))
            fn(v, 1);
}

// printf into a fixed buffer; false when the text did not fit (a cut path
// would name a different file).
bool formatPath(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// A name taken from level data that becomes part of a path: no ".."
// segment, not absolute, no "raw:" or "hst:" prefix (any case), no drive
// letter.
bool isSafeDataName(const char* name);

}  // namespace gaLevelServices
