// SPDX-License-Identifier: MIT
// Material slots and registration of mesh renderers.
#include "engine/render/mesh_renderer.hpp"

#include "engine/core/game_object.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/render_world.hpp"

namespace engine {

// Keeps a renderer's material slots, finds the mesh it draws and lists the renderer in RenderWorld
// while it is enabled. Setters put materials into _materials as given; material() swaps a slot's
// entry for a clone and remembers it in _instances. A slot counts as owned while both lists hold
// the same pointer, so reassigning it needs no clean-up of the old copy.
std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
  return _materials.empty() ? nullptr : _materials.front();
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> material) {
  if (_materials.empty()) _materials.resize(1);
  _materials[0] = std::move(material);
}

void MeshRenderer::setSharedMaterials(MaterialList materials) { _materials = std::move(materials); }

std::shared_ptr<Material> MeshRenderer::material(size_t index) {
  if (index >= _materials.size() || !_materials[index]) return nullptr;
  if (_instances.size() <= index) _instances.resize(index + 1);
  // Differs on the first call and after the slot was given another material; the null check above
  // keeps two empty entries from passing as a match.
  if (_instances[index] != _materials[index]) {
    _instances[index] = _materials[index]->clone();
    _materials[index] = _instances[index];
  }
  return _materials[index];
}

void MeshRenderer::setMaterial(std::shared_ptr<Material> material, size_t index) {
  // Slots skipped by the growth stay null, and material() returns null for them.
  if (_materials.size() <= index) _materials.resize(index + 1);
  _materials[index] = std::move(material);
}

bool MeshRenderer::hasInstance(size_t index) const {
  return index < _materials.size() && index < _instances.size() && _materials[index] &&
         _instances[index] == _materials[index];
}

Mesh* MeshRenderer::mesh() const {
  // The lookup is repeated while no filter is found, so one added later is picked up.
  if (!_filter) _filter = getComponent<MeshFilter>();
  return _filter ? _filter->sharedMesh().get() : nullptr;
}

Bounds MeshRenderer::worldBounds() const {
  const Mesh* m = mesh();
  if (!m) return Bounds{transform().position(), Vector3(0.0f)};
  return m->bounds().transformed(transform().localToWorldMatrix());
}

void MeshRenderer::onEnable() { detail::RenderWorld::add(detail::RenderWorld::renderers(), this); }

void MeshRenderer::onDisable() {
  detail::RenderWorld::remove(detail::RenderWorld::renderers(), this);
}

}  // namespace engine
