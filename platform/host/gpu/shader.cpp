// Shader stages as separable GLSL programs, and their constant tables.
#include <algorithm>
#include <cstring>

#include "platform/host/gpu/device.h"
#include "platform/host/gpu/gl.h"

namespace hostgpu {

namespace {

const char* const kVertexPrelude =
    "#version 450 core\n"
    "out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };\n"
    "layout(location = 0) in vec4 iPosition;\n"
    "layout(location = 1) in vec4 iBlendWeight;\n"
    "layout(location = 2) in vec4 iBlendIndices;\n"
    "layout(location = 3) in vec4 iNormal;\n"
    "layout(location = 4) in vec4 iColor0;\n"
    "layout(location = 5) in vec4 iColor1;\n"
    "layout(location = 6) in vec4 iTangent;\n"
    "layout(location = 7) in vec4 iBinormal;\n"
    "layout(location = 8) in vec4 iTexCoord0;\n"
    "layout(location = 9) in vec4 iTexCoord1;\n"
    "layout(location = 10) in vec4 iTexCoord2;\n"
    "layout(location = 11) in vec4 iTexCoord3;\n"
    "layout(location = 12) in vec4 iTexCoord4;\n"
    "layout(location = 13) in vec4 iTexCoord5;\n"
    "layout(location = 14) in vec4 iTexCoord6;\n"
    "layout(location = 15) in vec4 iTexCoord7;\n"
    "uniform vec2 hg_pixelOffset;\n"
    "#define main hgUserMain\n"
    "#line 1\n";

// Pixel centres sit at whole coordinates: positions move half a pixel right and down.
const char* const kVertexEpilogue =
    "\n#undef main\n"
    "void main() { hgUserMain(); gl_Position.xy += hg_pixelOffset * gl_Position.w; }\n";

// Declares four colour outputs at locations 0 to 3 and the hg_alphaTest uniform. hgVPos subtracts
// half a pixel from gl_FragCoord, so the first pixel's centre reads (0, 0). It renames main as in
// the vertex prelude.
const char* const kPixelPrelude =
    "#version 450 core\n"
    "layout(location = 0) out vec4 oC0;\n"
    "layout(location = 1) out vec4 oC1;\n"
    "layout(location = 2) out vec4 oC2;\n"
    "layout(location = 3) out vec4 oC3;\n"
    "uniform vec2 hg_alphaTest;\n"
    "#define hgVPos (gl_FragCoord.xy - vec2(0.5))\n"
    "#define main hgUserMain\n"
    "#line 1\n";

// Alpha test from the render states: x = compare function (0 off), y = reference 0..255.
const char* const kPixelEpilogue =
    "\n#undef main\n"
    "void main() {\n"
    "  hgUserMain();\n"
    "  int f = int(hg_alphaTest.x + 0.5);\n"
    "  if (f != 0) {\n"
    "    float a = floor(clamp(oC0.a, 0.0, 1.0) * 255.0 + 0.5), r = hg_alphaTest.y;\n"
    "    bool pass = f == 8 || (f == 2 && a < r) || (f == 3 && a == r) || (f == 4 && a <= r) ||\n"
    "                (f == 5 && a > r) || (f == 6 && a != r) || (f == 7 && a >= r);\n"
    "    if (!pass) discard;\n"
    "  }\n"
    "}\n";

}  // namespace

// Wraps the source between the stage's prelude and epilogue and makes a one-stage separable
// program with glCreateShaderProgramv, which compiles and links in one call. On failure it returns
// kErrInvalidCall, and the program's info log when log is given. On success a new Shader takes the
// program and keeps the location of its stage's hg_ uniform.
Result Device::compileShader(bool pixel, const char* source, Shader** out, std::string* log) {
  // *out is cleared right after this check, so every later failure leaves it null.
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (!source) return kErrInvalidCall;
  Result r;
  // When takeFailure reports true, its result r is returned before any GL work is done.
  if (takeFailure(FailPoint::CreateShader, r)) return r;
  if (!makeCurrent()) return kErrInvalidCall;
  // The text reads prelude, user source, epilogue, in that order, so the user's main has already
  // been renamed when the epilogue defines the real main.
  const std::string text = std::string(pixel ? kPixelPrelude : kVertexPrelude) + source + (pixel ? kPixelEpilogue : kVertexEpilogue);
  const char* ptr = text.c_str();
  const GLuint program = glCreateShaderProgramv(pixel ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER, 1, &ptr);
  GLint linked = 0;
  // A program name of 0 means creation failed outright; linked then stays 0 and the failure path
  // is taken.
  if (program) glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    if (log && program) {
      GLint length = 0;
      glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
      // At least one byte is kept, so log->data() can be written even when the GL reports a length
      // of 0.
      log->assign(size_t(std::max(length, 1)), '\0');
      glGetProgramInfoLog(program, length, nullptr, log->data());
    }
    // The unlinked program is deleted here, because no Shader takes it.
    if (program) glDeleteProgram(program);
    return kErrInvalidCall;
  }
  Shader* s = new Shader(this, pixel);
  s->program_ = program;
  // Only the current stage's uniform is looked up; the GL gives -1 for a name that is not active.
  if (pixel)
    s->alphaTestLocation_ = glGetUniformLocation(program, "hg_alphaTest");
  else
    s->pixelOffsetLocation_ = glGetUniformLocation(program, "hg_pixelOffset");
  *out = s;
  return kOk;
}

