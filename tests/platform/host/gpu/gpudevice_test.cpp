// The OpenGL device behind the graphics stand-in, drawn headless and read back.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/host/gpu/device.h"
#include "platform/host/gpu/image.h"
#include "platform/host/gpu/textureloader.h"
#include "platform/host/window/window.h"

using namespace hostgpu;

// The GL driver keeps allocations past exit that leak checking would report
// against every test here; the tests check object counts themselves.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// iPosition, iColor0 and iTexCoord0 are not declared in this text, and SetUp still requires it to
// compile. Its outputs at locations 0 and 1 match the pixel shader's inputs.
const char* const kVertexShader =
    "layout(location = 0) out vec4 vColour;\n"
    "layout(location = 1) out vec2 vTex;\n"
    "void main() { gl_Position = vec4(iPosition.xyz, 1.0); vColour = iColor0; vTex = iTexCoord0.xy; }\n";

// When gUseTexture is above 0.5 the first output is the sampled texture, otherwise the vertex
// colour. The second and third outputs are constant green and blue, which lets
// CullingAlphaTestAndThreeTargets tell three bound targets apart.
const char* const kPixelShader =
    "layout(location = 0) in vec4 vColour;\n"
    "layout(location = 1) in vec2 vTex;\n"
    "layout(binding = 0) uniform sampler2D gTexture;\n"
    "uniform float gUseTexture;\n"
    "void main() { oC0 = gUseTexture > 0.5 ? texture(gTexture, vTex) : vColour; oC1 = vec4(0, 1, 0, 1); oC2 = vec4(0, 0, 1, 1); }\n";

// 20 bytes: a position at offset 0, texture coordinates at 12 and a packed colour at 20, matching
// kElements.
struct Vertex {
  float x, y, z;
  float u, v;
  uint32_t colour;  // A8R8G8B8
};

// Each entry gives stream, byte offset, type, method, usage and usage index, and kDeclEnd ends the
// list. The offsets must match Vertex or the attributes read the wrong bytes.
const VertexElement kElements[] = {
    {0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0},
    {0, 12, DECLTYPE_FLOAT2, 0, DECLUSAGE_TEXCOORD, 0},
    {0, 20, DECLTYPE_COLOR, 0, DECLUSAGE_COLOR, 0},
    kDeclEnd,
};

// Each test gets a fresh adapter, a hidden window and a device with an 8 x 8 back buffer. It also
// gets the shared shaders, the constant table, the vertex declaration and a vertex buffer, which
// drawRect uses.
class GpuDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    adapter = createAdapter();
    ASSERT_NE(adapter, nullptr);
    // The window is 64 x 64 while the back buffer is 8 x 8. The tests read the back buffer, never
    // the window.
    window = SDL_CreateWindow("gpu test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    PresentParams pp;
    pp.backBufferWidth = 8;
    pp.backBufferHeight = 8;
    pp.backBufferFormat = FMT_X8R8G8B8;
    pp.backBufferCount = 1;
    pp.windowed = 1;
    pp.swapEffect = SWAPEFFECT_DISCARD;
    // The automatic D24S8 depth-stencil buffer is what lets tests clear and test depth and stencil
    // on the back buffer without making their own.
    pp.enableAutoDepthStencil = 1;
    pp.autoDepthStencilFormat = FMT_D24S8;
    pp.presentationInterval = PRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(adapter->createDevice(0, DEVTYPE_HAL, window, CREATE_HARDWARE_VERTEXPROCESSING, pp, &device), kOk);
    std::string log;
    ASSERT_EQ(device->createVertexShader(kVertexShader, &vs, &log), kOk) << log;
    ASSERT_EQ(device->createPixelShader(kPixelShader, &ps, &log), kOk) << log;
    // The table reflects the pixel shader's uniforms. drawRect sets gUseTexture through it.
    ASSERT_EQ(ConstantTable::create(ps, &psTable), kOk);
    ASSERT_EQ(device->createVertexDeclaration(kElements, &decl), kOk);
    // Room for 64 vertices. drawRect and most tests overwrite only the first few.
    ASSERT_EQ(device->createVertexBuffer(sizeof(Vertex) * 64, USAGE_DYNAMIC | USAGE_WRITEONLY, POOL_DEFAULT, &vb), kOk);
  }

  // Releases run in reverse order of creation. Each is skipped when null, because a failed ASSERT
  // in SetUp leaves later members unset, and tests that release vb themselves set it to null.
  void TearDown() override {
    for (Object* o : {static_cast<Object*>(vb), static_cast<Object*>(decl), static_cast<Object*>(psTable), static_cast<Object*>(ps),
                      static_cast<Object*>(vs)})
      if (o) o->release();
    // Every reference a test took must have been released by now, so the device's own release has
    // to bring its count to 0.
    if (device) EXPECT_EQ(device->release(), 0u);
    if (adapter) adapter->release();
    if (window) SDL_DestroyWindow(window);
  }

  // A rectangle in target pixels (the renderer's screen convention: pixel centres at whole numbers).
  void drawRect(float left, float top, float right, float bottom, uint32_t colour, float targetW, float targetH, bool textured = false) {
    // Maps pixel x to clip space for a target of width targetW. For width 8, x = -0.5 gives -1.125
    // and 7.5 gives 0.875. The tests rely on -0.5..N-0.5 covering exactly pixels 0..N-1 under the
    // device's half-pixel rule.
    auto nx = [&](float x) { return x / targetW * 2.0f - 1.0f; };
    // Flips y so that pixel row 0 is at the top.
    auto ny = [&](float y) { return 1.0f - y / targetH * 2.0f; };
    // Strip order is top-left, top-right, bottom-left, bottom-right, with u and v running 0..1
    // across the quad. Swapping left and right mirrors the winding, which the stencil test uses.
    const Vertex quad[4] = {
        {nx(left), ny(top), 0.5f, 0, 0, colour},
        {nx(right), ny(top), 0.5f, 1, 0, colour},
        {nx(left), ny(bottom), 0.5f, 0, 1, colour},
        {nx(right), ny(bottom), 0.5f, 1, 1, colour},
    };
    void* p = nullptr;
    // LOCK_DISCARD is used on every call, since each draw overwrites the same first four vertices.
    ASSERT_EQ(vb->lock(0, sizeof quad, &p, LOCK_DISCARD), kOk);
    std::memcpy(p, quad, sizeof quad);
    ASSERT_EQ(vb->unlock(), kOk);
    // The texture switch is set through the table before the shaders are bound, so it is in place
    // for this draw.
    psTable->setFloat(device, psTable->getConstantByName("gUseTexture"), textured ? 1.0f : 0.0f);
    device->setVertexShader(vs);
    device->setPixelShader(ps);
    device->setVertexDeclaration(decl);
    device->setStreamSource(0, vb, 0, sizeof(Vertex));
    // Four strip vertices make two triangles.
    ASSERT_EQ(device->drawPrimitive(PT_TRIANGLESTRIP, 0, 2), kOk);
  }

  // Pixel (x, y) of an A8R8G8B8/X8R8G8B8 surface as 0xRRGGBB.
  static uint32_t rgb(const std::vector<uint8_t>& bytes, uint32_t width, uint32_t x, uint32_t y) {
    // Pixels are stored as B, G, R, A bytes, so p[2] is red. For example, the bytes 30 20 10 FF
    // read as 0x102030.
    const uint8_t* p = &bytes[(size_t(y) * width + x) * 4];
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }

  // All members start null so TearDown can tell what SetUp never got to create.
  Adapter* adapter = nullptr;
  SDL_Window* window = nullptr;
  Device* device = nullptr;
  Shader* vs = nullptr;
  Shader* ps = nullptr;
  ConstantTable* psTable = nullptr;
  VertexDeclaration* decl = nullptr;
  VertexBuffer* vb = nullptr;
};

}  // namespace

