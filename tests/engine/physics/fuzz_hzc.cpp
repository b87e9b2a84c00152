#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/physics/collision/collisionmodel.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/physics/files/hzcfile.h"

// Decodes a collision model and runs the grid traversals over it: a model the
// reader accepts must be safe to query anywhere.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    elHzcData parsed;
    std::string error;
    if (!parseHzc(data, size, parsed, &error)) return 0;
    const uint32_t v = parsed.vertexCount();
    for (uint16_t i : parsed.triangles)
        if (i >= v) __builtin_trap();

    elSSP<wsCollisionModel> model(new wsCollisionModel());
    if (!model->loadFromMemory(data, size)) __builtin_trap();
    const elVec3 origin = model->gridOrigin();
    const elVec3 span(parsed.gridSize[0], parsed.gridSize[1], parsed.gridSize[2]);
    std::vector<uint32_t> list;
    model->gatherBox(origin - span, origin + span * 2.0f, list, 0);
    for (uint32_t t : list)
        if (t >= model->triangleCount()) __builtin_trap();
    list.clear();
    model->gatherSphere(origin + span * 0.5f, 1.0f, list, 1);
    list.clear();
    const elVec3 lines[][2] = {
        {origin - span * 0.1f, origin + span * 1.1f},
        {origin + span, origin},
        {origin + elVec3(span.x * 0.5f, span.y * 2.0f, span.z * 0.5f), origin + elVec3(span.x * 0.5f, -span.y, span.z * 0.5f)},
    };
    for (const auto& l : lines) {
        model->gatherLine(elCollisionLine::fromPoints(l[0], l[1]), &list);
        for (uint32_t t : list)
            if (t >= model->triangleCount()) __builtin_trap();
        list.clear();
    }
    // Lines at fixed places, far ones included: the grid's scale comes from
    // the file, so these may lie any number of cells away.
    const elCollisionLine fixed[] = {
        elCollisionLine::fromPoints(elVec3(0, 0, 0), elVec3(1, 1, 1)),
        {elVec3(1e20f, -1e20f, 3), elVec3(0, 1, 0), 1e21f},
        {elVec3(-5, 2, 1e30f), elVec3(0, 0, -1), 2e30f},
    };
    for (const elCollisionLine& line : fixed) {
        model->gatherLine(line, &list);
        for (uint32_t t : list)
            if (t >= model->triangleCount()) __builtin_trap();
        list.clear();
    }
    // The nearest (and any) hit of each line is the same whether the
    // triangles are tested several at a time or one at a time.
    elSSP<wsCollisionModel> single(new wsCollisionModel());
    if (!single->loadFromMemory(data, size)) __builtin_trap();
    single->setLineTestsTogether(false);
    std::vector<elCollisionLine> all(std::begin(fixed), std::end(fixed));
    for (const auto& l : lines) all.push_back(elCollisionLine::fromPoints(l[0], l[1]));
    for (const elCollisionLine& line : all)
        for (bool any : {false, true}) {
            uint32_t ta = 0, tb = 0;
            float da = 0, db = 0;
            const bool a = model->nearestLineHit(line, any, ta, da);
            const bool b = single->nearestLineHit(line, any, tb, db);
            if (a != b || (a && (ta != tb || std::memcmp(&da, &db, sizeof da) != 0))) __builtin_trap();
        }
    return 0;
}
