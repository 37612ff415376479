// SPDX-License-Identifier: MIT
// A coloured outline around the meshes of one object, a constant number of pixels wide
// whatever the distance, drawn just outside the silhouette (never over the object itself).
// A MeshRenderer's own outlineColor gives the same outline at the default width; this
// component, when enabled, sets colour and width for every mesh renderer on its object.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"

namespace engine {

class Outline final : public Component {
 public:
  // Pixels of a 960-pixel-tall frame; other frame heights scale it, so the look holds at
  // any window size.
  static constexpr float kDefaultWidth = 4.0f;

  std::string typeName() const override { return "Outline"; }

  // The front colour; alpha below 1 blends it over what lies behind.
  const Color& color() const { return _color; }
  void setColor(const Color& c) { _color = c; }
  float width() const { return _width; }
  void setWidth(float pixels) { _width = std::max(pixels, 0.0f); }
  // Whether it is drawn: the component's own switch, like any other.
  bool outlineEnabled() const { return isActiveAndEnabled(); }
  void setOutlineEnabled(bool v) { setEnabled(v); }

  static const std::vector<Outline*>& allEnabled();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  Color _color = Colors::white;
  float _width = kDefaultWidth;
};

}  // namespace engine
