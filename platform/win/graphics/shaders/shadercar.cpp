/*
 * Draws car bodies and their parts. A common surface base sets the view-projection, the reposition
 * vector and fog slot 0 in begin, then the per-object matrices, shadow map and material parameters
 * in setObject, and each car class extends that pattern. Paint, livery, effects and decal texture
 * sets are acquired through the installed wsCarTextureSource hooks on the game thread while the
 * render thread reads them, so a replaced set goes onto a shared retired list under a lock and is
 * released only by releaseRetired at level end or destruction. Per-car values such as mud,
 * scratch, lamp colours and light overrides come from the override record reached through the
 * visual context.
 */
#include "platform/win/graphics/shaders/shadercar.h"

#include <strings.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/carpaths.h"

using namespace hostgpu;

// The view-projection starts as identity, so a setObject before any begin sends the world matrix
// alone as the world-view-projection.
wsShaderSurface::wsShaderSurface(wsShaderManager& manager, int32_t pairIndex, int32_t slot) : wsShader(manager, pairIndex) {
    handleSlot = slot;
    viewProjection = Matrix::identity();
    worldViewProjection = vs("matWorldViewProj");
    world = vs("matWorld");
    bindCommonHandles(*this);
}

// Caches the view-projection so that each setObject only has to multiply it by its own world
// matrix.
void wsShaderSurface::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
    setVertexVector(repositionVertex, view.repositionParams);
    setPixelVector(repositionPixel, view.repositionParams);
    setFogConstants(0, *this, view);
}

// The world matrix is multiplied first, then the cached view-projection, and the world matrix is
// sent transposed. The shadow map is set only when a context is given, and it is null when no
// shadowObjectOf hook is installed. Material parameters are applied only for a non-null material.
void wsShaderSurface::setObject(const Matrix& w, wsVisualContext* context, wsShaderMaterial* material, int32_t) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    setVertexMatrixTranspose(world, w);
    if (context) setShadowMap(shadowObjectOf ? shadowObjectOf(context) : nullptr, *this);
    if (material) applyMaterialParameters(*this, material, false);
}

// ---------------------------------------------------------------------------
// Texture sets of the car shaders.

void* (*wsCarTextureSource::acquire)(const char*) = nullptr;
// All hooks start null, and every caller checks before calling, so until start-up installs them no
// set loads and every lookup yields null.
wsTextureEntry* (*wsCarTextureSource::find)(void*, const char*) = nullptr;
wsTextureEntry* (*wsCarTextureSource::first)(void*) = nullptr;
void (*wsCarTextureSource::release)(void*) = nullptr;
wsShaderOverrides* (*wsCarTextureSource::recordOf)(const void*) = nullptr;
const char* (*wsCarTextureSource::modelNameOf)(const void*) = nullptr;

namespace {

// A function-local static so the lock exists on first use from either thread; C++ makes that
// initialisation thread-safe.
std::mutex& retiredLock() {
    static std::mutex lock;
    return lock;
}

// The shared retired list, touched only while retiredLock is held.
std::vector<void*>& retiredSets() {
    static std::vector<void*> sets;
    return sets;
}

// An empty path or a missing acquire hook gives null. prepareForModel then keeps the texture it
// already holds, while classifyMaterial swaps the null in.
void* acquireSet(const std::string& path) {
    if (path.empty() || !wsCarTextureSource::acquire) return nullptr;
    return wsCarTextureSource::acquire(path.c_str());
}

// Puts a newly loaded set and its texture into a record field; the set it
// held before is retired, as the render thread may still read it.
void replaceHeld(wsHeldTexture& field, void* set, wsTextureEntry* entry) {
    if (field.set) wsCarTextureSource::retire(field.set);
    field.set = set;
    field.entry = entry;
}

// Negative or out-of-range pieces read as 0, so piece 5 of a three-entry list gives 0.0 rather
// than reading past the end.
float entryOr0(const std::vector<float>& list, int32_t index) {
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : 0.0f;
}

Matrix inverseOf(const Matrix& m) {
    Matrix inverse = Matrix::identity();
    matrixInverse(m, inverse);
    return inverse;
}

}  // namespace

