/*
 * Registers the "InteractZone" entity factory. For each entity it reads the Type, StringToken and
 * EventName texts and drops zones whose test-facility event the profile cannot play. Otherwise it
 * builds a driver-select spot, a driver bay or a plain interaction zone from the Type text and
 * hands it to the trigger manager, or deletes it when there is no manager. create returns 1 when
 * it refuses the entity (no transform, or a missing or over-long text) and 0 in every other case,
 * including an event zone skipped on purpose.
 */
#include "game/trigger/hub/interactzonefactory.h"

#include <cctype>
#include <memory>
#include <string>

#include "game/trigger/hub/hubservices.h"
#include "game/trigger/hub/interactzone.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerproperties.h"

namespace {

// Longest Type and StringToken text accepted; EventName is held to the zone's shorter prompt-text
// limit instead.
constexpr size_t kKeyTextMax = 63;

// An optional text of at most `limit` characters; a longer one refuses the entity.
bool readText(gaTriggerPropertyReader& r, const char* key, size_t limit, std::string& out) {
    // A missing key reads as empty, which always passes the length check.
    out = r.getText(key, "");
    if (out.size() <= limit) return true;
    r.refuse(key, "is too long");
    return false;
}

// An event zone of the test facility whose event the profile cannot play yet.
bool eventUnavailable(const std::string& eventName) {
    gaTriggerHub* hub = gaTriggerHub::instance();
    // With no hub or no event name the zone is kept.
    if (!hub || eventName.empty()) return false;
    std::string token = eventName;
    // The lookup is given a lowercase copy, so "EVENT" and "event" find the same entry.
    for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int32_t index = -1;
    bool ownFlag = false;
    if (!hub->findTestFacilityEvent(token, index, ownFlag)) return false;
    uint32_t flags = 0;
    // An index past the profile's event table reads as unavailable.
    const bool hasEntry = hub->profileEventFlags(index, flags);
    // Unavailable when the index has no profile entry, when the low four bits of its flags are all
    // clear, or when the lookup reported ownFlag as false.
    return !hasEntry || (flags & 0xF) == 0 || !ownFlag;
}

bool isBay(int32_t type) { return gaTriggerInteractZone::bayColour(type) >= 0; }

class InteractZoneFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerInteractZone, count); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        gaTriggerPropertyReader r(p, type, name);
        std::string zoneType, label, eventName;
        if (!r.requireText("Type", zoneType)) return 1;
        if (zoneType.size() > kKeyTextMax) {
            r.refuse("Type", "is too long");
            return 1;
        }
        if (!readText(r, "StringToken", kKeyTextMax, label)) return 1;
        if (!readText(r, "EventName", gaTriggerInteractZone::kPromptTextMax, eventName)) return 1;
        // Returning 0 leaves the entity unrefused while making no zone.
        if (eventUnavailable(eventName)) return 0;
        // Unknown texts give -1, which is neither driver-select nor a bay (bayColour(-1) is -1),
        // so they become plain zones.
        const int32_t kind = gaTriggerInteractZone::typeOf(zoneType.c_str());
        gaTriggerInteractZone* zone = nullptr;
        if (kind == gaTriggerInteractZone::kDriverSelect)
            zone = new gaTriggerDriverSelect(name, *t, label.c_str());
        else if (isBay(kind))  // only the four exact bay texts make bays
            zone = new gaTriggerDriverBay(name, *t, zoneType.c_str());
        else
            zone = new gaTriggerInteractZone(name, *t, zoneType.c_str(), label.c_str(), eventName.c_str());
        if (!zone) return 0;  // a failed block: nothing registered
        // From here the manager holds the zone.
        if (gaTriggerManager* m = gaTriggerManager::instance())
            m->addTrigger(zone);
        else
            delete zone;
        return 0;
    }
};

}  // namespace

// Appends one entry keyed by the entity type name "InteractZone".
void addInteractZoneFactory(std::vector<gaTriggerFactoryEntry>& out) {
    out.push_back({"InteractZone", std::make_unique<InteractZoneFactory>()});
}
