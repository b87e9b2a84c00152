/*
 * Loads a visibility set from "graphics/<name>.p" and keeps, for each of the kViewStates player
 * views, flags saying which of the set's object models that view can see. The order of calls is
 * create, then load, then bind. bind parses the file, turns each object name into a model token
 * under the set's directory, and sizes every view's flag vectors to the object count. After that,
 * findVisible or findVisibleAt rebuilds one view's flags from the cells that contain a camera
 * position, and isVisible reads them. Until bind succeeds the object list is empty, so isVisible
 * returns false.
 */
#include "platform/win/visual/resources/pvs.h"

#include <algorithm>

#include "engine/visual/viewports/viewport.h"
#include "platform/win/visual/files/visualfile.h"

elSSP<wsPVS> wsPVS::create(const elModelResource& token, bool) {
    // Visibility sets load at once, whatever the caller asks.
    return elCreateFileResource<wsPVS>(token, false, [](wsPVS&) {});
}

bool wsPVS::load(const char* name) {
    // The path is built before the safety check so that the error report can name it. For example,
    // "levels/town" becomes "graphics/levels/town.p".
    const std::string path = std::string("graphics/") + (name ? name : "") + ".p";
    if (!wsIsSafeResourceName(name)) {
        wsReportVisualError(path, "unsafe name");
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // Any failure in reading or binding is reported under the full path. The error text comes from
    // whichever step failed.
    if (!wsReadVisualFile(path, bytes, &error) || !bind(name, bytes.data(), bytes.size(), &error)) {
        wsReportVisualError(path, error);
        return false;
    }
    return true;
}

bool wsPVS::bind(const char* name, const uint8_t* data, size_t size, std::string* error) {
    // Objects are cleared first, so a failed parse leaves no objects from an earlier bind.
    m_objects.clear();
    if (!wsReadPvsFile(data, size, m_file, error)) {
        // A failed parse resets the file data to defaults, so no half-read cells or names survive.
        m_file = wsPvsFileData();
        return false;
    }
    // The directory is the name up to and including its last "/"; a name
    // without one is its own directory (the object names follow it directly).
    const std::string n = name ? name : "";
    const size_t slash = n.find_last_of('/');
    // With "levels/town" the directory is "levels/", so the object "house" becomes "levels/house".
    // With "town" the directory is "town" itself, so the same object becomes "townhouse".
    const std::string dir = slash == std::string::npos ? n : n.substr(0, slash + 1);
    for (const std::string& object : m_file.objectNames) {
        // One unsafe object name fails the whole bind, and both the file and the object list are
        // emptied.
        if (!wsIsSafeResourceName(object.c_str())) {
            if (error) *error = "unsafe object name";
            m_file = wsPvsFileData();
            m_objects.clear();
            return false;
        }
        m_objects.emplace_back((dir + object).c_str());
    }
    // The second name is prefixed with the same directory, and firstFlag is true exactly when that
    // name is non-empty.
    m_secondName = m_file.secondName.empty() ? std::string() : dir + m_file.secondName;
    m_firstFlag = !m_file.secondName.empty();
    // Every view, not only the ones in use, gets all four vectors sized to the object count and
    // zeroed. This is what lets isVisible index them by object.
    for (wsPVSViewState& v : m_views) {
        v.visible.assign(m_objects.size(), 0);
        v.previous.assign(m_objects.size(), 0);
        v.third.assign(m_objects.size(), 0);
        v.fourth.assign(m_objects.size(), 0);
    }
    return true;
}

void wsPVS::findVisible(const elViewport* view) {
    if (!view || !view->camera) return;
    findVisibleAt(view->playerIndex, view->camera->eye);
}

void wsPVS::findVisibleAt(int32_t playerIndex, const elVec3& p) {
    // A player index outside 0..kViewStates-1 is ignored here and leaves no state changed.
    if (playerIndex < 0 || uint32_t(playerIndex) >= kViewStates) return;
    wsPVSViewState& r = m_views[playerIndex];
    // The old flags are saved before clearing. They are the fallback when the position lies in no
    // cell. The third vector is also cleared on every call, and the fourth is left untouched.
    r.previous = r.visible;
    std::fill(r.visible.begin(), r.visible.end(), 0);
    std::fill(r.third.begin(), r.third.end(), 0);
    // A jump of more than 50 units (2500 is 50 squared) since the last call raises the countdown
    // to at least 2. For example, a move of 60 gives 3600 > 2500, so the countdown becomes 2 and
    // drops to 1 by the end of this call.
    if ((p - r.lastPosition).lengthSquared() > 2500.0f) r.refreshCountdown = std::max(r.refreshCountdown, 2);
    r.lastPosition = p;
    bool inside = false;
    // Flags are the union over every cell containing the position, so overlapping cells add their
    // objects. This relies on each cell's visible list having an entry per object.
    for (const wsPvsCell& cell : m_file.cells) {
        if (!cell.contains(p)) continue;
        inside = true;
        for (size_t i = 0; i < r.visible.size(); ++i)
            if (cell.visible[i]) r.visible[i] = 1;
    }
    // Outside all cells, the view keeps what it saw last time rather than going blank.
    if (!inside) {
        r.visible = r.previous;
        // Only while the countdown is above zero is the nearest cell's set added. After a jump,
        // that covers this call and the next one, as the countdown goes 2 to 1 to 0.
        if (r.refreshCountdown > 0 && !m_file.cells.empty()) {
            const wsPvsCell* nearest = &m_file.cells[0];
            float best = (nearest->centre - p).lengthSquared();
            for (const wsPvsCell& cell : m_file.cells) {
                const float d = (cell.centre - p).lengthSquared();
                // The comparison is strict, so on a tie in centre distance the earlier cell in the
                // file wins.
                if (d < best) {
                    best = d;
                    nearest = &cell;
                }
            }
            for (size_t i = 0; i < r.visible.size(); ++i)
                if (nearest->visible[i]) r.visible[i] = 1;
        }
    }
    if (r.refreshCountdown > 0) --r.refreshCountdown;
}

bool wsPVS::isVisible(int32_t playerIndex, uint32_t object) const {
    // An object index past the end is false even for a player index that would otherwise see
    // everything.
    if (object >= m_objects.size()) return false;
    if (playerIndex < 0 || uint32_t(playerIndex) >= kViewStates) return true;
    return m_views[playerIndex].visible[object] != 0;
}