// Both stages share compileShader and differ only in the stage flag.
Result Device::createVertexShader(const char* source, Shader** out, std::string* log) { return compileShader(false, source, out, log); }
Result Device::createPixelShader(const char* source, Shader** out, std::string* log) { return compileShader(true, source, out, log); }

// ---------------------------------------------------------------------------

namespace {

// Holds the shape of a GL uniform type as the constant table records it: class, rows, columns,
// whether it is integer, and whether it is a sampler.
struct TypeShape {
  ConstantClass kind;
  uint32_t rows, columns;
  bool integer, sampler;
};

// GL_FLOAT_MATCxR has C columns and R rows, so GL_FLOAT_MAT2x3 gives rows 3 and columns 2. Bools
// count as integers, and samplers are 1 x 1 objects. Any other type returns false, and
// ConstantTable::create skips it.
bool shapeOf(GLenum type, TypeShape& s) {
  switch (type) {
    case GL_FLOAT: s = {ConstantClass::Scalar, 1, 1, false, false}; return true;
    case GL_FLOAT_VEC2: s = {ConstantClass::Vector, 1, 2, false, false}; return true;
    case GL_FLOAT_VEC3: s = {ConstantClass::Vector, 1, 3, false, false}; return true;
    case GL_FLOAT_VEC4: s = {ConstantClass::Vector, 1, 4, false, false}; return true;
    case GL_FLOAT_MAT2: s = {ConstantClass::MatrixColumns, 2, 2, false, false}; return true;
    case GL_FLOAT_MAT3: s = {ConstantClass::MatrixColumns, 3, 3, false, false}; return true;
    case GL_FLOAT_MAT4: s = {ConstantClass::MatrixColumns, 4, 4, false, false}; return true;
    case GL_FLOAT_MAT2x3: s = {ConstantClass::MatrixColumns, 3, 2, false, false}; return true;
    case GL_FLOAT_MAT2x4: s = {ConstantClass::MatrixColumns, 4, 2, false, false}; return true;
    case GL_FLOAT_MAT3x2: s = {ConstantClass::MatrixColumns, 2, 3, false, false}; return true;
    case GL_FLOAT_MAT3x4: s = {ConstantClass::MatrixColumns, 4, 3, false, false}; return true;
    case GL_FLOAT_MAT4x2: s = {ConstantClass::MatrixColumns, 2, 4, false, false}; return true;
    case GL_FLOAT_MAT4x3: s = {ConstantClass::MatrixColumns, 3, 4, false, false}; return true;
    case GL_INT: case GL_BOOL: s = {ConstantClass::Scalar, 1, 1, true, false}; return true;
    case GL_INT_VEC2: case GL_BOOL_VEC2: s = {ConstantClass::Vector, 1, 2, true, false}; return true;
    case GL_INT_VEC3: case GL_BOOL_VEC3: s = {ConstantClass::Vector, 1, 3, true, false}; return true;
    case GL_INT_VEC4: case GL_BOOL_VEC4: s = {ConstantClass::Vector, 1, 4, true, false}; return true;
    case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE: case GL_SAMPLER_2D_SHADOW:
      s = {ConstantClass::Object, 1, 1, false, true};
      return true;
    default:
      return false;
  }
}

}  // namespace

