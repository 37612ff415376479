// SPDX-License-Identifier: MIT
// Visibility, sorting and the scene lighting of a frame.
#include "engine/render/frame_plan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/render_world.hpp"

namespace engine::detail {

namespace {

// The six planes of the view volume from the combined matrix (Gribb and Hartmann); a box
// is outside when it lies wholly behind one plane.
struct Frustum {
  Vector4 planes[6];

  explicit Frustum(const Matrix4& m) {
    Vector4 row[4];
    for (int r = 0; r < 4; ++r) row[r] = Vector4(m[0][r], m[1][r], m[2][r], m[3][r]);
    planes[0] = row[3] + row[0];
    planes[1] = row[3] - row[0];
    planes[2] = row[3] + row[1];
    planes[3] = row[3] - row[1];
    planes[4] = row[3] + row[2];
    planes[5] = row[3] - row[2];
  }
  bool outside(const Bounds& b) const {
    for (const Vector4& p : planes) {
      Vector3 n(p);
      float reach = glm::dot(glm::abs(n), b.extents);
      if (glm::dot(n, b.center) + p.w + reach < 0) return true;
    }
    return false;
  }
};

Vector3 rgb(const Color& c) { return Vector3(c); }

struct OutlineStyle {
  Color color;
  float width;
};

// RenderSettings' sun while it is enabled, else the first enabled light.
const Light* sceneSun() {
  const auto& lights = RenderWorld::lights();
  if (const Light* sun = RenderSettings::sun()) {
    if (std::find(lights.begin(), lights.end(), sun) != lights.end()) return sun;
  }
  return lights.empty() ? nullptr : lights.front();
}

struct BlobCandidate {
  float distance;
  Bounds bounds;
};

float footprint(const Bounds& b) { return std::max(b.extents.x, b.extents.z); }

// A footprint much wider than tall (a road, a floor) would darken everything it lies on.
bool castsBlob(const Bounds& world) {
  float radius = footprint(world);
  return radius > 1e-4f && world.extents.y * 2.0f >= 0.2f * radius;
}

// Parts of one thing (a character's limbs, a tree's trunk and crown) stand over each other
// and touch: they throw one blob, not one each, which would also use up the view's share.
void mergeBlobParts(std::vector<BlobCandidate>& parts) {
  std::sort(parts.begin(), parts.end(),
            [](const BlobCandidate& a, const BlobCandidate& b) { return a.distance < b.distance; });
  static std::vector<BlobCandidate> merged;
  merged.clear();
  for (const BlobCandidate& part : parts) {
    Bounds touching = part.bounds;
    touching.extents += Vector3(0.05f);
    BlobCandidate* into = nullptr;
    for (BlobCandidate& m : merged) {
      const Vector2 apart(m.bounds.center.x - part.bounds.center.x,
                          m.bounds.center.z - part.bounds.center.z);
      if (m.bounds.intersects(touching) &&
          glm::length(apart) <= std::max(footprint(m.bounds), footprint(part.bounds))) {
        into = &m;
        break;
      }
    }
    if (into) {
      into->bounds = Bounds::fromMinMax(glm::min(into->bounds.min(), part.bounds.min()),
                                        glm::max(into->bounds.max(), part.bounds.max()));
    } else {
      merged.push_back(part);
    }
  }
  parts.swap(merged);
}

// The lighting of the frame from the sun and RenderSettings; shadows only where the
// renderer draws them and the sun casts them.
SceneLighting lightingOf(const FramePlanOptions& options) {
  SceneLighting l;
  if (const Light* light = sceneSun()) {
    l.hasLight = true;
    l.lightDirection = light->direction();
    l.lightColor = rgb(light->color()) * light->intensity();
    l.shadows = light->shadows();
    l.shadowStrength = light->shadowStrength();
  }
  if (options.shadows != ShadowQuality::Off && l.hasLight && l.shadows != LightShadows::None &&
      l.shadowStrength > 0) {
    l.shadowDistance = std::max(RenderSettings::shadowDistance(), 0.0f);
  }
  l.ambient = rgb(RenderSettings::ambientLight());
  l.ambientGradient = RenderSettings::ambientMode() == AmbientMode::Gradient;
  l.ambientSky = rgb(RenderSettings::ambientSkyColor());
  l.ambientGround = rgb(RenderSettings::ambientGroundColor());
  l.fog = RenderSettings::fog();
  l.fogMode = RenderSettings::fogMode();
  l.fogColor = rgb(RenderSettings::fogColor());
  l.fogStart = RenderSettings::fogStartDistance();
  l.fogEnd = RenderSettings::fogEndDistance();
  l.fogDensity = RenderSettings::fogDensity();
  return l;
}

// A box seen from the light (after `toLight`, which looks along it: -z runs with the light):
// the rectangle it covers across the light and how far along the light it reaches.
struct LightRect {
  Vector2 lo{1e30f}, hi{-1e30f};
  // Along the light: its nearest point to the light (the largest z) and its farthest.
  float nearest = -1e30f, farthest = 1e30f;

