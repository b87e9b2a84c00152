// Makes one vehicle's model set from its kit, a small parameter table in
// data/vehicles/<id>.kit, into the data stage under graphics/vehicles/<id>/:
// "nodes", "lod0_paint", "lod0_livery", "lod1_paint", "lod1_livery" and
// "shadow" (".bdae"), the texture set "textures/batchTextures.brres" (with
// the livery shader's "effects" layer), one livery set
// "textures/livery<n>/batchTextures.brres" per livery (its texture named
// "livery") and the collision hull "collision.hzc"; with "bend" lines the
// damage animation "lod0_damage.anim.bdae", and with "wheeldamage" the four
// damaged wheel models "wheel_{front|rear}_{l|r}_damage.bdae". Every model carries the
// same node tree, so the node queries, the drawn models and the shadow
// agree. The body of the livery models draws with the livery shader, the
// body of the paint models with the painted-body shader.
//
// Kit lines ('#' starts a comment; lengths in metres, model space: +x left
// wheel side, +y up, +z forward):
//   colour RRGGBBAA                      the livery colour (livery 0)
//   livery N RRGGBBAA                    the colour of livery N (1..7)
//   paint RRGGBBAA                       the base colour the paint shader tints
//   box W H L LIFT                       body box standing LIFT above the ground:
//                                        the collision hull, and the "BoundingBox"
//                                        node from the ground to its top
//   node NAME PARENT X Y Z [HX HY HZ [MATERIAL]]
//                                        a node (PARENT "-" for none) at its
//                                        parent-relative position, with a box
//                                        of those half extents when given
//   taper NAME PARENT X Y Z HX HY HZ TX TZ SHIFT [MATERIAL]
//                                        a node with a box whose top face is
//                                        narrowed to TX, TZ times the bottom's
//                                        half extents and moved SHIFT along z:
//                                        a bonnet, a cabin, a sloping nose
//   wheel NAME PARENT X Y Z RADIUS WIDTH a wheel node with its round tyre, a rim
//                                        on each side and a blur disc outside
//
// MATERIAL is one of body (the paint or livery; the default), tyre, rim, glass,
// headlamp, taillamp, darkglass (black window trim), reverselamp; glass and the
// lamps draw with the car's glass and lamp shaders, which the material names choose.
//   exhaust NAME X Y Z                   an exhaust pipe facing backwards
//   bend NAME DX DY DZ                   the damage animation moves node NAME from
//                                        its rest position (frame 0) by this much
//                                        at its last frame (1 s, frame 30)
//   wheeldamage                          write the damaged wheel models, each the
//                                        first wheel's tyre box
//   wing NAME HX HY HZ                   a loose body part drawn as its own model:
//                                        "NAME_livery.bdae" and "NAME_paint.bdae",
//                                        one box of those half extents
//   alias NAME                           the livery model written as "NAME.bdae" too,
//                                        for a part that asks for the car by that name
//   select SCALE                         the vehicle select's models of the car at SCALE
//                                        ("lod1_livery", "lod1_paint", "shadow" (a dark slab
//                                        of the body's footprint) and the texture set) under
//                                        graphics/BE/VehicleSelect/<id>/
//   base ID                              the first line of a kit that shares the body of
//                                        data/vehicles/ID.kit (beside it): the car is that kit's
//                                        shape (nodes, box, damage, wings, select scale) in its
//                                        own colours; the kit then holds only colour, livery and
//                                        paint lines (the base's liveries and aliases are not
//                                        taken over, its paint is unless the kit gives one; a
//                                        base kit has no base of its own). The
//                                        vehicle select and the game draw the same kit, so the
//                                        car a player picks is the car he drives.
//
// usage: pelmar_carkit <kit file> <stage folder>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/animwriter.h"
#include "tools/bdaewriter.h"
#include "tools/brreswriter.h"
#include "tools/hzcwriter.h"

