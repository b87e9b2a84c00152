/*
 * Turns a 2D sprite visual into screen-space draws. The constructor resolves the named texture set
 * and texture once. syncFrame advances the frame animation, copies the visual's state into the
 * snapshot for the frame half (frame & 1) and emits one draw item whose words carry the texture
 * byte, shader kind, render order, pass flags and layer flags. draw later reads the same snapshot,
 * builds quads or polygon geometry in the render device's geometry buffer and issues it through
 * the installed shader hooks. While a draw list is recording, draw also lists the sprite's pixel
 * bounding box and names, and syncMissingTexture keeps such an entry for sprites whose texture was
 * not found.
 */
#include "platform/win/visual/contexts/visual2dcontext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/viewports/viewport.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/visual/contexts/contextshaderhooks.h"

namespace {

// Slot in the render device's draw statistics that 2D draws add to; each draw also counts in slot
// 0.
constexpr uint32_t k2dStatistics = 6;
// Vertex format handed to the geometry-buffer lock for ws2dVertex data.
constexpr int32_t kSpriteVertexFormat = 4;

void copy4(float out[4], const elVec4& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}
void copy2(float out[2], const elVec2& v) {
    out[0] = v.x;
    out[1] = v.y;
}

// Each channel is multiplied by the tint before packing, so an unprojected sprite (tint all 1)
// keeps its colour and a projected group's colour scales every corner.
uint32_t pack(const float c[4], const float tint[4]) {
    return elColour(c[0] * tint[0], c[1] * tint[1], c[2] * tint[2], c[3] * tint[3]).packArgb();
}

// 4x3 rows as a 4x4 row-vector matrix.
hostgpu::Matrix toMatrix(const elMatrix43& m) {
    // Starting from identity keeps the fourth column at (0,0,0,1): rows 0-2 hold the axes and row
    // 3 the translation, for row-vector use.
    hostgpu::Matrix out = hostgpu::Matrix::identity();
    for (int r = 0; r < 4; ++r) {
        out.m[r][0] = m.row[r].x;
        out.m[r][1] = m.row[r].y;
        out.m[r][2] = m.row[r].z;
    }
    return out;
}

// Builds a projected group's matrix in row-vector order: the group transform, then the camera's
// look-at view, then a right-handed perspective.
hostgpu::Matrix groupProjection(const elVisual2d::group& group, const elCamera& camera) {
    // Half the field of view, in radians; a zero tangent yields a zero cotangent instead of a
    // division by zero.
    const float t = std::tan(camera.fov * 0.5f * 0.017453293f);
    const float cot = t != 0.0f ? 1.0f / t : 0.0f;
    const float n = camera.nearDistance, f = camera.farDistance;
    // Equal near and far distances use a depth of 1, so the depth terms stay finite.
    const float depth = f - n != 0.0f ? f - n : 1.0f;
    hostgpu::Matrix perspective = hostgpu::Matrix::zero();
    perspective.m[0][0] = camera.aspect != 0.0f ? cot / camera.aspect : cot;
    perspective.m[1][1] = cot;
    // Near maps to depth 1 and far to 0. For example, n=1 and f=11 give m22=0.1 and m32=1.1. At
    // z=-1: (-0.1+1.1)/1 = 1. At z=-11: -1.1+1.1 = 0.
    perspective.m[2][2] = n / depth;
    perspective.m[2][3] = -1.0f;
    perspective.m[3][2] = n * f / depth;
    // The eye is the camera's row 3, looking along row 2 with row 1 as up.
    const elVec3 eye = camera.transform.row[3], at = eye + camera.transform.row[2], up = camera.transform.row[1];
    const hostgpu::Matrix view = hostgpu::matrixLookAtRH({eye.x, eye.y, eye.z}, {at.x, at.y, at.z}, {up.x, up.y, up.z});
    elMatrix43 transform = group.transform;
    if (group.flip) {
        elMatrix43 mirror;
        mirror.row[1] = elVec3(0, -1, 0);
        transform = transform * mirror;  // the mirror first
    }
    return hostgpu::matrixMultiply(hostgpu::matrixMultiply(toMatrix(transform), view), perspective);
}

// Anchor corners (x0, y0, x1, y1) of a w x h sprite, floored.
void anchorCorners(int32_t anchor, float w, float h, float c[4]) {
    // Anchors outside 0-8 fall back to 0. The anchor is a 3x3 grid: anchor % 3 picks the column
    // (left edge at the position, centred, right edge) and anchor / 3 the row. For example, anchor
    // 4 with w=10 and h=7 gives (-5, -4, 5, 3), since floor(-3.5) is -4 and floor(3.5) is 3.
    const int32_t a = anchor >= 0 && anchor <= 8 ? anchor : 0;
    const float xs[3][2] = {{0, w}, {-w / 2, w / 2}, {-w, 0}};
    const float ys[3][2] = {{0, h}, {-h / 2, h / 2}, {-h, 0}};
    c[0] = std::floor(xs[a % 3][0]);
    c[1] = std::floor(ys[a / 3][0]);
    c[2] = std::floor(xs[a % 3][1]);
    c[3] = std::floor(ys[a / 3][1]);
}

}  // namespace

