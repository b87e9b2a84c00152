#include "tools/bulletdata/physicsseeds.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "tools/btinfowriter.h"
#include "tools/bulletwriter.h"
#include "tools/hzcwriter.h"

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

elBulletFileDesc::Shape boxShape(float half, const char* name) {
    elBulletFileDesc::Shape s;
    s.size[0] = s.size[1] = s.size[2] = half;
    s.name = name;
    return s;
}

elBulletFileDesc::Body bodyOf(int shape, float mass, float y, const char* name) {
    elBulletFileDesc::Body b;
    b.shape = shape;
    b.mass = mass;
    b.origin[1] = y;
    b.name = name;
    return b;
}

// One named box on one moving body.
elBulletFileDesc boxSet() {
    elBulletFileDesc d;
    d.shapes = {boxShape(50, "crate")};
    d.bodies = {bodyOf(0, 1, 100, "crate")};
    return d;
}

// A compound of two boxes, one above the other, on a moving body.
elBulletFileDesc compoundSet() {
    elBulletFileDesc d;
    elBulletFileDesc::Shape compound;
    compound.kind = elBulletFileDesc::Shape::Compound;
    compound.children = {{0, {0, 0, 0}}, {0, {0, 200, 0}}};
    d.shapes = {boxShape(50, "part"), compound};
    d.bodies = {bodyOf(1, 2, 100, "cart")};
    return d;
}

// Two boxes, a hinge between them and a point-to-point joint to the world.
elBulletFileDesc jointSet() {
    elBulletFileDesc d;
    d.shapes = {boxShape(50, "crate")};
    d.bodies = {bodyOf(0, 1, 100, "crate"), bodyOf(0, 1, 300, "crate")};
    elBulletFileDesc::Constraint hinge;
    hinge.bodyA = 0;
    hinge.bodyB = 1;
    hinge.pivotA[1] = 100;
    hinge.pivotB[1] = -100;
    elBulletFileDesc::Constraint p2p;
    p2p.kind = elBulletFileDesc::Constraint::PointToPoint;
    p2p.bodyA = 1;
    p2p.bodyB = -1;
    p2p.pivotA[1] = 50;
    d.constraints = {hinge, p2p};
    return d;
}

// A 3 x 3 vertex ground mesh with its internal-edge map and bounding tree on a
// static body.
elBulletFileDesc meshSet() {
    elBulletFileDesc d;
    elBulletFileDesc::Shape mesh;
    mesh.kind = elBulletFileDesc::Shape::TriangleMesh;
    mesh.edgeInfo = true;
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x) mesh.points.insert(mesh.points.end(), {float(x) * 100, 0, float(z) * 100});
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 2; ++x) {
            const int a = z * 3 + x;
            mesh.indices.insert(mesh.indices.end(), {a, a + 3, a + 1, a + 1, a + 3, a + 4});
        }
    d.shapes = {mesh};
    d.bodies = {bodyOf(0, 0, 0, "ground")};
    return d;
}

// The compound set whose type description names the child's shape member
// otherwise than the physics library does: the importer would leave the child
// without a shape and follow it.
std::vector<uint8_t> renamedChildMember() {
    std::vector<uint8_t> bytes = writeBulletFile(compoundSet());
    static const char member[] = "*m_childShape";  // with its terminator
    for (size_t i = 0; i + sizeof member <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, member, sizeof member) == 0) {
            bytes[i + sizeof member - 2] = 'x';
            return bytes;
        }
    return {};
}

bool bulletSeeds(const std::string& folder) {
    const std::vector<uint8_t> renamed = renamedChildMember();
    if (renamed.empty()) {
        std::fprintf(stderr, "no compound child member in the written type description\n");
        return false;
    }
    return writeFile(folder + "/box.bullet", writeBulletFile(boxSet())) &&
           writeFile(folder + "/compound.bullet", writeBulletFile(compoundSet())) &&
           writeFile(folder + "/joints.bullet", writeBulletFile(jointSet())) &&
           writeFile(folder + "/mesh.bullet", writeBulletFile(meshSet())) &&
           writeFile(folder + "/renamed-child-member.bullet", renamed);
}

// A 10 x 10 square of two triangles at y = 0 with surface values in a 2 x 1 x 2
// grid, and a 3 x 3 vertex ground with its triangles listed in a 4 x 1 x 4 grid.
bool hzcSeeds(const std::string& folder) {
    const elHzcData square = makeHzcModel({0, 0, 0, 0, 0, 10, 10, 0, 10, 10, 0, 0}, {0, 1, 2, 0, 2, 3}, {9, 73}, 2,
                                          1, 2);
    std::vector<float> vertices;
    std::vector<uint16_t> triangles;
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x) vertices.insert(vertices.end(), {float(x) * 5, 0, float(z) * 5});
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 2; ++x) {
            const uint16_t a = uint16_t(z * 3 + x);
            triangles.insert(triangles.end(), {a, uint16_t(a + 3), uint16_t(a + 1), uint16_t(a + 1), uint16_t(a + 3),
                                               uint16_t(a + 4)});
        }
    elHzcData grid = makeHzcModel(vertices, triangles, std::vector<uint16_t>(8, 9), 4, 1, 4);
    return writeFile(folder + "/square.hzc", writeHzc(square)) && writeFile(folder + "/grid.hzc", writeHzc(grid));
}

// The internal-edge information of the same 10 x 10 square.
bool btinfoSeeds(const std::string& folder) {
    const elTriangleInfoData info =
        computeTriangleInfo({0, 0, 0, 0, 0, 10, 10, 0, 10, 10, 0, 0}, {0, 1, 2, 0, 2, 3});
    return writeFile(folder + "/square.btinfo", writeTriangleInfo(info));
}

}  // namespace

bool writePhysicsSeeds(const std::string& kind, const std::string& folder) {
    if (kind == "bullet") return bulletSeeds(folder);
    if (kind == "hzc") return hzcSeeds(folder);
    if (kind == "btinfo") return btinfoSeeds(folder);
    std::fprintf(stderr, "no seeds of kind %s\n", kind.c_str());
    return false;
}
