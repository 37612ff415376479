// SPDX-License-Identifier: MIT
// Visibility, sorting and the scene lighting of a frame.
#include "engine/render/frame_plan.hpp"

#include <algorithm>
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

}  // namespace

void buildFramePlan(FramePlan& plan) {
  plan.stats = RenderStats{};

  SceneLighting& l = plan.lighting;
  l = SceneLighting{};
  for (Light* light : RenderWorld::lights()) {
    l.hasLight = true;
    l.lightDirection = light->direction();
    l.lightColor = rgb(light->color()) * light->intensity();
    break;
  }
  l.ambient = rgb(RenderSettings::ambientLight());
  l.fog = RenderSettings::fog();
  l.fogColor = rgb(RenderSettings::fogColor());
  l.fogStart = RenderSettings::fogStartDistance();
  l.fogEnd = RenderSettings::fogEndDistance();

  std::vector<Camera*> cameras = RenderWorld::cameras();
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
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
      if (frustum.outside(world)) {
        ++plan.stats.culled;
        continue;
      }
      float distance = glm::length(world.center - v.position);
      bool mirrored = glm::determinant(glm::mat3(model)) < 0;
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
        DrawItem item{r, mesh, s, m.get(), model, distance, mirrored};
        (m->transparent() ? v.transparent : v.opaque).push_back(item);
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
      v.transparent.push_back(item);
      ++plan.stats.drawCalls;
      plan.stats.particles += ps->particleCount();
      plan.stats.triangles += static_cast<size_t>(ps->particleCount()) * 2;
    }
    std::stable_sort(v.opaque.begin(), v.opaque.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
    std::stable_sort(v.transparent.begin(), v.transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
  }
}

}  // namespace engine::detail
