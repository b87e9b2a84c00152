/*
 * Builds, once at construction, one prepared draw item for each material record used by the mesh
 * parts of the listed 3D visuals' models, and hands those items out again each frame. Models that
 * fail to load are skipped, and a model listed more than once keeps its parts but shares material
 * groups with its first listing. Parts are stable-sorted by that shared material key, and each
 * group's first part gives its item's texture, shader kind, pass and blend order.
 */
#include "platform/win/visual/contexts/combinedcontext.h"

#include <algorithm>
#include <vector>

#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/contexts/drawitemkey.h"

wsVisual3dContextCombined::wsVisual3dContextCombined(elVisual3d* combined, const vectorfast<elSSP<elVisual>>& visuals)
    : wsVisual3dContext(combined ? combined->model : elModelResource("_combined"), combined, false, false, false) {
    // A model listed twice is the same model: its parts share material records.
    std::vector<uint32_t> firstIndex;
    for (const elSSP<elVisual>& entry : visuals) {
        if (!entry || entry->kind != kVisualKind3d) continue;
        const elVisual3d& v = static_cast<const elVisual3d&>(*entry);
        // The handle stays in modelHandles, which keeps the model acquired while parts point into
        // its file data.
        wsModelHandle handle = elResourceRegistry<wsModel>::instance().acquire(v.model, false);
        if (!handle.isLoaded()) continue;
        wsModel* model = handle.get();
        // A new model is its own first listing: first is set to the index it is about to take. A
        // repeat takes the index of its first listing instead.
        uint32_t first = models.size();
        for (uint32_t i = 0; i < models.size(); ++i)
            if (models[i] == model) {
                first = firstIndex[i];
                break;
            }
        const uint32_t index = models.size();
        modelHandles.push_back(handle);
        models.push_back(model);
        firstIndex.push_back(first);
        const wsModelFileData& file = model->file();
        for (uint32_t n = 0; n < model->nodeCount(); ++n)
            for (uint16_t mesh : model->node(n).meshes) {
                // Meshes or materials whose index is out of range are left out.
                if (mesh >= file.meshes.size()) continue;
                const uint32_t m = file.meshes[mesh].material();
                if (m >= file.materials.size()) continue;
                parts.push_back(Part{index, &file.materials[m], mesh, n});
            }
    }
    // Parts of one material record next to each other, in their order.
    auto materialKey = [&](const Part& p) {
        const wsModel* model = models[p.model];
        return std::make_pair(firstIndex[p.model], uint32_t(p.material - model->file().materials.data()));
    };
    // Stable, so parts with equal keys keep their model, node and mesh order. With keys
    // (1,0),(0,2),(0,2), the parts sort to (0,2),(0,2),(1,0).
    std::stable_sort(parts.begin(), parts.end(),
                     [&](const Part& a, const Part& b) { return materialKey(a) < materialKey(b); });

    using namespace wsDrawItemKey;
    const wsContextShaderHooks& hooks = wsContextShaderHooks::installed();
    for (uint32_t i = 0; i < parts.size(); ++i) {
        // Only the first part of each key makes an item. In the sorted example above, items come
        // from i = 0 and i = 2.
        if (i > 0 && materialKey(parts[i]) == materialKey(parts[i - 1])) continue;
        const Part& p = parts[i];
        const wsModel& model = *models[p.model];
        const wsModelMesh& mesh = model.file().meshes[p.mesh];
        const wsTexture* texture = model.materialTexture(mesh.material(), 0);
        const uint32_t shaderKind = model.meshShader(p.mesh) & 0xFF;
        const bool blended = (mesh.word & 0x80000000u) || (texture && texture->blend);
        wsDrawItem item;
        // Example: i = 20, texture slot 3, shader kind 5 gives 0x14 | 0x300 | 0x50000 = 0x50314. A
        // blended item also gets (20 & 15) << 24, which gives 0x04050314.
        item.word[0] = (i & 0xFF) | (texture ? (uint32_t(texture->slot) & 0xFF) << 8 : 0) | shaderKind << 16;
        // With no sortByte hook installed, this byte is 0.
        item.word[1] = uint32_t(hooks.sortByte ? hooks.sortByte(shaderKind) : 0) << 14;
        if (blended) {
            item.word[0] |= (i & 15) << 24;
            // The material's priority orders blended items relative to each other.
            item.word[1] |= wsDrawItem::blended | uint32_t(p.material->priority) << 4;
        } else if (texture && texture->alphaTest) {
            item.word[1] |= uint32_t(bit(alphaTestPass) >> 32);
        } else {
            item.word[1] |= uint32_t(bit(opaquePass) >> 32);
        }
        item.setDepth(0.0f);
        item.word[4] = 0;
        item.word[5] = 0;
        // Items are numbered by group, 0, 1, 2, and so on, while the low bits of word 0 hold the
        // sorted part index.
        item.word[6] = groupCount++;
        prepared.push_back(item);
    }
}

// Parts and models point into models that modelHandles keep acquired, so the handles are cleared
// last.
wsVisual3dContextCombined::~wsVisual3dContextCombined() {
    prepared.clear();
    parts.clear();
    models.clear();
    modelHandles.clear();
}

bool wsVisual3dContextCombined::syncFrame(uint32_t frame, elViewport&, wsRenderView&, vectorfast<wsDrawItem>& items) {
    refreshShaderCopy(frame & 1, false);
    for (const wsDrawItem& item : prepared) items.push_back(item);
    // Every frame gets the same items at depth 0; there is nothing to draw only when no group was
    // made.
    return !prepared.empty();
}
