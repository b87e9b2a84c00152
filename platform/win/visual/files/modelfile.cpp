#include "platform/win/visual/files/modelfile.h"

#include <bit>
#include <cstring>

#include "platform/win/visual/files/visualfile.h"

namespace {

bool modelFail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

// Three little-endian floats; on a little-endian host they are the vector's
// own bytes.
inline elVec3 readVec(const wsByteReader& r, size_t at) {
    if constexpr (std::endian::native == std::endian::little && sizeof(elVec3) == 12) {
        elVec3 v;
        std::memcpy(static_cast<void*>(&v), r.data() + at, 12);
        return v;
    } else {
        return elVec3(r.f32(at), r.f32(at + 4), r.f32(at + 8));
    }
}

// Twelve little-endian floats into the matrix's rows in place: on a
// little-endian host they are the matrix's own bytes, so one copy does it.
inline void readMatrixInto(const wsByteReader& r, size_t at, elMatrix43& m) {
    if constexpr (std::endian::native == std::endian::little && sizeof(elMatrix43) == 48 && sizeof(elVec3) == 12) {
        std::memcpy(static_cast<void*>(&m), r.data() + at, 48);
    } else {
        for (size_t i = 0; i < 4; ++i) {
            const size_t row = at + i * 12;
            m.row[i] = elVec3(r.f32(row), r.f32(row + 4), r.f32(row + 8));
        }
    }
}

uint64_t roundUp32(uint64_t v) { return (v + 31) & ~uint64_t(31); }

// The length of the text before the first zero byte of a 32-byte field, or 32
// when the field holds none. On a little-endian host eight bytes are tested at
// once: the lowest byte flagged by the zero-byte test is the first zero (a
// false flag can only follow a true one).
inline size_t nameFieldLength32(const uint8_t* field) {
    if constexpr (std::endian::native == std::endian::little) {
        for (size_t at = 0; at < 32; at += 8) {
            uint64_t v;
            std::memcpy(&v, field + at, 8);
            const uint64_t zero = (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
            if (zero != 0) return at + size_t(std::countr_zero(zero)) / 8;
        }
        return 32;
    } else {
        size_t length = 0;
        while (length < 32 && field[length] != 0) ++length;
        return length;
    }
}

}  // namespace

uint32_t wsVertexDeclaration(uint32_t format, bool skinned) {
    struct Row {
        uint32_t format, plain, skinned;
    };
    static constexpr Row rows[] = {
        {0x1000, 1, 8},       {0x3000, 2, 9},       {0x80000, 3, 0},      {0x82000, 4, 11},
        {0x86000, 5, 12},     {0x83000, 6, 13},     {0x87000, 7, 14},     {0x7000, 0, 10},
        {0x203000, 0, 15},    {0x283000, 0, 16},    {0x287000, 0, 17},    {0x207000, 0, 18},
        {0x2003000, 0, 19},   {0x2007000, 0, 20},   {0x2203000, 0, 21},   {0x28f000, 0, 22},
        {0x2207000, 0, 23},   {0x2083000, 0, 24},   {0x2283000, 0, 25},   {0x8f000, 0, 26},
        {0x9f000, 0, 27},
    };
    for (const Row& row : rows)
        if (row.format == format) return skinned ? row.skinned : row.plain;
    return 0;
}

bool wsReadModelFile(const uint8_t* data, size_t size, wsModelFileData& out, std::string* error) {
    out = wsModelFileData();
    const wsByteReader r(data, size);
    if (!data || !r.has(0, kModelHeaderBytes)) return modelFail(error, "file shorter than its header");
    if (r.u32(0) != kModelMagic) return modelFail(error, "bad magic");
    if (r.u32(4) != kModelVersion) return modelFail(error, "unsupported version");
    out.index16 = (r.u8(8) & 1) != 0;
    const uint32_t materialCount = r.u32(12), parameterCount = r.u32(16), nodeCount = r.u32(20);
    const uint32_t meshCount = r.u32(24), skinCount = r.u32(28);
    if (materialCount == 0 || nodeCount == 0 || meshCount == 0) return modelFail(error, "no materials, nodes or meshes");
    uint64_t streamBytes = 0;
    for (int s = 0; s < 8; ++s) {
        out.streamWords[s] = r.u32(32 + size_t(s) * 4);
        streamBytes += uint64_t(out.streamWords[s]) * 4;
    }
    out.indexCount = r.u32(64);
    const uint32_t materialOffset = r.u32(68), parameterOffset = r.u32(72), nodeOffset = r.u32(76);
    const uint32_t skinOffset = r.u32(80), meshOffset = r.u32(84), listOffset = r.u32(88);
    const uint32_t vertexOffset = r.u32(92), indexOffset = r.u32(96);
    out.boundsSize = readVec(r, 100);
    out.boundsCentre = readVec(r, 112);
    out.halfExtent = r.f32(124);

    if (!r.has(materialOffset, materialCount, kModelMaterialBytes)) return modelFail(error, "materials outside the file");
    if (parameterCount && !r.has(parameterOffset, parameterCount, kModelParameterBytes))
        return modelFail(error, "material parameters outside the file");
    if (!r.has(nodeOffset, nodeCount, kModelNodeBytes)) return modelFail(error, "nodes outside the file");
    if (!r.has(meshOffset, meshCount, kModelMeshBytes)) return modelFail(error, "meshes outside the file");
    if (!r.has(vertexOffset, streamBytes)) return modelFail(error, "vertex data outside the file");
    const uint64_t indexBytes = uint64_t(out.indexCount) * (out.index16 ? 2 : 4);
    if (!r.has(indexOffset, indexBytes)) return modelFail(error, "index data outside the file");
    if (listOffset > size) return modelFail(error, "mesh lists outside the file");

    // Names are copied bounded and always terminated (43 characters at most).
    out.parameterRecords.resize(parameterCount);
    out.parameters.resize(parameterCount);
    for (uint32_t p = 0; p < parameterCount; ++p) {
        wsMaterialParameter::read(data + parameterOffset + size_t(p) * kModelParameterBytes, kModelParameterBytes,
                                  out.parameterRecords[p]);
        out.parameters[p] = out.parameterRecords[p].name;
    }

    out.materials.resize(materialCount);
    for (uint32_t m = 0; m < materialCount; ++m) {
        const size_t b = materialOffset + size_t(m) * kModelMaterialBytes;
        wsModelMaterial& mat = out.materials[m];
        if (!r.name(b, 64, mat.name)) return modelFail(error, "unterminated material name");
        for (size_t t = 0; t < 8; ++t)
            if (!r.name(b + 64 + t * 32, 32, mat.textures[t])) return modelFail(error, "unterminated texture name");
        for (size_t t = 0; t < 8; ++t) mat.samplerValues[t] = r.f32(b + 352 + t * 4);
        mat.kind = r.u32(b + 384);
        mat.priority = r.u8(b + 388);
        mat.cullMode = r.u32(b + 392);
        mat.addressing = r.u32(b + 396);
        mat.parameterCount = r.u32(b + 404);
        mat.firstParameter = r.u32(b + 408);
        if (mat.parameterCount && (uint64_t(mat.firstParameter) + mat.parameterCount > parameterCount))
            return modelFail(error, "material parameters out of range");
    }

    out.meshes.resize(meshCount);
    for (uint32_t i = 0; i < meshCount; ++i) {
        const size_t b = meshOffset + size_t(i) * kModelMeshBytes;
        wsModelMesh& mesh = out.meshes[i];
        mesh.word = r.u32(b);
        mesh.stride = r.u16(b + 4);
        mesh.stream = r.u16(b + 6);
        mesh.minVertex = r.u32(b + 8);
        mesh.vertexCount = r.u32(b + 12);
        mesh.firstIndex = r.u32(b + 16);
        mesh.indexCount = r.u32(b + 20);
        if (mesh.material() >= materialCount) return modelFail(error, "mesh material out of range");
        if (mesh.stream > 7) return modelFail(error, "mesh vertex stream above 7");
        if ((uint64_t(mesh.minVertex) + mesh.vertexCount) * mesh.stride > uint64_t(out.streamWords[mesh.stream]) * 4)
            return modelFail(error, "mesh vertices outside their stream");
        if (uint64_t(mesh.firstIndex) + mesh.indexCount > out.indexCount) return modelFail(error, "mesh indices out of range");
    }

    // Each node is made where it is filled, so its record is written once while
    // it is in cache. The mesh lists are 16-bit entries from listOffset to the
    // end of the file; a list must end inside them.
    out.nodes.reserve(nodeCount);
    // Whether every node's parent comes before it in the file (as writers lay
    // out a tree): then every parent chain strictly descends to a root.
    bool parentsComeFirst = true;
    const uint64_t listEntries = (uint64_t(size) - listOffset) / 2;
    const uint32_t longestList = meshCount * 4u + 16;
    for (uint32_t n = 0; n < nodeCount; ++n) {
        const size_t b = nodeOffset + size_t(n) * kModelNodeBytes;
        wsModelNode& node = out.nodes.emplace_back();
        // The name's terminator within its 32-byte field (the whole record is
        // inside the file: checked above).
        const size_t nameLength = nameFieldLength32(data + b);
        if (nameLength == 32) return modelFail(error, "unterminated node name");
        node.name.append(reinterpret_cast<const char*>(data + b), nameLength);  // the new record's name is empty
        readMatrixInto(r, b + 32, node.local);
        node.boundsMin = readVec(r, b + 80);
        node.boundsMax = readVec(r, b + 92);
        node.sphereCentre = readVec(r, b + 104);
        node.sphereRadius = r.f32(b + 116);
        node.meshListStart = r.u32(b + 120);
        node.parent = r.s32(b + 124);
        node.skin = r.s32(b + 140);
        node.flags = r.u8(b + 148);
        if (node.parent < -1 || node.parent >= int64_t(nodeCount)) return modelFail(error, "node parent out of range");
        parentsComeFirst = parentsComeFirst && node.parent < int32_t(n);
        if (node.skin < -1 || node.skin >= int64_t(skinCount)) return modelFail(error, "node skin out of range");
        // The node's mesh list: 16-bit mesh indices up to 0xFFFF.
        const uint8_t* list = data + listOffset;
        for (uint64_t i = node.meshListStart;; ++i) {
            if (i >= listEntries) return modelFail(error, "mesh list without its end marker");
            const uint16_t mesh = uint16_t(list[i * 2] | (list[i * 2 + 1] << 8));
            if (mesh == kMeshListEnd) break;
            if (mesh >= meshCount) return modelFail(error, "mesh list index out of range");
            if (node.meshes.size() >= longestList) return modelFail(error, "mesh list too long");
            node.meshes.push_back(mesh);
        }
    }
    // Parent chains must end at a root within the node count. Chains that only
    // step back in the file cannot cycle. Otherwise each walk stops at the
    // first node already known to reach a root, so every node is stepped over
    // once; a walk that comes back to a node it passed is a cycle.
    if (!parentsComeFirst) {
        std::vector<uint32_t> walk(nodeCount, 0);  // 0 unseen, n + 1 on walk n, UINT32_MAX reaches a root
        for (uint32_t n = 0; n < nodeCount; ++n) {
            int32_t p = int32_t(n);
            while (p >= 0 && walk[size_t(p)] != UINT32_MAX) {
                if (walk[size_t(p)] == n + 1) return modelFail(error, "node parents form a cycle");
                walk[size_t(p)] = n + 1;
                p = out.nodes[size_t(p)].parent;
            }
            for (p = int32_t(n); p >= 0 && walk[size_t(p)] == n + 1; p = out.nodes[size_t(p)].parent)
                walk[size_t(p)] = UINT32_MAX;
        }
    }

    if (skinCount) {
        if (!r.has(skinOffset, skinCount, 4)) return modelFail(error, "skin table outside the file");
        const uint64_t table = roundUp32(uint64_t(skinCount) * 4);
        out.skins.resize(skinCount);
        for (uint32_t s = 0; s < skinCount; ++s) {
            const uint64_t start = uint64_t(skinOffset) + table + r.u32(skinOffset + size_t(s) * 4);
            if (!r.has(start, 32)) return modelFail(error, "skin outside the file");
            const uint64_t bones = r.u32(size_t(start));
            const uint64_t nodesAt = start + 32;
            const uint64_t recordsAt = nodesAt + roundUp32(bones * 4);
            const uint64_t matricesAt = recordsAt + bones * 32;
            if (bones > size || !r.has(matricesAt, bones, 48)) return modelFail(error, "skin bones outside the file");
            wsModelSkin& skin = out.skins[s];
            skin.boneNodes.resize(size_t(bones));
            skin.inverseBind.resize(size_t(bones));
            for (uint64_t i = 0; i < bones; ++i) {
                const uint32_t node = r.u32(size_t(nodesAt + i * 4));
                if (node >= nodeCount) return modelFail(error, "skin bone node out of range");
                skin.boneNodes[size_t(i)] = int32_t(node);
                readMatrixInto(r, size_t(matricesAt + i * 48), skin.inverseBind[size_t(i)]);
            }
        }
    }

    size_t at = vertexOffset;
    for (int s = 0; s < 8; ++s) {
        const size_t bytes = size_t(out.streamWords[s]) * 4;
        out.streams[size_t(s)].assign(data + at, data + at + bytes);
        at += bytes;
    }
    out.indices.assign(data + indexOffset, data + indexOffset + size_t(indexBytes));
    return true;
}