// The back buffer must read back with row 0 at the top. OpenGL itself reads rows bottom first, so
// a red pixel at (0, 0) shows the rows were put in order.
TEST_F(GpuDeviceTest, ClearAndDrawKeepTheTopRowFirst) {
  Surface* back = nullptr;
  ASSERT_EQ(device->getBackBuffer(0, &back), kOk);
  device->setRenderState(RS_ZENABLE, 0);
  // The clear colour's alpha byte is dropped by rgb(), so 0xFF102030 is expected back as 0x102030.
  ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF102030u, 1.0f, 0), kOk);
  drawRect(-0.5f, -0.5f, 7.5f, 3.5f, 0xFFFF0000u, 8, 8);  // top half red
  std::vector<uint8_t> pixels;
  ASSERT_EQ(device->readSurface(back, pixels), kOk);
  ASSERT_EQ(pixels.size(), 8u * 8 * 4);
  EXPECT_EQ(rgb(pixels, 8, 0, 0), 0xFF0000u);
  EXPECT_EQ(rgb(pixels, 8, 7, 3), 0xFF0000u);
  EXPECT_EQ(rgb(pixels, 8, 0, 4), 0x102030u);
  EXPECT_EQ(rgb(pixels, 8, 7, 7), 0x102030u);
  // A clear with a rectangle touches only that rectangle.
  const Rect r{2, 5, 4, 7};
  // The rectangle's right and bottom edges are exclusive. Only x 2..3 and y 5..6 turn green, and
  // (4, 6) and (2, 7) keep the first clear.
  ASSERT_EQ(device->clear(1, &r, CLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), kOk);
  ASSERT_EQ(device->readSurface(back, pixels), kOk);
  EXPECT_EQ(rgb(pixels, 8, 2, 5), 0x00FF00u);
  EXPECT_EQ(rgb(pixels, 8, 3, 6), 0x00FF00u);
  EXPECT_EQ(rgb(pixels, 8, 4, 6), 0x102030u);
  EXPECT_EQ(rgb(pixels, 8, 2, 7), 0x102030u);
  EXPECT_EQ(device->present(), kOk);
  back->release();
}

TEST_F(GpuDeviceTest, TexelsLandOnPixelsWithTheHalfPixelConvention) {
  // A 2 x 2 texture drawn over a 2 x 2 target from -0.5 to 1.5 maps texel (x, y) to pixel (x, y).
  const uint8_t texels[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};  // B, G, R, A
  Texture* tex = nullptr;
  // A managed-pool texture, so writeLevel can fill it from memory.
  ASSERT_EQ(device->createTexture(2, 2, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &tex), kOk);
  ASSERT_EQ(tex->writeLevel(0, 0, texels, sizeof texels), kOk);
  Texture* target = nullptr;
  ASSERT_EQ(device->createTexture(2, 2, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), kOk);
  Surface* surface = nullptr;
  ASSERT_EQ(target->getSurfaceLevel(0, &surface), kOk);
  ASSERT_EQ(device->setRenderTarget(0, surface), kOk);
  // The 2 x 2 target is drawn with no depth buffer bound, and depth testing is off as well.
  ASSERT_EQ(device->setDepthStencilSurface(nullptr), kOk);
  device->setRenderState(RS_ZENABLE, 0);
  device->setTexture(0, tex);
  // The vertex colour is 0 and textured is true, so each pixel's colour comes only from the
  // sampled texel.
  drawRect(-0.5f, -0.5f, 1.5f, 1.5f, 0, 2, 2, true);
  std::vector<uint8_t> pixels;
  ASSERT_EQ(device->readSurface(surface, pixels), kOk);
  EXPECT_EQ(rgb(pixels, 2, 0, 0), 0xFF0000u);
  EXPECT_EQ(rgb(pixels, 2, 1, 0), 0x00FF00u);
  EXPECT_EQ(rgb(pixels, 2, 0, 1), 0x0000FFu);
  EXPECT_EQ(rgb(pixels, 2, 1, 1), 0xFFFFFFu);
  // The texture is unbound before its release.
  device->setTexture(0, nullptr);
  surface->release();
  target->release();
  tex->release();
}

TEST_F(GpuDeviceTest, CullingAlphaTestAndThreeTargets) {
  Texture* targets[3] = {};
  Surface* surfaces[3] = {};
  for (int i = 0; i < 3; ++i) {
    // The three targets are bound to slots 0, 1 and 2, one for each of the pixel shader's outputs.
    ASSERT_EQ(device->createTexture(4, 4, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &targets[i]), kOk);
    ASSERT_EQ(targets[i]->getSurfaceLevel(0, &surfaces[i]), kOk);
    ASSERT_EQ(device->setRenderTarget(uint32_t(i), surfaces[i]), kOk);
  }
  device->setDepthStencilSurface(nullptr);
  device->setRenderState(RS_ZENABLE, 0);
  // A colour of 0 clears to black with zero alpha. The later checks for 0 depend on the clear
  // having reached slot 0.
  ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0), kOk);
  // The quad is wound clockwise on screen (a front face): drawn with the default culling.
  drawRect(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFF0000u, 4, 4);
  std::vector<uint8_t> pixels[3];
  for (int i = 0; i < 3; ++i) ASSERT_EQ(device->readSurface(surfaces[i], pixels[i]), kOk);
  // Slot 0 gets the vertex colour, while slots 1 and 2 get the shader's constant green and blue.
  EXPECT_EQ(rgb(pixels[0], 4, 1, 1), 0xFF0000u);
  EXPECT_EQ(rgb(pixels[1], 4, 1, 1), 0x00FF00u);
  EXPECT_EQ(rgb(pixels[2], 4, 1, 1), 0x0000FFu);
  // Culling clockwise faces removes it.
  device->clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
  // The same quad drawn with clockwise faces culled must leave the cleared black.
  device->setRenderState(RS_CULLMODE, CULL_CW);
  drawRect(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFF0000u, 4, 4);
  ASSERT_EQ(device->readSurface(surfaces[0], pixels[0]), kOk);
  EXPECT_EQ(rgb(pixels[0], 4, 1, 1), 0u);
  // Culling is turned off so the alpha-test draws below depend on the alpha test alone.
  device->setRenderState(RS_CULLMODE, CULL_NONE);
  // Alpha test: alpha 0x80 fails "greater than 0x80" and passes "greater or equal".
  device->setRenderState(RS_ALPHATESTENABLE, 1);
  // The drawn colour has alpha 0x80, equal to the reference. That makes GREATER fail and
  // GREATEREQUAL pass, with the rest of the draw unchanged.
  device->setRenderState(RS_ALPHAREF, 0x80);
  device->setRenderState(RS_ALPHAFUNC, CMP_GREATER);
  drawRect(-0.5f, -0.5f, 3.5f, 3.5f, 0x80FF0000u, 4, 4);
  ASSERT_EQ(device->readSurface(surfaces[0], pixels[0]), kOk);
  EXPECT_EQ(rgb(pixels[0], 4, 1, 1), 0u);
  device->setRenderState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
  drawRect(-0.5f, -0.5f, 3.5f, 3.5f, 0x80FF0000u, 4, 4);
  ASSERT_EQ(device->readSurface(surfaces[0], pixels[0]), kOk);
  EXPECT_EQ(rgb(pixels[0], 4, 1, 1), 0xFF0000u);
  Surface* back = nullptr;
  // The back buffer goes back into slot 0 and slots 1 and 2 are emptied before the surfaces are
  // released, restoring the fixture's bindings.
  device->getBackBuffer(0, &back);
  device->setRenderTarget(0, back);
  back->release();
  for (int i = 1; i < 3; ++i) device->setRenderTarget(uint32_t(i), nullptr);
  for (int i = 0; i < 3; ++i) {
    surfaces[i]->release();
    targets[i]->release();
  }
}

