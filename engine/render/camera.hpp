// SPDX-License-Identifier: MIT
// A view into the world along its transform's +Z, with +Y up and +X to the right on
// screen. Screen points are pixels from the bottom-left corner of Screen; viewport points
// run 0..1 from the bottom-left; the z of both is the distance in front of the camera.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"
#include "engine/render/ray.hpp"

namespace engine {

enum class CameraClearFlags {
  Skybox,      // RenderSettings::skybox, or the background colour when there is none
  SolidColor,  // the background colour
  Depth,       // keep the colour of cameras drawn before, clear only depth
  Nothing,
};

class Camera final : public Component {
 public:
  std::string typeName() const override { return "Camera"; }

  // The enabled camera on an object tagged "MainCamera", else the first enabled camera.
  static Camera* main();
  static const std::vector<Camera*>& allCameras();

  // Vertical, in degrees.
  float fieldOfView() const { return _fieldOfView; }
  void setFieldOfView(float degrees) { _fieldOfView = degrees; }
  float nearClipPlane() const { return _near; }
  void setNearClipPlane(float v) { _near = v; }
  float farClipPlane() const { return _far; }
  void setFarClipPlane(float v) { _far = v; }
  const Color& backgroundColor() const { return _background; }
  void setBackgroundColor(const Color& c) { _background = c; }
  CameraClearFlags clearFlags() const { return _clearFlags; }
  void setClearFlags(CameraClearFlags f) { _clearFlags = f; }
  // Cameras draw in increasing depth; later ones on top.
  float depth() const { return _depth; }
  void setDepth(float d) { _depth = d; }
  // Objects whose layer bit is not in the mask are not drawn by this camera.
  uint32_t cullingMask() const { return _cullingMask; }
  void setCullingMask(uint32_t m) { _cullingMask = m; }
  // The part of the screen the camera draws into, as viewport fractions (x, y of the
  // lower-left corner, width, height); clamped to the screen. Viewport points are relative
  // to it, so a point at (0.5, 0.5) is the middle of the camera's own rectangle.
  const Vector4& rect() const { return _rect; }
  void setRect(const Vector4& r);
  // A camera over the interface draws among the screen-space canvases instead of before
  // them: after every canvas whose sorting order is at most interfaceOrder() and before the
  // rest (a 3D picture inside a menu, under an advert's canvas). Its clear touches only its
  // rectangle.
  bool overInterface() const { return _overInterface; }
  void setOverInterface(bool v) { _overInterface = v; }
  int interfaceOrder() const { return _interfaceOrder; }
  void setInterfaceOrder(int order) { _interfaceOrder = order; }

  // Width over height of the camera's rectangle on Screen.
  float aspect() const;
  // World to the camera's OpenGL eye space (right-handed, looking along -Z).
  Matrix4 worldToCameraMatrix() const;
  Matrix4 projectionMatrix() const;

  Vector3 worldToViewportPoint(const Vector3& world) const;
  Vector3 worldToScreenPoint(const Vector3& world) const;
  Vector3 viewportToWorldPoint(const Vector3& viewport) const;
  Vector3 screenToWorldPoint(const Vector3& screen) const;
  Vector3 screenToViewportPoint(const Vector3& screen) const;
  Vector3 viewportToScreenPoint(const Vector3& viewport) const;
  // From the near plane through the point, direction unit length.
  Ray viewportPointToRay(const Vector3& viewport) const;
  Ray screenPointToRay(const Vector3& screen) const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  // The unit direction through a viewport point.
  Vector3 viewportDirection(float x, float y) const;

  float _fieldOfView = 60.0f;
  float _near = 0.3f;
  float _far = 1000.0f;
  Color _background{0.19f, 0.30f, 0.47f, 1.0f};
  CameraClearFlags _clearFlags = CameraClearFlags::Skybox;
  float _depth = 0.0f;
  uint32_t _cullingMask = 0xffffffffu;
  Vector4 _rect{0, 0, 1, 1};
  bool _overInterface = false;
  int _interfaceOrder = 0;
};

}  // namespace engine
