/*
 * Implements the general 3D surface shaders: normal-mapped, specular-mapped, blend, glass, shiny
 * and sea. Each constructor looks up its named vertex and pixel constants. begin then writes the
 * per-view constants (view-projection, camera, light directions built from the view's first light
 * direction, light colours, default material values and fog) and stores the view-projection.
 * setObject uses that stored matrix, so begin must run first; it then writes the world matrices,
 * model-space lights, per-visual overrides, the shadow map and the material's parameters. Cube
 * maps are held through wsCubeMapHold using hooks in wsCubeMapSource, and with no hooks installed
 * nothing is loaded.
 */
#include "platform/win/graphics/shaders/shaderworld.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/win/graphics/device/capturetile.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/carpaths.h"

using namespace hostgpu;

namespace {

// The vector is transformed by the inverse world matrix. Light directions carry w = 0, so the
// translation row drops out and only rotation and scale turn them into model space.
void modelSpace(const Matrix& inverseWorld, const float (&v)[4], float (&out)[4]) {
    const Vector4 r = vec4Transform(Vector4{v[0], v[1], v[2], v[3]}, inverseWorld);
    out[0] = r.x, out[1] = r.y, out[2] = r.z, out[3] = r.w;
}

// The result starts as identity and is then passed to matrixInverse. Callers use it both for the
// inverse-world constant and for moving lights into model space.
Matrix invertWorld(const Matrix& m) {
    Matrix inverse = Matrix::identity();
    matrixInverse(m, inverse);
    return inverse;
}

// The per-object constants the specular-mapped and blend surfaces share:
// the matrices (world and its inverse transposed), the shadow map and the
// material's parameters.
void surfaceObject(wsShaderSurface& s, ConstantHandle worldInverse, const Matrix& world, wsVisualContext* context,
                   wsShaderMaterial* material) {
    // The world matrix is multiplied by the view-projection stored by begin. If begin has not run
    // for this view, the matrix is stale.
    s.setVertexMatrix(s.worldViewProjection, matrixMultiply(world, s.viewProjection));
    s.setVertexMatrixTranspose(s.world, world);
    // A zero handle means the shader has no inverse-world constant, and the inversion is skipped.
    if (worldInverse) s.setVertexMatrixTranspose(worldInverse, invertWorld(world));
    // The shadow object comes from the installed hook. With no context or no hook, setShadowMap
    // receives null.
    wsShader::setShadowMap(context && wsShader::shadowObjectOf ? wsShader::shadowObjectOf(context) : nullptr, s);
    wsShader::applyMaterialParameters(s, material, false);
}

// Only the first entry of each of the view's light-colour arrays is used.
void viewLights(wsShader& s, const wsRenderView& view, ConstantHandle ambient, ConstantHandle diffuse, ConstantHandle specular) {
    s.setPixelVector(ambient, view.ambientColours[0]);
    s.setPixelVector(diffuse, view.diffuseColours[0]);
    s.setPixelVector(specular, view.specularColours[0]);
}

void cameraPosition(wsShader& s, ConstantHandle h, const wsRenderView& view) {
    // Row 3 of the camera matrix is its translation, which is the eye position. It is sent with w
    // = 0.
    const elVec3& eye = view.camera.row[3];
    s.setVertexVector(h, eye.x, eye.y, eye.z, 0.0f);
}

// Names from outside (the environment, a model token) go through the path
// rules: an empty path for a refused name, which then loads nothing.
std::string cubeMapPath(const std::string& name) { return wsShaderPaths::cubeMapSet(name.c_str()); }

// This is built once during static initialisation, by the same path rules as any other name.
const std::string kDefaultCubeMaps = cubeMapPath("default");

// The last path component of a prepared visual's model name.
std::string modelLeaf(const void* visual) {
    // With no visual or no hook the name is empty. For example, "a/b/body" gives "body", and a
    // name with no slash is returned whole.
    const char* text = visual && wsCubeMapSource::modelNameOf ? wsCubeMapSource::modelNameOf(visual) : nullptr;
    const std::string name = text ? text : "";
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

// Each hook stays null until the visual side installs it, and every caller tests the hook before
// calling it.
bool (*wsCubeMapSource::exists)(const char*) = nullptr;
void* (*wsCubeMapSource::acquire)(const char*, wsTextureEntry**) = nullptr;
void (*wsCubeMapSource::release)(void*) = nullptr;
const char* (*wsCubeMapSource::modelNameOf)(const void*) = nullptr;
std::string wsCubeMapSource::environmentName;

void wsGraphicsDevice::setEnvironmentName(const char* name) {
    // Read by the cube-map search, which also runs on the game thread.
    const size_t length = name ? std::min<size_t>(std::strlen(name), 31) : 0;
    wsCubeMapSource::environmentName.assign(name ? name : "", length);
}

bool wsCubeMapHold::take(const std::string& path, bool testExists) {
    // Any held set is let go first, so a failed take leaves the hold empty rather than keeping the
    // old set.
    release();
    if (path.empty()) return false;
    // The existence test needs the hook. Without it, a take that asks for the test always fails.
    if (testExists && !(wsCubeMapSource::exists && wsCubeMapSource::exists(path.c_str()))) return false;
    wsTextureEntry* first = nullptr;
    void* held = wsCubeMapSource::acquire ? wsCubeMapSource::acquire(path.c_str(), &first) : nullptr;
    if (!held) return false;
    set = held;
    // The texture is the set's first entry, which can be null even when the set itself was
    // acquired.
    texture = first;
    return true;
}

void wsCubeMapHold::release() {
    // The release hook is called only for a held set, but both fields are cleared in every case.
    if (set && wsCubeMapSource::release) wsCubeMapSource::release(set);
    set = nullptr;
    texture = nullptr;
}

wsSurfaceLights wsSurfaceLights::fromDirection(const float (&d)[3]) {
    // The sun is the negated direction. The two fill lights mirror only y and only z respectively.
    // For example, d = (0, -1, 0) gives sun (0, 1, 0), fillY (0, 1, 0) and fillZ (0, -1, 0), all
    // with w = 0.
    return wsSurfaceLights{{-d[0], -d[1], -d[2], 0.0f}, {d[0], -d[1], d[2], 0.0f}, {d[0], d[1], -d[2], 0.0f}};
}

void wsScreenSpaceUVAdjust(const wsRenderDevice& device, float (&out)[4]) {
    // Outside a tiled capture the adjustment is scale 1 and offset 0, which leaves screen UVs
    // unchanged.
    if (!captureTileActive(device)) {
        out[0] = out[1] = 1.0f;
        out[2] = out[3] = 0.0f;
        return;
    }
    // The count is the number of tiles per side. Columns run left to right, and rows are counted
    // from the bottom. For example, n = 2 and t = 1 gives scale 0.5 with offset (0.5, 0.5), while
    // t = 2 gives offset (0, 0).
    const int32_t n = device.captureTileCount, t = device.captureTileIndex;
    const float inv = 1.0f / float(n);
    out[0] = out[1] = inv;
    out[2] = float(t % n) * inv;
    out[3] = float(n - 1 - t / n) * inv;
}

void wsBindViewTagReflection(wsRenderDevice& rd, int32_t viewTag) {
    // A tag outside 0 to 11, or no target manager, binds null to stage 12 and clears it. The
    // sampler is linear for minification and magnification, with no mip filtering.
    Texture* texture = viewTag >= 0 && viewTag < 12 && rd.postEffectTargets ? rd.postEffectTargets->viewTagTexture(viewTag) : nullptr;
    rd.setTexture(12, texture);
    rd.setSamplerFilter(12, TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE, 0.0f, 1);
}

// ---------------------------------------------------------------------------

wsShaderNormalMapped::wsShaderNormalMapped(wsShaderManager& manager, int32_t slot, int32_t pairIndex, const char* nameText)
    : wsShaderSurface(manager, pairIndex, slot), shaderName(nameText), pointLights(pairIndex == 74), reflection(pairIndex == 82) {
    worldInverse = vs("matWorldInverse");
    cameraPos = vs("cameraPos");
    lightDir = vs("lightDir");
    lightDir2 = vs("lightDir2");
    lightDir3 = vs("lightDir3");
    lightPoints = vs("lightPoints");
    lightAmbient = ps("lightAmbient");
    lightDiffuse = ps("lightDiffuse");
    lightSpecular = ps("lightSpecular");
    falloffDistance = ps("g_lightFalloffDistance");
    attenuation = ps("g_attenuationFactor");
    dirtScale = ps("g_dirtScale");
    dirtColour = ps("g_dirtColor");
    screenSpaceUVAdjust = ps("g_screenSpaceUVAdjust");
}

void wsShaderNormalMapped::begin(wsRenderView& view) {
    wsRenderDevice& rd = *device;
    viewProjection = view.viewProjection;
    // The three directions are kept in `lights` so that setObject can turn them into model space
    // for each object. The world-space values written below stand until then.
    lights = wsSurfaceLights::fromDirection(view.lightDirections[0]);
    bindPair();
    cameraPosition(*this, cameraPos, view);
    setVertexVector(lightDir, lights.sun);
    setVertexVector(lightDir2, lights.fillY);
    setVertexVector(lightDir3, lights.fillZ);
    viewLights(*this, view, lightAmbient, lightDiffuse, lightSpecular);
    // These defaults are rewritten for each view. A dirt scale of 0 shows no dirt until an
    // override supplies a mud level.
    setPixelFloat(specularScale, 1.0f);
    setPixelVector(specularColour, 1, 1, 1, 1);
    setPixelFloat(specularPower, 16.0f);
    setPixelVector(maskColour, 1, 1, 1, 1);
    setPixelVector(shadowColour, 1, 1, 1, 1);
    setPixelVector(dirtColour, 1, 1, 1, 1);
    setPixelFloat(dirtScale, 0.0f);
    float adjust[4];
    wsScreenSpaceUVAdjust(rd, adjust);
    setPixelVector(screenSpaceUVAdjust, adjust);
    // Stage 12 gets the current view's tag target. A view tag outside 0 to 11 leaves the stage
    // empty.
    if (reflection) wsBindViewTagReflection(rd, view.viewTag);
    setFogConstants(0, *this, view);
}

void wsShaderNormalMapped::setObject(const Matrix& w, wsVisualContext* context, wsShaderMaterial* material, int32_t piece) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    setVertexMatrixTranspose(world, w);
    const Matrix inverse = invertWorld(w);
    setVertexMatrixTranspose(worldInverse, inverse);
    float model[4];
    // Each of the three lights is taken into the object's own space with the inverse world matrix.
    // Because w is 0, only the object's rotation and scale affect them.
    modelSpace(inverse, lights.sun, model);
    setVertexVector(lightDir, model);
    modelSpace(inverse, lights.fillY, model);
    setVertexVector(lightDir2, model);
    modelSpace(inverse, lights.fillZ, model);
    setVertexVector(lightDir3, model);
    const wsShaderOverrides* r = context && overridesOf ? overridesOf(context) : nullptr;
    // This needs both an override record and the point-light pair. Otherwise the light constants
    // keep what was last written.
    if (r && pointLights) {
        if (lightPoints && vertexTable) {
            float positions[16];
            for (int i = 0; i < 4; ++i) {
                positions[4 * i] = r->pointLightPositions[i][0];
                positions[4 * i + 1] = r->pointLightPositions[i][1];
                positions[4 * i + 2] = r->pointLightPositions[i][2];
                // Positions are packed as four float4 values with w = 1, so they behave as points
                // rather than directions.
                positions[4 * i + 3] = 1.0f;
            }
            vertexTable->setVectorArray(device->device, lightPoints, positions, 4);
        }
        setPixelVector(falloffDistance, r->pointLightFalloff);
        setPixelFloat(attenuation, r->pointLightAttenuation);
        // For this pair the diffuse and specular handles receive the four point-light colours.
        // These replace the view colours that begin wrote to the same handles.
        if (lightDiffuse && pixelTable) pixelTable->setVectorArray(device->device, lightDiffuse, &r->pointLightDiffuse[0][0], 4);
        if (lightSpecular && pixelTable) pixelTable->setVectorArray(device->device, lightSpecular, &r->pointLightSpecular[0][0], 4);
    }
    if (r) {
        setPixelVector(dirtColour, r->dirtColour);
        // The mud level is used only when the piece index is within `mudLevels`. Otherwise
        // dirtScale keeps the last value written for this view.
        if (piece >= 0 && size_t(piece) < r->mudLevels.size()) setPixelFloat(dirtScale, r->mudLevels[size_t(piece)]);
    }
    setShadowMap(context && shadowObjectOf ? shadowObjectOf(context) : nullptr, *this);
    applyMaterialParameters(*this, material, false);
}

// ---------------------------------------------------------------------------

wsShaderSpecularMapped::wsShaderSpecularMapped(wsShaderManager& manager, const char* nameText, int32_t slot, int32_t pairIndex)
    : wsShaderSurface(manager, pairIndex, slot), shaderName(nameText) {
    worldInverse = vs("matWorldInverse");
    cameraPos = vs("cameraPos");
    lightDir = vs("lightDir");
    lightAmbient = ps("lightAmbient");
    lightDiffuse = ps("lightDiffuse");
    lightSpecular = ps("lightSpecular");
    mode = ps("mode");
    prelit = ps("prelit");
}

void wsShaderSpecularMapped::classifyMaterial(wsShaderMaterial& material) {
    // Only these six pairs are put in draw class 1. The material is left unchanged for every other
    // pair.
    if (pair == 86 || pair == 88 || pair == 91 || pair == 92 || pair == 93 || pair == 95) material.drawClass = 1;
}

void wsShaderSpecularMapped::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
    viewLights(*this, view, lightAmbient, lightDiffuse, lightSpecular);
    cameraPosition(*this, cameraPos, view);
    setVertexVector(lightDir, wsSurfaceLights::fromDirection(view.lightDirections[0]).sun);
    // The integer constants come from the `modeValue` and `prelitValue` members. They are written
    // only when both the handle and the pixel table exist.
    if (mode && pixelTable) pixelTable->setInt(device->device, mode, modeValue);
    if (prelit && pixelTable) pixelTable->setInt(device->device, prelit, prelitValue);
    setPixelFloat(specularScale, 1.0f);
    setPixelVector(specularColour, 1, 1, 1, 1);
    setPixelFloat(specularPower, 16.0f);
    setPixelVector(maskColour, 1, 1, 1, 1);
    setPixelVector(shadowColour, 1, 1, 1, 1);
    setFogConstants(0, *this, view);
}

