// SPDX-License-Identifier: MIT
// The game's character template on a straight track over solid ground, with a finish target
// at the track's end, in a headless world with physics and tweens; built from scene text
// as a level would have it. `extra` adds objects to the scene (triggers, pickups).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/event_log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/resources.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/tween_module.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "game/path/player_input_controller.hpp"
#include "game/path/player_keyboard_input.hpp"
#include "game/player/player.hpp"
#include "game/player/player_animation.hpp"
#include "game/player/player_fever_mode.hpp"
#include "game/player/player_model.hpp"
#include "tests/game/scene_text.hpp"
#include "tests/support/test_world.hpp"

namespace player_test {

// An override entry setting the fever count of the character template.
inline std::string feverCount(int count, float duration = 1.0f) {
  return R"({"path": "VisualHolder/FeverHoopHolder", "component": "PlayerFeverMode", "fields": {)"
         R"("_feverModeHoopsCount": )" +
         std::to_string(count) + R"(, "_feverModeDuration": )" + std::to_string(duration) + "}}";
}

// Ids 1 to 9 are the fixture's; `extra` may use any other and reach the track as {"ref": 2}
// and the player as {"ref": 3}. `overrides` are more override entries of the player's
// template instance.
inline std::string trackScene(const std::string& extra = "", const std::string& overrides = "") {
  return R"({"objects": [
    {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 100], "components": [
      {"type": "BoxCollider", "fields": {"size": [60, 1, 400]}}]},
    {"name": "Track", "id": 2, "components": [{"type": "BezierPath", "fields": {
      "_points": [[0, 0, 0], [0, 0, 40], [0, 0, 80], [0, 0, 120], [0, 0, 160], [0, 0, 200], [0, 0, 240]]}}]},
    {"prefab": "prefabs/player", "id": 3, "name": "Player", "overrides": [
      {"component": "SplineFollower", "fields": {"_spline": {"ref": 2}}})" +
         (overrides.empty() ? std::string() : ", " + overrides) +
         R"(]},
    {"name": "Finish", "id": 4, "components": [{"type": "PlayerFinishZoneTarget"},
      {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": 0, "_fromEnd": true}}]})" +
         (extra.empty() ? std::string() : ",\n" + extra) + "]}";
}

struct PlayerRun {
  engine::test::TestWorld world;
  std::vector<engine::GameObject*> roots;
  game::Player* player = nullptr;
  std::vector<engine::Json> events;
  int listener = 0;

  explicit PlayerRun(const std::string& text = trackScene()) {
    world.engine().addModule<engine::PhysicsWorld>();
    world.engine().addModule<engine::TweenModule>();
    game::test::useGameLayers();
    listener = engine::EventLog::addListener([this](const engine::EventLine& entry) {
      const engine::Json& j = entry.json();
      events.push_back(j);
    });
    roots = game::test::loadSceneText(text);
    if (roots.empty()) return;
    player = engine::findObjectOfType<game::Player>();
    world.tick();  // the first frame: the skin goes on with one hoop
  }
  ~PlayerRun() { engine::EventLog::removeListener(listener); }

  game::HoopsController& hoops() const { return *player->HoopsController(); }
  game::PlayerKeyboardInput& input() const { return *player->PlayerInput(); }
  engine::Rigidbody& body() const { return *player->getComponent<engine::Rigidbody>(); }
  engine::Animator& animator() const { return *player->PlayerModel()->Animator(); }
  game::PlayerFeverMode& fever() const { return *player->PlayerFeverMode(); }
  void addHoops(int n) const {
    for (int i = 0; i < n; ++i) player->HoopsController()->addHoops(1, 0);
  }
  // The modes the event log saw, in order.
  std::vector<std::string> modes() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (e.value("event", "") == "player_mode") out.push_back(e.value("mode", ""));
    }
    return out;
  }
};

}  // namespace player_test
