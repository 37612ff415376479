// SPDX-License-Identifier: MIT
#include "engine/render/render_registration.hpp"

#include "engine/data/asset_ref.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/materials.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/meshes.hpp"

namespace engine {

namespace {

// Scene files may name a material with or without its extension.
std::string materialFile(const std::string& path) {
  return path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0 ? path : path + ".json";
}

}  // namespace

void registerRenderTypes() {
  AssetLoaders::registerLoader<Material>(
      "material",
      [](const std::string& path, std::string& error) {
        return Materials::load(materialFile(path), error);
      },
      "materials");
  AssetLoaders::registerLoader<Mesh>(
      "mesh", [](const std::string& name, std::string& error) { return Meshes::get(name, error); });

  registerEnum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                      {"SolidColor", CameraClearFlags::SolidColor},
                                                      {"Depth", CameraClearFlags::Depth},
                                                      {"Nothing", CameraClearFlags::Nothing}});

  registerComponent<MeshFilter>("MeshFilter", [](TypeBuilder<MeshFilter>& t) {
    t.property<AssetRef<Mesh>>(
        "mesh",
        [](const MeshFilter& f) {
          const auto& m = f.sharedMesh();
          return AssetRef<Mesh>(m ? m->name() : std::string(), m);
        },
        [](MeshFilter& f, AssetRef<Mesh> m) { f.setSharedMesh(m.shared()); });
  });

  registerComponent<MeshRenderer>("MeshRenderer", [](TypeBuilder<MeshRenderer>& t) {
    t.property<std::vector<AssetRef<Material>>>(
        "materials",
        [](const MeshRenderer& r) {
          std::vector<AssetRef<Material>> out;
          for (const auto& m : r.sharedMaterials()) {
            out.emplace_back(Materials::pathOf(m.get()), m);
          }
          return out;
        },
        [](MeshRenderer& r, std::vector<AssetRef<Material>> refs) {
          std::vector<std::shared_ptr<Material>> ms;
          for (auto& ref : refs) ms.push_back(ref.shared());
          r.setSharedMaterials(std::move(ms));
        });
    t.property<Color>(
        "outlineColor",
        [](const MeshRenderer& r) { return r.outlineColor().value_or(Color(0, 0, 0, 0)); },
        [](MeshRenderer& r, Color c) {
          // A transparent outline colour is no outline.
          r.setOutlineColor(c.a > 0 ? std::optional<Color>(c) : std::nullopt);
        },
        FieldHint::Color);
  });

  registerComponent<Camera>("Camera", [](TypeBuilder<Camera>& t) {
    t.property<float>("fieldOfView", &Camera::fieldOfView, &Camera::setFieldOfView)
        .property<float>("nearClipPlane", &Camera::nearClipPlane, &Camera::setNearClipPlane)
        .property<float>("farClipPlane", &Camera::farClipPlane, &Camera::setFarClipPlane)
        .property<Color>("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor,
                         FieldHint::Color)
        .property<CameraClearFlags>("clearFlags", &Camera::clearFlags, &Camera::setClearFlags)
        .property<float>("depth", &Camera::depth, &Camera::setDepth);
  });

  registerComponent<Light>("Light", [](TypeBuilder<Light>& t) {
    t.property<Color>("color", &Light::color, &Light::setColor, FieldHint::Color)
        .property<float>("intensity", &Light::intensity, &Light::setIntensity);
  });
}

}  // namespace engine