void wsShaderSpecularMapped::setObject(const Matrix& w, wsVisualContext* context, wsShaderMaterial* material, int32_t) {
    surfaceObject(*this, worldInverse, w, context, material);
}

// ---------------------------------------------------------------------------

wsShaderMegaBlend::wsShaderMegaBlend(wsShaderManager& manager, int32_t pairIndex, int32_t slot, const char* nameText)
    : wsShaderSurface(manager, pairIndex, slot), shaderName(nameText) {
    worldInverse = vs("matWorldInverse");
    cameraPos = vs("cameraPos");
    lightDir = vs("lightDir");
    lightAmbient = ps("lightAmbient");
    lightDiffuse = ps("lightDiffuse");
    lightSpecular = ps("lightSpecular");
    reflectionColour = ps("g_reflectionColor");
}

void wsShaderMegaBlend::classifyMaterial(wsShaderMaterial& material) {
    // Every blend pair except 140 is put in draw class 1.
    if (pair != 140) material.drawClass = 1;
}

void wsShaderMegaBlend::bindMaterialParameters(wsShaderMaterial& material) {
    // A material parameter named g_reflectionColor, in any letter case, is pointed at this
    // shader's handle in its slot. Only slots 0 to 3 are written, and this happens before the base
    // binding runs.
    if (reflectionColour && handleSlot >= 0 && handleSlot <= 3)
        for (uint32_t i = 0; i < material.parameterCount; ++i)
            if (strcasecmp(material.parameters[i].name, "g_reflectionColor") == 0)
                material.parameters[i].pixelHandles[handleSlot] = reflectionColour;
    wsShader::bindMaterialParameters(material);
}

