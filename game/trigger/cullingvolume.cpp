/*
 * Switches a region's triggers and props on and off per player view. Entering makes the volume
 * active, raises each prop's volume count and tells the manager which camera view entered. Update
 * tests the members only while active and tells each neighbour whether any view links it. When a
 * view's link changes, members, props and the visual group follow; the group is shown while any
 * view's link counter is nonzero. Triggers can sit in several volumes: each one's volumeCount
 * tracks how many hold it, and the destructor deletes a member once its count reaches zero.
 */
#include "game/trigger/cullingvolume.h"

#include <algorithm>
#include <strings.h>

#include "engine/visual/drawprim.h"
#include "engine/visual/visualgroup.h"
#include "game/level/factories/levelviews.h"
#include "game/trigger/triggermanager.h"
#include "game/trigger/triggerproperties.h"
#include "game/trigger/triggerrace.h"

gaTriggerCullingVolume::gaTriggerCullingVolume(const char* name_, const elMatrix43& t, const char* links)
    : gaTriggerBase(kTriggerBox, name_, t), linksText(links ? links : "") {
    members.reserve(128);
    props.reserve(128);
    // Bit 1 of extraFlags is the bit the sphere and segment queries require of members before
    // passing a query on.
    extraFlags |= 1;
    group = elSSP<elVisualGroup>(new elVisualGroup(128));
    if (group) {
        // The group starts hidden; onLinkChanged shows it once some view's link counter is
        // nonzero.
        gaLevelViews::setShown(group.get(), false);
        gaLevelViews::showInViews(group.get());
    }
}

gaTriggerCullingVolume::~gaTriggerCullingVolume() {
    // Each member's count drops by one and the volume that takes it to zero deletes it, so a
    // trigger shared with another volume outlives this one.
    for (gaTriggerBase* m : members) {
        if (m->volumeCount > 0) --m->volumeCount;
        if (m->volumeCount == 0) delete m;
    }
    if (group) {
        gaLevelViews::hideFromViews(group.get());
        group->removeAll();
        group = elSSP<elVisualGroup>();
    }
}

void gaTriggerCullingVolume::onCarRespawn(int32_t car, const elMatrix43& carTransform) {
    gaTriggerBase::onCarRespawn(car, carTransform);
    for (gaTriggerBase* m : members) m->onCarRespawn(car, carTransform);
}

void gaTriggerCullingVolume::update() {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    if (active) {
        if (gaTriggerManager* m = gaTriggerManager::instance()) m->testList(members, false);
    }
    // Runs every frame, active or not: each neighbour hears whether any of its four link counters
    // is nonzero.
    for (gaTriggerCullingVolume* n : neighbours) {
        const bool occupied = n->linkCount[0] || n->linkCount[1] || n->linkCount[2] || n->linkCount[3];
        n->onNeighbourVolume(occupied);
    }
}

void gaTriggerCullingVolume::onNeighbourVolume(bool occupied) {
    for (gaTriggerBase* m : members) m->onNeighbourVolume(occupied);
}

void gaTriggerCullingVolume::reset() {
    // Only the kResetKeep bits survive, and the trigger is enabled again.
    flags = (flags & gaTriggerFlags::kResetKeep) | gaTriggerFlags::kEnabled;
    insideMask = 0;
    for (uint16_t& c : linkCount) c = 0;
    // Passing -1 clears links and ring counts without touching active; active is cleared at the
    // end instead.
    for (int32_t v = 0; v < kTriggerMaxViews; ++v) forgetView(v, -1);
    // With every link counter cleared the group is hidden.
    if (group && group->shown) gaLevelViews::setShown(group.get(), false);
    for (gaTriggerBase* m : members) {
        m->reset();
        m->applyStartEnabled();
    }
    // Volume counts are lowered for every prop even if the volume was not active; the prop's
    // counter stops at 0.
    if (propOps.installed())
        for (gaPropBase* p : props) propOps.changeVolumeCount(p, false);
    active = false;
}

void gaTriggerCullingVolume::debugDraw() {
    elDrawPrim* d = elDrawPrim::instance();
    if (!d) return;
    bool anyLink = false;
    for (uint16_t c : linkCount) anyLink = anyLink || c != 0;
    // Debug colours: yellow while active, green while linked for some view, red while view 0 has a
    // ring count, grey otherwise.
    if (active)
        d->setColour(1, 1, 0, 1);
    else if (anyLink)
        d->setColour(0, 1, 0, 1);
    else if (ringCount[0] != 0)
        d->setColour(1, 0, 0, 1);
    else
        d->setColour(0.5f, 0.5f, 0.5f, 1);
    // Each axis row is scaled by the full size, twice the half extent, e.g. a half extent of 3
    // makes the row 6 times its length.
    elMatrix43 box = transform;
    box.row[0] *= 2.0f * halfExtents.x;
    box.row[1] *= 2.0f * halfExtents.y;
    box.row[2] *= 2.0f * halfExtents.z;
    d->addBox(box);
}

