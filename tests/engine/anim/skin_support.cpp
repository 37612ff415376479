// SPDX-License-Identifier: MIT
#include "tests/engine/anim/skin_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/anim/anim_registration.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/movement/movement_registration.hpp"
#include "engine/render/materials.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/meshes.hpp"
#if __has_include("engine/render/render_registration.hpp")
#include "engine/render/render_registration.hpp"
// Set only where the header exists, so that useGameAssets calls registerRenderTypes only when it
// is declared.
#define HR_ANIM_TEST_HAS_RENDER_REGISTRATION 1
#endif

namespace engine::test {

namespace {

// Holds the mesh name as plain text from the template until materialise looks it up and adds the
// real MeshFilter.
class MeshFilterStandIn : public Component {
 public:
  std::string typeName() const override { return "MeshFilter"; }
  std::string mesh;
};

// The game's skin root; the engine's tests only need its fields accepted.
class PlayerModelStandIn : public Component {
 public:
  std::string typeName() const override { return "PlayerModel"; }
  Ref<Transform> root;
};

class MeshRendererStandIn : public Component {
 public:
  std::string typeName() const override { return "MeshRenderer"; }
  std::vector<std::string> materials;
};

void materialise(GameObject& o) {
  if (auto* standIn = o.getComponent<MeshFilterStandIn>()) {
    std::string error;
    auto mesh = Meshes::get(standIn->mesh, error);
    // Records the failure without stopping, so one run reports every bad mesh and material in the
    // template.
    if (!mesh) ADD_FAILURE() << o.name() << ": " << error;
    if (mesh) o.addComponent<MeshFilter>().setSharedMesh(mesh);
  }
  if (auto* standIn = o.getComponent<MeshRendererStandIn>()) {
    MaterialList list;
    for (const auto& path : standIn->materials) {
      std::string error;
      auto m = Materials::load(path, error);
      if (!m) {
        ADD_FAILURE() << o.name() << ": " << error;
        // A material that fails is left out of the list, so later ones move up: if the second of
        // three fails, the third lands in slot 1.
        continue;
      }
      list.push_back(m);
    }
    o.addComponent<MeshRenderer>().setSharedMaterials(std::move(list));
  }
  for (size_t i = 0; i < o.childCount(); ++i) materialise(*o.child(i));
}

}  // namespace

std::string gameAssetsDir() {
  // A variable that is set but empty counts as unset.
  const char* env = std::getenv("HR_ASSETS");
  return env && *env ? env : "assets";
}

// The real registrations run first, so the lookups below can tell whether a name is already taken.
void useGameAssets() {
  registerAnimationTypes();
  registerMovementTypes();
#ifdef HR_ANIM_TEST_HAS_RENDER_REGISTRATION
  registerRenderTypes();
#endif
  const TypeInfo* filter = TypeRegistry::find("MeshFilter");
  if (!filter || filter->type() == typeid(MeshFilterStandIn)) {
    registerComponent<MeshFilterStandIn>("MeshFilter", [](TypeBuilder<MeshFilterStandIn>& t) {
      t.field("mesh", &MeshFilterStandIn::mesh);
    });
  }
  const TypeInfo* renderer = TypeRegistry::find("MeshRenderer");
  if (!renderer || renderer->type() == typeid(MeshRendererStandIn)) {
    registerComponent<MeshRendererStandIn>("MeshRenderer", [](TypeBuilder<MeshRendererStandIn>& t) {
      t.field("materials", &MeshRendererStandIn::materials);
    });
  }
  const TypeInfo* model = TypeRegistry::find("PlayerModel");
  if (!model || model->type() == typeid(PlayerModelStandIn)) {
    registerComponent<PlayerModelStandIn>("PlayerModel", [](TypeBuilder<PlayerModelStandIn>& t) {
      t.field("_root", &PlayerModelStandIn::root);
    });
  }
  const std::string dir = gameAssetsDir();
  Resources::setAssetsDirectory(dir);
}

// Both failures are recorded here and return null, so callers have to check the pointer before
// using it.
GameObject* spawnTemplate(const std::string& path) {
  auto prefab = Resources::load(path);
  if (!prefab) {
    ADD_FAILURE() << path << ": the template did not load";
    return nullptr;
  }
  GameObject* o = instantiate(*prefab);
  if (!o) {
    ADD_FAILURE() << path << ": the template did not build";
    return nullptr;
  }
  // Has to follow instantiation, since the mesh and material names are read from the built
  // objects.
  materialise(*o);
  return o;
}

}  // namespace engine::test