wsVisual2dContext::wsVisual2dContext(elVisual2d* sprite)
    : wsVisualContext(kVisualKind2d), wsLostDeviceCallback(false), visual(sprite) {
    if (sprite) {
        sheet = sprite->textureSet;
        textureName = sprite->texture;
    }
    // The set path is built from the sheet name. A named texture is looked up by name, otherwise
    // the set's first texture is used. If the set is not loaded, no texture is kept and syncFrame
    // takes the missing-texture path.
    if (sheet.isValid()) {
        char path[256];
        std::snprintf(path, sizeof path, "graphics/%s/batchTextures.brres", sheet.c_str());
        wsTextureSetHandle set = elResourceRegistry<wsTextureSet>::instance().acquire(elTextureResource(path), false);
        if (set.isLoaded()) {
            textureSet = set;
            texture = textureName.isValid() ? set->findTexture(textureName.c_str()) : set->getTexture(0);
            // A set that lacks the wanted texture is released rather than held.
            if (!texture) textureSet.reset();
        }
    }
    // Both frame-half snapshots reserve room for children and polygon points up front.
    for (ws2dSnapshot& s : snapshots) {
        s.children.reserve(16);
        s.polygon.reserve(8);
    }
}

wsVisual2dContext::~wsVisual2dContext() { textureSet.reset(); }

// Steps the visual's frame from firstFrame to lastFrame and wraps back to firstFrame. An
// animationFrame of -1 means not started: the first call only shows firstFrame. Later calls add
// elapsed time and move at most one frame per call, keeping the remainder through fmod. For
// example, 0.1 s per frame with 0.25 s accumulated leaves 0.05 s and advances one frame.
void wsVisual2dContext::advanceFrameAnimation() {
    if (!visual) return;
    elVisual2d& v = *visual;
    const int32_t f0 = v.firstFrame, f1 = v.lastFrame;
    const float d = v.secondsPerFrame;
    // A one-frame range resets the clock and marks the animation as not started, without calling
    // setFrame, so a later range restarts from its first frame.
    if (f0 == f1) {
        animationFrame = -1;
        animationTime = 0;
        return;
    }
    if (animationFrame == -1) {
        animationFrame = f0;
    } else {
        const elGraphicsDevice* device = elGraphicsDevice::instance();
        // Elapsed time is steps × frame seconds × time scale; a frozen clock or a missing device
        // adds nothing.
        if (device && !device->timeFrozen)
            animationTime += float(device->stepCount) * elGraphicsDevice::instance()->getFrameSeconds() *
                             device->timeScale;
        // A frame of no duration never advances.
        if (d > 0.0f && animationTime > d) {
            animationTime = std::fmod(animationTime, d);
            animationFrame = animationFrame >= f1 ? f0 : animationFrame + 1;
        }
    }
    // setFrame is called only when the visual's frame differs from the animation's frame.
    if (v.frame != animationFrame) v.setFrame(animationFrame, true);
}

// Maps text mode and the additive flag to the shader kind written into bits 16-23 of word 0. Text
// modes 1 and 2 ignore the additive flag.
uint32_t wsVisual2dContext::shaderKind(int32_t textMode, bool additive) {
    switch (textMode) {
    case 1: return 12;
    case 2: return 13;
    case 3: return additive ? 6 : 5;
    default: return additive ? 4 : 1;
    }
}