void gaTriggerCullingVolume::setEnabled(bool on) {
    for (gaTriggerBase* m : members) m->setEnabled(on);
}

void gaTriggerCullingVolume::onSphereQuery(const elVec3& point, float radius) {
    for (gaTriggerBase* m : members) {
        if (m->isEnabled() && (m->extraFlags & 1) && m->containsPoint(point, radius)) m->onSphereQuery(point, radius);
    }
}

void gaTriggerCullingVolume::onSegmentQuery(const elVec3& a, const elVec3& b) {
    for (gaTriggerBase* m : members) {
        if (m->isEnabled() && (m->extraFlags & 1) && m->intersectsSegment(a, b, nullptr)) m->onSegmentQuery(a, b);
    }
}

void gaTriggerCullingVolume::onLinkChanged(int32_t v, bool live) {
    for (gaTriggerBase* m : members) m->setLinked(v, live);
    bool anyLink = false;
    for (uint16_t c : linkCount) anyLink = anyLink || c != 0;
    // The group is toggled only when its shown state differs from whether any view is linked.
    if (group && (group->shown != 0) != anyLink) gaLevelViews::setShown(group.get(), anyLink);
    if (propOps.installed())
        for (gaPropBase* p : props) propOps.changeCullingCount(p, v, live);
}

void gaTriggerCullingVolume::onEnter(int32_t car, const elVec3& point) {
    // Only the first entry raises the prop counts; later entries only tell the manager.
    if (!active) {
        active = true;
        if (propOps.installed())
            for (gaPropBase* p : props) propOps.changeVolumeCount(p, true);
    }
    gaTriggerRace* race = gaTriggerRace::instance();
    gaTriggerManager* manager = gaTriggerManager::instance();
    if (!race || !manager) return;
    const int32_t v = race->cameraView(car);
    if (v < 0) return;
    manager->enterCullingVolume(this, v);
    // With a second view present, view 1 is entered as well, whichever view the car uses.
    if (race->hasSecondView()) manager->enterCullingVolume(this, 1);
}

void gaTriggerCullingVolume::onExit(int32_t car) {
    // Props let go only when insideMask shows no car left inside.
    if (active && insideMask == 0) {
        active = false;
        if (propOps.installed())
            for (gaPropBase* p : props) propOps.changeVolumeCount(p, false);
    }
    gaTriggerRace* race = gaTriggerRace::instance();
    gaTriggerManager* manager = gaTriggerManager::instance();
    if (!race || !manager) return;
    const int32_t v = race->cameraView(car);
    if (v < 0) return;
    manager->exitCullingVolume(this, v);
    if (race->hasSecondView()) manager->exitCullingVolume(this, 1);
}

void gaTriggerCullingVolume::resolveLinks() {
    // Links resolve once; the text is cleared afterwards, so a second call would have nothing to
    // read.
    if (linksResolved) return;
    linksResolved = true;
    gaTriggerManager* manager = gaTriggerManager::instance();
    std::vector<std::string> pieces;
    splitPieces(linksText.c_str(), pieces);
    neighbours.reserve(pieces.size());
    for (std::string& piece : pieces) {
        // Leading spaces are skipped; trailing ones stay part of the name.
        const size_t start = piece.find_first_not_of(' ');
        // A piece made only of spaces becomes an empty name.
        const std::string wanted = start == std::string::npos ? std::string() : piece.substr(start);
        if (!manager) break;
        for (gaTriggerCullingVolume* v : manager->cullingVolumes) {
            if (strcasecmp(v->nameText(), wanted.c_str()) != 0) continue;
            // The first case-insensitive match is taken; a link naming this volume itself is
            // dropped, and a name matching no volume adds nothing.
            if (strcasecmp(wanted.c_str(), nameText()) != 0) neighbours.push_back(v);
            break;
        }
    }
    linksText.clear();
    linksText.shrink_to_fit();
}

void gaTriggerCullingVolume::linkTrigger(gaTriggerBase* t) {
    if (t->getName() == "oilslick") oilslickMember = true;
    members.push_back(t);
    // A new member takes on the volume's current link state for each view.
    for (int32_t v = 0; v < kTriggerMaxViews; ++v) t->setLinked(v, linkCount[v] != 0);
    // Saturates: a trigger in 255 volumes stays counted as held.
    if (t->volumeCount < 255) ++t->volumeCount;
}

bool gaTriggerCullingVolume::unlinkTrigger(gaTriggerBase* t) {
    auto it = std::find(members.begin(), members.end(), t);
    if (it == members.end()) return false;
    members.erase(it);
    if (t->getName() == "oilslick") oilslickMember = false;
    // Unlike the destructor, unlinking never deletes the trigger, even when its count reaches 0.
    if (t->volumeCount > 0) --t->volumeCount;
    return true;
}