namespace {

struct KitNode {
    std::string name;
    std::string parent;
    float at[3] = {0, 0, 0};
    float half[3] = {0, 0, 0};
    bool hasBox = false;
    bool tyre = false;
    bool front = false;  // a wheel of the front axle (its blur disc's shader)
    uint32_t material = 0;
    // A tapered box: the top face's half extents as parts of the bottom's, and
    // its shift along z.
    float top[3] = {1, 1, 0};
};

// The kit's materials, in the order the models list them.
enum kitMaterial : uint32_t {
    kBody, kTyre, kRim, kGlass, kHeadlamp, kTaillamp, kDarkGlass, kReverseLamp, kBlurFront, kBlurRear, kMaterials
};
const char* const kMaterialWords[] = {"body", "tyre", "rim", "glass", "headlamp", "taillamp", "darkglass", "reverselamp"};

struct Kit {
    std::string id;
    uint32_t livery = 0x3060C0FFu;
    uint32_t paint = 0xD0D0D0FFu;
    std::map<int, uint32_t> liveries;
    float box[4] = {2.0f, 1.0f, 4.0f, 0.15f};
    std::vector<KitNode> nodes;
    struct Bend {
        std::string node;
        float by[3] = {0, 0, 0};
    };
    std::vector<Bend> bends;
    std::vector<std::string> aliases;
    float selectScale = 0;  // 0: no vehicle select models
    struct Part {
        std::string name;
        float half[3] = {0, 0, 0};
    };
    std::vector<Part> parts;
    bool wheelDamage = false;
};

bool fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
    return false;
}

bool readNumbers(std::istringstream& in, float* out, int count) {
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i])) return false;
    return true;
}

bool readKit(const std::string& path, Kit& kit, bool asBase = false) {
    std::ifstream in(path);
    if (!in) return fail(path, "cannot read");
    std::string line;
    int number = 0;
    bool based = false, anyLine = false;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        if (line.find('#') != std::string::npos) line.resize(line.find('#'));
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        const bool first = !anyLine;
        anyLine = true;
        if (key == "base") {
            std::string id;
            if (!first) return fail(where, "base must be the kit's first line");
            if (asBase) return fail(where, "a base kit has no base of its own");
            if (!(words >> id) || id.find('/') != std::string::npos || id.find('.') != std::string::npos ||
                (words >> std::ws, !words.eof()))
                return fail(where, "base wants a plain kit ID");
            // The base's shape, under this car's id; its colours and names stay its own.
            const std::string own = kit.id;
            const std::filesystem::path basePath = std::filesystem::path(path).parent_path() / (id + ".kit");
            if (!readKit(basePath.string(), kit, true)) return fail(where, "cannot use base " + id);
            kit.id = own;
            kit.liveries.clear();
            kit.aliases.clear();
            kit.livery = Kit().livery;
            based = true;
            continue;
        }
        if (based && key != "colour" && key != "paint" && key != "livery")
            return fail(where, "a kit with a base takes only colour, livery and paint lines");
        if (key == "colour" || key == "paint") {
            std::string hex;
            if (!(words >> hex) || hex.size() != 8) return fail(where, "colour wants RRGGBBAA");
            (key == "colour" ? kit.livery : kit.paint) = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
        } else if (key == "livery") {
            int n = -1;
            std::string hex;
            if (!(words >> n >> hex) || n < 1 || n > 7 || hex.size() != 8) return fail(where, "livery wants N (1..7) RRGGBBAA");
            kit.liveries[n] = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
        } else if (key == "box") {
            if (!readNumbers(words, kit.box, 4)) return fail(where, "box wants W H L LIFT");
        } else if (key == "node" || key == "wheel" || key == "exhaust" || key == "taper") {
            KitNode n;
            if (!(words >> n.name)) return fail(where, "no node name");
            if (key != "exhaust" && !(words >> n.parent)) return fail(where, "no parent");
            if (n.parent == "-") n.parent.clear();
            if (!readNumbers(words, n.at, 3)) return fail(where, "wants X Y Z");
            if (key == "node" || key == "taper") {
                n.hasBox = readNumbers(words, n.half, 3);
                if (key == "taper" && (!n.hasBox || !readNumbers(words, n.top, 3)))
                    return fail(where, "taper wants HX HY HZ TX TZ SHIFT");
                std::string word;
                if (n.hasBox && (words >> word)) {
                    uint32_t m = 0;
                    while (m < kBlurFront && word != kMaterialWords[m]) ++m;
                    if (m == kBlurFront) return fail(where, "unknown material " + word);
                    n.material = m;
                }
                if (!words.eof() && (words >> std::ws, !words.eof())) return fail(where, "too many words");
                if (key == "node" && !n.hasBox && !words.eof()) return fail(where, "a box wants HX HY HZ");
                for (float h : n.half)
                    if (n.hasBox && !(h > 0.0f)) return fail(where, "half extents must be above 0");
            } else if (key == "wheel") {
                float rw[2];
                if (!readNumbers(words, rw, 2) || !(rw[0] > 0.0f) || !(rw[1] > 0.0f))
                    return fail(where, "wheel wants RADIUS WIDTH");
                n.half[0] = rw[1] * 0.5f;
                n.half[1] = n.half[2] = rw[0];
                n.hasBox = n.tyre = true;
                n.material = kTyre;
                n.front = n.at[2] > 0.0f;
            } else {
                n.half[0] = n.half[1] = 0.05f;
                n.half[2] = 0.1f;
                n.hasBox = true;
            }
            for (const KitNode& other : kit.nodes)
                if (other.name == n.name) return fail(where, "node " + n.name + " given twice");
            kit.nodes.push_back(n);
        } else if (key == "bend") {
            Kit::Bend b;
            if (!(words >> b.node) || !readNumbers(words, b.by, 3)) return fail(where, "bend wants NAME DX DY DZ");
            kit.bends.push_back(b);
        } else if (key == "wing") {
            Kit::Part part;
            if (!(words >> part.name) || !readNumbers(words, part.half, 3)) return fail(where, "wing wants NAME HX HY HZ");
            kit.parts.push_back(part);
        } else if (key == "wheeldamage") {
            kit.wheelDamage = true;
        } else if (key == "select") {
            if (!readNumbers(words, &kit.selectScale, 1) || !(kit.selectScale > 0) || (words >> std::ws, !words.eof()))
                return fail(where, "select wants SCALE > 0");
        } else if (key == "alias") {
            std::string name;
            if (!(words >> name) || name.find('/') != std::string::npos || name.find('.') != std::string::npos)
                return fail(where, "alias wants a plain NAME");
            kit.aliases.push_back(name);
        } else {
            return fail(where, "unknown line " + key);
        }
    }
    for (const KitNode& n : kit.nodes) {
        if (n.parent.empty()) continue;
        bool found = false;
        for (const KitNode& p : kit.nodes) found = found || (&p != &n && p.name == n.parent && &p < &n);
        if (!found) return fail(path, "node " + n.name + ": parent " + n.parent + " must be listed before it");
    }
    for (const Kit::Bend& b : kit.bends) {
        bool found = false;
        for (const KitNode& n : kit.nodes) found = found || n.name == b.node;
        if (!found) return fail(path, "bend names no node " + b.node);
    }
    return true;
}

