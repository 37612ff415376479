// SPDX-License-Identifier: MIT
// Camera projection and the conversions between world, viewport and screen points.
#include "engine/render/camera.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/render_world.hpp"

namespace engine {

Camera* Camera::main() {
  const auto& cams = detail::RenderWorld::cameras();
  for (Camera* c : cams) {
    if (c->gameObject().tag() == "MainCamera") return c;
  }
  return cams.empty() ? nullptr : cams.front();
}

const std::vector<Camera*>& Camera::allCameras() { return detail::RenderWorld::cameras(); }

float Camera::aspect() const {
  return (static_cast<float>(Screen::width()) * _rect.z) /
         (static_cast<float>(Screen::height()) * _rect.w);
}

void Camera::setRect(const Vector4& r) {
  // At least a sliver of the screen, so the aspect and the conversions stay finite.
  constexpr float kMin = 1e-3f;
  const float x = std::clamp(r.x, 0.0f, 1.0f - kMin), y = std::clamp(r.y, 0.0f, 1.0f - kMin);
  _rect = {x, y, std::clamp(r.z, kMin, 1.0f - x), std::clamp(r.w, kMin, 1.0f - y)};
}

Matrix4 Camera::worldToCameraMatrix() const {
  // The world's +Z is forward; OpenGL's eye space looks along -Z. Mirroring Z here keeps
  // +X on the right of the screen (the mirror flips winding too: see GlRenderer).
  const Transform& t = transform();
  Matrix4 cameraToWorld = trs(t.position(), t.rotation(), Vec3::one);
  Matrix4 flip = glm::scale(Matrix4(1.0f), Vector3(1, 1, -1));
  return flip * glm::inverse(cameraToWorld);
}

Matrix4 Camera::projectionMatrix() const {
  return glm::perspective(_fieldOfView * kDeg2Rad, aspect(), _near, _far);
}

Vector3 Camera::worldToViewportPoint(const Vector3& world) const {
  Vector4 eye = worldToCameraMatrix() * Vector4(world, 1.0f);
  Vector4 clip = projectionMatrix() * eye;
  float depth = -eye.z;
  // A point in the camera's plane has no projection; keep it finite.
  float w = std::fabs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, depth};
}

Vector3 Camera::worldToScreenPoint(const Vector3& world) const {
  return viewportToScreenPoint(worldToViewportPoint(world));
}

Vector3 Camera::viewportDirection(float x, float y) const {
  float tanHalf = std::tan(_fieldOfView * kDeg2Rad * 0.5f);
  Vector3 local{(2 * x - 1) * tanHalf * aspect(), (2 * y - 1) * tanHalf, 1.0f};
  return glm::normalize(transform().rotation() * local);
}

Vector3 Camera::viewportToWorldPoint(const Vector3& viewport) const {
  float tanHalf = std::tan(_fieldOfView * kDeg2Rad * 0.5f);
  Vector3 local{(2 * viewport.x - 1) * tanHalf * aspect(), (2 * viewport.y - 1) * tanHalf, 1.0f};
  return transform().position() + transform().rotation() * (local * viewport.z);
}

Vector3 Camera::screenToWorldPoint(const Vector3& screen) const {
  return viewportToWorldPoint(screenToViewportPoint(screen));
}

Vector3 Camera::screenToViewportPoint(const Vector3& screen) const {
  return {(screen.x / static_cast<float>(Screen::width()) - _rect.x) / _rect.z,
          (screen.y / static_cast<float>(Screen::height()) - _rect.y) / _rect.w, screen.z};
}

Vector3 Camera::viewportToScreenPoint(const Vector3& viewport) const {
  return {(_rect.x + viewport.x * _rect.z) * static_cast<float>(Screen::width()),
          (_rect.y + viewport.y * _rect.w) * static_cast<float>(Screen::height()), viewport.z};
}

Ray Camera::viewportPointToRay(const Vector3& viewport) const {
  Vector3 onNear = viewportToWorldPoint({viewport.x, viewport.y, _near});
  return {onNear, viewportDirection(viewport.x, viewport.y)};
}

Ray Camera::screenPointToRay(const Vector3& screen) const {
  return viewportPointToRay(screenToViewportPoint(screen));
}

void Camera::onEnable() { detail::RenderWorld::add(detail::RenderWorld::cameras(), this); }

void Camera::onDisable() { detail::RenderWorld::remove(detail::RenderWorld::cameras(), this); }

}  // namespace engine
