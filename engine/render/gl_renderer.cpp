// SPDX-License-Identifier: MIT
// OpenGL drawing: GPU copies of meshes and textures, the frame's passes.
#include "engine/render/gl_renderer.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <unordered_map>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/face_vertices.hpp"
#include "engine/render/gl.hpp"
#include "engine/render/gl_shader.hpp"
#include "engine/render/gl_shaders.hpp"
#include "engine/render/meshes.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/sky.hpp"

namespace engine {

namespace {

using namespace detail::glsl;

// Outlines' stencil marks go up to this (the blobs' count of boxes is cleared before them).
constexpr int kOutlineMarks = 127;

GLuint link(const char* vertex, const char* fragment, std::string& error) {
  return detail::buildGlProgram(vertex, fragment, "scene shader", error);
}

// [SECTION] GPU copies

// Lives as long as the renderer; GPU copies held by assets that outlive it must not call
// into a context that is gone.
struct ContextToken {};

struct GlMesh final : detail::GpuResource {
  std::weak_ptr<ContextToken> context;
  GLuint vao = 0, vbo = 0, ebo = 0;
  // Smooth, its normals turning little across every triangle: its light worked out at the
  // vertices and blended across looks as its light worked out at every pixel.
  bool gentle = false;
  ~GlMesh() override {
    if (context.expired()) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
  }
};

struct GlTexture final : detail::GpuResource {
  std::weak_ptr<ContextToken> context;
  GLuint id = 0;
  ~GlTexture() override {
    if (!context.expired()) glDeleteTextures(1, &id);
  }
};

struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
  float color[4];
  // The normals of every vertex at this position, averaged: outlines push along it.
  float smooth[3];
};

struct ParticleInstance {
  float centerSize[4];
  float color[4];
};

// One draw's own data, as the scene shader's instance attributes take it (kMeshVertex).
struct MeshInstance {
  float model[16];
  float normal[9];
  float tint[4];
};
// The attribute locations: the model matrix's four columns, the normal matrix's three, the
// material's colour.
constexpr GLuint kInstanceModel = 5, kInstanceNormal = 9, kInstanceTint = 12;

// Flat-shaded meshes repeat a corner once per face; the outline must move all copies the
// same way, or the hull tears open at the edges.
std::vector<Vector3> weldedNormals(const Mesh& mesh) {
  const auto& p = mesh.vertices();
  const auto& n = mesh.normals();
  std::vector<Vector3> face;
  if (n.size() != p.size()) {
    face.assign(p.size(), Vector3(0.0f));
    const auto& idx = mesh.indices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      Vector3 a = p[idx[i]], b = p[idx[i + 1]], c = p[idx[i + 2]];
      Vector3 fn = glm::cross(b - a, c - a);
      for (int k = 0; k < 3; ++k) face[idx[i + k]] += fn;
    }
  }
  const std::vector<Vector3>& source = n.size() == p.size() ? n : face;
  struct Key {
    float x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return static_cast<size_t>(u);
      };
      return bits(k.x) * 73856093u ^ bits(k.y) * 19349663u ^ bits(k.z) * 83492791u;
    }
  };
  std::unordered_map<Key, Vector3, KeyHash> sums;
  sums.reserve(p.size());
  // A normal counts once per position: a cube corner's three faces give the diagonal.
  std::unordered_map<Key, std::vector<Vector3>, KeyHash> seen;
  for (size_t i = 0; i < p.size(); ++i) {
    Key k{p[i].x, p[i].y, p[i].z};
    Vector3 d = normalizeSafe(source[i]);
    auto& list = seen[k];
    bool duplicate = false;
    for (const Vector3& s : list) duplicate = duplicate || glm::dot(s, d) > 0.9999f;
    if (duplicate) continue;
    list.push_back(d);
    sums[k] += d;
  }
  std::vector<Vector3> out(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    out[i] = normalizeSafe(sums[Key{p[i].x, p[i].y, p[i].z}], normalizeSafe(source[i], Vec3::up));
  }
  return out;
}

}  // namespace

// Where one program keeps the fog's uniforms.
struct FogUniforms {
  GLint on = -1, mode = -1, color = -1, start = -1, end = -1, density = -1;

  static FogUniforms of(GLuint program) {
    auto u = [program](const char* n) { return glGetUniformLocation(program, n); };
    return {u("uFog"),      u("uFogMode"), u("uFogColor"),
            u("uFogStart"), u("uFogEnd"),  u("uFogDensity")};
  }
  void set(const detail::SceneLighting& l) const {
    glUniform1i(on, l.fog);
    glUniform1i(mode, static_cast<int>(l.fogMode));
    glUniform3fv(color, 1, glm::value_ptr(l.fogColor));
    glUniform1f(start, l.fogStart);
    glUniform1f(end, l.fogEnd);
    glUniform1f(density, l.fogDensity);
  }
};

// True when no triangle's vertex normals are more than about 4° apart: within a few levels a
// channel lit per vertex, even where the sun's edge crosses the triangle.
bool gentleNormals(const Mesh& mesh) {
  const auto& n = mesh.normals();
  const auto& idx = mesh.indices();
  if (n.size() != mesh.vertices().size()) return false;
  constexpr float kCos4 = 0.99756f;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const Vector3 a = normalizeSafe(n[idx[t]]), b = normalizeSafe(n[idx[t + 1]]),
                  c = normalizeSafe(n[idx[t + 2]]);
    if (glm::dot(a, b) < kCos4 || glm::dot(b, c) < kCos4 || glm::dot(a, c) < kCos4) return false;
  }
  return true;
}

// [SECTION] Renderer state

// The features compiled into a variant of the scene shader (its HR_ defines).
enum MeshFeature : uint32_t {
  kMeshLit = 1u << 0,
  kMeshFlat = 1u << 1,
  kMeshTextured = 1u << 2,
  kMeshEdgeShade = 1u << 3,
  kMeshLight = 1u << 4,
  kMeshAmbientGradient = 1u << 5,
  kMeshShadowMap = 1u << 6,
  kMeshShadowHard = 1u << 7,
  kMeshBlobs = 1u << 8,
  // Lit in the vertex shader (GlRendererOptions::faceLighting): with kMeshFlat once per face,
  // else per vertex.
  kMeshVertexLight = 1u << 11,
  // The mesh has no colours of its own: nothing to multiply by.
  kMeshWhiteVertices = 1u << 12,
};
// Two bits above the features: 0 no fog, else the fog mode plus one.
constexpr int kMeshFogShift = 9;

// The defines that pick a variant's features, after the version line both stages start with.
std::string meshDefines(uint32_t features) {
  std::string text = "#version 330 core\n";
  const std::pair<uint32_t, const char*> defines[] = {{kMeshLit, "HR_LIT"},
                                                      {kMeshFlat, "HR_FLAT"},
                                                      {kMeshTextured, "HR_TEXTURED"},
                                                      {kMeshEdgeShade, "HR_EDGE_SHADE"},
                                                      {kMeshLight, "HR_LIGHT"},
                                                      {kMeshAmbientGradient, "HR_AMBIENT_GRADIENT"},
                                                      {kMeshShadowMap, "HR_SHADOW_MAP"},
                                                      {kMeshShadowHard, "HR_SHADOW_HARD"},
                                                      {kMeshBlobs, "HR_BLOBS"},
                                                      {kMeshVertexLight, "HR_VERTEX_LIGHT"},
                                                      {kMeshWhiteVertices, "HR_WHITE_VERTICES"}};
  for (const auto& [bit, name] : defines) {
    if (features & bit) text += fmt::format("#define {}\n", name);
  }
  text += fmt::format("#define HR_FOG {}\n", (features >> kMeshFogShift) & 3u);
  return text;
}

struct MeshUniforms {
  GLint viewProjection, emission, texture, cameraPosition, lightDirection, lightColor, ambient,
      shadowMap, shadowMatrix, shadowNormalOffset, shadowMapTexel, shadowStrength, shadowDistance,
      blobCount, blobs, blobHeights, blobReach, blobTop, edgeShade, ambientSky, ambientGround,
      fogColor, fogStart, fogEnd, fogDensity;
};

// One compiled variant of the scene shader; `id` 0 when it failed to build.
struct MeshProgram {
  GLuint id = 0;
  MeshUniforms u{};
  // The view whose shared uniforms (camera, light, fog, shadows) it holds.
  uint64_t view = 0;
  // The view and the set of its blobs (a bit each) whose blob uniforms it holds.
  uint64_t blobView = 0;
  uint32_t blobSet = 0;
  // The edge shade and emission it holds (negative before the first).
  float edgeShade = -1.0f;
  Vector3 emission{-1.0f};
};

// A run of the view's draws that differ only in their instance data (MeshInstance), drawn
// as one instanced draw; or, with `particles` set, one particle system.
struct MeshBatch {
  // The first draw of the run: its material's state stands for the run's.
  const detail::DrawItem* item = nullptr;
  // What is drawn: the item's mesh or its coarse twin, and the submesh of it.
  const Mesh* mesh = nullptr;
  int subMesh = 0;
  uint32_t features = 0;
  uint32_t blobs = 0;
  float edgeShade = 0;
  Vector3 emission{0.0f};
  // The run's instances in the view's instance buffer.
  uint32_t first = 0;
  uint32_t count = 0;
};