// Lists the program's active uniforms through the program interface query. It keeps those in the
// default block that have a location, a user name and a known type, and records each one's name,
// shape, element count and location. For a sampler it also records the texture unit.
Result ConstantTable::create(Shader* shader, ConstantTable** table) {
  if (!table) return kErrInvalidCall;
  *table = nullptr;
  if (!shader || !shader->program_ || !shader->useContext()) return kErrInvalidCall;
  Result failure;
  // The fail point is checked before the table is allocated, so a forced failure leaves nothing to
  // free.
  if (shader->device()->takeFailure(FailPoint::CreateConstantTable, failure)) return failure;
  const GLuint program = shader->program_;
  ConstantTable* t = new ConstantTable();
  t->shader_ = shader;
  // This reference is paired with the release in the destructor.
  shader->addRef();
  GLint count = 0;
  glGetProgramInterfaceiv(program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
  for (GLint i = 0; i < count; ++i) {
    const GLenum props[] = {GL_TYPE, GL_ARRAY_SIZE, GL_LOCATION, GL_BLOCK_INDEX, GL_NAME_LENGTH};
    GLint values[5] = {};
    glGetProgramResourceiv(program, GL_UNIFORM, GLuint(i), 5, props, 5, nullptr, values);
    // values holds type, array size, location, block index and name length. Uniform block members
    // have a block index other than -1, and built-ins have no location.
    if (values[3] != -1 || values[2] < 0) continue;  // block members and built-ins
    // The reported name length counts the terminating null; resizing to strlen drops it again.
    std::string name(size_t(std::max(values[4], 1)), '\0');
    glGetProgramResourceName(program, GL_UNIFORM, GLuint(i), values[4], nullptr, name.data());
    name.resize(std::strlen(name.c_str()));
    // Hides the hg_ uniforms that the preludes add, and GL built-ins, from the table.
    if (name.rfind("hg_", 0) == 0 || name.rfind("gl_", 0) == 0) continue;
    // Arrays are reported as "name[0]"; trimming the suffix lets "weights[0]" be found as
    // "weights".
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
    TypeShape shape;
    if (!shapeOf(GLenum(values[0]), shape)) continue;
    Entry e;
    e.desc.name = name;
    e.desc.kind = shape.kind;
    e.desc.rows = shape.rows;
    e.desc.columns = shape.columns;
    // Non-array uniforms report an array size of 1; max keeps any lower value at 1.
    e.desc.elements = uint32_t(std::max(values[1], 1));
    e.desc.isInteger = shape.integer;
    e.desc.isSampler = shape.sampler;
    // tableIndex is the entry's position in constants_.
    e.desc.tableIndex = uint32_t(t->constants_.size());
    e.location = values[2];
    e.glType = uint32_t(values[0]);
    if (shape.sampler) {
      GLint unit = 0;
      // A sampler's value is its texture unit: 0 unless a binding in the shader sets another.
      glGetUniformiv(program, values[2], &unit);
      e.desc.samplerIndex = uint32_t(unit);
    }
    t->constants_.push_back(std::move(e));
  }
  *table = t;
  return kOk;
}

ConstantTable::~ConstantTable() {
  if (shader_) shader_->release();
}

// Matches names exactly with a linear search. The result is the address of the matching entry's
// desc, the value the setters pass to entry(). It is null for a null name or when no name matches.
ConstantHandle ConstantTable::getConstantByName(const char* name) const {
  if (!name) return nullptr;
  for (const Entry& e : constants_)
    if (e.desc.name == name) return &e.desc;
  return nullptr;
}

namespace {

// Staging for values that need packing before they go to the driver: grown
// when a larger write comes, never allocated per write.
template <class T>
T* scratch(size_t count) {
  // Each thread has its own buffer. The pointer stays valid until a larger request on the same
  // thread, because the buffer never shrinks.
  thread_local std::vector<T> buffer;
  if (buffer.size() < count) buffer.resize(count);
  return buffer.data();
}

}  // namespace

// Sends `floatCount` values, element by element, padding the last element with zeros.
Result ConstantTable::uploadFloats(const Entry& e, const float* values, uint32_t floatCount) {
  // Samplers and matrix constants are refused here; matrices go through uploadMatrices.
  if (e.desc.isSampler || e.desc.kind == ConstantClass::MatrixColumns || !shader_->useContext()) return kErrInvalidCall;
  const uint32_t comps = e.desc.columns;
  // Element count rounds up, capped at the array size. For a three-wide array of 4 elements and
  // floatCount 7, (7 + 2) / 3 gives 3 elements, a total of 9 values, and the last 2 are zeros.
  // floatCount 0 gives 0 elements and returns without a GL call.
  const uint32_t elements = std::min(e.desc.elements, (floatCount + comps - 1) / comps);
  if (elements == 0) return kOk;
  const GLuint p = shader_->program_;
  const GLint loc = e.location;
  const size_t total = size_t(elements) * comps;
  // Counts one write per upload call, not one per element.
  ++shader_->device()->constantWrites;
  if (e.desc.isInteger) {
    GLint* data = scratch<GLint>(total);
    // Integer constants take the float values truncated toward zero, so 2.9 becomes 2; slots past
    // floatCount become 0.
    for (size_t i = 0; i < total; ++i) data[i] = i < floatCount ? GLint(values[i]) : 0;
    switch (comps) {
      case 1: glProgramUniform1iv(p, loc, GLsizei(elements), data); break;
      case 2: glProgramUniform2iv(p, loc, GLsizei(elements), data); break;
      case 3: glProgramUniform3iv(p, loc, GLsizei(elements), data); break;
      default: glProgramUniform4iv(p, loc, GLsizei(elements), data); break;
    }
    return kOk;
  }
  // Whole elements go straight through; a short last element is padded.
  const float* data = values;
  // Values past the total are never read, so a longer input passes straight through.
  if (floatCount < total) {
    float* padded = scratch<float>(total);
    std::copy(values, values + floatCount, padded);
    std::fill(padded + floatCount, padded + total, 0.0f);
    data = padded;
  }
  // comps is the column count, 1 to 4, and 4 takes the default case.
  switch (comps) {
    case 1: glProgramUniform1fv(p, loc, GLsizei(elements), data); break;
    case 2: glProgramUniform2fv(p, loc, GLsizei(elements), data); break;
    case 3: glProgramUniform3fv(p, loc, GLsizei(elements), data); break;
    default: glProgramUniform4fv(p, loc, GLsizei(elements), data); break;
  }
  return kOk;
}

// The shader's matrix gets the elements of `m` (row after row, 16 floats per
// matrix), or of its transpose, cut to the constant's rows and columns.
Result ConstantTable::uploadMatrices(const Entry& e, const float* m, uint32_t count, bool transpose) {
  // m is checked here because the matrix setters pass it on unchecked.
  if (!m || e.desc.kind != ConstantClass::MatrixColumns || !shader_->useContext()) return kErrInvalidCall;
  const uint32_t rows = e.desc.rows, cols = e.desc.columns;
  // The matrix count is capped at the constant's array size.
  const uint32_t n = std::min(count, e.desc.elements);
  if (n == 0) return kOk;
  // m is stored row after row, and the GL reads it column after column unless its transpose flag
  // is set. So GL_TRUE is passed for untransposed input, and GL_FALSE when the caller asks for the
  // transpose.
  if (rows == 4 && cols == 4) {
    // Whole 4 x 4 matrices need no staging: the driver reads them row after
    // row (transposing them) as they stand, or column after column.
    ++shader_->device()->constantWrites;
    glProgramUniformMatrix4fv(shader_->program_, e.location, GLsizei(n), transpose ? GL_FALSE : GL_TRUE, m);
    return kOk;
  }
  // Column c, row r of each output matrix takes src[r * 4 + c], or src[c * 4 + r] when
  // transposing. For 4 columns and 3 rows, output column 0 takes src[0], src[4] and src[8], the
  // top three rows of m's first column.
  float* data = scratch<float>(size_t(n) * rows * cols);
  for (uint32_t i = 0; i < n; ++i) {
    const float* src = m + size_t(i) * 16;
    for (uint32_t c = 0; c < cols; ++c)
      for (uint32_t r = 0; r < rows; ++r) data[size_t(i) * rows * cols + c * rows + r] = transpose ? src[c * 4 + r] : src[r * 4 + c];
  }
  ++shader_->device()->constantWrites;
  const GLuint p = shader_->program_;
  const GLint loc = e.location;
  const GLsizei k = GLsizei(n);
  const float* d = data;
  // The key is columns times 10 plus rows and picks the call named columns x rows: 2 columns and 3
  // rows give 23, which is Matrix2x3fv.
  switch (cols * 10 + rows) {
    case 22: glProgramUniformMatrix2fv(p, loc, k, GL_FALSE, d); break;
    case 33: glProgramUniformMatrix3fv(p, loc, k, GL_FALSE, d); break;
    case 44: glProgramUniformMatrix4fv(p, loc, k, GL_FALSE, d); break;
    case 23: glProgramUniformMatrix2x3fv(p, loc, k, GL_FALSE, d); break;
    case 24: glProgramUniformMatrix2x4fv(p, loc, k, GL_FALSE, d); break;
    case 32: glProgramUniformMatrix3x2fv(p, loc, k, GL_FALSE, d); break;
    case 34: glProgramUniformMatrix3x4fv(p, loc, k, GL_FALSE, d); break;
    case 42: glProgramUniformMatrix4x2fv(p, loc, k, GL_FALSE, d); break;
    case 43: glProgramUniformMatrix4x3fv(p, loc, k, GL_FALSE, d); break;
    default: return kErrInvalidCall;
  }
  return kOk;
}

// The Device argument is not used; a single value is sent as an array of one.
Result ConstantTable::setFloat(Device*, ConstantHandle h, float value) { return setFloatArray(nullptr, h, &value, 1); }

Result ConstantTable::setFloatArray(Device*, ConstantHandle h, const float* values, uint32_t count) {
  const Entry* e = entry(h);
  if (!e || !values) return kErrInvalidCall;
  return uploadFloats(*e, values, count);
}

Result ConstantTable::setInt(Device*, ConstantHandle h, int32_t value) { return setIntArray(nullptr, h, &value, 1); }

Result ConstantTable::setIntArray(Device*, ConstantHandle h, const int32_t* values, uint32_t count) {
  const Entry* e = entry(h);
  if (!e || !values) return kErrInvalidCall;
  // Integer constants are small: a few values at most.
  float f[64];
  const uint32_t n = std::min<uint32_t>(count, 64);
  std::copy(values, values + n, f);
  return uploadFloats(*e, f, n);
}

// true is sent as 1 and false as 0.
Result ConstantTable::setBool(Device*, ConstantHandle h, bool value) { return setInt(nullptr, h, value ? 1 : 0); }

Result ConstantTable::setVector(Device*, ConstantHandle h, const float* vec4) { return setVectorArray(nullptr, h, vec4, 1); }

// Callers give 4 floats per element, and narrower constants take the first comps of each group. A
// two-wide constant with count 2 gets v[0], v[1], v[4], v[5].
Result ConstantTable::setVectorArray(Device*, ConstantHandle h, const float* vec4s, uint32_t count) {
  const Entry* e = entry(h);
  if (!e || !vec4s) return kErrInvalidCall;
  const uint32_t comps = e->desc.columns;
  const uint32_t n = std::min(count, e->desc.elements);
  // Four-wide constants need no repacking.
  if (comps == 4) return uploadFloats(*e, vec4s, n * 4);
  float* packed = scratch<float>(size_t(n) * comps);
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t c = 0; c < comps; ++c) packed[size_t(i) * comps + c] = vec4s[size_t(i) * 4 + c];
  return uploadFloats(*e, packed, n * comps);
}

Result ConstantTable::setMatrix(Device*, ConstantHandle h, const float* m) { return setMatrixArray(nullptr, h, m, 1); }

// Matrices are taken as stored, row after row, without a transpose.
Result ConstantTable::setMatrixArray(Device*, ConstantHandle h, const float* m, uint32_t count) {
  const Entry* e = entry(h);
  return e ? uploadMatrices(*e, m, count, false) : kErrInvalidCall;
}

Result ConstantTable::setMatrixTranspose(Device*, ConstantHandle h, const float* m) { return setMatrixTransposeArray(nullptr, h, m, 1); }

Result ConstantTable::setMatrixTransposeArray(Device*, ConstantHandle h, const float* m, uint32_t count) {
  const Entry* e = entry(h);
  return e ? uploadMatrices(*e, m, count, true) : kErrInvalidCall;
}

}  // namespace hostgpu
