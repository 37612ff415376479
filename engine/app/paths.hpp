// SPDX-License-Identifier: MIT
// Where the program finds its assets and keeps its saved data.
#pragma once

#include <string>

namespace engine {

// $XDG_DATA_HOME/<folder>, else ~/.local/share/<folder>, else ./<folder>-data.
std::string defaultDataDir(const std::string& folder);
// The assets directory: HR_ASSETS if set, else "assets" beside the program, one level up or
// in share/<folder>/ of an installed tree, else the source tree's (for runs from a build
// directory). Empty when none exists.
std::string findAssetsDir(const std::string& programPath, const std::string& folder);

}  // namespace engine
