/*
 * Builds the standing figure from boxes, each a copy of a cube's vertices stretched and moved into
 * place. addPart appends one node's boxes to the file's shared vertex stream and index list,
 * material by material. It adds one mesh for each material that has boxes, and sets the node's
 * bounds and sphere from the corners it placed. figureModel empties a cube file, gives it three
 * materials, fills the root node and then adds the tip node as its child.
 */
#include "tools/visualdata/figure.h"

#include <algorithm>
#include <cmath>

namespace {

struct box {
    float at[3];
    float half[3];
    uint32_t material;
};

// The boxes of one node as meshes of that node (one per material).
void addPart(bdaeWriterFile& f, bdaeWriterNode& node, const std::vector<box>& boxes) {
    const bdaeWriterFile cube = bdaeCube("box", "");
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (uint32_t material = 0; material < 3; ++material) {
        // Vertices are eight floats each: the position, then five values copied unchanged from the
        // cube.
        const uint32_t firstVertex = uint32_t(f.streams[0].size() / 8);
        const uint32_t firstIndex = uint32_t(f.indices.size());
        uint32_t count = 0;
        for (const box& b : boxes) {
            if (b.material != material) continue;
            const uint32_t base = uint32_t(f.streams[0].size() / 8);
            for (size_t i = 0; i < cube.streams[0].size(); i += 8) {
                const float* c = &cube.streams[0][i];
                float p[3];
                for (int k = 0; k < 3; ++k) {
                    // For example, a leg box centred at y 0.55 with half 0.45 puts a cube
                    // coordinate of 1 at 1.0 and -1 at 0.1.
                    p[k] = b.at[k] + c[k] * b.half[k];
                    lo[k] = std::min(lo[k], p[k]);
                    hi[k] = std::max(hi[k], p[k]);
                }
                f.streams[0].insert(f.streams[0].end(), {p[0], p[1], p[2], c[3], c[4], c[5], c[6], c[7]});
            }
            // Cube indices start at 0, so each box's indices are offset by its first vertex.
            for (uint32_t i : cube.indices) f.indices.push_back(base + i);
            count += uint32_t(cube.indices.size());
        }
        if (count == 0) continue;
        bdaeWriterMesh mesh = cube.meshes[0];
        // The low 12 bits of the cube mesh's word become the material number; the other bits are
        // kept.
        mesh.word = (mesh.word & ~0xFFFu) | material;
        mesh.minVertex = firstVertex;
        mesh.vertexCount = uint32_t(f.streams[0].size() / 8) - firstVertex;
        mesh.firstIndex = firstIndex;
        mesh.indexCount = count;
        f.meshes.push_back(mesh);
        node.meshes.push_back(uint16_t(f.meshes.size() - 1));
    }
    // The sphere is centred on the bounds, with half the diagonal as its radius.
    float r2 = 0;
    for (int k = 0; k < 3; ++k) {
        node.boundsMin[k] = lo[k];
        node.boundsMax[k] = hi[k];
        node.sphere[k] = (lo[k] + hi[k]) * 0.5f;
        r2 += (hi[k] - lo[k]) * (hi[k] - lo[k]) * 0.25f;
    }
    node.sphere[3] = std::sqrt(r2);
}

}  // namespace

bdaeWriterFile figureModel(const std::string& suit, const std::string& helmet, const std::string& dark) {
    bdaeWriterFile f = bdaeCube("root", suit + ".dds");
    f.index16 = false;
    f.streams[0].clear();
    f.indices.clear();
    f.meshes.clear();
    f.nodes[0].meshes.clear();
    // Materials 1 and 2 start as copies of material 0, which carries the suit texture.
    f.materials.resize(3, f.materials[0]);
    f.materials[0].name = "suit";
    f.materials[1].name = "helmet";
    f.materials[1].textures[0] = helmet + ".dds";
    f.materials[2].name = "visor";
    f.materials[2].textures[0] = dark + ".dds";
    // The legs and boots, from the ground (y = 0) to the waist (y = 1); the figure faces +z.
    bdaeWriterNode root = f.nodes[0];
    addPart(f, root, {{{0.12f, 0.55f, 0}, {0.09f, 0.45f, 0.1f}, 0},
                      {{-0.12f, 0.55f, 0}, {0.09f, 0.45f, 0.1f}, 0},
                      {{0.12f, 0.05f, 0.04f}, {0.1f, 0.05f, 0.15f}, 2},
                      {{-0.12f, 0.05f, 0.04f}, {0.1f, 0.05f, 0.15f}, 2}});
    f.nodes[0] = root;
    // The body from the waist up: chest, shoulders, arms with gloved hands, neck,
    // helmet and visor.
    bdaeWriterNode tip;
    tip.name = "tip";
    tip.parent = 0;
    tip.local[10] = 1;
    addPart(f, tip, {{{0, 0.3f, 0}, {0.23f, 0.3f, 0.13f}, 0},
                     {{0.32f, 0.33f, 0}, {0.07f, 0.27f, 0.08f}, 0},
                     {{-0.32f, 0.33f, 0}, {0.07f, 0.27f, 0.08f}, 0},
                     {{0.32f, 0.02f, 0}, {0.07f, 0.06f, 0.08f}, 1},
                     {{-0.32f, 0.02f, 0}, {0.07f, 0.06f, 0.08f}, 1},
                     {{0, 0.64f, 0}, {0.06f, 0.05f, 0.06f}, 0},
                     {{0, 0.83f, 0}, {0.15f, 0.15f, 0.16f}, 1},
                     {{0, 0.85f, 0.15f}, {0.11f, 0.05f, 0.02f}, 2}});
    f.nodes.push_back(tip);
    // These are set by hand. The tip's highest box reaches 0.98 above its node, which is one unit
    // up, so y runs from 0 to about 2. The shoulders reach x ±0.39, about 0.8 across.
    for (int k = 0; k < 3; ++k) {
        f.boundsCentre[k] = k == 1 ? 0.99f : 0.0f;
        f.boundsSize[k] = k == 1 ? 2.0f : 0.8f;
    }
    f.halfExtent = 1.1f;
    return f;
}