  void add(const Bounds& b, const Matrix4& toLight) {
    for (int k = 0; k < 8; ++k) {
      const Vector3 corner =
          b.center + b.extents * Vector3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
      const Vector3 p = Vector3(toLight * Vector4(corner, 1.0f));
      lo = glm::min(lo, Vector2(p));
      hi = glm::max(hi, Vector2(p));
      nearest = std::max(nearest, p.z);
      farthest = std::min(farthest, p.z);
    }
  }
  // Whether a caster covering `c` can throw its shadow onto something in this one, with
  // `margin` of room all round (a receiver looks the map up a little off its surface, and its
  // soft edge reaches a texel or two).
  bool shadedBy(const LightRect& c, float margin) const {
    return c.lo.x <= hi.x + margin && c.hi.x >= lo.x - margin && c.lo.y <= hi.y + margin &&
           c.hi.y >= lo.y - margin && c.nearest >= farthest - margin;
  }
};

// The box around the stretch of the camera's view from its near plane to `distance`.
Bounds viewSlice(const Camera& camera, float distance) {
  const float n = camera.nearClipPlane();
  const float f = std::max(std::min(distance, camera.farClipPlane()), n);
  const float tanHalf = std::tan(camera.fieldOfView() * 0.5f * kDeg2Rad);
  const Transform& t = camera.transform();
  Vector3 lo(1e30f), hi(-1e30f);
  for (int k = 0; k < 8; ++k) {
    const float z = k & 4 ? f : n;
    const Vector3 p = t.position() + t.forward() * z +
                      t.up() * (z * tanHalf * (k & 2 ? 1.0f : -1.0f)) +
                      t.right() * (z * tanHalf * camera.aspect() * (k & 1 ? 1.0f : -1.0f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Bounds::fromMinMax(lo, hi);
}

// Gathers one view's shadow casters: into the map, or as blob candidates, merged and cut to
// the view's share at the end.
class ShadowGatherer {
 public:
  ShadowGatherer(CameraView& view, const SceneLighting& l, const FramePlanOptions& options,
                 RenderStats& stats, bool enabled)
      : _view(view),
        _reach(enabled ? l.shadowDistance : 0.0f),
        _map(enabled && l.shadowDistance > 0 && options.shadows == ShadowQuality::Map),
        _stats(stats) {
    _view.blobs.clear();
    _view.shadowMap.casters.clear();
    _view.shadowMap.enabled = false;
    if (_map) {
      std::vector<DrawItem> keep = std::move(_view.shadowMap.casters);
      _view.shadowMap = fitShadowMap(*view.camera, l.lightDirection, l.shadowDistance,
                                     std::max(options.shadowMapSize, 1));
      _view.shadowMap.casters = std::move(keep);
    }
    _lightBox = Frustum(_view.shadowMap.lightViewProjection);
    candidates().clear();
    if (_map) {
      const Vector3 up = std::fabs(l.lightDirection.y) > 0.99f ? Vec3::forward : Vec3::up;
      _toLight = glm::lookAt(Vector3(0.0f), l.lightDirection, up);
      _slice = viewSlice(*view.camera, l.shadowDistance);
    }
  }

  bool active() const { return _reach > 0; }

  // `item` with its submesh and material left to fill in.
  void add(DrawItem item, const MaterialList& materials,
           const Bounds& world) {
    bool blob = false;
    for (int s = 0; s < item.mesh->subMeshCount(); ++s) {
      const auto& m = materials[std::min(static_cast<size_t>(s), materials.size() - 1)];
      if (!m || m->type() != MaterialType::Standard || m->transparent() ||
          item.mesh->subMesh(s).indexCount == 0) {
        continue;
      }
      const ShadowCasting cast = m->castShadows();
      if (cast == ShadowCasting::Blob || (cast == ShadowCasting::On && !_map)) {
        blob = true;
      } else if (cast == ShadowCasting::On && !_lightBox.outside(world)) {
        item.subMesh = s;
        item.material = m.get();
        _view.shadowMap.casters.push_back(item);
      }
    }
    if (blob && item.distance <= _reach + footprint(world)) {
      candidates().push_back(BlobCandidate{item.distance, world});
    }
  }

  // A draw in view with `material`: where it lies inside the stretch of the view the shadows
  // reach, it can show a caster's shadow.
  void receive(const Material& material, const Bounds& world, float distance) {
    if (!_map || !material.lit() || !material.receiveShadows()) return;
    // Every point of it is farther than the shadows reach (`distance` is to its middle).
    if (distance - glm::length(world.extents) >= _reach) return;
    const Vector3 lo = glm::max(world.min(), _slice.min()),
                  hi = glm::min(world.max(), _slice.max());
    if (glm::any(glm::greaterThan(lo, hi))) return;
    _receivers.add(Bounds::fromMinMax(lo, hi), _toLight);
  }

  void finish() {
    // Only casters whose shadow can fall on a receiver in view: their box along the light
    // overlaps the receivers', and some of it lies nearer the light than the farthest of them.
    auto& casters = _view.shadowMap.casters;
    if (_map) {
      const float margin = 6.0f * _view.shadowMap.texelWorld;
      LightRect caster;
      casters.erase(std::remove_if(casters.begin(), casters.end(),
                                   [&](const DrawItem& c) {
                                     caster = LightRect{};
                                     caster.add(c.bounds, _toLight);
                                     return !_receivers.shadedBy(caster, margin);
                                   }),
                    casters.end());
      _stats.shadowCasters += static_cast<int>(casters.size());
    }
    // Merged nearest first, so the nearest blobs win the view's share.
    auto& parts = candidates();
    mergeBlobParts(parts);
    for (const BlobCandidate& c : parts) {
      if (_view.blobs.size() >= static_cast<size_t>(kMaxBlobShadows)) break;
      const Bounds& b = c.bounds;
      if (!castsBlob(b)) continue;
      _view.blobs.push_back(BlobShadow{Vector3(b.center.x, b.center.y - b.extents.y, b.center.z),
                                       footprint(b), b.extents.y * 2.0f});
    }
    _stats.blobShadows += static_cast<int>(_view.blobs.size());
  }

 private:
  static std::vector<BlobCandidate>& candidates() {
    static std::vector<BlobCandidate> list;
    return list;
  }

  CameraView& _view;
  float _reach;
  bool _map;
  RenderStats& _stats;
  Frustum _lightBox{Matrix4(1.0f)};
  Matrix4 _toLight{1.0f};
  Bounds _slice;
  LightRect _receivers;
};

}  // namespace

ShadowMapView fitShadowMap(const Camera& camera, const Vector3& lightDirection, float distance,
                           int mapSize) {
  ShadowMapView m;
  const float n = camera.nearClipPlane();
  const float f = std::min(distance, camera.farClipPlane());
  if (f <= n || mapSize <= 0) return m;
  // The smallest sphere around the slice of the view from n to f. Its size depends only on
  // the lens, never on where the camera points, so the box keeps its scale while the camera
  // turns and only moves.
  const float tanHalf = std::tan(camera.fieldOfView() * 0.5f * kDeg2Rad);
  const float c2 = tanHalf * tanHalf * (1.0f + camera.aspect() * camera.aspect());
  float along = (f + n) * (1.0f + c2) * 0.5f;
  float radius = 0;
  if (along >= f) {
    along = f;
    radius = f * std::sqrt(c2);
  } else {
    radius = std::sqrt((f - along) * (f - along) + f * f * c2);
  }
  const Transform& t = camera.transform();
  const Vector3 centre = t.position() + t.forward() * along;

  const Vector3 up = std::fabs(lightDirection.y) > 0.99f ? Vec3::forward : Vec3::up;
  const Matrix4 turn = glm::lookAt(Vector3(0.0f), lightDirection, up);
  Vector3 local = Vector3(turn * Vector4(centre, 1.0f));
  const float texel = 2.0f * radius / static_cast<float>(mapSize);
  local.x = std::floor(local.x / texel) * texel;
  local.y = std::floor(local.y / texel) * texel;
  // Room towards the light for casters standing above the sphere (trees, arches).
  const float reach = 30.0f;
  const Matrix4 box = glm::ortho(local.x - radius, local.x + radius, local.y - radius,
                                 local.y + radius, -local.z - radius - reach, -local.z + radius);
  m.enabled = true;
  m.lightViewProjection = box * turn;
  m.texelWorld = texel;
  m.radius = radius;
  return m;
}

void orderOpaque(std::vector<DrawItem>& items) {
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.distance < b.distance || (a.distance == b.distance && a.order < b.order);
  });
  // Each band reaches kBandStep times as far as the one before it; a band's draws overlap
  // little on screen, so drawing them by state costs the depth test next to nothing.
  constexpr float kBandStep = 1.5f;
  // Wide surfaces (the ground, the track) are not held back to the end: a decal lying on
  // one wins the depth test's tie only by being drawn after it, as nearer-first draws it.
  constexpr uint16_t kLastBand = std::numeric_limits<uint16_t>::max();
  const float perBand = 1.0f / std::log(kBandStep);
  for (uint32_t i = 0; i < items.size(); ++i) {
    DrawItem& item = items[i];
    item.order = i;
    item.band = static_cast<uint16_t>(std::clamp(std::log(std::max(item.distance, 1.0f)) * perBand,
                                                 0.0f, static_cast<float>(kLastBand)));
  }
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.band < b.band || (a.band == b.band && a.order < b.order);
  });
  // What the renderer can draw as one: the same mesh and submesh, texture, sides and winding.
  auto sameState = [](const DrawItem& a, const DrawItem& b) {
    return a.mesh == b.mesh && a.subMesh == b.subMesh &&
           a.material->texture() == b.material->texture() &&
           a.material->doubleSided() == b.material->doubleSided() && a.mirrored == b.mirrored;
  };
  // A band holds a few dozen states at most: a scan of its firsts is cheaper than a map and
  // allocates nothing.
  static std::vector<const DrawItem*> firsts;
  for (size_t from = 0; from < items.size();) {
    size_t to = from;
    firsts.clear();
    for (; to < items.size() && items[to].band == items[from].band; ++to) {
      DrawItem& item = items[to];
      size_t rank = 0;
      while (rank < firsts.size() && !sameState(*firsts[rank], item)) ++rank;
      if (rank == firsts.size()) firsts.push_back(&item);
      item.group = static_cast<uint16_t>(std::min<size_t>(rank, kLastBand));
    }
    from = to;
  }
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.band != b.band) return a.band < b.band;
    if (a.group != b.group) return a.group < b.group;
    return a.order < b.order;
  });
}

