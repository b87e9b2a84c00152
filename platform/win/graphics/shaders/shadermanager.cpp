/*
 * Builds and owns every shader object and the GPU vertex/pixel pairs behind them. createShaders()
 * compiles each entry of kShaderPairSources, reusing an earlier stage whose source pointer is
 * identical, and then buildTables() fills a main table that maps each kind to an object. Four
 * variant tables point back at objects in that main table, and getShader() answers from whichever
 * table selectTable() last chose. The manager registers itself as a lost-device callback and
 * forwards level begin/end, device loss and reset to every table entry. releaseAll() deletes the
 * objects through the main table only and drops each pair's references.
 */
#include "platform/win/graphics/shaders/shadermanager.h"

#include <new>

#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shaderbasic3d.h"
#include "platform/win/graphics/shaders/shadercar.h"
#include "platform/win/graphics/shaders/shaderdepth.h"
#include "platform/win/graphics/shaders/shaderscreen.h"
#include "platform/win/graphics/shaders/shaderworld.h"

using namespace hostgpu;

namespace {

template <class T>
void releaseShaderObject(T*& object) {
    // Null-safe, and nulls the pointer afterwards, so a second call on the same field does
    // nothing. This lets the failure paths and releaseAll() overlap without releasing an object
    // twice.
    if (object) object->release();
    object = nullptr;
}

// tables[i] belongs to table number kTableNumbers[i]. Slot 0 is the main table that owns the
// objects; numbers not listed here have no table.
constexpr int32_t kTableNumbers[5] = {0, 2, 3, 4, 5};

// The kinds that the variant tables route to their skinned depth and flat shaders.
constexpr int32_t kSkinnedKinds[] = {28, 29, 37, 38, 61, 62, 93, 95, 97, 99};

}  // namespace

wsShaderManager::wsShaderManager(wsRenderDevice& rd) : wsLostDeviceCallback(false), device(rd) {
    device.addLostDeviceCallback(this);
    // Tracked so that the destructor removes the callback only if it was added.
    registered = true;
}

wsShaderManager::~wsShaderManager() {
    // Objects are released before unregistering, so no callback can reach a half-destroyed
    // manager.
    releaseAll();
    if (registered) device.removeLostDeviceCallback(this);
    registered = false;
}

// Linear search over five entries. An unknown number returns nullptr, and every caller must check
// for it.
wsShader** wsShaderManager::tableOf(int32_t number) {
    for (int i = 0; i < 5; ++i)
        if (kTableNumbers[i] == number) return tables[i];
    return nullptr;
}

const wsShader* const* wsShaderManager::tableOf(int32_t number) const {
    for (int i = 0; i < 5; ++i)
        if (kTableNumbers[i] == number) return tables[i];
    return nullptr;
}

bool wsShaderManager::createShaderPair(const char* vertexSource, const char* pixelSource, wsShaderPair& p) {
    Device* d = device.device;
    // With no device the pair is left untouched and creation fails.
    if (!d) return false;
    if (failed(d->createVertexShader(vertexSource, &p.vertexShader))) return false;
    if (failed(ConstantTable::create(p.vertexShader, &p.vertexTable))) {
        // Each failure releases what was already made, in reverse order, so the pair is left
        // all-null rather than half built.
        releaseShaderObject(p.vertexShader);
        return false;
    }
    if (failed(d->createPixelShader(pixelSource, &p.pixelShader))) {
        releaseShaderObject(p.vertexTable);
        releaseShaderObject(p.vertexShader);
        return false;
    }
    if (failed(ConstantTable::create(p.pixelShader, &p.pixelTable))) {
        releaseShaderObject(p.pixelShader);
        releaseShaderObject(p.vertexTable);
        releaseShaderObject(p.vertexShader);
        return false;
    }
    return true;
}

