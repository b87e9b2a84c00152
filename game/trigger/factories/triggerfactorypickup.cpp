/*
 * Builds pickups from the Pickup entity type. A required Type key picks the kind, and an optional
 * Param of under 64 characters goes with it. Token kinds never become triggers; they are placed as
 * props through the gaTriggerPickupServices hooks, and any hook that is unset is skipped. Every
 * other kind becomes a gaTriggerPickup handed to the manager and is then counted through the
 * countPlaced hook.
 */
#include "game/trigger/factories/triggerfactorypickup.h"

#include "game/trigger/kinds/pickups.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerrace.h"

namespace {

const char* tokenPropType(int32_t kind) {
    switch (kind) {
        case kPickupTokenSmall: return "tokensm";
        case kPickupTokenMedium: return "tokenmd";
        case kPickupTokenLarge: return "tokenlg";
        // Only token kinds reach this function, so the default case stands for the secret token.
        default: return "tokensecret";
    }
}

class PickupFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerPickup, count); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        gaTriggerPropertyReader r(p, type, name);
        std::string typeText;
        if (!r.requireText("Type", typeText)) return 1;
        const int32_t kind = gaPickupKindOfType(typeText.c_str());
        if (kind < 0) {
            r.refuse("Type", "names no pickup");
            return 1;
        }
        const std::string param = r.getText("Param", "");
        if (param.size() >= 64) {
            r.refuse("Param", "is too long");
            return 1;
        }
        const bool projectToGround = r.getBool("ProjectToGround", true);
        // This test relies on the token kinds running contiguously from small to secret. A token
        // entity returns 0 whether or not a prop ends up placed.
        if (kind >= kPickupTokenSmall && kind <= kPickupTokenSecret) {
            makeToken(kind, *t, param, projectToGround);
            return 0;
        }
        int32_t shape = kTriggerSphere;
        elMatrix43 at = *t;
        // Aligners use an oriented box and universal pickups use a dome; all other kinds keep the
        // sphere.
        if (kind == kPickupBoostAligner) shape = kTriggerOrientedBox;
        if (kind == kPickupUniversal) {
            shape = kTriggerDome;
            // Scaling the first two basis rows widens the dome, by 1.5 along the first axis and
            // 2.25 along the second. The translation row is unchanged.
            at.row[0] = at.row[0] * 1.5f;
            at.row[1] = at.row[1] * 2.25f;
        }
        auto* pickup = new gaTriggerPickup(at, shape, kind, name);
        if (!pickup) return 0;
        pickup->param = param;
        if (gaTriggerManager* m = gaTriggerManager::instance())
            m->addTrigger(pickup);
        else
            delete pickup;
        // The pickup is counted even when no manager took the trigger.
        if (gaTriggerPickupServices::countPlaced) gaTriggerPickupServices::countPlaced(kind);
        return 0;
    }

private:
    static void makeToken(int32_t kind, const elMatrix43& t, const std::string& param, bool projectToGround) {
        if (gaTriggerPickupServices::hotSeat && gaTriggerPickupServices::hotSeat()) return;
        // Non-secret tokens are added to the level total before any of the checks below, so they
        // count even when no prop is placed.
        if (kind != kPickupTokenSecret && gaTriggerPickupServices::addLevelToken) gaTriggerPickupServices::addLevelToken();
        const char* propType = tokenPropType(kind);
        if (!gaTriggerPickupServices::hasTokenProp || !gaTriggerPickupServices::hasTokenProp(propType)) return;
        std::string tokenName;
        if (!gaPickupTokenNames::next(tokenName)) return;
        gaTriggerRace* race = gaTriggerRace::instance();
        const int32_t colour = race ? race->driverColour() : 0;
        // Collected already, or the colour's records are full: not placed.
        if (gaTriggerPickupServices::registerToken && gaTriggerPickupServices::registerToken(kind, colour, tokenName.c_str()) != 0)
            return;
        // A secret token with a Param is placed only while isLocked reports that Param as locked.
        // An unset isLocked hook lets the token through.
        if (kind == kPickupTokenSecret && !param.empty() && gaTriggerPickupServices::isLocked &&
            !gaTriggerPickupServices::isLocked(param.c_str()))
            return;
        if (gaTriggerPickupServices::makeToken)
            gaTriggerPickupServices::makeToken(tokenName.c_str(), propType, t, kind, param.c_str(), projectToGround);
    }
};

}  // namespace

void addPickupFactory(std::vector<gaTriggerFactoryEntry>& out) {
    out.push_back({"Pickup", std::make_unique<PickupFactory>()});
}
