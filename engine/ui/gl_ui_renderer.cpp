// SPDX-License-Identifier: MIT
// The interface's OpenGL drawing.
#include "engine/ui/gl_ui_renderer.hpp"

#include <fmt/format.h>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.hpp"
#include "engine/render/gl_shader.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/font.hpp"

namespace engine::detail {

namespace {

// Draws interface meshes batch by batch, each with a fragment shader variant compiled from one
// shared source by prefixing feature defines. After create(), a frame runs begin(), then draw()
// for each mesh, then end(): begin() sets the vertex array, blending and depth-write state that
// draw() relies on. draw() uploads the mesh's vertices, then gets each batch's shader from
// program() and its textures from spriteTexture() and atlasTexture(). Textures are cached by the
// address of their source and uploaded again when its version changes. _bound and _mesh record the
// program in use and the current mesh, which spares repeated binds and matrix uploads.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec2 aHalf;
layout(location = 4) in vec2 aFill;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec4 aOutline;
layout(location = 7) in vec4 aParams;
uniform mat4 uCanvasToClip;
out vec2 vUv;
out vec2 vLocal;
flat out vec2 vHalf;
out vec2 vFill;
out vec4 vColor;
flat out vec4 vOutline;
flat out vec4 vParams;
void main() {
  vUv = aUv;
  vLocal = aLocal;
  vHalf = aHalf;
  vFill = aFill;
  vColor = aColor;
  vOutline = aOutline;
  vParams = aParams;
  gl_Position = uCanvasToClip * vec4(aPosition, 0.0, 1.0);
}
)";

// Each batch is drawn with a variant built for the kinds of quad in it (the UI_ defines from
// its UiBatchFeature bits): a software renderer shades blocks of pixels together and runs
// every side of a branch that one of them takes, so a glyph would pay for the rounded
// rectangle's distance and the radial fill's angle too.
const char* kFragment = R"(
in vec2 vUv;
in vec2 vLocal;
flat in vec2 vHalf;
in vec2 vFill;
in vec4 vColor;
flat in vec4 vOutline;
flat in vec4 vParams;
uniform sampler2D uSprite;
uniform sampler2D uAtlas;
uniform float uPerPixel;
out vec4 fragColor;
const float TAU = 6.28318530718;
void main() {
  int kind = int(vParams.x + 0.5);
  vec4 c = vColor;
  float coverage = 1.0;
#if defined(UI_GLYPHS) && defined(UI_SHAPES)
  if (kind == 2) {
#endif
#ifdef UI_GLYPHS
    // Signed distance in atlas pixels, positive inside the glyph.
    float d = (texture(uAtlas, vUv).r - 128.0 / 255.0) * 255.0 / uPerPixel;
    float w = max(fwidth(d), 1e-3);
    float inner = clamp(d / w + 0.5, 0.0, 1.0);
#ifdef UI_GLYPH_OUTLINES
    float ow = vParams.y;
    if (ow > 0.0) {
      float outer = clamp((d + ow) / w + 0.5, 0.0, 1.0);
      float af = c.a * inner;
      float ao = vOutline.a * outer * (1.0 - af);
      float a = af + ao;
      vec3 rgb = a > 0.0 ? (c.rgb * af + vOutline.rgb * ao) / a : c.rgb;
      c = vec4(rgb, a);
    } else {
      c.a *= inner;
    }
#else
    c.a *= inner;
#endif
#endif
#if defined(UI_GLYPHS) && defined(UI_SHAPES)
  } else {
#endif
#ifdef UI_SHAPES
    float r = vParams.y;
    vec2 q = abs(vLocal) - vHalf + vec2(r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float w = max(fwidth(d), 1e-4);
    coverage = clamp(0.5 - d / w, 0.0, 1.0);
#ifdef UI_SPRITES
    if (kind == 1) c *= texture(uSprite, vUv);
#endif
#endif
#if defined(UI_GLYPHS) && defined(UI_SHAPES)
  }
#endif
#ifdef UI_RADIAL_FILLS
  float amount = vParams.z;
  if (amount >= 0.0) {
    vec2 p = vFill - 0.5;
    float sense = sign(vParams.w);
    float start = abs(vParams.w) - 1.0;
    float rel = sense * (atan(p.x, p.y) - start);
    float t = fract(rel / TAU);
    // How much t changes across one pixel, from the point's distance to the centre.
    float dt = length(fwidth(vFill)) / (TAU * max(length(p), 1e-3));
    coverage *= min(clamp((amount - t) / dt + 0.5, 0.0, 1.0), clamp(t / dt + 0.5, 0.0, 1.0));
  }
#endif
  c.a *= coverage;
  if (c.a <= 0.0) discard;
  fragColor = c;
}
)";

// GLSL wants #version before anything else, so kFragment carries none and the defines go in
// between. With kUiGlyphs and kUiGlyphOutlines set, the text gains two defines; UI_SHAPES stays
// undefined, so the test on kind and the rounded rectangle's distance are not compiled at all.
std::string fragmentSource(uint8_t features) {
  std::string text = "#version 330 core\n";
  const std::pair<uint8_t, const char*> defines[] = {{kUiGlyphs, "UI_GLYPHS"},
                                                     {kUiGlyphOutlines, "UI_GLYPH_OUTLINES"},
                                                     {kUiShapes, "UI_SHAPES"},
                                                     {kUiSprites, "UI_SPRITES"},
                                                     {kUiRadialFills, "UI_RADIAL_FILLS"}};
  for (const auto& [bit, name] : defines) {
    if (features & bit) text += fmt::format("#define {}\n", name);
  }
  return text + kFragment;
}

}  // namespace

