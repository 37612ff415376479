// SPDX-License-Identifier: MIT
// The path-following and steering types in scene files.
#include "engine/data/type_registry.hpp"
#include "game/game_registration.hpp"
#include "game/path/balance_zone_trigger.hpp"
#include "game/path/change_path_trigger.hpp"
#include "game/path/direction_provider.hpp"
#include "game/path/follow_target.hpp"
#include "game/path/path_placement.hpp"
#include "game/path/player_input_controller.hpp"
#include "game/path/player_input_settings.hpp"
#include "game/path/player_keyboard_input.hpp"
#include "game/path/player_movement_controller.hpp"
#include "game/path/player_path_follower.hpp"
#include "game/path/shortcut_controller.hpp"
#include "game/path/spline.hpp"
#include "game/path/spline_border.hpp"
#include "game/path/spline_follower.hpp"
#include "game/path/spline_input.hpp"
#include "game/path/turn_towards_direction.hpp"
#include "game/path/turn_towards_path_follower.hpp"
#include "game/path/walker_animator_controller.hpp"
#include "game/path/walker_character_input.hpp"
#include "game/path/walker_keyboard_input.hpp"

namespace game {

// Enters the path-following and steering types in the engine's type registry. Enums are given here
// with a name for each listed value, components by their type alone, and the input settings
// through a loader. A component's field names are not set here but in its reflect method, as in
// PathRow::reflect, so adding a field to a registered component changes that method and not this
// list.
void registerGamePathTypes() {
  // The strings are written out apart from the enumerators, so renaming an enumerator in the code
  // leaves the registered name as it was.
  engine::registerEnum<SplineFollowTargetType>("SplineFollowTargetType",
                                               {{"Transform", SplineFollowTargetType::Transform},
                                                {"Rigidbody", SplineFollowTargetType::Rigidbody}});
  engine::registerComponent<SplineFollower>();
  engine::registerComponent<PathPlacement>();
  engine::registerComponent<PathRow>();
  engine::registerComponent<PathSection>();
  engine::registerComponent<WalkerCharacterInput>();
  engine::registerComponent<PlayerKeyboardInput>();
  registerKeyCodeEnum();
  engine::registerComponent<WalkerKeyboardInput>();
  engine::registerComponent<PlayerInputController>();
  // The settings go in through their own static registerLoader and not through registerComponent
  // like the types around them.
  PlayerInputSettings::registerLoader();
  engine::registerComponent<SplineInput>();
  engine::registerComponent<PlayerSplineInput>();
  engine::registerComponent<PlayerMovementController>();
  // The base is registered ahead of the two providers below, whose reflect methods name it as
  // their base.
  engine::registerComponent<DirectionProvider>();
  engine::registerComponent<SplineDirectionProvider>();
  engine::registerComponent<WalkerDirectionProvider>();
  engine::registerComponent<TurnTowardsDirection>();
  engine::registerComponent<WalkerAnimatorController>();
  engine::registerComponent<FollowTarget>();
  engine::registerComponent<PlayerPathFollower>();
  engine::registerComponent<TurnTowardsPathFollower>();
  // Registered ahead of SplineBorder, just as SplineFollowTargetType comes ahead of
  // SplineFollower.
  engine::registerEnum<SplineBorderType>("SplineBorderType",
                                         {{"Default", SplineBorderType::Default},
                                          {"Left", SplineBorderType::Left},
                                          {"Right", SplineBorderType::Right}});
  engine::registerComponent<Spline>();
  engine::registerComponent<SplinesController>();
  engine::registerComponent<SplineBorder>();
  engine::registerComponent<ChangePathTrigger>();
  engine::registerComponent<ShortcutController>();
  engine::registerComponent<BalanceZoneTrigger>();
}

}  // namespace game
