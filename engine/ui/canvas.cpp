// SPDX-License-Identifier: MIT
// Canvas scaling, conversions and the list of canvases to draw.
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/camera.hpp"

namespace engine {

namespace {

struct Registry {
  std::vector<Canvas*> canvases;
  uint64_t serial = 0;
};
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

float Canvas::scaleFactor() const {
  if (_renderMode == CanvasRenderMode::WorldSpace) return 1.0f;
  if (_scaleMode == CanvasScaleMode::ConstantPixelSize)
    return _constantScale > 0 ? _constantScale : 1.0f;
  float rw = _referenceResolution.x > 0 ? Screen::width() / _referenceResolution.x : 1.0f;
  float rh = _referenceResolution.y > 0 ? Screen::height() / _referenceResolution.y : 1.0f;
  // Blending the logarithms treats a doubling of width and a doubling of height alike.
  float m = std::clamp(_match, 0.0f, 1.0f);
  return std::exp2(std::log2(rw) * (1.0f - m) + std::log2(rh) * m);
}

Vector2 Canvas::size() const {
  if (_renderMode == CanvasRenderMode::WorldSpace) return _worldSize;
  float s = scaleFactor();
  return {Screen::width() / s, Screen::height() / s};
}

Vector2 Canvas::canvasToScreen(Vector2 p) const { return p * scaleFactor(); }

Vector2 Canvas::screenToCanvas(Vector2 p) const { return p / scaleFactor(); }

Matrix4 Canvas::canvasToWorldMatrix(const Camera* camera) const {
  const Transform& t = transform();
  Quaternion rotation = t.rotation();
  if (_faceCamera) {
    if (!camera) camera = Camera::main();
    // The camera's own orientation: the canvas's X runs along the screen's right and its
    // Y along the screen's up, so the text reads face-on and never mirrored.
    if (camera) rotation = camera->transform().rotation();
  }
  Matrix4 world = trs(t.position(), rotation, t.lossyScale());
  Matrix4 centre(1.0f);
  centre[3] = Vector4(-_worldSize.x * 0.5f, -_worldSize.y * 0.5f, 0, 1);
  return world * centre;
}

bool Canvas::isRootCanvas() const {
  for (const GameObject* o = gameObject().parent(); o; o = o->parent()) {
    if (o->getComponent<Canvas>()) return false;
  }
  return true;
}

std::vector<Canvas*> Canvas::drawOrder() {
  std::vector<Canvas*> out;
  drawOrder(out);
  return out;
}

void Canvas::drawOrder(std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : registry().canvases) {
    if (c->isRootCanvas()) out.push_back(c);
  }
  auto before = [](const Canvas* a, const Canvas* b) {
    if (a->_sortingOrder != b->_sortingOrder) return a->_sortingOrder < b->_sortingOrder;
    return a->_enableSerial < b->_enableSerial;
  };
  // An insertion sort: a handful of canvases, and unlike std::stable_sort it takes no buffer.
  for (size_t i = 1; i < out.size(); ++i) {
    Canvas* c = out[i];
    size_t j = i;
    for (; j > 0 && before(c, out[j - 1]); --j) out[j] = out[j - 1];
    out[j] = c;
  }
}

void Canvas::onEnable() {
  _enableSerial = ++registry().serial;
  registry().canvases.push_back(this);
}

void Canvas::onDisable() { std::erase(registry().canvases, this); }

}  // namespace engine
