// The check every ".bullet" file passes before the physics library parses it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>

#include <btBulletDynamicsCommon.h>
#include <btBulletWorldImporter.h>
#include <string>
#include <vector>

#include "engine/physics/files/physfile.h"
#include "engine/physics/files/physfilecheck.h"
#include "tools/bulletwriter.h"

namespace {

// A file with every kind of chunk the writer makes: shapes, bodies, arrays,
// a constraint, then the type description.
std::vector<uint8_t> sampleFile() {
    elBulletFileDesc desc;
    elBulletFileDesc::Shape box;
    box.name = "crate";
    elBulletFileDesc::Shape ball;
    // The first shape keeps the writer's default kind; the second is a sphere.
    ball.kind = elBulletFileDesc::Shape::Sphere;
    desc.shapes = {box, ball};
    elBulletFileDesc::Body a;
    a.mass = 1;
    a.name = "a";
    elBulletFileDesc::Body b = a;
    b.shape = 1;
    desc.bodies = {a, b};
    elBulletFileDesc::Constraint hinge;
    // Only bodyB is set, to the second body; bodyA keeps its default.
    hinge.bodyB = 1;
    desc.constraints = {hinge};
    return writeBulletFile(desc);
}

// A chunk's offset in the file, its four-character code, and the body length read from its header.
struct ChunkAt {
    size_t at;
    std::string code;
    int32_t len;
};

// Reads a native-order 32-bit value through memcpy, so the offset need not be aligned; the caller
// keeps at+4 within the buffer.
int32_t get32(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void put32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The chunks of a little-endian file with 8-byte pointers (the writer's).
std::vector<ChunkAt> chunksOf(const std::vector<uint8_t>& b) {
    std::vector<ChunkAt> out;
    // The file header takes 12 bytes. Each chunk has a 24-byte header: the code at +0, the length
    // at +4, the chunk's old pointer at +8, the struct index at +16 and the count at +20. A
    // leading empty chunk at 12 puts the next one at 36. The walk stops once fewer than 24 bytes
    // remain.
    for (size_t at = 12; at + 24 <= b.size();) {
        ChunkAt c{at, std::string(reinterpret_cast<const char*>(b.data() + at), 4), get32(b, at + 4)};
        out.push_back(c);
        at += 24 + size_t(c.len);
    }
    return out;
}

// Returns a static chunk with length 0 when the code is absent, which the non-zero length assert
// in DamagedFilesAreRefused catches.
const ChunkAt& first(const std::vector<ChunkAt>& chunks, const char* code) {
    for (const ChunkAt& c : chunks)
        if (c.code == code) return c;
    static const ChunkAt none{0, "", 0};
    return none;
}

// Goes through the resource decoder, which runs the check before parsing.
bool decodes(const std::vector<uint8_t>& bytes) {
    elPhysFile file;
    return file.decode(bytes.data(), bytes.size());
}

} // namespace

TEST(BulletFileCheck, WriterFilesPassAndLoad) {
    const std::vector<uint8_t> file = sampleFile();
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 6), "BULLET");
    std::string error;
    // The error text is printed only if the check fails.
    EXPECT_TRUE(checkBulletFile(file.data(), file.size(), &error)) << error;
    elPhysFile physFile;
    ASSERT_TRUE(physFile.decode(file.data(), file.size()));
    EXPECT_EQ(physFile.bodyCount(), 2);
    EXPECT_EQ(physFile.shapeCount(), 2);
    EXPECT_NE(physFile.findShape("crate"), nullptr);

    // An empty end marker after the type description is allowed.
    std::vector<uint8_t> marked = file;
    // A header-only chunk with the code "ENDB" and every other byte zero.
    const char endb[24] = {'E', 'N', 'D', 'B'};
    marked.insert(marked.end(), endb, endb + 24);
    EXPECT_TRUE(checkBulletFile(marked.data(), marked.size(), &error)) << error;
}

