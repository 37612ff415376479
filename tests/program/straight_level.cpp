// SPDX-License-Identifier: MIT
#include "tests/program/straight_level.hpp"

#include <fmt/format.h>

namespace program {

namespace {

// Each of `items` after a comma: more entries of a list already begun.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  // An empty list gives an empty string, so the caller's text stays valid with nothing added.
  for (const std::string& item : items) out += ",\n    " + item;
  return out;
}

// The entries of a list of its own.
std::string listed(const std::vector<std::string>& items) {
  std::string out;
  // The comma is skipped while nothing has been written yet: "a" and "b" give "a, b".
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

}  // namespace

// Builds the scene by pasting pieces in order, and the caller's fragments go in unchecked, so each
// must be a complete JSON entry without a comma of its own. The track's id 2 is also written into
// pickupRow and placed, so the three must change together.
std::string StraightLevel::text() const {
  std::string out = R"({"objects": [
    {"name": "Level", "components": [{"type": "LocalGameController"}]})";
  for (const Ground& g : ground) {
    // Centre height -0.5 with a box 1 high puts the top at 0, the track's height. The default
    // ground, centre 150 and length 320, runs from -10 to 310, ten metres past both ends of the
    // track.
    out += fmt::format(R"(,
    {{"name": "{}", "layer": "Ground", "position": [0, -0.5, {}], "components": [
      {{"type": "BoxCollider", "fields": {{"size": [60, 1, {}]}}}}]}})",
                       g.name, g.centre, g.length);
  }
  std::string fever = fmt::format(R"("_feverModeHoopsCount": {})", feverCount);
  // Left out when unset, so the template's own duration is not overridden.
  if (feverDuration) fever += fmt::format(R"(, "_feverModeDuration": {})", *feverDuration);
  out += R"(,
    {"name": "Track", "id": 2, "components": [{"type": "BezierPath", "fields": {
      "_points": [[0, 0, 0], [0, 0, 50], [0, 0, 100], [0, 0, 150], [0, 0, 200], [0, 0, 250], [0, 0, 300]]}}]},
    {"prefab": "prefabs/player", "id": 3, "name": "Player", "overrides": [
      {"component": "SplineFollower", "fields": {"_spline": {"ref": 2}}})" +
         joined(playerOverrides) + R"(,
      {"path": "VisualHolder/FeverHoopHolder", "component": "PlayerFeverMode", "fields": {)" +
         fever + "}}]";
  // The player's object is still open here; the next piece closes it.
  if (!playerChildren.empty()) out += R"(, "children": [)" + listed(playerChildren) + "]";
  out += R"(},
    {"name": "Finish", "components": [{"type": "PlayerFinishZoneTarget"},
      {"type": "PathPlacement", "fields": {"_path": {"ref": 2}, "_distance": 0, "_fromEnd": true}}]},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 7, -9], "rotation": [22, 0, 0],
     "components": [{"type": "Camera"}]})";
  return out + joined(objects) + "]}";
}

// The last hoop stands at from + (count - 1) * spacing: 7 hoops from 6 m at 1.5 m end at 15 m.
std::string pickupRow(double from, int count, double spacing, const std::string& name) {
  return fmt::format(R"({{"name": "{}", "components": [{{"type": "PathRow", "fields": {{
      "_path": {{"ref": 2}}, "_template": "prefabs/hoop_pickup", "_startDistance": {},
      "_count": {}, "_spacing": {}}}}}]}})",
                     name, from, count, spacing);
}

std::string placed(const std::string& holder, const std::string& prefab, double distance,
                   const std::string& name, const std::string& overrides, double offset) {
  // The child's brace stays open for the optional fields; the final format string closes it.
  std::string child = fmt::format(R"({{"prefab": "{}")", prefab);
  if (!name.empty()) child += fmt::format(R"(, "name": "{}")", name);
  if (!overrides.empty()) child += R"(, "overrides": [)" + overrides + "]";
  std::string at = fmt::format(R"("_path": {{"ref": 2}}, "_distance": {})", distance);
  if (offset != 0) at += fmt::format(R"(, "_offset": {})", offset);
  return fmt::format(R"({{"name": "{}", "components": [{{"type": "PathPlacement", "fields": {{
      {}}}}}], "children": [{}}}]}})",
                     holder, at, child);
}

}  // namespace program