namespace {

// A stage already made for an earlier pair with the same source: the pair
// takes its own references to that stage's shader and constant table.
bool shareStage(const char* source, const wsShaderPair* made, uint32_t count, bool pixel, Shader*& shader, ConstantTable*& table) {
    // Only earlier entries (i < count) are searched. Sources match by pointer identity, not by
    // text, so equal text stored at two addresses is compiled twice.
    for (uint32_t i = 0; i < count; ++i) {
        const char* other = pixel ? kShaderPairSources[i].pixelSource : kShaderPairSources[i].vertexSource;
        Shader* s = pixel ? made[i].pixelShader : made[i].vertexShader;
        ConstantTable* t = pixel ? made[i].pixelTable : made[i].vertexTable;
        // An earlier entry whose stage failed, and so is null, cannot be shared.
        if (other != source || !s || !t) continue;
        // Each sharing pair takes its own reference on both objects. This balances releaseAll(),
        // which releases every pair's pointers separately.
        s->addRef();
        t->addRef();
        shader = s;
        table = t;
        return true;
    }
    return false;
}

}  // namespace

bool wsShaderManager::createShaders() {
    bool ok = true;
    for (uint32_t i = 0; i < kShaderPairCount; ++i) {
        const wsShaderPairSource& src = kShaderPairSources[i];
        wsShaderPair& p = pairs[i];
        const bool vertexShared = shareStage(src.vertexSource, pairs, i, false, p.vertexShader, p.vertexTable);
        const bool pixelShared = shareStage(src.pixelSource, pairs, i, true, p.pixelShader, p.pixelTable);
        // Both stages are borrowed, so nothing is compiled for this entry.
        if (vertexShared && pixelShared) continue;
        if (!vertexShared && !pixelShared) {
            // createShaderPair() is placed before "&& ok" so it still runs after an earlier
            // failure. Every entry is attempted before the cleanup below.
            ok = createShaderPair(src.vertexSource, src.pixelSource, p) && ok;
            continue;
        }
        // One stage shared: make the other alone.
        Device* d = device.device;
        Shader*& shader = vertexShared ? p.pixelShader : p.vertexShader;
        ConstantTable*& table = vertexShared ? p.pixelTable : p.vertexTable;
        const char* source = vertexShared ? src.pixelSource : src.vertexSource;
        // A missing device is reported as kErrInvalidCall and takes the same cleanup path as a
        // compile failure.
        const Result made = !d ? kErrInvalidCall
                            : vertexShared ? d->createPixelShader(source, &shader)
                                           : d->createVertexShader(source, &shader);
        // The constant table is created only if the shader was made, because of ||
        // short-circuiting.
        if (failed(made) || failed(ConstantTable::create(shader, &table))) {
            releaseShaderObject(table);
            releaseShaderObject(shader);
            // The borrowed stage's references are dropped as well, so a failed entry holds nothing
            // at all.
            releaseShaderObject(vertexShared ? p.vertexTable : p.pixelTable);
            releaseShaderObject(vertexShared ? p.vertexShader : p.pixelShader);
            ok = false;
        }
    }
    if (!ok) {
        // Any failure tears down every pair and any existing objects, so the tables are built only
        // from a complete set.
        releaseAll();
        return false;
    }
    buildTables();
    return true;
}

