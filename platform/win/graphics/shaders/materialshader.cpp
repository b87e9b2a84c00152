// The material shader choice: material type first, then the name, then the
// mesh's vertex components and the material's textures.
#include <cstring>
#include <strings.h>

#include "platform/win/graphics/shaders/shader.h"
#include "platform/win/graphics/shaders/shadermanager.h"

namespace {

// Vertex-component bits tested in the flags given to chooseMaterialShader; kSkinned also picks the
// second column of kTypeKinds.
constexpr uint32_t kFirstUV = 0x2000;
constexpr uint32_t kSecondUV = 0x4000;
constexpr uint32_t kVertexColours = 0x80000;
constexpr uint32_t kTangents = 0x200000;
constexpr uint32_t kSkinned = 0x2000000;

// Means a lookup decided nothing, so the caller goes on to the next rule.
constexpr int32_t kNone = -1;

// Material types 1..89: the kind, and the kind on a skinned mesh.
constexpr int16_t kTypeKinds[90][2] = {
    {0, 0},     {30, 37},   {64, 64},   {50, 50},   {44, 44},   {43, 43},   {35, 38},   {193, 193}, {169, 169}, {172, 172},
    {27, 28},   {59, 61},   {45, 29},   {67, 67},   {60, 62},   {133, 133}, {91, 91},   {192, 192}, {52, 52},   {51, 51},
    {49, 49},   {48, 48},   {119, 120}, {111, 111}, {112, 112}, {53, 53},   {189, 189}, {191, 191}, {194, 194}, {196, 196},
    {199, 199}, {47, 47},   {200, 200}, {174, 174}, {173, 173}, {202, 202}, {204, 204}, {54, 54},   {70, 70},   {34, 34},
    {175, 175}, {92, 93},   {94, 95},   {185, 185}, {115, 115}, {116, 116}, {96, 97},   {206, 206}, {71, 71},   {98, 99},
    {46, 46},   {113, 113}, {114, 114}, {203, 203}, {205, 205}, {117, 117}, {118, 118}, {121, 121}, {56, 56},   {57, 57},
    {198, 198}, {68, 68},   {69, 69},   {41, 42},   {39, 40},   {187, 187}, {182, 182}, {55, 55},   {36, 36},   {186, 186},
    {177, 177}, {33, 33},   {188, 188}, {183, 183}, {170, 170}, {178, 178}, {190, 190}, {184, 184}, {171, 171}, {197, 197},
    {201, 201}, {195, 195}, {179, 179}, {180, 180}, {181, 181}, {176, 176}, {65, 65},   {31, 31},   {32, 32},   {66, 66},
};

// Only these three spellings match; a casing such as "aDD_" does not.
bool containsAdd(const char* s) { return std::strstr(s, "ADD_") || std::strstr(s, "add_") || std::strstr(s, "Add_"); }

// Expects the name already cut at its first "_FB". Exact names are compared ignoring case, in
// table order, whereas "shiny_" is a case-sensitive match anywhere in the name.
int32_t byName(const char* cut) {
    static const std::pair<const char*, int32_t> names[] = {
        {"glassblack", 106}, {"glass", 105}, {"lightglass", 74}, {"Rlight", 112}, {"Blight", 111},
        {"Hlight", 113},     {"Dlight", 114}, {"wheelblurFront", 115}, {"wheelblurRear", 116},
    };
    for (const auto& [name, kind] : names)
        if (strcasecmp(cut, name) == 0) return kind;
    if (std::strstr(cut, "shiny_")) return 168;
    if (strcasecmp(cut, "sea") == 0) return 169;
    return kNone;
}

// Used when neither type, name nor suffix decides, and the first matching rule wins. For example,
// first UV plus tangents plus texture 2 on an unskinned mesh gives 45; add kSkinned and texture 1
// and it gives 29.
int32_t generalRules(uint32_t flags, const wsShaderMaterial& m) {
    const bool skinned = flags & kSkinned;
    if ((flags & kFirstUV) && (flags & kTangents) && skinned && m.hasTexture[1]) return 29;
    if ((flags & kFirstUV) && (flags & kTangents) && m.hasTexture[2]) return 45;
    // Any skinned mesh not caught above gets 28, so the two-UV and vertex-colour rules only ever
    // see unskinned meshes.
    if (skinned) return 28;
    if ((flags & kFirstUV) && (flags & kSecondUV)) {
        // Kept: an unfinished two-UV material shows in the first debug colour.
        if (!m.model && (!m.hasTexture[0] || !m.hasTexture[1])) return 72;
        return 43;
    }
    if (flags & kVertexColours) return m.hasTexture[0] ? 30 : 11;
    if ((flags & kFirstUV) && m.hasTexture[0]) return 27;
    return 10;
}

int32_t chooseKind(uint32_t flags, const wsShaderMaterial& m) {
    const bool skinned = flags & kSkinned;
    // A type in 1..89 alone decides; for example, type 1 gives 30, or 37 when skinned. Type 0 and
    // types above 89 go on to the name rules.
    if (m.type >= 1 && m.type <= 89) return kTypeKinds[m.type][skinned ? 1 : 0];

    char cut[wsShaderMaterial::kNameBytes];
    size_t length = 0;
    while (length < wsShaderMaterial::kNameBytes - 1 && m.name[length] != 0) ++length;
    std::memcpy(cut, m.name, length);
    cut[length] = '\0';
    // Suffix digits: the two characters after the last "_FB", only when
    // both are there.
    char digits[2] = {0, 0};
    bool suffix = false;
    // The name is cut at the first "_FB" while the digits come from the last one, so byName and
    // containsAdd see only the part before any "_FB".
    if (char* first = std::strstr(cut, "_FB")) {
        const char* last = first;
        for (const char* p = first; (p = std::strstr(p, "_FB")) != nullptr; ++p) last = p;
        // Counts the characters after the last "_FB". For example, "metal_FB12" has length 10 and
        // last at 5, so after is 2 and the digits are '1' and '2'; "metal_FB1" gives after 1 and
        // no suffix.
        const size_t after = length - size_t(last - cut) - 3;
        if (after >= 2) {
            digits[0] = last[3];
            digits[1] = last[4];
            suffix = true;
        }
        *first = '\0';
    }
    const int32_t named = byName(cut);
    if (named != kNone) return named;

    // A second digit '1' returns 29 or 45 only when texture 1 exists. Otherwise a first digit
    // other than '0' together with vertex colours decides here. The 35 recorded for ADD_ names
    // survives only in the cases that fall through.
    if (suffix) {
        int32_t result = kNone;
        const bool colours = flags & kVertexColours;
        if (containsAdd(cut) && colours) result = 35;
        if (digits[1] == '1') {
            if (m.hasTexture[1]) return skinned ? 29 : 45;
        } else if (digits[0] != '0' && colours) {
            if (containsAdd(cut)) return 35;
            if (m.hasTexture[1]) return (flags & kSecondUV) ? 43 : 44;
            return m.hasTexture[0] ? 30 : 11;
        }
        if (result != kNone) return result;
    }
    return generalRules(flags, m);
}

}  // namespace

// The bare kind is returned when the main table has no shader at that index, and the material is
// then left unclassified. Otherwise the shader classifies the material, and kindNeedsModel is ORed
// in when it asks for model preparation.
uint32_t chooseMaterialShader(uint32_t vertexFlags, wsShaderManager& manager, wsShaderMaterial& material) {
    const int32_t kind = chooseKind(vertexFlags, material);
    uint32_t result = uint32_t(kind);
    if (wsShader* s = manager.tableShader(wsShaderManager::tableMain, kind)) {
        s->classifyMaterial(material);
        if (s->needsModelPreparation()) result |= wsShaderManager::kindNeedsModel;
    }
    return result;
}