void gaTriggerCullingVolume::forgetView(int32_t v, int32_t previousPlayer) {
    if (v < 0 || v >= kTriggerMaxViews) return;
    // Only a linked view is undone: the volume's counter, then each linked member's, is zeroed and
    // notified once, then the props lose that view.
    if (linkCount[v] != 0) {
        linkCount[v] = 0;
        onLinkChanged(v, false);
        for (gaTriggerBase* m : members) {
            if (m->linkCount[v] != 0) {
                m->linkCount[v] = 0;
                m->onLinkChanged(v, false);
            }
        }
        if (propOps.installed())
            for (gaPropBase* p : props) propOps.changeCullingCount(p, v, false);
    }
    ringCount[v] = 0;
    // A previous player of 0 or more also clears active and insideMask; reset passes -1 to keep
    // them.
    if (previousPlayer >= 0) {
        active = false;
        insideMask = 0;
    }
}

void gaTriggerCullingVolume::notifyNeighbours(int32_t v, bool on) {
    // Neighbours are linked first, then every neighbour of a neighbour gets a ring count change.
    // For example, if A links B and B links A and C, A's call links B and changes the rings of
    // both A and C.
    for (gaTriggerCullingVolume* n : neighbours) n->setLinked(v, on);
    for (gaTriggerCullingVolume* n : neighbours) {
        for (gaTriggerCullingVolume* m : n->neighbours) m->changeRingCount(v, on);
    }
}

void gaTriggerCullingVolume::changeRingCount(int32_t v, bool on) {
    if (v < 0 || v >= kTriggerMaxViews) return;
    bool changed;
    if (on) {
        // Only the edges 0 to 1 and 1 to 0 count: two raises reach 2, and the members unlink only
        // on the second lowering. A lowering at 0 is ignored.
        changed = ringCount[v]++ == 0;
    } else {
        if (ringCount[v] == 0) return;
        changed = --ringCount[v] == 0;
    }
    if (!changed) return;
    for (gaTriggerBase* m : members) {
        // Only members flagged kFollowsNeighbours follow the ring count.
        if (m->flags & gaTriggerFlags::kFollowsNeighbours) m->setLinked(v, on);
    }
}

void gaTriggerCullingVolume::addReplayMembers(std::vector<gaTriggerBase*>& replayList) const {
    for (gaTriggerBase* m : members) {
        if (m->flags & gaTriggerFlags::kReplay) replayList.push_back(m);
    }
}

void gaTriggerCullingVolume::takeReplayMembers(std::vector<gaTriggerBase*>& out) {
    std::vector<gaTriggerBase*> kept;
    for (gaTriggerBase* m : members) {
        if (m->flags & gaTriggerFlags::kReplay) {
            if (m->volumeCount > 0) --m->volumeCount;
            out.push_back(m);
        } else {
            kept.push_back(m);
        }
    }
    // Swapping keeps the remaining members in their old order.
    members.swap(kept);
}

void gaTriggerCullingVolume::linkProp(gaPropBase* p) {
    // Without installed prop ops no prop is ever held.
    if (!p || !propOps.installed()) return;
    props.push_back(p);
    if (group)
        if (elVisual* visual = propOps.visual(p)) group->add(visual);
    for (int32_t v = 0; v < kTriggerMaxViews; ++v) propOps.changeCullingCount(p, v, linkCount[v] != 0);
    if (active) propOps.changeVolumeCount(p, true);
    // Records that one more volume holds the prop; unlinkProp and endActivations undo this.
    propOps.addVolumeLink(p, 1);
}

void gaTriggerCullingVolume::unlinkProp(gaPropBase* p) {
    if (!p || !propOps.installed()) return;
    auto it = std::find(props.begin(), props.end(), p);
    // A prop not held here, or whose link count is already 0, is left alone.
    if (it == props.end() || propOps.volumeLinks(p) == 0) return;
    propOps.addVolumeLink(p, -1);
    for (int32_t v = 0; v < kTriggerMaxViews; ++v)
        if (linkCount[v] != 0) propOps.changeCullingCount(p, v, false);
    if (active) propOps.changeVolumeCount(p, false);
    props.erase(it);
    if (group)
        if (elVisual* visual = propOps.visual(p)) group->remove(visual);
}

void gaTriggerCullingVolume::endActivations() {
    if (!propOps.installed()) {
        props.clear();
        return;
    }
    for (gaPropBase* p : props) {
        // The hold count is lowered only while above zero, so it never goes negative here.
        if (propOps.volumeLinks(p) != 0) propOps.addVolumeLink(p, -1);
        for (int32_t v = 0; v < kTriggerMaxViews; ++v)
            if (linkCount[v] != 0) propOps.changeCullingCount(p, v, false);
        if (active) propOps.changeVolumeCount(p, false);
        if (group)
            if (elVisual* visual = propOps.visual(p)) group->remove(visual);
    }
    props.clear();
}