// Null is ignored, so callers can pass the result of an exchange directly even when nothing was
// held.
void wsCarTextureSource::retire(void* set) {
    if (!set) return;
    std::lock_guard<std::mutex> hold(retiredLock());
    retiredSets().push_back(set);
}

// The list is swapped out under the lock and released outside it, so a retire on the game thread
// never waits on the releases. With no release hook the sets are simply dropped.
void wsCarTextureSource::releaseRetired() {
    std::vector<void*> sets;
    {
        std::lock_guard<std::mutex> hold(retiredLock());
        sets.swap(retiredSets());
    }
    for (void* set : sets)
        if (release) release(set);
}

// ---------------------------------------------------------------------------

wsShaderCarPaint::wsShaderCarPaint(wsShaderManager& manager, int32_t paintLayer) : wsShaderSurface(manager, 128, 0), layer(paintLayer) {
    inverseView = vs("matInvView");
    cameraPos = vs("vCameraPos");
    mudScratchChromeBlend = ps("mudScratchChromeBlend");
}

// The held paint set is released at once instead of retired, and then anything still on the
// retired list is released.
wsShaderCarPaint::~wsShaderCarPaint() {
    borrowed.release();
    if (void* set = paintSet.exchange(nullptr))
        if (wsCarTextureSource::release) wsCarTextureSource::release(set);
    wsCarTextureSource::releaseRetired();
}

// The lookup cache is cleared because it matches sets by address, and a later set could reuse a
// released one's address.
void wsShaderCarPaint::onLevelEnd() {
    wsCarTextureSource::retire(paintSet.exchange(nullptr));
    wsCarTextureSource::releaseRetired();
    foundIn = nullptr;
    found = nullptr;
    borrowed.release();
}

void wsShaderCarPaint::classifyMaterial(wsShaderMaterial&) {
    // The set is swapped whole: the render thread reads either the old one
    // (retired, released at level end) or the new one.
    void* set = acquireSet("graphics/paint/batchTextures.brres");
    // Every call acquires the set afresh; exchange hands back the previous one, which is retired.
    wsCarTextureSource::retire(paintSet.exchange(set));
}

// A one-entry cache: find runs only when the set or the name differs from the last lookup. A miss
// is cached too, so an absent name is not searched again until the set or the name changes.
Texture* wsShaderCarPaint::paintTexture(const std::string& name) {
    void* set = paintSet.load();
    if (!set || name.empty()) return nullptr;
    if (set != foundIn || name != foundName) {
        found = wsCarTextureSource::find ? wsCarTextureSource::find(set, name.c_str()) : nullptr;
        foundIn = set;
        foundName = name;
    }
    return found ? found->texture : nullptr;
}

void wsShaderCarPaint::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
    // The fourth row of the camera matrix is taken as the eye position.
    const elVec3& eye = view.camera.row[3];
    setVertexVector(cameraPos, eye.x, eye.y, eye.z, 0.0f);
    setVertexVector(repositionVertex, view.repositionParams);
    setPixelVector(repositionPixel, view.repositionParams);
    // Mud and scratch start at zero for the view; setObject replaces them per piece.
    setPixelVector(mudScratchChromeBlend, 0, 0, 92.0f / 255.0f, 0);
    setVertexMatrix(inverseView, inverseOf(view.viewMatrix));
    // The paint's own fog, as the other car shaders set it: without it the
    // layer would draw with whatever fog the previous shader left.
    setFogConstants(0, *this, view);
}

// Per-piece mud and scratch are 0–255 levels scaled to 0–1; a mud level of 51 sends 0.2.
void wsShaderCarPaint::setObject(const Matrix& w, wsVisualContext* context, wsShaderMaterial*, int32_t piece) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    setVertexMatrixTranspose(world, w);
    const wsShaderOverrides* r = context && overridesOf ? overridesOf(context) : nullptr;
    const float mud = r ? entryOr0(r->mudLevels, piece) : 0.0f, scratch = r ? entryOr0(r->scratchLevels, piece) : 0.0f;
    setPixelVector(mudScratchChromeBlend, mud / 255.0f, scratch / 255.0f, 92.0f / 255.0f, 0);
    // Stage 1 always gets the borrowed target, which may be null outside a level or after device
    // loss.
    device->setTexture(1, borrowed.texture);
    // Stage 0 is replaced only for layers 0 to 3 whose paint name finds a texture; otherwise it
    // keeps whatever was bound before.
    if (r && layer >= 0 && layer < 4)
        if (Texture* paint = paintTexture(r->paintTextureNames[layer])) device->setTexture(0, paint);
}

