/*
 * Token pickups. Each gaPickup takes its kind from its record name, builds a model in the driver's
 * colour when the record names none, and hovers with zero gravity. Once smashed, it is marked
 * collected in the profile and hidden from every car. The gaPickupServices hooks reach the profile
 * and the achievements; an unset hook reads as no colour, not collected or zero. gaPickupCounts
 * counts pickups as placed at construction and as collected at smash, and compares profile totals
 * with the limits readTokenLimits loads, so those limits must be read before tokens are collected
 * or every threshold compares against 0.
 */
#include "game/props/pickup.h"

#include <cstdio>
#include <cstring>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/graphics/graphicsdevice.h"
#include "game/level/factories/levelviews.h"
#include "game/level/factories/sceneprops.h"
#include "game/props/propconfig.h"
#include "game/props/propnodes.h"

namespace {

// Without the hook the colour is -1, which picks the uncoloured model path and the white tint.
int32_t colourNow() { return gaPickupServices::driverColour ? gaPickupServices::driverColour() : -1; }

void award(int32_t id) {
    if (gaPickupServices::award) gaPickupServices::award(id);
}

// A negative result becomes 0, so a script value of -3 gives a count of 0.
uint32_t toCount(float value) {
    const int32_t n = gaSaturateToInt(value);
    return n < 0 ? 0u : uint32_t(n);
}

}  // namespace

// Both totals are zeroed first, so a script that cannot be created leaves 0 and 0. The script pool
// is set up before the context is made.
void readTokenLimits(const char* scriptName) {
    TotalTokensInGame = 0;
    TotalSecretTokensInGame = 0;
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource(scriptName));
    if (!context) return;
    readTokenLimitsFrom(context->getGlobal("tokenLimits"));
}

void readTokenLimitsFrom(const elScriptRef& limits) {
    TotalTokensInGame = 0;
    TotalSecretTokensInGame = 0;
    // A value is taken only when it is a number; a non-numeric or absent entry keeps its 0.
    if (limits.type() != kScriptTable) return;
    const elScriptRef total = limits.get("TotalTokensInGame");
    if (total.type() == kScriptNumber) TotalTokensInGame = toCount(total.toFloat());
    const elScriptRef secret = limits.get("TotalSecretTokensInGame");
    if (secret.type() == kScriptNumber) TotalSecretTokensInGame = toCount(secret.toFloat());
}

// The kind is read as unsigned, so -1 fails every test below and changes nothing. Kinds 5 to 8 are
// only counted.
void gaPickupCounts::collect(int32_t kind) {
    const uint32_t k = uint32_t(kind);
    // Achievement 0 is awarded for every sized token, before that token is counted.
    if (k >= 1 && k <= 3) award(0);
    if (k < kKinds) ++collected[k];
    if (k >= 1 && k <= 3) {
        const uint32_t placedByTriggers = gaPickupServices::triggerTokensPlaced ? gaPickupServices::triggerTokensPlaced() : 0;
        // The race sum of kinds 1 to 3 is compared with the tokens the triggers placed. With that
        // hook unset the placed count is 0, so the first token already meets it.
        if (collected[1] + collected[2] + collected[3] >= placedByTriggers) award(31);
        // The profile count is compared in floats with half, three quarters and all of
        // TotalTokensInGame. With a total of 40, 20 tokens award 32, 30 award 33 and 40 award 43;
        // with a total of 0 all three fire.
        const float n = float(gaPickupServices::profileTokenCount ? gaPickupServices::profileTokenCount() : 0);
        const float total = float(TotalTokensInGame);
        if (n >= total * 0.5f) award(32);
        if (n >= total * 0.75f) award(33);
        if (n >= total) award(43);
    } else if (k == 4) {
        const uint32_t n = gaPickupServices::profileSecretCount ? gaPickupServices::profileSecretCount() : 0;
        if (n >= TotalSecretTokensInGame) award(42);
    } else if (k == 0) {
        if (gaPickupServices::countTokenPickup) gaPickupServices::countTokenPickup();
    }
}

void gaPickupCounts::clearCollected() {
    for (uint32_t& c : collected) c = 0;
}

int32_t gaPickupKindOf(const char* recordName) {
    if (!recordName) return -1;
    if (std::strcmp(recordName, "tokensm") == 0) return 1;
    if (std::strcmp(recordName, "tokenmd") == 0) return 2;
    if (std::strcmp(recordName, "tokenlg") == 0) return 3;
    if (std::strcmp(recordName, "tokensecret") == 0) return 4;
    return -1;
}

bool gaPickupModelPath(char* out, size_t size, const char* recordName, int32_t driverColour) {
    static const char* const kColours[] = {"green", "blue", "yellow", "red"};
    // A colour outside 0..3 gives an empty colour part. The size part is the name after its first
    // five characters, so "tokenmd" with colour 1 gives "misc/destructibles/tokenblue/tokenmd".
    const char* colour = driverColour >= 0 && driverColour < 4 ? kColours[driverColour] : "";
    const char* name = recordName ? recordName : "";
    const char* size_ = std::strlen(name) > 5 ? name + 5 : "";
    const int n = std::snprintf(out, size, "misc/destructibles/token%s/token%s", colour, size_);
    // Returns false on an encoding error or when the buffer cut the path short.
    return n >= 0 && size_t(n) < size;
}

