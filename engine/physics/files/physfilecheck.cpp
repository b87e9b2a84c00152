/*
 * Validates a whole ".bullet" buffer before the library's importer parses it, so that every
 * length, pointer, count and index the importer follows stays inside the file and reaches data of
 * the expected kind. checkBulletFile reads the header and the chunk headers up to the type
 * description, which it parses (or takes from the library when identical) and compares with the
 * library's layout. It then places marker texts, checks each object chunk's struct and kind, and
 * hands the chunk list to References, which follows pointers and counted arrays, checks mesh
 * indices and map chains, and refuses loops.
 */
#include "engine/physics/files/physfilecheck.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>
#include <LinearMath/btSerializer.h>

#include "engine/physics/files/physfiledna.h"

namespace {

// The file header: "BULLET", three flag characters and three version digits.
constexpr size_t kHeaderSize = 12;

using namespace bulletfile;

// One chunk header as read: code, offset of its body in the buffer, body length, struct index
// (negative for a chunk of raw values) and struct count.
struct Chunk {
    uint32_t code;
    size_t body;
    size_t len;
    int32_t dnaNr;
    int32_t nr;
    uint64_t oldPtr = 0;  // the address the chunk had when written: pointers name it
};

// Packs four characters least significant first, matching how chunk codes are assembled from file
// bytes.
constexpr uint32_t tag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) | (uint32_t(uint8_t(t[1])) << 8) | (uint32_t(uint8_t(t[2])) << 16) |
           (uint32_t(uint8_t(t[3])) << 24);
}

// dnaNr must already be known to lie within dna.structs.
std::string_view structName(const Dna& dna, int32_t dnaNr) {
    return dna.types[size_t(dna.structs[size_t(dnaNr)].type)];
}

// The offset of an int member `field` in the first struct named `inner` down
// the chain of first members (every object struct starts with its base's).
bool nestedInt(const Dna& dna, int s, std::string_view inner, const char* field, size_t pointerSize, size_t& offset,
               const std::vector<std::string_view>& memberNames) {
    // Depth is capped at 8 so a chain of first members that loops cannot go on forever.
    for (int depth = 0; s >= 0 && depth < 8; ++depth) {
        const Struct& st = dna.structs[size_t(s)];
        // Matched by prefix, so "btTypedConstraint" finds "btTypedConstraintData" or a
        // double-precision variant alike.
        if (dna.types[size_t(st.type)].substr(0, inner.size()) == inner) {
            size_t at = 0;
            for (const Member& m : st.members) {
                const Name& name = dna.names[size_t(m.name)];
                // Only a single non-pointer member of a 4-byte type qualifies, since the kind is
                // read as one i32.
                if (memberNames[size_t(m.name)] == field && !name.pointer && name.count == 1 &&
                    dna.lengths[size_t(m.type)] == 4) {
                    offset = at;
                    return true;
                }
                at += (name.pointer ? pointerSize : size_t(dna.lengths[size_t(m.type)])) * name.count;
            }
            return false;
        }
        // The chain stops at a struct with no members or whose first member is a pointer, since no
        // base struct can start there.
        if (st.members.empty() || dna.names[size_t(st.members[0].name)].pointer) return false;
        s = dna.structOfType[size_t(st.members[0].type)];
    }
    return false;
}

// One row of the kind tables: a shape or constraint kind and the struct the importer reads it from
// in float and in double files.
struct KindStruct {
    int kind;
    const char* floatName;
    const char* doubleName;
};

// The struct the importer reads for each kind of shape and constraint.
constexpr KindStruct kShapes[] = {
    {BOX_SHAPE_PROXYTYPE, "btConvexInternalShapeData", "btConvexInternalShapeData"},
    {SPHERE_SHAPE_PROXYTYPE, "btConvexInternalShapeData", "btConvexInternalShapeData"},
    {CAPSULE_SHAPE_PROXYTYPE, "btCapsuleShapeData", "btCapsuleShapeData"},
    {CONE_SHAPE_PROXYTYPE, "btConeShapeData", "btConeShapeData"},
    {CYLINDER_SHAPE_PROXYTYPE, "btCylinderShapeData", "btCylinderShapeData"},
    {CONVEX_HULL_SHAPE_PROXYTYPE, "btConvexHullShapeData", "btConvexHullShapeData"},
    {MULTI_SPHERE_SHAPE_PROXYTYPE, "btMultiSphereShapeData", "btMultiSphereShapeData"},
    {COMPOUND_SHAPE_PROXYTYPE, "btCompoundShapeData", "btCompoundShapeData"},
    {STATIC_PLANE_PROXYTYPE, "btStaticPlaneShapeData", "btStaticPlaneShapeData"},
    {TRIANGLE_MESH_SHAPE_PROXYTYPE, "btTriangleMeshShapeData", "btTriangleMeshShapeData"},
    {SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE, "btScaledTriangleMeshShapeData", "btScaledTriangleMeshShapeData"},
    {GIMPACT_SHAPE_PROXYTYPE, "btGImpactMeshShapeData", "btGImpactMeshShapeData"},
};
// Constraint structs differ by precision; a double file's constraint must use the double name in
// its row.
constexpr KindStruct kConstraints[] = {
    {POINT2POINT_CONSTRAINT_TYPE, "btPoint2PointConstraintFloatData", "btPoint2PointConstraintDoubleData2"},
    {HINGE_CONSTRAINT_TYPE, "btHingeConstraintFloatData", "btHingeConstraintDoubleData2"},
    {CONETWIST_CONSTRAINT_TYPE, "btConeTwistConstraintData", "btConeTwistConstraintDoubleData"},
    {D6_CONSTRAINT_TYPE, "btGeneric6DofConstraintData", "btGeneric6DofConstraintDoubleData2"},
    {SLIDER_CONSTRAINT_TYPE, "btSliderConstraintData", "btSliderConstraintDoubleData"},
    {D6_SPRING_CONSTRAINT_TYPE, "btGeneric6DofSpringConstraintData", "btGeneric6DofSpringConstraintDoubleData2"},
    {GEAR_CONSTRAINT_TYPE, "btGearConstraintFloatData", "btGearConstraintDoubleData"},
    {FIXED_CONSTRAINT_TYPE, "btGeneric6DofSpring2ConstraintData", "btGeneric6DofSpring2ConstraintDoubleData2"},
    {D6_SPRING_2_CONSTRAINT_TYPE, "btGeneric6DofSpring2ConstraintData", "btGeneric6DofSpring2ConstraintDoubleData2"},
};