std::unique_ptr<GlUiRenderer> GlUiRenderer::create(std::string& error) {
  // The assignment also empties error when there is no problem, so an old message does not outlive
  // a good start.
  if (error = detail::glContextProblem(); !error.empty()) return nullptr;
  // The constructor is private, which std::make_unique could not reach.
  std::unique_ptr<GlUiRenderer> r(new GlUiRenderer());
  // Every kind of quad at once: an interface shader that does not build fails here.
  if (!r->program(kUiAllFeatures, &error)) return nullptr;

  glGenVertexArrays(1, &r->_vao);
  glGenBuffers(1, &r->_vbo);
  // Order matters here: glVertexAttribPointer stores the buffer bound at that moment in the bound
  // vertex array, so both are bound before the attributes are described. begin() then needs to
  // bind only the vertex array.
  glBindVertexArray(r->_vao);
  glBindBuffer(GL_ARRAY_BUFFER, r->_vbo);
  auto attrib = [](GLuint index, GLint size, GLenum type, GLboolean norm, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, norm, sizeof(UiVertex),
                          reinterpret_cast<const void*>(offset));
  };
  // The indices must match the layout locations in kVertex, and the sizes and types the fields of
  // UiVertex; a change to one needs the same change in the others.
  attrib(0, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, position));
  attrib(1, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, uv));
  attrib(2, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, local));
  attrib(3, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, halfSize));
  attrib(4, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, fill));
  // Colours are four bytes, normalised on the way in: 255 reaches the shader as 1.0.
  attrib(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, color));
  attrib(6, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, outline));
  attrib(7, 4, GL_FLOAT, GL_FALSE, offsetof(UiVertex, params));
  glBindVertexArray(0);

  // One white pixel stands in for a missing sprite or font, so both texture units have something
  // valid to sample and multiplying by it changes nothing.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &r->_white);
  glBindTexture(GL_TEXTURE_2D, r->_white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter wants mipmaps, and without them this one-level texture would be
  // incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return r;
}

// Needs the context current unless abandon() was called. It also runs when create() gives up
// early; the names not yet made are 0, which the glDelete calls ignore.
GlUiRenderer::~GlUiRenderer() {
  if (_abandoned) return;
  for (auto& [features, p] : _programs) glDeleteProgram(p.id);
  glDeleteVertexArrays(1, &_vao);
  glDeleteBuffers(1, &_vbo);
  glDeleteTextures(1, &_white);
  for (auto& [k, e] : _sprites) glDeleteTextures(1, &e.id);
  for (auto& [k, e] : _atlases) glDeleteTextures(1, &e.id);
}

void GlUiRenderer::abandon() { _abandoned = true; }

// Binds on whichever texture unit is active, so the caller selects the unit first. The entry holds
// the texture weakly: the cache does not keep a sprite's pixels alive.
unsigned GlUiRenderer::spriteTexture(const Texture& t, const std::shared_ptr<const Texture>& keep) {
  SpriteEntry& e = _sprites[&t];
  auto live = e.texture.lock();
  // An address may be reused after a texture dies. The expired weak pointer then gives null and
  // forces an upload, even if the new texture has the same version number.
  if (e.id && live.get() == &t && e.version == t.version()) return e.id;
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows go in as stored: row 0 at v = 0 (Sprite::uvRect counts on it).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               t.pixels().data());
  glGenerateMipmap(GL_TEXTURE_2D);
  bool linear = t.filter() == TextureFilter::Linear;
  // Linear sprites blend between the mip levels made above, which steadies them when drawn small;
  // the others read level 0 alone and keep hard pixels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  e.texture = keep;
  e.version = t.version();
  return e.id;
}