// The damage animation: one channel per bent node, its translation keyed from the
// rest position at 0 s to the moved one at 1 s, and a joint record with the rest
// position.
animWriterFile damageAnimation(const Kit& kit) {
    animWriterFile a;
    a.lengthSeconds = 1.0f;
    for (const Kit::Bend& b : kit.bends) {
        const KitNode* node = nullptr;
        for (const KitNode& n : kit.nodes)
            if (n.name == b.node) node = &n;
        animWriterChannel c;
        c.name = b.node;
        c.tracks[15].times = {0.0f, 1.0f};
        c.tracks[15].values = {node->at[0], node->at[1], node->at[2], node->at[0] + b.by[0], node->at[1] + b.by[1],
                               node->at[2] + b.by[2]};
        a.channels.push_back(c);
        animWriterJoint j;
        j.name = b.node;
        j.flags = 0x38;
        for (int k = 0; k < 3; ++k) j.restTranslation[k] = node->at[k];
        a.joints.push_back(j);
    }
    return a;
}

// A box mesh of the given half extents around the node's origin, appended to
// the file with material `material`; answers the mesh index.
uint16_t addBox(bdaeWriterFile& f, const float half[3], uint32_t material) {
    const bdaeWriterFile cube = bdaeCube("box", "");
    const uint32_t firstVertex = static_cast<uint32_t>(f.streams[0].size() / 8);
    const uint32_t firstIndex = static_cast<uint32_t>(f.indices.size());
    for (size_t v = 0; v < cube.streams[0].size(); v += 8) {
        for (int k = 0; k < 3; ++k) f.streams[0].push_back(cube.streams[0][v + static_cast<size_t>(k)] * half[k]);
        for (int k = 3; k < 8; ++k) f.streams[0].push_back(cube.streams[0][v + static_cast<size_t>(k)]);
    }
    for (uint32_t i : cube.indices) f.indices.push_back(firstVertex + i);
    bdaeWriterMesh mesh = cube.meshes[0];
    mesh.word = (mesh.word & ~0xFFFu) | material;
    mesh.minVertex = firstVertex;
    mesh.firstIndex = firstIndex;
    f.meshes.push_back(mesh);
    return static_cast<uint16_t>(f.meshes.size() - 1);
}

