// SPDX-License-Identifier: MIT
// The root of a user interface: the elements under it are laid out in its units and drawn
// together, in hierarchy order, over the 3-D scene (screen space) or in the world at its
// transform (world space, for labels over the track).
//
// Screen-space canvases scale from a reference resolution (1080 × 1920 by default) to the
// screen by the geometric blend of the width and height ratios, with the blend weight
// `matchWidthOrHeight` (0 = width only, 1 = height only, 0.5 by default). At 540 × 960
// both ratios are 0.5 and one canvas unit is half a pixel; a landscape window keeps the
// elements at a size between the two ratios instead of shrinking them to the width.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

class Camera;

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };
enum class CanvasScaleMode {
  ConstantPixelSize,   // scaleFactor() as set
  ScaleWithScreenSize  // from the reference resolution, see above
};

class Canvas final : public Component {
 public:
  std::string typeName() const override { return "Canvas"; }

  CanvasRenderMode renderMode() const { return _renderMode; }
  void setRenderMode(CanvasRenderMode m) { _renderMode = m; }
  // Canvases draw in increasing sorting order, later ones on top; equal orders draw in
  // the order they were enabled.
  int sortingOrder() const { return _sortingOrder; }
  void setSortingOrder(int order) { _sortingOrder = order; }

  CanvasScaleMode scaleMode() const { return _scaleMode; }
  void setScaleMode(CanvasScaleMode m) { _scaleMode = m; }
  Vector2 referenceResolution() const { return _referenceResolution; }
  void setReferenceResolution(Vector2 r) { _referenceResolution = r; }
  float matchWidthOrHeight() const { return _match; }
  void setMatchWidthOrHeight(float m) { _match = m; }
  // Screen pixels per canvas unit (screen space); 1 in world space.
  float scaleFactor() const;
  void setScaleFactor(float f) { _constantScale = f; }

  // World space: the canvas's size in its own units; the object's Transform places it,
  // and its scale turns canvas units into world units (0.01 makes 100 units one metre).
  Vector2 worldSize() const { return _worldSize; }
  void setWorldSize(Vector2 s) { _worldSize = s; }
  // World space: turn to face the main camera every frame it is drawn (the text stays
  // readable from wherever the camera looks), keeping the object's position and scale.
  bool faceCamera() const { return _faceCamera; }
  void setFaceCamera(bool f) { _faceCamera = f; }

  // The canvas's size in its units: the screen divided by scaleFactor(), or worldSize().
  Vector2 size() const;
  // Screen space: canvas units (origin lower-left) to screen pixels and back.
  Vector2 canvasToScreen(Vector2 p) const;
  Vector2 screenToCanvas(Vector2 p) const;
  // World space: canvas units (origin lower-left) to world; the canvas is centred on its
  // object's position. `camera` is used for faceCamera (null: the main camera).
  Matrix4 canvasToWorldMatrix(const Camera* camera = nullptr) const;

  // Enabled root canvases in drawing order (sorting order, then enabling order); nested
  // Canvas components are part of the canvas above them and are not listed.
  static std::vector<Canvas*> drawOrder();
  // The same into `out` (emptied first), for a list kept from call to call.
  static void drawOrder(std::vector<Canvas*>& out);
  // Is this the outermost Canvas of its object's hierarchy?
  bool isRootCanvas() const;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  CanvasRenderMode _renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  int _sortingOrder = 0;
  CanvasScaleMode _scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vector2 _referenceResolution{1080, 1920};
  float _match = 0.5f;
  float _constantScale = 1.0f;
  Vector2 _worldSize{400, 100};
  bool _faceCamera = false;
  uint64_t _enableSerial = 0;
};

}  // namespace engine