TEST_F(GpuDeviceTest, ConstantsByExactNameAndMatrixOrientation) {
  // With the row vector (1, 0, 0, 0) on the left, GLSL's v * M gives the first row of the matrix
  // as the shader sees it. Adding gVectors[2] lets the array test further down check element 2
  // through the same output.
  const char* ps2 =
      "uniform mat4 gMatrix;\n"
      "uniform vec4 gVectors[3];\n"
      "void main() { oC0 = vec4(1.0, 0.0, 0.0, 0.0) * gMatrix + gVectors[2]; }\n";
  Shader* shader = nullptr;
  std::string log;
  ASSERT_EQ(device->createPixelShader(ps2, &shader, &log), kOk) << log;
  ConstantTable* table = nullptr;
  ASSERT_EQ(ConstantTable::create(shader, &table), kOk);
  // Lookups must match names exactly: a different case or a trailing space finds nothing, and the
  // device's internal uniforms are not listed.
  EXPECT_NE(table->getConstantByName("gMatrix"), nullptr);
  EXPECT_EQ(table->getConstantByName("gmatrix"), nullptr);    // case matters
  EXPECT_EQ(table->getConstantByName("gMatrix "), nullptr);
  EXPECT_EQ(table->getConstantByName("hg_alphaTest"), nullptr);  // the device's own are hidden
  ASSERT_NE(table->getConstantByName("gVectors"), nullptr);
  EXPECT_EQ(table->getConstantByName("gVectors")->elements, 3u);
  // A null handle is refused with kErrInvalidCall and writes nothing.
  EXPECT_EQ(table->setFloat(device, nullptr, 1.0f), kErrInvalidCall);  // a missing constant is skipped

  // Row 0 of m is (1, 0, 0, 0.25), column 0 is (1, 0, 0.5, 0): v * M picks row 0 for setMatrix.
  const float m[16] = {1, 0, 0, 0.25f, 0, 1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1};
  // All three vectors start at zero so they add nothing to the matrix cases.
  const float zero[12] = {};
  table->setVectorArray(device, table->getConstantByName("gVectors"), zero, 3);
  Texture* target = nullptr;
  Surface* surface = nullptr;
  // A 1 x 1 target, so the single pixel read is the whole result.
  ASSERT_EQ(device->createTexture(1, 1, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), kOk);
  target->getSurfaceLevel(0, &surface);
  device->setRenderTarget(0, surface);
  device->setDepthStencilSurface(nullptr);
  device->setRenderState(RS_ZENABLE, 0);
  std::vector<uint8_t> px;
  struct Case { bool transpose; uint8_t blue, alpha; };
  // setMatrix must put row 0 of m, (1, 0, 0, 0.25), into the shader's first row, giving blue 0 and
  // alpha 0.25 * 255 ≈ 64. setMatrixTranspose must put column 0, (1, 0, 0.5, 0), there instead,
  // giving blue 0.5 * 255 ≈ 128 and alpha 0.
  for (Case c : {Case{false, 0, 64}, Case{true, 128, 0}}) {
    if (c.transpose) table->setMatrixTranspose(device, table->getConstantByName("gMatrix"), m);
    else table->setMatrix(device, table->getConstantByName("gMatrix"), m);
    drawRect(-0.5f, -0.5f, 0.5f, 0.5f, 0, 1, 1);  // binds the test pixel shader...
    device->setPixelShader(shader);                // ...then draws again with this one
    ASSERT_EQ(device->drawPrimitive(PT_TRIANGLESTRIP, 0, 2), kOk);
    ASSERT_EQ(device->readSurface(surface, px), kOk);
    // The read-back bytes are B, G, R, A, so px[2] is red, px[0] is blue and px[3] is alpha.
    EXPECT_EQ(px[2], 255) << c.transpose;             // red = element (0, 0)
    EXPECT_NEAR(px[0], c.blue, 1) << c.transpose;     // blue = (0, 2) or (2, 0)
    EXPECT_NEAR(px[3], c.alpha, 1) << c.transpose;    // alpha = (0, 3) or (3, 0)
  }
  // Array element 2 adds to the result.
  const float add[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  // Float 9 is element 2's second component, so green rises to 255 while the matrix part is
  // unchanged.
  table->setVectorArray(device, table->getConstantByName("gVectors"), add, 3);
  // Draws with this test's shader, which is still bound from the last pass of the loop.
  ASSERT_EQ(device->drawPrimitive(PT_TRIANGLESTRIP, 0, 2), kOk);
  ASSERT_EQ(device->readSurface(surface, px), kOk);
  EXPECT_EQ(px[1], 255);
  Surface* back = nullptr;
  device->getBackBuffer(0, &back);
  device->setRenderTarget(0, back);
  back->release();
  // The pixel shader is unbound before the shader and its table are released.
  device->setPixelShader(nullptr);
  surface->release();
  target->release();
  table->release();
  shader->release();
}

TEST_F(GpuDeviceTest, AWriteAfterAnotherContextWasMadeCurrentGoesToTheDevicesOwn) {
  // The device remembers that its context is current until the program notes a
  // change: another context made current (and noted, as every context the
  // program makes is) is replaced by the device's own at its next call.
  const char* shaderText = "uniform vec4 gColourOut;\nvoid main() { oC0 = gColourOut; }\n";
  // The shader's single uniform is set before and after another context is made current, to see
  // where the second write lands.
  Shader* shader = nullptr;
  std::string log;
  ASSERT_EQ(device->createPixelShader(shaderText, &shader, &log), kOk) << log;
  ConstantTable* table = nullptr;
  ASSERT_EQ(ConstantTable::create(shader, &table), kOk);
  const ConstantHandle colour = table->getConstantByName("gColourOut");
  ASSERT_NE(colour, nullptr);
  const float green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
  // Written while the device's own context is current, as SetUp left it.
  ASSERT_EQ(table->setVector(device, colour, green), kOk);
  // The context current right after SetUp, which belongs to the device.
  SDL_GLContext own = SDL_GL_GetCurrentContext();
  ASSERT_NE(own, nullptr);

  SDL_Window* otherWindow = SDL_CreateWindow("other", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(otherWindow, nullptr) << SDL_GetError();
  // Creating a context in SDL also makes it current, as asserted below. The change is noted
  // straight away, as the opening comment requires.
  SDL_GLContext other = SDL_GL_CreateContext(otherWindow);
  host::noteGlContextChange();
  ASSERT_NE(other, nullptr) << SDL_GetError();
  ASSERT_EQ(SDL_GL_GetCurrentContext(), other);

  // The write must first make the device's context current again, then set the uniform in that
  // context's program.
  ASSERT_EQ(table->setVector(device, colour, blue), kOk);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), own) << "the write made the device's context current again";
  Texture* target = nullptr;
  Surface* surface = nullptr;
  ASSERT_EQ(device->createTexture(1, 1, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), kOk);
  target->getSurfaceLevel(0, &surface);
  device->setRenderTarget(0, surface);
  device->setDepthStencilSurface(nullptr);
  device->setRenderState(RS_ZENABLE, 0);
  // drawRect binds the fixture's shaders and fills the vertex buffer. Swapping in this shader and
  // drawing again keeps the same quad.
  drawRect(-0.5f, -0.5f, 0.5f, 0.5f, 0, 1, 1);
  device->setPixelShader(shader);
  ASSERT_EQ(device->drawPrimitive(PT_TRIANGLESTRIP, 0, 2), kOk);
  std::vector<uint8_t> px;
  ASSERT_EQ(device->readSurface(surface, px), kOk);
  // Byte 0 is blue and byte 1 is green. Blue 255 with green 0 means the second write replaced the
  // first inside the device's program.
  EXPECT_EQ(px[0], 255) << "blue reached the device's program";
  EXPECT_EQ(px[1], 0);

  // Deleting the context and destroying its window each change which GL context may be current, so
  // each step is noted.
  SDL_GL_DeleteContext(other);
  host::noteGlContextChange();
  SDL_DestroyWindow(otherWindow);
  host::noteGlContextChange();
  Surface* back = nullptr;
  device->getBackBuffer(0, &back);
  device->setRenderTarget(0, back);
  back->release();
  device->setPixelShader(nullptr);
  surface->release();
  target->release();
  table->release();
  shader->release();
}

