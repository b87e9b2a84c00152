#include "platform/win/main/modelshaders.h"

#include "engine/core/files/filemanager.h"
#include "engine/core/singleton.h"
#include "engine/visual/visual3d.h"
#include "platform/host/gpu/gpumatrix.h"
#include "platform/win/effects/postfxmanager.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/carrecord.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shaderbasic3d.h"
#include "platform/win/graphics/shaders/shadercar.h"
#include "platform/win/graphics/shaders/shadermanager.h"
#include "platform/win/graphics/shaders/shaderworld.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"
#include "platform/win/visual/contexts/visual3dcontext.h"
#include "platform/win/visual/resources/model.h"
#include "platform/win/visual/resources/textureset.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

wsShaderManager* manager() {
    wsRenderDevice* rd = wsRenderDevice::instance;
    return rd ? rd->shaderManager : nullptr;
}

wsShader* mainShader(uint32_t kind) {
    wsShaderManager* m = manager();
    return m ? m->tableShader(wsShaderManager::tableMain, int32_t(kind)) : nullptr;
}

// The shader of the item being drawn (render thread only).
wsShader* current = nullptr;

// A sprite that fades what lies behind it: the whole of the view it is drawn
// in, as far as it is drawn so far, goes toward black (negative level) or
// white (positive) before the sprite itself. The viewport and the states the
// sprite was set up with are put back afterwards.
void fadeBackdrop(wsRenderView& view, float level) {
    wsRenderDevice* rd = wsRenderDevice::instance;
    wsPostFxManager* fx = wsPostFxManager::instance;
    if (!rd || !rd->device || !fx) return;
    const hostgpu::Viewport area = rd->device->getViewport();
    const uint32_t kept[] = {hostgpu::RS_LIGHTING,         hostgpu::RS_CULLMODE,         hostgpu::RS_ZFUNC,
                             hostgpu::RS_ZWRITEENABLE,     hostgpu::RS_ALPHABLENDENABLE, hostgpu::RS_ALPHATESTENABLE,
                             hostgpu::RS_STENCILENABLE,    hostgpu::RS_SRCBLEND,         hostgpu::RS_DESTBLEND};
    uint32_t values[sizeof kept / sizeof kept[0]];
    for (size_t i = 0; i < sizeof kept / sizeof kept[0]; ++i) values[i] = rd->renderStateCache[kept[i]];
    // The fade is drawn in back-buffer pixels: the view's area is where the
    // viewport puts it.
    const float left = view.left, top = view.top, width = view.width, height = view.height;
    view.left = float(area.x);
    view.top = float(area.y);
    view.width = float(area.width);
    view.height = float(area.height);
    fx->drawScreenFade(view, level);
    view.left = left;
    view.top = top;
    view.width = width;
    view.height = height;
    rd->device->setViewport(area);
    for (size_t i = 0; i < sizeof kept / sizeof kept[0]; ++i) rd->setRenderState(kept[i], values[i]);
}

hostgpu::Matrix toMatrix(const elMatrix43& w) {
    hostgpu::Matrix m = hostgpu::Matrix::identity();
    for (int r = 0; r < 4; ++r) {
        m.m[r][0] = w.row[r].x;
        m.m[r][1] = w.row[r].y;
        m.m[r][2] = w.row[r].z;
    }
    return m;
}

// The model resource asks the shader manager for each mesh material's kind;
// the chosen shader's classification gives the material its draw class.
uint32_t chooseModelMaterialShader(uint32_t vertexFlags, wsModelMaterial& source) {
    wsShaderManager* m = manager();
    if (!m) return 0;
    wsShaderMaterial scratch;
    if (!source.shaderMaterial) {
        scratch.setName(source.name.c_str(), source.name.size());
        scratch.type = source.kind;
        for (size_t slot = 0; slot < 8; ++slot) scratch.hasTexture[slot] = !source.textures[slot].empty();
    }
    wsShaderMaterial& material = source.shaderMaterial ? *source.shaderMaterial : scratch;
    const uint32_t kind = chooseMaterialShader(vertexFlags, *m, material);
    source.drawClass = material.drawClass;
    return kind;
}