// Chunks the parser files as objects, with the struct each must hold.
struct CodeStruct {
    uint32_t code;
    const char* floatName;
    const char* doubleName;
};
// Chunk codes whose struct is fixed by the code alone; SHAP and CONS chunks are checked per kind
// against the tables above.
constexpr CodeStruct kObjects[] = {
    {tag("RBDY"), "btRigidBodyFloatData", "btRigidBodyDoubleData"},
    {tag("COBJ"), "btCollisionObjectFloatData", "btCollisionObjectDoubleData"},
    {tag("DWLD"), "btDynamicsWorldFloatData", "btDynamicsWorldDoubleData"},
    {tag("TMAP"), "btTriangleInfoMapData", "btTriangleInfoMapData"},
    {tag("QBVH"), "btQuantizedBvhFloatData", "btQuantizedBvhDoubleData"},
    {tag("CONT"), "btPersistentManifoldFloatData", "btPersistentManifoldDoubleData"},
    {tag("SBDY"), "btSoftBodyFloatData", "btSoftBodyFloatData"},
    {tag("MBDY"), "btMultiBodyFloatData", "btMultiBodyDoubleData"},
    {tag("MBLC"), "btMultiBodyLinkColliderFloatData", "btMultiBodyLinkColliderDoubleData"},
};

// Finds the kind field's offset in the chunk's struct, reads the kind from each of the chunk's
// structs and requires the kind and struct name to share one table row. Example: a SHAP chunk of
// btCapsuleShapeData whose m_shapeType reads BOX_SHAPE_PROXYTYPE is refused, since boxes are
// listed only with btConvexInternalShapeData.
bool checkKind(const Bytes& b, const Dna& dna, const Chunk& c, const std::vector<std::string_view>& memberNames,
               size_t pointerSize, bool isDouble, std::string_view inner, const char* field, const KindStruct* table,
               size_t count, std::string* error) {
    size_t offset = 0;
    if (!nestedInt(dna, c.dnaNr, inner, field, pointerSize, offset, memberNames))
        return fail(error, "object chunk holds a struct of another kind");
    const std::string_view name = structName(dna, c.dnaNr);
    const uint64_t size = uint64_t(dna.lengths[size_t(dna.structs[size_t(c.dnaNr)].type)]);
    for (int32_t i = 0; i < c.nr; ++i) {
        // The caller has checked that nr structs fit the chunk body, so each read stays inside it.
        const int32_t kind = b.i32(c.body + size_t(i) * size + offset);
        bool known = false;
        for (size_t k = 0; k < count && !known; ++k)
            known = table[k].kind == kind && name == (isDouble ? table[k].doubleName : table[k].floatName);
        if (!known) return fail(error, "object's kind does not match its struct");
    }
    return true;
}


// Pointers between chunks and the counts that go with them. The importer
// follows every pointer a struct holds and copies as many elements from the
// chunk it names as the struct's count says, so a pointer must name a chunk of
// the right struct (or be null) and the count must fit that chunk.
struct ArrayRule {
    const char* structName;
    const char* pointer;
    const char* count;
    // Example: 10 triangles stored as separate 16-bit indices need 30 elements, packed three-index
    // structs only 10.
    int perCount;  // elements per counted item
};
// Rules sharing a struct and count name alternative arrays, as float and double vertices for
// m_numVertices; either may be the one that is set.
constexpr ArrayRule kArrays[] = {
    {"btConvexHullShapeData", "m_unscaledPointsFloatPtr", "m_numUnscaledPoints", 1},
    {"btConvexHullShapeData", "m_unscaledPointsDoublePtr", "m_numUnscaledPoints", 1},
    {"btMultiSphereShapeData", "m_localPositionArrayPtr", "m_localPositionArraySize", 1},
    {"btCompoundShapeData", "m_childShapePtr", "m_numChildShapes", 1},
    {"btStridingMeshInterfaceData", "m_meshPartsPtr", "m_numMeshParts", 1},
    {"btMeshPartData", "m_vertices3f", "m_numVertices", 1},
    {"btMeshPartData", "m_vertices3d", "m_numVertices", 1},
    {"btMeshPartData", "m_indices32", "m_numTriangles", 3},
    {"btMeshPartData", "m_indices16", "m_numTriangles", 3},
    {"btMeshPartData", "m_3indices16", "m_numTriangles", 1},
    {"btMeshPartData", "m_3indices8", "m_numTriangles", 1},
    {"btQuantizedBvhFloatData", "m_contiguousNodesPtr", "m_numContiguousLeafNodes", 1},
    {"btQuantizedBvhFloatData", "m_quantizedContiguousNodesPtr", "m_numQuantizedContiguousNodes", 1},
    {"btQuantizedBvhFloatData", "m_subTreeInfoPtr", "m_numSubtreeHeaders", 1},
    {"btQuantizedBvhDoubleData", "m_contiguousNodesPtr", "m_numContiguousLeafNodes", 1},
    {"btQuantizedBvhDoubleData", "m_quantizedContiguousNodesPtr", "m_numQuantizedContiguousNodes", 1},
    {"btQuantizedBvhDoubleData", "m_subTreeInfoPtr", "m_numSubtreeHeaders", 1},
    {"btTriangleInfoMapData", "m_hashTablePtr", "m_hashTableSize", 1},
    {"btTriangleInfoMapData", "m_nextPtr", "m_nextSize", 1},
    {"btTriangleInfoMapData", "m_valueArrayPtr", "m_numValues", 1},
    {"btTriangleInfoMapData", "m_keyArrayPtr", "m_numKeys", 1},
};