// Writes only snapshots[frame & 1], which draw reads with the same frame value. Returns false when
// no draw item is added.
bool wsVisual2dContext::syncFrame(uint32_t frame, elViewport&, wsRenderView&, vectorfast<wsDrawItem>& items) {
    advanceFrameAnimation();
    if (!visual) return false;
    // Without a texture, the sprite can only be listed for the draw list.
    if (!texture) return syncMissingTexture(frame, items);
    const elVisual2d& v = *visual;
    // A sprite with no polygon and an alpha below 0.0001 is skipped; a polygon sprite is kept
    // whatever its colour alpha.
    if (v.polygon.empty() && v.colour.w < 0.0001f) return false;
    ws2dSnapshot& s = snapshots[frame & 1];
    if (wsDrawList::keepNames) keepNames(s);
    const elVisual2d::group* group = v.spriteGroup.get();
    s.additive = v.additive;
    s.firstLayer = v.firstLayer;
    s.secondLayer = v.secondLayer;
    s.scaleAboutPivot = v.scaleAboutPivot;
    s.rotateAboutPivot = v.rotateAboutPivot;
    // A group counts as projected only when it has a camera. hasGroup copies this value, so a
    // group without a camera is handled as plain screen space.
    s.projected = group && group->camera ? 1 : 0;
    s.hasGroup = s.projected;
    s.groupFlip = group ? group->flip : 0;
    s.eighthFlag = v.eighthFlag;
    s.ninthFlag = v.ninthFlag;
    s.depthTest = group ? group->depthTest : 0;
    s.cullClockwise = group ? group->cullClockwise : 0;
    s.cullCounterClockwise = group ? group->cullCounterClockwise : 0;
    // Without a virtual screen every sprite counts as pixel space, so addToDrawList applies no
    // 1280x720 scaling.
    s.pixelSpace = virtualScreen ? v.pixelSpace : 1;
    s.renderOrder = v.renderOrder;
    copy2(s.position, v.position);
    copy2(s.cellSize, v.cellSize);
    copy2(s.scale, v.scale);
    copy2(s.scalePivot, v.scalePivot);
    copy2(s.rotationPivot, v.rotationPivot);
    // Half a texel inward; a texture of no width or height counts as 1 pixel.
    const float du = 0.5f / (texture->width > 0.0f ? texture->width : 1.0f);
    const float dv = 0.5f / (texture->height > 0.0f ? texture->height : 1.0f);
    // Both corners move by the same half texel: for a 256x128 texture, u moves by 0.5/256 and v by
    // 0.5/128. The child uvs below use the same shift.
    s.uv[0] = v.uvMin.x + du;
    s.uv[1] = v.uvMin.y + dv;
    s.uv[2] = v.uvMax.x + du;
    s.uv[3] = v.uvMax.y + dv;
    s.anchor = v.anchor;
    s.rotation = v.rotation;
    s.colourMode = v.colourMode;
    copy4(s.colourA, v.colour);
    copy4(s.colourB, v.colourB);
    // Projected sprites take the group's tint, transform and projection. Others get a tint of 1
    // and identity matrices, so pack leaves their colours unchanged.
    if (s.projected) {
        for (int i = 0; i < 4; ++i) s.tint[i] = group->colour[i];
        s.groupTransform = group->transform;
        s.projection = groupProjection(*group, *group->camera);
    } else {
        for (float& t : s.tint) t = 1.0f;
        s.groupTransform.setIdentity();
        s.projection = hostgpu::Matrix::identity();
    }
    // Children are rebuilt on every sync from the visual's linked list, in list order; buildQuads
    // relies on that order for chained placement.
    s.children.clear();
    for (const elVisual2d::child* c = v.children.get(); c; c = c->next.get()) {
        ws2dChildQuad& q = s.children.emplace_back();
        q.uv[0] = c->uv[0] + du;
        q.uv[1] = c->uv[1] + dv;
        q.uv[2] = c->uv[2] + du;
        q.uv[3] = c->uv[3] + dv;
        q.x = c->x;
        q.y = c->y;
        q.width = c->width;
        q.height = c->height;
        q.alternativeOrigin = c->alternativeOrigin;
    }
    s.polygon = v.polygon;
    s.polygonMode = v.polygonMode;
    // Six values for the texture-matrix hook: two rotation/scale terms, pivot x and y, then offset
    // x and y.
    s.uvTransform[0] = v.uvRotationScale[0];
    s.uvTransform[1] = v.uvRotationScale[1];
    s.uvTransform[2] = v.uvPivot.x;
    s.uvTransform[3] = v.uvPivot.y;
    s.uvTransform[4] = v.uvOffset.x;
    s.uvTransform[5] = v.uvOffset.y;
    s.addressU = v.addressU;
    s.addressV = v.addressV;
    s.textMode = v.textMode;
    s.textModeParameter = v.textModeParameter;
    s.texture = texture;
    // The fade is zero unless switched on. draw passes it to begin2d and adds a veil entry only
    // when it is nonzero.
    s.backdropFade = v.backdropFadeOn ? v.backdropFade : 0.0f;

    // Texture blending, additive drawing, or an alpha other than 1 in either colour or the tint
    // puts the sprite in the blended pass. Otherwise an alpha-tested texture gets the alpha-test
    // flag.
    const bool blended = texture->blend || s.additive || s.colourA[3] != 1.0f || s.colourB[3] != 1.0f ||
                         s.tint[3] != 1.0f;
    const uint32_t textureByte = uint32_t(texture->slot) & 0xFF;
    const uint32_t order = uint32_t(s.renderOrder);
    wsDrawItem item;
    // Word 0 holds the texture byte in bits 8-15, the shader kind in bits 16-23 and the low byte
    // of the render order in bits 24-31. Word 1 holds the next 14 order bits plus flags. For
    // example, order 0x1234 puts 0x34 in word 0 and 0x12 in word 1.
    item.word[0] = textureByte << 8 | shaderKind(s.textMode, s.additive) << 16 | (order & 0xFF) << 24;
    item.word[1] = ((order >> 8) & 0x3FFF) | wsDrawItem::screenSpace;
    if (blended)
        item.word[1] |= wsDrawItem::blended;
    else if (texture->alphaTest)
        item.word[1] |= wsDrawItem::alphaTest127;
    item.setDepth(0.0f);
    // Words 4-6 carry the full render order, the texture byte and the layer flags.
    item.word[4] = order;
    item.word[5] = textureByte;
    item.word[6] = (s.firstLayer ? wsDrawItem::layerBeforeScene : 0) | (s.projected ? wsDrawItem::layerOwnRectangle : 0) |
                   (s.secondLayer ? wsDrawItem::layerAfterScene : 0);
    items.push_back(item);
    return true;
}