void wsShaderMegaBlend::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
    cameraPosition(*this, cameraPos, view);
    setVertexVector(lightDir, wsSurfaceLights::fromDirection(view.lightDirections[0]).sun);
    viewLights(*this, view, lightAmbient, lightDiffuse, lightSpecular);
    setPixelFloat(specularScale, 1.0f);
    setPixelVector(specularColour, 1, 1, 1, 1);
    // The blend surfaces default to a specular power of 32, against 16 for the other surfaces.
    setPixelFloat(specularPower, 32.0f);
    setPixelVector(reflectionColour, 1, 1, 1, 1);
    // Only these four pairs read the view's tag target on stage 12.
    if (pair == 144 || pair == 145 || pair == 151 || pair == 152) wsBindViewTagReflection(*device, view.viewTag);
    setFogConstants(0, *this, view);
}

void wsShaderMegaBlend::setObject(const Matrix& w, wsVisualContext* context, wsShaderMaterial* material, int32_t) {
    surfaceObject(*this, worldInverse, w, context, material);
}

// ---------------------------------------------------------------------------

wsShaderGlass::wsShaderGlass(wsShaderManager& manager, int32_t pairIndex, const char* nameText, int32_t slot)
    : wsShaderSurface(manager, pairIndex, slot), shaderName(nameText) {
    worldInverse = vs("matWorldInverse");
    cameraPos = vs("cameraPos");
    inverseView = vs("matInvView");
    lightDir = vs("lightDir");
    lightAmbient = ps("lightAmbient");
    lightDiffuse = ps("lightDiffuse");
    lightSpecular = ps("lightSpecular");
    reflectionStrength = ps("s_reflectionStrength");
    glassColour = ps("s_glassColor");
    reflectionColour = ps("g_reflectionColor");
    illuminateColour = ps("g_illuminateColor");
    cubeColour = ps("s_cubeColor");
}