// Every length up to the end of the first chunk, and every chunk boundary:
// refused by the check, and the resource fails without touching the parser.
TEST(BulletFileCheck, CutFilesAreRefused) {
    const std::vector<uint8_t> file = sampleFile();
    const std::vector<ChunkAt> chunks = chunksOf(file);
    ASSERT_GE(chunks.size(), 4u);
    std::vector<size_t> cuts;
    // Every length from 0 through the end of the first chunk: the 12-byte file header, the 24-byte
    // chunk header and its body.
    for (size_t n = 0; n <= chunks[0].at + 24 + size_t(chunks[0].len); ++n) cuts.push_back(n);
    // Each chunk's start, one byte into its header, its last header byte, and the start of its
    // body.
    for (const ChunkAt& c : chunks) {
        cuts.push_back(c.at);
        cuts.push_back(c.at + 1);
        cuts.push_back(c.at + 23);
        cuts.push_back(c.at + 24);
    }
    cuts.push_back(file.size() - 1);
    for (size_t n : cuts) {
        std::string error;
        EXPECT_FALSE(checkBulletFile(file.data(), n, &error)) << n;
        EXPECT_FALSE(error.empty()) << n;
        // The cut copy sits in a buffer of exactly its size.
        std::vector<uint8_t> cut(file.begin(), file.begin() + long(n));
        EXPECT_FALSE(decodes(cut)) << n;
    }
}

TEST(BulletFileCheck, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = sampleFile();
    const std::vector<ChunkAt> chunks = chunksOf(good);
    const ChunkAt shape = first(chunks, "SHAP");
    const ChunkAt body = first(chunks, "RBDY");
    const ChunkAt constraint = first(chunks, "CONS");
    const ChunkAt dna = first(chunks, "DNA1");
    ASSERT_TRUE(shape.len && body.len && constraint.len && dna.len);
    // The four bytes before this offset hold the name count, which the "name count past the
    // description" case overwrites.
    const size_t names = dna.at + 24 + 12;  // first name of the description
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> edit;
    };
    const Case cases[] = {
        {"wrong magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"unknown pointer size", [](std::vector<uint8_t>& b) { b[7] = '+'; }},
        {"unknown byte order", [](std::vector<uint8_t>& b) { b[8] = 'x'; }},
        {"version not digits", [](std::vector<uint8_t>& b) { b[10] = 'a'; }},
        {"negative chunk length", [&](std::vector<uint8_t>& b) { put32(b, shape.at + 4, -8); }},
        {"chunk length past the end", [&](std::vector<uint8_t>& b) { put32(b, body.at + 4, 0x7FFFFF00); }},
        {"type description missing",
         [&](std::vector<uint8_t>& b) { b.resize(dna.at); }},
        {"type description renamed", [&](std::vector<uint8_t>& b) { b[dna.at + 3] = '2'; }},
        {"data after the end", [](std::vector<uint8_t>& b) { b.insert(b.end(), 30, 0); }},
        {"struct index past the description", [&](std::vector<uint8_t>& b) { put32(b, body.at + 16, 5000); }},
        {"more structs than the length holds", [&](std::vector<uint8_t>& b) { put32(b, body.at + 20, 2); }},
        {"no structs in an object chunk", [&](std::vector<uint8_t>& b) { put32(b, shape.at + 20, 0); }},
        {"object chunk of another struct",
         [&](std::vector<uint8_t>& b) { put32(b, body.at + 16, get32(b, shape.at + 16)); }},
        {"shape kind that is not its struct's",
         [&](std::vector<uint8_t>& b) { put32(b, shape.at + 24 + 8, 4); }},  // a hull in a box's struct
        {"constraint kind that is not its struct's",
         [&](std::vector<uint8_t>& b) { put32(b, constraint.at + 24 + 24, 3); }},
        {"name count past the description", [&](std::vector<uint8_t>& b) { put32(b, names - 4, 0x01000000); }},
        {"name that is not a member name", [&](std::vector<uint8_t>& b) { b[names] = '['; }},
        {"marker text inside the data",
         [&](std::vector<uint8_t>& b) { std::memcpy(b.data() + shape.at + 24 + 16, "SDNANAME", 8); }},
        {"member the library reads under another name",
         [&](std::vector<uint8_t>& b) {
             // The 8 bytes include the terminating zero, so only the exact name "*m_name" matches.
             // Byte 6 is its last letter, which becomes 'x'.
             const char* at = static_cast<const char*>(
                 memmem(b.data() + dna.at, b.size() - dna.at, "*m_name", 8));  // with its end
             ASSERT_NE(at, nullptr);
             b[size_t(reinterpret_cast<const uint8_t*>(at) - b.data()) + 6] = 'x';
         }},
        {"type lengths tag damaged",
         [&](std::vector<uint8_t>& b) {
             const char* at = static_cast<const char*>(memmem(b.data() + dna.at, b.size() - dna.at, "TLEN", 4));
             ASSERT_NE(at, nullptr);
             b[size_t(reinterpret_cast<const uint8_t*>(at) - b.data())] = 'X';
         }},
    };
    // Each edit must be refused with a message, and decoding the resource must fail as well.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.edit(bytes);
        std::string error;
        EXPECT_FALSE(checkBulletFile(bytes.data(), bytes.size(), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(decodes(bytes)) << c.what;
    }
}

// ---- pointers and counted arrays ---------------------------------------------

namespace {

// A hull, a mesh with its internal-edge map and bounding tree, and a compound
// of the two boxes, each on a body.
std::vector<uint8_t> shapesFile() {
    elBulletFileDesc desc;
    elBulletFileDesc::Shape hull;
    hull.kind = elBulletFileDesc::Shape::ConvexHull;
    // Five hull points, in file units.
    hull.points = {0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 100, 50, 50, 50};
    elBulletFileDesc::Shape mesh;
    mesh.kind = elBulletFileDesc::Shape::TriangleMesh;
    mesh.edgeInfo = true;
    // A 3x3 grid spaced 100 apart, indexed the way the triangle-info fixture indexes its grid: two
    // triangles per cell, 8 in all.
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x) mesh.points.insert(mesh.points.end(), {float(x) * 100, 0, float(z) * 100});
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 2; ++x) {
            const int a = z * 3 + x;
            mesh.indices.insert(mesh.indices.end(), {a, a + 3, a + 1, a + 1, a + 3, a + 4});
        }
    elBulletFileDesc::Shape box;
    elBulletFileDesc::Shape compound;
    compound.kind = elBulletFileDesc::Shape::Compound;
    // Two children, both the box at shape index 2; the second is offset to y 200.
    compound.children = {{2, {0, 0, 0}}, {2, {0, 200, 0}}};
    desc.shapes = {hull, mesh, box, compound};
    elBulletFileDesc::Body a;
    a.mass = 1;
    elBulletFileDesc::Body b;
    b.shape = 1;
    elBulletFileDesc::Body c;
    c.shape = 3;
    c.mass = 2;
    // a keeps the default shape index, b uses the mesh and is static, and c uses the compound with
    // mass 2.
    desc.bodies = {a, b, c};
    return writeBulletFile(desc);
}

