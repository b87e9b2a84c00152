/*
 * Builds a model file in one byteWriter: 128 zeroed header bytes, then materials, parameters,
 * nodes, skins, meshes, mesh lists, vertex words and indices, recording each section's start in a
 * bdaeWriterLayout as it goes. The header is filled in last with putU32 and putF32, because the
 * offsets are known only once every section is written. The layout can be handed back for tests
 * that damage a section, and bdaeCube supplies a ready description of a textured cube.
 */
#include "tools/bdaewriter.h"

#include "tools/bytewriter.h"

std::vector<uint8_t> writeBdaeFile(const bdaeWriterFile& f, bdaeWriterLayout* layoutOut) {
    byteWriter w;
    w.zeros(128);
    bdaeWriterLayout l;
    l.materials = uint32_t(w.size());
    for (const bdaeWriterMaterial& m : f.materials) {
        w.name(m.name, 64);
        for (const std::string& t : m.textures) w.name(t, 32);
        w.zeros(32);
        for (float v : m.samplerValues) w.f32(v);
        w.u32(m.kind);
        w.u8(m.priority);
        w.zeros(3);
        w.u32(m.cullMode);
        w.u32(m.addressing);
        w.u32(0xFFFFFFFFu);
        w.u32(m.parameterCount);
        w.u32(m.firstParameter);
        w.zeros(12);
    }
    l.parameters = uint32_t(w.size());
    for (const bdaeWriterParameter& p : f.parameters) {
        w.name(p.name, 44);
        w.zeros(32);
        w.u32(uint32_t(p.type));
        for (float v : p.value) w.f32(v);
    }
    // Mesh lists, laid out per node in order.
    std::vector<uint16_t> lists;
    // listStart[i] is node i's first entry in lists, counted in 16-bit entries; nodes with meshes
    // {0, 1} and {} give lists 0, 1, 0xFFFF, 0xFFFF and starts 0 and 3.
    std::vector<uint32_t> listStart;
    for (const bdaeWriterNode& n : f.nodes) {
        listStart.push_back(uint32_t(lists.size()));
        lists.insert(lists.end(), n.meshes.begin(), n.meshes.end());
        lists.push_back(0xFFFF);
    }
    l.nodes = uint32_t(w.size());
    for (size_t i = 0; i < f.nodes.size(); ++i) {
        const bdaeWriterNode& n = f.nodes[i];
        w.name(n.name, 32);
        for (float v : n.local) w.f32(v);
        for (float v : n.boundsMin) w.f32(v);
        for (float v : n.boundsMax) w.f32(v);
        for (float v : n.sphere) w.f32(v);
        w.u32(listStart[i]);
        w.u32(uint32_t(n.parent));
        w.zeros(12);
        w.u32(uint32_t(n.skin));
        w.u32(0);
        w.u8(n.flags);
        w.zeros(3);
        w.u32(0xFFFFFFFFu);
    }
    w.padTo(32);
    l.skins = uint32_t(w.size());
    if (!f.skins.empty()) {
        // The offset table holds one word per skin, rounded up to 32 bytes: 3 skins need 12 bytes
        // padded to 32, and 9 skins need 36 padded to 64.
        const size_t table = (f.skins.size() * 4 + 31) & ~size_t(31);
        std::vector<std::vector<uint8_t>> bodies;
        for (const bdaeWriterSkin& s : f.skins) {
            byteWriter b;
            // A skin body is a 32-byte head with the bone count, then the bone node ids padded to
            // 32 bytes, 32 zero bytes per bone and 12 floats per bone; 3 bones give 32 + 12 + 20 +
            // 96 + 144 = 304 bytes.
            b.u32(uint32_t(s.boneNodes.size()));
            b.zeros(28);
            for (uint32_t node : s.boneNodes) b.u32(node);
            b.padTo(32);
            b.zeros(s.boneNodes.size() * 32);
            // Bones past the end of inverseBind get 1 at elements 0, 4 and 8 and 0 elsewhere, the
            // same pattern as a node's default local.
            for (size_t i = 0; i < s.boneNodes.size(); ++i)
                for (int k = 0; k < 12; ++k)
                    b.f32(i < s.inverseBind.size() ? s.inverseBind[i][size_t(k)] : (k % 4 == 0 && k < 12 ? 1.0f : 0.0f));
            bodies.push_back(b.bytes);
        }
        // Table entries count from the end of the table, so the first body is at 0 and each later
        // one follows the sizes of those before it.
        uint32_t offset = 0;
        for (const auto& b : bodies) {
            w.u32(offset);
            offset += uint32_t(b.size());
        }
        while (w.size() < l.skins + table) w.u8(0);
        for (const auto& b : bodies) w.bytes.insert(w.bytes.end(), b.begin(), b.end());
    }
    l.meshes = uint32_t(w.size());
    for (const bdaeWriterMesh& m : f.meshes) {
        w.u32(m.word);
        w.u16(m.stride);
        w.u16(m.stream);
        w.u32(m.minVertex);
        w.u32(m.vertexCount);
        w.u32(m.firstIndex);
        w.u32(m.indexCount);
        w.zeros(24);
    }
    l.lists = uint32_t(w.size());
    for (uint16_t v : lists) w.u16(v);
    // An odd number of 16-bit list entries would leave the vertex data 2 bytes past a word
    // boundary, so it is aligned to 4 first.
    w.padTo(4);
    l.vertices = uint32_t(w.size());
    // All eight streams go back to back; only the header's per-stream word counts separate them.
    for (const auto& s : f.streams)
        for (float v : s) w.f32(v);
    l.indices = uint32_t(w.size());
    for (uint32_t i : f.indices) {
        // Each index takes 2 bytes when index16, keeping its low 16 bits, or 4 bytes otherwise;
        // header byte 8 records which.
        if (f.index16) w.u16(uint16_t(i));
        else w.u32(i);
    }

    // Header layout: bytes 12 to 28 hold the five record counts, 32 to 60 each stream's float
    // count, 64 the index count, 68 to 96 the eight section offsets, and 100 to 124 the bounds and
    // half extent; bytes 9 to 11 stay zero.
    w.putU32(0, f.magic);
    w.putU32(4, f.version);
    w.bytes[8] = f.index16 ? 1 : 0;
    w.putU32(12, uint32_t(f.materials.size()));
    w.putU32(16, uint32_t(f.parameters.size()));
    w.putU32(20, uint32_t(f.nodes.size()));
    w.putU32(24, uint32_t(f.meshes.size()));
    w.putU32(28, uint32_t(f.skins.size()));
    for (int s = 0; s < 8; ++s) w.putU32(32 + size_t(s) * 4, uint32_t(f.streams[size_t(s)].size()));
    w.putU32(64, uint32_t(f.indices.size()));
    w.putU32(68, l.materials);
    w.putU32(72, l.parameters);
    w.putU32(76, l.nodes);
    w.putU32(80, l.skins);
    w.putU32(84, l.meshes);
    w.putU32(88, l.lists);
    w.putU32(92, l.vertices);
    w.putU32(96, l.indices);
    for (int i = 0; i < 3; ++i) {
        w.putF32(100 + size_t(i) * 4, f.boundsSize[i]);
        w.putF32(112 + size_t(i) * 4, f.boundsCentre[i]);
    }
    w.putF32(124, f.halfExtent);
    if (layoutOut) *layoutOut = l;
    return w.bytes;
}