void wsShaderManager::buildTables() {
    // Main table first, so current points at the object table while the variants are still empty.
    selectTable(tableMain);
    wsShader** t = tables[0];
    wsShaderManager& m = *this;
    // Objects come from new (std::nothrow), so a failed allocation leaves a null entry instead of
    // throwing. Every reader treats null as "no shader".
    auto put = [t](int32_t kind, wsShader* shader) { t[kind] = shader; };

    // Kinds 1..6 take Basic2d pairs 0..5.
    for (int32_t i = 0; i < 6; ++i) put(1 + i, new (std::nothrow) wsShaderBasic2d(m, i));
    put(7, new (std::nothrow) wsShaderDrawPrim(m, 0));
    put(8, new (std::nothrow) wsShaderDrawPrim(m, 6));
    put(9, new (std::nothrow) wsShaderDrawPrim(m, 7));
    put(10, new (std::nothrow) wsShaderBasic3d(m, 48, false, false, "ShaderBasic3dLit", 0));
    put(11, new (std::nothrow) wsShaderBasic3d(m, 49, false, false, "ShaderBasic3dPrelit", 0));
    put(12, new (std::nothrow) wsShaderRearView(m, true));
    put(13, new (std::nothrow) wsShaderRearView(m, false));
    static const char* const depthNames[] = {"DepthWrite", "DepthWriteSkinned", "DepthWriteAlphaTest", "DepthWriteNormalAlphaTest",
                                             "DepthNormalWrite", "DepthNormalSkinnedWrite", "DepthNormalMap1Write", "DepthNormalMap2Write",
                                             "DepthNormalMap3Write", "DepthNormalMap4Write", "DepthNormalMap5Write"};
    // Kinds 14..24 take DepthWrite pairs 172..182 in name order. For example, kind 20 is pair 178,
    // DepthNormalMap1Write.
    for (int32_t i = 0; i < 11; ++i) put(14 + i, new (std::nothrow) wsShaderDepthWrite(m, 172 + i, depthNames[i]));
    put(25, new (std::nothrow) wsShaderBasic3d(m, 183, false, false, nullptr, 0));
    put(26, new (std::nothrow) wsShaderBasic3d(m, 184, false, false, nullptr, 0));
    put(27, new (std::nothrow) wsShaderBasic3d(m, 50, false, false, "ShaderBasic3dLitTextured", 0));
    put(28, new (std::nothrow) wsShaderBasic3d(m, 51, false, false, "ShaderBasic3dLitTexturedSkinned", 1));
    put(29, new (std::nothrow) wsShaderNormalMapped(m, 1, 52, "NormalMapLitSkinned"));
    static const char* const prelitNames[] = {"ShaderBasic3dPrelitTextured",
                                              "ShaderBasic3dPrelitTexturedDecal",
                                              "ShaderBasic3dPrelitTexturedDecalShadow",
                                              "ShaderBasic3dPrelitTexturedSoftDistort",
                                              "ShaderBasic3dPrelitTexturedShadow",
                                              "ShaderBasic3dPrelitTexturedAdditive",
                                              "ShaderBasic3dPrelitTexturedAdditiveProject",
                                              "ShaderBasic3dPrelitTexturedSkinned",
                                              "ShaderBasic3dPrelitTexturedSkinnedAdditive",
                                              "ShaderBasic3dPrelitTexturedDynamic",
                                              "ShaderBasic3dPrelitTexturedDynamicSkinned",
                                              "ShaderBasic3dPrelitTexturedAdditiveDynamic",
                                              "ShaderBasic3dPrelitTexturedAdditiveDynamicSkinned",
                                              "ShaderBasic3dDualTexturedPrelit",
                                              "ShaderBasic3dDualTexturedPrelit1UV"};
    for (int32_t i = 0; i < 15; ++i) {
        const int32_t p = 53 + i;
        // Example: i = 8 gives p = 61, which is additive with texture slot 1, so kind 38 is the
        // additive skinned prelit shader. Pairs 58, 59, 64 and 65 are additive with slot 0.
        const bool additive = p == 58 || p == 59 || p == 61 || p == 64 || p == 65;
        const int32_t slot = (p == 60 || p == 61) ? 1 : 0;
        put(30 + i, new (std::nothrow) wsShaderBasic3d(m, p, false, additive, prelitNames[i], slot));
    }
    put(45, new (std::nothrow) wsShaderNormalMapped(m, 0, 72, "NormalMap"));
    put(46, new (std::nothrow) wsShaderNormalMapped(m, 0, 73, "NormalMapLitDirt"));
    put(47, new (std::nothrow) wsShaderNormalMapped(m, 0, 74, "NormalMapLit4"));
    put(48, new (std::nothrow) wsShaderNormalMapped(m, 0, 76, "NormalMapLitDecal"));
    put(49, new (std::nothrow) wsShaderNormalMapped(m, 0, 75, "NormalMapLitMask"));
    static const char* const nmPrelit[] = {"NormalMapPrelit",       "NormalMapPrelitMask",        "NormalMapPrelitDecal",
                                           "NormalMapPrelitDecalMask", "NormalMapPrelitShadow",   "NormalMapPrelitShadowR",
                                           "NormalMapPrelitDecalShadow", "NormalMapPrelitMaskShadow"};
    for (int32_t i = 0; i < 8; ++i) put(50 + i, new (std::nothrow) wsShaderNormalMapped(m, 0, 77 + i, nmPrelit[i]));
    static const char* const specNames[] = {"SpecularMap",
                                            "SpecularMapLitOpaque",
                                            "SpecularMapLitAlpha",
                                            "SpecularMapLitOpaqueSkinned",
                                            "SpecularMapLitAlphaSkinned",
                                            "SpecularMapPrelit",
                                            "SpecularMapPrelitOpaque",
                                            "SpecularMapPrelitOpaqueDecal",
                                            "SpecularMapPrelitOpaqueDecalShadow",
                                            "SpecularMapPrelitAlpha",
                                            "SpecularMapPrelitOpaqueShadow",
                                            "SpecularMapPrelitAlphaShadow",
                                            "SpecularMapPrelitShadow",
                                            "SpecularMapPrelitShadowFake"};
    for (int32_t i = 0; i < 14; ++i) {
        const int32_t p = 85 + i;
        // Pairs 88 and 89 (kinds 61 and 62, the two Skinned names) pass 1; every other pair passes
        // 0.
        put(58 + i, new (std::nothrow) wsShaderSpecularMapped(m, specNames[i], (p == 88 || p == 89) ? 1 : 0, p));
    }
    put(72, new (std::nothrow) wsShaderDebug(m, 1, 0, 1, 1, 101));
    put(73, new (std::nothrow) wsShaderDebug(m, 0, 1, 1, 1, 101));
    put(74, new (std::nothrow) wsShaderDebug(m, 0, 1, 0, 1, 101));
    put(75, new (std::nothrow) wsShaderDebug(m, 1, 1, 1, 1, 101));
    put(76, new (std::nothrow) wsShaderDebug(m, 0, 1, 0, 1, 102));
    put(77, new (std::nothrow) wsShaderDebug(m, 0, 1, 0, 1, 103));
    // Kinds 78..82 take ShadowGen pairs 104..108, and kinds 83..89 take ShadowDraw pairs 109..115.
    // These are the ranges the shadow shaders' own pair numbers expect.
    for (int32_t i = 0; i < 5; ++i) put(78 + i, new (std::nothrow) wsShaderShadowGen(m, 104 + i));
    for (int32_t i = 0; i < 7; ++i) put(83 + i, new (std::nothrow) wsShaderShadowDraw(m, 109 + i));
    put(90, new (std::nothrow) wsShaderDecal(m));
    static const int32_t livery[9][2] = {{0, 119}, {0, 120}, {1, 121}, {0, 122}, {1, 123}, {0, 124}, {1, 125}, {0, 126}, {1, 127}};
    for (int32_t i = 0; i < 9; ++i) put(91 + i, new (std::nothrow) wsShaderCarLivery(m, livery[i][0], livery[i][1]));
    for (int32_t i = 0; i < 4; ++i) put(100 + i, new (std::nothrow) wsShaderCarPaint(m, i));
    put(104, new (std::nothrow) wsShaderCarGlass(m, false, false));
    put(105, new (std::nothrow) wsShaderCarGlass(m, false, true));
    put(106, new (std::nothrow) wsShaderCarGlass(m, true, true));
    put(107, new (std::nothrow) wsShaderGlass(m, 8, "ParticleGlass", 0));
    put(108, new (std::nothrow) wsShaderDrawPrim(m, 10));
    put(109, new (std::nothrow) wsShaderDrawPrim(m, 11));
    put(110, new (std::nothrow) wsShaderDrawPrim(m, 9));
    for (int32_t i = 0; i < 4; ++i) put(111 + i, new (std::nothrow) wsShaderCarLights(m, i));
    put(115, new (std::nothrow) wsShaderCarWheelBlur(m, 0, 0));
    put(116, new (std::nothrow) wsShaderCarWheelBlur(m, 0, 1));
    put(117, new (std::nothrow) wsShaderCarWheelBlur(m, 1, 0));
    put(118, new (std::nothrow) wsShaderCarWheelBlur(m, 1, 1));
    put(119, new (std::nothrow) wsShaderGlass(m, 153, "LitGlassNormSpec", 0));
    put(120, new (std::nothrow) wsShaderGlass(m, 154, "LitGlassNormSpecSkinned", 1));
    put(121, new (std::nothrow) wsShaderGlass(m, 155, "LitGlassNormSpecCube", 0));
    put(133, new (std::nothrow) wsShaderBasic3d(m, 130, true, false, "Sky", 0));
    put(168, new (std::nothrow) wsShaderShiny(m));
    put(169, new (std::nothrow) wsShaderSea(m));
    static const char* const blendNames[] = {"Blend3S",   "Blend3S_Shadow", "Blend3NSDG", "Blend3NSG",        "Blend3NS",
                                             "Blend3NNS", "Blend3NNS_Alpha_Shadow", "Blend3NNS_Shadow", "Blend3SD",
                                             "Blend3SD_Shadow", "Blend3SDR", "Blend3SDR_Shadow", "Blend3NNSD", "Blend2SS",
                                             "Blend2SS_Shadow", "Blend2NNSS", "Blend2NNSS_Shadow", "BlendR",    "BlendR2"};
    for (int32_t i = 0; i < 19; ++i) put(170 + i, new (std::nothrow) wsShaderMegaBlend(m, 134 + i, 0, blendNames[i]));
    put(189, new (std::nothrow) wsShaderBasic3d(m, 116, false, false, "ShadowPack", 0));
    put(190, new (std::nothrow) wsShaderBasic3d(m, 117, false, false, "ShadowPackOpaque", 0));
    static const char* const glassNames[] = {"LitGlass", "PrelitGlass", "PrelitCube", "PrelitCubeMask", "PrelitCubeMask_Shadow"};
    for (int32_t i = 0; i < 5; ++i) put(191 + i, new (std::nothrow) wsShaderGlass(m, 156 + i, glassNames[i], 0));
    static const char* const illumNames[] = {"PrelitIlluminate", "PrelitIlluminate_Shadow", "PrelitIlluminateNoFog", "PrelitFresnel"};
    for (int32_t i = 0; i < 4; ++i) put(196 + i, new (std::nothrow) wsShaderBasic3d(m, 68 + i, false, false, illumNames[i], 0));
    static const char* const cubeNames[] = {"PrelitCubeMaskIlluminate",      "PrelitCubeMaskIlluminate_Shadow", "PrelitCubeMaskNormalShadow",
                                            "PrelitCubeMaskSpecular",        "PrelitCubeMaskSpecularShadow",    "PrelitCubeMaskSpecularFake",
                                            "PrelitCubeMaskSpecularShadowFake"};
    for (int32_t i = 0; i < 7; ++i) put(200 + i, new (std::nothrow) wsShaderGlass(m, 161 + i, cubeNames[i], 0));
    put(207, new (std::nothrow) wsShaderBasic3d(m, 168, false, false, "ShaderBasicZWrite", 0));
    put(208, new (std::nothrow) wsShaderBasic3d(m, 169, false, false, "ShaderBasicZWriteTexture", 0));
    put(209, new (std::nothrow) wsShaderBasic3d(m, 185, false, false, "ShaderBasicMakeZ", 0));
    put(210, new (std::nothrow) wsShaderBasic3d(m, 186, false, false, "ShaderBasicMakeZAlphaTest", 0));
    put(211, new (std::nothrow) wsShaderNormalDiffuseWrite(m, 187, -1, -1, "NormalDiffuseWriteX0"));
    put(212, new (std::nothrow) wsShaderNormalDiffuseWrite(m, 188, 1, -1, "NormalDiffuseWrite10"));
    put(213, new (std::nothrow) wsShaderNormalDiffuseWrite(m, 188, 2, -1, "NormalDiffuseWrite20"));
    put(214, new (std::nothrow) wsShaderNormalDiffuseWrite(m, 188, 3, -1, "NormalDiffuseWrite30"));
    put(215, new (std::nothrow) wsShaderNormalDiffuseWrite(m, 188, 4, -1, "NormalDiffuseWrite40"));
    put(216, new (std::nothrow) wsShaderNormalDiffuseWrite(m, 188, 5, -1, "NormalDiffuseWrite50"));
    put(217, new (std::nothrow) wsShaderNormalDiffuseWrite(m, 189, -1, -1, "NormalDiffuseWriteSkinnedX0"));
    put(218, new (std::nothrow) wsShaderNormalDiffuseWrite(m, 190, 1, -1, "NormalDiffuseWriteSkinned10"));
    static const int32_t liveryPass[5][2] = {{2, 191}, {2, 192}, {2, 193}, {2, 194}, {3, 195}};
    for (int32_t i = 0; i < 5; ++i) put(219 + i, new (std::nothrow) wsShaderCarLivery(m, liveryPass[i][0], liveryPass[i][1]));
    put(224, new (std::nothrow) wsShaderMegaBlend(m, 196, 2, "NormalDiffuseWriteBlend2NNSS"));
    put(225, new (std::nothrow) wsShaderNormalDiffuseWrite(m, 197, 2, 1, "NormalDiffuseWriteDecal"));
    put(227, new (std::nothrow) wsShaderFXAA(m));
    static const int32_t postPairs[29] = {12, 13, 14, 16, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                          27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 45, 46};
    // Kinds 228..256 take the pairs listed, which are not a plain range. Kinds 231 and 232 get
    // pairs 16 and 15, and kinds 255 and 256 get 45 and 46.
    for (int32_t i = 0; i < 29; ++i) put(228 + i, new (std::nothrow) wsShaderPostFx(m, postPairs[i]));
    put(257, new (std::nothrow) wsShaderDrawPrim(m, 39));
    put(258, new (std::nothrow) wsShaderDrawPrim(m, 40));
    for (int32_t i = 0; i < 4; ++i) put(259 + i, new (std::nothrow) wsShaderPostFx(m, 41 + i));
    put(263, new (std::nothrow) wsShaderBasic2d(m, 47));

    // The variant tables: the default everywhere, then the exceptions.
    auto fill = [&](int32_t number, int32_t defaultKind) {
        // Copies pointers out of the main table, so it must run after every put() above. Kinds
        // that are null in t stay null here.
        wsShader** v = tableOf(number);
        for (uint32_t k = 0; k < kKindCount; ++k) v[k] = t[defaultKind];
        return v;
    };
    auto set = [&](wsShader** v, std::initializer_list<int32_t> kinds, int32_t source) {
        for (int32_t k : kinds) v[k] = t[source];
    };
    // Depth table: DepthWrite by default, DepthWriteAlphaTest for kind 16, and DepthWriteSkinned
    // for kind 19 and every skinned kind. For example, kind 28 resolves to pair 173.
    wsShader** depth = fill(tableDepth, 14);
    set(depth, {16}, 16);
    set(depth, {19}, 15);
    for (int32_t k : kSkinnedKinds) depth[k] = t[15];

    // Depth-normal table: DepthNormalWrite by default. Kinds 17 and 19 map to themselves, and the
    // skinned kinds go to DepthNormalSkinnedWrite (kind 19). The later sets pick normal-map
    // writers 1..5 by the kind's textures.
    wsShader** depthNormal = fill(tableDepthNormal, 18);
    set(depthNormal, {17}, 17);
    set(depthNormal, {19}, 19);
    for (int32_t k : kSkinnedKinds) depthNormal[k] = t[19];
    set(depthNormal, {45, 46, 47, 50}, 20);
    set(depthNormal, {48, 49, 51, 52, 54, 55, 185, 186}, 21);
    set(depthNormal, {53}, 22);
    set(depthNormal, {174, 175, 176, 177, 182}, 23);
    set(depthNormal, {172, 173}, 24);

    // Normal-diffuse table: NormalDiffuseWriteX0 by default, with overrides that choose which
    // texture slot feeds stage 1. Kinds 94..98 go to the livery passes at kinds 219..223, and kind
    // 185 goes to the blend writer.
    wsShader** normalDiffuse = fill(tableNormalDiffuse, 211);
    set(normalDiffuse, {19}, 19);
    set(normalDiffuse, {45, 46, 47, 50}, 212);
    set(normalDiffuse, {48, 49, 51, 54, 55, 186}, 213);
    set(normalDiffuse, {53}, 214);
    set(normalDiffuse, {174, 175, 176, 177, 182}, 215);
    set(normalDiffuse, {172, 173}, 216);
    set(normalDiffuse, {185}, 224);
    set(normalDiffuse, {52, 56}, 225);
    set(normalDiffuse, {28, 37, 38, 61, 62}, 217);
    set(normalDiffuse, {29, 99}, 218);
    set(normalDiffuse, {94}, 222);
    set(normalDiffuse, {95}, 223);
    set(normalDiffuse, {96}, 219);
    set(normalDiffuse, {97}, 220);
    set(normalDiffuse, {98}, 221);

    // Flat table: kind 25 by default and kind 26 for skinned kinds.
    wsShader** flat = fill(tableFlat, 25);
    for (int32_t k : kSkinnedKinds) flat[k] = t[26];
}