wsShaderGlass::~wsShaderGlass() {
    // The cube-map set and the borrowed target reference are both let go, in that order.
    cube.release();
    releaseTarget();
}

void wsShaderGlass::borrowTarget() {
    // The target is borrowed at most once. The addRef keeps the texture alive until releaseTarget
    // balances it.
    if (borrowed || !device->postEffectTargets) return;
    borrowed = device->postEffectTargets->firstTargetTexture();
    if (borrowed) borrowed->addRef();
}

void wsShaderGlass::releaseTarget() {
    if (borrowed) borrowed->release();
    borrowed = nullptr;
}

void wsShaderGlass::onLevelEnd() {
    cube.release();
    releaseTarget();
    // Clearing the failure flag lets the next level search for a cube map again.
    cubeFailed = false;
}

void wsShaderGlass::classifyMaterial(wsShaderMaterial& material) {
    if (pair == 163) material.drawClass = 1;
}

void wsShaderGlass::bindMaterialParameters(wsShaderMaterial& material) {
    if (handleSlot >= 0 && handleSlot <= 3) {
        // Material parameters are matched to these five names case-insensitively. Names whose
        // handle is zero are skipped.
        const std::pair<const char*, ConstantHandle> names[] = {{"s_reflectionStrength", reflectionStrength},
                                                                {"s_glassColor", glassColour},
                                                                {"s_cubeColor", cubeColour},
                                                                {"g_reflectionColor", reflectionColour},
                                                                {"g_illuminateColor", illuminateColour}};
        for (uint32_t i = 0; i < material.parameterCount; ++i)
            for (const auto& [n, h] : names)
                if (h && strcasecmp(material.parameters[i].name, n) == 0) material.parameters[i].pixelHandles[handleSlot] = h;
    }
    wsShader::bindMaterialParameters(material);
}