// Pointers the importer follows without looking for null first.
struct RequiredPointer {
    const char* structName;
    const char* pointer;
};
// Structs whose pointer must name a chunk, never be null.
constexpr RequiredPointer kRequired[] = {
    {"btCompoundShapeChildData", "m_childShape"},
};

// Holds references to the caller's buffer, description, names and chunks, which must outlive it.
// check() runs once: it indexes chunks by address, walks every struct of every chunk, then checks
// bodies, constraints and loops.
class References {
public:
    References(const Bytes& b, const Dna& dna, const std::vector<std::string_view>& memberNames,
               const std::vector<Chunk>& chunks, size_t pointerSize)
        : b_(b), dna_(dna), memberNames_(memberNames), chunks_(chunks), pointerSize_(pointerSize) {}

    bool check(std::string* error) {
        // Pointers in the file hold the addresses chunks had when written, so sorting by those
        // addresses lets chunkAt resolve a pointer by binary search.
        for (size_t i = 0; i < chunks_.size(); ++i) byAddress_.push_back({chunks_[i].oldPtr, i});
        std::sort(byAddress_.begin(), byAddress_.end());
        // Two chunks at one non-zero address would make a pointer ambiguous; repeated zeros pass,
        // since null pointers are never looked up.
        for (size_t i = 1; i < byAddress_.size(); ++i)
            if (byAddress_[i].first == byAddress_[i - 1].first && byAddress_[i].first != 0)
                return fail(error, "two chunks claim one address");
        // The importer matches members by name: one it follows that the file
        // names otherwise would reach it as null.
        for (const RequiredPointer& r : kRequired) {
            // Every described struct of that name is checked, whether or not a chunk uses it.
            for (size_t k = 0; k < dna_.structs.size(); ++k) {
                if (typeName(int(k)) != r.structName) continue;
                size_t offset = 0;
                const Member* m = member(int(k), r.pointer, offset);
                if (!m || !dna_.names[size_t(m->name)].pointer)
                    return fail(error, "a struct lacks a pointer the importer follows");
            }
        }
        // -1 marks a struct whose needsWalk answer is not yet known.
        walkNeeded_.assign(dna_.structs.size(), -1);
        edges_.assign(chunks_.size(), {});
        for (size_t i = 0; i < chunks_.size(); ++i) {
            const Chunk& c = chunks_[i];
            if (c.dnaNr < 0) continue;
            const size_t len = structLength(c.dnaNr);
            // from_ names the chunk being walked, so pointer() can record edges out of it for
            // acyclic().
            from_ = i;
            for (int32_t k = 0; k < c.nr; ++k)
                if (!walk(c.dnaNr, c.body + size_t(k) * len, error)) return false;
        }
        // Run only after every pointer resolved to a chunk, which both checks rely on.
        return constraintBodies(error) && acyclic(error);
    }

private:
    size_t structLength(int s) const { return size_t(dna_.lengths[size_t(dna_.structs[size_t(s)].type)]); }
    // A pointer member takes the file's pointer size, any other member its type's length, times
    // its array count.
    size_t memberSize(const Member& m) const {
        const Name& name = dna_.names[size_t(m.name)];
        return (name.pointer ? pointerSize_ : size_t(dna_.lengths[size_t(m.type)])) * name.count;
    }
    std::string_view typeName(int s) const { return dna_.types[size_t(dna_.structs[size_t(s)].type)]; }