uint64_t get64(const std::vector<uint8_t>& b, size_t at) {
    uint64_t v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}
void put64(std::vector<uint8_t>& b, size_t at, uint64_t v) { std::memcpy(b.data() + at, &v, 8); }

// The body of the chunk a pointer names.
size_t checkedBodyAt(const std::vector<uint8_t>& b, uint64_t pointer) {
    for (const ChunkAt& c : chunksOf(b))
        if (get64(b, c.at + 8) == pointer) return c.at + 24;
    ADD_FAILURE() << "no chunk at " << pointer;
    return 0;
}

// The body of the first shape chunk of that kind.
size_t shapeBody(const std::vector<uint8_t>& b, int kind) {
    for (const ChunkAt& c : chunksOf(b))
        if (c.code == "SHAP" && get32(b, c.at + 24 + offsetof(btCollisionShapeData, m_shapeType)) == kind) return c.at + 24;
    ADD_FAILURE() << "no shape of kind " << kind;
    return 0;
}

} // namespace

TEST(BulletFileCheck, ShapesWithArraysPassAndLoad) {
    const std::vector<uint8_t> file = shapesFile();
    std::string error;
    ASSERT_TRUE(checkBulletFile(file.data(), file.size(), &error)) << error;
    int maps = 0, trees = 0;
    for (const ChunkAt& c : chunksOf(file)) {
        // The writer emits exactly one edge-map chunk and one bounding-tree chunk, both for the
        // mesh.
        maps += c.code == "TMAP";
        trees += c.code == "QBVH";
    }
    EXPECT_EQ(maps, 1);
    EXPECT_EQ(trees, 1);
    elPhysFile physFile;
    ASSERT_TRUE(physFile.decode(file.data(), file.size()));
    EXPECT_EQ(physFile.bodyCount(), 3);
}

