// elUIItemText: the UI item that shows a string, literal or looked up by key,
// laid out with one of the UI manager's fonts into a group visual. Every
// visual change of the item reaches the glyph group. A scene link can place
// the item and edit its text live.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/math/matrix43.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uiitem.h"

class elLink;
struct elLinkParam;

class elUIItemText : public elUIItem {
public:
    // The most a link peer may set as the text.
    static constexpr size_t kMaxLinkTextBytes = 4096;

    static elSSP<elUIItemText> create(const char* text, float x, float y, int32_t font, int32_t hAlign,
                                      int32_t vAlign, float wrapWidth, float lineHeight);
    // The text of the key in the string table.
    static elSSP<elUIItemText> createFromKey(const char* key, float x, float y, int32_t font, int32_t hAlign,
                                             int32_t vAlign, float wrapWidth, float lineHeight);

    elUIItemText(const char* text, float x, float y, const elSSP<elUIFont>& font, int32_t hAlign, int32_t vAlign,
                 float wrapWidth, bool flipGlyphs, float lineHeight, bool selectable, elLink* link);
    ~elUIItemText() override;

    int32_t getAnchor() const override;
    void setNativeResolution(bool on) override;
    void setVisible(bool on) override;
    void setColour(const elColour& c) override;
    void setAlpha(float a) override;
    void setDisabledColour(const elColour& c) override;
    void setScale(const elVec2& s) override;
    void setScaleCentre(const elVec2& centre) override;
    void setRotationDegrees(float degrees) override;
    void setRotation(float radians) override;
    void setRotationCentre(const elVec2& centre) override;
    void setGroup(elVisual2d::group* g) override;
    void attach(elViewport* view) override;
    void detach() override;
    void layout() override;
    void applyNormalLook() override;
    void applyFocusLook(bool force) override;
    void applyDisabledLook() override;

    virtual bool isTextShown() const;
    virtual void setFocusColour(const elColour& c) { focusColour = c; }
    virtual float getRotation() const;
    virtual float getRotationDeg() const;
    virtual void onLinkParamChanged(const elLinkParam& param);
    virtual const char* getLinkName() const { return ""; }
    virtual void setLinkTransform(const elMatrix43& m);
    virtual void getLinkTransform(elMatrix43& m) const;
    virtual void linkHookA() {}
    virtual void linkHookB() {}
    // Kept as spelled: the link tool shows this label.
    virtual const char* getLinkTypeLabel() const { return "FixME"; }

    void setText(const char* newText);
    void setTextKey(const char* newKey);
    void setAlphaGradient(float alpha1, float alpha2);
    elSSP<elVisual2d> getVisualGroup() const { return glyphGroup; }
    void setGlyphGroup(elVisual2d* visual) { glyphGroup = visual; }
    // Mirrors every glyph top to bottom.
    void swapGlyphVariant();
    bool hasFocusColour() const { return focusColour.r >= 0.0f; }

    std::string text;
    std::string key;
    elSSP<elVisual2d> glyphGroup;
    elSSP<elUIFont> font;
    int32_t hAlign = 0;
    int32_t vAlign = 0;
    float wrapWidth = 0.0f;
    uint8_t flipGlyphs = 0;
    float lineHeight = -1.0f;
    elColour focusColour{1, 1, 1, 1};
    elLink* link = nullptr;  // not owned

private:
    void setGroupColour(const elColour& c);
};