// Appends a mesh of (position, normal, uv) vertices and triangles to the file
// with material `material`; answers the mesh index.
uint16_t addMesh(bdaeWriterFile& f, const std::vector<float>& vertices, const std::vector<uint32_t>& triangles,
                 uint32_t material) {
    const uint32_t firstVertex = static_cast<uint32_t>(f.streams[0].size() / 8);
    const uint32_t firstIndex = static_cast<uint32_t>(f.indices.size());
    f.streams[0].insert(f.streams[0].end(), vertices.begin(), vertices.end());
    for (uint32_t i : triangles) f.indices.push_back(firstVertex + i);
    bdaeWriterMesh mesh;
    mesh.word = (mesh.word & ~0xFFFu) | material;
    mesh.minVertex = firstVertex;
    mesh.vertexCount = static_cast<uint32_t>(vertices.size() / 8);
    mesh.firstIndex = firstIndex;
    mesh.indexCount = static_cast<uint32_t>(triangles.size());
    f.meshes.push_back(mesh);
    return static_cast<uint16_t>(f.meshes.size() - 1);
}

// A flat quad of four corners, wound counter-clockwise seen from outside.
void addQuad(std::vector<float>& v, std::vector<uint32_t>& t, const float* a, const float* b, const float* c,
             const float* d) {
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& k : n) k = len > 0.0f ? k / len : 0.0f;
    const uint32_t base = static_cast<uint32_t>(v.size() / 8);
    const float* corners[4] = {a, b, c, d};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        v.insert(v.end(), {corners[i][0], corners[i][1], corners[i][2], n[0], n[1], n[2], uv[i][0], uv[i][1]});
    t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A triangle, wound counter-clockwise seen from outside.
void addTri(std::vector<float>& v, std::vector<uint32_t>& t, const float* a, const float* b, const float* c) {
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& k : n) k = len > 0.0f ? k / len : 0.0f;
    const uint32_t base = static_cast<uint32_t>(v.size() / 8);
    const float* corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        v.insert(v.end(), {corners[i][0], corners[i][1], corners[i][2], n[0], n[1], n[2], 0.5f + 0.5f * corners[i][1],
                           0.5f + 0.5f * corners[i][2]});
    t.insert(t.end(), {base, base + 1, base + 2});
}

// A box whose top face is narrowed and shifted (a plain box when top is 1, 1, 0).
uint16_t addTaper(bdaeWriterFile& f, const float half[3], const float top[3], uint32_t material) {
    float c[8][3];
    for (int i = 0; i < 8; ++i) {
        const bool up = i & 4;
        const float sx = (i & 1) ? 1.0f : -1.0f, sz = (i & 2) ? 1.0f : -1.0f;
        c[i][0] = sx * half[0] * (up ? top[0] : 1.0f);
        c[i][1] = up ? half[1] : -half[1];
        c[i][2] = sz * half[2] * (up ? top[1] : 1.0f) + (up ? top[2] : 0.0f);
    }
    std::vector<float> v;
    std::vector<uint32_t> t;
    addQuad(v, t, c[4], c[6], c[7], c[5]);  // top
    addQuad(v, t, c[0], c[1], c[3], c[2]);  // bottom
    addQuad(v, t, c[2], c[3], c[7], c[6]);  // front (+z)
    addQuad(v, t, c[1], c[0], c[4], c[5]);  // back
    addQuad(v, t, c[3], c[1], c[5], c[7]);  // +x side
    addQuad(v, t, c[0], c[2], c[6], c[4]);  // -x side
    return addMesh(f, v, t, material);
}

