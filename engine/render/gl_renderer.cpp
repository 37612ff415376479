// SPDX-License-Identifier: MIT
// OpenGL drawing: shaders, GPU copies of meshes and textures, the frame's passes.
#include "engine/render/gl_renderer.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/gl_shader.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/sky.hpp"

namespace engine {

namespace {

// [SECTION] Shaders

const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform bool uLit;
uniform bool uFlat;
uniform bool uTextured;
uniform sampler2D uTexture;
uniform vec3 uCameraPosition;
uniform bool uHasLight;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform bool uFog;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
out vec4 fragColor;
void main() {
  vec4 base = uColor * vColor;
  if (uTextured) base *= texture(uTexture, vUv);
  vec3 rgb = base.rgb;
  if (uLit) {
    vec3 n;
    if (uFlat) {
      // The plane of the triangle, turned to face the viewer: no duplicated vertices.
      n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
      if (dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
    } else {
      n = normalize(vNormal);
      if (!gl_FrontFacing) n = -n;
    }
    vec3 light = uAmbient;
    if (uHasLight) light += uLightColor * max(dot(n, -uLightDirection), 0.0);
    rgb *= light;
  }
  rgb += uEmission;
  if (uFog) {
    float d = length(vWorld - uCameraPosition);
    float f = uFogEnd > uFogStart ? clamp((d - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0)
                                  : (d >= uFogEnd ? 1.0 : 0.0);
    rgb = mix(rgb, uFogColor, f);
  }
  fragColor = vec4(rgb, base.a);
}
)";

// One triangle covering the screen; the fragment finds its view direction from the inverse
// view-projection, so the gradient follows the camera's pitch.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec4 uSky;
uniform vec4 uHorizon;
uniform vec4 uGround;
uniform float uExponent;
out vec4 fragColor;
void main() {
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
  float t = pow(abs(dir.y), uExponent);
  vec4 c = dir.y >= 0.0 ? mix(uHorizon, uSky, t) : mix(uHorizon, uGround, t);
  // Half a step of ordered dither hides the bands a slow gradient makes in 8 bits.
  const float bayer[16] = float[16](0., 8., 2., 10., 12., 4., 14., 6., 3., 11., 1., 9., 15., 7., 13., 5.);
  ivec2 p = ivec2(gl_FragCoord.xy) & 3;
  float dither = (bayer[p.y * 4 + p.x] + 0.5) / 16.0 - 0.5;
  fragColor = vec4(c.rgb + dither / 255.0, 1.0);
}
)";

// Outlines: the mask pass draws the mesh as it is into the stencil; the hull pass pushes
// every vertex out along its welded normal by a fixed number of pixels on screen, so the
// width is the same near and far and corners of flat-shaded meshes do not split open.
const char* kOutlineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec3 aSmoothNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec2 uViewport;
uniform float uWidth;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec4 clip = uViewProjection * world;
  if (uWidth > 0.0) {
    vec4 clipNormal = uViewProjection * vec4(normalize(uNormalMatrix * aSmoothNormal), 0.0);
    // The screen direction the normal points in (the derivative of the projection).
    vec2 dir = (clipNormal.xy * clip.w - clip.xy * clipNormal.w) * uViewport;
    float len = length(dir);
    if (len > 1e-8) clip.xy += (dir / len) * (2.0 * uWidth / uViewport) * clip.w;
  }
  gl_Position = clip;
}
)";

const char* kOutlineFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Particles: one quad per instance, turned to the camera in the vertex shader.
const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPosition;
uniform bool uFacing;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec3 right = uCameraRight;
  vec3 up = uCameraUp;
  if (uFacing) {
    vec3 f = uCameraPosition - aCenterSize.xyz;
    if (dot(f, f) > 1e-12) {
      f = normalize(f);
      vec3 r = cross(f, uCameraUp);
      if (dot(r, r) > 1e-8) {
        right = normalize(r);
        up = cross(right, f);
      }
    }
  }
  vec3 world = aCenterSize.xyz + (right * aCorner.x + up * aCorner.y) * aCenterSize.w;
  vUv = aCorner + 0.5;
  vColor = aColor;
  vWorld = world;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* kParticleFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform vec4 uTint;
