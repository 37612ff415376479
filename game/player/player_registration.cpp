// SPDX-License-Identifier: MIT
// The character's types in scene files.
#include "engine/data/type_registry.hpp"
#include "game/game_registration.hpp"
#include "game/player/player.hpp"
#include "game/player/player_animation.hpp"
#include "game/player/player_fever_mode.hpp"
#include "game/player/player_fit_fat_helper.hpp"
#include "game/player/player_ik_controller.hpp"
#include "game/player/player_model.hpp"
#include "game/player/skin_body.hpp"

namespace game {

// Makes the character's components, the band enum, the body shape loader and the animation
// selectors known to the engine's type registry. A new component of this folder needs a line here
// as well as its own reflect.
void registerPlayerTypes() {
  engine::registerComponent<PlayerFeverMode>();
  engine::registerComponent<PlayerIKTargetPoint>();
  engine::registerComponent<PlayerIKController>();
  engine::registerComponent<PlayerModel>();
  engine::registerComponent<PlayerAnimationController>();
  engine::registerComponent<PlayerAdditionalAnimatorController>();
  engine::registerComponent<Player>();
  engine::registerComponent<PlayerTrigger>();
  engine::registerComponent<PlayerFinishZoneTarget>();
  // The strings are the spellings data uses for the values, so renaming one breaks files that hold
  // it, and a new enum value needs its own pair here.
  engine::registerEnum<FitFatData::FitFatStateType>("FitFatData.FitFatStateType",
                                                    {{"Fat", FitFatData::FitFatStateType::Fat},
                                                     {"Thick", FitFatData::FitFatStateType::Thick},
                                                     {"Fit", FitFatData::FitFatStateType::Fit}});
  // A shape is an asset named by path, not a component, so it gets a loader; the _shape field of
  // SkinBody refers to such an asset.
  BodyShape::registerLoader();
  engine::registerComponent<SkinBody>();
  engine::registerComponent<PlayerFitFatHelper>();
  registerPlayerAnimationSelectors();
}

}  // namespace game