// What every mesh of a view shares, kept to be uploaded into each variant the view uses.
struct ViewUniforms {
  Matrix4 viewProjection{1.0f};
  Vector3 cameraPosition{0.0f};
  Matrix4 shadowMatrix{1.0f};
  float shadowNormalOffset = 0;
  float shadowMapTexel = 0;
  // The features the view's lighting adds to every lit draw, and the fog's to every draw.
  uint32_t litFeatures = 0;
  uint32_t shadowFeatures = 0;
  uint32_t fogFeatures = 0;
};

struct GlRenderer::State {
  std::shared_ptr<ContextToken> token = std::make_shared<ContextToken>();
  // Built on first use, by features; a frame uses a handful.
  std::unordered_map<uint32_t, MeshProgram> meshPrograms;
  // The variant in use, or null after another program was bound.
  MeshProgram* mesh = nullptr;
  uint64_t viewStamp = 0;
  ViewUniforms view;
  const detail::SceneLighting* lighting = nullptr;
  GLuint skyProgram = 0;
  GLuint outlineProgram = 0;
  GLuint particleProgram = 0;
  GLuint shadowProgram = 0;
  // The edge smoothing's two passes: marking the edges, then blending them.
  struct SmoothProgram {
    GLuint id = 0;
    GLint frame = -1, texel = -1;
  } smoothMark, smoothBlend;
  // The sun's depth from its side; a 1 × 1 map stays bound while no view draws one, so the
  // scene shader's shadow sampler always has a depth texture behind it.
  GLuint shadowFbo = 0, shadowTexture = 0;
  int shadowSize = 0;
  // The particle quad's corners, and the instances streamed each draw.
  GLuint particleVao = 0, particleCorners = 0, particleInstances = 0;
  GLuint emptyVao = 0;  // the sky's triangle has no attributes, but core profile wants a VAO
  FogUniforms skyFog, particleFog;
  struct {
    GLint model, lightViewProjection;
  } shu{};
  struct {
    GLint inverseViewProjection, cameraPosition, sky, horizon, ground, exponent, fogBand, corners;
  } su{};
  struct {
    GLint model, viewProjection, normalMatrix, viewport, width, color;
  } ou{};
  struct {
    GLint viewProjection, cameraRight, cameraUp, cameraPosition, facing, tint, textured, texture,
        additive;
  } pu{};
  // The multisampled scene target (when samples > 1) and the resolved single-sample frame.
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
  int width = 0, height = 0;
  // With edge smoothing, the finished scene is copied here for the smoothing to read.
  GLuint smoothColor = 0;
  int smoothWidth = 0, smoothHeight = 0;
  // Where drawView draws: the frame.
  GLuint viewFbo = 0;
  bool haveFrame = false;
  // The multisampled frame goes to the window in one resolving copy; frameFbo gets its own
  // copy only when somebody reads the frame.
  bool frameResolved = false;
  std::vector<Vertex> scratch;
  // Every mesh draw's instance data for the view being drawn, uploaded once per view, and
  // the view's opaque and transparent draws in runs.
  GLuint instanceBuffer = 0;
  std::vector<MeshInstance> meshInstances;
  std::vector<MeshBatch> opaqueBatches;
  std::vector<MeshBatch> transparentBatches;
  // Draws that instancing folded into the draw before them, this frame.
  int drawsSaved = 0;
  std::vector<ParticleInstance> instances;
  std::vector<ParticleInstance> sortedInstances;
  std::vector<std::pair<float, uint32_t>> particleOrder;
  std::vector<Vector4> blobData;
  std::vector<float> blobHeights;
  // Where each blob can darken: x and z from and to, and the heights between which a
  // surface lies under it.
  std::vector<Vector4> blobArea;
  std::vector<Vector2> blobSpan;
  // One draw's share of the view's blobs, as the shader takes them.
  std::vector<Vector4> drawBlobs;
  std::vector<float> drawHeights;

  // The passes left out, and the fragment counts (GlRendererOptions).
  uint32_t skip = 0;
  bool count = false;
  bool countShaded = false;
  GLuint queries[2] = {0, 0};
  // The pass being counted, or -1: a view drawn inside the interface pass counts as it.
  int counting = -1;
  PassFragments fragments;

  bool skips(RenderPass pass) const { return (skip & pass) != 0; }

  // Quality low's blobs: the opaque surfaces are drawn without the blob loop, then the
  // pixels whose surface lies inside a blob's box are marked in the stencil and only the
  // surfaces under blobs are drawn again there, with it (markBlobReach).
  bool splitBlobs = false;
  // Quality low's sky: with fog, drawn only above the horizon over a clear to the fog colour.
  bool skyAboveHorizon = false;
  // The view's opaque draws that blobs reach, to be drawn again over the marks.
  std::vector<const MeshBatch*> blobReceivers;
  GLuint blobBoxProgram = 0, blobBoxVao = 0, blobBoxVbo = 0, blobBoxEbo = 0;
  GLint blobBoxViewProjection = -1;
  std::vector<Vector3> blobBoxCorners;
  std::vector<uint32_t> blobBoxIndices;
  // The rectangle around every blob's box on screen, in pixels of the frame (x and y from,
  // then to). A second draw over the marked pixels is cut to it, so that the rest of a large
  // surface is not rasterised again only to fail the stencil test.
  glm::ivec4 markedRect{0};

  // Flat-shaded meshes uploaded as faceVertices lays them out and lit per face.
  bool faceLight = false;

  // The radii on screen, in pixels, up to which the coarse twins stand in
  // (GlRendererOptions::coarseShapePixels), and the triangles they saved this frame.
  float coarsePixels[2] = {0, 0};
  size_t trianglesSaved = 0;

  // Pixels per world unit at one unit's distance from the current view's camera, along the
  // screen's height.
  float pixelsPerUnit = 0;

  // What a draw of `mesh` with world `bounds` draws: the same mesh, or its coarse twin when
  // the shape is small enough on screen for its facets not to show.
  const Mesh& detailOf(const Mesh& mesh, const Bounds& bounds) const {
    if (coarsePixels[0] <= 0) return mesh;
    const float away = glm::length(bounds.center - view.cameraPosition);
    const float radius = glm::length(bounds.extents);
    if (away <= radius || radius * pixelsPerUnit > coarsePixels[0] * away) return mesh;
    const int level = radius * pixelsPerUnit > coarsePixels[1] * away ? 1 : 2;
    const Mesh* low = Meshes::lowDetail(mesh, level);
    return low ? *low : mesh;
  }

