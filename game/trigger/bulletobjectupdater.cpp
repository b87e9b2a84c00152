/*
 * Finds and moves the parts an updater names. After the level loads, resolveTargets matches each
 * action's object by exact name and takes the first part whose name starts with the bullet target.
 * It records the axis, the angle in radians and the part's current transform. onEnter always
 * rotates from that stored base, so entering again sets the same angle rather than adding to it.
 * The factory keeps every updater and resolves them all at once; a destroyed updater takes itself
 * out of that list.
 */
#include "game/trigger/bulletobjectupdater.h"

#include <algorithm>
#include <strings.h>

gaTriggerBulletObjectUpdater::gaTriggerBulletObjectUpdater(const char* name_, const elMatrix43& t)
    : gaTriggerBase(kTriggerSphere, name_, t) {}

gaTriggerBulletObjectUpdater::~gaTriggerBulletObjectUpdater() {
    // Removing itself keeps a later factory resolveTargets from reaching a deleted updater.
    if (gaTriggerBulletObjectUpdaterFactory* f = gaTriggerBulletObjectUpdaterFactory::instance()) f->remove(this);
}

void gaTriggerBulletObjectUpdater::resolveTargets() {
    gaTriggerBulletObjects* objects = gaTriggerBulletObjects::instance();
    for (Action& a : actions) {
        if (a.designTarget.empty() || a.bulletTarget.empty() || a.attribute.empty()) continue;
        if (!objects) continue;
        const int32_t object = objects->findObject(a.designTarget.c_str());
        if (object < 0) continue;
        int32_t part = -1;
        const int32_t parts = objects->partCount(object);
        for (int32_t i = 0; i < parts && part < 0; ++i) {
            const char* n = objects->partName(object, i);
            // The bullet target is a case-insensitive prefix of the part's name.
            if (n && strncasecmp(n, a.bulletTarget.c_str(), a.bulletTarget.size()) == 0) part = i;
        }
        int32_t axis = -1;
        if (a.attribute == "RotateX")
            axis = 0;
        else if (a.attribute == "RotateY")
            axis = 1;
        else if (a.attribute == "RotateZ")
            axis = 2;
        // Degrees to radians, e.g. a value of 90 gives about 1.5708; set even when the target
        // stays unresolved.
        a.angle = a.value * 0.017453293f;
        // An unresolved action keeps targetObject at -1, which onEnter skips.
        if (part < 0 || axis < 0) continue;
        a.axis = axis;
        a.base = objects->partTransform(object, part);
        a.targetObject = object;
        a.targetPart = part;
    }
}

void gaTriggerBulletObjectUpdater::onEnter(int32_t, const elVec3&) {
    gaTriggerBulletObjects* objects = gaTriggerBulletObjects::instance();
    if (!objects) return;
    for (const Action& a : actions) {
        if (a.targetObject < 0) continue;
        elMatrix43 m = a.base;
        // The axis is the base transform's own row, normalised, so the turn is about the part's
        // local axis even when that row is scaled.
        const elVec3 axis = a.base.row[a.axis].normalised();
        m.rotateAboutAxis(axis, a.angle);
        objects->setPartTransform(a.targetObject, a.targetPart, m);
        objects->resetPhysicsPairCache();
    }
}

gaTriggerBulletObjectUpdaterFactory::gaTriggerBulletObjectUpdaterFactory() { s_instance = this; }

gaTriggerBulletObjectUpdaterFactory::~gaTriggerBulletObjectUpdaterFactory() {
    // The static is cleared only while it still points at this factory.
    if (s_instance == this) s_instance = nullptr;
}

void gaTriggerBulletObjectUpdaterFactory::remove(gaTriggerBulletObjectUpdater* updater) {
    updaters.erase(std::remove(updaters.begin(), updaters.end(), updater), updaters.end());
}

void gaTriggerBulletObjectUpdaterFactory::resolveTargets() {
    for (gaTriggerBulletObjectUpdater* u : updaters) u->resolveTargets();
}