// ---------------------------------------------------------------------------

float wsShaderCarLivery::mudArray[64] = {};
float wsShaderCarLivery::scratchArray[64] = {};

wsShaderCarLivery::wsShaderCarLivery(wsShaderManager& manager, int32_t slot, int32_t pairIndex) : wsShaderSurface(manager, pairIndex, slot) {
    inverseView = vs("matInvView");
    vCameraPos = vs("vCameraPos");
    worldInverse = vs("matWorldInverse");
    cameraPos = vs("cameraPos");
    lightDir = vs("lightDir");
    modelLightDirs[0] = vs("modelSpaceLightDir");
    modelLightDirs[1] = vs("modelSpaceLightDir2");
    modelLightDirs[2] = vs("modelSpaceLightDir3");
    mudArrayHandle = vs("g_mudArray");
    scratchArrayHandle = vs("g_scratchArray");
    mudScratch = vs("g_mudScratch");
    lightAmbient = ps("lightAmbient");
    lightDiffuse = ps("lightDiffuse");
    lightSpecular = ps("lightSpecular");
    mudScratchChromeBlend = ps("mudScratchChromeBlend");
    reflectionStrength = ps("g_reflectionStrength");
    reflectionAmbient = ps("g_reflectionAmbient");
    reflectionFalloff = ps("g_reflectionFalloff");
    dirtScale = ps("g_dirtScale");
    damageScale = ps("g_damageScale");
    tightness = ps("g_tightness");
    tightness2 = ps("g_tightness2");
    colours[0] = ps("g_color0");
    colours[1] = ps("g_color1");
    colours[2] = ps("g_color2");
    noiseScale = ps("g_noiseScale");
    dirtSlider = ps("g_dirtSlider");
    dirtColour = ps("g_dirtColor");
    reflectionGreyScale = ps("g_reflectionGreyScale");
    reflectionHDR = ps("g_reflectionHDR");
    // Several pairs share a variant: both 122 and 194 give 3. The variant picks the name, which
    // sets prepareForModel loads (0–2 livery, 0 also effects, 3–4 decal) and what setObject binds.
    switch (pairIndex) {
        case 119: variant = 0; break;
        case 120: variant = 1; break;
        case 121: variant = 2; break;
        case 122: case 194: variant = 3; break;
        case 123: case 195: variant = 4; break;
        case 124: case 191: variant = 5; break;
        case 126: case 193: variant = 6; break;
        case 125: case 192: variant = 7; break;
        case 127: variant = 8; break;
        default: variant = -1; break;
    }
}

const char* wsShaderCarLivery::name() const {
    static const char* const names[9] = {"CarLivery",      "CarLiveryDamage", "CarLiveryDamageSkinned", "CarPaintDamage",       "CarPaintDamageSkinned",
                                         "CarMetal",       "CarMetalNormal",  "CarMetalSkinned",        "CarMetalNormalSkinned"};
    // An unset variant (-1) or any value outside 0–8 names the shader "Invalid".
    return variant >= 0 && variant < 9 ? names[variant] : "Invalid";
}

wsShaderCarLivery::~wsShaderCarLivery() {
    borrowed.release();
    wsCarTextureSource::releaseRetired();
}

// The retired list is shared with the paint shader, so this also releases sets that the paint
// shader retired.
void wsShaderCarLivery::onLevelEnd() {
    borrowed.release();
    wsCarTextureSource::releaseRetired();
}