  void beginCount(RenderPass pass) {
#if !defined(__EMSCRIPTEN__)
    if (!count || counting >= 0) return;
    counting = std::countr_zero(static_cast<uint32_t>(pass));
    glBeginQuery(GL_SAMPLES_PASSED, queries[0]);
    if (countShaded) glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, queries[1]);
#else
    (void)pass;
#endif
  }

  void endCount(RenderPass pass) {
#if !defined(__EMSCRIPTEN__)
    if (counting != std::countr_zero(static_cast<uint32_t>(pass))) return;
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 n = 0;
    glGetQueryObjectui64v(queries[0], GL_QUERY_RESULT, &n);
    fragments.visible[counting] += n;
    if (countShaded) {
      glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
      glGetQueryObjectui64v(queries[1], GL_QUERY_RESULT, &n);
      fragments.shaded[counting] += n;
    }
    counting = -1;
#else
    (void)pass;
#endif
  }

  ~State() {
    token.reset();
    // The context went first (its window closed): its objects went with it, and calling
    // into OpenGL now would crash.
    if (!SDL_GL_GetCurrentContext()) return;
    for (auto& [features, p] : meshPrograms) glDeleteProgram(p.id);
    glDeleteProgram(skyProgram);
    glDeleteProgram(outlineProgram);
    glDeleteProgram(particleProgram);
    glDeleteProgram(shadowProgram);
    glDeleteProgram(smoothMark.id);
    glDeleteProgram(smoothBlend.id);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteTextures(1, &shadowTexture);
    glDeleteVertexArrays(1, &particleVao);
    glDeleteBuffers(1, &particleCorners);
    glDeleteBuffers(1, &particleInstances);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteBuffers(1, &instanceBuffer);
    if (queries[0]) glDeleteQueries(2, queries);
    glDeleteProgram(blobBoxProgram);
    glDeleteVertexArrays(1, &blobBoxVao);
    glDeleteBuffers(1, &blobBoxVbo);
    glDeleteBuffers(1, &blobBoxEbo);
    releaseTargets();
    glDeleteTextures(1, &smoothColor);
  }

  // The copy of the finished scene the edge smoothing reads.
  void ensureSmoothCopy(int w, int h) {
    if (w == smoothWidth && h == smoothHeight && smoothColor) return;
    if (!smoothColor) glGenTextures(1, &smoothColor);
    smoothWidth = w;
    smoothHeight = h;
    glBindTexture(GL_TEXTURE_2D, smoothColor);
    glTexImage2D(GL_TEXTURE_2D, 0, detail::kGlFrameFormat, w, h, 0,
                 detail::kGlFrameFormat == GL_RGB8 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  void releaseTargets() {
    glDeleteFramebuffers(1, &msaaFbo);
    glDeleteRenderbuffers(1, &msaaColor);
    glDeleteRenderbuffers(1, &msaaDepth);
    glDeleteFramebuffers(1, &frameFbo);
    glDeleteRenderbuffers(1, &frameColor);
    glDeleteRenderbuffers(1, &frameDepth);
    msaaFbo = msaaColor = msaaDepth = frameFbo = frameColor = frameDepth = 0;
  }

  void ensureTargets(int w, int h, int samples) {
    if (w == width && h == height && frameFbo) return;
    releaseTargets();
    width = w;
    height = h;
    haveFrame = false;
    glGenFramebuffers(1, &frameFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    glGenRenderbuffers(1, &frameColor);
    glBindRenderbuffer(GL_RENDERBUFFER, frameColor);
    glRenderbufferStorage(GL_RENDERBUFFER, detail::kGlFrameFormat, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor);
    if (samples > 1) {
      glGenFramebuffers(1, &msaaFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
      glGenRenderbuffers(1, &msaaColor);
      glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, detail::kGlFrameFormat, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
      glGenRenderbuffers(1, &msaaDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                msaaDepth);
    } else {
      glGenRenderbuffers(1, &frameDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, frameDepth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                frameDepth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::error("renderer: the {} × {} frame target is incomplete", w, h);
    }
  }

  // 0, the window's own buffer, when drawing straight into it.
  GLuint sceneFbo() const { return direct ? 0 : msaaFbo ? msaaFbo : frameFbo; }
  bool direct = false;

  void ensureShadowMap(int size) {
    if (size == shadowSize && shadowTexture) return;
    if (!shadowTexture) glGenTextures(1, &shadowTexture);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a comparing sampler blends four depth tests: soft edges for free.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    // ES has only the plural form.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glActiveTexture(GL_TEXTURE0);
    shadowSize = size;
  }

  GlMesh* upload(const Mesh& mesh) {
    auto& slot = mesh.gpuSlot().resource;
    auto* gpu = dynamic_cast<GlMesh*>(slot.get());
    if (gpu && gpu->version == mesh.version() && !gpu->context.expired()) return gpu;
    if (!gpu || gpu->context.expired()) {
      auto fresh = std::make_unique<GlMesh>();
      fresh->context = token;
      glGenVertexArrays(1, &fresh->vao);
      glGenBuffers(1, &fresh->vbo);
      glGenBuffers(1, &fresh->ebo);
      glBindVertexArray(fresh->vao);
      glBindBuffer(GL_ARRAY_BUFFER, fresh->vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fresh->ebo);
      auto attrib = [](GLuint index, GLint size, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offset));
      };
      attrib(0, 3, offsetof(Vertex, position));
      attrib(1, 3, offsetof(Vertex, normal));
      attrib(2, 2, offsetof(Vertex, uv));
      attrib(3, 4, offsetof(Vertex, color));
      attrib(4, 3, offsetof(Vertex, smooth));
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
      for (GLuint a = kInstanceModel; a <= kInstanceTint; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
      pointInstances(0);
      gpu = fresh.get();
      slot = std::move(fresh);
    }
    // Missing attributes get neutral values, so one vertex layout serves every mesh.
    const auto& p = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uv();
    const auto& c = mesh.colors();
    const std::vector<Vector3> smooth = weldedNormals(mesh);
    const bool perFace = faceLight && mesh.shading() == Shading::Flat;
    const detail::FaceVertices faces =
        perFace ? detail::faceVertices(mesh) : detail::FaceVertices{};
    const size_t count = perFace ? faces.source.size() : p.size();
    scratch.resize(count);
    for (size_t k = 0; k < count; ++k) {
      const size_t i = perFace ? faces.source[k] : k;
      Vertex& v = scratch[k];
      Vector3 nn = perFace ? faces.normals[k] : n.empty() ? Vec3::up : n[i];
      Vector2 tt = uv.empty() ? Vector2(0.0f) : uv[i];
      Color cc = c.empty() ? Colors::white : c[i];
      const Vector3& sn = smooth[i];
      v = Vertex{{p[i].x, p[i].y, p[i].z},
                 {nn.x, nn.y, nn.z},
                 {tt.x, tt.y},
                 {cc.r, cc.g, cc.b, cc.a},
                 {sn.x, sn.y, sn.z}};
    }
    const std::vector<uint32_t>& indices = perFace ? faces.indices : mesh.indices();
    gpu->gentle = mesh.shading() == Shading::Smooth && gentleNormals(mesh);
    glBindVertexArray(gpu->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(Vertex)),
                 scratch.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    gpu->version = mesh.version();
    return gpu;
  }

  // The bound vertex array's instance attributes at instance `first` of instanceBuffer
  // (bound to GL_ARRAY_BUFFER by the caller).
  static void pointInstances(uint32_t first) {
    const size_t base = static_cast<size_t>(first) * sizeof(MeshInstance);
    auto at = [base](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    constexpr auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    for (GLuint c = 0; c < 4; ++c) {
      glVertexAttribPointer(kInstanceModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                            at(offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
    }
    for (GLuint c = 0; c < 3; ++c) {
      glVertexAttribPointer(kInstanceNormal + c, 3, GL_FLOAT, GL_FALSE, stride,
                            at(offsetof(MeshInstance, normal) + c * 3 * sizeof(float)));
    }
    glVertexAttribPointer(kInstanceTint, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(MeshInstance, tint)));
  }

  GLuint upload(const Texture& texture) {
    auto& slot = texture.gpuSlot().resource;
    auto* gpu = dynamic_cast<GlTexture*>(slot.get());
    if (gpu && gpu->version == texture.version() && !gpu->context.expired()) return gpu->id;
    if (!gpu || gpu->context.expired()) {
      auto fresh = std::make_unique<GlTexture>();
      fresh->context = token;
      glGenTextures(1, &fresh->id);
      gpu = fresh.get();
      slot = std::move(fresh);
    }
    glBindTexture(GL_TEXTURE_2D, gpu->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Our rows run from the top; OpenGL's v runs from the bottom. Meshes' uvs follow the
    // usual v-up convention, so the image goes in flipped.
    std::vector<uint8_t> flipped(texture.pixels().size());
    const size_t row = static_cast<size_t>(texture.width()) * 4;
    for (int y = 0; y < texture.height(); ++y) {
      std::copy_n(texture.pixels().data() + static_cast<size_t>(y) * row, row,
                  flipped.data() + static_cast<size_t>(texture.height() - 1 - y) * row);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    bool linear = texture.filter() == TextureFilter::Linear;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gpu->version = texture.version();
    return gpu->id;
  }
};

// [SECTION] Shadows, outlines and particles

namespace {

void drawShadowMap(GlRenderer::State& s, const detail::ShadowMapView& map) {
  glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
  glViewport(0, 0, s.shadowSize, s.shadowSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  // Both sides: thin and open meshes (leaves, planes) cast too, and the back faces alone
  // would lift shadows off the ground (the light leaking under a caster's feet). The slope
  // offset takes the self-shadowing stripes off lit faces.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glUseProgram(s.shadowProgram);
  glUniformMatrix4fv(s.shu.lightViewProjection, 1, GL_FALSE,
                     glm::value_ptr(map.lightViewProjection));
  s.beginCount(kPassShadowMap);
  for (const detail::DrawItem& item : map.casters) {
    if (s.skips(kPassShadowMap)) break;
    // A built-in round shape casts with its coarse twin: at a map texel of several
    // centimetres its facets do not show, and the driver sets up far fewer triangles.
    const Mesh* low = Meshes::lowDetail(*item.mesh);
    const Mesh& mesh = low ? *low : *item.mesh;
    GlMesh* gpu = s.upload(mesh);
    glUniformMatrix4fv(s.shu.model, 1, GL_FALSE, glm::value_ptr(item.model));
    glBindVertexArray(gpu->vao);
    const SubMesh& sub = low ? mesh.subMesh(0) : mesh.subMesh(item.subMesh);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(sub.indexStart) * 4));
  }
  s.endCount(kPassShadowMap);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void drawOutlines(GlRenderer::State& s, const detail::CameraView& v, int w, int h) {
  glUseProgram(s.outlineProgram);
  glUniformMatrix4fv(s.ou.viewProjection, 1, GL_FALSE, glm::value_ptr(v.viewProjection));
  glUniform2f(s.ou.viewport, static_cast<float>(w), static_cast<float>(h));
  glDisable(GL_CULL_FACE);
  glEnable(GL_STENCIL_TEST);
  glStencilMask(0xff);
  int ref = 0;
  for (const detail::OutlineItem& o : v.outlines) {
    // Each outline has its own stencil value, so an outline in front of another outlined
    // object still shows, while none covers its own object.
    ref = ref % kOutlineMarks + 1;
    // Around the silhouette the scene pass drew.
    const Mesh& mesh = s.detailOf(*o.mesh, o.mesh->bounds().transformed(o.model));
    GlMesh* gpu = s.upload(mesh);
    glBindVertexArray(gpu->vao);
    glUniformMatrix4fv(s.ou.model, 1, GL_FALSE, glm::value_ptr(o.model));
    glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(o.model)));
    glUniformMatrix3fv(s.ou.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    const auto count = static_cast<GLsizei>(mesh.indices().size());

    // Mask: the whole silhouette, hidden parts too, without touching colour or depth.
    glStencilFunc(GL_ALWAYS, ref, 0xff);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glUniform1f(s.ou.width, 0.0f);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);

    // Hull: only outside the mask; things in front still hide it.
    glStencilFunc(GL_NOTEQUAL, ref, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    const bool blended = o.color.a < 1.0f;
    if (blended) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    }
    glDepthMask(blended ? GL_FALSE : GL_TRUE);
    glUniform1f(s.ou.width, o.width);
    glUniform4fv(s.ou.color, 1, glm::value_ptr(o.color));
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    if (blended) glDisable(GL_BLEND);
  }
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_TRUE);
  s.mesh = nullptr;
}

// With fog, the sky is the fog's colour at and below the horizon: where `above` is set, only
// the part of the screen above the horizon (and a few pixels more) runs the sky's shader;
// the rest was cleared to the fog's colour (skyAboveHorizon). The corners of that part in
// normalised device coordinates, as a fan; none when the horizon lies above the screen.
int skyCorners(const detail::CameraView& v, float height, Vector2 (&out)[5]) {
  // The view direction's height through a point of the far plane is linear in the point's
  // device coordinates: g(x, y) = a x + b y + c, with the sign of the direction's y.
  const Matrix4 m = glm::inverse(v.viewProjection);
  const float cy = v.position.y;
  const float a = m[0][1] - cy * m[0][3], b = m[1][1] - cy * m[1][3];
  const float c = m[2][1] + m[3][1] - cy * (m[2][3] + m[3][3]);
  // Four pixels' worth below the line, so that the horizon's edge is the sky's own.
  const float margin = (std::fabs(a) + std::fabs(b)) * 8.0f / std::max(height, 1.0f);
  auto g = [&](const Vector2& p) { return a * p.x + b * p.y + c + margin; };
  const Vector2 square[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    const Vector2 &p = square[i], &q = square[(i + 1) % 4];
    const float gp = g(p), gq = g(q);
    if (gp >= 0) out[n++] = p;
    if ((gp >= 0) != (gq >= 0)) out[n++] = p + (q - p) * (gp / (gp - gq));
  }
  return n >= 3 ? n : 0;
}

void drawSky(GlRenderer::State& s, const detail::CameraView& v, const detail::SceneLighting& l,
             bool aboveHorizon) {
  Vector2 corners[5] = {{-1, -1}, {3, -1}, {-1, 3}, {0, 0}, {0, 0}};
  int count = 3;
  if (aboveHorizon) {
    count = skyCorners(v, static_cast<float>(v.viewport[3]), corners);
    if (!count) return;
  }
  SkyColors c = skyColors(*v.sky);
  // At the far plane, where the cleared depth is: drawn where nothing else is.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(s.skyProgram);
  glUniformMatrix4fv(s.su.inverseViewProjection, 1, GL_FALSE,
                     glm::value_ptr(glm::inverse(v.viewProjection)));
  glUniform3fv(s.su.cameraPosition, 1, glm::value_ptr(v.position));
  glUniform4fv(s.su.sky, 1, glm::value_ptr(c.sky));
  glUniform4fv(s.su.horizon, 1, glm::value_ptr(c.horizon));
  glUniform4fv(s.su.ground, 1, glm::value_ptr(c.ground));
  glUniform1f(s.su.exponent, c.exponent);
  glUniform1f(s.su.fogBand, std::max(c.fogBand, 1e-3f));
  s.skyFog.set(l);
  glUniform2fv(s.su.corners, 5, glm::value_ptr(corners[0]));
  glBindVertexArray(s.emptyVao);
  glDrawArrays(GL_TRIANGLE_FAN, 0, count);
}

// The stencil bit of the pixels the edge smoothing blends, set and used after the scene.
constexpr GLuint kEdgeStencil = 0x80;

// The scene's edges smoothed in place: the finished views copied into a texture, the pixels an
// edge runs through marked in the stencil, and only those drawn again, blended along their
// edge. The scene's depth stays, so text in the world and views over the interface drawn
// after it are still hidden behind what is nearer.
void smoothEdges(GlRenderer::State& s, int w, int h) {
  if (s.skips(kPassSmoothing)) return;
  s.beginCount(kPassSmoothing);
  s.ensureSmoothCopy(w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo());
  if (s.direct) glReadBuffer(GL_BACK);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, s.smoothColor);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_STENCIL_TEST);
  glStencilMask(kEdgeStencil);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glBindVertexArray(s.emptyVao);
  const float texel[2] = {1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h)};
  auto use = [&](const GlRenderer::State::SmoothProgram& p) {
    glUseProgram(p.id);
    glUniform1i(p.frame, 0);
    glUniform2fv(p.texel, 1, texel);
  };
  use(s.smoothMark);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilFunc(GL_ALWAYS, kEdgeStencil, kEdgeStencil);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  use(s.smoothBlend);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0);
  glStencilFunc(GL_EQUAL, kEdgeStencil, kEdgeStencil);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  s.endCount(kPassSmoothing);
  glDisable(GL_STENCIL_TEST);
  glStencilMask(0xff);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  // The next frame copies into it.
  glBindTexture(GL_TEXTURE_2D, 0);
  s.mesh = nullptr;
}

// The variant of the scene shader for `features`, built on first use; null (reported once)
// when it does not build.
MeshProgram* meshProgram(GlRenderer::State& s, uint32_t features) {
  auto found = s.meshPrograms.find(features);
  if (found != s.meshPrograms.end()) return found->second.id ? &found->second : nullptr;
  MeshProgram& p = s.meshPrograms[features];
  std::string error;
  const std::string defines = meshDefines(features);
  p.id = link((defines + kMeshVertex).c_str(), (defines + kMeshFragment).c_str(), error);
  if (!p.id) {
    Log::error("renderer: the scene shader with features {:#x} failed: {}", features, error);
    return nullptr;
  }
  auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
  p.u = {u("uViewProjection"), u("uEmission"),
         u("uTexture"),        u("uCameraPosition"),
         u("uLightDirection"), u("uLightColor"),
         u("uAmbient"),        u("uShadowMap"),
         u("uShadowMatrix"),   u("uShadowNormalOffset"),
         u("uShadowMapTexel"), u("uShadowStrength"),
         u("uShadowDistance"), u("uBlobCount"),
         u("uBlobs"),          u("uBlobHeights"),
         u("uBlobReach"),      u("uBlobTop"),
         u("uEdgeShade"),      u("uAmbientSky"),
         u("uAmbientGround"),  u("uFogColor"),
         u("uFogStart"),       u("uFogEnd"),
         u("uFogDensity")};
  return &p;
}

// What every mesh of the view shares: camera, light, fog, shadow map and blobs, worked out
// once; each variant the view uses gets it when first bound (useMeshProgram).
void prepareView(GlRenderer::State& s, const detail::CameraView& v, const detail::SceneLighting& l,
                 bool mapped) {
  ++s.viewStamp;
  s.mesh = nullptr;
  s.lighting = &l;
  ViewUniforms& vu = s.view;
  vu.viewProjection = v.viewProjection;
  vu.cameraPosition = v.position;
  s.pixelsPerUnit = 0.5f * static_cast<float>(v.viewport[3]) * std::fabs(v.projection[1][1]);
  vu.litFeatures = (l.hasLight ? kMeshLight : 0u) | (l.ambientGradient ? kMeshAmbientGradient : 0u);
  vu.fogFeatures = l.fog ? (static_cast<uint32_t>(l.fogMode) + 1u) << kMeshFogShift : 0u;
  vu.shadowFeatures = 0;
  const bool shadowed = l.hasLight && l.shadowDistance > 0.0f;
  if (mapped && shadowed) {
    vu.shadowFeatures |= kMeshShadowMap | (l.shadows == LightShadows::Hard ? kMeshShadowHard : 0u);
    // Clip space to the map's [0, 1] texture and depth range.
    const Matrix4 toTexture =
        glm::translate(Matrix4(1.0f), Vector3(0.5f)) * glm::scale(Matrix4(1.0f), Vector3(0.5f));
    vu.shadowMatrix = toTexture * v.shadowMap.lightViewProjection;
    vu.shadowNormalOffset = v.shadowMap.texelWorld;
    vu.shadowMapTexel = 1.0f / static_cast<float>(s.shadowSize);
  }
  s.blobData.clear();
  s.blobHeights.clear();
  s.blobArea.clear();
  s.blobSpan.clear();
  for (const detail::BlobShadow& b : v.blobs) {
    if (s.blobData.size() >= static_cast<size_t>(detail::kMaxBlobShadows)) break;
    s.blobData.emplace_back(b.bottom, b.radius);
    s.blobHeights.push_back(b.height);
    // The shader's reach test (7.1 r² around the bottom's middle), its test for the caster's
    // own faces above, and its fade to nothing max(2 r, 1) below.
    const float r = std::sqrt(7.1f) * b.radius;
    s.blobArea.emplace_back(b.bottom.x - r, b.bottom.z - r, b.bottom.x + r, b.bottom.z + r);
    s.blobSpan.emplace_back(b.bottom.y - std::max(2.0f * b.radius, 1.0f),
                            b.bottom.y + 0.02f + 0.05f * b.height);
  }
  if (shadowed && !s.blobData.empty()) vu.shadowFeatures |= kMeshBlobs;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, s.shadowTexture);
  glActiveTexture(GL_TEXTURE0);
}

