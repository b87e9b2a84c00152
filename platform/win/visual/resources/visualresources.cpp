/*
 * Gives the engine one interface to the model, visibility-set, texture-set and animation
 * registries. Most queries acquire a handle, check that the resource is loaded, and read from it.
 * Releases go through dropEntry, which frees an entry only when nothing else holds it. A model
 * token names both a model and a visibility set kept in a separate registry. Releasing a model
 * therefore also drops the set's object models and the set itself. Handles to visibility sets are
 * scoped in inner blocks, so they are gone before the entries they point to are dropped or other
 * resources are acquired.
 */
#include "platform/win/visual/resources/visualresources.h"

#include <cstdio>

#include "engine/core/files/resourceregistry.h"
#include "engine/core/names/token.h"
#include "engine/core/scripts/script.h"
#include "engine/graphics/posetarget.h"
#include "engine/physics/files/physfile.h"
#include "platform/win/visual/resources/animation.h"
#include "platform/win/visual/resources/model.h"
#include "platform/win/visual/resources/pvs.h"

namespace {

template <class R>
void dropEntry(const typename R::token_type& token) {
    // A registry that was never created is not created just to drop an entry.
    if (!elResourceRegistry<R>::exists()) return;
    // The entry is freed only if unused, so callers still holding handles keep it alive.
    if (auto* e = elResourceRegistry<R>::instance().find(token)) elResourceRegistry<R>::instance().dropIfUnused(*e);
}

// A loaded visibility set of that name, looked up only.
wsPVSHandle loadedSet(const elModelResource& token) {
    auto& sets = elResourceRegistry<wsPVS>::instance();
    // Looking up before acquiring means an absent or still-loading set is never started or waited
    // for here.
    auto* e = sets.find(token);
    if (!e || !e->resource || !e->resource->isLoaded()) return wsPVSHandle();
    return sets.acquire(token, false);
}

}  // namespace

wsVisualResources& wsVisualResources::instance() {
    // The object is created on first use and never deleted, so it stays reachable during static
    // destruction.
    static wsVisualResources* resources = new wsVisualResources();
    return *resources;
}

bool wsVisualResources::visibilitySetModels(const elModelResource& set, vectorfast<elModelResource>& models) {
    wsPVSHandle handle = loadedSet(set);
    if (!handle) return false;
    // The models are appended after whatever the caller's vector already holds.
    for (uint32_t i = 0; i < handle->objectCount(); ++i) models.push_back(handle->objectModel(i));
    return true;
}

void wsVisualResources::acquireModel(const elModelResource& model, bool async) {
    elResourceRegistry<wsModel>::instance().acquire(model, async);
}

bool wsVisualResources::isModelLoaded(const elModelResource& model) {
    auto& models = elResourceRegistry<wsModel>::instance();
    // An unknown model returns false without being acquired, so asking never starts a load.
    if (!models.find(model)) return false;
    return models.acquire(model, true).isLoaded();
}

void wsVisualResources::releaseModel(const elModelResource& model) {
    {
        // The block ends the set handle before dropEntry<wsPVS> runs. Otherwise the set would
        // still count as in use and would not be dropped.
        wsPVSHandle set = loadedSet(model);
        if (set)
            for (uint32_t i = 0; i < set->objectCount(); ++i) dropEntry<wsModel>(set->objectModel(i));
    }
    dropEntry<wsModel>(model);
    dropEntry<wsPVS>(model);
}

void wsVisualResources::releaseUnusedModels(bool textureSetsToo) {
    // Models are released before visibility sets.
    elResourceRegistry<wsModel>::instance().releaseUnused();
    elResourceRegistry<wsPVS>::instance().releaseUnused();
    if (textureSetsToo) elResourceRegistry<wsTextureSet>::instance().releaseUnused();
}