void wsShaderCarLivery::bindMaterialParameters(wsShaderMaterial& material) {
    // For slots 0 to 3, each parameter whose name matches one of these constants, ignoring case,
    // gets that pixel handle in its slot. Constants absent from the pair have null handles and are
    // skipped, so the parameter's slot stays as it was.
    if (handleSlot >= 0 && handleSlot <= 3) {
        const std::pair<const char*, ConstantHandle> names[] = {
            {"g_reflectionFalloff", reflectionFalloff}, {"g_reflectionAmbient", reflectionAmbient},
            {"g_reflectionStrength", reflectionStrength}, {"g_tightness", tightness},
            {"g_tightness2", tightness2},               {"g_color0", colours[0]},
            {"g_color1", colours[1]},                   {"g_color2", colours[2]},
            {"g_reflectionGreyScale", reflectionGreyScale}, {"g_dirtSlider", dirtSlider},
        };
        for (uint32_t i = 0; i < material.parameterCount; ++i) {
            wsMaterialParameter& p = material.parameters[i];
            for (const auto& [parameter, handle] : names)
                if (handle && strcasecmp(p.name, parameter) == 0) {
                    p.pixelHandles[handleSlot] = handle;
                    break;
                }
        }
    }
    // The material-index bit is marked before the base binding runs.
    wsMarkMaterialIndex(material);
    wsShader::bindMaterialParameters(material);
}

void wsShaderCarLivery::prepareForModel(const void* visual) {
    wsShaderOverrides* r = visual && wsCarTextureSource::recordOf ? wsCarTextureSource::recordOf(visual) : nullptr;
    // A visual without a record, or with no recordOf hook, is left untouched.
    if (!r) return;
    // Only variants 0 to 2 act on a livery change. A failed acquire leaves the previously held
    // texture in place.
    if (r->liveryChanged && variant >= 0 && variant <= 2) {
        const char* token = wsCarTextureSource::modelNameOf ? wsCarTextureSource::modelNameOf(visual) : nullptr;
        const std::string folder = wsShaderPaths::liveryFolder(token);
        if (void* set = acquireSet(wsShaderPaths::liverySet(folder, r->liveryNumber))) {
            wsTextureEntry* livery = wsCarTextureSource::find ? wsCarTextureSource::find(set, "livery") : nullptr;
            replaceHeld(r->liveryTexture, set, livery);
        }
        if (variant == 0)
            if (void* set = acquireSet(wsShaderPaths::effectsSet(folder))) {
                wsTextureEntry* effects = wsCarTextureSource::find ? wsCarTextureSource::find(set, "effects") : nullptr;
                replaceHeld(r->effectsTexture, set, effects);
            }
        // Cleared whether or not a set loaded: no retry until the car asks again.
        r->liveryChanged = false;
    }
    // Decal variants take the decal set's first texture rather than one found by name.
    if (r->decalChanged && (variant == 3 || variant == 4)) {
        if (void* set = acquireSet(wsShaderPaths::decalSet(r->decalFolder, r->decalVariant)))
            replaceHeld(r->decalTexture, set, wsCarTextureSource::first ? wsCarTextureSource::first(set) : nullptr);
        r->decalChanged = false;
    }
}

void wsShaderCarLivery::begin(wsRenderView& view) {
    // Reset per view, so the first object drawn always differs from lastRecord and passes true to
    // applyMaterialParameters.
    lastRecord = nullptr;
    for (int k = 0; k < 3; ++k) {
        // Directions are negated and given w = 0, so a view direction (0,-1,0) is stored as
        // (0,1,0,0). Colours are copied so that setObject can substitute a record's overrides
        // light by light.
        for (int c = 0; c < 3; ++c) lightDirections[k][c] = -view.lightDirections[k][c];
        lightDirections[k][3] = 0.0f;
        for (int c = 0; c < 4; ++c) {
            diffuse[k][c] = view.diffuseColours[k][c];
            specular[k][c] = view.specularColours[k][c];
        }
    }
    viewWidth = view.width;
    viewHeight = view.height;
    reflectionScale = view.reflectionScale;
    viewProjection = view.viewProjection;
    bindPair();

    const elVec3& eye = view.camera.row[3];
    setVertexVector(vCameraPos, eye.x, eye.y, eye.z, 0.0f);
    setVertexVector(repositionVertex, view.repositionParams);
    setPixelVector(repositionPixel, view.repositionParams);
    if (inverseView) setVertexMatrix(inverseView, inverseOf(view.viewMatrix));
    setVertexVector(cameraPos, eye.x, eye.y, eye.z, 0.0f);
    setVertexVector(lightDir, lightDirections[0]);

    setPixelVector(lightAmbient, view.ambientColours[0]);
    // The three rows are contiguous, so one array upload sends all three lights.
    if (lightDiffuse && pixelTable) pixelTable->setVectorArray(device->device, lightDiffuse, &diffuse[0][0], 3);
    if (lightSpecular && pixelTable) pixelTable->setVectorArray(device->device, lightSpecular, &specular[0][0], 3);

    // The defaults are set once per view; setObject overwrites only the ones a record overrides.
    setPixelFloat(reflectionStrength, 0.4f * reflectionScale);
    setPixelFloat(reflectionAmbient, 0.15f);
    setPixelFloat(reflectionFalloff, 0.75f);
    setPixelVector(dirtColour, 0.7f, 0.6f, 0.1f, 1.0f);
    setPixelFloat(specularScale, 1.0f);
    setPixelVector(specularColour, 1, 1, 1, 1);
    setPixelFloat(specularPower, 16.0f);
    setPixelFloat(dirtScale, 0.0f);
    setPixelFloat(damageScale, 1.0f);
    setPixelFloat(tightness, 0.0f);
    setPixelFloat(tightness2, 0.0f);
    for (ConstantHandle c : colours) setPixelVector(c, 1, 1, 1, 1);
    setPixelFloat(dirtSlider, 0.0f);
    setPixelFloat(reflectionGreyScale, 0.0f);
    setPixelVector(reflectionHDR, 0, 1, 1, 1);
    setFogConstants(0, *this, view);
}

