/*
 * Turns the script's Props table into gaPropConfig records, one per string or number key, each
 * named by its key. gaLoadPropTable creates a script context for the named resource and hands its
 * Props global to gaReadPropTable. gaReadPropTable clears the output, reserves room for every key
 * and reads each record. A field is taken only when its key holds a value of the expected script
 * type; otherwise the record's default stays.
 */
#include "game/props/propconfig.h"

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "game/level/factories/sceneprops.h"

namespace {

// The value of a key when it has the wanted type; null otherwise.
bool fieldOf(const elScriptRef& record, const char* key, elScriptValueType wanted, elScriptRef& out) {
    out = record.get(key);
    // out is filled even when the type differs; callers use it only when this returns true.
    return out.type() == wanted;
}

void readFloat(const elScriptRef& record, const char* key, float& field) {
    float value = 0.0f;
    if (record.getNumber(key, value)) field = value;
}

void readInt(const elScriptRef& record, const char* key, int32_t& field) {
    float value = 0.0f;
    if (record.getNumber(key, value)) field = gaSaturateToInt(value);
}

void readFlag(const elScriptRef& record, const char* key, uint8_t& field) {
    elScriptRef value;
    // A flag given as a number or string keeps its default.
    if (fieldOf(record, key, kScriptBoolean, value)) field = value.toBool() ? 1 : 0;
}

template <class Token>
void readToken(const elScriptRef& record, const char* key, Token& field) {
    elScriptRef value;
    if (fieldOf(record, key, kScriptString, value)) field = Token(value.toString());
}

gaPropConfig readRecord(const char* name, const elScriptRef& r, float gravityY) {
    gaPropConfig c;
    c.name = elName(name);
    // Gravity defaults to the world's with its sign turned: a world gravityY of -9.8 gives 9.8,
    // which breakAtImpact applies downwards. A Gravity key replaces it as written.
    c.gravity = -gravityY;
    // An entry that is not a table keeps only its name, this gravity and the defaults.
    if (r.type() != kScriptTable) return c;
    readToken(r, "Model", c.model);
    readToken(r, "Anim", c.anim);
    readFloat(r, "BreakForce", c.breakForce);
    readFloat(r, "MoveForce", c.moveForce);
    readFloat(r, "DamageFactor", c.damageFactor);
    readFlag(r, "canNearMiss", c.canNearMiss);
    readFlag(r, "HasShadow", c.hasShadow);
    readFlag(r, "HasLight", c.hasLight);
    // Radius and colour are read whenever the HasLight key exists, even when it is false.
    if (r.hasField("HasLight")) {
        readFloat(r, "LightRadius", c.lightRadius);
        elScriptRef colour;
        if (fieldOf(r, "LightColour", kScriptTable, colour)) c.lightColour = colour.toColour();
    }
    readFloat(r, "Density", c.density);
    readFloat(r, "Mass", c.mass);
    readFloat(r, "Gravity", c.gravity);
    readFloat(r, "Friction", c.friction);
    readToken(r, "Audio", c.audio);
    readToken(r, "Audio2", c.audio2);
    readToken(r, "Audio3", c.audio3);
    readToken(r, "Decal", c.decal);
    readFlag(r, "EmitDust", c.emitDust);
    readFloat(r, "DustScale", c.dustScale);
    readFlag(r, "EmitDebris", c.emitDebris);
    readFloat(r, "DebrisSpread", c.debrisSpread);
    readInt(r, "Points", c.points);
    readFlag(r, "OffGround", c.offGround);
    readInt(r, "Particle", c.particle);
    readInt(r, "Type", c.type);
    readToken(r, "VFX", c.vfx);
    readToken(r, "VFX_OnDrop", c.vfxOnDrop);
    readFlag(r, "InternalCollisions", c.internalCollisions);
    float detonation = -1.0f;
    elScriptRef value;
    // Stored squared: a distance of 4 gives 16. Without the key the default stays.
    if (fieldOf(r, "RemoteDetonationDist", kScriptNumber, value)) {
        detonation = value.toFloat();
        c.remoteDetonationDistSq = detonation * detonation;
    }
    readFloat(r, "ExplosionImpulseInner", c.explosionImpulseInner);
    readFloat(r, "ExplosionImpulseOuter", c.explosionImpulseOuter);
    readFloat(r, "ExplosionImpulse", c.explosionImpulse);
    readFlag(r, "HasOffset", c.hasOffset);
    // The offset takes the first three entries of its table and is read whenever the HasOffset key
    // exists, even when it is false.
    if (r.hasField("HasOffset")) {
        elScriptRef offset;
        if (fieldOf(r, "Offset", kScriptTable, offset))
            c.offset = elVec3(offset.getFloatAt(0), offset.getFloatAt(1), offset.getFloatAt(2));
    }
    // Kept as the table has always been read: the key's presence makes the prop
    // drivable, whatever its value.
    if (r.hasField("Drivable")) c.drivable = 1;
    readInt(r, "Material", c.material);
    c.useCount = 0;
    return c;
}

}  // namespace

void gaReadPropTable(const elScriptRef& props, float gravityY, std::vector<gaPropConfig>& out) {
    out.clear();
    if (props.type() != kScriptTable) return;
    size_t count = 0;
    // A first pass counts the keys so the vector is reserved once; keys of other types are counted
    // but skipped.
    for (elScriptRef key = props.firstKey(); !key.isNil(); key = props.nextKey(key)) ++count;
    out.reserve(count);
    for (elScriptRef key = props.firstKey(); !key.isNil(); key = props.nextKey(key)) {
        // Keys are names; a number key reads as its text.
        const char* text = (key.type() == kScriptString || key.type() == kScriptNumber) ? key.toString() : nullptr;
        if (!text) continue;
        out.push_back(readRecord(text, props.get(key), gravityY));
    }
}

void gaLoadPropTable(const char* scriptName, float gravityY, std::vector<gaPropConfig>& out) {
    out.clear();
    // The output is cleared first, so a script that fails to load leaves it empty.
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource(scriptName));
    if (!context) return;
    gaReadPropTable(context->getGlobal("Props"), gravityY, out);
}