bool wsVisualResources::getModelBounds(const elModelResource& token, elVec3& first, elVec3& second, bool loadNow) {
    // Without loadNow the model is acquired asynchronously, so the first call may return false
    // while it loads.
    wsModelHandle model = elResourceRegistry<wsModel>::instance().acquire(token, !loadNow);
    if (!model.isLoaded()) return false;
    // A model with no meshes returns true but leaves both outputs unchanged.
    if (model->meshCount() == 0) return true;  // no mesh header: nothing to give
    first = model->file().boundsSize;
    second = model->file().boundsCentre;
    return true;
}

bool wsVisualResources::getModelNodeInfo(const elModelResource& token, const char* nodeName, elMatrix43& transform,
                                         elVec3& pointA, elVec3& pointB, bool loadNow) {
    wsModelHandle model = elResourceRegistry<wsModel>::instance().acquire(token, !loadNow);
    if (!model.isLoaded()) return false;
    const int32_t i = model->findNode(nodeName);
    if (i < 0) return false;
    elVec3 translation;
    // The node must exist and have bounds. The translation found here is not used, and the
    // transform comes from the node's local matrix.
    if (!model->findNodeBounds(nodeName, translation, pointA, pointB)) return false;
    transform = model->node(uint32_t(i)).local;
    return true;
}

float wsVisualResources::getModelAnimationLength(const elModelResource& token) {
    wsModelHandle model = elResourceRegistry<wsModel>::instance().acquire(token, false);
    // The result is 0 when the model is not loaded or has no animation. The model is acquired
    // synchronously.
    if (!model.isLoaded() || !model->animation()) return 0.0f;
    return model->animation()->lengthSeconds();
}

void wsVisualResources::appendModelNodes(const elModelResource& token, int32_t setIndex,
                                         vectorfast<elModelNodeEntry>& out) {
    wsModelHandle model = elResourceRegistry<wsModel>::instance().acquire(token, false);
    if (!model.isLoaded()) return;
    for (uint32_t i = 0; i < model->nodeCount(); ++i) {
        const wsModelNode& node = model->node(i);
        elModelNodeEntry entry;
        entry.transform = node.local;
        entry.setIndex = setIndex;
        entry.nodeIndex = entry.nodeIndex2 = int32_t(i);
        // The entry points at the model's own node record, so it refers into the model's storage.
        entry.node = &node;
        entry.flags = node.flags;
        entry.name = node.name.c_str();
        entry.parent = node.parent;
        out.push_back(entry);
    }
}

bool wsVisualResources::setVisibilitySetNodeFlag(const elModelResource& token, uint32_t index, uint32_t bit,
                                                 bool on) {
    elModelResource modelName;
    {
        // The block ends the set handle before the object's model is acquired. Only the model
        // token is carried out of it.
        wsPVSHandle set = loadedSet(token);
        if (!set || index >= set->objectCount()) return false;
        modelName = set->objectModel(index);
    }
    wsModelHandle model = elResourceRegistry<wsModel>::instance().acquire(modelName, false);
    return model.isLoaded() && model->setNodeBit(bit, on);
}

void wsVisualResources::setMaterialMipBias(const char* cutName, float bias) {
    auto& models = elResourceRegistry<wsModel>::instance();
    for (uint32_t i = 0; i < models.entryCount(); ++i) {
        const auto& e = models.entryAt(i);
        // The value goes only to models loaded at the time of the call.
        if (e.resource && e.resource->isLoaded()) e.resource->setMaterialValue(cutName, bias);
    }
}

void wsVisualResources::acquireTextureSet(const elTextureResource& path, bool async) {
    elResourceRegistry<wsTextureSet>::instance().acquire(path, async);
}

void wsVisualResources::releaseTextureSet(const elTextureResource& path) { dropEntry<wsTextureSet>(path); }

void wsVisualResources::keepTextureSet(const elTextureResource& path) {
    wsTextureSetHandle set = elResourceRegistry<wsTextureSet>::instance().acquire(path, false);
    // Holding a handle in m_kept keeps the set through drops and releaseUnused until
    // releaseKeptTextureSets. Only loaded sets are kept, and each call adds another handle.
    if (set.isLoaded()) m_kept.push_back(set);
}

void wsVisualResources::releaseKeptTextureSets() { m_kept.clear(); }