void wsShaderCarLivery::setObject(const Matrix& w, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    setVertexMatrixTranspose(world, w);
    const Matrix inverse = inverseOf(w);
    setVertexMatrixTranspose(worldInverse, inverse);
    const wsShaderOverrides* r = context && overridesOf ? overridesOf(context) : nullptr;

    // Lights 1 to 3: the record's overrides under their mask bits, else the view's.
    float lightDiffuseNow[3][4], lightSpecularNow[3][4];
    // Bit k of lightOverrideMask takes light k from the record. Mask 5 overrides lights 0 and 2
    // and keeps the view's light 1. Each direction, with w = 0, is turned into model space by the
    // inverse world matrix.
    for (int k = 0; k < 3; ++k) {
        const bool own = r && (r->lightOverrideMask & (1u << k)) != 0;
        float d[4] = {lightDirections[k][0], lightDirections[k][1], lightDirections[k][2], 0.0f};
        if (own)
            for (int c = 0; c < 3; ++c) d[c] = -r->lightDirectionOverrides[k][c];
        const Vector4 m = vec4Transform(Vector4{d[0], d[1], d[2], 0.0f}, inverse);
        setVertexVector(modelLightDirs[k], m.x, m.y, m.z, m.w);
        for (int c = 0; c < 4; ++c) {
            lightDiffuseNow[k][c] = own ? r->lightDiffuseOverrides[k][c] : diffuse[k][c];
            lightSpecularNow[k][c] = own ? r->lightSpecularOverrides[k][c] : specular[k][c];
        }
    }
    if (lightDiffuse && pixelTable) pixelTable->setVectorArray(device->device, lightDiffuse, &lightDiffuseNow[0][0], 3);
    if (lightSpecular && pixelTable) pixelTable->setVectorArray(device->device, lightSpecular, &lightSpecularNow[0][0], 3);

    // The flag is true whenever the record changes between objects, including from null to a
    // record.
    applyMaterialParameters(*this, material, r != lastRecord);
    lastRecord = r;

    // The borrowed target serves as the reflection unless the record names a view.
    Texture* reflection = borrowed.texture;
    if (r) {
        // Variants 5–8 are metal. Paint overrides apply only to the others, and metal colours
        // apply only when the material lacks the material-index bit.
        const bool metal = variant >= 5 && variant <= 8;
        const bool paint = r->paintOverride && !metal;
        if (paint) {
            for (int i = 0; i < 3; ++i) setPixelVector(colours[i], r->paintColours[i]);
            setPixelFloat(tightness, r->tightness);
            setPixelFloat(tightness2, r->tightness2);
        }
        if (r->metalOverride && metal && !(material && (material->flags & wsShaderMaterial::flagMaterialIndex))) {
            setPixelVector(colours[0], r->metalColours[0]);
            setPixelVector(colours[1], r->metalColours[1]);
            setPixelFloat(tightness, r->metalBlend);
        }
        // Reflection and specular overrides need both the paint override and a non-metal variant.
        if (paint && r->reflectionOverride) {
            setPixelFloat(reflectionStrength, r->reflectionStrength * reflectionScale);
            setPixelFloat(reflectionAmbient, r->reflectionAmbient);
            setPixelFloat(reflectionFalloff, r->reflectionFalloff);
            setPixelFloat(specularScale, r->specularScale);
            setPixelVector(specularColour, r->specularColour);
            setPixelFloat(specularPower, r->specularPower);
        }
        setPixelVector(dirtColour, r->dirtColour);
        // Without either skinned array the piece's single mud and scratch values are sent here;
        // when both arrays exist, setSkinMatrices sends them instead.
        if (!mudArrayHandle && !scratchArrayHandle) {
            const float m = entryOr0(r->mudLevels, piece), sc = entryOr0(r->scratchLevels, piece);
            setPixelVector(mudScratchChromeBlend, m, sc, 0.5f, 0.0f);
            setVertexVector(mudScratch, m, sc, 0.5f, 0.0f);
        }
        switch (variant) {
            case 0:
                if (r->effectsTexture.current()) device->setTexture(0, r->effectsTexture.current());
                if (r->liveryTexture.current()) device->setTexture(1, r->liveryTexture.current());
                break;
            case 1:
            case 2:
                if (r->liveryTexture.current()) device->setTexture(0, r->liveryTexture.current());
                break;
            case 3:
            case 4:
                // The noise scale is 32 divided by the texture's size relative to the view. A
                // 256-wide noise map on a 1280-wide view gives 32 / 0.2 = 160.
                if (Texture* noise = material ? material->textures[4] : nullptr) {
                    // A zero size on either side gives no scale rather than a division by zero.
                    if (noise->width() && noise->height() && viewWidth > 0.0f && viewHeight > 0.0f)
                        setPixelVector(noiseScale, 32.0f / (float(noise->width()) / viewWidth),
                                       32.0f / (float(noise->height()) / viewHeight), 0, 0);
                }
                if (r->decalTexture.current()) device->setTexture(0, r->decalTexture.current());
                break;
            default: break;
        }
        setPixelVector(reflectionHDR, r->reflectionHDR[0], r->reflectionHDR[1], 1, 1);
        // -1 keeps the borrowed target. Any other value is a view tag, and it yields null when the
        // device has no post-effect targets.
        if (r->reflectionView != -1)
            reflection = device->postEffectTargets ? device->postEffectTargets->viewTagTexture(r->reflectionView) : nullptr;
    }
    // Stage 7 is set for every object, even to null, with clamped addressing and linear filtering.
    device->setTexture(7, reflection);
    device->setSamplerAddress(7, TADDRESS_CLAMP, TADDRESS_CLAMP);
    device->setSamplerFilter(7, TEXF_LINEAR, TEXF_LINEAR, TEXF_LINEAR, 0.0f, 1);
    setShadowMap(context && shadowObjectOf ? shadowObjectOf(context) : nullptr, *this);
}

