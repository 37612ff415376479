// SPDX-License-Identifier: MIT
// How a surface looks: a colour, an optional texture, lit or unlit, opaque or alpha-blended,
// an emission, and named colour and float properties (the sky reads "_SkyColor",
// "_HorizonColor", "_GroundColor", "_Exponent" and "_FogBand"). Materials are shared by pointer: a
// change shows on every renderer that uses the material.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/color.hpp"
#include "engine/render/texture.hpp"

namespace engine {

// How a surface throws its shadow.
enum class ShadowCasting {
  On,    // into the shadow map (a soft blob where the renderer draws no shadow map)
  Blob,  // always a soft blob on what lies below: cheap, and calm on small moving things
  Off,
};

enum class MaterialType {
  Standard,  // meshes
  Sky,       // the gradient behind everything (RenderSettings::skybox)
};

class Material {
 public:
  static constexpr std::string_view kColor = "_Color";
  static constexpr std::string_view kSkyColor = "_SkyColor";
  static constexpr std::string_view kHorizonColor = "_HorizonColor";
  static constexpr std::string_view kGroundColor = "_GroundColor";
  // Sharpness of the sky gradient: 1 is linear in the sine of the elevation, below 1 the
  // horizon band narrows.
  static constexpr std::string_view kExponent = "_Exponent";
  // How far above the horizon the fog reaches into the sky (the sine of the elevation).
  static constexpr std::string_view kFogBand = "_FogBand";
  // Standard materials: how much darker the surface gets towards its u edges (0 to 1).
  static constexpr std::string_view kEdgeShade = "_EdgeShade";

  explicit Material(std::string name = "Material", MaterialType type = MaterialType::Standard);
  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;

  // A copy with every property, named "<name> (Instance)".
  std::shared_ptr<Material> clone() const;

  const std::string& name() const { return _name; }
  void setName(std::string name) { _name = std::move(name); }
  MaterialType type() const { return _type; }
  void setType(MaterialType t) { _type = t; }

  // The main colour ("_Color"), white by default.
  Color color() const { return getColor(kColor); }
  void setColor(const Color& c) { setColor(kColor, c); }
  // Named colours; an unknown name reads `fallback`.
  Color getColor(std::string_view name, const Color& fallback = Colors::white) const;
  void setColor(std::string_view name, const Color& value);
  bool hasColor(std::string_view name) const;
  float getFloat(std::string_view name, float fallback = 0.0f) const;
  void setFloat(std::string_view name, float value);
  bool hasFloat(std::string_view name) const;

  const std::shared_ptr<Texture>& texture() const { return _texture; }
  void setTexture(std::shared_ptr<Texture> t) { _texture = std::move(t); }
  // Lit materials take the directional and ambient light; unlit ones show their colour.
  bool lit() const { return _lit; }
  void setLit(bool v) { _lit = v; }
  // Alpha-blended, drawn after everything opaque, farthest first, without writing depth.
  bool transparent() const { return _transparent; }
  void setTransparent(bool v) { _transparent = v; }
  // Added after lighting (glow that light and shadow do not dim); black by default.
  Color emission() const { return _emission; }
  void setEmission(const Color& c) { _emission = c; }
  // Both sides drawn (and lit from the side that faces the camera).
  bool doubleSided() const { return _doubleSided; }
  void setDoubleSided(bool v) { _doubleSided = v; }

  ShadowCasting castShadows() const { return _castShadows; }
  void setCastShadows(ShadowCasting c) { _castShadows = c; }
  // Whether shadows fall on this surface (unlit surfaces take none).
  bool receiveShadows() const { return _receiveShadows; }
  void setReceiveShadows(bool v) { _receiveShadows = v; }

  const std::map<std::string, Color, std::less<>>& colors() const { return _colors; }
  const std::map<std::string, float, std::less<>>& floats() const { return _floats; }

 private:
  std::string _name;
  MaterialType _type;
  std::map<std::string, Color, std::less<>> _colors;
  std::map<std::string, float, std::less<>> _floats;
  std::shared_ptr<Texture> _texture;
  bool _lit = true;
  bool _transparent = false;
  bool _doubleSided = false;
  ShadowCasting _castShadows = ShadowCasting::On;
  bool _receiveShadows = true;
  Color _emission{0, 0, 0, 1};
};

}  // namespace engine
