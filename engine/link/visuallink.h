// elVisualLink: the live link's "MODEL" object, one 3D model visual in the
// default view whose model the editor names through "Model_File".
// elVisualLinkManager is the factory of such links.
#pragma once

#include <string>

#include "engine/core/memory/ssp.h"
#include "engine/link/link.h"
#include "engine/link/linkfactory.h"

class elVisual3d;

class elVisualLink : public elLink {
public:
    static constexpr uint32_t kParamFlags = 0x200001;

    explicit elVisualLink(const char* name);
    ~elVisualLink() override;

    // "Model_File" takes plain pack resource names only; anything else is
    // refused (and told on stderr), the model left as it was.
    const char* refuseText(const elLinkParam& param, const std::string& value) override;
    // "Model_File": loads the named model, when it is a plain pack resource name.
    void onParamChanged(const elLinkParam& param) override;
    void setTransform(const elMatrix43& m) override;
    void getTransform(elMatrix43& m) override;
    void onHierarchyChanged() override;
    void getWorldTransform(elMatrix43& m) override;
    void groupNameOfFlags(std::string& out, uint32_t flags) override { out = "FixME!"; }
    // Leaves the default view and the factory's list.
    void unregister() override;

    // True for a plain pack resource name: not empty, no "raw:" or "hst:"
    // prefix (no ':' at all), not absolute, no "..", no backslash.
    static bool isPlainResourceName(const std::string& name);

    elSSP<elVisual3d> visual;
    std::string modelFile;
};

class elVisualLinkManager : public elLinkFactory {
public:
    static constexpr const char* kType = "MODEL";
    static constexpr const char* kGroup = "GFX";

    // Made when absent; it enters the link manager's factory list.
    static elVisualLinkManager& create();
    static elVisualLinkManager* instance() { return s_instance; }

    elVisualLinkManager();
    ~elVisualLinkManager() override;

    const char* getType() const override { return kType; }
    const char* getGroup() const override { return kGroup; }
    elLink* create(const char* name) override;

private:
    static inline elVisualLinkManager* s_instance = nullptr;
};
