// elUIItem: the node UI screens are built from. An item has a local position
// relative to its parent's anchor point, a box size and anchor, a layer, its
// colours, scale and rotation, a select state with one look per state, sprite
// visuals made from sprite definitions, child items, per-player input masks
// and three sound names. Owners build the tree, lay it out, attach it to a
// view, update it every frame and detach it before it leaves the view.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/colour.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual2d.h"

class elViewport;
struct elUISpriteDef;

enum elUIItemKind : int32_t {
    kUIItemPlain = 0,
    kUIItemText = 1,
    kUIItemSelect = 2,
    kUIItemRoot = 5,
};

enum elUISelectState : int32_t {
    kSelectNormal = 0,
    kSelectFocused = 1,
    kSelectPressed = 2,
    kSelectDisabled = 3,
};

class elUIItem : public elSSPBase {
public:
    // `flags` bits.
    static constexpr uint8_t kVisible = 0x01;
    static constexpr uint8_t kFocusable = 0x02;
    static constexpr uint8_t kSelectable = 0x04;
    static constexpr uint8_t kWrapNavigation = 0x08;
    static constexpr uint8_t kRepeatEveryFrame = 0x10;
    static constexpr uint8_t kFastRepeat = 0x20;
    static constexpr uint8_t kRumbleOnHover = 0x40;
    static constexpr uint8_t kHiddenFlag = 0x80;
    // `flags2` bits.
    static constexpr uint8_t kKeepFocusOnLeave = 0x01;
    static constexpr uint8_t kTransformFromGrandparent = 0x04;
    static constexpr uint8_t kAutoRepeat = 0x08;
    static constexpr uint8_t kActivatedFromIdle = 0x10;
    static constexpr uint8_t kNativeResolution = 0x20;

    // Degrees to radians and back.
    static constexpr float kDegToRad = 0.017453293f;
    static constexpr float kRadToDeg = 57.295778f;

    struct VisualEntry {
        elSSP<elVisual2d> visual;
        const elUISpriteDef* spriteDef = nullptr;
        elVec2 offset{0.0f, 0.0f};
    };

    // An operation the screen applies to the items of a group mask.
    class GroupOperation {
    public:
        virtual ~GroupOperation() = default;
        // False stops the walk.
        virtual bool apply(elUIItem& item) = 0;
    };

    elUIItem(int32_t id, int32_t kind, float x, float y, float width, float height);
    // Kept as is: the destructor does not detach (owners detach first); it only
    // clears its children's parent link, so none is left pointing at it.
    ~elUIItem() override;
    elUIItem(const elUIItem&) = delete;
    elUIItem& operator=(const elUIItem&) = delete;

    virtual int32_t getAnchor() const { return anchor; }
    virtual void setNativeResolution(bool on);
    virtual void setVisible(bool on);
    virtual void setColour(const elColour& c);
    virtual void setGradientColour(const elColour& c) { gradientColour = c; }
    virtual void setColourMode(int32_t mode) { colourMode = mode; }
    virtual void setAlpha(float a);
    virtual void setDisabledColour(const elColour& c) { disabledColour = c; }
    virtual void setScale(const elVec2& s);
    virtual void setScaleCentre(const elVec2& centre);
    virtual void clearScaleCentre();
    virtual void setRotationDegrees(float degrees);
    virtual void setRotation(float radians);
    virtual void setTextureRotationDegrees(float degrees);
    virtual void setRotationCentre(const elVec2& centre);
    virtual void clearRotationCentre();
    virtual void setDisabled(bool on);
    virtual void setGroup(elVisual2d::group* g);
    virtual void attach(elViewport* view);
    virtual void detach();
    virtual void setSelectState(int32_t state, int32_t exceptChildId = -1);
    virtual void update(float dt);
    virtual void postInput(int32_t& activatedId);
    // Input (the screen calls these on its root every frame): each returns
    // the id of the item it activated, or -1, and writes the player out.
    virtual int32_t updatePointer(int32_t& player);
    virtual int32_t handleButtons(int32_t& player);
    virtual int32_t handleClick();
    // Moves the focus from this item to a sibling by the direction bits.
    virtual void navigate(uint32_t directionBits, int32_t player);
    virtual void layout();
    virtual void applyNormalLook();
    virtual void applyFocusLook(bool force);
    virtual void applyPressedLook();
    virtual void applyDisabledLook();
    virtual void playConfirmSound();
    virtual void onPointerEnter(int32_t player);
    virtual void onPointerLeave(int32_t player);

    // Direction bits of the input device's button sets.
    static constexpr uint32_t kDirectionBits = 0x3C0;
    // Buttons AND mask, plus the mask's direction bits held in the second set.
    static uint32_t combineButtons(uint32_t buttons, uint32_t mask, uint32_t directions);
    // Strictly inside the triangle (edges are outside; degenerate: false).
    static bool pointInTriangle(const elVec2& p, const elVec2& a, const elVec2& b, const elVec2& c);
    // distance x (2 - cos) towards the direction; 9999 when behind.
    static float navigationScore(const elVec2& candidate, const elVec2& origin, const elVec2& direction);
    // The four screen corners the pointer is tested against (top-left,
    // top-right, bottom-right, bottom-left); false when they cannot be had.
    bool getHitQuad(elVec2 corners[4]) const;
    bool isPointInside(const elVec2& p) const;
    void focusWithSound();
    bool focusItem(elUIItem* target);
    bool focusById(int32_t wanted);
    // Ends a button or pointer press whose buttons were let go (the first
    // step of update).
    void endReleasedPress();
    // Player 0's pointer for clicks: position, whether it is down (the mouse
    // code held or newly pressed, with the cursor shown when asked) and
    // whether this step activates. False without a device or position.
    static bool readClick(bool& down, bool& activate, elVec2& position, int32_t mouseCode, bool needCursor);