void wsShaderGlass::prepareForModel(const void* visual) {
    // The search order is: the environment set, then the model's own set (both only if they
    // exist), then the default set without an existence test. Once a set is held, or a failure is
    // recorded, later models skip the search until onLevelEnd.
    if (cube.set || cubeFailed) return;
    const std::string& environment = wsCubeMapSource::environmentName;
    if (!environment.empty() && cube.take(cubeMapPath(environment), true)) return;
    if (cube.take(cubeMapPath(modelLeaf(visual)), true)) return;
    // A failed default, or a default set whose first texture is null, marks failure, so no further
    // search happens this level.
    if (!cube.take(kDefaultCubeMaps, false) || !cube.texture) cubeFailed = true;
}

void wsShaderGlass::begin(wsRenderView& view) {
    wsRenderDevice& rd = *device;
    viewProjection = view.viewProjection;
    const wsSurfaceLights l = wsSurfaceLights::fromDirection(view.lightDirections[0]);
    // The sun direction is kept on the object because setObject turns it into model space for each
    // object.
    std::copy(l.sun, l.sun + 4, sun);
    setVertexMatrix(inverseView, invertWorld(view.viewMatrix));
    bindPair();
    cameraPosition(*this, cameraPos, view);
    setVertexVector(lightDir, sun);
    viewLights(*this, view, lightAmbient, lightDiffuse, lightSpecular);
    setPixelFloat(reflectionStrength, 1.0f);
    // These five colours are reset to white at the start of each view.
    for (ConstantHandle h : {glassColour, cubeColour, reflectionColour, maskColour, shadowColour}) setPixelVector(h, 1, 1, 1, 1);
    setVertexVector(repositionVertex, view.repositionParams);
    setPixelVector(repositionPixel, view.repositionParams);
    setPixelFloat(specularScale, 1.0f);
    setPixelVector(specularColour, 1, 1, 1, 1);
    setPixelFloat(specularPower, 16.0f);
    // Stages 13 and 14 clamp their coordinates and filter linearly, including between mip levels.
    for (uint32_t stage : {13u, 14u}) {
        rd.setSamplerAddress(stage, TADDRESS_CLAMP, TADDRESS_CLAMP);
        rd.setSamplerFilter(stage, TEXF_LINEAR, TEXF_LINEAR, TEXF_LINEAR, 0.0f, 1);
    }
    rd.setTexture(13, cube.current());
    // Stage 14 gets the borrowed full-size target, which is null if borrowTarget never succeeded.
    rd.setTexture(14, borrowed);
    setFogConstants(0, *this, view);
}

