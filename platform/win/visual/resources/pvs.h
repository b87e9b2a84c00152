// Visibility sets: a large model split into object models, with per-view
// state of which objects the view's camera can see.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/files/resourceinstance.h"
#include "engine/core/files/resourceregistry.h"
#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"
#include "platform/win/visual/files/pvsfile.h"

class elViewport;

struct wsPVSViewState {
    std::vector<uint8_t> visible;
    std::vector<uint8_t> previous;
    std::vector<uint8_t> third;
    std::vector<uint8_t> fourth;
    elVec3 lastPosition{9999.0f, 9999.0f, 9999.0f};
    int32_t refreshCountdown = 2;
    int32_t word = 0;
};

// Kept under its own tag so the model and its set share one token kind but
// not one registry.
class wsPVS : public elResourceFileInstance<elModelResource> {
public:
    static constexpr uint32_t kViewStates = 12;

    static elSSP<wsPVS> create(const elModelResource& token, bool async);

    bool load(const char* name) override;
    bool bind(const char* name, const uint8_t* data, size_t size, std::string* error = nullptr);

    // Updates the state of the view's player index from its camera position.
    void findVisible(const elViewport* view);
    void findVisibleAt(int32_t playerIndex, const elVec3& position);
    // Whether object i is visible to the player index's view; a player index
    // outside 0..11 sees every object.
    bool isVisible(int32_t playerIndex, uint32_t object) const;

    uint32_t objectCount() const { return static_cast<uint32_t>(m_objects.size()); }
    uint32_t cellCount() const { return static_cast<uint32_t>(m_file.cells.size()); }
    const elModelResource& objectModel(uint32_t i) const { return m_objects[i]; }
    const std::string& secondName() const { return m_secondName; }
    bool firstFlag() const { return m_firstFlag; }
    bool secondFlag() const { return m_file.secondFlag; }
    const wsPVSViewState& viewState(uint32_t i) const { return m_views[i]; }

private:
    wsPvsFileData m_file;
    std::vector<elModelResource> m_objects;
    wsPVSViewState m_views[kViewStates];
    std::string m_secondName;
    bool m_firstFlag = false;
};

using wsPVSHandle = elResourceHandle<wsPVS>;
