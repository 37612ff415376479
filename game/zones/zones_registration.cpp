// SPDX-License-Identifier: MIT
// The zones' types in scene files.
#include "engine/data/type_registry.hpp"
#include "game/game_registration.hpp"
#include "game/utility/jiggle.hpp"
#include "game/zones/finish_zone_v1.hpp"
#include "game/zones/finish_zone_v2.hpp"
#include "game/zones/swing_collector.hpp"
#include "game/zones/swing_controller.hpp"
#include "game/zones/swing_controller_v2.hpp"
#include "game/zones/swing_joint.hpp"
#include "game/zones/swing_target.hpp"

namespace game {

// Makes the zones' component classes and one enum known to the engine's type registry, so that
// scene files can use them. A component goes in through its template argument alone, while the
// enum also needs a written name and a table that pairs each text with its value. A new zone
// component needs its own call here.
void registerZoneTypes() {
  engine::registerComponent<Jiggle>();
  engine::registerComponent<DanceModelDiamond>();
  engine::registerComponent<DanceModel>();
  engine::registerComponent<MarkerSettings>();
  engine::registerComponent<FinishMarker>();
  engine::registerComponent<FinishZoneV1>();
  engine::registerComponent<FinishZonePlatform>();
  engine::registerComponent<FinishZoneV2>();
  engine::registerComponent<SwingTarget>();
  engine::registerComponent<SwingJoint>();
  engine::registerComponent<SwingController>();
  engine::registerComponent<SwingControllerV2>();
  engine::registerComponent<SwingRotator>();
  using Difficulty = SwingCollector::SwingCollectorDifficulty;
  // The enum's name and its value texts are plain strings, so renaming the C++ type or an
  // enumerator leaves them as they are. A new difficulty needs its own row.
  engine::registerEnum<Difficulty>("SwingCollector.SwingCollectorDifficulty",
                                   {{"Default", Difficulty::Default},
                                    {"Easy", Difficulty::Easy},
                                    {"Medium", Difficulty::Medium},
                                    {"Hard", Difficulty::Hard}});
  engine::registerComponent<SwingCollector>();
  engine::registerComponent<SwingCollectorV2>();
}

}  // namespace game
