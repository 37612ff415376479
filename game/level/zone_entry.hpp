// SPDX-License-Identifier: MIT
// The event log's line for a character entering a zone of the track (a balance beam, a
// shortcut, a path change, a swing, a finish), so that a run can be checked from outside
// for every zone its level holds.
#pragma once

#include <string_view>

namespace engine {
class GameObject;
}

namespace game {

class Player;

// `zone` is the kind ("BalanceBeam", "Shortcut", ...), `where` the zone's object.
void logZoneEntered(std::string_view zone, const engine::GameObject& where, const Player& player);

}  // namespace game