    // The offset and member of a direct member of struct s, by name (without
    // the pointer marks).
    const Member* member(int s, std::string_view name, size_t& offset) const {
        size_t at = 0;
        for (const Member& m : dna_.structs[size_t(s)].members) {
            // Leading '*' marks are stripped, so "m_childShapePtr" finds the member written
            // "*m_childShapePtr"; offsets add up each earlier member's size.
            std::string_view own = memberNames_[size_t(m.name)];
            while (!own.empty() && own[0] == '*') own.remove_prefix(1);
            if (own == name) {
                offset = at;
                return &m;
            }
            at += memberSize(m);
        }
        return nullptr;
    }
    // Fails for a missing member, a pointer, or a member whose type is not 4 bytes long, and then
    // leaves value as it was.
    bool intMember(int s, size_t base, std::string_view name, int32_t& value) const {
        size_t offset = 0;
        const Member* m = member(s, name, offset);
        if (!m || dna_.names[size_t(m->name)].pointer || dna_.lengths[size_t(m->type)] != 4) return false;
        value = b_.i32(base + offset);
        return true;
    }
    const Chunk* chunkAt(uint64_t address) const {
        // Searching with index 0 lands on the first entry at that address, if there is one.
        auto it = std::lower_bound(byAddress_.begin(), byAddress_.end(), std::make_pair(address, size_t(0)));
        return it != byAddress_.end() && it->first == address ? &chunks_[it->second] : nullptr;
    }
    // Whether struct s is, or starts with, the struct of type t.
    bool startsWith(int s, int type) const {
        // Climbs by first members as nestedInt does, with depth 64 bounding a chain that loops.
        for (int depth = 0; s >= 0 && depth < 64; ++depth) {
            const Struct& st = dna_.structs[size_t(s)];
            if (st.type == type) return true;
            if (st.members.empty() || dna_.names[size_t(st.members[0].name)].pointer) return false;
            s = dna_.structOfType[size_t(st.members[0].type)];
        }
        return false;
    }
    // Whether a struct holds anything this check must look at.
    bool needsWalk(int s) {
        // The cache is set to 0 before recursing, so a struct reached again while its own answer
        // is being worked out counts as needing no walk and the recursion ends.
        int& known = walkNeeded_[size_t(s)];
        if (known >= 0) return known != 0;
        known = 0;
        for (const ArrayRule& r : kArrays)
            if (typeName(s) == r.structName) known = 1;
        for (const Member& m : dna_.structs[size_t(s)].members) {
            const int inner = dna_.structOfType[size_t(m.type)];
            // A struct needs walking if it has a counted-array rule, a pointer member, or an
            // embedded struct that needs walking.
            if (dna_.names[size_t(m.name)].pointer || (inner >= 0 && needsWalk(inner))) known = 1;
        }
        return known != 0;
    }

    // Checks one struct at base: every element of each pointer member, each embedded struct by
    // recursion, then the struct's counted arrays. Structs with nothing to check return at once,
    // which keeps large chunks of plain structs cheap.
    bool walk(int s, size_t base, std::string* error) {
        if (!needsWalk(s)) return true;
        size_t at = base;
        for (const Member& m : dna_.structs[size_t(s)].members) {
            const Name& name = dna_.names[size_t(m.name)];
            const int inner = dna_.structOfType[size_t(m.type)];
            for (uint64_t k = 0; k < name.count; ++k) {
                if (name.pointer) {
                    const uint64_t value = readPointer(b_, at + size_t(k) * pointerSize_, pointerSize_);
                    if (value == 0 && required(s, m)) return fail(error, "a pointer the importer follows is null");
                    if (!pointer(m, value, error)) return false;
                } else if (inner >= 0) {
                    // Embedded struct arrays step by the inner struct's length from the member's
                    // start.
                    if (!walk(inner, at + size_t(k) * structLength(inner), error)) return false;
                }
            }
            at += memberSize(m);
        }
        return arrays(s, base, error);
    }

    // Names are compared after stripping '*' marks, as member() does.
    bool required(int s, const Member& m) const {
        std::string_view own = memberNames_[size_t(m.name)];
        while (!own.empty() && own[0] == '*') own.remove_prefix(1);
        for (const RequiredPointer& r : kRequired)
            if (typeName(s) == r.structName && own == r.pointer) return true;
        return false;
    }

    // Struct pointers need a chunk whose struct is or starts with the wanted one; char pointers
    // need a terminated text chunk; other plain pointers need a chunk without a struct.
    bool pointer(const Member& m, uint64_t value, std::string* error) {
        // Null is accepted here; walk() has already refused null for required pointers.
        if (value == 0) return true;
        const std::string_view type = dna_.types[size_t(m.type)];
        const int wanted = dna_.structOfType[size_t(m.type)];
        const bool plain = type == "char" || type == "uchar" || type == "short" || type == "ushort" || type == "int" ||
                           type == "long" || type == "ulong" || type == "float" || type == "double";
        // Pointers to no described struct (void, or a body outside the file
        // that a constraint names) serve the importer only as keys.
        if (wanted < 0 && !plain) return true;
        const Chunk* target = chunkAt(value);
        if (!target) return fail(error, "a pointer names no chunk of the file");
        // A table of pointers only has to land on a chunk; its entries are not followed here.
        if (memberNames_[size_t(m.name)].substr(0, 2) == "**") return true;  // a table of pointers
        if (wanted >= 0) {
            // A target may hold a larger struct that starts with the wanted one, as a box shape
            // struct begins with the collision shape struct.
            if (target->dnaNr < 0 || !startsWith(target->dnaNr, dna_.structs[size_t(wanted)].type))
                return fail(error, "a pointer names a chunk of another struct");
            // Only struct-to-struct pointers become edges for the loop check.
            edges_[from_].push_back(size_t(target - chunks_.data()));
        } else if (type == "char") {
            // Texts are read up to their terminating zero.
            if (target->dnaNr >= 0 || !std::memchr(b_.data + target->body, 0, target->len))
                return fail(error, "a text pointer names no terminated text");
        } else {
            // Arrays of plain values are chunks without a struct.
            if (target->dnaNr >= 0) return fail(error, "a value array pointer names a chunk of structs");
        }
        return true;
    }