// A model's material meets the shaders of its kind in the main table and
// table 3 once (render thread, when the model's buffers are made): each binds
// the constant handles of the parameters it knows.
void bindModelMaterial(uint32_t kind, const wsModelMaterial& source) {
    wsShaderManager* m = manager();
    if (!m || !source.shaderMaterial) return;
    for (int32_t table : {int32_t(wsShaderManager::tableMain), 3})
        if (wsShader* shader = m->tableShader(table, int32_t(kind))) shader->bindMaterialParameters(*source.shaderMaterial);
}

// The override record of a drawn 3D context, read from the copy of the
// half being drawn (render thread only): one record per context, so a
// context's record keeps its address from draw to draw.
struct DrawnOverrides {
    wsShaderOverrides record;
    // The context's two copies when the record was made: a new context at a
    // freed one's address has other copies and starts a fresh record.
    const elVisualShader* copies[2] = {nullptr, nullptr};
};

std::unordered_map<const wsVisualContext*, std::unique_ptr<DrawnOverrides>>& overrideRecords() {
    static std::unordered_map<const wsVisualContext*, std::unique_ptr<DrawnOverrides>>* records =
        new std::unordered_map<const wsVisualContext*, std::unique_ptr<DrawnOverrides>>();
    return *records;
}

// Contexts destroyed since the render thread last looked: their drawn
// records are erased there, as only the render thread touches that map.
std::mutex& deadContextsLock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}
std::vector<const wsVisualContext*>& deadContexts() {
    static std::vector<const wsVisualContext*>* list = new std::vector<const wsVisualContext*>();
    return *list;
}

void contextDestroyed(wsVisualContext& context, const elVisual* visual) {
    wsCarRecords::instance().contextGone(visual);
    std::lock_guard<std::mutex> hold(deadContextsLock());
    deadContexts().push_back(&context);
}

// Render thread: forgets the drawn records of destroyed contexts.
void eraseDeadRecords() {
    std::vector<const wsVisualContext*> dead;
    {
        std::lock_guard<std::mutex> hold(deadContextsLock());
        if (deadContexts().empty()) return;
        dead.swap(deadContexts());
    }
    for (const wsVisualContext* context : dead) overrideRecords().erase(context);
}

wsShaderOverrides* drawnOverrides(wsVisualContext* context) {
    eraseDeadRecords();
    wsVisual3dContext* c = dynamic_cast<wsVisual3dContext*>(context);
    const elVisualShader* copy = c ? c->shaderCopy(c->drawnHalf) : nullptr;
    if (!copy) return nullptr;
    std::unique_ptr<DrawnOverrides>& d = overrideRecords()[context];
    const bool fresh = !d || d->copies[0] != c->shaderCopy(0) || d->copies[1] != c->shaderCopy(1);
    if (fresh) {
        d = std::make_unique<DrawnOverrides>();
        d->copies[0] = c->shaderCopy(0);
        d->copies[1] = c->shaderCopy(1);
    }
    wsShaderOverrides* r = &d->record;
    // The visible-pixel count is the last finished query's: it lives in the
    // record from draw to draw. Read from the copy, it would fall back to the
    // other half's older word on the draws between two results (the query
    // begins on one draw and is read on a later one).
    const uint32_t lastCount = r->occlusionPixels;
    wsReadShaderOverrides(*copy, *r);
    if (!fresh) r->occlusionPixels = lastCount;
    wsCarRecords::instance().copyTextures(static_cast<const elVisual*>(c->visual), *r);
    return r;
}

