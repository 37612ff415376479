// SPDX-License-Identifier: MIT
// A keyframed animation of a skeleton: per bone path, local rotations (and positions where
// needed), a length and a loop flag. Clip files are JSON; rotations are written as Euler
// degrees and held as quaternions.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.hpp"

namespace engine {

// How a key moves to the next one.
enum class KeyInterpolation { Linear, Ease, Step };

struct RotationKey {
  float time = 0;
  Quaternion value{1, 0, 0, 0};
  KeyInterpolation interpolation = KeyInterpolation::Linear;
};

struct PositionKey {
  float time = 0;
  Vector3 value{0, 0, 0};
  KeyInterpolation interpolation = KeyInterpolation::Linear;
};

// The animation of one bone. `path` names it below the animator's object ("Hips/Spine_01").
struct BoneCurve {
  std::string path;
  std::vector<RotationKey> rotation;
  std::vector<PositionKey> position;
  // Offsets are added to the bone's rest position, so that one clip fits skins of
  // different proportions; otherwise positions are absolute local positions.
  bool positionIsOffset = true;
};

class AnimationClip {
 public:
  const std::string& name() const { return _name; }
  float length() const { return _length; }
  bool loop() const { return _loop; }
  const std::vector<BoneCurve>& curves() const { return _curves; }

  // Values at `time` seconds: wrapped into the clip when `loop`, clamped otherwise. A looping
  // clip whose last key is before its end blends from that key back to the first.
  static Quaternion sample(const std::vector<RotationKey>& keys, float time, float length,
                           bool loop);
  static Vector3 sample(const std::vector<PositionKey>& keys, float time, float length, bool loop);

  // One clip from its JSON object; `where` names the file for messages.
  static std::shared_ptr<AnimationClip> parse(const nlohmann::json& j, std::string_view where,
                                              std::string& error);
  // Every clip of a clip file (one clip object, or {"clips": [...]}), cached by path. Null
  // with `error` naming the file, the clip and the bone when the file is refused.
  using Library = std::vector<std::shared_ptr<const AnimationClip>>;
  static std::shared_ptr<const Library> loadFile(std::string_view path, std::string& error);
  static void clearCache();

 private:
  std::string _name;
  float _length = 1;
  bool _loop = true;
  std::vector<BoneCurve> _curves;
};

}  // namespace engine