bool wsVisualResources::findTexture(const elTextureResource& path, const char* name, float& first, float& second) {
    wsTextureSetHandle set = elResourceRegistry<wsTextureSet>::instance().acquire(path, false);
    if (!set.isLoaded() || set->textureCount() == 0) return false;
    // An empty name selects the first texture. Either path counts one use of the texture, and name
    // must not be null.
    wsTexture* texture = name[0] ? set->findTexture(name) : set->getTexture(0);
    if (!texture) return false;
    first = texture->width;
    second = texture->height;
    return true;
}

void wsVisualResources::acquireAnimation(const elAnimationResource& animation, bool async) {
    elResourceRegistry<wsAnimation>::instance().acquire(animation, async);
}

void wsVisualResources::releaseAnimation(const elAnimationResource& animation) { dropEntry<wsAnimation>(animation); }

int32_t wsVisualResources::releaseUnusedAnimations() {
    auto& animations = elResourceRegistry<wsAnimation>::instance();
    auto held = [&animations] {
        int32_t n = 0;
        for (uint32_t i = 0; i < animations.entryCount(); ++i) n += animations.entryAt(i).resource ? 1 : 0;
        return n;
    };
    // The return value is how many entries lost their resource. For example, 10 held before and 7
    // after gives 3.
    const int32_t before = held();
    animations.releaseUnused();
    return before - held();
}

bool wsVisualResources::animationInfo(const elAnimationResource& token, float& seconds, vectorfast<elName>* trackNames,
                                      bool loadNow) {
    wsAnimationHandle animation = elResourceRegistry<wsAnimation>::instance().acquire(token, !loadNow);
    if (!animation.isLoaded()) return false;
    seconds = animation->lengthSeconds();
    if (trackNames) {
        // The caller's list is cleared and refilled with the channel names in channel order.
        trackNames->clear();
        for (uint32_t i = 0; i < animation->channelCount(); ++i) trackNames->push_back(elName(animation->channelName(i)));
    }
    return true;
}

bool wsVisualResources::sampleAnimation(const elAnimationResource& token, elPoseTarget* target, float seconds,
                                        float loop, float) {
    wsAnimationHandle animation = elResourceRegistry<wsAnimation>::instance().acquire(token, false);
    if (!animation.isLoaded() || !target) return false;
    for (uint32_t i = 0; i < target->nodes.size(); ++i) {
        elPoseNode& node = target->nodes[i];
        // A node with a non-empty track name is matched to a channel by name. Otherwise its own
        // index is used as the channel. A non-zero loop value makes sampling loop.
        const int32_t channel = node.track && node.track[0] ? animation->findChannel(node.track) : node.index;
        node.sampled = animation->sampleNode(channel, seconds, loop != 0.0f, nullptr, node.transform);
    }
    return true;
}

void wsVisualResources::traceRoom() {
    std::fprintf(stderr,
                 "pelmar: room models %u visibility %u texturesets %u animations %u scripts %u physfiles %u "
                 "texturenames %u modelnames %u animationnames %u physnames %u\n",
                 elResourceRegistry<wsModel>::instance().capacity(), elResourceRegistry<wsPVS>::instance().capacity(),
                 elResourceRegistry<wsTextureSet>::instance().capacity(),
                 elResourceRegistry<wsAnimation>::instance().capacity(), elScriptRegistry::instance().capacity(),
                 elResourceRegistry<elPhysFile>::instance().capacity(), elTextureResource::table().sparseCapacity(),
                 elModelResource::table().sparseCapacity(), elAnimationResource::table().sparseCapacity(),
                 elPhysName::table().sparseCapacity());
}

void wsVisualResources::reserveRegistries() {
    // Each registry is reserved to a fixed capacity, with fewer slots for animations than for the
    // other three.
    elResourceRegistry<wsPVS>::instance().reserve(1024);
    elResourceRegistry<wsModel>::instance().reserve(1024);
    elResourceRegistry<wsTextureSet>::instance().reserve(1024);
    elResourceRegistry<wsAnimation>::instance().reserve(384);
}