TEST_F(GpuDeviceTest, TexturesFromFilesInMemory) {
  // DXT1/3/5 (with mips), TGA and a cube map; a damaged file gives no texture.
  struct Case { Format format; uint32_t levels; };
  // Each block format is tried, two of them with a full 4 x 4, 2 x 2, 1 x 1 mip chain.
  for (Case c : {Case{FMT_DXT1, 3}, Case{FMT_DXT3, 1}, Case{FMT_DXT5, 3}}) {
    Image img;
    img.format = c.format;
    img.width = img.height = 4;
    img.levels = c.levels;
    for (uint32_t l = 0; l < c.levels; ++l) {
      // Every byte 255, a white opaque level of that level's size.
      std::vector<uint8_t> rgba(size_t(img.levelWidth(l)) * img.levelHeight(l) * 4, 255);
      img.levelData.push_back(encodeBlocks(c.format, rgba.data(), img.levelWidth(l), img.levelHeight(l)));
    }
    const auto file = writeDds(img);
    Texture* tex = nullptr;
    // FROM_FILE takes the level count from the file, and FMT_UNKNOWN keeps the file's own format.
    ASSERT_EQ(createTextureFromFileInMemory(device, file.data(), file.size(), DEFAULT_NONPOW2, DEFAULT_NONPOW2, FROM_FILE, 0, FMT_UNKNOWN,
                                            POOL_MANAGED, &tex), kOk);
    EXPECT_EQ(tex->format(), c.format);
    EXPECT_EQ(tex->getLevelCount(), c.levels);
    SurfaceDesc desc;
    ASSERT_EQ(tex->getLevelDesc(c.levels - 1, desc), kOk);
    // Level widths halve each step: with 3 levels the last one is 4 >> 2 = 1 wide.
    EXPECT_EQ(desc.width, 4u >> (c.levels - 1));
    Surface* level0 = nullptr;
    ASSERT_EQ(tex->getSurfaceLevel(0, &level0), kOk);
    std::vector<uint8_t> rgba;
    ASSERT_EQ(device->readSurface(level0, rgba), kOk);
    // White encoded and decoded again must come back as 255 in blue and in alpha.
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[3], 255);
    level0->release();
    tex->release();
    // One level asked of a three-level file.
    Texture* one = nullptr;
    // Asking for 1 level from a three-level file gives a texture with just the top level.
    ASSERT_EQ(createTextureFromFileInMemory(device, file.data(), file.size(), DEFAULT_NONPOW2, DEFAULT_NONPOW2, 1, 0, FMT_UNKNOWN,
                                            POOL_MANAGED, &one), kOk);
    EXPECT_EQ(one->getLevelCount(), 1u);
    one->release();
  }
  const uint8_t white[3] = {255, 255, 255};
  // A 1 x 1 24-bit image has no alpha, so it loads as X8R8G8B8.
  const auto tga = writeTga(1, 1, 24, white);
  Texture* blank = nullptr;
  ASSERT_EQ(createTextureFromFileInMemory(device, tga.data(), tga.size(), DEFAULT_NONPOW2, DEFAULT_NONPOW2, 1, 0, FMT_UNKNOWN, POOL_MANAGED,
                                          &blank), kOk);
  EXPECT_EQ(blank->format(), FMT_X8R8G8B8);
  blank->release();

  Image cube;
  cube.format = FMT_DXT1;
  cube.width = cube.height = 4;
  cube.levels = 1;
  // A cube file carries six faces, one level each here, pushed face by face.
  cube.cube = true;
  std::vector<uint8_t> rgba(64, 200);
  for (int f = 0; f < 6; ++f) cube.levelData.push_back(encodeBlocks(FMT_DXT1, rgba.data(), 4, 4));
  const auto cubeFile = writeDds(cube);
  Texture* cubeTex = nullptr;
  ASSERT_EQ(createCubeTextureFromFileInMemory(device, cubeFile.data(), cubeFile.size(), &cubeTex), kOk);
  EXPECT_TRUE(cubeTex->isCube());
  Surface* face = nullptr;
  // Face 5 is the last valid face and 6 is refused. A refused call is not expected to set face, so
  // only the successful one is released.
  EXPECT_EQ(cubeTex->getCubeMapSurface(5, 0, &face), kOk);
  face->release();
  EXPECT_EQ(cubeTex->getCubeMapSurface(6, 0, &face), kErrInvalidCall);
  cubeTex->release();
  // A 2D file is not a cube, a cube is not a 2D texture, and a cut file is nothing.
  EXPECT_EQ(createCubeTextureFromFileInMemory(device, tga.data(), tga.size(), &cubeTex), kErrInvalidData);
  EXPECT_EQ(cubeTex, nullptr);
  Texture* none = nullptr;
  // The cube file cut to its first 100 bytes must be refused outright.
  EXPECT_EQ(createTextureFromFileInMemory(device, cubeFile.data(), 100, 0, 0, 1, 0, FMT_UNKNOWN, POOL_MANAGED, &none), kErrInvalidData);
  EXPECT_EQ(none, nullptr);
}

TEST_F(GpuDeviceTest, ALimitedRasterWritesOnlyTheFirstPixelUntilLifted) {
  Surface* back = nullptr;
  ASSERT_EQ(device->getBackBuffer(0, &back), kOk);
  device->setRenderState(RS_ZENABLE, 0);
  ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFF102030u, 1.0f, 0), kOk);
  // While limited, every clear, draw and copy may only touch pixel (0, 0) of its target.
  device->limitRaster(true);
  EXPECT_TRUE(device->rasterLimited());
  // A clear, a draw (with and without the scissor state) and a copy, each of
  // the whole target, reach its first pixel only.
  ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), kOk);
  std::vector<uint8_t> pixels;
  ASSERT_EQ(device->readSurface(back, pixels), kOk);
  // Only (0, 0) turns green. (1, 0) and (7, 7) keep the first clear.
  EXPECT_EQ(rgb(pixels, 8, 0, 0), 0x00FF00u);
  EXPECT_EQ(rgb(pixels, 8, 1, 0), 0x102030u);
  EXPECT_EQ(rgb(pixels, 8, 7, 7), 0x102030u);
  // The first draw goes without scissoring and the second with a whole-target scissor. Both must
  // reach only (0, 0).
  drawRect(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFF0000u, 8, 8);
  const Rect all{0, 0, 8, 8};
  device->setScissorRect(all);
  device->setRenderState(RS_SCISSORTESTENABLE, 1);
  drawRect(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFF0000u, 8, 8);
  device->setRenderState(RS_SCISSORTESTENABLE, 0);
  ASSERT_EQ(device->readSurface(back, pixels), kOk);
  EXPECT_EQ(rgb(pixels, 8, 0, 0), 0xFF0000u);
  EXPECT_EQ(rgb(pixels, 8, 0, 1), 0x102030u);
  EXPECT_EQ(rgb(pixels, 8, 4, 4), 0x102030u);
  Texture* t = nullptr;
  Surface* s = nullptr;
  ASSERT_EQ(device->createTexture(8, 8, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &t), kOk);
  t->getSurfaceLevel(0, &s);
  // The limit is lifted so the new target can be cleared black in full, then set again for the
  // copy. Only the copy is then restricted.
  device->limitRaster(false);
  device->setRenderTarget(0, s);
  device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device->limitRaster(true);
  ASSERT_EQ(device->stretchRect(back, nullptr, s, nullptr, TEXF_POINT), kOk);
  ASSERT_EQ(device->readSurface(s, pixels), kOk);
  // (0, 0) comes from the back buffer's red first pixel, while (5, 5) keeps the black, though the
  // whole surface was asked for.
  EXPECT_EQ(rgb(pixels, 8, 0, 0), 0xFF0000u);
  EXPECT_EQ(rgb(pixels, 8, 5, 5), 0u);
  // Presenting while limited still succeeds.
  EXPECT_EQ(device->present(), kOk);
  // Lifted, everything is filled again.
  device->limitRaster(false);
  EXPECT_FALSE(device->rasterLimited());
  device->setRenderTarget(0, back);
  drawRect(-0.5f, -0.5f, 7.5f, 7.5f, 0xFF0000FFu, 8, 8);
  ASSERT_EQ(device->readSurface(back, pixels), kOk);
  EXPECT_EQ(rgb(pixels, 8, 7, 7), 0x0000FFu);
  ASSERT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), kOk);
  ASSERT_EQ(device->readSurface(back, pixels), kOk);
  EXPECT_EQ(rgb(pixels, 8, 4, 4), 0x00FF00u);
  s->release();
  t->release();
  back->release();
}

TEST_F(GpuDeviceTest, RenderTargetFormatsAndStretchRect) {
  const Format formats[] = {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_R32F, FMT_L8, FMT_A8, FMT_L16, FMT_R16F, FMT_A8L8, FMT_G16R16, FMT_A16B16G16R16};
  for (Format f : formats) {
    Texture* t = nullptr;
    EXPECT_EQ(device->createTexture(16, 8, 1, USAGE_RENDERTARGET, f, POOL_DEFAULT, &t), kOk) << f;
    // The failure is already reported by the EXPECT above, so the format is skipped instead of
    // ending the test.
    if (!t) continue;
    Surface* s = nullptr;
    ASSERT_EQ(t->getSurfaceLevel(0, &s), kOk);
    EXPECT_EQ(device->setRenderTarget(0, s), kOk);
    EXPECT_EQ(device->clear(0, nullptr, CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), kOk) << f;
    s->release();
    t->release();
  }
  Texture* bad = nullptr;
  // Compressed formats cannot be render targets, and render targets must be in the default pool.
  EXPECT_EQ(device->createTexture(16, 8, 1, USAGE_RENDERTARGET, FMT_DXT1, POOL_DEFAULT, &bad), kErrInvalidCall);
  EXPECT_EQ(device->createTexture(16, 8, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_MANAGED, &bad), kErrInvalidCall);

  // StretchRect copies the left half of the back buffer into the top-left of a target.
  Surface* back = nullptr;
  device->getBackBuffer(0, &back);
  device->setRenderTarget(0, back);
  // The back buffer is cleared blue as the source, and the target below is cleared black as the
  // destination.
  device->clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  Texture* t = nullptr;
  Surface* s = nullptr;
  ASSERT_EQ(device->createTexture(8, 8, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &t), kOk);
  t->getSurfaceLevel(0, &s);
  device->setRenderTarget(0, s);
  device->clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  // The source is 4 x 8 and the destination 4 x 4, so the copy halves the height. Right and bottom
  // edges are exclusive: (3, 3) turns blue, while (4, 3) and (3, 4) stay black.
  const Rect src{0, 0, 4, 8}, dst{0, 0, 4, 4};
  ASSERT_EQ(device->stretchRect(back, &src, s, &dst, TEXF_POINT), kOk);
  std::vector<uint8_t> px;
  device->readSurface(s, px);
  EXPECT_EQ(rgb(px, 8, 3, 3), 0x0000FFu);
  EXPECT_EQ(rgb(px, 8, 4, 3), 0u);
  EXPECT_EQ(rgb(px, 8, 3, 4), 0u);
  const Rect outside{0, 0, 9, 9};
  // A source rectangle reaching past the 8 x 8 back buffer is refused.
  EXPECT_EQ(device->stretchRect(back, &outside, s, nullptr, TEXF_POINT), kErrInvalidCall);
  device->setRenderTarget(0, back);
  s->release();
  t->release();
  back->release();
}