void wsShaderCarLivery::setSkinMatrices(const Matrix* matrices, uint32_t count, uint32_t mesh, wsVisualContext* context) {
    wsShader::setSkinMatrices(matrices, count, mesh, context);
    const wsShaderOverrides* r = context && overridesOf ? overridesOf(context) : nullptr;
    // Without a record, or if either array is missing from the pair, each array that does exist is
    // zeroed and all 64 entries are sent.
    if (!r || !mudArrayHandle || !scratchArrayHandle) {
        for (ConstantHandle h : {mudArrayHandle, scratchArrayHandle}) {
            if (!h || !vertexTable) continue;
            float* values = h == mudArrayHandle ? mudArray : scratchArray;
            std::fill(values, values + 64, 0.0f);
            vertexTable->setFloatArray(device->device, h, values, 64);
        }
        return;
    }
    // Joint i of the mesh takes the levels of the piece it maps to, up to 64 joints. A negative or
    // out-of-range piece leaves entry i with its earlier value.
    const std::vector<int32_t>* joints = mesh < r->pieceJoints.size() ? &r->pieceJoints[mesh] : nullptr;
    const uint32_t jointCount = joints ? uint32_t(joints->size()) : 0;
    for (uint32_t i = 0; i < jointCount && i <= 63; ++i) {
        const int32_t p = (*joints)[i];
        if (p >= 0 && size_t(p) < r->mudLevels.size()) mudArray[i] = r->mudLevels[size_t(p)];
        if (p >= 0 && size_t(p) < r->scratchLevels.size()) scratchArray[i] = r->scratchLevels[size_t(p)];
    }
    // Only the mapped joints are sent: a mesh with 10 joints sends 10 floats per array, and a mesh
    // with none sends nothing.
    const uint32_t sent = jointCount < 64 ? jointCount : 64;
    if (sent == 0 || !vertexTable) return;
    vertexTable->setFloatArray(device->device, mudArrayHandle, mudArray, sent);
    vertexTable->setFloatArray(device->device, scratchArrayHandle, scratchArray, sent);
}