    // The counted arrays a struct refers to, and what their elements say.
    bool arrays(int s, size_t base, std::string* error) {
        // Checks, per rule of this struct, that the count is in range and fits the named chunk,
        // then that a non-zero count has some array, then the contents of mesh parts and triangle
        // maps.
        const std::string_view name = typeName(s);
        bool any = false;
        for (const ArrayRule& r : kArrays) {
            if (name != r.structName) continue;
            any = true;
            int32_t count = 0;
            size_t offset = 0;
            const Member* m = member(s, r.pointer, offset);
            if (!intMember(s, base, r.count, count) || !m || !dna_.names[size_t(m->name)].pointer)
                return fail(error, "a counted array's struct is not as the importer reads it");
            // Counts above 2^26 are refused, so count x perCount stays far below 2^32.
            if (count < 0 || count > (1 << 26)) return fail(error, "an array count is out of range");
            const uint64_t address = readPointer(b_, base + offset, pointerSize_);
            // A null array passes here; the loop below demands that a non-zero count has one of
            // its arrays set.
            if (address == 0) continue;
            const Chunk* target = chunkAt(address);
            const uint64_t need = uint64_t(count) * uint64_t(r.perCount);
            // Elements on hand: the struct count for a struct chunk, otherwise the body length
            // over the pointed-to type's size. Example: m_hashTablePtr of int naming a 40-byte raw
            // chunk holds 10, enough for an m_hashTableSize up to 10.
            const uint64_t have = target->dnaNr >= 0 ? uint64_t(target->nr)
                                                     : target->len / std::max<size_t>(1, dna_.lengths[size_t(m->type)]);
            if (need > have) return fail(error, "an array count runs past the chunk it names");
        }
        if (!any) return true;
        // A non-zero count needs one of its arrays.
        for (const ArrayRule& r : kArrays) {
            if (name != r.structName) continue;
            int32_t count = 0;
            intMember(s, base, r.count, count);
            if (count == 0) continue;
            bool present = false;
            for (const ArrayRule& other : kArrays) {
                // Rules with the same count member are alternatives, so m_vertices3d being set
                // satisfies m_numVertices when m_vertices3f is null.
                if (name != other.structName || std::string_view(other.count) != r.count) continue;
                size_t offset = 0;
                if (member(s, other.pointer, offset) && readPointer(b_, base + offset, pointerSize_) != 0) present = true;
            }
            if (!present) return fail(error, "a counted array is missing");
        }
        if (name == "btMeshPartData") return meshIndices(s, base, error);
        if (name == "btTriangleInfoMapData") return triangleMap(s, base, error);
        return true;
    }

    // Reads element i of the array a pointer member names, as `count` values
    // of the first member of the element struct.
    template <class Each>
    bool eachValue(int s, size_t base, const char* pointerName, int32_t elements, Each each) const {
        // The member lookup was already checked by arrays(), so offset is valid here.
        size_t offset = 0;
        member(s, pointerName, offset);
        const uint64_t address = readPointer(b_, base + offset, pointerSize_);
        if (address == 0) return true;
        const Chunk* target = chunkAt(address);
        // A chunk without a struct is read as consecutive 32-bit values.
        if (target->dnaNr < 0) {  // a plain array of 32-bit values
            for (int32_t i = 0; i < elements; ++i)
                if (!each(int64_t(b_.i32(target->body + size_t(i) * 4)))) return false;
            return true;
        }
        const Struct& st = dna_.structs[size_t(target->dnaNr)];
        if (st.members.empty() || dna_.names[size_t(st.members[0].name)].pointer) return false;
        // The element struct's first member sets the value size: 4-byte values are read signed, 2-
        // and 1-byte ones unsigned, and any other size fails.
        const int valueSize = dna_.lengths[size_t(st.members[0].type)];
        // A first member that is itself an array gives several values per element, as three
        // indices per packed triangle.
        const uint64_t perElement = dna_.names[size_t(st.members[0].name)].count;
        const size_t stride = structLength(target->dnaNr);
        for (int32_t i = 0; i < elements; ++i) {
            for (uint64_t k = 0; k < perElement; ++k) {
                const size_t at = target->body + size_t(i) * stride + size_t(k) * size_t(valueSize);
                int64_t v = 0;
                if (valueSize == 4) v = b_.i32(at);
                else if (valueSize == 2) v = uint16_t(b_.i16(at));
                else if (valueSize == 1) v = b_.data[at];
                else return false;
                if (!each(v)) return false;
            }
        }
        return true;
    }

    // Triangle corners must name vertices of their part.
    bool meshIndices(int s, size_t base, std::string* error) {
        int32_t triangles = 0, vertices = 0;
        intMember(s, base, "m_numTriangles", triangles);
        intMember(s, base, "m_numVertices", vertices);
        // Triangles with no vertices would leave every index out of range, so this is refused
        // before the index lists are read.
        if (triangles > 0 && vertices == 0) return fail(error, "a mesh part has triangles but no vertices");
        // Separate index lists hold three entries per triangle, packed three-index structs one per
        // triangle.
        const struct {
            const char* pointer;
            int32_t elements;
        } lists[] = {{"m_indices32", triangles * 3}, {"m_indices16", triangles * 3}, {"m_3indices16", triangles},
                     {"m_3indices8", triangles}};
        for (const auto& l : lists) {
            // Example: with 4 vertices, indices 0 to 3 pass and 4 or -1 fail.
            if (!eachValue(s, base, l.pointer, l.elements, [&](int64_t v) { return v >= 0 && v < vertices; }))
                return fail(error, "a mesh part's triangle names a missing vertex");
        }
        return true;
    }