// The view's blobs that can darken some of `area` (a bit each).
uint32_t blobsOver(const GlRenderer::State& s, const Bounds& area) {
  const Vector3 lo = area.min(), hi = area.max();
  uint32_t set = 0;
  for (size_t i = 0; i < s.blobArea.size(); ++i) {
    const Vector4& a = s.blobArea[i];
    const Vector2& y = s.blobSpan[i];
    if (hi.x >= a.x && lo.x <= a.z && hi.z >= a.y && lo.z <= a.w && hi.y >= y.x && lo.y <= y.y) {
      set |= 1u << i;
    }
  }
  return set;
}

// From `from` to the nearest point of `b`; 0 inside it.
float nearestDistance(const Bounds& b, const Vector3& from) {
  return glm::length(glm::max(glm::abs(from - b.center) - b.extents, Vector3(0.0f)));
}

// The features a draw of `item` needs in the current view, and in `blobs` the view's blobs
// that reach it: a surface out of every blob's reach is drawn without the blob loop.
uint32_t meshFeatures(const GlRenderer::State& s, const detail::DrawItem& item, bool gentle,
                      uint32_t& blobs) {
  const Material& m = *item.material;
  uint32_t f = s.view.fogFeatures;
  blobs = 0;
  if (m.texture()) f |= kMeshTextured;
  if (m.getFloat(Material::kEdgeShade, 0.0f) > 0.0f) f |= kMeshEdgeShade;
  if (m.lit()) {
    f |= kMeshLit | s.view.litFeatures;
    if (m.receiveShadows()) f |= s.view.shadowFeatures;
    const bool flat = item.mesh->shading() == Shading::Flat;
    if (flat) f |= kMeshFlat;
    // The shadow map's look-up is pushed off the surface along the pixel's normal: that one
    // stays per pixel. So do a strongly curved smooth surface and one seen from both sides,
    // whose pixels know which side they show and its vertices do not.
    if (s.faceLight && !(f & kMeshShadowMap) && (flat || (gentle && !m.doubleSided()))) {
      f |= kMeshVertexLight | (item.mesh->colors().empty() ? kMeshWhiteVertices : 0u);
    }
  }
  // Shadows have faded to nothing at the shadow distance: a surface wholly beyond it is drawn
  // without the map's taps, which the shader would otherwise take for every pixel of it (a
  // software renderer runs both sides of the fade's branch).
  if ((f & kMeshShadowMap) &&
      nearestDistance(item.bounds, s.view.cameraPosition) >= s.lighting->shadowDistance) {
    f &= ~(kMeshShadowMap | kMeshShadowHard);
  }
  if (f & kMeshBlobs) {
    blobs = blobsOver(s, item.bounds);
    if (!blobs) f &= ~kMeshBlobs;
  }
  return f;
}