uniform bool uTextured;
uniform sampler2D uTexture;
uniform bool uAdditive;
uniform vec3 uCameraPosition;
uniform bool uFog;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
out vec4 fragColor;
void main() {
  vec4 c = vColor * uTint;
  if (uTextured) {
    c *= texture(uTexture, vUv);
  } else {
    // A round sprite: a solid core with a soft rim.
    float r = length(vUv * 2.0 - 1.0);
    c.a *= 1.0 - smoothstep(0.5, 1.0, r);
  }
  if (c.a <= 0.002) discard;
  if (uFog) {
    float d = length(vWorld - uCameraPosition);
    float f = uFogEnd > uFogStart ? clamp((d - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0)
                                  : (d >= uFogEnd ? 1.0 : 0.0);
    // Glow fades into fog; a blended particle takes the fog's colour like a surface.
    if (uAdditive) c.rgb *= 1.0 - f; else c.rgb = mix(c.rgb, uFogColor, f);
  }
  fragColor = c;
}
)";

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

// [SECTION] Renderer state

struct GlRenderer::State {
  std::shared_ptr<ContextToken> token = std::make_shared<ContextToken>();
  GLuint meshProgram = 0;
  GLuint skyProgram = 0;
  GLuint outlineProgram = 0;
  GLuint particleProgram = 0;
  // The particle quad's corners, and the instances streamed each draw.
  GLuint particleVao = 0, particleCorners = 0, particleInstances = 0;
  GLuint emptyVao = 0;  // the sky's triangle has no attributes, but core profile wants a VAO
  struct {
    GLint model, viewProjection, normalMatrix, color, emission, lit, flat, textured, texture,
        cameraPosition, hasLight, lightDirection, lightColor, ambient, fog, fogColor, fogStart,
        fogEnd;
  } mu{};
  struct {
    GLint inverseViewProjection, cameraPosition, sky, horizon, ground, exponent;
  } su{};
  struct {
    GLint model, viewProjection, normalMatrix, viewport, width, color;
  } ou{};
  struct {
    GLint viewProjection, cameraRight, cameraUp, cameraPosition, facing, tint, textured, texture,
        additive, fog, fogColor, fogStart, fogEnd;
  } pu{};
  // The multisampled scene target (when samples > 1) and the resolved single-sample frame.
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
  int width = 0, height = 0;
  bool haveFrame = false;
  std::vector<Vertex> scratch;
  std::vector<ParticleInstance> instances;
  std::vector<ParticleInstance> sortedInstances;
  std::vector<std::pair<float, uint32_t>> particleOrder;

  ~State() {
    token.reset();
    // The context went first (its window closed): its objects went with it, and calling
    // into OpenGL now would crash.
    if (!SDL_GL_GetCurrentContext()) return;
    glDeleteProgram(meshProgram);
    glDeleteProgram(skyProgram);
    glDeleteProgram(outlineProgram);
    glDeleteProgram(particleProgram);
    glDeleteVertexArrays(1, &particleVao);
    glDeleteBuffers(1, &particleCorners);
    glDeleteBuffers(1, &particleInstances);
    glDeleteVertexArrays(1, &emptyVao);
    releaseTargets();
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
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frameColor);
    if (samples > 1) {
      glGenFramebuffers(1, &msaaFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
      glGenRenderbuffers(1, &msaaColor);
      glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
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

  GLuint sceneFbo() const { return msaaFbo ? msaaFbo : frameFbo; }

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
      gpu = fresh.get();
      slot = std::move(fresh);
    }
    // Missing attributes get neutral values, so one vertex layout serves every mesh.
    const auto& p = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uv();
    const auto& c = mesh.colors();
    const std::vector<Vector3> smooth = weldedNormals(mesh);
    scratch.resize(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
      Vertex& v = scratch[i];
      Vector3 nn = n.empty() ? Vec3::up : n[i];
      Vector2 tt = uv.empty() ? Vector2(0.0f) : uv[i];
      Color cc = c.empty() ? Colors::white : c[i];
      const Vector3& sn = smooth[i];
      v = Vertex{{p[i].x, p[i].y, p[i].z},
                 {nn.x, nn.y, nn.z},
                 {tt.x, tt.y},
                 {cc.r, cc.g, cc.b, cc.a},
                 {sn.x, sn.y, sn.z}};
    }
    glBindVertexArray(gpu->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(Vertex)),
                 scratch.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)),
                 mesh.indices().data(), GL_STATIC_DRAW);
    gpu->version = mesh.version();
    return gpu;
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

