// SPDX-License-Identifier: MIT
// Material properties.
#include "engine/render/material.hpp"

#include "engine/core/object_pool.hpp"

namespace engine {

// Stores a material's colours and floats under string keys, so a new property needs no field of
// its own, and hands out copies through clone(). The getters never insert: an absent name reads
// the fallback. The constructor seeds "_Color" with white, so hasColor(kColor) is true from the
// start.
Material::Material(std::string name, MaterialType type) : _name(std::move(name)), _type(type) {
  _colors.emplace(kColor, Colors::white);
}

std::shared_ptr<Material> Material::clone() const {
  // Renderers take their own copies while a level plays (a hoop's colour): kept for the next.
  auto m = std::allocate_shared<Material>(detail::PoolAllocator<Material>{}, _name + " (Instance)",
                                          _type);
  // Name and type went in through the constructor; the other fields are copied one by one, so a
  // new field must be added here too. The texture is shared by pointer, not duplicated.
  m->_colors = _colors;
  m->_floats = _floats;
  m->_texture = _texture;
  m->_lit = _lit;
  m->_transparent = _transparent;
  m->_doubleSided = _doubleSided;
  m->_emission = _emission;
  m->_castShadows = _castShadows;
  m->_receiveShadows = _receiveShadows;
  return m;
}

Color Material::getColor(std::string_view name, const Color& fallback) const {
  auto it = _colors.find(name);
  return it == _colors.end() ? fallback : it->second;
}

void Material::setColor(std::string_view name, const Color& value) {
  // The view is looked up as it is; a std::string key is built only for a new name.
  auto it = _colors.find(name);
  if (it == _colors.end()) {
    _colors.emplace(std::string(name), value);
  } else {
    it->second = value;
  }
}

bool Material::hasColor(std::string_view name) const { return _colors.find(name) != _colors.end(); }

float Material::getFloat(std::string_view name, float fallback) const {
  auto it = _floats.find(name);
  return it == _floats.end() ? fallback : it->second;
}

void Material::setFloat(std::string_view name, float value) {
  auto it = _floats.find(name);
  if (it == _floats.end()) {
    _floats.emplace(std::string(name), value);
  } else {
    it->second = value;
  }
}

bool Material::hasFloat(std::string_view name) const { return _floats.find(name) != _floats.end(); }

}  // namespace engine