TEST_F(GpuDeviceTest, StandaloneTargetsAndDepthBuffersTakeOnlyTheirOwnFormats) {
  struct Case {
    bool depth;
    Format format;
    uint32_t width, height, samples;
    Result expected;
    // The sample count the surface reports. A request for 1 sample reads back as 0.
    uint32_t expectedSamples;
  };
  const Case cases[] = {
      {false, FMT_A8R8G8B8, 16, 8, 0, kOk, 0},
      {false, FMT_R32F, 16, 8, 1, kOk, 0},
      {false, FMT_A8R8G8B8, 16, 8, 4, kOk, 4},
      {true, FMT_D24S8, 16, 8, 0, kOk, 0},
      {true, FMT_D24S8, 16, 8, 4, kOk, 4},
      {false, FMT_D24S8, 16, 8, 0, kErrInvalidCall, 0},   // depth format as a colour target
      {true, FMT_A8R8G8B8, 16, 8, 0, kErrInvalidCall, 0}, // colour format as a depth buffer
      {false, FMT_DXT1, 16, 8, 0, kErrInvalidCall, 0},
      {false, FMT_A8R8G8B8, 0, 8, 0, kErrInvalidCall, 0},
      {true, FMT_D24S8, 16, 0, 0, kErrInvalidCall, 0},
      {true, FMT_D24S8, 1u << 20, 8, 0, kErrInvalidCall, 0},
      {false, FMT_A8R8G8B8, 16, 8, 1024, kErrInvalidCall, 0},  // more samples than the driver makes
      {true, FMT_D24S8, 16, 8, 1024, kErrInvalidCall, 0},
  };
  for (const Case& c : cases) {
    // s is set to a non-null value before each call so a failing create can be seen to write
    // nullptr rather than leave s alone.
    Surface* s = reinterpret_cast<Surface*>(uintptr_t(1));
    const Result r = c.depth ? device->createDepthStencilSurface(c.width, c.height, c.format, c.samples, &s)
                             : device->createRenderTarget(c.width, c.height, c.format, c.samples, &s);
    EXPECT_EQ(r, c.expected) << c.depth << " " << c.format << " " << c.width << "x" << c.height;
    if (r != kOk) {
      EXPECT_EQ(s, nullptr);
      continue;
    }
    ASSERT_NE(s, nullptr);
    SurfaceDesc desc;
    s->getDesc(desc);
    EXPECT_EQ(desc.format, c.format);
    // The usage matches the kind of surface: depth-stencil for depth buffers, render target for
    // colour.
    EXPECT_EQ(desc.usage, c.depth ? uint32_t(USAGE_DEPTHSTENCIL) : uint32_t(USAGE_RENDERTARGET));
    EXPECT_EQ(desc.pool, POOL_DEFAULT);
    EXPECT_EQ(desc.multiSampleType, c.expectedSamples);
    EXPECT_EQ(desc.width, c.width);
    EXPECT_EQ(desc.height, c.height);
    s->release();
  }
  // A stand-alone target and depth buffer pair can be drawn into and read back.
  Surface* colour = nullptr;
  Surface* depth = nullptr;
  ASSERT_EQ(device->createRenderTarget(8, 8, FMT_A8R8G8B8, 0, &colour), kOk);
  ASSERT_EQ(device->createDepthStencilSurface(8, 8, FMT_D24S8, 0, &depth), kOk);
  Surface* oldDepth = nullptr;
  // The automatic depth buffer is saved so it can be rebound after the test. It is released at the
  // end only when one was returned.
  device->getDepthStencilSurface(&oldDepth);
  ASSERT_EQ(device->setRenderTarget(0, colour), kOk);
  ASSERT_EQ(device->setDepthStencilSurface(depth), kOk);
  // A clear of colour, depth and stencil must work with the stand-alone pair bound.
  EXPECT_EQ(device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF00FF00u, 1.0f, 0), kOk);
  std::vector<uint8_t> px;
  ASSERT_EQ(device->readSurface(colour, px), kOk);
  EXPECT_EQ(rgb(px, 8, 2, 2), 0x00FF00u);
  Surface* back = nullptr;
  device->getBackBuffer(0, &back);
  device->setRenderTarget(0, back);
  device->setDepthStencilSurface(oldDepth);
  if (oldDepth) oldDepth->release();
  back->release();
  depth->release();
  colour->release();
}

TEST_F(GpuDeviceTest, HalfFloatUbyteAndColourAttributes) {
  // Position FLOAT3, texture coordinates FLOAT16_2, blend indices UBYTE4 and a BGRA colour.
  const char* vs2 =
      "layout(location = 0) out vec4 vColour;\n"
      "void main() { gl_Position = vec4(iPosition.xyz, 1.0);\n"
      "  vColour = vec4(iColor0.r, iTexCoord0.x, iBlendIndices.z / 255.0, 1.0); }\n";
  const char* ps2 = "layout(location = 0) in vec4 vColour;\nvoid main() { oC0 = vColour; }\n";
  Shader *v = nullptr, *p = nullptr;
  std::string log;
  ASSERT_EQ(device->createVertexShader(vs2, &v, &log), kOk) << log;
  ASSERT_EQ(device->createPixelShader(ps2, &p, &log), kOk) << log;
  // Offsets 0, 12, 16 and 20: three floats, two half floats (4 bytes), four bytes, then a colour.
  // That matches struct V's 24 bytes.
  const VertexElement elements[] = {{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0}, {0, 12, DECLTYPE_FLOAT16_2, 0, DECLUSAGE_TEXCOORD, 0},
                                    {0, 16, DECLTYPE_UBYTE4, 0, DECLUSAGE_BLENDINDICES, 0}, {0, 20, DECLTYPE_COLOR, 0, DECLUSAGE_COLOR, 0},
                                    kDeclEnd};
  VertexDeclaration* d = nullptr;
  ASSERT_EQ(device->createVertexDeclaration(elements, &d), kOk);
  struct V { float x, y, z; uint16_t u, v; uint8_t idx[4]; uint32_t colour; };
  const uint16_t half = 0x3800;  // 0.5
  // The triangle with corners (-3, -1), (1, 3) and (1, -1) covers all of clip space from -1 to 1,
  // since the corner (-1, 1) lies on its long edge. Every pixel therefore takes the same colour.
  const V tri[3] = {{-3, -1, 0.5f, half, 0, {0, 0, 255, 0}, 0xFFFF0000u},
                    {1, 3, 0.5f, half, 0, {0, 0, 255, 0}, 0xFFFF0000u},
                    {1, -1, 0.5f, half, 0, {0, 0, 255, 0}, 0xFFFF0000u}};
  void* ptr = nullptr;
  ASSERT_EQ(vb->lock(0, sizeof tri, &ptr, LOCK_DISCARD), kOk);
  std::memcpy(ptr, tri, sizeof tri);
  vb->unlock();
  device->setRenderState(RS_ZENABLE, 0);
  // Culling is off, so the triangle's winding does not matter.
  device->setRenderState(RS_CULLMODE, CULL_NONE);
  device->setVertexShader(v);
  device->setPixelShader(p);
  device->setVertexDeclaration(d);
  device->setStreamSource(0, vb, 0, sizeof(V));
  ASSERT_EQ(device->drawPrimitive(PT_TRIANGLELIST, 0, 1), kOk);
  Surface* back = nullptr;
  device->getBackBuffer(0, &back);
  std::vector<uint8_t> px;
  device->readSurface(back, px);
  EXPECT_EQ(px[2], 255);            // red from the BGRA colour
  EXPECT_NEAR(px[1], 128, 1);       // 0.5 from the half float
  EXPECT_EQ(px[0], 255);            // 255 / 255 from the unsigned bytes
  back->release();
  device->setVertexShader(nullptr);
  device->setPixelShader(nullptr);
  device->setVertexDeclaration(nullptr);
  d->release();
  v->release();
  p->release();
  // Packed decimal types are refused.
  const VertexElement packed[] = {{0, 0, DECLTYPE_UDEC3, 0, DECLUSAGE_NORMAL, 0}, kDeclEnd};
  // Declarations with packed decimal types are refused at creation.
  EXPECT_EQ(device->createVertexDeclaration(packed, &d), kErrInvalidCall);
}

