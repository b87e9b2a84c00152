// Model files are outside data: any bytes, raw or as damage applied to a
// well-formed file, must bind or fail cleanly; a bound model's node, mesh
// and skin queries must stay inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win/visual/resources/model.h"
#include "tools/bdaewriter.h"

namespace {

const std::vector<uint8_t>& wellFormed() {
    static const std::vector<uint8_t> bytes = [] {
        // The cube gains a child that uses skin 0 and lists mesh 0 twice, plus one skin binding
        // both nodes, so the damage can reach node, mesh, skin and parameter records.
        bdaeWriterFile f = bdaeCube("root", "t.dds");
        f.parameters = {"g_diffuseColor"};
        f.materials[0].parameterCount = 1;
        bdaeWriterNode child;
        child.name = "child";
        child.parent = 0;
        child.skin = 0;
        child.meshes = {0, 0};
        f.nodes.push_back(child);
        f.skins.push_back(bdaeWriterSkin{{0, 1}, {}});
        return writeBdaeFile(f);
    }();
    return bytes;
}

void exercise(const uint8_t* data, size_t size) {
    wsModel m;
    if (!m.bind(data, size)) return;
    m.finishLoad();
    const uint32_t nodes = m.nodeCount();
    for (uint32_t n = 0; n < nodes; ++n) {
        // Walks each parent chain; a chain longer than the node count means a cycle and aborts, as
        // does any parent index at or above that count.
        int32_t p = m.parentIndices()[n];
        for (uint32_t steps = 0; p >= 0; ++steps) {
            if (steps > nodes || p >= int32_t(nodes)) std::abort();
            p = m.parentIndices()[p];
        }
        for (uint16_t mesh : m.node(n).meshes) {
            if (mesh >= m.meshCount()) std::abort();
            (void)m.meshDeclaration(mesh);
        }
        elVec3 t, a, b;
        m.findNodeBounds(m.nodeRecords()[n].name, t, a, b);
    }
    // Skin indices up to 2 and bone indices one past each count probe queries outside the file,
    // and none may name a node at or above the node count.
    for (uint32_t s = 0; s < 3; ++s)
        for (uint32_t b = 0; b < m.getSkinBoneCount(s) + 1; ++b) {
            const int32_t node = m.getSkinBoneNode(s, b);
            if (node >= int32_t(nodes)) std::abort();
        }
    m.setMaterialValue("a:b_FB", 1);
    // Each material's parameters are a range of the file's records, with
    // terminated names.
    const std::vector<wsMaterialParameter>& records = m.file().parameterRecords;
    for (uint32_t i = 0; i < m.file().materials.size(); ++i) {
        const wsShaderMaterial* material = m.shaderMaterial(i);
        // Each material name must end in a zero byte in its last slot.
        if (!material || material->name[wsShaderMaterial::kNameBytes - 1] != 0) std::abort();
        if (material->parameterCount == 0) continue;
        if (material->parameters < records.data() ||
            material->parameters + material->parameterCount > records.data() + records.size())
            std::abort();
        for (uint32_t p = 0; p < material->parameterCount; ++p)
            if (std::strlen(material->parameters[p].name) >= wsMaterialParameter::kNameBytes) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    exercise(data, size);
    std::vector<uint8_t> bytes = wellFormed();
    // Each input triple is a little-endian 16-bit offset, taken modulo the file size, followed by
    // the byte to write there; a single leftover byte then scales the length, so 128 keeps half
    // the file and 0 empties it.
    for (size_t i = 0; i + 3 <= size; i += 3) {
        const size_t at = (size_t(data[i]) | size_t(data[i + 1]) << 8) % bytes.size();
        bytes[at] = data[i + 2];
    }
    if (size % 3 == 1) bytes.resize(size_t(data[size - 1]) * bytes.size() / 256);
    exercise(bytes.data(), bytes.size());
    return 0;
}
