// SPDX-License-Identifier: MIT
// A keyframed animation of a skeleton, its sampling and its file format.
#include "engine/anim/animation_clip.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/data/resources.hpp"

namespace engine {

using AnimJson = nlohmann::json;

namespace {

// Turns the linear fraction between two keys into the blend weight. Step gives 0, which holds the
// earlier key until the next one is reached. Ease starts and ends with zero slope: 0.25 becomes
// 0.0625 * 2.5 = 0.15625.
float shape(float t, KeyInterpolation mode) {
  switch (mode) {
    case KeyInterpolation::Step:
      return 0.0f;
    case KeyInterpolation::Ease:
      return t * t * (3.0f - 2.0f * t);
    case KeyInterpolation::Linear:
      break;
  }
  return t;
}

// The two keys around `time` and the shaped fraction between them.
template <class Key>
void locate(const std::vector<Key>& keys, float time, float length, bool loop, size_t& a, size_t& b,
            float& f) {
  const size_t n = keys.size();
  // Wrapping comes before the search, so a looping clip is looked up within a single cycle however
  // long it has been playing.
  if (loop && length > 0) time = repeat(time, length);
  if (n == 1) {
    a = b = 0;
    f = 0;
    return;
  }
  // Finds the first key strictly later than `time`, so a time exactly on a key makes that key `a`
  // with fraction 0. The binary search needs keys sorted by time, which parseKeys enforces.
  auto it = std::upper_bound(keys.begin(), keys.end(), time,
                             [](float t, const Key& k) { return t < k.time; });
  size_t next = static_cast<size_t>(it - keys.begin());
  if (next > 0 && next < n) {
    a = next - 1;
    b = next;
    float span = keys[b].time - keys[a].time;
    // The earlier key's interpolation shapes the whole span. Keys that share a time would divide
    // by zero, so they go straight to the later one.
    f = span > 0 ? shape((time - keys[a].time) / span, keys[a].interpolation) : 1.0f;
    return;
  }
  // Without looping, a time before the first key or after the last holds that end key. Equal
  // indices tell the callers that there is nothing to blend.
  if (!loop) {
    a = b = next == 0 ? 0 : n - 1;
    f = 0;
    return;
  }
  // Between the last key and the first one of the next cycle.
  a = n - 1;
  b = 0;
  // The gap runs over the clip's end. With keys at 0.5 and 1.5 in a clip of length 2, the span is
  // 2 - 1.5 + 0.5 = 1; time 0.2 lies before the first key, so it is 0.2 + 2 - 1.5 = 0.7 into it.
  float span = length - keys[a].time + keys[b].time;
  float into = next == 0 ? time + length - keys[a].time : time - keys[a].time;
  // The span is not positive when the last key sits at the clip's end and the first at 0; the
  // fraction 1 then picks the first key.
  f = span > 0 ? shape(std::clamp(into / span, 0.0f, 1.0f), keys[a].interpolation) : 1.0f;
}

// `out` changes only when the name is recognised, so callers can preset it with the inherited
// mode.
bool parseInterpolation(const AnimJson& j, KeyInterpolation& out) {
  if (!j.is_string()) return false;
  const auto& s = j.get_ref<const std::string&>();
  if (s == "linear") {
    out = KeyInterpolation::Linear;
  } else if (s == "ease") {
    out = KeyInterpolation::Ease;
  } else if (s == "step") {
    out = KeyInterpolation::Step;
  } else {
    return false;
  }
  return true;
}

bool finite(float v) { return std::isfinite(v); }

// A key is [t, x, y, z] or {"t": t, "v": [x, y, z], "interpolation": "ease"}.
bool parseKey(const AnimJson& j, KeyInterpolation fallback, float& time, Vector3& v,
              KeyInterpolation& mode, std::string& why) {
  // The array form has no place for a mode and the object form may leave it out, so the inherited
  // one is set first.
  mode = fallback;
  const AnimJson* values = nullptr;
  if (j.is_array()) {
    if (j.size() != 4 ||
        !std::all_of(j.begin(), j.end(), [](const AnimJson& e) { return e.is_number(); })) {
      why = "a key is [time, x, y, z]";
      return false;
    }
    time = j[0].get<float>();
    v = {j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
  } else if (j.is_object()) {
    auto t = j.find("t");
    auto val = j.find("v");
    if (t == j.end() || !t->is_number() || val == j.end() || !val->is_array() || val->size() != 3 ||
        !std::all_of(val->begin(), val->end(), [](const AnimJson& e) { return e.is_number(); })) {
      why = "a key object needs \"t\" (number) and \"v\" ([x, y, z])";
      return false;
    }
    values = &*val;
    time = t->get<float>();
    v = {(*values)[0].get<float>(), (*values)[1].get<float>(), (*values)[2].get<float>()};
    if (auto m = j.find("interpolation"); m != j.end() && !parseInterpolation(*m, mode)) {
      why = "\"interpolation\" is one of \"linear\", \"ease\", \"step\"";
      return false;
    }
  } else {
    why = "a key is [time, x, y, z] or an object";
    return false;
  }
  // Checked after narrowing to float: 1e39 is a valid JSON number but becomes infinity here, and
  // would then spread through every blend that uses the key.
  if (!finite(time) || !finite(v.x) || !finite(v.y) || !finite(v.z)) {
    why = "values must be finite";
    return false;
  }
  return true;
}

// Appends the checked keys of one channel to `out`, with `convert` turning the three numbers into
// the key's value type. It stops at the first bad key and leaves the earlier ones in `out`, so on
// false the caller must discard the curve.
template <class Key, class Convert>
bool parseKeys(const AnimJson& j, const std::string& where, float length, KeyInterpolation fallback,
               Convert convert, std::vector<Key>& out, std::string& error) {
  if (!j.is_array() || j.empty()) {
    error = fmt::format("{}: needs a non-empty list of keys", where);
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    Key key;
    Vector3 v;
    std::string why;
    if (!parseKey(j[i], fallback, key.time, v, key.interpolation, why)) {
      error = fmt::format("{}: key {}: {}", where, i, why);
      return false;
    }
    // The small slack admits a last key whose time was rounded just past the end, such as 1.00005
    // in a clip of length 1.
    if (key.time < 0 || key.time > length + 1e-4f) {
      error = fmt::format("{}: key {}: time {} is outside the clip (length {})", where, i, key.time,
                          length);
      return false;
    }
    // Times must strictly increase, because locate() searches them by bisection and divides by the
    // distance between neighbours.
    if (!out.empty() && key.time <= out.back().time) {
      error = fmt::format("{}: key {}: times must increase (time {} after {})", where, i, key.time,
                          out.back().time);
      return false;
    }
    key.value = convert(v);
    out.push_back(key);
  }
  return true;
}

}  // namespace

// Blends along the arc between the two keys that locate() picks. An empty list gives the identity
// rotation; samplePose() skips empty channels, so there the bone keeps its rest rotation instead.
Quaternion AnimationClip::sample(const std::vector<RotationKey>& keys, float time, float length,
                                 bool loop) {
  if (keys.empty()) return identityRotation();
  size_t a, b;
  float f;
  locate(keys, time, length, loop, a, b, f);
  // At either end of the span the stored key is returned as it is, without going through slerp.
  if (a == b || f <= 0.0f) return keys[a].value;
  if (f >= 1.0f) return keys[b].value;
  return slerp(keys[a].value, keys[b].value, f);
}

Vector3 AnimationClip::sample(const std::vector<PositionKey>& keys, float time, float length,
                              bool loop) {
  if (keys.empty()) return Vec3::zero;
  size_t a, b;
  float f;
  locate(keys, time, length, loop, a, b, f);
  if (a == b) return keys[a].value;
  return keys[a].value + (keys[b].value - keys[a].value) * f;
}

// Builds the clip step by step and returns null at the first error, so a partly filled clip never
// reaches the caller. Length is read before the bones because each key's time is checked against
// it. Interpolation is inherited downwards: clip, then bone, then single key.
std::shared_ptr<AnimationClip> AnimationClip::parse(const AnimJson& j, std::string_view where,
                                                    std::string& error) {
  if (!j.is_object()) {
    error = fmt::format("{}: a clip must be an object", where);
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  auto name = j.find("name");
  if (name == j.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
    error = fmt::format("{}: a clip needs a \"name\"", where);
    return nullptr;
  }
  clip->_name = name->get<std::string>();
  const std::string at = fmt::format("{}: clip \"{}\"", where, clip->_name);
  auto length = j.find("length");
  // The comparison is made on the float, so a positive number too small for one, such as 1e-50, is
  // refused as 0. Playback divides by the length, which is why zero cannot pass.
  if (length == j.end() || !length->is_number() || !(length->get<float>() > 0) ||
      !finite(length->get<float>())) {
    error = fmt::format("{}: \"length\" must be a number of seconds above 0", at);
    return nullptr;
  }
  clip->_length = length->get<float>();
  if (auto loop = j.find("loop"); loop != j.end()) {
    if (!loop->is_boolean()) {
      error = fmt::format("{}: \"loop\" must be true or false", at);
      return nullptr;
    }
    clip->_loop = loop->get<bool>();
  }
  KeyInterpolation fallback = KeyInterpolation::Linear;
  if (auto m = j.find("interpolation"); m != j.end() && !parseInterpolation(*m, fallback)) {
    error = fmt::format("{}: \"interpolation\" is one of \"linear\", \"ease\", \"step\"", at);
    return nullptr;
  }
  auto bones = j.find("bones");
  if (bones == j.end() || !bones->is_object()) {
    error = fmt::format("{}: needs \"bones\", an object of bone path to channels", at);
    return nullptr;
  }
  for (const auto& [path, channels] : bones->items()) {
    const std::string boneAt = fmt::format("{}: bone \"{}\"", at, path);
    if (path.empty() || path.front() == '/' || path.back() == '/' ||
        path.find("//") != std::string::npos) {
      error = fmt::format("{}: not a bone path (names separated by '/')", boneAt);
      return nullptr;
    }
    if (!channels.is_object()) {
      error = fmt::format("{}: must be an object of channels", boneAt);
      return nullptr;
    }
    BoneCurve curve;
    curve.path = path;
    KeyInterpolation boneFallback = fallback;
    // The bone's own interpolation is read in a separate pass, so it applies to all its channels
    // wherever it stands among them.
    for (const auto& [channel, keys] : channels.items()) {
      if (channel == "interpolation") {
        if (!parseInterpolation(keys, boneFallback)) {
          error =
              fmt::format("{}: \"interpolation\" is one of \"linear\", \"ease\", \"step\"", boneAt);
          return nullptr;
        }
      }
    }
    for (const auto& [channel, keys] : channels.items()) {
      if (channel == "interpolation") continue;
      const std::string channelAt = fmt::format("{}: \"{}\"", boneAt, channel);
      if (channel == "rotation") {
        if (!parseKeys<RotationKey>(
                keys, channelAt, clip->_length, boneFallback,
                [](const Vector3& e) { return euler(e); }, curve.rotation, error)) {
          return nullptr;
        }
      } else if (channel == "offset" || channel == "position") {
        // "offset" and "position" fill the same key list and differ only in the flag. A channel
        // that parsed has at least one key, so a non-empty list means the other spelling was
        // already read.
        if (!curve.position.empty()) {
          error = fmt::format("{}: has both \"offset\" and \"position\"", boneAt);
          return nullptr;
        }
        curve.positionIsOffset = channel == "offset";
        if (!parseKeys<PositionKey>(
                keys, channelAt, clip->_length, boneFallback, [](const Vector3& v) { return v; },
                curve.position, error)) {
          return nullptr;
        }
      } else {
        error = fmt::format("{}: unknown channel (use \"rotation\", \"offset\" or \"position\")",
                            channelAt);
        return nullptr;
      }
    }
    // Catches a bone with no channels or with nothing but "interpolation", so each stored curve
    // animates something.
    if (curve.rotation.empty() && curve.position.empty()) {
      error = fmt::format("{}: has no keys", boneAt);
      return nullptr;
    }
    clip->_curves.push_back(std::move(curve));
  }
  return clip;
}

namespace {

// A clip file holds one clip, or {"clips": [...]} with several of distinct names.
std::shared_ptr<const AnimationClip::Library> parseLibrary(const AnimJson& j,
                                                           const std::string& path,
                                                           std::string& error) {
  auto library = std::make_shared<AnimationClip::Library>();
  const AnimJson* list = nullptr;
  if (j.is_object()) {
    if (auto it = j.find("clips"); it != j.end()) {
      list = &*it;
      if (!list->is_array() || list->empty()) {
        error = fmt::format("{}: \"clips\" must be a non-empty list of clips", path);
        return nullptr;
      }
    }
  }
  std::set<std::string, std::less<>> names;
  // Parses one clip and adds it under a name not yet used in this file. One failure refuses the
  // whole file, so a library is never handed out with clips left out.
  auto add = [&](const AnimJson& one) {
    auto clip = AnimationClip::parse(one, path, error);
    if (!clip) return false;
    if (!names.insert(clip->name()).second) {
      error = fmt::format("{}: clip \"{}\" is defined twice", path, clip->name());
      return false;
    }
    library->push_back(std::move(clip));
    return true;
  };
  // Without a "clips" member the whole document is taken as one clip. A document that is not an
  // object also goes that way, and parse() reports it.
  if (list) {
    for (const auto& one : *list) {
      if (!add(one)) return nullptr;
    }
  } else if (!add(j)) {
    return nullptr;
  }
  return library;
}

}  // namespace

// Hands parseLibrary to the resource loader as the step that turns the file's JSON into a library.
// The clips come back const because one library can be shared by several users.
std::shared_ptr<const AnimationClip::Library> AnimationClip::loadFile(std::string_view path,
                                                                      std::string& error) {
  return Resources::loadAsset<const Library, AnimJson>(path, error, &parseLibrary);
}

void AnimationClip::clearCache() { Resources::clearCache<Library>(); }

}  // namespace engine