TEST_F(GpuDeviceTest, QueriesAnswerWithoutWaiting) {
  Query* occlusion = nullptr;
  Query* stamp = nullptr;
  Query* freq = nullptr;
  // An occlusion query, a timestamp and the timestamp frequency.
  ASSERT_EQ(device->createQuery(QUERY_OCCLUSION, &occlusion), kOk);
  ASSERT_EQ(device->createQuery(QUERY_TIMESTAMP, &stamp), kOk);
  ASSERT_EQ(device->createQuery(QUERY_TIMESTAMPFREQ, &freq), kOk);
  uint64_t value = 0;
  EXPECT_EQ(stamp->getData(&value, 8, 0), kFalse);  // never issued
  device->setRenderState(RS_ZENABLE, 0);
  occlusion->issue(ISSUE_BEGIN);
  drawRect(-0.5f, -0.5f, 3.5f, 7.5f, 0xFFFFFFFFu, 8, 8);  // 4 x 8 pixels
  occlusion->issue(ISSUE_END);
  // Timestamps and frequency are issued only with ISSUE_END, with no begin.
  stamp->issue(ISSUE_END);
  freq->issue(ISSUE_END);
  uint32_t pixels = 0;
  Result r = kFalse;
  // The driver answers when it has finished; a loaded machine may need a while,
  // so poll against a generous deadline rather than a fixed number of tries.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The occlusion result is polled with GETDATA_FLUSH until the driver answers or the shared
  // 60-second deadline passes.
  while (r == kFalse && std::chrono::steady_clock::now() < deadline) {
    r = occlusion->getData(&pixels, 4, GETDATA_FLUSH);
    if (r == kFalse) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(r, kOk);
  EXPECT_EQ(pixels, 32u);
  r = kFalse;
  while (r == kFalse && std::chrono::steady_clock::now() < deadline) {
    r = stamp->getData(&value, 8, GETDATA_FLUSH);
    if (r == kFalse) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(r, kOk);
  // The frequency is read once, without flushing or polling, so it must answer at once.
  EXPECT_EQ(freq->getData(&value, 8, 0), kOk);
  EXPECT_EQ(value, 1000000000u);
  occlusion->release();
  stamp->release();
  freq->release();
}

TEST_F(GpuDeviceTest, LossAndResetFollowTheDeviceRules) {
  EXPECT_EQ(device->testCooperativeLevel(), kOk);
  Texture* rt = nullptr;
  ASSERT_EQ(device->createTexture(4, 4, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &rt), kOk);
  // Changed from its default so the reset below can be seen to restore it.
  device->setRenderState(RS_ZWRITEENABLE, 0);
  // Puts the device into the lost state on demand: present and reset then report kErrDeviceLost.
  device->loseDevice();
  EXPECT_EQ(device->testCooperativeLevel(), kErrDeviceLost);
  EXPECT_EQ(device->present(), kErrDeviceLost);
  PresentParams pp = device->presentParams();
  EXPECT_EQ(device->reset(pp), kErrDeviceLost);  // not yet
  // Only after allowReset does the device move from lost to waiting for a reset.
  device->allowReset();
  EXPECT_EQ(device->testCooperativeLevel(), kErrDeviceNotReset);
  // The default-pool texture and the vertex buffer are still held.
  EXPECT_EQ(device->reset(pp), kErrInvalidCall);
  rt->release();
  vb->release();
  // Set to null so TearDown does not release the buffer a second time.
  vb = nullptr;
  EXPECT_EQ(device->liveDefaultPoolObjects(), 0u);
  // The reset below changes the back buffer to 16 x 4, and the viewport and back buffer must
  // follow.
  pp.backBufferWidth = 16;
  pp.backBufferHeight = 4;
  ASSERT_EQ(device->reset(pp), kOk);
  EXPECT_EQ(device->testCooperativeLevel(), kOk);
  EXPECT_EQ(device->getRenderState(RS_ZWRITEENABLE), 1u);  // states back to their defaults
  EXPECT_EQ(device->getViewport().width, 16u);
  Surface* back = nullptr;
  device->getBackBuffer(0, &back);
  SurfaceDesc desc;
  back->getDesc(desc);
  EXPECT_EQ(desc.width, 16u);
  EXPECT_EQ(desc.height, 4u);
  // Holding the back buffer blocks a reset too.
  device->loseDevice();
  device->allowReset();
  // A back-buffer reference held by the test blocks the reset in the same way as a default-pool
  // object.
  EXPECT_EQ(device->reset(pp), kErrInvalidCall);
  back->release();
  EXPECT_EQ(device->reset(pp), kOk);
  // A reset that the test makes fail reports its error.
  device->failOnce(FailPoint::Reset, kErrDeviceLost);
  EXPECT_EQ(device->reset(pp), kErrDeviceLost);
  // Any failed reset, also on a device that was not lost, leaves it waiting for a reset.
  EXPECT_EQ(device->testCooperativeLevel(), kErrDeviceNotReset);
  EXPECT_EQ(device->present(), kErrDeviceLost);
  ASSERT_EQ(device->reset(pp), kOk);
  EXPECT_EQ(device->testCooperativeLevel(), kOk);
  Texture* held = nullptr;
  ASSERT_EQ(device->createTexture(4, 4, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &held), kOk);
  // A reset with a default-pool texture still held is refused even on a device that was not lost,
  // and the device is then left waiting for a reset.
  EXPECT_EQ(device->reset(pp), kErrInvalidCall);
  EXPECT_EQ(device->testCooperativeLevel(), kErrDeviceNotReset);
  held->release();
  ASSERT_EQ(device->reset(pp), kOk);
  EXPECT_EQ(device->testCooperativeLevel(), kOk);
  // A back buffer the driver cannot make is refused; the previous one stays.
  for (uint32_t samples : {1024u, 0u}) {
    PresentParams tooMuch = pp;
    tooMuch.multiSampleType = samples;
    tooMuch.backBufferWidth = samples ? 16 : (1u << 20);
    EXPECT_EQ(device->reset(tooMuch), kErrInvalidCall) << samples;
    EXPECT_EQ(device->testCooperativeLevel(), kErrDeviceNotReset);
    EXPECT_EQ(device->presentParams().backBufferWidth, 16u);
    EXPECT_EQ(device->presentParams().multiSampleType, 0u);
    ASSERT_EQ(device->reset(pp), kOk);
  }
}

TEST_F(GpuDeviceTest, BuffersLockInRangeOnly) {
  void* p = nullptr;
  // A range one byte too long, and one starting at the end, are both refused.
  EXPECT_EQ(vb->lock(0, vb->length() + 1, &p, 0), kErrInvalidCall);
  EXPECT_EQ(vb->lock(vb->length(), 1, &p, 0), kErrInvalidCall);
  // A zero-length lock inside the buffer is accepted, and its flags are recorded.
  EXPECT_EQ(vb->lock(8, 0, &p, LOCK_NOOVERWRITE), kOk);
  EXPECT_EQ(vb->lastLockFlags(), LOCK_NOOVERWRITE);
  EXPECT_EQ(vb->lock(0, 4, &p, 0), kErrInvalidCall);  // already locked
  EXPECT_EQ(vb->unlock(), kOk);
  EXPECT_EQ(vb->unlock(), kErrInvalidCall);
  IndexBuffer* ib = nullptr;
  // 12 bytes of 32-bit indices hold exactly 3 indices.
  ASSERT_EQ(device->createIndexBuffer(12, USAGE_DYNAMIC, FMT_INDEX32, POOL_DEFAULT, &ib), kOk);
  // Drawing past the end of the index buffer is refused.
  device->setIndices(ib);
  device->setVertexShader(vs);
  device->setPixelShader(ps);
  device->setVertexDeclaration(decl);
  device->setStreamSource(0, vb, 0, sizeof(Vertex));
  // One triangle from start index 0 uses indices 0..2. Starting at 1 would need index 3, which
  // lies past the end.
  EXPECT_EQ(device->drawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 3, 0, 1), kOk);
  EXPECT_EQ(device->drawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 3, 1, 1), kErrInvalidCall);
  device->setIndices(nullptr);
  ib->release();
}

TEST_F(GpuDeviceTest, DepthRangeIsZeroToOne) {
  // A quad at z 0.5 passes "less or equal" against a cleared depth of 0.6 and fails against 0.4.
  device->setRenderState(RS_ZENABLE, 1);
  device->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
  Surface* back = nullptr;
  device->getBackBuffer(0, &back);
  std::vector<uint8_t> px;
  struct Case { float clearZ; uint32_t expect; };
  // Depth is written as 0.5, not remapped to 0.75 as (z + 1) / 2 would give. It passes LESSEQUAL
  // against 0.6 and against an equal 0.5, and fails against 0.4.
  for (Case c : {Case{0.6f, 0xFF0000u}, Case{0.4f, 0u}, Case{0.5f, 0xFF0000u}}) {
    device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0, c.clearZ, 0);
    drawRect(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFF0000u, 8, 8);
    device->readSurface(back, px);
    EXPECT_EQ(rgb(px, 8, 4, 4), c.expect) << c.clearZ;
  }
  back->release();
}