// Copies names and text details that only the draw list uses. A sprite without children reports
// font index -1, which addToDrawList reads as not text. Both callers have already checked that
// visual is non-null.
void wsVisual2dContext::keepNames(ws2dSnapshot& s) const {
    s.textureSetName = sheet.isValid() ? sheet.c_str() : "";
    s.textureName = textureName.isValid() ? textureName.c_str() : "";
    s.spelled = visual->laidOutText;
    s.fontIndex = visual->children ? visual->fontIndex : -1;
    s.missingGlyphs = visual->missingGlyphs;
}

// Fills only what addToDrawList reads: position, projection, colour alpha and tint alpha. Children
// and polygon are cleared and the texture is nulled, so the entry lists just the position point,
// and draw stops before building any geometry.
bool wsVisual2dContext::syncMissingTexture(uint32_t frame, vectorfast<wsDrawItem>& items) {
    // Nothing to draw; while window pictures are asked for, a visible sprite
    // that names a texture which was not found is still listed, at its place.
    const elVisual2d& v = *visual;
    if (!wsDrawList::keepNames || !sheet.isValid() || (v.polygon.empty() && v.colour.w < 0.0001f)) return false;
    ws2dSnapshot& s = snapshots[frame & 1];
    keepNames(s);
    const elVisual2d::group* group = v.spriteGroup.get();
    s.projected = group && group->camera ? 1 : 0;
    s.pixelSpace = virtualScreen ? v.pixelSpace : 1;
    copy2(s.position, v.position);
    s.projection = s.projected ? groupProjection(*group, *group->camera) : hostgpu::Matrix::identity();
    s.colourA[3] = v.colour.w;
    s.tint[3] = s.projected ? group->colour[3] : 1.0f;
    s.children.clear();
    s.polygon.clear();
    s.texture = nullptr;
    wsDrawItem item;
    // This key carries only the render order and the screen-space flag: no texture byte, shader
    // kind or pass flag.
    item.word[0] = (uint32_t(v.renderOrder) & 0xFF) << 24;
    item.word[1] = wsDrawItem::screenSpace;
    item.word[4] = uint32_t(v.renderOrder);
    item.word[6] = (v.firstLayer ? wsDrawItem::layerBeforeScene : 0) | (s.projected ? wsDrawItem::layerOwnRectangle : 0) |
                   (v.secondLayer ? wsDrawItem::layerAfterScene : 0);
    items.push_back(item);
    return true;
}

