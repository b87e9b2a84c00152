// Rendering contexts of visuals: made by kind, replaced when the visual now
// shows something else (another model, texture, system, decal or flare),
// and attached to the visual as its counted context.

#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcustom.h"
#include "engine/visual/visualgroup.h"
#include "engine/visual/visualkinds.h"
#include "platform/win/graphics/graphicsdevice.h"

namespace {

uintptr_t tokenKey(int32_t index) { return wsVisualContext::tokenKey(index); }

bool differs(const wsVisualContext* context, uintptr_t key0, uintptr_t key1 = 0) {
    return !context || context->sourceKey[0] != key0 || context->sourceKey[1] != key1;
}

// Attaches a new context made for (key0, key1); null leaves the old one.
wsVisualContext* attach(elVisual& visual, wsVisualContext* made, uintptr_t key0, uintptr_t key1 = 0) {
    if (!made) return static_cast<wsVisualContext*>(visual.context.get());
    made->sourceKey[0] = key0;
    made->sourceKey[1] = key1;
    visual.setContext(made);
    return made;
}

}  // namespace

void wsGraphicsDevice::createVisualContext(elVisual* visual, int32_t player) {
    GroupPath path;
    createVisualContextAt(visual, player, path);
}

void wsGraphicsDevice::createVisualContextAt(elVisual* visual, int32_t player, GroupPath& path) {
    if (!visual) return;
    wsVisualContext* current = static_cast<wsVisualContext*>(visual->context.get());
    switch (visual->kind) {
    case kVisualKind3d: {
        elVisual3d& v = static_cast<elVisual3d&>(*visual);
        const uintptr_t key = tokenKey(v.model.index());
        if (differs(current, key) && m_makers.make3d)
            current = attach(v, m_makers.make3d(v, v.model, 0, 0, 0), key);
        if (!current || !m_makers.make3d) break;
        // Within one recording pass the visual is not changed between its
        // views: the first view's look for the extra meshes serves them all.
        if (path.recordPass != 0 && current->extrasCheckedInPass == path.recordPass) break;
        current->extrasCheckedInPass = path.recordPass;
        // Only a context made for the visual's model lets later views skip
        // this call (a maker that failed is asked again at the next view).
        current->checkedVisual = differs(current, key) ? nullptr : &v;
        current->checkedViewMask = v.viewMask;
        // The model's extra meshes, each once, with its own flag set.
        static const uint8_t flagSets[3][3] = {{1, 0, 0}, {0, 1, 0}, {1, 0, 1}};
        for (uint32_t i = 0; i < 3; ++i) {
            elModelResource mesh;
            bool on = false;
            if (current->subContexts[i] || !current->extraMesh(i, mesh, on)) continue;
            if (i == 2 && !on) continue;
            wsVisualContext* sub = m_makers.make3d(v, mesh, flagSets[i][0], flagSets[i][1], flagSets[i][2]);
            if (!sub) continue;
            current->subContexts[i] = sub;
            if (i == 1) sub->mainContext = current;
        }
        break;
    }
    case kVisualKind2d: {
        elVisual2d& v = static_cast<elVisual2d&>(*visual);
        const uintptr_t set = tokenKey(v.textureSet.index()), texture = tokenKey(v.texture.index());
        if (differs(current, set, texture) && m_makers.make2d) attach(v, m_makers.make2d(v), set, texture);
        break;
    }
    case kVisualKindParticle:
    case kVisualKindCustom: {
        elVisualCustomBase& v = static_cast<elVisualCustomBase&>(*visual);
        if (visual->kind == kVisualKindParticle) {
            const uintptr_t system = reinterpret_cast<uintptr_t>(static_cast<elVisualParticle&>(v).particleSystem.get());
            if (differs(current, system) && m_makers.makeParticle)
                current = attach(v, m_makers.makeParticle(v), system);
        } else if (!current && m_makers.makeCustom) {
            current = attach(v, m_makers.makeCustom(v), 0);
        }
        // The extra model that casts the visual's shadow.
        if (current && v.model.isValid() && !current->subContexts[0] && m_makers.make3d)
            current->subContexts[0] = m_makers.make3d(v, v.model, 0, 0, 0);
        break;
    }
    case kVisualKindDecal: {
        elVisualDecal& v = static_cast<elVisualDecal&>(*visual);
        const uintptr_t key = tokenKey(v.contextName.index());
        if (differs(current, key) && m_makers.makeDecal) attach(v, m_makers.makeDecal(v), key);
        break;
    }
    case kVisualKindGlow: {
        elVisualGlow& v = static_cast<elVisualGlow&>(*visual);
        const uintptr_t key = tokenKey(v.names[0].index());
        if (differs(current, key) && m_makers.makeFlare) attach(v, m_makers.makeFlare(v), key);
        break;
    }
    case kVisualKindGroup: {
        if (!path.enter(visual)) break;
        for (const elSSP<elVisual>& child : static_cast<elVisualGroup*>(visual)->children)
            createVisualContextAt(child.get(), player, path);
        path.leave();
        break;
    }
    case kVisualKindLight:
        if (!current && m_makers.makeLight) attach(*visual, m_makers.makeLight(*visual), 0);
        break;
    default:
        break;
    }
}

elSSP<elVisual> wsGraphicsDevice::createCombinedVisual(const vectorfast<elSSP<elVisual>>& visuals) {
    if (visuals.empty()) return elSSP<elVisual>();
    elVisual3d* combined = new elVisual3d();
    combined->model = elModelResource("_combined");
    elSSP<elVisual> result(combined);
    combined->markDirty();
    if (m_makers.makeCombined)
        if (wsVisualContext* context = m_makers.makeCombined(*combined, visuals)) combined->setContext(context);
    return result;
}

void wsGraphicsDevice::dropContexts(const vectorfast<elSSP<elVisual>>& list) {
    for (const elSSP<elVisual>& entry : list) {
        if (!entry) continue;
        entry->context.reset();
        entry->markDirty();
    }
}