TEST_F(GpuDeviceTest, BlendFactorsAndOperations) {
  device->setRenderState(RS_ZENABLE, 0);
  device->setRenderState(RS_ALPHABLENDENABLE, 1);
  Surface* back = nullptr;
  device->getBackBuffer(0, &back);
  std::vector<uint8_t> px;
  struct Case {
    const char* what;
    uint32_t src, dest, op, factor;
    uint32_t drawn;   // A8R8G8B8 drawn over the clear colour 0x00404040
    uint32_t expect;  // 0xRRGGBB
  };
  // Each case is worked against the clear 0x404040. For alpha 0x80 ≈ 0.5, red is 255 * 0.5 + 64 *
  // 0.5 ≈ 0xA0 and green 64 * 0.5 = 0x20. Additive gives 0x10 + 0x40 = 0x50. Reverse subtract
  // takes dest minus source: 0x40 - 0x10 = 0x30. Max takes the larger of each channel.
  const Case cases[] = {
      {"src alpha / inverse", BLEND_SRCALPHA, BLEND_INVSRCALPHA, BLENDOP_ADD, 0, 0x80FF0000u, 0xA02020u},
      {"additive", BLEND_ONE, BLEND_ONE, BLENDOP_ADD, 0, 0xFF102030u, 0x506070u},
      {"reverse subtract", BLEND_ONE, BLEND_ONE, BLENDOP_REVSUBTRACT, 0, 0xFF102030u, 0x302010u},
      {"blend factor", BLEND_BLENDFACTOR, BLEND_ZERO, BLENDOP_ADD, 0xFF800000u, 0xFFFFFFFFu, 0x800000u},
      {"both source alpha", BLEND_BOTHSRCALPHA, BLEND_ZERO, BLENDOP_ADD, 0, 0x80FF0000u, 0xA02020u},
      {"max", BLEND_ONE, BLEND_ONE, BLENDOP_MAX, 0, 0xFF800010u, 0x804040u},
  };
  for (const Case& c : cases) {
    device->clear(0, nullptr, CLEAR_TARGET, 0x00404040u, 1.0f, 0);
    device->setRenderState(RS_SRCBLEND, c.src);
    device->setRenderState(RS_DESTBLEND, c.dest);
    device->setRenderState(RS_BLENDOP, c.op);
    device->setRenderState(RS_BLENDFACTOR, c.factor);
    drawRect(-0.5f, -0.5f, 7.5f, 7.5f, c.drawn, 8, 8);
    device->readSurface(back, px);
    const uint32_t got = rgb(px, 8, 2, 2);
    // Each channel may be off by 2 to allow for rounding in the blend.
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.expect >> shift) & 0xFF), 2) << c.what;
  }
  back->release();
}

TEST_F(GpuDeviceTest, SamplerAddressModes) {
  // A 2 x 1 texture (red, green) read at u = 1.25: wrap gives red, clamp green, mirror green.
  const uint8_t texels[8] = {0, 0, 255, 255, 0, 255, 0, 255};
  Texture* tex = nullptr;
  ASSERT_EQ(device->createTexture(2, 1, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &tex), kOk);
  tex->writeLevel(0, 0, texels, sizeof texels);
  device->setTexture(0, tex);
  device->setRenderState(RS_ZENABLE, 0);
  Surface* back = nullptr;
  device->getBackBuffer(0, &back);
  std::vector<uint8_t> px;
  // The quad's u runs 0..1 over 8 pixels; a texture transform is not available, so
  // the quad is drawn 4 times wider than the target and the last pixel column read.
  struct Case { uint32_t mode; uint32_t expect; };
  // At u ≈ 1.17, wrap keeps 0.17 and reads the first texel. Clamp stops at 1 and reads the last.
  // Mirror reflects to 2 - 1.17 = 0.83, which falls in the second texel.
  for (Case c : {Case{TADDRESS_WRAP, 0xFF0000u}, Case{TADDRESS_CLAMP, 0x00FF00u}, Case{TADDRESS_MIRROR, 0x00FF00u}}) {
    device->setSamplerState(0, SAMP_ADDRESSU, c.mode);
    const float uScale = 1.25f;
    auto nx = [](float x) { return x / 8.0f * 2.0f - 1.0f; };
    // The quad spans the target's full width and height, with u running from 0 on the left to 1.25
    // on the right.
    const Vertex quad[4] = {{nx(-0.5f), 1, 0.5f, 0, 0, 0}, {nx(7.5f), 1, 0.5f, uScale, 0, 0},
                            {nx(-0.5f), -1, 0.5f, 0, 1, 0}, {nx(7.5f), -1, 0.5f, uScale, 1, 0}};
    void* p = nullptr;
    vb->lock(0, sizeof quad, &p, LOCK_DISCARD);
    std::memcpy(p, quad, sizeof quad);
    vb->unlock();
    // The quad is built by hand instead of through drawRect, so the texture switch and bindings
    // are set here.
    psTable->setFloat(device, psTable->getConstantByName("gUseTexture"), 1.0f);
    device->setVertexShader(vs);
    device->setPixelShader(ps);
    device->setVertexDeclaration(decl);
    device->setStreamSource(0, vb, 0, sizeof(Vertex));
    ASSERT_EQ(device->drawPrimitive(PT_TRIANGLESTRIP, 0, 2), kOk);
    device->readSurface(back, px);
    EXPECT_EQ(rgb(px, 8, 7, 4), c.expect) << c.mode;  // u = 1.25 * 7.5 / 8 = 1.17
  }
  device->setTexture(0, nullptr);
  back->release();
  tex->release();
}

TEST_F(GpuDeviceTest, MultisampledBackBufferResolvesOnReadAndPresent) {
  uint32_t quality = 0;
  // Skips the test when the adapter reports no 4x multisampling for this back-buffer format.
  if (failed(adapter->checkDeviceMultiSampleType(0, DEVTYPE_HAL, FMT_X8R8G8B8, true, 4, &quality))) GTEST_SKIP() << "no 4x multisampling";
  // The fixture's default-pool buffer is released first, since a held default-pool object blocks
  // the reset, as LossAndResetFollowTheDeviceRules shows. It is created again afterwards.
  vb->release();
  vb = nullptr;
  device->loseDevice();
  device->allowReset();
  PresentParams pp = device->presentParams();
  pp.multiSampleType = 4;
  ASSERT_EQ(device->reset(pp), kOk);
  ASSERT_EQ(device->createVertexBuffer(sizeof(Vertex) * 64, USAGE_DYNAMIC, POOL_DEFAULT, &vb), kOk);
  device->setRenderState(RS_ZENABLE, 0);
  device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0);
  drawRect(-0.5f, -0.5f, 3.5f, 7.5f, 0xFFFF0000u, 8, 8);
  Surface* back = nullptr;
  device->getBackBuffer(0, &back);
  SurfaceDesc desc;
  back->getDesc(desc);
  EXPECT_EQ(desc.multiSampleType, 4u);
  std::vector<uint8_t> px;
  ASSERT_EQ(device->readSurface(back, px), kOk);
  // The left half, columns 0..3, is red and the right half keeps the green clear, both read from a
  // resolved copy.
  EXPECT_EQ(rgb(px, 8, 1, 1), 0xFF0000u);
  EXPECT_EQ(rgb(px, 8, 6, 1), 0x00FF00u);
  EXPECT_EQ(device->present(), kOk);
  back->release();
}

TEST_F(GpuDeviceTest, ObjectsReleasedOnAnotherThreadAreDeletedAtPresent) {
  Texture* tex = nullptr;
  ASSERT_EQ(device->createTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &tex), kOk);
  // Counted before the release on another thread, to check that the count drops at once.
  const uint32_t before = device->liveResources();
  std::thread([tex] { tex->release(); }).join();
  EXPECT_EQ(device->liveResources(), before - 1);
  EXPECT_EQ(device->present(), kOk);  // the GL name goes here, on the device's thread
}