wsShader* wsShaderManager::getShader(int32_t kind) const {
    // Returns null until a table has been selected, or when kind is out of range.
    if (!current || kind < 0 || uint32_t(kind) >= kKindCount) return nullptr;
    return current[kind];
}

wsShader* wsShaderManager::tableShader(int32_t table, int32_t kind) const {
    const wsShader* const* t = tableOf(table);
    if (!t || kind < 0 || uint32_t(kind) >= kKindCount) return nullptr;
    // Hands out a mutable pointer from the const lookup; the objects themselves are not const.
    return const_cast<wsShader*>(t[kind]);
}

void wsShaderManager::fileShader(int32_t table, int32_t kind, wsShader* shader) {
    wsShader** t = tableOf(table);
    // A bad table or kind is ignored silently. Anything filed into the main table will be deleted
    // by releaseAll(). Anything filed only into a variant table is merely forgotten there.
    if (t && kind >= 0 && uint32_t(kind) < kKindCount) t[kind] = shader;
}

void wsShaderManager::selectTable(int32_t number) {
    wsShader** t = tableOf(number);
    // An unknown number keeps the previous selection.
    if (!t) return;
    current = t;
    currentNumber = number;
}

template <class F>
void wsShaderManager::walk(uint32_t firstKind, F&& f) const {
    // Kind is the outer loop and table the inner one, and a false return from f stops the whole
    // walk. An object held under several kinds or tables is visited once per entry.
    for (uint32_t kind = firstKind; kind < kKindCount; ++kind)
        for (int i = 0; i < 5; ++i)
            if (tables[i][kind] && !f(*tables[i][kind])) return;
}

