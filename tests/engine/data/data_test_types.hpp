// SPDX-License-Identifier: MIT
// Component types that exist only for the data layer's tests: one with a field of every
// kind, a listener with an operation of every argument kind, and a small type hierarchy.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/scene_event.hpp"
#include "engine/data/type_registry.hpp"

namespace engine::test {

// Supplies components whose fields and operations are described to the type registry, so that
// scene text can fill them, bind events to them and clone them. Each reflect function pairs a name
// used in the scene files with a member, and registerTestTypes makes the types known before a
// scene is built. Events call Listener's operations, which leave a text record for the test to
// read. The enum's values have gaps (0, 3, 7), so a position in the list cannot pass for a value.
enum class Mood { Calm = 0, Angry = 3, Sleepy = 7 };

// Not a glm type: found as a colour by its r, g, b, a members.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// Every operation appends one entry, so a test can check which were called, in what order and with
// what argument. Pointer arguments may be null and are then recorded as "null".
class Listener : public Component {
  HR_COMPONENT(Listener)
 public:
  void hit() { calls.push_back("hit"); }
  void takeBool(bool v) { calls.push_back(std::string("bool:") + (v ? "true" : "false")); }
  void takeInt(int v) { calls.push_back("int:" + std::to_string(v)); }
  // std::to_string prints six decimals, so 2.5 is recorded as "float:2.500000".
  void takeFloat(float v) { calls.push_back("float:" + std::to_string(v)); }
  void takeString(const std::string& v) { calls.push_back("string:" + v); }
  void takeObject(GameObject* o) { calls.push_back("object:" + (o ? o->name() : "null")); }
  void takeListener(Listener* l) { calls.push_back("listener:" + (l ? l->name() : "null")); }
  // Records the underlying number, not the name: Angry gives "mood:3".
  void takeMood(Mood m) { calls.push_back("mood:" + std::to_string(static_cast<int>(m))); }

  // Not described in reflect, so it is not part of the data that a scene sets or a clone copies; a
  // cloned listener starts with an empty record.
  std::vector<std::string> calls;
  int _tag = 0;
};

// Many defaults are deliberately distinct from zero, which lets a test tell a field left alone
// from one that was reset.
class Everything : public Component {
  HR_COMPONENT(Everything)
 public:
  bool _flag = true;
  int _count = 7;
  float _speed = 2.5f;
  std::string _label = "default";
  Vector2 _v2{1, 2};
  Vector3 _v3{1, 2, 3};
  Vector4 _v4{1, 2, 3, 4};
  Quaternion _rotation{1, 0, 0, 0};
  Vector4 _tint{1, 1, 1, 1};
  Rgba _rgba;
  Mood _mood = Mood::Calm;
  uint32_t _mask = 1;
  std::vector<int> _ints;
  std::array<float, 3> _triple{0, 0, 0};
  std::vector<std::string> _names;
  std::vector<Vector3> _points;
  // std::vector<bool> packs its elements and hands out proxies instead of bool references, so code
  // written for other vectors may not fit it.
  std::vector<bool> _bools;
  std::vector<Mood> _moods;
  std::vector<Vector4> _palette;
  GameObject* _object = nullptr;
  Transform* _transformRef = nullptr;
  // The same target type is held once through Ref and once as a raw pointer, so both forms of
  // reference have to be resolved.
  Ref<Listener> _listener;
  Listener* _rawListener = nullptr;
  std::vector<Ref<Transform>> _path;
  PrefabRef _prefab;
  // The three events cover no argument, a plain value and a component pointer.
  SceneEvent<> _onHit;
  SceneEvent<int> _onCount;
  SceneEvent<Listener*> _onListener;
};

class Base : public Component {
  HR_COMPONENT(Base)
 public:
  std::string _managerID = "manager";
  void ping() { ++pings; }
  // Counts calls of the ping operation; it is not a registered field.
  int pings = 0;
};

class Derived : public Base {
  HR_COMPONENT(Derived)
 public:
  int _own = 1;
};

// Not registered: a clone or save must say so.
class Unregistered : public Component {};

// Defined inline because several test sources include this header. The strings are the names that
// scene text uses under "fields" and "operation", so renaming one here breaks the scenes that
// mention it.
inline void Listener::reflect(TypeBuilder<Listener>& t) {
  t.field("_tag", &Listener::_tag)
      .operation("hit", &Listener::hit)
      .operation("takeBool", &Listener::takeBool)
      .operation("takeInt", &Listener::takeInt)
      .operation("takeFloat", &Listener::takeFloat)
      .operation("takeString", &Listener::takeString)
      .operation("takeObject", &Listener::takeObject)
      .operation("takeListener", &Listener::takeListener)
      .operation("takeMood", &Listener::takeMood);
}

// The C++ type alone does not settle how a value is treated: _v4 and _tint are both Vector4, but
// only _tint is registered as a colour, and _mask is a plain uint32_t registered as a layer mask.
// A new member needs a line here before scene text can set it.
inline void Everything::reflect(TypeBuilder<Everything>& t) {
  t.field("_flag", &Everything::_flag)
      .field("_count", &Everything::_count)
      .field("_speed", &Everything::_speed)
      .field("_label", &Everything::_label)
      .field("_v2", &Everything::_v2)
      .field("_v3", &Everything::_v3)
      .field("_v4", &Everything::_v4)
      .field("_rotation", &Everything::_rotation)
      .color("_tint", &Everything::_tint)
      .field("_rgba", &Everything::_rgba)
      .field("_mood", &Everything::_mood)
      .layerMask("_mask", &Everything::_mask)
      .field("_ints", &Everything::_ints)
      .field("_triple", &Everything::_triple)
      .field("_names", &Everything::_names)
      .field("_points", &Everything::_points)
      .field("_bools", &Everything::_bools)
      .field("_moods", &Everything::_moods)
      .color("_palette", &Everything::_palette)
      .field("_object", &Everything::_object)
      .field("_transformRef", &Everything::_transformRef)
      .field("_listener", &Everything::_listener)
      .field("_rawListener", &Everything::_rawListener)
      .field("_path", &Everything::_path)
      .field("_prefab", &Everything::_prefab)
      .field("_onHit", &Everything::_onHit)
      .field("_onCount", &Everything::_onCount)
      .field("_onListener", &Everything::_onListener);
}

inline void Base::reflect(TypeBuilder<Base>& t) {
  t.field("_managerID", &Base::_managerID).operation("ping", &Base::ping);
}

inline void Derived::reflect(TypeBuilder<Derived>& t) {
  // Names Base as the parent type instead of listing its _managerID and ping again.
  t.base<Base>().field("_own", &Derived::_own);
}

// The fixture calls this before every test, so within one process it can run many times, and
// repeated registration of the same types has to be accepted.
inline void registerTestTypes() {
  registerEnum<Mood>("Mood",
                     {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy}});
  registerComponent<Listener>();
  registerComponent<Everything>();
  registerComponent<Base>();
  registerComponent<Derived>();
}

// From the source tree's root, not __FILE__: a compiler cache may hand the compiler
// relative paths, which would then depend on the directory the test runs in.
inline std::filesystem::path fixtureAssets() {
  return std::filesystem::path(HR_TEST_SOURCE_DIR) / "tests" / "engine" / "data" / "fixtures" /
         "assets";
}

}  // namespace engine::test