    // The map's lookups follow its bucket and chain entries into its keys and
    // values: every entry must name one or be -1, and no chain may loop.
    bool triangleMap(int s, size_t base, std::string* error) {
        int32_t buckets = 0, next = 0, values = 0, keys = 0;
        intMember(s, base, "m_hashTableSize", buckets);
        intMember(s, base, "m_nextSize", next);
        intMember(s, base, "m_numValues", values);
        intMember(s, base, "m_numKeys", keys);
        // An entry indexes keys, values and the chain array alike, so it must be below the
        // smallest of the three counts. Example: 5 chain entries, 4 values and 4 keys allow -1 and
        // 0 to 3.
        const int64_t limit = std::min({next, values, keys});
        std::vector<int32_t> links;
        auto valid = [&](int64_t v) { return v == -1 || (v >= 0 && v < limit); };
        if (!eachValue(s, base, "m_hashTablePtr", buckets, valid) ||
            !eachValue(s, base, "m_nextPtr", next, [&](int64_t v) {
                links.push_back(int32_t(v));
                return valid(v);
            }))
            return fail(error, "a triangle map entry names a missing key");
        // State 0 is unseen, 1 on the path being walked, 2 finished; meeting a 1 again means the
        // chain loops.
        std::vector<uint8_t> state(links.size(), 0);
        for (size_t start = 0; start < links.size(); ++start) {
            size_t i = start;
            while (i < links.size() && state[i] == 0) {
                state[i] = 1;
                i = links[i] < 0 ? links.size() : size_t(links[i]);
            }
            if (i < links.size() && state[i] == 1) return fail(error, "a triangle map chain loops");
            // The walked path is marked finished, so later starts stop at it without walking it
            // again.
            for (i = start; i < links.size() && state[i] == 1; i = links[i] < 0 ? links.size() : size_t(links[i]))
                state[i] = 2;
        }
        return true;
    }

    // The offset of pointer member `name` of the first struct whose name
    // starts with `base` down the chain of first members of struct s.
    bool basePointer(int s, std::string_view base, const char* name, size_t& offset) const {
        // Climbs by first members, at most 8 steps, until a struct's name starts with base, then
        // looks up the pointer member there.
        for (int depth = 0; s >= 0 && depth < 8 && typeName(s).substr(0, base.size()) != base; ++depth) {
            const Struct& st = dna_.structs[size_t(s)];
            s = st.members.empty() || dna_.names[size_t(st.members[0].name)].pointer
                    ? -1
                    : dna_.structOfType[size_t(st.members[0].type)];
        }
        const Member* m = s >= 0 ? member(s, name, offset) : nullptr;
        return m && dna_.names[size_t(m->name)].pointer;
    }
    // Reads struct k's pointer at offset and resolves it; null when it names no chunk.
    const Chunk* pointee(const Chunk& c, int32_t k, size_t offset) const {
        return chunkAt(readPointer(b_, c.body + size_t(k) * structLength(c.dnaNr) + offset, pointerSize_));
    }
    // The shape a body's struct names, or null.
    const Chunk* bodyShape(const Chunk& body, int32_t k) const {
        size_t offset = 0;
        if (!basePointer(body.dnaNr, "btCollisionObject", "m_collisionShape", offset)) return nullptr;
        const Chunk* shape = pointee(body, k, offset);
        // Only a SHAP chunk counts as a body's shape.
        return shape && shape->code == tag("SHAP") ? shape : nullptr;
    }

    // The importer makes a body only from a shape of the file, and builds a
    // constraint on its first body: both must be there.
    bool constraintBodies(std::string* error) const {
        for (const Chunk& c : chunks_) {
            if (c.code == tag("RBDY")) {
                for (int32_t k = 0; k < c.nr; ++k)
                    if (!bodyShape(c, k)) return fail(error, "a body's shape is not in the file");
            }
            if (c.code != tag("CONS")) continue;
            size_t offset = 0;
            if (!basePointer(c.dnaNr, "btTypedConstraint", "m_rbA", offset))
                return fail(error, "a constraint struct has no first body");
            for (int32_t k = 0; k < c.nr; ++k) {
                const Chunk* body = pointee(c, k, offset);
                // A null pointer, one naming no chunk, or one naming a chunk other than RBDY is
                // refused alike.
                if (!body || body->code != tag("RBDY")) return fail(error, "a constraint's first body is not in the file");
            }
        }
        return true;
    }

    // The importer converts shapes by following their pointers, compound
    // children included: a shape that reaches itself would never end.
    bool acyclic(std::string* error) const {
        // A depth-first search over the edges pointer() recorded, with an explicit stack so deep
        // chains cannot exhaust the call stack; state 1 marks a chunk on the stack.
        std::vector<uint8_t> state(chunks_.size(), 0);
        std::vector<std::pair<size_t, size_t>> stack;
        for (size_t root = 0; root < chunks_.size(); ++root) {
            if (state[root]) continue;
            stack.assign(1, {root, 0});
            state[root] = 1;
            while (!stack.empty()) {
                auto& [node, next] = stack.back();
                if (next < edges_[node].size()) {
                    // next is advanced through the binding before push_back, which may reallocate
                    // the stack; only continue follows, and the loop then binds the new back.
                    const size_t to = edges_[node][next++];
                    if (state[to] == 1) return fail(error, "chunks refer to each other in a loop");
                    if (state[to] == 0) {
                        state[to] = 1;
                        stack.push_back({to, 0});
                    }
                    continue;
                }
                // A chunk whose edges are all done is finished, so other roots reaching it stop
                // there.
                state[node] = 2;
                stack.pop_back();
            }
        }
        return true;
    }

    const Bytes& b_;
    const Dna& dna_;
    const std::vector<std::string_view>& memberNames_;
    const std::vector<Chunk>& chunks_;
    size_t pointerSize_;
    // (address, chunk index) pairs sorted by address.
    std::vector<std::pair<uint64_t, size_t>> byAddress_;
    std::vector<int> walkNeeded_;
    // For each chunk, the chunks its struct pointers name.
    std::vector<std::vector<size_t>> edges_;
    size_t from_ = 0;
};

} // namespace