// Writes the sprite quad and then one quad per child, four vertices each, into out, which must
// hold 4 × (1 + children) vertices; returns the quad count. The size is cell size × texture size.
// For example, a cell of 0.25 on a 256-wide texture is 64 pixels, scaled here unless scaling is
// about the pivot.
uint32_t wsVisual2dContext::buildQuads(const ws2dSnapshot& s, float texWidth, float texHeight, ws2dVertex* out) {
    float w = s.cellSize[0] * texWidth, h = s.cellSize[1] * texHeight;
    if (!s.scaleAboutPivot) {
        w *= s.scale[0];
        h *= s.scale[1];
    }
    float c[4];
    anchorCorners(s.anchor, w, h, c);
    // Corners relative to the position: top-left, top-right, bottom-right, bottom-left.
    float px[4] = {c[0], c[2], c[2], c[0]};
    float py[4] = {c[1], c[1], c[3], c[3]};
    // Each absolute corner is scaled about scalePivot and then made relative to the position
    // again. For example, with position 100, corner 0, pivot 0 and scale 2: (100-0)×2+0-100 = 100.
    if (s.scaleAboutPivot)
        for (int i = 0; i < 4; ++i) {
            px[i] = ((s.position[0] + px[i]) - s.scalePivot[0]) * s.scale[0] + s.scalePivot[0] - s.position[0];
            py[i] = ((s.position[1] + py[i]) - s.scalePivot[1]) * s.scale[1] + s.scalePivot[1] - s.position[1];
        }
    // Rotation by -angle about the position, or about the rotation pivot.
    const float cs = std::cos(-s.rotation), sn = std::sin(-s.rotation);
    // The pivot offsets are relative to the position, because the corners are stored relative to
    // it.
    const float ox = s.rotateAboutPivot ? s.rotationPivot[0] - s.position[0] : 0.0f;
    const float oy = s.rotateAboutPivot ? s.rotationPivot[1] - s.position[1] : 0.0f;
    auto rotate = [&](float& x, float& y) {
        // Zero rotation leaves points exactly as they are instead of passing them through cos/sin
        // rounding.
        if (s.rotation == 0.0f) return;
        const float dx = x - ox, dy = y - oy;
        x = ox + dx * cs - dy * sn;
        y = oy + dx * sn + dy * cs;
    };
    for (int i = 0; i < 4; ++i) rotate(px[i], py[i]);

    uint32_t colours[4];
    const float* top = s.colourA;
    // colourMode 1 is a left-to-right gradient from colourA to colourB, mode 2 a top-to-bottom
    // gradient; any other mode gives colourA to every corner.
    const float* bottom = s.colourMode == 2 ? s.colourB : s.colourA;
    const float* left = s.colourA;
    const float* right = s.colourMode == 1 ? s.colourB : s.colourA;
    if (s.colourMode == 1) {
        colours[0] = colours[3] = pack(left, s.tint);
        colours[1] = colours[2] = pack(right, s.tint);
    } else {
        colours[0] = colours[1] = pack(top, s.tint);
        colours[2] = colours[3] = pack(bottom, s.tint);
    }
    // The corners follow the px/py order, so uv[0..1] belongs to the top-left corner and uv[2..3]
    // to the bottom-right.
    const float us[4] = {s.uv[0], s.uv[2], s.uv[2], s.uv[0]};
    const float vs[4] = {s.uv[1], s.uv[1], s.uv[3], s.uv[3]};
    for (int i = 0; i < 4; ++i)
        out[i] = ws2dVertex{s.position[0] + px[i], s.position[1] + py[i], 0.0f, us[i], vs[i], colours[i]};

    uint32_t quads = 1;
    // Children form a chain: one with the alternative origin (a line start)
    // is placed at its offset from the sprite's position, any other at its
    // offset from the previous child (the first from the sprite's corner).
    // Offsets are UI units, scaled with the sprite.
    float previousX = c[0], previousY = c[1];
    if (s.rotation == 0.0f) {
        // Unrotated chains (text): the same vertices without the rotation step.
        const float sx = s.scale[0], sy = s.scale[1], px = s.position[0], py = s.position[1];
        const float qw = sx * texWidth, qh = sy * texHeight;
        for (const ws2dChildQuad& q : s.children) {
            ws2dVertex* v = out + 4 * quads++;
            // For example, with scale 2, corner x -10 and children at x 5 then 6: the first
            // child's x0 is -10+10 = 0 and the second's is 0+12 = 12. Each child is scale ×
            // texture width × its own width wide.
            const float x0 = (q.alternativeOrigin ? 0.0f : previousX) + q.x * sx;
            const float y0 = (q.alternativeOrigin ? 0.0f : previousY) + q.y * sy;
            previousX = x0;
            previousY = y0;
            const float x1 = px + (x0 + qw * q.width), y1 = py + (y0 + qh * q.height);
            // Children reuse the sprite's corner colours, so a gradient repeats across each glyph
            // rather than spanning the whole text.
            v[0] = ws2dVertex{px + x0, py + y0, 0.0f, q.uv[0], q.uv[1], colours[0]};
            v[1] = ws2dVertex{x1, py + y0, 0.0f, q.uv[2], q.uv[1], colours[1]};
            v[2] = ws2dVertex{x1, y1, 0.0f, q.uv[2], q.uv[3], colours[2]};
            v[3] = ws2dVertex{px + x0, y1, 0.0f, q.uv[0], q.uv[3], colours[3]};
        }
        return quads;
    }
    for (const ws2dChildQuad& q : s.children) {
        ws2dVertex* v = out + 4 * quads++;
        const float originX = q.alternativeOrigin ? 0.0f : previousX, originY = q.alternativeOrigin ? 0.0f : previousY;
        const float x0 = originX + q.x * s.scale[0], y0 = originY + q.y * s.scale[1];
        previousX = x0;
        previousY = y0;
        // Child size is computed as in the unrotated branch; only the corners are rotated
        // afterwards.
        const float cw = s.scale[0] * texWidth * q.width, ch = s.scale[1] * texHeight * q.height;
        float qx[4] = {x0, x0 + cw, x0 + cw, x0};
        float qy[4] = {y0, y0, y0 + ch, y0 + ch};
        const float qu[4] = {q.uv[0], q.uv[2], q.uv[2], q.uv[0]};
        const float qv[4] = {q.uv[1], q.uv[1], q.uv[3], q.uv[3]};
        // Every child corner turns about the same origin as the sprite, so the whole chain rotates
        // as one.
        for (int i = 0; i < 4; ++i) {
            rotate(qx[i], qy[i]);
            v[i] = ws2dVertex{s.position[0] + qx[i], s.position[1] + qy[i], 0.0f, qu[i], qv[i], colours[i]};
        }
    }
    return quads;
}

// Strip and fan modes give points - 2 triangles, so 5 points need 9 indices. A list of 7 points
// needs 6 indices and leaves the last point unused.
uint32_t wsVisual2dContext::polygonIndexCount(uint32_t points, int32_t mode) {
    // Fewer than three points make no triangle; a list uses whole triangles only.
    if (points < 3) return 0;
    if (mode == elVisual2d::polygonList) return points / 3 * 3;
    return 3 * points - 6;
}

