// SPDX-License-Identifier: MIT
// OpenGL drawing: shaders, GPU copies of meshes and textures, the frame's passes.
#include "engine/render/gl_renderer.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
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

GLuint compile(GLenum kind, const char* source, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = fmt::format("shader does not compile: {}", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const char* vertex, const char* fragment, std::string& error) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = fmt::format("shader does not link: {}", log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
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
};

}  // namespace

// [SECTION] Renderer state

struct GlRenderer::State {
  std::shared_ptr<ContextToken> token = std::make_shared<ContextToken>();
  GLuint meshProgram = 0;
  GLuint skyProgram = 0;
  GLuint emptyVao = 0;  // the sky's triangle has no attributes, but core profile wants a VAO
  struct {
    GLint model, viewProjection, normalMatrix, color, emission, lit, flat, textured, texture,
        cameraPosition, hasLight, lightDirection, lightColor, ambient, fog, fogColor, fogStart,
        fogEnd;
  } mu{};
  struct {
    GLint inverseViewProjection, cameraPosition, sky, horizon, ground, exponent;
  } su{};
  // The multisampled scene target (when samples > 1) and the resolved single-sample frame.
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
  int width = 0, height = 0;
  bool haveFrame = false;
  std::vector<Vertex> scratch;

  ~State() {
    token.reset();
    // The context went first (its window closed): its objects went with it, and calling
    // into OpenGL now would crash.
    if (!SDL_GL_GetCurrentContext()) return;
    glDeleteProgram(meshProgram);
    glDeleteProgram(skyProgram);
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
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    } else {
      glGenRenderbuffers(1, &frameDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, frameDepth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frameDepth);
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
      gpu = fresh.get();
      slot = std::move(fresh);
    }
    // Missing attributes get neutral values, so one vertex layout serves every mesh.
    const auto& p = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uv();
    const auto& c = mesh.colors();
    scratch.resize(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
      Vertex& v = scratch[i];
      Vector3 nn = n.empty() ? Vec3::up : n[i];
      Vector2 tt = uv.empty() ? Vector2(0.0f) : uv[i];
      Color cc = c.empty() ? Colors::white : c[i];
      v = Vertex{
          {p[i].x, p[i].y, p[i].z}, {nn.x, nn.y, nn.z}, {tt.x, tt.y}, {cc.r, cc.g, cc.b, cc.a}};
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
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const detail::SceneLighting& l = _plan.lighting;
  for (const detail::CameraView& v : _plan.views) {
    // [SECTION] Background
    glDepthMask(GL_TRUE);
    switch (v.clearFlags) {
      case CameraClearFlags::Skybox:
      case CameraClearFlags::SolidColor:
        glClearColor(v.background.r, v.background.g, v.background.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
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
    if (!v.transparent.empty()) {
      glEnable(GL_BLEND);
      // Keep destination alpha at 1 so the frame reads back opaque.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
      for (const auto& item : v.transparent) draw(item);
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