gaPickup::gaPickup(const char* entityName, const elMatrix43& transform, const gaPropConfig* record, bool placeOnGround,
                   bool alignToGround)
    : gaPropBase(kKindPickup, entityName, record, transform, placeOnGround, alignToGround) {
    kind = gaPickupKindOf(record ? record->name.c_str() : nullptr);
    // Only kinds 0..8 are counted as placed.
    if (gaPickupCounts* counts = gaPickupCounts::instance())
        if (kind >= 0 && uint32_t(kind) < gaPickupCounts::kKinds) ++counts->placed[kind];
    // Only a record without its own model gets the coloured path, in the driver colour at
    // construction time. A path that does not fit builds nothing.
    if (record && !record->model.isValid()) {
        char model[128];
        if (gaPickupModelPath(model, sizeof model, record->name.c_str(), colourNow())) build(model, transform, nullptr);
    }
    // The light colour is scaled channel by channel by the tint; a green driver's token keeps only
    // the light's green and alpha.
    if (record && record->hasLight && shadow) {
        const elVec4 tint = tintColour();
        shadow->colours[1] = elVec4(record->lightColour.r * tint.x, record->lightColour.g * tint.y,
                                    record->lightColour.b * tint.z, record->lightColour.a * tint.w);
    }
    // Zero gravity keeps the token hovering where it was placed.
    if (btRigidBody* rb = rigidBody()) rb->setGravity(btVector3(0, 0, 0));
    if (kind >= 1 && kind <= 4) {
        // The height comes from the collision node's scale, else from the model's bounding box.
        // With neither, it stays 0 and nothing is moved.
        float height = 0.0f;
        elVec3 a, b;
        if (nodes && nodes->collisionNode >= 0)
            height = nodes->collisionScale.y;
        else if (visual && elGraphicsDevice::instance() &&
                 elGraphicsDevice::instance()->getModelBounds(visual->model, a, b, true))
            height = b.y > a.y ? b.y - a.y : a.y - b.y;
        // Records of type 0 lift the rest transform by half the height. Other types shift only the
        // visual, and syncVisual applies that shift for them.
        if (!record || record->type != 0)
            visualOffset.y = height * 0.5f;
        else
            restTransform.row[3].y += height * 0.5f;
        syncVisual();
    }
}

void gaPickup::hideFromAllCars() {
    for (int16_t& c : cullCounters) c = 0;
    viewMask = 0;
    if (visual) visual->viewMask = 0;
    showVisual(false);
}

void gaPickup::resetContactState() {
    // A pickup the profile already holds stays hidden with physics off, and it skips the base
    // reset entirely.
    if (kind >= 1 && kind <= 4 && gaPickupServices::isCollected) {
        // A pickup the register cannot hold answers -1: it counts as not collected.
        if (gaPickupServices::isCollected(name, colourNow()) == 1) {
            collectedFlag = 1;
            hideFromAllCars();
            setPhysicsActive(false);
            return;
        }
    }
    collectedFlag = 0;
    gaPropBase::resetContactState();
    // Zero gravity is set again after the base reset, which can put the body back into the world.
    if (btRigidBody* rb = rigidBody()) rb->setGravity(btVector3(0, 0, 0));
    if (shadow) shadow->flags2[2] = 1;
}

bool gaPickup::update() {
    // A collected pickup is hidden once, when a car still sees it or it is not yet culled. Setting
    // culled stops this from repeating, and false ends its updates.
    if (collectedFlag) {
        if (isVisibleToSomeCar() || !culled) {
            hideFromAllCars();
            culled = 1;
        }
        return false;
    }
    return gaPropBase::update();
}

void gaPickup::syncVisual() {
    if (!visual) return;
    const elMatrix43& t = m_transform;
    elVec3 at = t.row[3];
    // Unlike the base, the offset applies to every record type but 0 and when there is no record,
    // matching the offset the constructor sets.
    if (!config || config->type != 0) at = at + t.row[0] * visualOffset.x + t.row[1] * visualOffset.y + t.row[2] * visualOffset.z;
    visual->transform = elMatrix43(t.row[0], t.row[1], t.row[2], at);
}

void gaPickup::smash(int32_t playerIndex) {
    // Kind 0 is neither smashed nor counted here.
    if (kind == 0) return;
    if (kind == 4 && unlockName.isValid() && gaPickupServices::unlockItem) gaPickupServices::unlockItem(unlockName.c_str());
    gaPropBase::smash(playerIndex);
    if (shadow) shadow->flags2[2] = 0;
    if (kind >= 1 && kind <= 4) {
        // The collection is stored under the current driver colour, the same key resetContactState
        // later queries.
        if (gaPickupServices::markCollected) gaPickupServices::markCollected(name, colourNow());
        collectedFlag = 1;
        hideFromAllCars();
        if (kind <= 3 && gaPickupServices::addRaceToken) gaPickupServices::addRaceToken();
    }
    if (gaPickupCounts* counts = gaPickupCounts::instance()) counts->collect(kind);
}

elVec4 gaPickup::tintColour() const {
    if (kind >= 1 && kind <= 3) {
        switch (colourNow()) {
            case 0: return elVec4(0.0f, 1.0f, 0.0f, 1.0f);
            case 1: return elVec4(0.0f, 0.96471f, 1.0f, 1.0f);
            case 2: return elVec4(1.0f, 1.0f, 0.0f, 1.0f);
            case 3: return elVec4(1.0f, 0.0f, 0.0f, 1.0f);
            default: return elVec4(1.0f, 1.0f, 1.0f, 1.0f);
        }
    }
    if (kind == 4) return elVec4(0.949f, 0.396f, 0.1333f, 1.0f);
    return elVec4(1.0f, 1.0f, 1.0f, 1.0f);
}