// A round wheel about the x axis: the tyre's tread and side walls, a rim on each
// side standing out of the wall, and a blur disc outside the rim on the wheel's
// outer side, which the blur shader shows while the wheel turns fast.
std::vector<uint16_t> addWheel(bdaeWriterFile& f, const KitNode& n) {
    constexpr int kSides = 16;
    const float r = n.half[1], w = n.half[0], rim = r * 0.62f;
    std::vector<float> tyre, rims, blur;
    std::vector<uint32_t> tyreT, rimT, blurT;
    auto at = [](float x, float radius, int i, float* out) {
        const float a = 6.2831853f * float(i) / float(kSides);
        out[0] = x;
        out[1] = radius * std::cos(a);
        out[2] = radius * std::sin(a);
    };
    for (int i = 0; i < kSides; ++i) {
        float a0[3], a1[3], b0[3], b1[3];
        at(-w, r, i, a0);
        at(-w, r, i + 1, a1);
        at(w, r, i, b0);
        at(w, r, i + 1, b1);
        addQuad(tyre, tyreT, a0, a1, b1, b0);  // tread
        for (int side = 0; side < 2; ++side) {
            const float x = side ? w : -w, rx = side ? w + 0.01f : -w - 0.01f;
            float o0[3], o1[3], i0[3], i1[3];
            at(x, r, i, o0);
            at(x, r, i + 1, o1);
            at(x, rim, i, i0);
            at(x, rim, i + 1, i1);
            if (side) addQuad(tyre, tyreT, o0, o1, i1, i0);
            else addQuad(tyre, tyreT, o1, o0, i0, i1);
            // The rim: a hub disc as a fan of thin quads.
            float c[3] = {rx, 0, 0}, e0[3], e1[3];
            at(rx, rim, i, e0);
            at(rx, rim, i + 1, e1);
            if (side) addTri(rims, rimT, c, e0, e1);
            else addTri(rims, rimT, c, e1, e0);
        }
        const float bx = (n.at[0] >= 0.0f ? 1.0f : -1.0f) * (w + 0.03f);
        float c[3] = {bx, 0, 0}, e0[3], e1[3];
        at(bx, r * 0.95f, i, e0);
        at(bx, r * 0.95f, i + 1, e1);
        if (bx > 0) addTri(blur, blurT, c, e0, e1);
        else addTri(blur, blurT, c, e1, e0);
    }
    return {addMesh(f, tyre, tyreT, kTyre), addMesh(f, rims, rimT, kRim),
            addMesh(f, blur, blurT, n.front ? kBlurFront : kBlurRear)};
}

// Material types of the body: the livery shader, and the painted-body shader
// that colours the body with the three paint colours of the car's override
// record (type 41 would be the damaged livery, which shows a livery texture
// whatever the paint).
constexpr uint32_t kLiveryType = 16;
constexpr uint32_t kPaintedType = 42;

bdaeWriterFile model(const Kit& kit, const std::string& bodyTexture, uint32_t bodyType = 1) {
    bdaeWriterFile f;
    f.materials.resize(kMaterials);
    f.materials[kBody].name = "body";
    f.materials[kBody].kind = bodyType;
    f.materials[kBody].textures[0] = bodyTexture + ".dds";
    // The other materials take their shader from their names (type 0).
    const char* const names[][2] = {{"tyre", "_tyre"},       {"rim", "_rim"},     {"glass", "_glass"},
                                    {"Hlight", "_headlamp"}, {"Rlight", "_taillamp"}, {"glassblack", "_glass"},
                                    {"Blight", "_headlamp"},
                                    {"wheelblurFront", "_tyre"}, {"wheelblurRear", "_tyre"}};
    for (uint32_t m = kTyre; m < kMaterials; ++m) {
        f.materials[m].name = names[m - 1][0];
        f.materials[m].kind = m == kTyre || m == kRim ? 1 : 0;
        f.materials[m].textures[0] = kit.id + names[m - 1][1] + ".dds";
    }
    f.index16 = false;
    const float w = kit.box[0], h = kit.box[1], l = kit.box[2], lift = kit.box[3];
    // The bounding box reaches from the ground to the roof: the car takes
    // its size from the two corners' distances to the model origin.
    bdaeWriterNode box;
    box.name = "BoundingBox";
    const float top = lift + h;
    box.local[10] = top * 0.5f;
    const float half[3] = {w * 0.5f, top * 0.5f, l * 0.5f};
    for (int k = 0; k < 3; ++k) {
        box.boundsMin[k] = -half[k];
        box.boundsMax[k] = half[k];
    }
    f.nodes.push_back(box);
    std::map<std::string, int32_t> index;
    for (const KitNode& n : kit.nodes) {
        bdaeWriterNode node;
        node.name = n.name;
        node.parent = n.parent.empty() ? -1 : index[n.parent];
        for (int k = 0; k < 3; ++k) node.local[9 + k] = n.at[k];
        if (n.hasBox) {
            for (int k = 0; k < 3; ++k) {
                node.boundsMin[k] = -n.half[k];
                node.boundsMax[k] = n.half[k];
            }
            if (n.tyre)
                node.meshes = addWheel(f, n);
            else
                node.meshes = {addTaper(f, n.half, n.top, n.material)};
        }
        index[n.name] = static_cast<int32_t>(f.nodes.size());
        f.nodes.push_back(node);
    }
    f.boundsSize[0] = half[0];
    f.boundsSize[1] = half[1];
    f.boundsSize[2] = half[2];
    f.boundsCentre[1] = top * 0.5f;
    f.halfExtent = half[2];
    return f;
}

