// SPDX-License-Identifier: MIT
// Body variants of the skins. A BodyShape file says how a body differs from a skin as it is
// drawn: per part name, a factor on its size, a factor on its place and an offset (a fat
// belly, broad shoulders, arms set wider). A SkinBody wears a skin in that shape: it builds
// the skin's template under itself and reshapes it, so that every skin, present or to come,
// has every body without a file per pair.
//
//   { "name": "Fat",
//     "parts": { "Belly": { "scale": [2.1, 1.9, 2.6], "offset": [0, -0.01, 0.06] },
//                "UpperArm.L": { "position": [1.35, 1, 1] } } }
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/math.hpp"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class PlayerModel;

class BodyShape {
 public:
  struct Part {
    engine::Vector3 scale{1, 1, 1};     // times the part's own size
    engine::Vector3 position{1, 1, 1};  // times its place under its parent
    engine::Vector3 offset{0, 0, 0};    // added to that place afterwards
  };

  const std::string& name() const { return _name; }
  const std::map<std::string, Part>& parts() const { return _parts; }
  // Reshapes every transform under `root` (the root too) whose name the shape lists.
  void apply(engine::Transform& root) const;

  // Null on a malformed document, with `error` naming the file and the place.
  static std::shared_ptr<BodyShape> fromDocument(const nlohmann::json& doc, const std::string& file,
                                                 std::string& error);
  static std::shared_ptr<BodyShape> load(const std::string& path, std::string& error);
  // Scene files name shapes by path; --validate reads every file in a "Bodies" folder.
  static void registerLoader();

 private:
  std::string _name;
  std::map<std::string, Part> _parts;
};

class SkinBody : public engine::Component {
  HR_COMPONENT(SkinBody)

 public:
  // The built model (the skin's root, carrying its PlayerModel), or null.
  engine::GameObject* Model() const;
  game::PlayerModel* PlayerModel() const;
  int SkinIndex() const { return _builtSkin; }

  // Builds the body once (the skin chosen in the shop unless `_skinIndex` names one); later
  // calls do nothing. Works while the object is hidden, so bodies can be prepared unseen.
  void build();
  // The same body in another skin; the new model is shown or hidden as the old one was.
  // Does nothing for a body that names its own skin, or already wears this one.
  void wearSkin(int index);

 protected:
  void awake() override;

 private:
  void buildSkin(int index, bool shown);

  engine::AssetRef<BodyShape> _shape;
  // -1: the skin the player chose ("ModelSkinSelected").
  int _skinIndex = -1;

  int _builtSkin = -1;
  engine::Ref<engine::GameObject> _model;
};

}  // namespace game
