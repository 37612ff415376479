// SPDX-License-Identifier: MIT
// Draws the mesh of the MeshFilter on its object with one material per submesh (a single
// material serves every submesh). Materials come shared (sharedMaterial: a change shows on
// every renderer using it) or as this renderer's own instance (material(): the slot's
// material is copied once, on first use, and the copy is used from then on).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/pooled.hpp"
#include "engine/math/bounds.hpp"
#include "engine/render/material.hpp"

namespace engine {

class Mesh;
class MeshFilter;

// A renderer's slots. Renderers are cloned with every template instance: the list's storage
// comes from the object pool.
using MaterialList = detail::PooledVector<std::shared_ptr<Material>>;

class MeshRenderer final : public Component {
 public:
  std::string typeName() const override { return "MeshRenderer"; }

  // Slot 0, or null when there is none.
  std::shared_ptr<Material> sharedMaterial() const;
  void setSharedMaterial(std::shared_ptr<Material> material);
  const MaterialList& sharedMaterials() const { return _materials; }
  void setSharedMaterials(MaterialList materials);

  // This renderer's own copy of slot `index`'s material, made on the first call and kept
  // while the slot is not reassigned. Null when the slot is empty.
  std::shared_ptr<Material> material(size_t index = 0);
  // Puts `material` in the slot as it is; the next material() call copies it, so what is
  // written through material() stays this renderer's.
  void setMaterial(std::shared_ptr<Material> material, size_t index = 0);
  // Whether slot `index` holds this renderer's own copy.
  bool hasInstance(size_t index = 0) const;

  // The mesh of the MeshFilter on this object, or null.
  Mesh* mesh() const;
  // The mesh's bounds in world space (an empty box at the object when there is no mesh).
  Bounds worldBounds() const;

  // Drawn as an outline of Outline::kDefaultWidth pixels (an Outline component on the object
  // takes precedence).
  const std::optional<Color>& outlineColor() const { return _outlineColor; }
  void setOutlineColor(std::optional<Color> c) { _outlineColor = c; }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  MaterialList _materials;
  // The copies this renderer made, by slot; a slot uses its copy while the two match.
  MaterialList _instances;
  mutable Ref<MeshFilter> _filter;
  std::optional<Color> _outlineColor;
};

}  // namespace engine
