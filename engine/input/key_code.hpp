// SPDX-License-Identifier: MIT
// The keys the game and its scripts can ask about, by name.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// clang-format off
enum class KeyCode {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Backspace, Tab,
  Left, Right, Up, Down,
};
// clang-format on

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Down) + 1;

// "R", "7", "Space", "Return", "Escape", "Backspace", "Tab", "Left", "Right", "Up", "Down";
// letters and names in any case. Empty for anything else (including "None").
std::optional<KeyCode> keyCodeFromName(std::string_view name);
// The name keyCodeFromName reads ("R", "7", "Space"); "None" for KeyCode::None.
std::string_view keyCodeName(KeyCode key);

}  // namespace engine