// ---------------------------------------------------------------------------

void wsBorrowedTarget::borrow(const wsRenderDevice& rd) {
    // Borrowing while a texture is already held does nothing, so at most one reference is ever
    // added.
    if (texture || !rd.postEffectTargets) return;
    texture = rd.postEffectTargets->firstTargetTexture();
    if (texture) texture->addRef();
}

void wsBorrowedTarget::release() {
    // Safe to call repeatedly: it clears the pointer after the one release.
    if (texture) texture->release();
    texture = nullptr;
}

void wsMarkMaterialIndex(wsShaderMaterial& material) {
    // The flag is only ever set here, never cleared.
    for (uint32_t i = 0; i < material.parameterCount; ++i)
        if (strcasecmp(material.parameters[i].name, "g_materialIndex") == 0 && material.parameters[i].value[0] >= 1.0f)
            material.flags |= wsShaderMaterial::flagMaterialIndex;
}

wsShaderCarGlass::wsShaderCarGlass(wsShaderManager& manager, bool isBlack, bool isClear)
    : wsShaderSurface(manager, 129, 0), black(isBlack), clear(isClear) {
    cameraPos = vs("vCameraPos");
    inverseView = vs("matInvView");
    diffuse = ps("diffuse");
    reflectiveness = ps("reflectiveness");
}

void wsShaderCarGlass::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
    const elVec3& eye = view.camera.row[3];
    setVertexVector(cameraPos, eye.x, eye.y, eye.z, 0.0f);
    setVertexVector(repositionVertex, view.repositionParams);
    setPixelVector(repositionPixel, view.repositionParams);
    // Black takes precedence over clear when both are set.
    if (black) {
        setPixelVector(diffuse, 0, 0, 0, 1.0f);
        setPixelFloat(reflectiveness, 0.125f);
    } else if (clear) {
        setPixelVector(diffuse, 0, 0, 0, 0.875f);
        setPixelFloat(reflectiveness, 0.09375f);
    } else {
        setPixelVector(diffuse, 1, 1, 1, 0.0859375f);
        setPixelFloat(reflectiveness, 0.09375f);
    }
    Matrix inverse = Matrix::identity();
    matrixInverse(view.viewMatrix, inverse);
    setVertexMatrix(inverseView, inverse);
    setFogConstants(0, *this, view);
}

// Glass sends only the world-view-projection; no world matrix, shadow map or material parameters
// are set. Stage 0 gets the borrowed target.
void wsShaderCarGlass::setObject(const Matrix& w, wsVisualContext*, wsShaderMaterial*, int32_t) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    device->setTexture(0, borrowed.texture);
}

wsShaderCarLights::wsShaderCarLights(wsShaderManager& manager, int32_t lampIndex) : wsShaderSurface(manager, 130, 0), lamp(lampIndex) {
    lightColour = ps("lightColour");
}

void wsShaderCarLights::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
    setFogConstants(0, *this, view);
}