// Writes one vertex per point, offset by the sprite position, and triangle indices counted from
// firstVertex. Returns the index count, which matches polygonIndexCount for the same points and
// mode.
uint32_t wsVisual2dContext::buildPolygon(const ws2dSnapshot& s, ws2dVertex* vertices, uint32_t* indices,
                                         uint32_t firstVertex) {
    const uint32_t n = s.polygon.size();
    for (uint32_t i = 0; i < n; ++i) {
        const elVisual2d::polygonPoint& p = s.polygon[i];
        // For example, 0x11223344 (R 11, G 22, B 33, A 44) becomes 0x44112233.
        const uint32_t argb = (p.colour >> 8) | (p.colour << 24);  // RGBA bytes to ARGB
        vertices[i] = ws2dVertex{p.x + s.position[0], p.y + s.position[1], 0.0f, p.u, p.v, argb};
    }
    const uint32_t count = polygonIndexCount(n, s.polygonMode);
    uint32_t* out = indices;
    if (s.polygonMode == elVisual2d::polygonList) {
        // Each triangle is written as (i, i+2, i+1), the reverse of the points' own order.
        for (uint32_t i = 0; i + 2 < n && uint32_t(out - indices) < count; i += 3) {
            *out++ = firstVertex + i;
            *out++ = firstVertex + i + 2;
            *out++ = firstVertex + i + 1;
        }
    } else if (n >= 3) {
        // Strip triangles take consecutive points, while fan triangles all share point 0. Either
        // way, 3 × (n-2) indices are written.
        for (uint32_t i = 0; i + 2 < n; ++i) {
            *out++ = firstVertex + (s.polygonMode == elVisual2d::polygonFan ? 0 : i);
            *out++ = firstVertex + i + 2;
            *out++ = firstVertex + i + 1;
        }
    }
    return uint32_t(out - indices);
}

// Maps the rectangle to clip space with y pointing down: left goes to -1, right to +1, top to +1
// and bottom to -1; z gets a fixed scale and offset. For example, with left 0 and right 1280, x
// 640 becomes 2·640/1280 - 1 = 0.
hostgpu::Matrix wsVisual2dContext::orthographic(float left, float top, float right, float bottom) {
    hostgpu::Matrix m = hostgpu::Matrix::zero();
    // An empty rectangle uses 1 for its width or height so the divisions stay finite.
    const float w = right - left != 0.0f ? right - left : 1.0f;
    const float h = bottom - top != 0.0f ? bottom - top : 1.0f;
    m.m[0][0] = 2.0f / w;
    m.m[1][1] = -2.0f / h;
    m.m[2][2] = 1.0f / 110.0f;
    m.m[3][0] = -(right + left) / w;
    m.m[3][1] = (bottom + top) / h;
    m.m[3][2] = 1.0f / 11.0f;
    m.m[3][3] = 1.0f;
    return m;
}