// The blobs of `set` into the bound variant, unless it holds them already.
void setBlobs(GlRenderer::State& s, MeshProgram& p, uint32_t set) {
  if (p.blobView == s.viewStamp && p.blobSet == set) return;
  p.blobView = s.viewStamp;
  p.blobSet = set;
  s.drawBlobs.clear();
  s.drawHeights.clear();
  // The one test the shader makes before its loop: the box around this set's reach.
  Vector4 reach(1e30f, 1e30f, -1e30f, -1e30f);
  float top = -1e30f;
  for (size_t i = 0; i < s.blobData.size(); ++i) {
    if (!(set & (1u << i))) continue;
    s.drawBlobs.push_back(s.blobData[i]);
    s.drawHeights.push_back(s.blobHeights[i]);
    const Vector4& a = s.blobArea[i];
    reach = Vector4(std::min(reach.x, a.x), std::min(reach.y, a.y), std::max(reach.z, a.z),
                    std::max(reach.w, a.w));
    top = std::max(top, s.blobSpan[i].y);
  }
  const MeshUniforms& u = p.u;
  glUniform4fv(u.blobReach, 1, glm::value_ptr(reach));
  glUniform1f(u.blobTop, top);
  glUniform1i(u.blobCount, static_cast<GLint>(s.drawBlobs.size()));
  glUniform4fv(u.blobs, static_cast<GLsizei>(s.drawBlobs.size()),
               glm::value_ptr(s.drawBlobs.front()));
  glUniform1fv(u.blobHeights, static_cast<GLsizei>(s.drawHeights.size()), s.drawHeights.data());
}

// Marks in the stencil every pixel whose visible surface lies inside a box one of the view's
// blobs can darken: the opaque surfaces are drawn, and each box face lying behind the
// surface is counted, its front faces up and its back faces down (where the faces lie behind
// the surface, not in front of it, so that a camera inside a box still counts). A surface in
// front of a box has both sides of it behind and counts nothing, one behind a box neither,
// one inside a box only its far side. The blob loop then runs only there (drawView). Each box is
// turned along the light: a blob's disc (1.15 r) is slid at most 1.5 r that way from under its
// caster (blobShadow), so the box reaches a little past that much on each side and no further.
// False when there is nothing to mark.
bool markBlobReach(GlRenderer::State& s, const detail::CameraView& v) {
  if (s.blobArea.empty()) return false;
  s.blobBoxCorners.clear();
  s.blobBoxIndices.clear();
  s.markedRect = glm::ivec4(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                            std::numeric_limits<int>::min(), std::numeric_limits<int>::min());
  // Corner k of a box: bit 0 picks x, bit 1 y, bit 2 z; each face as two triangles.
  static constexpr uint32_t kFaces[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                          2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  const Vector3& l = s.lighting->lightDirection;
  Vector2 along(l.x, l.z);
  along = glm::length(along) > 1e-4f ? glm::normalize(along) : Vector2(1, 0);
  const Vector2 across(-along.y, along.x);
  for (size_t i = 0; i < s.blobData.size(); ++i) {
    const Vector4& b = s.blobData[i];
    const Vector2& y = s.blobSpan[i];
    const float r = b.w, rim = 1.2f * r;
    const Vector2 from = Vector2(b.x, b.z) - along * rim,
                  to = Vector2(b.x, b.z) + along * (1.5f * r + rim);
    const auto base = static_cast<uint32_t>(s.blobBoxCorners.size());
    // A corner behind the camera's plane has no place on screen: the whole view then.
    Vector2 lo(1e30f), hi(-1e30f);
    bool behind = false;
    for (uint32_t k = 0; k < 8; ++k) {
      const Vector2 xz = (k & 1 ? to : from) + across * (k & 4 ? rim : -rim);
      s.blobBoxCorners.emplace_back(xz.x, k & 2 ? y.y : y.x, xz.y);
      const Vector4 clip = v.viewProjection * Vector4(s.blobBoxCorners.back(), 1.0f);
      if (clip.w <= 1e-4f) {
        behind = true;
      } else {
        const Vector2 ndc = Vector2(clip) / clip.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
      }
    }
    const int* vp = v.viewport;
    glm::ivec4 rect;
    if (behind) {
      rect = glm::ivec4(vp[0], vp[1], vp[0] + vp[2], vp[1] + vp[3]);
    } else {
      // A pixel more each way than the box's corners reach.
      auto px = [&](float ndc, int origin, int size) {
        return std::clamp(static_cast<int>(std::floor((ndc * 0.5f + 0.5f) * size)), 0, size) +
               origin;
      };
      rect = glm::ivec4(px(lo.x, vp[0], vp[2]) - 1, px(lo.y, vp[1], vp[3]) - 1,
                        px(hi.x, vp[0], vp[2]) + 1, px(hi.y, vp[1], vp[3]) + 1);
    }
    s.markedRect = glm::ivec4(
        glm::min(glm::ivec2(s.markedRect), glm::ivec2(rect)),
        glm::max(glm::ivec2(s.markedRect.z, s.markedRect.w), glm::ivec2(rect.z, rect.w)));
    for (uint32_t corner : kFaces) s.blobBoxIndices.push_back(base + corner);
  }
  glUseProgram(s.blobBoxProgram);
  s.mesh = nullptr;
  glUniformMatrix4fv(s.blobBoxViewProjection, 1, GL_FALSE, glm::value_ptr(v.viewProjection));
  glBindVertexArray(s.blobBoxVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.blobBoxVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.blobBoxCorners.size() * sizeof(Vector3)),
               s.blobBoxCorners.data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(s.blobBoxIndices.size() * sizeof(uint32_t)),
               s.blobBoxIndices.data(), GL_STREAM_DRAW);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glEnable(GL_STENCIL_TEST);
  glStencilMask(0xff);
  glStencilFunc(GL_ALWAYS, 0, 0xff);
  // Every box winds the same way (its faces' normals all point inwards), so which faces
  // count up and which down is the same for all of them; the mark is any count but zero.
  glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
  glStencilOpSeparate(GL_BACK, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.blobBoxIndices.size()), GL_UNSIGNED_INT,
                 nullptr);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glDepthFunc(GL_LEQUAL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  return true;
}