unsigned GlUiRenderer::atlasTexture(const Font& f) {
  AtlasEntry& e = _atlases[&f];
  // Made first: an atlas on demand grows by the glyphs this frame's texts asked for.
  const std::vector<uint8_t>& atlas = f.atlas();
  // Reused only while the same font lives at this address and its atlas has not grown since the
  // upload. Otherwise the whole atlas is uploaded again under the same texture name.
  if (e.id && e.font.lock().get() == &f && e.version == f.atlasVersion()) return e.id;
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  // Rows of one-byte pixels are packed tightly. Under OpenGL's default alignment of 4, a width of
  // 510 would be read as 512 bytes a row and slant the atlas.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, f.atlasWidth(), f.atlasHeight(), 0, GL_RED,
               GL_UNSIGNED_BYTE, atlas.data());
  // Read after atlas() has run, since that call may raise the version.
  e.version = f.atlasVersion();
  // A distance field is interpolated, never mip-mapped: its edge must stay at 128.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  e.font = f.weak_from_this();
  return e.id;
}

GlUiRenderer::Program* GlUiRenderer::program(uint8_t features, std::string* error) {
  auto found = _programs.find(features);
  // A failed build stays in the map with id 0, so later calls return null at once instead of
  // compiling and logging every frame.
  if (found != _programs.end()) return found->second.id ? &found->second : nullptr;
  // The pointer handed back stays valid as more variants are added: an unordered_map does not move
  // its elements when it rehashes.
  Program& p = _programs[features];
  std::string why;
  const std::string fragment = fragmentSource(features);
  p.id = buildGlProgram(kVertex, fragment.c_str(), "interface shader", why);
  if (!p.id) {
    if (error) *error = why;
    Log::error("interface: the shader for quads {:#x} failed: {}", features, why);
    return nullptr;
  }
  p.canvasToClip = glGetUniformLocation(p.id, "uCanvasToClip");
  // The texture units and the atlas's scale never change.
  glUseProgram(p.id);
  // glUniform calls act on the program in use, hence glUseProgram first. A variant that lacks one
  // of these uniforms gives location -1, which OpenGL ignores.
  glUniform1i(glGetUniformLocation(p.id, "uSprite"), 0);
  glUniform1i(glGetUniformLocation(p.id, "uAtlas"), 1);
  // Byte steps per atlas pixel: 127 / 8 = 15.875. A byte of 255 thus reads as (255 - 128) / 15.875
  // = 8 pixels inside the edge, the full spread.
  glUniform1f(glGetUniformLocation(p.id, "uPerPixel"), 127.0f / Font::kSpread);
  _bound = p.id;
  return &p;
}

void GlUiRenderer::begin() {
  // end() leaves no program in use. 0 matches no built variant, so the first batch binds its own.
  _bound = 0;
  glBindVertexArray(_vao);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // Keep destination alpha at 1 so the frame reads back opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  // Quads may be tested against the depth buffer but do not write to it, so a transparent one
  // cannot hide what is drawn later behind it.
  glDepthMask(GL_FALSE);
}

// Call between begin() and end(). Batches that are empty or whose shader failed to build are
// skipped and not counted in the result.
int GlUiRenderer::draw(const UiMeshBuilder& mesh, const Matrix4& canvasToClip, bool depthTest) {
  if (mesh.vertices.empty()) return 0;
  if (depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // Each variant gets this mesh's matrix when it first draws a batch of it.
  ++_mesh;
  // The vertex array does not keep this binding, so it is set again for the upload.
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  const size_t bytes = mesh.vertices.size() * sizeof(UiVertex);
  if (bytes > _capacity) {
    // Twice the need, so that a growing interface seldom reallocates: 10000 bytes reserve 20000,
    // enough for every later mesh up to that size.
    _capacity = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity), nullptr, GL_STREAM_DRAW);
  } else {
    // Orphan the old storage so that the driver need not wait for the last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), mesh.vertices.data());
  int calls = 0;
  for (const UiBatch& b : mesh.batches) {
    if (!b.vertexCount) continue;
    Program* found = program(b.features, nullptr);
    if (!found) continue;
    Program& p = *found;
    if (_bound != p.id) {
      glUseProgram(p.id);
      _bound = p.id;
    }
    // _mesh is at least 1 by now and a new variant starts at 0, so its first batch always sets the
    // matrix. Uniforms belong to the program, so each variant needs its own copy.
    if (p.mesh != _mesh) {
      glUniformMatrix4fv(p.canvasToClip, 1, GL_FALSE, glm::value_ptr(canvasToClip));
      p.mesh = _mesh;
    }
    // Select the unit before the texture lookup, which may bind and upload on it. Units 0 and 1
    // are those program() gave to uSprite and uAtlas.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, b.sprite ? spriteTexture(*b.sprite, b.spriteKeep) : _white);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, b.font ? atlasTexture(*b.font) : _white);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex),
                 static_cast<GLsizei>(b.vertexCount));
    ++calls;
  }
  glActiveTexture(GL_TEXTURE0);
  return calls;
}

// Depth writes must come back on, because a later glClear of the depth buffer obeys the mask too.
// Culling and the scissor test stay off, as begin() set them.
void GlUiRenderer::end() {
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glUseProgram(0);
}

}  // namespace engine::detail