// A model of one box around its origin, drawn with one material.
bdaeWriterFile boxModel(const std::string& nodeName, const float half[3], const std::string& texture,
                        const std::string& material, uint32_t type) {
    bdaeWriterFile f;
    bdaeWriterMaterial m;
    m.name = material;
    m.kind = type;
    m.textures[0] = texture + ".dds";
    f.materials = {m};
    f.index16 = false;
    bdaeWriterNode node;
    node.name = nodeName;
    for (int k = 0; k < 3; ++k) {
        node.boundsMin[k] = -half[k];
        node.boundsMax[k] = half[k];
        f.boundsSize[k] = half[k];
    }
    node.meshes = {addBox(f, half, 0u)};
    f.nodes.push_back(node);
    f.halfExtent = half[2];
    return f;
}

// The vehicle select's shadow: a thin dark slab of the body's footprint lying
// just above the ground, under the car. The select dims a locked car by
// drawing its car and shadow models half transparent; a shadow that were the
// car again would lie over it and give it back most of its colour.
bdaeWriterFile selectShadow(const Kit& kit) {
    const float half[3] = {kit.box[0] * 0.5f, 0.005f, kit.box[2] * 0.5f};
    bdaeWriterFile f = boxModel("shadow", half, kit.id + "_glass", "shadow", 1);
    f.nodes[0].local[10] = 0.01f;
    f.nodes[0].sphere[3] = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    f.boundsCentre[1] = 0.01f;
    return f;
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? true : fail(path.string(), "cannot write");
}

std::vector<uint8_t> hull(const Kit& kit) {
    const float x = kit.box[0] * 0.5f, z = kit.box[2] * 0.5f, y0 = kit.box[3], y1 = kit.box[3] + kit.box[1];
    const std::vector<float> v = {-x, y0, -z, x, y0, -z, x, y0, z, -x, y0, z,
                                  -x, y1, -z, x, y1, -z, x, y1, z, -x, y1, z};
    const std::vector<uint16_t> t = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                     1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    return writeHzc(makeHzcModel(v, t, {}, 1, 1, 1));
}

// The car's texture set "textures/batchTextures.brres" and, with `liveries`, one
// livery set "textures/livery<n>/batchTextures.brres" per livery, in `dir`.
bool writeTextures(const Kit& kit, const std::filesystem::path& dir, bool liveries = true) {
    bool ok = true;
    brresWriterFile set;
    set.textures.push_back({kit.id + "_livery", 16, 16, 0, ddsSolid(16, 16, kit.livery, true)});
    set.textures.push_back({kit.id + "_paint", 16, 16, 0, ddsSolid(16, 16, kit.paint, false)});
    set.textures.push_back({kit.id + "_tyre", 16, 16, 0, ddsSolid(16, 16, 0x202020FFu, true)});
    set.textures.push_back({kit.id + "_rim", 16, 16, 0, ddsSolid(16, 16, 0xB8BCC4FFu, false)});
    set.textures.push_back({kit.id + "_glass", 16, 16, 0, ddsSolid(16, 16, 0x1C2A3AC0u, false)});
    set.textures.push_back({kit.id + "_headlamp", 16, 16, 0, ddsSolid(16, 16, 0xFFF6D8FFu, false)});
    set.textures.push_back({kit.id + "_taillamp", 16, 16, 0, ddsSolid(16, 16, 0xD01818FFu, false)});
    set.textures.push_back({"effects", 16, 16, 0, ddsSolid(16, 16, 0xF4F4F4FFu, false)});
    ok = ok && writeFile(dir / "textures" / "batchTextures.brres", writeBrresFile(set));
    std::map<int, uint32_t> sets = kit.liveries;
    sets[0] = kit.livery;
    for (const auto& [number, colour] : sets) {
        if (!liveries) break;
        brresWriterFile livery;
        livery.textures.push_back({"livery", 16, 16, 0, ddsSolid(16, 16, colour, true)});
        ok = ok && writeFile(dir / "textures" / ("livery" + std::to_string(number)) / "batchTextures.brres", writeBrresFile(livery));
    }
    return ok;
}

