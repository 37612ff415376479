// SPDX-License-Identifier: MIT
// A carrier of hoops as the character's template has it (a controller, a waist point and
// two hand points, each with a rotator), built from scene text with the game's hoop
// template, in a world with physics and tweens.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/resources.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/render_registration.hpp"
#include "engine/tween/tween_module.hpp"
#include "game/hoops/hoop.hpp"
#include "game/hoops/hoops_controller.hpp"
#include "tests/game/scene_text.hpp"
#include "tests/support/test_world.hpp"

namespace hoops_test {

// The MaxHoops written for each point. Zero leaves a point no room of its own, though the waist
// still takes hoops once every point is full.
struct Capacities {
  int spine = 3;
  int leftHand = 1;
  int rightHand = 1;
};

// Turns the capacities into scene text, loads it, and keeps pointers to the parts that tests act
// on. The pointers do not own anything; the objects belong to the loaded scene. Tests may use them
// right after construction, without a tick.
struct Carrier {
  engine::test::TestWorld world;
  engine::GameObject* root = nullptr;
  game::HoopsController* hoops = nullptr;
  game::HoopsRotationPoint* spine = nullptr;
  game::HoopsRotationPoint* left = nullptr;
  game::HoopsRotationPoint* right = nullptr;

  // `point` is extra fields for every rotation point, `controller` for the controller.
  explicit Carrier(Capacities c = {}, const std::string& point = "",
                   const std::string& controller = "") {
    // Modules, render types and layers are set up before the text is loaded, so that they are in
    // place when the components are created.
    world.engine().addModule<engine::PhysicsWorld>();
    world.engine().addModule<engine::TweenModule>();
    engine::registerRenderTypes();
    game::test::useGameLayers();
    // Each point uses two ids, its own and the next one for its rotator: 10 and 11, 20 and 21, 30
    // and 31. Ids passed here must therefore leave a gap. Extra text in `point` follows the last
    // field directly, so it has to begin with a comma.
    auto pointObject = [&](const char* name, int id) {
      return std::string(R"({"name": ")") + name + R"(", "id": )" + std::to_string(id) +
             R"(, "components": [{"type": "HoopsRotationPoint", "fields": {"_rotator": {"ref": )" +
             std::to_string(id + 1) + R"(}, "_hoopSpawnRadius": 0.2, "_hoopSpawnYOffset": 0.1,
               "_hoopMinSpawnAngleDelta": 30, "_hoopMaxSpawnAngleDelta": 30,
               "_hoopShakeDuration": 0.2, "_hoopShakeStrength": 0.1)" +
             point + R"(}}],
               "children": [{"name": "Rotator", "id": )" +
             std::to_string(id + 1) + R"(, "components": [{"type": "HoopRotator"}]}]})";
    };
    // The refs 10, 20 and 30 must match the ids given to pointObject at the end of the text. As
    // with `point`, text in `controller` must begin with a comma.
    const std::string text =
        R"({"objects": [{"name": "Carrier", "components": [{"type": "HoopsController", "fields": {
          "_hoopPrefab": "prefabs/hoop", "_hoopMaterial": "materials/hoop",
          "_hoopColors": ["#ff0000", "#00ff00"],
          "_minDetachForce": 50, "_maxDetachForce": 60,
          "_spinePoint": {"MaxHoops": )" +
        std::to_string(c.spine) + R"(, "RotationPoint": {"ref": 10}},
          "_leftHandPoint": {"MaxHoops": )" +
        std::to_string(c.leftHand) + R"(, "RotationPoint": {"ref": 20}},
          "_rightHandPoint": {"MaxHoops": )" +
        std::to_string(c.rightHand) + R"(, "RotationPoint": {"ref": 30}})" + controller +
        R"(}}], "children": [)" + pointObject("Spine", 10) + "," + pointObject("LeftHand", 20) +
        "," + pointObject("RightHand", 30) + "]}]}";
    const auto roots = game::test::loadSceneText(text);
    // When nothing was loaded the pointers stay null, and counts() must not be called.
    if (roots.empty()) return;
    root = roots[0];
    hoops = root->getComponent<game::HoopsController>();
    // The points are found by name, so these strings must equal the ones passed to pointObject.
    spine = root->transform().find("Spine")->gameObject().getComponent<game::HoopsRotationPoint>();
    left =
        root->transform().find("LeftHand")->gameObject().getComponent<game::HoopsRotationPoint>();
    right =
        root->transform().find("RightHand")->gameObject().getComponent<game::HoopsRotationPoint>();
  }

  // The order is waist, left, right, the same as in the expected lists that tests compare with.
  std::vector<int> counts() const {
    return {spine->HoopsCount(), left->HoopsCount(), right->HoopsCount()};
  }
};

}  // namespace hoops_test