// The importer copies every struct member by member, matching the file's
// members to its own by type and name; one it knows that the file describes
// otherwise reaches it zeroed or as raw bytes, pointers included. So each
// struct the file shares with the library must hold every member the library
// has, with the same type, and plain types must keep their sizes.
namespace {

// The library's description, parsed once, with its plain types' sizes looked
// up by name.
struct libraryLayout {
    Dna dna;
    // Lengths of every non-struct type by name; one name may have several entries.
    std::unordered_map<std::string_view, std::vector<int>> plainLengths;
};

const libraryLayout* library() {
    // Parsed once on first use, a failure included, which is kept as null so later calls fail
    // without parsing again; function-local static initialization runs once even with concurrent
    // callers.
    static const libraryLayout* parsed = [] {
        static libraryLayout l;
        // The library's embedded 64-bit description is read as little-endian with 8-byte pointers.
        const Bytes lb{reinterpret_cast<const uint8_t*>(sBulletDNAstr64), size_t(sBulletDNAlen64), false};
        std::string ignored;
        if (!parseDna(lb, 0, lb.size, 8, l.dna, &ignored)) return static_cast<const libraryLayout*>(nullptr);
        for (size_t u = 0; u < l.dna.types.size() && u < l.dna.lengths.size(); ++u)
            if (l.dna.structOfType[u] < 0) l.plainLengths[l.dna.types[u]].push_back(l.dna.lengths[u]);
        return static_cast<const libraryLayout*>(&l);
    }();
    return parsed;
}

} // namespace

bool matchesLibraryLayout(const Dna& file, std::string* error) {
    const libraryLayout* library = ::library();
    if (!library) return fail(error, "the physics library's own type description is unreadable");
    const Dna& lib = library->dna;
    // Plain types the library does not know are skipped; a known one must match every length the
    // library gives that name.
    for (size_t t = 0; t < file.types.size() && t < file.lengths.size(); ++t) {
        if (file.structOfType[t] >= 0) continue;
        const auto found = library->plainLengths.find(file.types[t]);
        if (found == library->plainLengths.end()) continue;
        for (int length : found->second)
            if (length != file.lengths[t]) return fail(error, "a plain type has another size than the library's");
    }
    // The file's structs by name; of two with one name the later counts.
    std::unordered_map<std::string_view, const Struct*> fileStructs;
    fileStructs.reserve(file.structs.size());
    for (const Struct& s : file.structs) fileStructs[file.types[size_t(s.type)]] = &s;
    // Library structs the file does not describe are skipped. Members are matched by name text and
    // type name, not by order or offset, so the file may add or reorder members but not drop one.
    for (const Struct& ls : lib.structs) {
        const auto at = fileStructs.find(lib.types[size_t(ls.type)]);
        if (at == fileStructs.end()) continue;
        const Struct* fs = at->second;
        for (const Member& lm : ls.members) {
            bool found = false;
            for (const Member& fm : fs->members)
                if (file.nameTexts[size_t(fm.name)] == lib.nameTexts[size_t(lm.name)] &&
                    file.types[size_t(fm.type)] == lib.types[size_t(lm.type)]) {
                    found = true;
                    break;
                }
            if (!found) return fail(error, "a struct lacks a member the library reads");
        }
    }
    return true;
}

namespace {

// A file written on this platform by the library's own serializer carries the
// library's description byte for byte: its decoding and the layout check are
// then those of the library's description, done once. Null for any other.
const Dna* libraryDescriptionIfSame(const Bytes& b, const Chunk& chunk, size_t pointerSize) {
    const libraryLayout* library = ::library();
    // Computed once: unless the library's description passes its own layout check, no file takes
    // this shortcut.
    static const bool selfConsistent = library && matchesLibraryLayout(library->dna, nullptr);
    // Only a little-endian file with 8-byte pointers whose description has exactly the library's
    // length qualifies for the byte comparison.
    if (!selfConsistent || b.big || pointerSize != 8 || chunk.len != size_t(sBulletDNAlen64)) return nullptr;
    if (std::memcmp(b.data + chunk.body, sBulletDNAstr64, chunk.len) != 0) return nullptr;
    return &library->dna;
}

} // namespace

