// SPDX-License-Identifier: MIT
// The game's sounds by name (each one is in assets/audio/sounds.json) and the one call that
// plays them. Code of a moment of play calls `game_sounds::play(game_sounds::Pickup,
// count)`; nothing else in the game talks to the audio.
#pragma once

#include <array>
#include <string_view>

namespace game::game_sounds {

inline constexpr std::string_view Click = "click";      // any button of the interface
inline constexpr std::string_view Pickup = "pickup";    // a hoop joins; step: the hoops before it
inline constexpr std::string_view Hit = "hit";          // an obstacle throws the hoops off
inline constexpr std::string_view Fail = "fail";        // the run is lost (a hit or a fall)
inline constexpr std::string_view Fever = "fever";      // fever mode begins
inline constexpr std::string_view Smash = "smash";      // a character in fever breaks an obstacle
inline constexpr std::string_view Chain = "chain";      // a hoop becomes a link of a swing chain
inline constexpr std::string_view Coin = "coin";        // cash is paid
inline constexpr std::string_view Diamond = "diamond";  // a diamond is won
inline constexpr std::string_view Finish = "finish";    // the character enters the finish zone
inline constexpr std::string_view Claim = "claim";      // the end-of-level reward is claimed

inline constexpr std::array<std::string_view, 11> kAll = {
    Click, Pickup, Hit, Fail, Fever, Smash, Chain, Coin, Diamond, Finish, Claim};

// Plays the sound while the sound setting is on. `step` raises the pitch of sounds that climb
// with a count (the pickup chime with the stack). Main thread only.
void play(std::string_view name, int step = 0);

}  // namespace game::game_sounds