// Adds one entry per sprite, holding its names, alpha, text details and the pixel bounding box of
// every placed point. Entries whose points all fall behind the camera are not added.
void wsVisual2dContext::addToDrawList(wsDrawList& list, const ws2dSnapshot& s, const char* viewName) {
    const float* rect = list.viewRectangle();
    // Sprites not in pixel space are laid out on a 1280x720 grid and scaled to the list's size; on
    // 1920x1080 both factors are 1.5.
    const float sx = s.pixelSpace ? 1.0f : float(list.width()) / 1280.0f;
    const float sy = s.pixelSpace ? 1.0f : float(list.height()) / 720.0f;
    // A vertex in pixels of the game area; false behind a projected group's camera.
    auto toPixels = [&](const ws2dVertex& v, float& x, float& y) {
        if (!s.projected) {
            x = v.x * sx;
            y = v.y * sy;
            return true;
        }
        // Only x and y feed the projection, since z is 0. A w of 1e-6 or less means the point is
        // behind or on the camera plane, and it is dropped.
        const hostgpu::Matrix& m = s.projection;
        const float cx = v.x * m.m[0][0] + v.y * m.m[1][0] + m.m[3][0];
        const float cy = v.x * m.m[0][1] + v.y * m.m[1][1] + m.m[3][1];
        const float cw = v.x * m.m[0][3] + v.y * m.m[1][3] + m.m[3][3];
        if (!(cw > 1e-6f)) return false;
        // Clip x from -1 to 1 spans rect[0] to rect[0]+rect[2]. Clip y runs from +1 at rect[1]
        // down to -1 at rect[1]+rect[3]. So (0,0) lands at the rectangle's centre.
        x = rect[0] + (cx / cw + 1.0f) * 0.5f * rect[2];
        y = rect[1] + (1.0f - cy / cw) * 0.5f * rect[3];
        return true;
    };
    wsDrawListEntry e;
    e.view = viewName ? viewName : "";
    e.order = s.renderOrder;
    e.textureSet = s.textureSetName;
    e.texture = s.textureName;
    e.found = s.texture != nullptr;
    e.alpha = s.colourA[3] * s.tint[3];
    e.text = s.fontIndex >= 0;
    e.spelled = s.spelled;
    e.font = s.fontIndex;
    e.missingGlyphs = s.missingGlyphs;
    // The box starts inverted; if no point grows it, the check before the entry is added sees it
    // still inverted.
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    auto grow = [&](float x, float y) {
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x);
        box[3] = std::max(box[3], y);
    };
    // Polygons list their points, a sprite without a texture lists only its position, and textured
    // sprites list their quad corners.
    if (!s.polygon.empty()) {
        for (const elVisual2d::polygonPoint& p : s.polygon) {
            float x, y;
            if (toPixels(ws2dVertex{p.x + s.position[0], p.y + s.position[1], 0, 0, 0, 0}, x, y)) grow(x, y);
        }
    } else if (!s.texture) {
        float x, y;
        if (toPixels(ws2dVertex{s.position[0], s.position[1], 0, 0, 0, 0}, x, y)) grow(x, y);
    } else {
        // The thread-local scratch is reused across calls and sized to the 4 × (1 + children)
        // vertices that buildQuads writes.
        thread_local std::vector<ws2dVertex> quads;
        quads.resize(4 * (1 + size_t(s.children.size())));
        const uint32_t count = buildQuads(s, s.texture->width, s.texture->height, quads.data());
        // A text's own quad is its blank glyph: only the glyphs count.
        int32_t facing = 0, mirrored = 0, flipped = 0;
        for (uint32_t q = e.text ? 1 : 0; q < count; ++q) {
            const ws2dVertex* v = &quads[4 * q];
            float px[4], py[4];
            bool placed = true;
            // Every corner is converted, but the quad counts only if all four corners are in front
            // of the camera.
            for (int i = 0; i < 4; ++i) placed = toPixels(v[i], px[i], py[i]) && placed;
            if (!placed) continue;
            // A quad its group culls (its winding on the screen, corners in
            // the order top-left, top-right, bottom-right, bottom-left: a
            // positive area runs clockwise) is not drawn and not listed.
            if (s.projected && (s.cullClockwise || s.cullCounterClockwise)) {
                float area = 0.0f;
                for (int i = 0; i < 4; ++i) area += px[i] * py[(i + 1) % 4] - px[(i + 1) % 4] * py[i];
                if ((s.cullClockwise && area > 0.0f) || (s.cullCounterClockwise && area < 0.0f)) continue;
            }
            // These are the summed x and y extents of the top and left edges; a quad with both
            // under 0.01 pixels is skipped.
            const float width = std::fabs(px[1] - px[0]) + std::fabs(py[1] - py[0]);
            const float height = std::fabs(px[3] - px[0]) + std::fabs(py[3] - py[0]);
            if (width < 0.01f && height < 0.01f) continue;
            for (int i = 0; i < 4; ++i) grow(px[i], py[i]);
            // Texture u runs from corner 0 to corner 1 and v from corner 0 to
            // corner 3; drawn the other way across the screen, the glyph is
            // mirrored or upside down.
            const float du = v[1].u - v[0].u, dv = v[3].v - v[0].v;
            if (std::fabs(du) < 1e-6f || std::fabs(dv) < 1e-6f) continue;
            ++facing;
            if ((px[1] - px[0]) * du < 0.0f) ++mirrored;
            if ((py[3] - py[0]) * dv < 0.0f) ++flipped;
        }
        // A majority decides: more than half of the facing glyphs must agree. For example, 3
        // facing glyphs with 2 mirrored count as mirrored, but 4 with 2 do not.
        e.mirrored = facing > 0 && 2 * mirrored > facing;
        e.upsideDown = facing > 0 && 2 * flipped > facing;
    }
    if (box[0] > box[2]) return;  // nothing of it in front of the camera
    for (int i = 0; i < 4; ++i) e.box[i] = box[i];
    list.add(std::move(e));
}

