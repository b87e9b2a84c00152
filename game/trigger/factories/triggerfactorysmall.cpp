/*
 * Builds the small trigger kinds and holds the pack-path check shared with the other factory
 * files. Most kinds go through makeSimpleTriggerFactory, with a lambda that reads the required
 * keys and constructs the trigger. The death plane and drag-race end have their own classes
 * because they also write state outside the trigger: the death penalty and kill height, or the
 * manager's end line. A lambda that answers false leaves nothing made, and its factory returns 1.
 */
#include "game/trigger/factories/triggerfactorysmall.h"

#include "game/trigger/factories/simplefactory.h"

#include "game/level/factories/scenepath.h"
#include "game/level/levelenvironment.h"
#include "game/trigger/kinds/propkinds.h"
#include "game/trigger/kinds/smallkinds.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggerhelpers.h"
#include "game/trigger/triggermanager.h"

bool checkPackPath(gaTriggerPropertyReader& r, const char* key, const std::string& path, size_t limit) {
    // The length test comes first. With limit 64, a 64-character path is refused at once, and only
    // a shorter path goes on to the scene-name check.
    if (path.size() >= limit) {
        r.refuse(key, "is too long");
        return false;
    }
    // The key is passed to the scene-name check as well, and a refusal here gets its own message.
    if (!gaSceneNameIsSafe(path.c_str(), key)) {
        r.refuse(key, "is not a path inside the packs");
        return false;
    }
    return true;
}

namespace {

class DeathPlaneFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerDeathPlane, count); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        gaTriggerPropertyReader r(p, type, name);
        // A plane counts as a master unless isMaster says otherwise.
        const bool master = r.getBool("isMaster", true);
        // TimePenalty wins when both spellings are present. Only a master plane sets the penalty
        // from either key.
        if (r.has("TimePenalty")) {
            if (master) gaTriggerDeathPlane::deathTimePenalty = r.getFloat("TimePenalty", 0.0f);
        } else if (r.has("TimePenality")) {
            // Kept: older level files carry the key with this spelling.
            if (master) gaTriggerDeathPlane::deathTimePenalty = r.getFloat("TimePenality", 0.0f);
        } else {
            // Kept: a plane without either key clears the penalty, even a
            // non-master one after a master plane set it.
            gaTriggerDeathPlane::deathTimePenalty = 0.0f;
        }
        // A master plane makes no trigger. Its translation height becomes the level's kill height,
        // and the entity counts as read.
        if (master) {
            if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->killHeight = t->row[3].y;
            return 0;
        }
        adoptTrigger(new gaTriggerDeathPlane(name, *t));
        return 0;
    }
};

class DragRaceEndFactory : public gaTriggerEntityFactory {
public:
    void prepare(int32_t count) override { prepareTriggerPool(elPoolId::gaTriggerDragRaceEnd, count); }
    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        gaTriggerPropertyReader r(p, type, name);
        int32_t target = 0;
        // TargetType falls back to 0; a false answer from getInt rejects the entity.
        if (!r.getInt("TargetType", 0, target)) return 1;
        auto* end = new gaTriggerDragRaceEnd(name, *t, target);
        if (!end) return 0;
        gaTriggerManager* m = gaTriggerManager::instance();
        if (!m) {
            delete end;
            return 0;
        }
        // The end line is recorded only after the manager holds the trigger.
        m->addTrigger(end);
        m->dragRaceEndLine = end;  // the last one made wins
        return 0;
    }
};

}  // namespace

// Registers nine type names. The aliases shorten the lambda signature that
// makeSimpleTriggerFactory calls: reader, name, transform and an out pointer for the made trigger.
void addSmallKindFactories(std::vector<gaTriggerFactoryEntry>& out) {
    using reader = gaTriggerPropertyReader;
    using made = gaTriggerBase*;
    out.push_back({"Reverb", makeSimpleTriggerFactory(elPoolId::gaTriggerReverb,
                                                      [](reader& r, const char* name, const elMatrix43& t, made& m) {
                                                          float intensity = 0.0f;
                                                          // Intensity has no fallback, so a missing key fails
                                                          // the entity.
                                                          if (!r.requireFloat("Intensity", intensity)) return false;
                                                          m = new gaTriggerReverb(name, t, intensity);
                                                          return true;
                                                      })});
    out.push_back({"Bloom", makeSimpleTriggerFactory(elPoolId::gaTriggerBloom,
                                                     [](reader&, const char* name, const elMatrix43& t, made& m) {
                                                         m = new gaTriggerBloom(name, t);
                                                         return true;
                                                     })});
    out.push_back({"DeathPlane", std::make_unique<DeathPlaneFactory>()});
    out.push_back({"DriftPoints", makeSimpleTriggerFactory(elPoolId::gaTriggerDriftPoints,
                                                           [](reader& r, const char* name, const elMatrix43& t, made& m) {
                                                               int32_t points = 0;
                                                               float timeGained = 0.0f;
                                                               // Because of short-circuiting, TimeGained is read
                                                               // only after Points is accepted, so at most one
                                                               // refusal is reported.
                                                               if (!r.requireInt("Points", points) ||
                                                                   !r.requireFloat("TimeGained", timeGained))
                                                                   return false;
                                                               m = new gaTriggerDriftPoints(name, t, points, timeGained);
                                                               return true;
                                                           })});
    out.push_back({"Scene", makeSimpleTriggerFactory(elPoolId::gaTriggerScene,
                                                     [](reader& r, const char* name, const elMatrix43& t, made& m) {
                                                         std::string path, button;
                                                         // Both keys must be present before the path is
                                                         // checked, and the 64-character limit counts the
                                                         // whole path.
                                                         if (!r.requireText("FilePath", path) ||
                                                             !r.requireText("Button", button))
                                                             return false;
                                                         if (!checkPackPath(r, "FilePath", path, 64)) return false;
                                                         // Compared exactly: "action" makes a walk-in plate.
                                                         m = new gaTriggerScene(name, t, path.c_str(), button == "Action");
                                                         return true;
                                                     })});
    out.push_back({"AirCircle", makeSimpleTriggerFactory(elPoolId::gaTriggerAirCircle,
                                                         [](reader& r, const char* name, const elMatrix43& t, made& m) {
                                                             const std::string model = r.getText("ResourcePath", "");
                                                             // ResourcePath is optional. Only a given path is
                                                             // checked; an empty one reaches the constructor as
                                                             // an empty string.
                                                             if (!model.empty() &&
                                                                 !checkPackPath(r, "ResourcePath", model, 64))
                                                                 return false;
                                                             m = new gaTriggerAirCircle(name, t, model.c_str());
                                                             return true;
                                                         })});
    out.push_back({"DragRaceEnd", std::make_unique<DragRaceEndFactory>()});
    out.push_back({"DragRaceParachuteZone",
                   makeSimpleTriggerFactory(elPoolId::gaTriggerDragRaceParachuteZone,
                                            [](reader&, const char* name, const elMatrix43& t, made& m) {
                                                m = new gaTriggerDragRaceParachuteZone(name, t);
                                                return true;
                                            })});
    out.push_back({"SnapShot", makeSimpleTriggerFactory(elPoolId::gaTriggerSnapshot,
                                                        [](reader&, const char* name, const elMatrix43& t, made& m) {
                                                            m = new gaTriggerSnapshot(name, t);
                                                            return true;
                                                        })});
}
