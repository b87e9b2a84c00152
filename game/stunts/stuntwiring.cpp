/*
 * Connects prop reports to the precision bonus and brackets the level's life of the two stunt
 * managers. The prop hooks look up the bonus singleton on every call, so they do nothing while no
 * bonus manager exists. Destruction runs in the reverse order of creation.
 */
#include "game/stunts/stuntwiring.h"

#include "game/props/propbase.h"
#include "game/props/propconfig.h"
#include "game/props/propservices.h"
#include "game/stats/datatracker.h"
#include "game/stunts/precisionbonus.h"
#include "game/stunts/stunttracker.h"

namespace {

// Message 1 at value 1.0.
constexpr int32_t kBasePointsMessage = 1;

}  // namespace

void gaInstallStuntWiring() {
    gaPropServices::onPropDistance = [](int32_t slot, gaPropBase* prop, float distanceSquared) {
        gaPrecisionBonusManager* bonus = gaPrecisionBonusManager::instance();
        if (!bonus || !prop) return;
        // A prop without a record keeps the record's default: marked.
        const bool nearMiss = !prop->config || prop->config->canNearMiss != 0;
        bonus->onPropDistance(slot, prop, nearMiss, distanceSquared);
    };
    gaPropServices::onPropRemoved = [](gaPropBase* prop) {
        if (gaPrecisionBonusManager* bonus = gaPrecisionBonusManager::instance()) bonus->onPropRemoved(prop);
    };
}

void gaCreateStuntManagers(bool eventMode) {
    gaPrecisionBonusManager* bonus = gaPrecisionBonusManager::create();
    // Only in event mode is basePoints overwritten, with message 1's points at value 1.0;
    // otherwise it keeps whatever create() gave it.
    if (bonus && eventMode) bonus->basePoints = gaDataTracker::getMessagePoints(kBasePointsMessage, 1.0f);
    gaStuntTracker::create();
}

void gaDestroyStuntManagers() {
    gaStuntTracker::destroy();
    gaPrecisionBonusManager::destroy();
}