// Draws the snapshot that syncFrame wrote for this frame half. Listing for a recording draw list
// happens before any device check.
void wsVisual2dContext::draw(uint32_t frame, wsRenderView& view, const wsDrawItem& item) {
    const ws2dSnapshot& s = snapshots[frame & 1];
    if (wsDrawList* list = wsDrawList::recording()) {
        // The fade is drawn only with the sprite itself.
        if (s.backdropFade != 0.0f && s.texture) {
            wsDrawListEntry veil;
            veil.veil = true;
            veil.view = view.name;
            veil.order = s.renderOrder;
            veil.level = s.backdropFade;
            list->add(std::move(veil));
        }
        addToDrawList(*list, s, view.name);
    }
    wsRenderDevice* rd = wsRenderDevice::instance;
    const wsContextShaderHooks& hooks = wsContextShaderHooks::installed();
    // Nothing is drawn without a device, a geometry buffer, a texture and a 2D begin hook; sprites
    // with a missing texture stop here after being listed.
    if (!rd || !rd->device || !rd->geometryBuffer.exists() || !s.texture || !hooks.begin2d) return;

    // Projection and the mode value the sprite shader reads.
    hostgpu::Matrix projection = s.projection;
    // Projected sprites use mode 0, pixel-space sprites -3 and the 1280x720 grid -1. Text modes 1
    // and 2 pass their parameter instead and, when unprojected, get an orthographic projection of
    // the view (its left/top corner plus 1280x720 when not in pixel space).
    int32_t mode = s.projected ? 0 : (s.pixelSpace ? -3 : -1);
    if (s.textMode == 1 || s.textMode == 2) {
        mode = s.textModeParameter;
        if (!s.projected) {
            float l = view.left, t = view.top, r = view.right, b = view.bottom;
            if (!s.pixelSpace) {
                r = l + 1280.0f;
                b = t + 720.0f;
            }
            projection = orthographic(l, t, r, b);
        }
    }
    // If begin2d declines, the function returns without drawing and without calling end.
    if (!hooks.begin2d(item.shaderKind(), view, projection, mode, s.backdropFade)) return;
    if (hooks.setTextureMatrix) hooks.setTextureMatrix(s.uvTransform);
    // The sampler filter set here is set back to 1 on all three stages once the draw is done.
    rd->setSamplerAddress(0, s.addressU == 1 ? 1u : 3u, s.addressV == 1 ? 1u : 3u);
    rd->setSamplerFilter(0, 2, 2, 2, 0.0f, 1);

    const float texWidth = s.texture->width, texHeight = s.texture->height;
    const bool polygon = !s.polygon.empty();
    const uint32_t quads = 1 + s.children.size();
    // A polygon needs one vertex per point and polygonIndexCount indices; quads need 4 vertices
    // and 6 indices each. For example, a text of 9 glyphs gives 10 quads, 40 vertices and 60
    // indices.
    const uint32_t vertices = polygon ? s.polygon.size() : 4 * quads;
    const uint32_t indices = polygon ? polygonIndexCount(s.polygon.size(), s.polygonMode) : 6 * quads;
    wsGeometryLock lock;
    // Zero indices, as for a polygon under three points, skip locking, and the draw with it.
    if (indices > 0) rd->geometryBuffer.lock(lock, vertices, kSpriteVertexFormat, indices);
    if (lock.locked) {
        ws2dVertex* v = static_cast<ws2dVertex*>(lock.vertices);
        uint32_t triangles = 0;
        if (polygon) {
            triangles = buildPolygon(s, v, lock.indices, lock.firstVertex) / 3;
        } else {
            buildQuads(s, texWidth, texHeight, v);
            for (uint32_t q = 0; q < quads; ++q) {
                const uint32_t b = lock.firstVertex + 4 * q;
                // Two triangles per quad: top-left, top-right, bottom-left, then top-right,
                // bottom-right, bottom-left.
                const uint32_t idx[6] = {b, b + 1, b + 3, b + 1, b + 2, b + 3};
                for (uint32_t k = 0; k < 6; ++k) lock.indices[6 * q + k] = idx[k];
            }
            triangles = 2 * quads;
        }
        rd->geometryBuffer.getVertexBuffer()->unlock();
        rd->geometryBuffer.getIndexBuffer()->unlock();
        // Polygons always draw with the additive blend states, as do additive sprites; both blend
        // states are set back after the draw.
        const bool additive = s.additive || polygon;
        if (additive) {
            rd->setRenderState(hostgpu::RS_SRCBLEND, 2);
            rd->setRenderState(hostgpu::RS_DESTBLEND, 2);
        }
        // Depth test and culling are switched on only for projected groups; afterwards depth
        // enable, depth function and cull mode are set to fixed values whatever was set before.
        if (s.projected) {
            if (s.depthTest) {
                rd->setRenderState(hostgpu::RS_ZENABLE, 1);
                rd->setRenderState(hostgpu::RS_ZFUNC, 4);
            }
            if (s.cullClockwise) rd->setRenderState(hostgpu::RS_CULLMODE, 2);
            if (s.cullCounterClockwise) rd->setRenderState(hostgpu::RS_CULLMODE, 3);
        }
        if (triangles)
            rd->geometryBuffer.draw(s.texture->texture, hostgpu::PT_TRIANGLELIST, lock, lock.firstIndex, triangles);
        // The call is counted even when it has no triangles, both in the 2D slot and in slot 0.
        rd->drawStatistics[k2dStatistics].calls += 1;
        rd->drawStatistics[k2dStatistics].triangles += triangles;
        rd->drawStatistics[0].calls += 1;
        rd->drawStatistics[0].triangles += triangles;
        if (additive) {
            rd->setRenderState(hostgpu::RS_SRCBLEND, 5);
            rd->setRenderState(hostgpu::RS_DESTBLEND, 6);
        }
        if (s.projected) {
            rd->setRenderState(hostgpu::RS_ZENABLE, 0);
            rd->setRenderState(hostgpu::RS_ZFUNC, 8);
            rd->setRenderState(hostgpu::RS_CULLMODE, 1);
        }
    } else if (lock.vertices) {
        rd->geometryBuffer.getVertexBuffer()->unlock();
    }
    // The filter is reset whether or not any geometry was drawn.
    rd->setSamplerFilter(0, 1, 1, 1, 0.0f, 1);
    if (hooks.end) hooks.end();
}
