// SPDX-License-Identifier: MIT
// The straight level the program tests lay out their cases on, as scene text: a 300 m
// straight track (id 2) with ground under it, the character on it (id 3) with its finish at
// the track's end, the chase camera, and what a test places along the track.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace program {

struct StraightLevel {
  // A box of ground 60 m wide whose top is the track's height, `centre` and `length` along
  // the track in metres.
  struct Ground {
    std::string name;
    double centre;
    double length;
  };
  std::vector<Ground> ground = {{"Ground", 150, 320}};
  // The hoops carried that start the character's fever, and how long it lasts in seconds
  // (unset: as the character's template has it).
  int feverCount = 40;
  std::optional<double> feverDuration;
  // More overrides of the character's template, and objects under it (scene text).
  std::vector<std::string> playerOverrides;
  std::vector<std::string> playerChildren;
  // What stands along the track (scene text): see pickupRow and placed.
  std::vector<std::string> objects;

  std::string text() const;
};

// `count` hoop pickups down the middle of the track from `from` metres on, `spacing` apart.
std::string pickupRow(double from, int count, double spacing = 1.5,
                      const std::string& name = "Row");

// `prefab` placed `distance` metres along the track, `offset` to the side of its middle,
// under a holder named `holder`: the instance named `name` (empty: as the template is), with
// `overrides` (scene text of the entries of its list of overrides).
std::string placed(const std::string& holder, const std::string& prefab, double distance,
                   const std::string& name = {}, const std::string& overrides = {},
                   double offset = 0);

}  // namespace program