void wsShaderManager::beginLevel() {
    walk(0, [](wsShader& s) {
        s.onLevelBegin();
        return true;
    });
}

void wsShaderManager::endLevel() {
    walk(0, [](wsShader& s) {
        s.onLevelEnd();
        return true;
    });
}

void wsShaderManager::prepareForModel(int32_t kind, const void* model) {
    if (kind < 0 || uint32_t(kind) >= kKindCount) return;
    // Each table's entry for this kind is prepared, which may be the same object more than once.
    for (int i = 0; i < 5; ++i)
        if (tables[i][kind]) tables[i][kind]->prepareForModel(model);
}

void wsShaderManager::onLost() {
    walk(0, [](wsShader& s) {
        s.onDeviceLost();
        return true;
    });
}

bool wsShaderManager::onReset() {
    bool ok = true;
    // Starts at kind 1, so kind 0 is never reset. The first shader that fails stops the walk, and
    // false is returned.
    walk(1, [&ok](wsShader& s) {
        ok = s.onDeviceReset();
        return ok;
    });
    return ok;
}

void wsShaderManager::releaseAll() {
    // Level-end notifications go out while the tables are still populated.
    endLevel();
    // Every object sits in the main table, possibly in several entries.
    for (uint32_t k = 0; k < kKindCount; ++k) {
        wsShader* s = tables[0][k];
        if (!s) continue;
        // Every later entry holding the same object is cleared before the delete. An object filed
        // under several kinds, such as the shared DrawPrim or Glass objects, is therefore deleted
        // exactly once.
        for (uint32_t j = k; j < kKindCount; ++j)
            if (tables[0][j] == s) tables[0][j] = nullptr;
        delete s;
    }
    for (int i = 1; i < 5; ++i)
        for (wsShader*& s : tables[i]) s = nullptr;
    for (wsShaderPair& p : pairs) {
        // Each pair releases its own references, including those taken by shareStage(). A stage
        // shared by several pairs is therefore freed only when its last pair lets go.
        releaseShaderObject(p.pixelTable);
        releaseShaderObject(p.pixelShader);
        releaseShaderObject(p.vertexTable);
        releaseShaderObject(p.vertexShader);
    }
}