MeshInstance instanceOf(const detail::DrawItem& item) {
  MeshInstance in{};
  std::memcpy(in.model, glm::value_ptr(item.model), sizeof in.model);
  const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
  std::memcpy(in.normal, glm::value_ptr(normal), sizeof in.normal);
  const Color c = item.material->color();
  in.tint[0] = c.r;
  in.tint[1] = c.g;
  in.tint[2] = c.b;
  in.tint[3] = c.a;
  return in;
}

// The view's draws of `items` in runs, their instance data added to s.meshInstances. A draw
// joins the run before it when only its instance data differ, so the list's order, and with
// it what the depth test and blending see, stays as it was.
void batchDraws(GlRenderer::State& s, const std::vector<detail::DrawItem>& items,
                std::vector<MeshBatch>& out) {
  out.clear();
  for (const detail::DrawItem& item : items) {
    MeshBatch b;
    b.item = &item;
    if (item.particles) {
      out.push_back(b);
      continue;
    }
    const Material& m = *item.material;
    b.mesh = &s.detailOf(*item.mesh, item.bounds);
    // A coarse twin is one submesh, as the built-ins are.
    b.subMesh = b.mesh == item.mesh ? item.subMesh : 0;
    if (b.mesh != item.mesh) {
      s.trianglesSaved +=
          (item.mesh->subMesh(item.subMesh).indexCount - b.mesh->subMesh(0).indexCount) / 3;
    }
    b.features = meshFeatures(s, item, s.upload(*b.mesh)->gentle, b.blobs);
    b.edgeShade = clamp01(m.getFloat(Material::kEdgeShade, 0.0f));
    b.emission = Vector3(m.emission());
    b.first = static_cast<uint32_t>(s.meshInstances.size());
    b.count = 1;
    s.meshInstances.push_back(instanceOf(item));
    if (!out.empty()) {
      MeshBatch& run = out.back();
      const detail::DrawItem& head = *run.item;
      if (!head.particles && run.mesh == b.mesh && run.subMesh == b.subMesh &&
          run.features == b.features && run.blobs == b.blobs && run.edgeShade == b.edgeShade &&
          run.emission == b.emission && head.mirrored == item.mirrored &&
          head.material->doubleSided() == m.doubleSided() &&
          head.material->texture() == m.texture()) {
        ++run.count;
        ++s.drawsSaved;
        continue;
      }
    }
    out.push_back(b);
  }
}

// Binds the variant for `features`, with the view's shared uniforms; null when it cannot be
// built.
MeshProgram* useMeshProgram(GlRenderer::State& s, uint32_t features) {
  MeshProgram* p = meshProgram(s, features);
  if (!p) return nullptr;
  if (p == s.mesh) return p;
  s.mesh = p;
  glUseProgram(p->id);
  if (p->view == s.viewStamp) return p;
  p->view = s.viewStamp;
  const ViewUniforms& vu = s.view;
  const detail::SceneLighting& l = *s.lighting;
  const MeshUniforms& u = p->u;
  glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(vu.viewProjection));
  glUniform3fv(u.cameraPosition, 1, glm::value_ptr(vu.cameraPosition));
  glUniform1i(u.texture, 0);
  if ((features >> kMeshFogShift) & 3u) {
    glUniform3fv(u.fogColor, 1, glm::value_ptr(l.fogColor));
    glUniform1f(u.fogStart, l.fogStart);
    glUniform1f(u.fogEnd, l.fogEnd);
    glUniform1f(u.fogDensity, l.fogDensity);
  }
  if (!(features & kMeshLit)) return p;
  glUniform3fv(u.lightDirection, 1, glm::value_ptr(l.lightDirection));
  glUniform3fv(u.lightColor, 1, glm::value_ptr(l.lightColor));
  glUniform3fv(u.ambient, 1, glm::value_ptr(l.ambient));
  glUniform3fv(u.ambientSky, 1, glm::value_ptr(l.ambientSky));
  glUniform3fv(u.ambientGround, 1, glm::value_ptr(l.ambientGround));
  glUniform1f(u.shadowStrength, l.shadowStrength);
  glUniform1f(u.shadowDistance, l.shadowDistance);
  if (features & kMeshShadowMap) {
    glUniform1i(u.shadowMap, 1);
    glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(vu.shadowMatrix));
    glUniform1f(u.shadowNormalOffset, vu.shadowNormalOffset);
    glUniform1f(u.shadowMapTexel, vu.shadowMapTexel);
  }
  return p;
}

void drawParticles(GlRenderer::State& s, const detail::CameraView& v,
                   const detail::SceneLighting& l, const ParticleSystem& ps) {
  const auto& particles = ps.particles();
  if (particles.empty()) return;
  const bool additive = ps.blend() == ParticleBlend::Additive;
  // Blended particles go back to front; additive ones add up in any order.
  s.particleOrder.resize(particles.size());
  const bool world = ps.simulationSpace() == ParticleSpace::World;
  const Matrix4& m = ps.transform().localToWorldMatrix();
  s.instances.resize(particles.size());
  for (size_t i = 0; i < particles.size(); ++i) {
    const Particle& p = particles[i];
    Vector3 at = world ? p.position : Vector3(m * Vector4(p.position, 1.0f));
    Color c = ps.currentColor(p);
    s.instances[i] = ParticleInstance{{at.x, at.y, at.z, ps.currentSize(p)}, {c.r, c.g, c.b, c.a}};
    s.particleOrder[i] = {glm::dot(at - v.position, at - v.position), static_cast<uint32_t>(i)};
  }
  if (!additive) {
    std::sort(s.particleOrder.begin(), s.particleOrder.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<ParticleInstance>& sorted = s.sortedInstances;
    sorted.resize(particles.size());
    for (size_t i = 0; i < particles.size(); ++i)
      sorted[i] = s.instances[s.particleOrder[i].second];
    s.instances.swap(sorted);
  }

  glUseProgram(s.particleProgram);
  const Transform& cam = v.camera->transform();
  glUniformMatrix4fv(s.pu.viewProjection, 1, GL_FALSE, glm::value_ptr(v.viewProjection));
  Vector3 right = cam.right(), up = cam.up();
  glUniform3fv(s.pu.cameraRight, 1, glm::value_ptr(right));
  glUniform3fv(s.pu.cameraUp, 1, glm::value_ptr(up));
  glUniform3fv(s.pu.cameraPosition, 1, glm::value_ptr(v.position));
  glUniform1i(s.pu.facing, ps.alignment() == ParticleAlignment::Facing);
  const Material* material = ps.sharedMaterial().get();
  Color tint = material ? material->color() : Colors::white;
  glUniform4fv(s.pu.tint, 1, glm::value_ptr(tint));
  const bool textured = material && material->texture();
  glUniform1i(s.pu.textured, textured);
  glUniform1i(s.pu.texture, 0);
  if (textured) glBindTexture(GL_TEXTURE_2D, s.upload(*material->texture()));
  glUniform1i(s.pu.additive, additive);
  s.particleFog.set(l);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  if (additive) {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  } else {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  }
  glBindVertexArray(s.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.particleInstances);
  // A fresh store each draw lets the driver keep the previous one in flight.
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(s.instances.size() * sizeof(ParticleInstance)),
               s.instances.data(), GL_STREAM_DRAW);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(s.instances.size()));
}

}  // namespace

// [SECTION] Frame

const char* const kRenderPassNames[kRenderPassCount] = {
    "opaque", "sky", "outlines", "transparent", "interface", "shadows", "smoothing"};

bool parseRenderPasses(std::string_view list, uint32_t& mask, std::string& error) {
  mask = 0;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (name.empty()) continue;
    const auto* found = std::find(std::begin(kRenderPassNames), std::end(kRenderPassNames), name);
    if (found == std::end(kRenderPassNames)) {
      error = fmt::format(
          "no render pass is called \"{}\" (the passes: opaque, sky, outlines, "
          "transparent, interface, shadows, smoothing)",
          name);
      return false;
    }
    mask |= 1u << (found - std::begin(kRenderPassNames));
  }
  return true;
}