    void addChild(const elSSP<elUIItem>& child);
    void removeChild(const elSSP<elUIItem>& child);
    bool hasChild(const elSSP<elUIItem>& child) const;
    void removeAllChildren();
    elSSP<elUIItem> findById(int32_t id);
    bool applyGroupOperation(uint32_t mask, GroupOperation& op);
    void setAnchor(int32_t code);
    void setPosition(const elVec2& p);
    void setPlayerMaskRecursive(uint32_t mask);
    void setColourRecursive(const elColour& c);
    void setAlphaRecursive(float a);
    // Makes the definition the first sprite's (one is added when there is none).
    void setSprite(const elUISpriteDef* def);
    void addSprite(const elUISpriteDef* def, const elVec2& offset = elVec2(0.0f, 0.0f));
    void setConfirmSound(const elAudioName& name);
    void setCycleSound(const elAudioName& name);
    void setHoverSound(const elAudioName& name);

    // Motion.
    void moveTo(const elVec2& target, float duration, float delay);
    bool isAnimating() const;
    void scaleTo(const elVec2& target, float duration, float delay);
    void scaleToRecursive(const elVec2& target, float duration);
    void setScaleRecursive(const elVec2& s);
    void fadeTo(float alpha, float duration, float delay);
    void rotateTextureTo(float degrees, float duration, float delay);

    // Focus tree queries.
    int32_t findLowestSelectableId() const;
    elUIItem* findFocused();
    elUIItem* findHovered(int32_t player);
    bool isSelectableBy(int32_t player) const;

    // The anchor's fraction of the width and height (0, 0 for unknown codes).
    static elVec2 anchorFactors(int32_t code);
    elVec2 getAnchorOffset() const;
    // Layer plus the layers of every ancestor.
    int32_t effectiveLayer() const;
    bool isVisible() const { return (flags & kVisible) != 0; }
    bool isAttached() const { return viewport.get() != nullptr; }

    int32_t id;
    int32_t kind;
    int32_t selectState = kSelectNormal;
    // What every walk of the screen's update reads, kept together near the top.
    int32_t pressSource = 0;
    int32_t pressPlayer = -1;
    uint32_t pressButtons = 0;
    uint32_t hoverMask = 0;
    uint8_t flags = kVisible | kFocusable | kSelectable | kWrapNavigation;
    uint8_t flags2 = 0;
    std::vector<elSSP<elUIItem>> children;
    elSSP<elVisual2d::group> group;
    elUIItem* parent = nullptr;  // not counted
    elSSP<elViewport> viewport;
    elVec2 position;
    elVec2 topLeft;
    elVec2 size;
    int32_t anchor = 0;
    int32_t layer = 1;
    uint32_t buttonMask = 0;
    uint32_t pointerButtonMask = 1;
    uint32_t playerMask = 0xFFFFFFFFu;
    uint32_t groupMask = 0;
    elColour colour{1, 1, 1, 1};
    elColour disabledColour{1, 1, 1, 1};
    elColour gradientColour{1, 1, 1, 1};
    int32_t colourMode = 0;
    int32_t navigationMode = 0;
    int32_t neighbourIds[4] = {-1, -1, -1, -1};
    elVec2 scale{1, 1};
    elVec2 scaleTarget{1, 1};
    elVec2 scaleVelocity{0, 0};
    float scaleDelay = 0.0f;
    bool scaleCentreSet = false;
    elVec2 scaleCentre{0, 0};
    elVec2 textureScrollSpeed{0, 0};
    float rotation = 0.0f;
    float rotationTarget = 0.0f, rotationVelocity = 0.0f, rotationDelay = 0.0f;
    float textureRotationTarget = 0.0f, textureRotationVelocity = 0.0f, textureRotationDelay = 0.0f;
    bool rotationCentreSet = false;
    elVec2 rotationCentre{0, 0};
    float alphaTarget = 0.0f, alphaDelay = 0.0f, alphaVelocity = 0.0f;
    elAudioName confirmSound;
    elAudioName focusSound;
    elAudioName hoverSound;
    elVec2 moveTarget{0, 0};
    elVec2 moveVelocity{0, 0};
    float moveDelay = 0.0f;
    std::vector<VisualEntry> visuals;
    bool focusPassThrough = false;
    bool stayPressed = false;

protected:
    // Looks: the state's rectangle of every sprite with its colour.
    void applyLook(int32_t state, const elColour& c);
    void placeVisual(VisualEntry& e);
    static void applySpriteDef(elVisual2d& v, const elUISpriteDef& def);
    static void playSound(const elAudioName& name);
};
