/*
 * Thin accessors the level code uses to reach the game, the graphics and collision devices and the
 * views, each giving null, zero or false when there is no game, plus two string helpers that build
 * paths into a fixed buffer and vet data names.
 */
#include "game/level/levelservices.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/core/singleton.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/collision/collisiondevice.h"
#include "game/base/game.h"

namespace gaLevelServices {

gaGame* game() { return gaGame::instance(); }

elGraphicsDevice* graphics() { return elGraphicsDevice::instance(); }

elCollisionDevice3d* collision() { return elSingleton<elCollisionDevice3d>::instance(); }

int32_t playerViewCount()
{
    gaGame* g = game();
    if (!g)
        return 0;
    // Clamped to 1 through kViewCount, so an active count of 0 still gives 1; 0 comes only without
    // a game.
    const int32_t n = g->activeViewCount < 1 ? 1 : g->activeViewCount;
    return n > gaGame::kViewCount ? gaGame::kViewCount : n;
}

gaView* view(int32_t index)
{
    gaGame* g = game();
    if (!g || index < 0 || index >= gaGame::kViewCount)
        return nullptr;
    return g->viewAt(index);
}

bool reflectionViewOn()
{
    gaGame* g = game();
    if (!g || playerViewCount() > 1)
        return false;
    gaView* v = view(1);
    return v && v->kind == gaView::kKindReflection;
}

bool formatPath(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    // On an error or truncation the buffer is emptied (when it has room) and false returned, so no
    // partial path is left behind.
    if (n < 0 || size_t(n) >= size) {
        if (size)
            buffer[0] = 0;
        return false;
    }
    return true;
}

// Rejects null, a leading slash or backslash, the raw: and hst: prefixes in any case, any other
// colon, and any segment that is exactly ".." between either separator: "a/../b" and "a\..\b" fail
// while "a/..b" passes.
bool isSafeDataName(const char* name)
{
    if (!name)
        return false;
    if (name[0] == '/' || name[0] == '\\')
        return false;
    if (strncasecmp(name, "raw:", 4) == 0 || strncasecmp(name, "hst:", 4) == 0)
        return false;
    if (std::strchr(name, ':'))
        return false;
    // Any ".." segment, whichever separator surrounds it.
    const char* p = name;
    while (*p) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

}  // namespace gaLevelServices
