// SPDX-License-Identifier: MIT
#include "game/player/skin_body.hpp"

#include <fmt/format.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/transform.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/storage/key_value_store.hpp"
#include "game/player/player_model.hpp"

namespace game {

namespace {

using Json = nlohmann::json;

// Turns body shape documents into BodyShape objects and dresses a SkinBody in a skin reshaped by
// one. Reading is strict: fromDocument, with readVector for each triple, stops at the first
// mistake and returns null with a message. On the component, build picks the skin for the first
// model and wearSkin replaces it; both end in buildSkin, which reshapes a fresh copy of the
// template and puts it under the body. The model reference and the built index are set together
// there, only after that succeeds.
bool readVector(const Json& j, engine::Vector3& out, std::string& error, const std::string& where) {
  if (!j.is_array() || j.size() != 3) {
    error = where + ": expected [x, y, z]";
    return false;
  }
  for (size_t i = 0; i < 3; ++i) {
    if (!j[i].is_number()) {
      error = fmt::format("{}: expected [x, y, z], not {}", where, j.dump());
      return false;
    }
    out[static_cast<int>(i)] = j[i].get<float>();
  }
  return true;
}

}  // namespace

// [SECTION] BodyShape

void BodyShape::apply(engine::Transform& root) const {
  // Works on the current values, so it must run once per fresh copy: a scale factor of 2.1 applied
  // twice would give 4.41. Every transform with a listed name is changed, not just the first.
  std::function<void(engine::Transform&)> walk = [&](engine::Transform& t) {
    if (auto it = _parts.find(t.gameObject().name()); it != _parts.end()) {
      const Part& p = it->second;
      // The offset is added after the factor and is not multiplied by it: a place of 0.2 with
      // factor 1.35 and offset 0.01 becomes 0.28.
      t.setLocalPosition(t.localPosition() * p.position + p.offset);
      t.setLocalScale(t.localScale() * p.scale);
    }
    for (size_t i = 0; i < t.childCount(); ++i) walk(*t.getChild(i));
  };
  walk(root);
}

std::shared_ptr<BodyShape> BodyShape::fromDocument(const Json& doc, const std::string& file,
                                                   std::string& error) {
  if (!doc.is_object()) {
    error = file + ": expected an object with \"name\" and \"parts\"";
    return nullptr;
  }
  auto shape = std::make_shared<BodyShape>();
  for (const auto& [key, value] : doc.items()) {
    if (key == "name") {
      if (!value.is_string()) {
        error = file + ": \"name\": expected a string";
        return nullptr;
      }
      shape->_name = value.get<std::string>();
    } else if (key != "parts") {
      // Unknown keys are refused so that a misspelt one is reported instead of silently having no
      // effect.
      error = fmt::format("{}: unknown key \"{}\" (expected \"name\" or \"parts\")", file, key);
      return nullptr;
    }
  }
  // The parts object is required but may be empty, which gives a shape that changes nothing; a
  // missing name just stays empty.
  const auto parts = doc.find("parts");
  if (parts == doc.end() || !parts->is_object()) {
    error = file + ": \"parts\": expected an object of part names";
    return nullptr;
  }
  for (const auto& [name, entry] : parts->items()) {
    const std::string where = fmt::format("{}: parts[\"{}\"]", file, name);
    if (!entry.is_object()) {
      error = where + ": expected an object with \"scale\", \"position\" or \"offset\"";
      return nullptr;
    }
    // Keys left out keep the neutral defaults: an entry with only a position leaves the part's
    // size alone and adds no offset.
    Part part;
    for (const auto& [key, value] : entry.items()) {
      engine::Vector3* target = key == "scale"      ? &part.scale
                                : key == "position" ? &part.position
                                : key == "offset"   ? &part.offset
                                                    : nullptr;
      if (!target) {
        error = fmt::format(
            "{}: unknown key \"{}\" (expected \"scale\", \"position\" or \"offset\")", where, key);
        return nullptr;
      }
      // The place is built up as it goes down, so a bad value reads like: fat.json:
      // parts["Belly"].scale: expected [x, y, z].
      if (!readVector(value, *target, error, where + "." + key)) return nullptr;
    }
    shape->_parts[name] = part;
  }
  return shape;
}

std::shared_ptr<BodyShape> BodyShape::load(const std::string& path, std::string& error) {
  return engine::Resources::loadAsset<BodyShape, Json>(path, error, &fromDocument);
}

void BodyShape::registerLoader() {
  engine::AssetLoaders::registerLoader<BodyShape>(
      "body shape", [](const std::string& path, std::string& error) { return load(path, error); },
      "bodies");
}

// [SECTION] SkinBody

void SkinBody::reflect(engine::TypeBuilder<SkinBody>& t) {
  t.field("_shape", &SkinBody::_shape).field("_skinIndex", &SkinBody::_skinIndex);
}

engine::GameObject* SkinBody::Model() const { return _model.get(); }

game::PlayerModel* SkinBody::PlayerModel() const {
  const engine::GameObject* model = _model.get();
  return model ? model->getComponent<game::PlayerModel>() : nullptr;
}

void SkinBody::awake() { build(); }

void SkinBody::build() {
  // A body built before it wakes keeps that model when awake calls this again.
  if (_model) return;
  int index = _skinIndex;
  // A negative index means the player's choice; with no store, or nothing saved yet, that is skin
  // 0, loaded from model_0.
  if (index < 0) {
    const engine::KeyValueStore* store = engine::KeyValueStore::current();
    index = store ? store->getInt("ModelSkinSelected", 0) : 0;
  }
  buildSkin(index, true);
}

void SkinBody::wearSkin(int index) {
  // The index is compared only while a model exists, so after a failed build the same skin can be
  // asked for again.
  if (_skinIndex >= 0 || (_model && index == _builtSkin)) return;
  engine::GameObject* old = _model.get();
  const bool shown = old ? old->activeSelf() : true;
  if (old) {
    // Hidden at once, so that a look for the shown model this frame passes it by.
    old->setActive(false);
    engine::destroy(old);
    // Cleared before building, so if the new skin cannot be loaded Model() gives null and not the
    // old object on its way out.
    _model = {};
  }
  buildSkin(index, shown);
}

void SkinBody::buildSkin(int index, bool shown) {
  const std::string path = fmt::format("Game/Player/Models/model_{}", index);
  std::shared_ptr<engine::Prefab> skin = engine::Resources::load(path);
  if (!skin) {
    engine::Log::warn("SkinBody on '{}': no skin at \"{}\"", gameObject().name(), path);
    return;
  }
  // Shaped before it wakes, so that its animator takes the shaped pose as its rest.
  const engine::CodePrefab shaped(skin->name(), [&]() {
    std::unique_ptr<engine::GameObject> built = skin->build();
    if (!built) return built;
    if (const BodyShape* shape = _shape.get()) shape->apply(built->transform());
    // Set on the copy before it is instantiated, so a replacement for a hidden model does not
    // appear first and vanish afterwards.
    built->setActive(shown);
    return built;
  });
  engine::GameObject* model = engine::instantiate(shaped, &transform());
  if (!model) return;
  // Such a model is still kept and shown as asked, but PlayerModel() then returns null although
  // Model() does not.
  if (!model->getComponent<game::PlayerModel>()) {
    engine::Log::error("SkinBody on '{}': skin \"{}\" has no PlayerModel on its root",
                       gameObject().name(), path);
  }
  _model = engine::Ref<engine::GameObject>(model);
  _builtSkin = index;
}

}  // namespace game