// Corners sit at plus or minus 1 on each axis, so the cube is 2 wide, as the default bounds say;
// each vertex is 8 floats, 32 bytes, the mesh's default stride.
bdaeWriterFile bdaeCube(const std::string& nodeName, const std::string& texture) {
    bdaeWriterFile f;
    bdaeWriterMaterial m;
    m.name = "cube";
    m.textures[0] = texture;
    f.materials.push_back(m);
    bdaeWriterNode n;
    n.name = nodeName;
    n.meshes = {0};
    f.nodes.push_back(n);
    // Six faces, four corners each: position, normal, uv.
    const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face) {
        const float* nrm = axes[face];
        // The corners run over the two other axes, ordered so that every
        // face is wound alike about its outward normal (as the ground quad).
        const int axis = nrm[0] != 0 ? 0 : nrm[1] != 0 ? 1 : 2;
        const bool negative = nrm[axis] < 0;
        // For +x the axis is 0, a is y and b is z; for -x, a and b swap, which keeps the corner
        // order wound the same way about the outward normal.
        const int a = negative ? (axis + 2) % 3 : (axis + 1) % 3, b = negative ? (axis + 1) % 3 : (axis + 2) % 3;
        for (int corner = 0; corner < 4; ++corner) {
            float p[3] = {nrm[0], nrm[1], nrm[2]};
            p[a] = (corner & 1) ? 1.0f : -1.0f;
            p[b] = (corner & 2) ? 1.0f : -1.0f;
            f.streams[0].insert(f.streams[0].end(), {p[0], p[1], p[2], nrm[0], nrm[1], nrm[2], float(corner & 1),
                                                     float((corner >> 1) & 1)});
        }
        const uint32_t base = uint32_t(face * 4);
        // The face's two triangles share the edge from corner 1 to corner 2; face 2 has base 8 and
        // gives 8, 9, 10 and 10, 9, 11.
        f.indices.insert(f.indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
    }
    bdaeWriterMesh mesh;
    mesh.vertexCount = 24;
    mesh.indexCount = 36;
    f.meshes.push_back(mesh);
    return f;
}