TEST_F(GpuDeviceTest, IntegerConstantsAndTransposedPaletteArrays) {
  // A palette of 4x3 matrices sent transposed, as skinning sends them, and an integer index.
  const char* source =
      "uniform mat4x3 gPalette[2];\n"
      "uniform int gIndex;\n"
      "void main() { oC0 = vec4(gPalette[gIndex] * vec4(1.0, 0.0, 0.0, 0.0), 1.0); }\n";
  Shader* shader = nullptr;
  std::string log;
  ASSERT_EQ(device->createPixelShader(source, &shader, &log), kOk) << log;
  ConstantTable* table = nullptr;
  ASSERT_EQ(ConstantTable::create(shader, &table), kOk);
  // GLSL's mat4x3 has 4 columns and 3 rows, and the table reports it that way, with 2 elements.
  ConstantHandle palette = table->getConstantByName("gPalette");
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->elements, 2u);
  EXPECT_EQ(palette->rows, 3u);
  EXPECT_EQ(palette->columns, 4u);
  const float m[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                       0.25f, 0.5f, 1.0f, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Takes two 4 x 4 source matrices, 16 floats each, and transposes them. Row 0 of the second one,
  // (0.25, 0.5, 1), becomes the column the shader reads with (1, 0, 0, 0).
  ASSERT_EQ(table->setMatrixTransposeArray(device, palette, m, 2), kOk);
  // gIndex 1 selects the second palette matrix.
  ASSERT_EQ(table->setInt(device, table->getConstantByName("gIndex"), 1), kOk);
  // An unknown name yields a null handle, and writing through it is refused.
  EXPECT_EQ(table->setVector(device, table->getConstantByName("gMissing"), m), kErrInvalidCall);
  device->setRenderState(RS_ZENABLE, 0);
  // Binds the fixture's shaders and vertices, then this test's shader replaces the pixel shader
  // for the real draw.
  drawRect(-0.5f, -0.5f, 7.5f, 7.5f, 0, 8, 8);
  device->setPixelShader(shader);
  ASSERT_EQ(device->drawPrimitive(PT_TRIANGLESTRIP, 0, 2), kOk);
  Surface* back = nullptr;
  device->getBackBuffer(0, &back);
  std::vector<uint8_t> px;
  device->readSurface(back, px);
  EXPECT_NEAR(px[2], 64, 1);   // row 0 of the second matrix: 0.25, 0.5, 1
  EXPECT_NEAR(px[1], 128, 1);
  EXPECT_EQ(px[0], 255);
  back->release();
  device->setPixelShader(nullptr);
  table->release();
  shader->release();
}

TEST_F(GpuDeviceTest, StencilScissorAndColourWriteMasks) {
  Surface* back = nullptr;
  device->getBackBuffer(0, &back);
  std::vector<uint8_t> px;
  device->setRenderState(RS_ZENABLE, 0);
  device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0, 1.0f, 0);
  // Mark the left half in the stencil buffer without writing colour.
  device->setRenderState(RS_STENCILENABLE, 1);
  device->setRenderState(RS_STENCILFUNC, CMP_ALWAYS);
  device->setRenderState(RS_STENCILPASS, STENCILOP_REPLACE);
  device->setRenderState(RS_STENCILREF, 1);
  // Colour writes are off, so this draw only marks the stencil, over columns 0..3.
  device->setRenderState(RS_COLORWRITEENABLE, 0);
  drawRect(-0.5f, -0.5f, 3.5f, 7.5f, 0xFFFFFFFFu, 8, 8);
  // Draw red where the stencil holds 1, writing red and alpha only.
  device->setRenderState(RS_STENCILFUNC, CMP_EQUAL);
  device->setRenderState(RS_STENCILPASS, STENCILOP_KEEP);
  // A white quad with only those channels written leaves red (0xFF0000) where the stencil is 1 and
  // black elsewhere.
  device->setRenderState(RS_COLORWRITEENABLE, 0x1 | 0x8);
  drawRect(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFFu, 8, 8);
  device->readSurface(back, px);
  EXPECT_EQ(rgb(px, 8, 1, 1), 0xFF0000u);
  EXPECT_EQ(rgb(px, 8, 6, 1), 0u);

  // Two-sided stencil: faces wound the other way use the second set of states.
  device->clear(0, nullptr, CLEAR_TARGET | CLEAR_STENCIL, 0, 1.0f, 0);
  device->setRenderState(RS_COLORWRITEENABLE, 0xF);
  device->setRenderState(RS_CULLMODE, CULL_NONE);
  device->setRenderState(RS_TWOSIDEDSTENCILMODE, 1);
  device->setRenderState(RS_STENCILFUNC, CMP_ALWAYS);
  // Counter-clockwise faces never pass, so only the clockwise quad can draw.
  device->setRenderState(RS_CCW_STENCILFUNC, CMP_NEVER);
  drawRect(-0.5f, -0.5f, 7.5f, 7.5f, 0xFF00FF00u, 8, 8);  // clockwise: drawn
  device->readSurface(back, px);
  EXPECT_EQ(rgb(px, 8, 4, 4), 0x00FF00u);
  device->clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
  // Swapping left and right mirrors the quad, so it winds the other way and falls under the
  // never-passing function.
  drawRect(7.5f, -0.5f, -0.5f, 7.5f, 0xFF00FF00u, 8, 8);  // mirrored: counter-clockwise, refused
  device->readSurface(back, px);
  EXPECT_EQ(rgb(px, 8, 4, 4), 0u);
  device->setRenderState(RS_STENCILENABLE, 0);
  device->setRenderState(RS_TWOSIDEDSTENCILMODE, 0);

  // Scissor: only the rectangle is drawn.
  device->clear(0, nullptr, CLEAR_TARGET, 0, 1.0f, 0);
  // Right and bottom are exclusive: only x 0..1 and y 0..2 are drawn.
  device->setScissorRect(Rect{0, 0, 2, 3});
  device->setRenderState(RS_SCISSORTESTENABLE, 1);
  drawRect(-0.5f, -0.5f, 7.5f, 7.5f, 0xFF0000FFu, 8, 8);
  device->setRenderState(RS_SCISSORTESTENABLE, 0);
  device->readSurface(back, px);
  EXPECT_EQ(rgb(px, 8, 1, 2), 0x0000FFu);
  EXPECT_EQ(rgb(px, 8, 2, 2), 0u);
  EXPECT_EQ(rgb(px, 8, 1, 3), 0u);
  back->release();
}

TEST_F(GpuDeviceTest, BlockTexturesMatchTheSoftwareDecoder) {
  // A gradient with varying alpha, so colour modes and alpha encodings all show.
  std::vector<uint8_t> rgba(8 * 8 * 4);
  for (uint32_t i = 0; i < 64; ++i) {
    rgba[i * 4 + 0] = uint8_t(i * 4);
    rgba[i * 4 + 1] = uint8_t(255 - i * 3);
    rgba[i * 4 + 2] = uint8_t((i % 8) * 30);
    // The first row has alpha 0 and the rest a rising alpha, so DXT1's on-or-off alpha and the
    // other formats' alpha encodings are both exercised.
    rgba[i * 4 + 3] = uint8_t(i < 8 ? 0 : i * 4);
  }
  for (Format f : {FMT_DXT1, FMT_DXT3, FMT_DXT5}) {
    Image img;
    img.format = f;
    img.width = img.height = 8;
    img.levels = 1;
    img.levelData.push_back(encodeBlocks(f, rgba.data(), 8, 8));
    std::vector<uint8_t> expect(8 * 8 * 4);
    // The software decoder's output is the reference the device's upload must match.
    decodeBlocks(f, img.levelData[0].data(), 8, 8, expect.data());
    const auto file = writeDds(img);
    Texture* tex = nullptr;
    ASSERT_EQ(createTextureFromFileInMemory(device, file.data(), file.size(), 0, 0, FROM_FILE, 0, FMT_UNKNOWN, POOL_MANAGED, &tex), kOk);
    Surface* level = nullptr;
    tex->getSurfaceLevel(0, &level);
    std::vector<uint8_t> got;
    ASSERT_EQ(device->readSurface(level, got), kOk);
    ASSERT_EQ(got.size(), expect.size());
    int worst = 0;
    // Takes the largest difference in any byte across the whole image. Up to 3 is allowed for
    // decoders that round differently.
    for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(int(got[i]) - int(expect[i])));
    EXPECT_LE(worst, 3) << f;
    level->release();
    tex->release();
  }
}

TEST(GpuAdapter, AnisotropyIsOfferedOnlyByHardwareDriversThatHaveIt) {
    struct Case {
        const char* renderer;
        float driverMaximum;
        uint32_t offered;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 16.0f, 0},
        {"Mesa softpipe", 16.0f, 0},
        {"Software Rasterizer", 16.0f, 0},
        {"SwiftShader Device (Subzero)", 16.0f, 0},
        {"AMD Radeon RX 6600 (radeonsi, navi23)", 16.0f, 16},
        {"Mesa Intel(R) UHD Graphics 620", 8.5f, 8},
        {"Some GPU", 1.0f, 0},
        {"Some GPU", 0.0f, 0},
        {"Some GPU", 1e30f, 0},
        {nullptr, 4.0f, 4},
    };
    // Renderers recognised as software get 0 whatever the maximum. A fractional maximum is offered
    // in whole levels (8.5 gives 8). Maximums of 1, 0 and 1e30 give 0, and a null renderer name
    // still gets its maximum.
    for (const Case& c : cases)
        EXPECT_EQ(hostgpu::offeredAnisotropy(c.renderer, c.driverMaximum), c.offered)
            << (c.renderer ? c.renderer : "(none)") << " " << c.driverMaximum;
}