void wsShaderGlass::setObject(const Matrix& w, wsVisualContext* context, wsShaderMaterial* material, int32_t) {
    wsRenderDevice& rd = *device;
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    setVertexMatrixTranspose(world, w);
    const Matrix inverse = invertWorld(w);
    setVertexMatrixTranspose(worldInverse, inverse);
    float model[4];
    modelSpace(inverse, sun, model);
    setVertexVector(lightDir, model);
    const wsShaderOverrides* r = context && overridesOf ? overridesOf(context) : nullptr;
    // An override tag replaces the borrowed target for this object. A tag outside 0 to 11, such as
    // 12, binds null, and -1 goes back to the borrowed target.
    if (r && r->reflectionView != -1) {
        const int32_t tag = r->reflectionView;
        rd.setTexture(14, tag >= 0 && tag < 12 && rd.postEffectTargets ? rd.postEffectTargets->viewTagTexture(tag) : nullptr);
    } else {
        rd.setTexture(14, borrowed);
    }
    setShadowMap(context && shadowObjectOf ? shadowObjectOf(context) : nullptr, *this);
    applyMaterialParameters(*this, material, false);
}

// ---------------------------------------------------------------------------

wsShaderShiny::wsShaderShiny(wsShaderManager& manager) : wsShaderSurface(manager, 132, 0) { cameraPos = vs("vCameraPos"); }

void wsShaderShiny::prepareForModel(const void* visual) {
    // The first model's cube map serves the whole level.
    if (cube.texture) return;
    // Without a failure flag, a model whose cube-map sets both fail to load makes the next model
    // try again.
    if (!cube.take(cubeMapPath(modelLeaf(visual)), false)) cube.take(kDefaultCubeMaps, false);
}

void wsShaderShiny::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
    cameraPosition(*this, cameraPos, view);
    setFogConstants(0, *this, view);
}