void buildFramePlan(FramePlan& plan, const FramePlanOptions& options) {
  plan.stats = RenderStats{};

  plan.lighting = lightingOf(options);

  // Depth order, ties as registered; an insertion sort of a handful of cameras into storage
  // kept from frame to frame allocates nothing.
  static std::vector<Camera*> cameras;
  cameras.assign(RenderWorld::cameras().begin(), RenderWorld::cameras().end());
  for (size_t i = 1; i < cameras.size(); ++i) {
    for (size_t j = i; j > 0 && cameras[j]->depth() < cameras[j - 1]->depth(); --j) {
      std::swap(cameras[j], cameras[j - 1]);
    }
  }
  plan.views.resize(cameras.size());
  plan.stats.cameras = static_cast<int>(cameras.size());

  const auto& renderers = RenderWorld::renderers();
  // Outline components set the style of every renderer on their object; a renderer's own
  // outline colour stands when there is none.
  static std::unordered_map<const MeshRenderer*, OutlineStyle> outlineStyles;
  outlineStyles.clear();
  for (const Outline* o : Outline::allEnabled()) {
    for (const MeshRenderer* r : o->gameObject().getComponents<MeshRenderer>()) {
      outlineStyles[r] = OutlineStyle{o->color(), o->width()};
    }
  }
  // Widths are given for a 960-pixel-tall frame.
  const float widthScale = static_cast<float>(Screen::height()) / 960.0f;
  const Material* sky = RenderSettings::skybox().get();
  if (sky && sky->type() != MaterialType::Sky) sky = nullptr;

  for (size_t ci = 0; ci < cameras.size(); ++ci) {
    const Camera& cam = *cameras[ci];
    CameraView& v = plan.views[ci];
    v.camera = &cam;
    v.view = cam.worldToCameraMatrix();
    v.projection = cam.projectionMatrix();
    v.viewProjection = v.projection * v.view;
    v.position = cam.transform().position();
    v.clearFlags = cam.clearFlags();
    v.background = cam.backgroundColor();
    v.sky = cam.clearFlags() == CameraClearFlags::Skybox ? sky : nullptr;
    v.opaque.clear();
    v.transparent.clear();
    v.outlines.clear();
    v.overInterface = cam.overInterface();
    v.interfaceOrder = cam.interfaceOrder();
    {
      const Vector4& r = cam.rect();
      const float sw = static_cast<float>(Screen::width()),
                  sh = static_cast<float>(Screen::height());
      const int x0 = static_cast<int>(std::lround(r.x * sw)),
                y0 = static_cast<int>(std::lround(r.y * sh));
      v.viewport[0] = x0;
      v.viewport[1] = y0;
      v.viewport[2] = std::max(1, static_cast<int>(std::lround((r.x + r.z) * sw)) - x0);
      v.viewport[3] = std::max(1, static_cast<int>(std::lround((r.y + r.w) * sh)) - y0);
    }
    ShadowGatherer shadows(v, plan.lighting, options, plan.stats,
                           /*enabled=*/!cam.overInterface());
    Frustum frustum(v.viewProjection);

    for (const MeshRenderer* r : renderers) {
      if (!(cam.cullingMask() & (1u << (r->gameObject().layer() & 31)))) continue;
      const Mesh* mesh = r->mesh();
      const auto& materials = r->sharedMaterials();
      if (!mesh || materials.empty() || mesh->subMeshCount() == 0) continue;
      std::string why;
      if (!mesh->isValid(&why)) {
        // Once per mesh version, not once per frame.
        static const Mesh* lastReported = nullptr;
        static uint64_t lastVersion = 0;
        if (lastReported != mesh || lastVersion != mesh->version()) {
          Log::warn("{}: mesh not drawn: {}", r->gameObject().name(), why);
          lastReported = mesh;
          lastVersion = mesh->version();
        }
        continue;
      }
      const Matrix4& model = r->transform().localToWorldMatrix();
      Bounds world = mesh->bounds().transformed(model);
      float distance = glm::length(world.center - v.position);
      bool mirrored = glm::determinant(glm::mat3(model)) < 0;
      // Shadows before culling: a caster just outside the view can throw its shadow into it.
      if (shadows.active()) {
        shadows.add(DrawItem{r, mesh, 0, nullptr, model, distance, world, mirrored}, materials,
                    world);
      }
      if (frustum.outside(world)) {
        ++plan.stats.culled;
        continue;
      }
      if (r->outlineColor() || !outlineStyles.empty()) {
        auto found = outlineStyles.find(r);
        std::optional<OutlineStyle> style;
        if (found != outlineStyles.end()) {
          style = found->second;
        } else if (r->outlineColor()) {
          style = OutlineStyle{*r->outlineColor(), Outline::kDefaultWidth};
        }
        if (style && style->width > 0 && style->color.a > 0) {
          v.outlines.push_back(OutlineItem{mesh, model, style->color, style->width * widthScale});
          ++plan.stats.outlines;
          plan.stats.drawCalls += 2;
        }
      }
      for (int s = 0; s < mesh->subMeshCount(); ++s) {
        // Fewer materials than submeshes: the last one serves the rest.
        const auto& m = materials[std::min(static_cast<size_t>(s), materials.size() - 1)];
        if (!m || m->type() != MaterialType::Standard || mesh->subMesh(s).indexCount == 0) continue;
        DrawItem item{r, mesh, s, m.get(), model, distance, world, mirrored};
        auto& list = m->transparent() ? v.transparent : v.opaque;
        item.order = static_cast<uint32_t>(list.size());
        list.push_back(item);
        if (shadows.active()) shadows.receive(*m, world, distance);
        ++plan.stats.drawCalls;
        plan.stats.triangles += mesh->subMesh(s).indexCount / 3;
      }
    }
    for (const ParticleSystem* ps : ParticleSystem::allEnabled()) {
      if (ps->particleCount() == 0) continue;
      if (!(cam.cullingMask() & (1u << (ps->gameObject().layer() & 31)))) continue;
      const Bounds& b = ps->worldBounds();
      if (frustum.outside(b)) {
        ++plan.stats.culled;
        continue;
      }
      DrawItem item;
      item.particles = ps;
      item.distance = glm::length(b.center - v.position);
      item.order = static_cast<uint32_t>(v.transparent.size());
      v.transparent.push_back(item);
      ++plan.stats.drawCalls;
      plan.stats.particles += ps->particleCount();
      plan.stats.triangles += static_cast<size_t>(ps->particleCount()) * 2;
    }
    shadows.finish();
    orderOpaque(v.opaque);
    std::sort(v.transparent.begin(), v.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
      return a.distance > b.distance || (a.distance == b.distance && a.order < b.order);
    });
  }
}

}  // namespace engine::detail
