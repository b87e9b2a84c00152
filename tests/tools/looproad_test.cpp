// The sample loop level's road is clear: no solid object of its scenes (a
// gauntlet obstacle, a destructible car or a prop other than a token) stands at
// ground level within its reach of the 12 m road about the loop's path, and
// each gauntlet spinner is drawn as large as the box it collides with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/kvscwriter.h"

namespace {

std::string sourceFile(const std::string& rel) {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/" + rel);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const kvscProperty* property(const kvscEntity& e, const char* key) {
    for (const kvscProperty& p : e.properties)
        if (p.key == key) return &p;
    return nullptr;
}

float distanceToSegment(float px, float pz, float ax, float az, float bx, float bz) {
    const float dx = bx - ax, dz = bz - az;
    const float len2 = dx * dx + dz * dz;
    float t = len2 > 0.0f ? ((px - ax) * dx + (pz - az) * dz) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), pz - (az + t * dz));
}

constexpr float kRoadHalfWidth = 6.0f;
// Above this a thing hangs over the road (the cable car) and stands on nothing.
constexpr float kGroundLevel = 3.0f;

// How far from its place a solid entity reaches, or a negative value for one a
// car drives through or knocks aside (tokens, cones and the scenes' entities
// without a body).
float solidReach(const kvscEntity& e) {
    if (e.type == "GauntletObject") {
        const kvscProperty* cap = property(e, "CapRadius");
        return cap ? cap->number : 3.0f;
    }
    if (e.type == "DamageCar") return 3.0f;
    if (e.type == "Prop") {
        const kvscProperty* type = property(e, "Type");
        if (type && (type->text.rfind("token", 0) == 0 || type->text == "cone")) return -1.0f;
        return 1.5f;
    }
    return -1.0f;
}

TEST(loopRoad, NothingSolidStandsOnTheRoad) {
    std::vector<kvscEntity> entities;
    for (const char* file : {"data/levels/tst/tst_e1.scene", "data/levels/tst/tst_e1_art.scene"}) {
        kvscScene scene;
        std::string error;
        ASSERT_TRUE(parseKvscText(sourceFile(file), scene, &error)) << file << ": " << error;
        entities.insert(entities.end(), scene.entities.begin(), scene.entities.end());
    }
    // The loop's path: from the node of path index 0 along each node's next back
    // to it (the branch that leaves it runs over the grass).
    std::map<int, const kvscEntity*> nodes;
    for (const kvscEntity& e : entities)
        if (e.type == "EnemyPathNode")
            if (const kvscProperty* index = property(e, "PathIndex")) nodes[int(index->number)] = &e;
    ASSERT_GE(nodes.size(), 12u);
    struct segment {
        float ax, az, bx, bz;
    };
    std::vector<segment> road;
    int index = 0;
    do {
        ASSERT_EQ(1u, nodes.count(index)) << "path index " << index;
        const kvscEntity* node = nodes[index];
        const kvscProperty* next = property(*node, "NextNode");
        ASSERT_NE(nullptr, next) << node->name;
        index = int(next->number);
        ASSERT_EQ(1u, nodes.count(index)) << node->name;
        const elVec3 a = node->transform.row[3], b = nodes[index]->transform.row[3];
        road.push_back({a.x, a.z, b.x, b.z});
        ASSERT_LE(road.size(), nodes.size()) << "the path does not close";
    } while (index != 0);
    EXPECT_EQ(12u, road.size());
    int solids = 0;
    for (const kvscEntity& e : entities) {
        const float reach = solidReach(e);
        if (reach < 0.0f) continue;
        ++solids;
        const elVec3 at = e.transform.row[3];
        if (at.y > kGroundLevel) continue;
        float nearest = 1e9f;
        for (const segment& s : road) nearest = std::min(nearest, distanceToSegment(at.x, at.z, s.ax, s.az, s.bx, s.bz));
        EXPECT_GT(nearest, kRoadHalfWidth + reach)
            << e.type << " \"" << e.name << "\" at " << at.x << " " << at.z << " stands on the road";
    }
    EXPECT_GE(solids, 8) << "the scenes' crates, fence, sign, mine, barrel, spinner and cars were looked at";
}

// The half extents a manifest line gives after its kind and name: "<kind>
// <name> <skip words...> <x> <y> <z>".
bool halfExtents(const std::string& manifest, const std::string& kind, const std::string& name, int skip, float out[3]) {
    std::istringstream lines(manifest);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string k, n, w;
        if (!(words >> k >> n) || k != kind || n != name) continue;
        for (int i = 0; i < skip; ++i) words >> w;
        return bool(words >> out[0] >> out[1] >> out[2]);
    }
    return false;
}

TEST(loopRoad, TheSpinnerIsDrawnAsLargeAsItsCollider) {
    float drawn[3] = {}, solid[3] = {};
    ASSERT_TRUE(halfExtents(sourceFile("data/graphics/misc/visuals.manifest"), "spinner", "misc/spinner01", 2, drawn))
        << "the spinner's model is a drawn bar of given half extents";
    ASSERT_TRUE(halfExtents(sourceFile("data/graphics/misc/bulletobjects.manifest"), "box", "spinner01", 0, solid));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(drawn[k], solid[k] / 100.0f, 1e-4f) << "axis " << k;
}

}  // namespace