bool checkBulletFile(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size < kHeaderSize) return fail(error, "header is short");
    if (std::memcmp(data, "BULLET", 6) != 0) return fail(error, "not a BULLET file");
    // Flag bytes 6 to 8 pick float or double, 4- or 8-byte pointers, and little or big byte order;
    // anything else is refused.
    if ((data[6] != 'f' && data[6] != 'd') || (data[7] != '_' && data[7] != '-') || (data[8] != 'v' && data[8] != 'V'))
        return fail(error, "header has an unknown precision, pointer size or byte order");
    for (int i = 9; i < 12; ++i)
        if (data[i] < '0' || data[i] > '9') return fail(error, "header version is not three digits");
    // Keeping the size under 2^31 keeps every int length and the later int(size) in range.
    if (size > 0x7FFFFFF0u) return fail(error, "file is too large");
    const bool isDouble = data[6] == 'd';
    const size_t pointerSize = data[7] == '-' ? 8 : 4;
    // Example: the digits "283" give version 283.
    const int version = (data[9] - '0') * 100 + (data[10] - '0') * 10 + (data[11] - '0');
    const Bytes b{data, size, data[8] == 'V'};
    // A chunk header is code and length, the old pointer, then struct index and count: 24 bytes
    // with 8-byte pointers, 20 with 4.
    const size_t headerSize = 16 + pointerSize;

    std::vector<Chunk> chunks;
    size_t dnaAt = 0;
    size_t at = kHeaderSize;
    Dna parsedDna;
    const Dna* dnaOf = &parsedDna;
    // Chunks are read from the end of the file header up to DNA1; reaching the end of the buffer
    // first is refused.
    for (;;) {
        if (at == size) return fail(error, "type description chunk DNA1 is missing");
        if (size - at < headerSize) return fail(error, "chunk header runs past the end");
        // The code is four characters, in file order whatever the byte order.
        Chunk chunk{uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16) |
                        (uint32_t(data[at + 3]) << 24),
                    at + headerSize, 0, b.i32(at + 8 + pointerSize), b.i32(at + 12 + pointerSize)};
        const int32_t len = b.i32(at + 4);
        if (len < 0) return fail(error, "chunk has a negative length");
        // Compared with what remains after the header, so no length can carry the next chunk's
        // start past size.
        if (size_t(len) > size - chunk.body) return fail(error, "chunk body runs past the end");
        chunk.len = size_t(len);
        chunk.oldPtr = readPointer(b, at + 8, pointerSize);
        at = chunk.body + chunk.len;
        if (chunk.code == tag("DNA1")) {
            // The description must start on a 4-byte boundary of the buffer.
            if (chunk.body % 4 != 0) return fail(error, "type description is not aligned");
            if (const Dna* own = libraryDescriptionIfSame(b, chunk, pointerSize)) {
                dnaOf = own;
            } else {
                if (!parseDna(b, chunk.body, chunk.len, pointerSize, parsedDna, error)) return false;
                if (!matchesLibraryLayout(parsedDna, error)) return false;
            }
            // dnaAt is where the DNA1 chunk header starts, the only place that code may appear in
            // the buffer.
            dnaAt = chunk.body - headerSize;
            break;
        }
        // An end or description marker met as a chunk code before DNA1 is refused.
        if (chunk.code == tag("ENDB") || chunk.code == tag("SDNA"))
            return fail(error, "end of data before the type description");
        chunks.push_back(chunk);
    }
    // The parser's data ends at DNA1; an empty end marker may follow.
    if (at != size) {
        // Only one empty ENDB header of the file's header size may follow the description.
        if (size - at != headerSize || !b.is(at, "ENDB") || b.i32(at + 4) != 0)
            return fail(error, "data follows the end of the file's chunks");
    }

    // The parser finds its type description by scanning the whole buffer for
    // these texts: they must appear only where the description is. "REND"
    // ends the scan early; it may only be the code of an empty first chunk
    // that holds no struct (where the parser's data begins in any case).
    const size_t renderMarkerAt =
        !chunks.empty() && chunks.front().code == tag("REND") && chunks.front().len == 0 && chunks.front().dnaNr < 0
            ? kHeaderSize
            : SIZE_MAX;
    // Each marker text may occur only at its allowed offset; SIZE_MAX for REND means it may occur
    // nowhere.
    const struct {
        const char* text;
        size_t allowed;
    } markers[] = {{"DNA1", dnaAt}, {"SDNANAME", dnaAt + headerSize}, {"REND", renderMarkerAt}};
    for (const auto& m : markers) {
        const size_t n = std::strlen(m.text);
        for (size_t i = 0; i + n <= size; ++i) {
            // Searches only where a whole marker could still start; i then jumps to the candidate
            // and the loop's ++i moves past it.
            const void* found = std::memchr(data + i, m.text[0], size - n + 1 - i);
            if (!found) break;
            i = size_t(static_cast<const uint8_t*>(found) - data);
            if (std::memcmp(data + i, m.text, n) == 0 && i != m.allowed)
                return fail(error, "a marker text of the format appears inside the data");
        }
    }

    // From here dna is either the parsed description or the library's own.
    const Dna& dna = *dnaOf;
    const std::vector<std::string_view>& memberNames = dna.nameTexts;

    for (const Chunk& c : chunks) {
        const bool object = c.code == tag("SHAP") || c.code == tag("CONS");
        const CodeStruct* expected = nullptr;
        for (const CodeStruct& cs : kObjects)
            if (cs.code == c.code) expected = &cs;
        // Chunks without a struct hold raw values; only object codes must carry a struct.
        if (c.dnaNr < 0) {
            if (object || expected) return fail(error, "object chunk has no struct");
            continue;
        }
        if (size_t(c.dnaNr) >= dna.structs.size()) return fail(error, "chunk names a struct the file does not describe");
        const uint64_t structLen = uint64_t(dna.lengths[size_t(dna.structs[size_t(c.dnaNr)].type)]);
        // Example: 3 structs of 40 bytes need a body of at least 120 bytes; a count of 0 or a
        // struct of length 0 is refused too.
        if (c.nr < 1 || structLen == 0 || uint64_t(c.nr) * structLen > c.len)
            return fail(error, "chunk's struct count does not fit its length");
        if (expected && structName(dna, c.dnaNr) != (isDouble ? expected->doubleName : expected->floatName))
            return fail(error, "object chunk holds a struct of another kind");
        if (c.code == tag("SHAP") &&
            !checkKind(b, dna, c, memberNames, pointerSize, isDouble, "btCollisionShapeData", "m_shapeType", kShapes,
                       sizeof kShapes / sizeof kShapes[0], error))
            return false;
        if (c.code == tag("CONS")) {
            if (isDouble && version < 282) return fail(error, "constraints of double-precision files before 2.82");
            if (!checkKind(b, dna, c, memberNames, pointerSize, isDouble, "btTypedConstraint", "m_objectType", kConstraints,
                           sizeof kConstraints / sizeof kConstraints[0], error))
                return false;
        }
    }
    // Runs last, once each chunk's struct index is known to lie within the description, which its
    // walk relies on.
    References refs{b, dna, memberNames, chunks, pointerSize};
    return refs.check(error);
}
