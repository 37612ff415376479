// SPDX-License-Identifier: MIT
// A template of an object tree that can be copied into a scene any number of times. The
// data loader makes them from files; tests and code can make them from a function.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.hpp"

namespace engine {

class Prefab {
 public:
  virtual ~Prefab() = default;
  // A fresh detached copy of the template's tree; null (with a logged reason) on failure.
  virtual std::unique_ptr<GameObject> build() const = 0;
  virtual const std::string& name() const = 0;
};

// A template built by a function, for code and tests.
class CodePrefab final : public Prefab {
 public:
  using Builder = std::function<std::unique_ptr<GameObject>()>;
  CodePrefab(std::string name, Builder builder)
      : _name(std::move(name)), _builder(std::move(builder)) {}
  std::unique_ptr<GameObject> build() const override { return _builder(); }
  const std::string& name() const override { return _name; }

 private:
  std::string _name;
  Builder _builder;
};

namespace detail {
// The data layer clones live objects through the reflection registry; until one is set,
// cloning fails with a logged error.
using CloneFunction = std::function<std::unique_ptr<GameObject>(const GameObject&)>;
void setCloneFunction(CloneFunction fn);
}  // namespace detail

}  // namespace engine