// The model at a uniform scale: its root nodes scaled and moved, so the whole tree follows.
bdaeWriterFile scaled(bdaeWriterFile f, float scale) {
    for (bdaeWriterNode& n : f.nodes)
        if (n.parent < 0)
            for (int i : {0, 4, 8, 9, 10, 11}) n.local[i] *= scale;
    for (int k = 0; k < 3; ++k) {
        f.boundsSize[k] *= scale;
        f.boundsCentre[k] *= scale;
    }
    f.halfExtent *= scale;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <kit file> <stage folder>\n", argv[0]);
        return 2;
    }
    Kit kit;
    kit.id = std::filesystem::path(argv[1]).stem().string();
    if (!readKit(argv[1], kit)) return 1;
    const std::filesystem::path dir = std::filesystem::path(argv[2]) / "graphics" / "vehicles" / kit.id;
    bool ok = writeFile(dir / "nodes.bdae", writeBdaeFile(model(kit, kit.id + "_livery")));
    for (const char* level : {"lod0", "lod1"}) {
        ok = ok && writeFile(dir / (std::string(level) + "_paint.bdae"), writeBdaeFile(model(kit, kit.id + "_paint", kPaintedType)));
        ok = ok && writeFile(dir / (std::string(level) + "_livery.bdae"), writeBdaeFile(model(kit, kit.id + "_livery", kLiveryType)));
    }
    ok = ok && writeFile(dir / "shadow.bdae", writeBdaeFile(model(kit, kit.id + "_livery")));
    for (const std::string& name : kit.aliases)
        ok = ok && writeFile(dir / (name + ".bdae"), writeBdaeFile(model(kit, kit.id + "_livery", kLiveryType)));
    ok = ok && writeTextures(kit, dir);
    if (kit.selectScale > 0) {
        const std::filesystem::path select = std::filesystem::path(argv[2]) / "graphics" / "BE" / "VehicleSelect" / kit.id;
        // The select draws its livery cars with the plain lit shader (the body
        // shows its own livery set) and its paint cars with the painted-body
        // shader, so that the paint shop's swatch colours the car.
        ok = ok && writeFile(select / "lod1_paint.bdae",
                             writeBdaeFile(scaled(model(kit, kit.id + "_paint", kPaintedType), kit.selectScale)));
        ok = ok && writeFile(select / "lod1_livery.bdae", writeBdaeFile(scaled(model(kit, kit.id + "_livery"), kit.selectScale)));
        ok = ok && writeFile(select / "shadow.bdae", writeBdaeFile(scaled(selectShadow(kit), kit.selectScale)));
        // The select's livery sets are its own (data/graphics/vehicleselect).
        ok = ok && writeTextures(kit, select, false);
    }
    ok = ok && writeFile(dir / "collision.hzc", hull(kit));
    if (!kit.bends.empty()) ok = ok && writeFile(dir / "lod0_damage.anim.bdae", writeAnimFile(damageAnimation(kit)));
    const KitNode* firstWheel = nullptr;
    for (const KitNode& n : kit.nodes)
        if (n.tyre && !firstWheel) firstWheel = &n;
    if (kit.wheelDamage && firstWheel)
        for (const char* name : {"wheel_front_l_damage", "wheel_front_r_damage", "wheel_rear_l_damage", "wheel_rear_r_damage"})
            ok = ok && writeFile(dir / (std::string(name) + ".bdae"),
                                 writeBdaeFile(boxModel("wheel", firstWheel->half, kit.id + "_tyre", "tyre", 1)));
    for (const Kit::Part& part : kit.parts) {
        ok = ok && writeFile(dir / (part.name + "_livery.bdae"),
                             writeBdaeFile(boxModel(part.name, part.half, kit.id + "_livery", "body", kLiveryType)));
        ok = ok && writeFile(dir / (part.name + "_paint.bdae"),
                             writeBdaeFile(boxModel(part.name, part.half, kit.id + "_paint", "body", kPaintedType)));
    }
    return ok ? 0 : 1;
}
