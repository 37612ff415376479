// SPDX-License-Identifier: MIT
// The level's own controller: its sky and fog, the start of the character when the run
// begins, and the R (restart) and N (next level) keys for testing levels.
#pragma once

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/component_macro.hpp"
#include "engine/math/color.hpp"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace game {

class GameController;

class LocalGameController : public engine::Component {
  HR_COMPONENT(LocalGameController)

 public:
  // Starts the level's character.
  void startLocalGame();
  // The level's sky material, fog colour and distances, the fog mesh's colour and the main
  // camera's background.
  void changeColor();

  bool StartAutomatically() const { return _startAutomatically; }
  // How many times the run was started in this level (the character hand-over counts them).
  int StartCount() const { return _startCount; }

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  bool _startAutomatically = false;
  engine::Ref<engine::MeshRenderer> _fog;
  float _fogStart = 50.0f;
  float _fogEnd = 250.0f;
  engine::Color _fogColor{1, 1, 1, 1};
  engine::AssetRef<engine::Material> _skyboxMaterial;
  engine::Ref<GameController> _gameController;
  int _startCount = 0;
};

}  // namespace game