const PassFragments& GlRenderer::passFragments() const { return _state->fragments; }

GlRendererOptions rendererOptionsFor(RenderQuality quality) {
  GlRendererOptions o;
  // Where a coarse twin's outline lies within half a pixel of the full shape's (a circle of
  // r pixels drawn with n sides is r (1 - cos(pi / n)) inside at most; the twins have 12 and
  // 8 sides): the look is the same, but hoops far down the track and the finish's dancers
  // were most of quality high's triangles, each a few pixels across.
  o.coarseShapePixels[0] = 15.0f;
  o.coarseShapePixels[1] = 6.5f;
  if (quality == RenderQuality::Low) {
    o.smoothEdges = false;
    o.shadows = ShadowQuality::Blob;
    // Flat-shaded, the coarse facets read as the game's low-poly look.
    o.coarseShapePixels[0] = 90.0f;
    o.coarseShapePixels[1] = 24.0f;
    o.blobStencil = true;
    o.skyAboveHorizon = true;
    o.faceLighting = true;
  }
  return o;
}

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::create(const GlRendererOptions& options,
                                               std::string& error) {
  if (error = detail::glContextProblem(); !error.empty()) return nullptr;
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->_state = std::make_unique<State>();
  State& s = *r->_state;
  // Every feature at once: a scene shader that does not build fails here, not mid-game.
  {
    const uint32_t all = kMeshLit | kMeshTextured | kMeshEdgeShade | kMeshLight |
                         kMeshAmbientGradient | kMeshShadowMap | kMeshBlobs | (3u << kMeshFogShift);
    // And lit per face, as quality low draws its flat-shaded meshes.
    const uint32_t vertexLit = (all & ~kMeshShadowMap) | kMeshVertexLight;
    for (uint32_t features : {all, vertexLit, vertexLit | kMeshFlat}) {
      const std::string defines = meshDefines(features);
      GLuint check =
          link((defines + kMeshVertex).c_str(), (defines + kMeshFragment).c_str(), error);
      if (!check) return nullptr;
      glDeleteProgram(check);
    }
  }
  s.skyProgram = link(kSkyVertex, kSkyFragment, error);
  if (!s.skyProgram) return nullptr;
  glGenVertexArrays(1, &s.emptyVao);
  glGenBuffers(1, &s.instanceBuffer);
  s.outlineProgram = link(kOutlineVertex, kOutlineFragment, error);
  if (!s.outlineProgram) return nullptr;
  s.particleProgram = link(kParticleVertex, kParticleFragment, error);
  if (!s.particleProgram) return nullptr;
  s.shadowProgram = link(kShadowVertex, kShadowFragment, error);
  if (!s.shadowProgram) return nullptr;
  for (auto [program, head] :
       {std::pair{&s.smoothMark, "#version 330 core\n#define HR_MARK_EDGES\n"},
        std::pair{&s.smoothBlend, "#version 330 core\n"}}) {
    const std::string fragment = std::string(head) + kSmoothFragment;
    program->id = link(kFullScreenVertex, fragment.c_str(), error);
    if (!program->id) return nullptr;
    program->frame = glGetUniformLocation(program->id, "uFrame");
    program->texel = glGetUniformLocation(program->id, "uTexel");
  }
  s.shu = {glGetUniformLocation(s.shadowProgram, "uModel"),
           glGetUniformLocation(s.shadowProgram, "uLightViewProjection")};
  auto ou = [&](const char* n) { return glGetUniformLocation(s.outlineProgram, n); };
  s.ou = {ou("uModel"),    ou("uViewProjection"), ou("uNormalMatrix"),
          ou("uViewport"), ou("uWidth"),          ou("uColor")};
  auto pu = [&](const char* n) { return glGetUniformLocation(s.particleProgram, n); };
  s.pu = {pu("uViewProjection"), pu("uCameraRight"), pu("uCameraUp"),
          pu("uCameraPosition"), pu("uFacing"),      pu("uTint"),
          pu("uTextured"),       pu("uTexture"),     pu("uAdditive")};
  s.particleFog = FogUniforms::of(s.particleProgram);
  glGenVertexArrays(1, &s.particleVao);
  glGenBuffers(1, &s.particleCorners);
  glGenBuffers(1, &s.particleInstances);
  glBindVertexArray(s.particleVao);
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glBindBuffer(GL_ARRAY_BUFFER, s.particleCorners);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, s.particleInstances);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                        reinterpret_cast<const void*>(offsetof(ParticleInstance, centerSize)));
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                        reinterpret_cast<const void*>(offsetof(ParticleInstance, color)));
  glVertexAttribDivisor(2, 1);
  glBindVertexArray(0);

  s.skyFog = FogUniforms::of(s.skyProgram);
  auto su = [&](const char* n) { return glGetUniformLocation(s.skyProgram, n); };
  s.su = {su("uInverseViewProjection"),
          su("uCameraPosition"),
          su("uSky"),
          su("uHorizon"),
          su("uGround"),
          su("uExponent"),
          su("uFogBand"),
          su("uCorners")};

  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  r->_samples = std::clamp(options.msaaSamples, 1, std::max(maxSamples, 1));
  r->_smoothEdges = options.smoothEdges && r->_samples == 1;
  if (options.drawToWindow) {
    // The scene needs depth and the outlines stencil: a window made without them keeps
    // the frame target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint depth = 0, stencil = 0, samples = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL,
                                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
    glGetIntegerv(GL_SAMPLES, &samples);
    if (depth >= 16 && stencil >= 8) {
      s.direct = true;
      r->_drawToWindow = true;
      r->_samples = std::max(samples, 1);
      r->_smoothEdges = options.smoothEdges && r->_samples == 1;
    } else {
      Log::info("renderer: the window has no depth and stencil buffer; drawing to a frame target");
    }
  }
  GLint maxTexture = 1024;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  r->_planOptions.shadows = options.shadows;
  r->_planOptions.shadowMapSize = std::clamp(options.shadowMapSize, 16, std::max(maxTexture, 16));
  s.ensureShadowMap(options.shadows == ShadowQuality::Map ? r->_planOptions.shadowMapSize : 1);
  s.skip = options.skipPasses;
  s.splitBlobs = options.blobStencil;
  s.skyAboveHorizon = options.skyAboveHorizon;
  if (s.splitBlobs) {
    s.blobBoxProgram = link(kBlobBoxVertex, kBlobBoxFragment, error);
    if (!s.blobBoxProgram) return nullptr;
    s.blobBoxViewProjection = glGetUniformLocation(s.blobBoxProgram, "uViewProjection");
    glGenVertexArrays(1, &s.blobBoxVao);
    glGenBuffers(1, &s.blobBoxVbo);
    glGenBuffers(1, &s.blobBoxEbo);
    glBindVertexArray(s.blobBoxVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.blobBoxVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.blobBoxEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
    glBindVertexArray(0);
  }
  s.coarsePixels[0] = std::max(options.coarseShapePixels[0], 0.0f);
  s.coarsePixels[1] = std::clamp(options.coarseShapePixels[1], 0.0f, s.coarsePixels[0]);
  s.faceLight = options.faceLighting;
#if !defined(__EMSCRIPTEN__)
  if (options.countFragments) {
    s.count = true;
    s.countShaded =
        epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
    glGenQueries(2, s.queries);
  }
#endif
  const GLubyte* device = glGetString(GL_RENDERER);
  r->_deviceName = device ? reinterpret_cast<const char*>(device) : "unknown";
  return r;
}