void wsShaderShiny::setObject(const Matrix& w, wsVisualContext*, wsShaderMaterial*, int32_t) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    // The cube map is bound to stage 1 again for each object. It is null until a set with a
    // texture is held.
    device->setTexture(1, cube.current());
    // Written as it stands, not transposed.
    setVertexMatrix(world, w);
}

// ---------------------------------------------------------------------------

wsShaderSea::wsShaderSea(wsShaderManager& manager) : wsShaderSurface(manager, 133, 0) {
    timer = vs("gTimer");
    bumpScale = vs("gBumpScale");
    textureScale = vs("gTextureScale");
    waveScale = vs("gWaveScale");
    bumpSpeed = vs("gBumpSpeed");
    eyePosition = ps("eyePositionWS");
    sunAngle = ps("g_sunAng");
    ambient = ps("g_ambientColor");
    specular = ps("g_specularColor");
}

void wsShaderSea::prepareForModel(const void* visual) {
    if (cube.set || cubeFailed) return;
    const std::string& environment = wsCubeMapSource::environmentName;
    // The environment's "Water" variant is tried first, then the plain environment set, then the
    // model leaf, and finally the default set.
    if (!environment.empty() && cube.take(cubeMapPath(environment + "Water"), true)) return;
    if (!environment.empty() && cube.take(cubeMapPath(environment), true)) return;
    if (cube.take(cubeMapPath(modelLeaf(visual)), true)) return;
    // Only a failed default take records failure for the level.
    if (!cube.take(kDefaultCubeMaps, false)) {
        cubeFailed = true;
        return;
    }
    // A loaded but empty default set lets the next model try again.
    if (!cube.texture) cube.release();
}

void wsShaderSea::bindMaterialParameters(wsShaderMaterial& material) {
    if (handleSlot >= 0 && handleSlot <= 3) {
        const std::pair<const char*, ConstantHandle> names[] = {
            {"gBumpScale", bumpScale}, {"gTextureScale", textureScale}, {"gBumpSpeed", bumpSpeed}};
        // The sea's tunables are bound as vertex constants, unlike the glass and blend colours,
        // which are pixel constants.
        for (uint32_t i = 0; i < material.parameterCount; ++i)
            for (const auto& [n, h] : names)
                if (h && strcasecmp(material.parameters[i].name, n) == 0) material.parameters[i].vertexHandles[handleSlot] = h;
    }
    wsShader::bindMaterialParameters(material);
}

void wsShaderSea::begin(wsRenderView& view) {
    viewProjection = view.viewProjection;
    bindPair();
    const elVec3& eye = view.camera.row[3];
    setPixelVector(eyePosition, eye.x, eye.y, eye.z, 0.0f);
    // The timer is half the render clock: a clock of 10 gives 5.
    setVertexFloat(timer, 0.5f * device->renderClock);
    // These defaults for texture scale, bump scale, wave scale and scroll speed apply until a
    // material's own parameters replace them.
    setVertexVector(textureScale, 10, 10, 0, 0);
    setVertexFloat(bumpScale, 1.0f);
    setVertexFloat(waveScale, 1.0f);
    setVertexVector(bumpSpeed, -0.05f, 0, 0, 0);
    setPixelVector(sunAngle, wsSurfaceLights::fromDirection(view.lightDirections[0]).sun);
    setPixelVector(ambient, view.ambientColours[0]);
    setPixelVector(specular, view.specularColours[0]);
    setFogConstants(0, *this, view);
}

void wsShaderSea::setObject(const Matrix& w, wsVisualContext*, wsShaderMaterial* material, int32_t) {
    setVertexMatrix(worldViewProjection, matrixMultiply(w, viewProjection));
    setVertexMatrixTranspose(world, w);
    wsRenderDevice& rd = *device;
    // The cube map is bound to stage 1 with clamped addressing for each object, because other
    // shaders can use stage 1 between objects.
    rd.setTexture(1, cube.current());
    rd.setSamplerAddress(1, TADDRESS_CLAMP, TADDRESS_CLAMP);
    applyMaterialParameters(*this, material, false);
}
