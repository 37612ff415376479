// SPDX-License-Identifier: MIT
// Where the start-up goes: with HR_STARTUP_TRACE set (to anything but "0"), each stage the
// program reaches is printed on standard error with the milliseconds since the program was
// loaded and since the stage before. The event log and every other output stay as they are,
// so a traced run replays and compares like any other.
#pragma once

#include <string_view>

namespace engine::StartupTrace {

bool enabled();
// Prints the stage when tracing; otherwise costs the test of one flag.
void mark(std::string_view stage);
// Milliseconds since the program was loaded (its static set-up), traced or not.
double millisecondsSinceLoad();

}  // namespace engine::StartupTrace