TEST(BulletFileCheck, PointersAndCountsMustFitTheChunksTheyName) {
    const std::vector<uint8_t> good = shapesFile();
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> edit;
    };
    const Case cases[] = {
        {"hull count past its points",
         [](std::vector<uint8_t>& b) {
             // A count of 6 for a hull that has 5 points.
             put32(b, shapeBody(b, CONVEX_HULL_SHAPE_PROXYTYPE) + offsetof(btConvexHullShapeData, m_numUnscaledPoints), 6);
         }},
        {"hull points pointing nowhere",
         [](std::vector<uint8_t>& b) {
             // A pointer that matches no chunk's header pointer.
             put64(b, shapeBody(b, CONVEX_HULL_SHAPE_PROXYTYPE) + offsetof(btConvexHullShapeData, m_unscaledPointsFloatPtr), 0x1234);
         }},
        {"hull points missing with a count",
         [](std::vector<uint8_t>& b) {
             // A null pointer while the count stays at 5.
             put64(b, shapeBody(b, CONVEX_HULL_SHAPE_PROXYTYPE) + offsetof(btConvexHullShapeData, m_unscaledPointsFloatPtr), 0);
         }},
        {"mesh corner naming a missing vertex",
         [](std::vector<uint8_t>& b) {
             const size_t mesh = shapeBody(b, TRIANGLE_MESH_SHAPE_PROXYTYPE);
             const size_t part = checkedBodyAt(b, get64(b, mesh + offsetof(btTriangleMeshShapeData, m_meshInterface) +
                                                        offsetof(btStridingMeshInterfaceData, m_meshPartsPtr)));
             const size_t indices = checkedBodyAt(b, get64(b, part + offsetof(btMeshPartData, m_indices32)));
             // Index 5 is the third corner of the second triangle of cell (0, 0), vertex 4. It
             // becomes 9, while the grid has vertices 0 to 8.
             put32(b, indices + 4 * 5, 9);
         }},
        {"mesh with more triangles than indices",
         [](std::vector<uint8_t>& b) {
             const size_t mesh = shapeBody(b, TRIANGLE_MESH_SHAPE_PROXYTYPE);
             const size_t part = checkedBodyAt(b, get64(b, mesh + offsetof(btTriangleMeshShapeData, m_meshInterface) +
                                                        offsetof(btStridingMeshInterfaceData, m_meshPartsPtr)));
             // 9 triangles claimed, but the 24 indices hold only 8.
             put32(b, part + offsetof(btMeshPartData, m_numTriangles), 9);
         }},
        {"edge map bucket naming a missing key",
         [](std::vector<uint8_t>& b) {
             const size_t mesh = shapeBody(b, TRIANGLE_MESH_SHAPE_PROXYTYPE);
             const size_t map = checkedBodyAt(b, get64(b, mesh + offsetof(btTriangleMeshShapeData, m_triangleInfoMap)));
             const size_t buckets = checkedBodyAt(b, get64(b, map + offsetof(btTriangleInfoMapData, m_hashTablePtr)));
             // The first bucket entry names key 1000, far past the map's keys.
             put32(b, buckets, 1000);
         }},
        {"compound child that is the compound itself",
         [](std::vector<uint8_t>& b) {
             const size_t compound = shapeBody(b, COMPOUND_SHAPE_PROXYTYPE);
             // The compound's own chunk pointer, read from the header 24 bytes before its body.
             const uint64_t self = get64(b, compound - 24 + 8);
             const size_t children = checkedBodyAt(b, get64(b, compound + offsetof(btCompoundShapeData, m_childShapePtr)));
             put64(b, children + offsetof(btCompoundShapeChildData, m_childShape), self);
         }},
        {"compound child that is a body",
         [](std::vector<uint8_t>& b) {
             uint64_t body = 0;
             for (const ChunkAt& c : chunksOf(b))
                 if (c.code == "RBDY") body = get64(b, c.at + 8);
             const size_t compound = shapeBody(b, COMPOUND_SHAPE_PROXYTYPE);
             const size_t children = checkedBodyAt(b, get64(b, compound + offsetof(btCompoundShapeData, m_childShapePtr)));
             put64(b, children + offsetof(btCompoundShapeChildData, m_childShape), body);
         }},
        {"compound with more children than its array",
         [](std::vector<uint8_t>& b) {
             // 3 children claimed for an array of 2.
             put32(b, shapeBody(b, COMPOUND_SHAPE_PROXYTYPE) + offsetof(btCompoundShapeData, m_numChildShapes), 3);
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.edit(bytes);
        std::string error;
        EXPECT_FALSE(checkBulletFile(bytes.data(), bytes.size(), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(decodes(bytes)) << c.what;
    }
}

// What the importer makes of a file, for comparing two files: every shape's
// kind and name, every body's place and mass, every constraint's kind and
// frames (as raw floats).
static std::vector<float> importedObjects(std::vector<uint8_t> bytes) {
    // Zero bytes are appended, but the importer is told the original length, so its buffer runs
    // past the data it parses.
    bytes.resize(bytes.size() + kBulletFileTailPadding, 0);
    // No world: the importer only builds the objects and keeps them.
    btBulletWorldImporter importer(nullptr);
    std::vector<float> out;
    // A failed load returns an empty vector; the size assert after the first call keeps two
    // failures from comparing equal.
    if (!importer.loadFileFromMemory(reinterpret_cast<char*>(bytes.data()), int(bytes.size() - kBulletFileTailPadding)))
        return out;
    out.push_back(float(importer.getNumCollisionShapes()));
    out.push_back(float(importer.getNumRigidBodies()));
    out.push_back(float(importer.getNumConstraints()));
    for (int i = 0; i < importer.getNumCollisionShapes(); ++i) {
        const btCollisionShape* shape = importer.getCollisionShapeByIndex(i);
        out.push_back(float(shape->getShapeType()));
        const char* name = importer.getNameForPointer(shape);
        // Only the length of the name is kept, since everything goes into one vector of floats.
        out.push_back(float(name ? std::string(name).size() : 0));
    }
    for (int i = 0; i < importer.getNumRigidBodies(); ++i) {
        const btRigidBody* body = btRigidBody::upcast(importer.getRigidBodyByIndex(i));
        if (!body) continue;
        const btTransform& t = body->getWorldTransform();
        for (int a = 0; a < 3; ++a) out.push_back(t.getOrigin()[a]);
        out.push_back(body->getInvMass());
        out.push_back(float(body->getCollisionShape()->getShapeType()));
    }
    for (int i = 0; i < importer.getNumConstraints(); ++i) {
        const btTypedConstraint* c = importer.getConstraintByIndex(i);
        out.push_back(float(c->getConstraintType()));
        if (c->getConstraintType() == HINGE_CONSTRAINT_TYPE) {
            const btHingeConstraint* h = static_cast<const btHingeConstraint*>(c);
            for (int a = 0; a < 3; ++a) out.push_back(h->getAFrame().getOrigin()[a]);
            for (int a = 0; a < 3; ++a) out.push_back(h->getBFrame().getOrigin()[a]);
        }
    }
    importer.deleteAllData();
    return out;
}

// The writer leads every file with an empty "REND" chunk so the parser's
// marker scan stops before the type description: the importer reads the same
// objects as from the file without it, and the check allows that marker only
// in that form and place.
TEST(BulletFileCheck, TheLeadingScanMarkerChangesNothingReadAndIsAllowedOnlyThere) {
    const std::vector<uint8_t> file = sampleFile();
    const std::vector<ChunkAt> chunks = chunksOf(file);
    ASSERT_GE(chunks.size(), 2u);
    ASSERT_EQ(chunks[0].code, "REND");
    ASSERT_EQ(chunks[0].at, 12u);
    ASSERT_EQ(chunks[0].len, 0);
    std::vector<uint8_t> unmarked = file;
    // Removes the marker's 24 bytes, leaving a file the check still accepts.
    unmarked.erase(unmarked.begin() + 12, unmarked.begin() + 36);
    std::string error;
    ASSERT_TRUE(checkBulletFile(unmarked.data(), unmarked.size(), &error)) << error;

    const std::vector<float> read = importedObjects(file);
    ASSERT_GT(read.size(), 3u);
    EXPECT_EQ(read[1], 2.0f);  // both bodies
    EXPECT_EQ(read[2], 1.0f);  // the hinge
    // The same objects are read with and without the marker.
    EXPECT_EQ(read, importedObjects(unmarked));

    const ChunkAt body = first(chunks, "RBDY");
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> edit;
    };
    const Case cases[] = {
        {"marker with a struct", [](std::vector<uint8_t>& b) { put32(b, 12 + 16, 0); }},
        {"marker with a body",
         [](std::vector<uint8_t>& b) {
             // A length of 8 together with 8 inserted body bytes, so the chunk walk still lines up
             // and only the marker's form is wrong.
             put32(b, 12 + 4, 8);
             b.insert(b.begin() + 36, 8, uint8_t(0));
         }},
        {"marker text inside a body", [&](std::vector<uint8_t>& b) { std::memcpy(b.data() + body.at + 24 + 8, "REND", 4); }},
        {"marker second, after a data chunk",
         [&](std::vector<uint8_t>& b) {
             // The marker is moved to just after the first data chunk.
             std::vector<uint8_t> marker(b.begin() + 12, b.begin() + 36);
             b.erase(b.begin() + 12, b.begin() + 36);
             // With the marker gone, the data chunk starts at 12, so it ends at 12 + 24 + its
             // length.
             const size_t after = 12 + 24 + size_t(get32(b, 12 + 4));
             b.insert(b.begin() + long(after), marker.begin(), marker.end());
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = file;
        c.edit(damaged);
        // Each misplaced or malformed marker is refused, and the resource does not decode.
        EXPECT_FALSE(checkBulletFile(damaged.data(), damaged.size(), &error)) << c.what;
        EXPECT_FALSE(decodes(damaged)) << c.what;
    }
}
