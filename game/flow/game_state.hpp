// SPDX-License-Identifier: MIT
// What a tester reads of a running game every few frames (the event log's "state" line).
#pragma once

#include "engine/core/event_log.hpp"

namespace game {

// {"player": …, "cash": …, "level": …, "menu": …}. The player is null until a level has a
// character; the level is the build index of the level loaded last; the menu is the one on
// screen, or null.
engine::Json describeGameState();

}  // namespace game