void wsShaderCarLights::setObject(const Matrix& w, wsVisualContext* context, wsShaderMaterial*, int32_t) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    const wsShaderOverrides* r = context && overridesOf ? overridesOf(context) : nullptr;
    if (r && lamp >= 0 && lamp < 4) {
        const uint32_t c = r->lampColours[lamp];
        const float a = float(c & 0xFF) / 255.0f;
        setPixelVector(lightColour, float(c >> 24) / 255.0f * a, float((c >> 16) & 0xFF) / 255.0f * a, float((c >> 8) & 0xFF) / 255.0f * a, a);
    }
    // Additive blending is set per object and put back only by end.
    device->setRenderState(RS_SRCBLEND, BLEND_SRCCOLOR);
    device->setRenderState(RS_DESTBLEND, BLEND_ONE);
}

void wsShaderCarLights::end() {
    device->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    device->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
}

// pairChoice 0 selects pair 131; any other value selects 170.
wsShaderCarWheelBlur::wsShaderCarWheelBlur(wsShaderManager& manager, int32_t pairChoice, int32_t wheelIndex)
    : wsShaderSurface(manager, pairChoice == 0 ? 131 : 170, 0), wheel(wheelIndex) {
    worldInverse = vs("matWorldInverse");
    cameraPos = vs("cameraPos");
    lightDir = vs("lightDir");
    textureTranslation = vs("textureTranslation");
    lightColour = ps("lightColour");
    lightAmbient = ps("lightAmbient");
    lightDiffuse = ps("lightDiffuse");
    lightSpecular = ps("lightSpecular");
    dirtColour = ps("g_dirtColor");
    dirtScale = ps("g_dirtScale");
}

void wsShaderCarWheelBlur::bindMaterialParameters(wsShaderMaterial& material) {
    wsMarkMaterialIndex(material);
    wsShader::bindMaterialParameters(material);
}

void wsShaderCarWheelBlur::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
    // As it stands: the translation row of the view matrix with y negated.
    const float (&t)[4] = view.viewMatrix.m[3];
    setVertexVector(cameraPos, t[0], -t[1], t[2], 0.0f);
    const float (&d)[3] = view.lightDirections[0];
    setVertexVector(lightDir, -d[0], -d[1], -d[2], 0.0f);
    setPixelVector(lightAmbient, view.ambientColours[0]);
    setPixelVector(lightDiffuse, view.diffuseColours[0]);
    setPixelVector(lightSpecular, view.specularColours[0]);
    setPixelVector(dirtColour, 1, 1, 1, 1);
    setPixelFloat(dirtScale, 0.0f);
    setVertexVector(textureTranslation, 0, 0, 0, 0);
    setFogConstants(0, *this, view);
}

void wsShaderCarWheelBlur::setObject(const Matrix& w, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    setVertexMatrixTranspose(world, w);
    Matrix inverse = Matrix::identity();
    matrixInverse(w, inverse);
    setVertexMatrixTranspose(worldInverse, inverse);
    const wsShaderOverrides* r = context && overridesOf ? overridesOf(context) : nullptr;
    if (r) {
        // Only wheels 0 and 1 read a blur byte, and 255 gives alpha 1. Any other wheel index gets
        // alpha 0.
        const float alpha = wheel >= 0 && wheel < 2 ? float(r->wheelBlur[wheel]) / 255.0f : 0.0f;
        const bool metal = r->metalOverride && !(material && (material->flags & wsShaderMaterial::flagMaterialIndex));
        if (metal) {
            float c[3];
            // Linear blend of the two metal colours: with colours 0 and 1 and a blend of 0.25,
            // each channel becomes 0.25.
            for (int i = 0; i < 3; ++i) c[i] = r->metalColours[0][i] + (r->metalColours[1][i] - r->metalColours[0][i]) * r->metalBlend;
            setPixelVector(lightColour, c[0], c[1], c[2], alpha);
        } else {
            setPixelVector(lightColour, 1, 1, 1, alpha);
        }
        setPixelVector(dirtColour, r->dirtColour);
        // For an out-of-range piece, dirtScale keeps the value last sent, from begin or an earlier
        // object.
        if (piece >= 0 && size_t(piece) < r->mudLevels.size()) setPixelFloat(dirtScale, r->mudLevels[size_t(piece)]);
        setVertexVector(textureTranslation, r->wheelScroll[0], r->wheelScroll[1], 0, 0);
    }
    setShadowMap(context && shadowObjectOf ? shadowObjectOf(context) : nullptr, *this);
    if (material) applyMaterialParameters(*this, material, false);
}