// [SECTION] Outlines and particles

namespace {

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
    ref = ref % 255 + 1;
    GlMesh* gpu = s.upload(*o.mesh);
    glBindVertexArray(gpu->vao);
    glUniformMatrix4fv(s.ou.model, 1, GL_FALSE, glm::value_ptr(o.model));
    glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(o.model)));
    glUniformMatrix3fv(s.ou.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    const auto count = static_cast<GLsizei>(o.mesh->indices().size());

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
  glUseProgram(s.meshProgram);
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
  glUniform1i(s.pu.fog, l.fog);
  glUniform3fv(s.pu.fogColor, 1, glm::value_ptr(l.fogColor));
  glUniform1f(s.pu.fogStart, l.fogStart);
  glUniform1f(s.pu.fogEnd, l.fogEnd);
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

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::create(const GlRendererOptions& options,
                                               std::string& error) {
  if (epoxy_gl_version() < 33 || !epoxy_is_desktop_gl()) {
    error = fmt::format("OpenGL 3.3 core is needed; the current context offers {}",
                        epoxy_gl_version()
                            ? fmt::format("{}.{}", epoxy_gl_version() / 10, epoxy_gl_version() % 10)
                            : std::string("none"));
    return nullptr;
  }
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->_state = std::make_unique<State>();
  State& s = *r->_state;
  s.meshProgram = link(kMeshVertex, kMeshFragment, error);
  if (!s.meshProgram) return nullptr;
  s.skyProgram = link(kSkyVertex, kSkyFragment, error);
  if (!s.skyProgram) return nullptr;
  glGenVertexArrays(1, &s.emptyVao);
  s.outlineProgram = link(kOutlineVertex, kOutlineFragment, error);
  if (!s.outlineProgram) return nullptr;
  s.particleProgram = link(kParticleVertex, kParticleFragment, error);
  if (!s.particleProgram) return nullptr;
  auto ou = [&](const char* n) { return glGetUniformLocation(s.outlineProgram, n); };
  s.ou = {ou("uModel"),    ou("uViewProjection"), ou("uNormalMatrix"),
          ou("uViewport"), ou("uWidth"),          ou("uColor")};
  auto pu = [&](const char* n) { return glGetUniformLocation(s.particleProgram, n); };
  s.pu = {pu("uViewProjection"), pu("uCameraRight"), pu("uCameraUp"), pu("uCameraPosition"),
          pu("uFacing"),         pu("uTint"),        pu("uTextured"), pu("uTexture"),
          pu("uAdditive"),       pu("uFog"),         pu("uFogColor"), pu("uFogStart"),
          pu("uFogEnd")};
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

  auto mu = [&](const char* n) { return glGetUniformLocation(s.meshProgram, n); };
  s.mu = {mu("uModel"),          mu("uViewProjection"), mu("uNormalMatrix"),
          mu("uColor"),          mu("uEmission"),       mu("uLit"),
          mu("uFlat"),           mu("uTextured"),       mu("uTexture"),
          mu("uCameraPosition"), mu("uHasLight"),       mu("uLightDirection"),
          mu("uLightColor"),     mu("uAmbient"),        mu("uFog"),
          mu("uFogColor"),       mu("uFogStart"),       mu("uFogEnd")};
  auto su = [&](const char* n) { return glGetUniformLocation(s.skyProgram, n); };
  s.su = {su("uInverseViewProjection"),
          su("uCameraPosition"),
          su("uSky"),
          su("uHorizon"),
          su("uGround"),
          su("uExponent")};

  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  r->_samples = std::clamp(options.msaaSamples, 1, std::max(maxSamples, 1));
  const GLubyte* device = glGetString(GL_RENDERER);
  r->_deviceName = device ? reinterpret_cast<const char*>(device) : "unknown";
  return r;
}

void GlRenderer::renderFrame() {
  State& s = *_state;
  detail::buildFramePlan(_plan);
  const int w = Screen::width(), h = Screen::height();
  s.ensureTargets(w, h, _samples);

  glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo());
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // No camera at all: a black frame, as an empty scene looks.
  glClearColor(0, 0, 0, 1);
  glStencilMask(0xff);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  const detail::SceneLighting& l = _plan.lighting;
  for (const detail::CameraView& v : _plan.views) {
    // [SECTION] Background
    glDepthMask(GL_TRUE);
    switch (v.clearFlags) {
      case CameraClearFlags::Skybox:
      case CameraClearFlags::SolidColor:
        glClearColor(v.background.r, v.background.g, v.background.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
      case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
      case CameraClearFlags::Nothing:
        break;
    }
    if (v.sky) {
      SkyColors c = skyColors(*v.sky);
      glDisable(GL_DEPTH_TEST);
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
      glBindVertexArray(s.emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // [SECTION] Meshes
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(s.meshProgram);
    glUniformMatrix4fv(s.mu.viewProjection, 1, GL_FALSE, glm::value_ptr(v.viewProjection));
    glUniform3fv(s.mu.cameraPosition, 1, glm::value_ptr(v.position));
    glUniform1i(s.mu.hasLight, l.hasLight);
    glUniform3fv(s.mu.lightDirection, 1, glm::value_ptr(l.lightDirection));
    glUniform3fv(s.mu.lightColor, 1, glm::value_ptr(l.lightColor));
    glUniform3fv(s.mu.ambient, 1, glm::value_ptr(l.ambient));
    glUniform1i(s.mu.fog, l.fog);
    glUniform3fv(s.mu.fogColor, 1, glm::value_ptr(l.fogColor));
    glUniform1f(s.mu.fogStart, l.fogStart);
    glUniform1f(s.mu.fogEnd, l.fogEnd);
    glUniform1i(s.mu.texture, 0);
    glActiveTexture(GL_TEXTURE0);

    auto draw = [&](const detail::DrawItem& item) {
      const Material& m = *item.material;
      GlMesh* gpu = s.upload(*item.mesh);
      if (m.doubleSided()) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
      }
      // The view's Z mirror makes front faces clockwise on screen; a mirroring model
      // matrix turns them back.
      glFrontFace(item.mirrored ? GL_CCW : GL_CW);
      glUniformMatrix4fv(s.mu.model, 1, GL_FALSE, glm::value_ptr(item.model));
      glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
      glUniformMatrix3fv(s.mu.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
      glUniform4fv(s.mu.color, 1, glm::value_ptr(m.color()));
      Color e = m.emission();
      glUniform3f(s.mu.emission, e.r, e.g, e.b);
      glUniform1i(s.mu.lit, m.lit());
      glUniform1i(s.mu.flat, item.mesh->shading() == Shading::Flat);
      glUniform1i(s.mu.textured, m.texture() != nullptr);
      if (m.texture()) glBindTexture(GL_TEXTURE_2D, s.upload(*m.texture()));
      glBindVertexArray(gpu->vao);
      const SubMesh& sub = item.mesh->subMesh(item.subMesh);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<size_t>(sub.indexStart) * 4));
    };

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const auto& item : v.opaque) draw(item);
    if (!v.outlines.empty()) drawOutlines(s, v, w, h);
    if (!v.transparent.empty()) {
      glUseProgram(s.meshProgram);
      glEnable(GL_BLEND);
      // Keep destination alpha at 1 so the frame reads back opaque.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
      for (const auto& item : v.transparent) {
        if (item.particles) {
          drawParticles(s, v, l, *item.particles);
          // Back to the mesh program and blend for the next transparent mesh.
          glUseProgram(s.meshProgram);
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        } else {
          draw(item);
        }
      }
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
    }
  }
  glBindVertexArray(0);

  // [SECTION] Overlay (the UI), over every view
  if (_overlay) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFbo());
    glViewport(0, 0, w, h);
    _overlay();
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
  }

  // [SECTION] Resolve and present
  if (s.msaaFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.frameFbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.frameFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  s.haveFrame = true;
  ++_frames;
}

bool GlRenderer::readFrame(PixelImage& out, std::string& error) const {
  const State& s = *_state;
  if (!s.haveFrame) {
    error = "no frame has been drawn yet";
    return false;
  }
  out.width = s.width;
  out.height = s.height;
  out.rgb.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 3);
  std::vector<uint8_t> bottomUp(out.rgb.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.frameFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, s.width, s.height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  const size_t row = static_cast<size_t>(s.width) * 3;
  for (int y = 0; y < s.height; ++y) {
    std::copy_n(bottomUp.data() + static_cast<size_t>(y) * row, row,
                out.rgb.data() + static_cast<size_t>(s.height - 1 - y) * row);
  }
  return true;
}

}  // namespace engine