// After a draw: the sky's visible-pixel count goes into the copy of the half
// being drawn, whose word the context's next sync hands back to the visual's
// record (render thread only; the game thread reads that half only at sync).
void writeBackOverrides(wsVisualContext& context) {
    wsVisual3dContext* c = dynamic_cast<wsVisual3dContext*>(&context);
    const elVisualShader* copy = c ? c->shaderCopy(c->drawnHalf) : nullptr;
    if (!copy) return;
    auto it = overrideRecords().find(&context);
    if (it == overrideRecords().end() || !it->second) return;
    const int32_t pixels = int32_t(it->second->record.occlusionPixels);
    // The copy is the context's own object; only its shader side is const.
    if (copy->syncedWord != pixels) const_cast<elVisualShader*>(copy)->syncedWord = pixels;
}

const char* visualModelName(const void* visual) {
    const elVisual3d* v = dynamic_cast<const elVisual3d*>(static_cast<const elVisual*>(visual));
    return v ? v->model.c_str() : "";
}

}  // namespace

void installModelShaderHooks() {
    // The car shaders' override record and texture sets.
    wsShader::overridesOf = &drawnOverrides;
    wsCarTextureSource::acquire = [](const char* path) -> void* {
        wsTextureSetHandle set = elResourceRegistry<wsTextureSet>::instance().acquire(elTextureResource(path), false);
        return set.isLoaded() ? new wsTextureSetHandle(set) : nullptr;
    };
    wsCarTextureSource::find = [](void* set, const char* name) -> wsTextureEntry* {
        wsTextureSet* s = static_cast<wsTextureSetHandle*>(set)->get();
        // Names compare ignoring case.
        return s ? s->findTexture(name) : nullptr;
    };
    wsCarTextureSource::first = [](void* set) -> wsTextureEntry* {
        wsTextureSet* s = static_cast<wsTextureSetHandle*>(set)->get();
        return s ? s->getTexture(0) : nullptr;
    };
    wsCarTextureSource::release = [](void* set) { delete static_cast<wsTextureSetHandle*>(set); };
    wsCarTextureSource::recordOf = [](const void* visual) { return wsCarRecords::instance().recordOf(visual); };
    wsCarTextureSource::modelNameOf = &visualModelName;
    wsModel::chooseMaterialShader = &chooseModelMaterialShader;
    // The reflective shaders' cube maps: texture sets held by a counted handle.
    wsCubeMapSource::exists = [](const char* path) {
        elFileManager* files = elSingleton<elFileManager>::instance();
        return files && files->exists(path);
    };
    wsCubeMapSource::acquire = [](const char* path, wsTextureEntry** first) -> void* {
        wsTextureSetHandle set = elResourceRegistry<wsTextureSet>::instance().acquire(elTextureResource(path), false);
        if (!set.isLoaded()) return nullptr;
        *first = set->getTexture(0);
        return new wsTextureSetHandle(set);
    };
    wsCubeMapSource::release = [](void* set) { delete static_cast<wsTextureSetHandle*>(set); };
    // The haze layer's texture: the first texture of its set, the set held by a counted handle.
    wsShaderBasic3d::acquireHazeSet = [](const char* path, void** setHandle) -> hostgpu::Texture* {
        *setHandle = nullptr;
        elFileManager* files = elSingleton<elFileManager>::instance();
        if (!files || !files->exists(path)) return nullptr;
        wsTextureSetHandle set = elResourceRegistry<wsTextureSet>::instance().acquire(elTextureResource(path), false);
        if (!set.isLoaded()) return nullptr;
        wsTextureEntry* first = set->getTexture(0);
        if (!first || !first->texture) return nullptr;
        *setHandle = new wsTextureSetHandle(set);
        return first->texture;
    };
    wsShaderBasic3d::releaseHazeSet = [](void* set) { delete static_cast<wsTextureSetHandle*>(set); };
    wsCubeMapSource::modelNameOf = &visualModelName;
    wsContextShaderHooks& hooks = wsContextShaderHooks::installed();
    hooks.contextMade = [](wsVisualContext&, const elVisual* visual) { wsCarRecords::instance().contextMade(visual); };
    hooks.contextDestroyed = &contextDestroyed;
    hooks.sortByte = [](uint32_t kind) -> uint8_t {
        wsShader* s = mainShader(kind);
        return s ? s->sortPriority() : 0;
    };
    hooks.writesDepthSeparately = [](uint32_t kind) {
        wsShader* s = mainShader(kind);
        return s && s->needsZWriteItem();
    };
    hooks.notifyVisual = [](uint32_t kind, elVisual* visual) {
        wsShaderManager* m = manager();
        if (!m) return;
        // The car's record takes the textures the livery shaders load.
        elVisual3d* v = dynamic_cast<elVisual3d*>(visual);
        elVisualShader* record = v ? v->materialOverride.get() : nullptr;
        if (!record) {
            m->prepareForModel(int32_t(kind), visual);
            return;
        }
        wsCarRecords::instance().prepare(static_cast<const elVisual*>(visual), *record,
                                         [&] { m->prepareForModel(int32_t(kind), static_cast<const elVisual*>(visual)); });
    };
    hooks.setMaterial = &bindModelMaterial;
    hooks.begin = [](uint32_t kind, wsRenderView&, const elMatrix43& world, wsVisualContext& context,
                     const wsModelMaterial& material, uint32_t node) {
        wsShaderManager* m = manager();
        current = m ? m->getShader(int32_t(kind)) : nullptr;
        if (!current) return false;
        current->setObject(toMatrix(world), &context, material.shaderMaterial, int32_t(node));
        writeBackOverrides(context);
        return true;
    };
    hooks.setUp = [](wsShader* shader, const elMatrix43& world, wsVisualContext& context, const wsModelMaterial& material,
                     uint32_t node) {
        current = shader;
        if (!current) return;
        current->setObject(toMatrix(world), &context, material.shaderMaterial, int32_t(node));
        writeBackOverrides(context);
    };
    hooks.begin2d = [](uint32_t kind, wsRenderView& view, const hostgpu::Matrix& projection, int32_t mode,
                       float backdropFade) {
        if (backdropFade != 0.0f) fadeBackdrop(view, backdropFade);
        wsShaderManager* m = manager();
        current = m ? m->getShader(int32_t(kind)) : nullptr;
        if (!current) return false;
        current->begin(view);
        current->setObject(projection, nullptr, nullptr, mode);
        return true;
    };
    hooks.setUpCurrent = [](const elMatrix43& world, wsVisualContext& context, const wsModelMaterial& material,
                            uint32_t node) {
        if (current) current->setObject(toMatrix(world), &context, material.shaderMaterial, int32_t(node));
    };
    hooks.setAlpha = [](float alpha) {
        if (current) current->setAlpha(alpha);
    };
    hooks.materialAnimationA = [](const wsMeshAnimationSource* source, uint32_t channel, float seconds) {
        if (current) current->setTextureAnimation(source, channel, seconds);
    };
    hooks.materialAnimationB = [](const wsMeshAnimationSource* source, uint32_t channel, float seconds, float alpha) {
        if (current) current->setAlphaFromAnimation(source, channel, seconds, alpha);
    };
    hooks.setSkin = [](const hostgpu::Matrix* matrices, uint32_t count, uint32_t skin, wsVisualContext* context) {
        if (current) current->setSkinMatrices(matrices, count, skin, context);
    };
    hooks.setSoftParticle = [](float softness, float second) {
        if (auto* prim = dynamic_cast<wsShaderDrawPrim*>(current)) {
            prim->setPixelFloat(prim->softness, softness);
            prim->setPixelFloat(prim->distortionScale, second);
        }
    };
    hooks.end = [] {
        if (current) current->end();
        current = nullptr;
    };
}
