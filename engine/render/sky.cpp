// SPDX-License-Identifier: MIT
// The sky gradient on the CPU.
#include "engine/render/sky.hpp"

namespace engine {

// Works out the sky's colour for a view direction. skyColors reads the material into plain values,
// with lower limits that keep the later power and division well defined, and both skyColor
// overloads work from that result.
SkyColors skyColors(const Material& sky) {
  Color base = sky.color();
  return {sky.getColor(Material::kSkyColor, base), sky.getColor(Material::kHorizonColor, base),
          sky.getColor(Material::kGroundColor, base),
          std::max(sky.getFloat(Material::kExponent, 1.0f), 0.01f),
          std::max(sky.getFloat(Material::kFogBand, 0.06f), 0.001f)};
}

Color skyColor(const SkyColors& c, const Vector3& direction) {
  float y = glm::normalize(direction).y;
  // A larger exponent holds the horizon colour higher up: at y = 0.5, exponent 2 gives t = 0.25.
  float t = std::pow(std::fabs(y), c.exponent);
  return y >= 0 ? glm::mix(c.horizon, c.sky, t) : glm::mix(c.horizon, c.ground, t);
}

Color skyColor(const SkyColors& c, const Vector3& direction, const Color& fog) {
  float y = glm::normalize(direction).y;
  float t = y <= 0 ? 0.0f : y >= c.fogBand ? 1.0f : y / c.fogBand;
  // A smooth step from full cover at the horizon to none at the band's top; halfway up, t = 0.5
  // gives 0.5.
  float cover = 1.0f - t * t * (3.0f - 2.0f * t);
  Color sky = skyColor(c, direction);
  return Color(glm::mix(Vector3(sky), Vector3(fog), cover), sky.a);
}

}  // namespace engine