namespace {

// One camera's view: its shadow map, background, opaque meshes, outlines and transparent
// draws, inside the camera's rectangle of the frame (`w` × `h`).
void drawView(GlRenderer::State& s, const detail::CameraView& v, const detail::SceneLighting& l,
              int w, int h) {
  // [SECTION] Shadow map
  const bool mapped = v.shadowMap.enabled && !v.shadowMap.casters.empty();
  if (mapped) drawShadowMap(s, v.shadowMap);
  glBindFramebuffer(GL_FRAMEBUFFER, s.viewFbo);
  const int* vp = v.viewport;
  glViewport(vp[0], vp[1], vp[2], vp[3]);
  // A camera on part of the screen clears only its part.
  const bool part = vp[0] != 0 || vp[1] != 0 || vp[2] != w || vp[3] != h;
  if (part) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp[0], vp[1], vp[2], vp[3]);
  }

  // [SECTION] Background
  glDepthMask(GL_TRUE);
  // With fog the sky below the horizon is the fog's colour: the clear draws it there.
  const bool skyAboveHorizon = v.sky && s.skyAboveHorizon && l.fog;
  switch (v.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
      if (skyAboveHorizon) {
        glClearColor(l.fogColor.r, l.fogColor.g, l.fogColor.b, 1.0f);
      } else {
        glClearColor(v.background.r, v.background.g, v.background.b, 1.0f);
      }
      // The sky covers every pixel: its triangle is the colour clear.
      glClear((v.sky && !skyAboveHorizon ? 0 : GL_COLOR_BUFFER_BIT) | GL_DEPTH_BUFFER_BIT |
              GL_STENCIL_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  if (part) glDisable(GL_SCISSOR_TEST);

  // [SECTION] Meshes
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  prepareView(s, v, l, mapped);

  s.meshInstances.clear();
  if (!s.skips(kPassOpaque)) batchDraws(s, v.opaque, s.opaqueBatches);
  if (!s.skips(kPassTransparent)) batchDraws(s, v.transparent, s.transparentBatches);
  if (!s.meshInstances.empty()) {
    // One upload for the view; each run points its vertex array at its own part.
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(s.meshInstances.size() * sizeof(MeshInstance)),
                 s.meshInstances.data(), GL_STREAM_DRAW);
  }

  auto drawWith = [&](const MeshBatch& b, uint32_t features, uint32_t blobs) {
    const Material& m = *b.item->material;
    MeshProgram* program = useMeshProgram(s, features);
    if (!program) return;
    if (features & kMeshBlobs) setBlobs(s, *program, blobs);
    GlMesh* gpu = s.upload(*b.mesh);
    if (m.doubleSided()) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
    }
    // The view's Z mirror makes front faces clockwise on screen; a mirroring model
    // matrix turns them back.
    glFrontFace(b.item->mirrored ? GL_CCW : GL_CW);
    if (program->u.edgeShade >= 0 && program->edgeShade != b.edgeShade) {
      glUniform1f(program->u.edgeShade, b.edgeShade);
      program->edgeShade = b.edgeShade;
    }
    // Uniforms change only where their values do (see kMeshVertex).
    if (program->emission != b.emission) {
      glUniform3fv(program->u.emission, 1, glm::value_ptr(b.emission));
      program->emission = b.emission;
    }
    if (m.texture()) glBindTexture(GL_TEXTURE_2D, s.upload(*m.texture()));
    glBindVertexArray(gpu->vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceBuffer);
    GlRenderer::State::pointInstances(b.first);
    const SubMesh& sub = b.mesh->subMesh(b.subMesh);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<size_t>(sub.indexStart) * 4),
                            static_cast<GLsizei>(b.count));
  };

  // With the blobs split off, an opaque surface under blobs is drawn without the blob loop
  // first and again later over the pixels marked inside the blobs' boxes (drawBlobsAgain).
  const bool splitBlobs = s.splitBlobs && (s.view.shadowFeatures & kMeshBlobs);
  s.blobReceivers.clear();
  auto draw = [&](const MeshBatch& b, bool opaque) {
    if (!opaque || !splitBlobs || !(b.features & kMeshBlobs)) {
      drawWith(b, b.features, b.blobs);
      return;
    }
    drawWith(b, b.features & ~kMeshBlobs, 0);
    s.blobReceivers.push_back(&b);
  };
  // The surfaces under blobs again, where they are what is seen and inside a box: the same
  // vertices give the same depth (invariant gl_Position), so the depth test passes there.
  auto drawBlobsAgain = [&] {
    if (s.blobReceivers.empty() || !markBlobReach(s, v)) return;
    glStencilFunc(GL_NOTEQUAL, 0, 0xff);
    glStencilMask(0);
    glDepthMask(GL_FALSE);
    const glm::ivec4& cut = s.markedRect;
    glEnable(GL_SCISSOR_TEST);
    glScissor(cut.x, cut.y, std::max(cut.z - cut.x, 0), std::max(cut.w - cut.y, 0));
    for (const MeshBatch* b : s.blobReceivers) drawWith(*b, b->features, b->blobs);
    // The outlines count their own marks from zero.
    glStencilMask(0xff);
    glClear(GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
  };

  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  if (!s.skips(kPassOpaque)) {
    s.beginCount(kPassOpaque);
    for (const MeshBatch& b : s.opaqueBatches) draw(b, true);
    drawBlobsAgain();
    s.endCount(kPassOpaque);
  }
  // The sky after the opaque meshes, behind them: only the pixels they left empty run its
  // shader (the ground hides most of a level's sky).
  if (v.sky && !s.skips(kPassSky)) {
    s.beginCount(kPassSky);
    drawSky(s, v, l, skyAboveHorizon);
    s.endCount(kPassSky);
    glDepthMask(GL_TRUE);
    s.mesh = nullptr;
  }
  if (!v.outlines.empty() && !s.skips(kPassOutlines)) {
    s.beginCount(kPassOutlines);
    drawOutlines(s, v, w, h);
    s.endCount(kPassOutlines);
  }
  if (!v.transparent.empty() && !s.skips(kPassTransparent)) {
    s.beginCount(kPassTransparent);
    glEnable(GL_BLEND);
    // Keep destination alpha at 1 so the frame reads back opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    for (const MeshBatch& b : s.transparentBatches) {
      if (b.item->particles) {
        drawParticles(s, v, l, *b.item->particles);
        // Back to the scene shader and blend for the next transparent mesh.
        s.mesh = nullptr;
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      } else {
        draw(b, false);
      }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    s.endCount(kPassTransparent);
  }
}

}  // namespace

void GlRenderer::renderFrame() {
  State& s = *_state;
  detail::buildFramePlan(_plan, _planOptions);
  const int w = Screen::width(), h = Screen::height();
  if (s.direct) {
    s.width = w;
    s.height = h;
  } else {
    s.ensureTargets(w, h, _samples);
  }
  s.viewFbo = s.sceneFbo();

  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0xff);
  if (s.count) s.fragments = PassFragments{true, s.countShaded};
  s.trianglesSaved = 0;
  s.drawsSaved = 0;
  // No camera, or a first camera that keeps what is there: a black frame, as an empty scene
  // looks. Otherwise the first camera's clear is the only one (a full-screen clear of a
  // multisampled target is not free on a software renderer).
  const detail::CameraView* first = nullptr;
  for (const detail::CameraView& v : _plan.views) {
    if (!v.overInterface) {
      first = &v;
      break;
    }
  }
  const bool firstClears = first && (first->clearFlags == CameraClearFlags::Skybox ||
                                     first->clearFlags == CameraClearFlags::SolidColor);
  if (!firstClears) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.viewFbo);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  const detail::SceneLighting& l = _plan.lighting;
  for (detail::CameraView& v : _plan.views) {
    v.interfaceDrawn = false;
    if (!v.overInterface) drawView(s, v, l, w, h);
  }
  if (_smoothEdges) smoothEdges(s, w, h);
  glBindVertexArray(0);

  // [SECTION] Overlay (the UI), over every view
  if (_overlay && !s.skips(kPassInterface)) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo());
    glViewport(0, 0, w, h);
    s.beginCount(kPassInterface);
    _overlay();
    s.endCount(kPassInterface);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
  }
  // Cameras over the interface that no canvas pass placed (no interface this frame) still
  // draw, over everything.
  drawInterfaceViews(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());

  // [SECTION] Present: one copy to the window (resolving the samples on the way), unless
  // the frame is drawn there already
  if (!s.direct) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFbo());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The statistics count what was drawn.
  _plan.stats.triangles -= std::min(_plan.stats.triangles, s.trianglesSaved);
  _plan.stats.drawCalls -= s.drawsSaved;
  s.haveFrame = true;
  s.frameResolved = s.direct || s.msaaFbo == 0;
  ++_frames;
}

void GlRenderer::drawInterfaceViews(int afterOrder, int upToOrder) {
  State& s = *_state;
  const int w = Screen::width(), h = Screen::height();
  bool drew = false;
  for (detail::CameraView& v : _plan.views) {
    if (!v.overInterface || v.interfaceDrawn || v.interfaceOrder <= afterOrder ||
        v.interfaceOrder > upToOrder) {
      continue;
    }
    v.interfaceDrawn = true;
    drawView(s, v, _plan.lighting, w, h);
    drew = true;
  }
  if (!drew) return;
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo());
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
}

bool GlRenderer::readFrame(PixelImage& out, std::string& error) const {
  State& s = *_state;
  if (!s.haveFrame) {
    error = "no frame has been drawn yet";
    return false;
  }
  if (!s.frameResolved) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.frameFbo);
    glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    s.frameResolved = true;
  }
  out.width = s.width;
  out.height = s.height;
  out.rgb.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 3);
  // RGBA is the one read-back format ES guarantees; the frame's alpha is dropped.
  const size_t pixels = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
  std::vector<uint8_t> bottomUp(pixels * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.direct ? 0 : s.frameFbo);
  if (s.direct) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  const size_t width = static_cast<size_t>(s.width);
  for (int y = 0; y < s.height; ++y) {
    const uint8_t* from = bottomUp.data() + static_cast<size_t>(y) * width * 4;
    uint8_t* to = out.rgb.data() + static_cast<size_t>(s.height - 1 - y) * width * 3;
    for (size_t x = 0; x < width; ++x) {
      std::copy_n(from + x * 4, 3, to + x * 3);
    }
  }
  return true;
}

}  // namespace engine
