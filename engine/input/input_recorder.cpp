// SPDX-License-Identifier: MIT
#include "engine/input/input_recorder.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

namespace engine {

namespace {

using json = nlohmann::ordered_json;

// The viewport coordinate that a replay on a screen of the same size scales back to exactly
// `pixel`: the plain quotient can miss it by a rounding step, and a steering drag would then
// differ in its last bit.
double viewportOf(float pixel, int size) {
  // A screen without a size has no extent to divide by, so every coordinate becomes 0.
  if (size <= 0) return 0.0;
  const float extent = static_cast<float>(size);
  float v = std::clamp(pixel / extent, 0.0f, 1.0f);
  // Tries the quotient and its neighbouring floats, and takes the first whose product gives the
  // pixel back. A pixel outside the screen matches none: 1200 on a width of 1000 clamps to 1,
  // which scales to 1000, so the clamped value is returned below.
  for (float candidate : {v, std::nextafter(v, 0.0f), std::nextafter(v, 1.0f)}) {
    if (candidate >= 0.0f && candidate <= 1.0f && candidate * extent == pixel) return candidate;
  }
  return v;
}

}  // namespace

// Keeps only events that change something: the three sets hold what is down so far, and an event
// that agrees with them already is dropped. A key that repeats while held therefore leaves one
// keyDown and one keyUp.
void InputRecorder::add(int64_t frame, const InputEvent& e, int screenWidth, int screenHeight) {
  switch (e.type) {
    case InputEvent::Down:
      if (!_fingersDown.insert(e.finger).second) return;
      break;
    case InputEvent::Move:
      if (!_fingersDown.count(e.finger)) return;
      break;
    case InputEvent::Up:
      if (_fingersDown.erase(e.finger) == 0) return;
      break;
    case InputEvent::KeyDown:
      if (!_keysDown.insert(e.key).second) return;
      break;
    case InputEvent::KeyUp:
      if (_keysDown.erase(e.key) == 0) return;
      break;
    // Everything counts as up from here on, so a late Up for a cancelled finger is dropped: Down,
    // CancelAll, Up leaves two entries.
    case InputEvent::CancelAll:
      _fingersDown.clear();
      _keysDown.clear();
      _buttonsDown.clear();
      break;
    case InputEvent::ButtonDown:
      // Button 0 is not stored, as the state derives it from touches. The ButtonUp case needs no
      // range check, because a rejected button never entered the set.
      if (e.button <= 0 || e.button >= InputState::kMouseButtons) return;
      if (!_buttonsDown.insert(e.button).second) return;
      break;
    case InputEvent::ButtonUp:
      if (_buttonsDown.erase(e.button) == 0) return;
      break;
  }
  if (e.finger < 0 || e.finger > InputScript::kMaxFinger) return;
  _entries.push_back(Entry{frame, e.type, e.finger, viewportOf(e.position.x, screenWidth),
                           viewportOf(e.position.y, screenHeight), e.key, e.button, e.generated});
}

std::string InputRecorder::text(RecordingHeader header) const {
  json rec;
  rec["build"] = header.build;
  rec["options"] = header.options;
  rec["frames"] = header.frames;
  // The comparison is exact, so one differing step writes the full list. With 600 equal steps the
  // array holds a single element; with no steps the key is left out.
  bool uniform =
      !_frameTimes.empty() && std::all_of(_frameTimes.begin(), _frameTimes.end(),
                                          [&](double d) { return d == _frameTimes.front(); });
  if (uniform) {
    rec["frameTimes"] = json::array({_frameTimes.front()});
  } else if (!_frameTimes.empty()) {
    rec["frameTimes"] = _frameTimes;
  }
  // Parsed so that it nests as JSON instead of a quoted string; malformed text makes parse throw.
  if (header.sdkConfig) rec["sdkConfig"] = json::parse(*header.sdkConfig);

  // One entry a line: a recording stays readable and diffs well.
  std::string out = "{\"recording\": " + rec.dump() + ",\n\"events\": [";
  for (size_t i = 0; i < _entries.size(); ++i) {
    const Entry& e = _entries[i];
    json entry;
    entry["frame"] = e.frame;
    switch (e.type) {
      case InputEvent::Down:
        entry["down"] = {e.x, e.y};
        break;
      case InputEvent::Move:
        entry["move"] = {e.x, e.y};
        break;
      case InputEvent::Up:
        entry["up"] = {e.x, e.y};
        break;
      case InputEvent::KeyDown:
        entry["keyDown"] = std::string(keyCodeName(e.key));
        break;
      case InputEvent::KeyUp:
        entry["keyUp"] = std::string(keyCodeName(e.key));
        break;
      case InputEvent::ButtonDown:
        entry["buttonDown"] = e.button;
        break;
      case InputEvent::ButtonUp:
        entry["buttonUp"] = e.button;
        break;
      // CancelAll is the one stored type without a case of its own above.
      default:
        entry["cancel"] = true;
        break;
    }
    if (e.type == InputEvent::Down || e.type == InputEvent::Move || e.type == InputEvent::Up) {
      if (e.finger != 0) entry["finger"] = e.finger;
    }
    if (e.generated) entry["bot"] = true;
    out += (i ? ",\n  " : "\n  ") + entry.dump();
  }
  out += "\n]}\n";
  return out;
}

bool InputRecorder::canWrite(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Checked separately because the probe beside a directory could open fine, and only the final
  // rename would fail.
  if (fs::is_directory(path, ec)) {
    error = "cannot write the recording \"" + path + "\": it is a directory";
    return false;
  }
  // Probes the same name that write uses, so an existing recording at the path is not truncated.
  const std::string probe = path + ".part";
  std::FILE* f = std::fopen(probe.c_str(), "w");
  if (!f) {
    error = "cannot write the recording \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  std::fclose(f);
  fs::remove(probe, ec);
  return true;
}

bool InputRecorder::write(const std::string& path, const RecordingHeader& header,
                          std::string& error) const {
  namespace fs = std::filesystem;
  const std::string body = text(header);
  const std::string part = path + ".part";
  std::FILE* f = std::fopen(part.c_str(), "w");
  bool ok = f && std::fwrite(body.data(), 1, body.size(), f) == body.size();
  // Saved at once, because fclose may change errno before the message is built.
  int err = errno;
  // Buffered data may reach the disk only on closing, so a full disk can show up here first. An
  // earlier write error keeps its own errno.
  if (f && std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  std::error_code ec;
  if (ok) {
    fs::rename(part, path, ec);
    if (!ec) return true;
    error = "cannot write the recording \"" + path + "\": " + ec.message();
  } else {
    error = "cannot write the recording \"" + path + "\": " + std::strerror(err);
  }
  // The message is already built, so reusing ec here loses nothing.
  fs::remove(part, ec);
  return false;
}

}  // namespace engine
