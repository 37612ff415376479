// SPDX-License-Identifier: MIT
#include "engine/input/scripted_input.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <tuple>
#include <utility>

#include "engine/core/screen.hpp"

namespace engine {

namespace {

using json = nlohmann::json;

// Turns JSON input scripts into timed events and hands them out frame by frame. load checks the
// file and passes its text to parse, which expands each entry into one or more events, sorts them
// by mark and frame, and checks that presses and releases pair up. The first problem found ends
// parsing with a message and no script. Playback relies on the sorted order: eventsAt finds a
// frame's events by binary search, and feed applies them to the InputState in that order.
constexpr const char* kActions[] = {"tap",     "down",  "move",   "up",         "key",     "drag",
                                    "keyDown", "keyUp", "cancel", "buttonDown", "buttonUp"};
constexpr size_t kMaxRecordedOptions = 64;
constexpr size_t kMaxOptionChars = 4096;
constexpr double kMaxFrameTime = 1.0;

// A name or string as it appears in a message: quoted and escaped.
std::string quoted(const std::string& s) {
  // The replace handler matters for names taken from a damaged file: with the default one, dump
  // throws on invalid UTF-8, and building an error message would itself fail.
  return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Accepts exactly two finite numbers, with 0 and 1 both included. On failure `out` may already
// hold the first coordinate, so callers must not use it then.
bool readPoint(const json& v, Vector2& out) {
  if (!v.is_array() || v.size() != 2) return false;
  for (size_t i = 0; i < 2; ++i) {
    if (!v[i].is_number()) return false;
    double d = v[i].get<double>();
    if (!std::isfinite(d) || d < 0.0 || d > 1.0) return false;
    out[static_cast<int>(i)] = static_cast<float>(d);
  }
  return true;
}

// Accepts JSON integers only: 30 passes, 30.0 does not. `hi` must not be negative, since it is
// cast to unsigned below.
bool readWhole(const json& v, int64_t lo, int64_t hi, int64_t& out) {
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    // Compared while still unsigned, so that a number above the int64_t range is refused here
    // instead of wrapping to a negative value in the cast.
    if (u > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int64_t>(u);
  } else if (v.is_number_integer()) {
    out = v.get<int64_t>();
  } else {
    return false;
  }
  return out >= lo && out <= hi;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Reads one entry into expanded events; returns the problem, or empty.
std::string readEntry(const json& entry, int index, const std::vector<std::string>& marks,
                      std::vector<ScriptedEvent>& out) {
  if (!entry.is_object()) return "must be an object such as {\"frame\": 30, \"tap\": [0.5, 0.5]}";
  const char* action = nullptr;
  // Walks every field before reading any value, so that a misspelled name is reported rather than
  // ignored, and remembers the one action that decides how the rest of the entry is read.
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const std::string& k = it.key();
    if (k == "frame" || k == "finger" || k == "after" || k == "bot") continue;
    bool known = false;
    for (const char* a : kActions) {
      if (k == a) {
        known = true;
        if (action)
          return "has both \"" + std::string(action) + "\" and \"" + k +
                 "\": give one action per event";
        action = a;
      }
    }
    if (!known) return "unknown field " + quoted(k);
  }
  std::string after;
  // `entry` is const, and operator[] on a const json object must not be given a key it lacks, so
  // each optional field is tested with contains first.
  if (entry.contains("after")) {
    const json& a = entry["after"];
    if (!a.is_string() || a.get<std::string>().empty()) {
      return "\"after\" must be the name of a menu such as \"MainMenu\"";
    }
    after = a.get<std::string>();
    // An empty `marks` list switches this check off, and any non-empty name is accepted.
    if (!marks.empty() && std::find(marks.begin(), marks.end(), after) == marks.end()) {
      return "\"after\": unknown menu " + quoted(std::as_const(after)) +
             " (known: " + joined(marks) + ")";
    }
  }
  // The default holds only for an entry with "after" and no "frame", which then acts on the first
  // frame after its mark. An entry counted from the start must name its frame.
  int64_t frame = 1;
  if (!entry.contains("frame")) {
    if (after.empty()) return "needs \"frame\"";
  } else if (!after.empty()) {
    // The mark's own frame has read its input already: the first that can act is the next.
    if (!readWhole(entry["frame"], 1, InputScript::kMaxFrame, frame)) {
      return "\"frame\" after a menu must be a whole number from 1 to " +
             std::to_string(InputScript::kMaxFrame);
    }
  } else if (!readWhole(entry["frame"], 0, InputScript::kMaxFrame, frame)) {
    return "\"frame\" must be a whole number from 0 to " + std::to_string(InputScript::kMaxFrame);
  }
  if (!action) {
    return "needs one of \"tap\", \"down\", \"move\", \"up\", \"key\", \"drag\", "
           "\"keyDown\", \"keyUp\", \"cancel\", \"buttonDown\", \"buttonUp\"";
  }
  const std::string a = action;
  const json& value = entry[a];

  bool generated = false;
  if (entry.contains("bot")) {
    const json& b = entry["bot"];
    if (!b.is_boolean()) return "\"bot\" must be true or false";
    generated = b.get<bool>();
  }
  int64_t finger = 0;
  // True for tap, down, move, up and drag. For the other actions a "finger" is an error, even when
  // it is 0.
  const bool pointer = a != "key" && a != "keyDown" && a != "keyUp" && a != "cancel" &&
                       a != "buttonDown" && a != "buttonUp";
  if (entry.contains("finger")) {
    if (!pointer) return "\"finger\" does not apply to " + quoted(a);
    if (!readWhole(entry["finger"], 0, InputScript::kMaxFinger, finger)) {
      return "\"finger\" must be a whole number from 0 to " +
             std::to_string(InputScript::kMaxFinger);
    }
  }
  // Appends one event that shares this entry's mark, finger, index and bot flag. The initializer
  // is positional and follows the order of ScriptedEvent's fields, so reordering those means
  // changing it too; `button` comes last and keeps its default of 0.
  auto add = [&](int64_t f, InputEvent::Type type, Vector2 p, KeyCode key = KeyCode::None) {
    out.push_back(
        ScriptedEvent{f, after, type, static_cast<int>(finger), p, key, index, generated});
  };

  if (a == "cancel") {
    if (!value.is_boolean() || !value.get<bool>()) return "\"cancel\" must be true";
    add(frame, InputEvent::CancelAll, Vector2(0, 0));
    return {};
  }
  // The mouse's other buttons, which no touch makes: a recording keeps them because a press
  // of one is still a person's (it ends a demo).
  if (a == "buttonDown" || a == "buttonUp") {
    int64_t button = 0;
    // The range starts at 1 because button 0 counts as a touch and is scripted with the pointer
    // actions.
    if (!readWhole(value, 1, InputState::kMouseButtons - 1, button)) {
      return quoted(a) + " must be mouse button 1 or 2";
    }
    add(frame, a == "buttonDown" ? InputEvent::ButtonDown : InputEvent::ButtonUp, Vector2(0, 0));
    // `add` has no parameter for the button, so it is set on the event just appended.
    out.back().button = static_cast<int>(button);
    return {};
  }
  if (a == "key" || a == "keyDown" || a == "keyUp") {
    if (!value.is_string()) return quoted(a) + " must be a key name such as \"R\"";
    auto key = keyCodeFromName(value.get<std::string>());
    if (!key) {
      return quoted(a) + ": unknown key " + quoted(value.get<std::string>()) +
             " (known: A-Z, 0-9, Space, Return, Escape, Backspace, Tab, Left, Right, Up, Down)";
    }
    // "key" passes both tests and gives a press and a release one frame apart: at frame 30,
    // KeyDown at 30 and KeyUp at 31. "keyDown" and "keyUp" pass one test each and give a single
    // event at the frame itself.
    if (a != "keyUp") add(frame, InputEvent::KeyDown, Vector2(0, 0), *key);
    if (a != "keyDown") add(a == "key" ? frame + 1 : frame, InputEvent::KeyUp, Vector2(0, 0), *key);
    return {};
  }
  if (a == "drag") {
    if (!value.is_object()) {
      return "\"drag\" must be an object: {\"from\": [x, y], \"to\": [x, y], \"frames\": n}";
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it.key() != "from" && it.key() != "to" && it.key() != "frames") {
        return "\"drag\": unknown field " + quoted(it.key());
      }
    }
    if (!value.contains("from") || !value.contains("to") || !value.contains("frames")) {
      return "\"drag\" needs \"from\", \"to\" and \"frames\"";
    }
    Vector2 from, to;
    if (!readPoint(value["from"], from)) return "\"drag\": \"from\" needs two numbers in [0, 1]";
    if (!readPoint(value["to"], to)) return "\"drag\": \"to\" needs two numbers in [0, 1]";
    int64_t frames = 0;
    if (!readWhole(value["frames"], 1, InputScript::kMaxDragFrames, frames)) {
      return "\"drag\": \"frames\" must be a whole number from 1 to " +
             std::to_string(InputScript::kMaxDragFrames);
    }
    add(frame, InputEvent::Down, from);
    // A drag at frame 10 with "frames": 2 from x 0 to x 1 gives Down at 10 (x 0), Move at 11 (x
    // 0.5), Move at 12 (x 1) and Up at 13. The step count is at least 1, so the division is never
    // by zero, and the last step has t = 1.
    for (int64_t i = 1; i <= frames; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(frames);
      add(frame + i, InputEvent::Move, from + (to - from) * t);
    }
    // Released the frame after the last move, so that every step is seen as a move.
    add(frame + frames + 1, InputEvent::Up, to);
    return {};
  }

  Vector2 p;
  if (!readPoint(value, p)) return quoted(a) + " needs two numbers in [0, 1]";
  // A tap at frame 30 is Down at 30 and Up at 31, so the same finger can be pressed again at 31 at
  // the earliest, and only if that entry comes later in the file.
  if (a == "tap") {
    add(frame, InputEvent::Down, p);
    add(frame + 1, InputEvent::Up, p);
  } else {
    add(frame, a == "down" ? InputEvent::Down : a == "move" ? InputEvent::Move : InputEvent::Up, p);
  }
  return {};
}

const char* actionName(const ScriptedEvent& e) {
  switch (e.type) {
    case InputEvent::Down:
      return "a press";
    case InputEvent::Move:
      return "a move";
    case InputEvent::Up:
      return "a release";
    // checkSequence deals with keys, buttons and cancels before it asks for a name, so the events
    // that get here are presses, moves and releases.
    default:
      return "a key";
  }
}

// Presses and releases must alternate for each finger and key; otherwise the script
// means something other than what it says (a tap lost inside another press, a release
// of nothing).
std::string checkSequence(const std::vector<ScriptedEvent>& events, int& badEntry) {
  // What is down at this point of the walk, with the event that pressed it, so that a message can
  // name the earlier entry. The pointers refer into `events`, which outlives both maps.
  std::map<int, const ScriptedEvent*> fingersDown;
  std::map<KeyCode, const ScriptedEvent*> keysDown;
  for (const ScriptedEvent& e : events) {
    // Set before any check, so that on a return with a problem it names the entry at fault.
    badEntry = e.entry;
    const std::string where = " at frame " + std::to_string(e.frame);
    if (e.type == InputEvent::CancelAll) {
      // A cancel lifts everything, so a finger may go down again afterwards without an Up, while
      // an Up for a finger that was down before it is reported as not down.
      fingersDown.clear();
      keysDown.clear();
      continue;
    }
    // A button held or let go twice changes nothing: the state takes the first of each.
    if (e.type == InputEvent::ButtonDown || e.type == InputEvent::ButtonUp) continue;
    if (e.type == InputEvent::KeyDown || e.type == InputEvent::KeyUp) {
      auto it = keysDown.find(e.key);
      if (e.type == InputEvent::KeyDown) {
        if (it != keysDown.end()) {
          return "key " + quoted(std::string(keyCodeName(e.key))) + " pressed" + where +
                 " while still down from event " + std::to_string(it->second->entry);
        }
        // Reached only when the key is not already down. A KeyUp for a key that is not down passes
        // without a message, unlike the release of a finger.
        keysDown[e.key] = &e;
      } else if (it != keysDown.end()) {
        keysDown.erase(it);
      }
      continue;
    }
    auto it = fingersDown.find(e.finger);
    const std::string finger = "finger " + std::to_string(e.finger);
    if (e.type == InputEvent::Down) {
      if (it != fingersDown.end()) {
        return std::string(actionName(e)) + " of " + finger + where +
               ", which is still down from event " + std::to_string(it->second->entry);
      }
      fingersDown[e.finger] = &e;
    } else {
      // Covers Move as well as Up: both need the finger to be down, but only Up lifts it.
      if (it == fingersDown.end()) {
        return std::string(actionName(e)) + " of " + finger + where + ", which is not down";
      }
      if (e.type == InputEvent::Up) fingersDown.erase(it);
    }
  }
  return {};
}

// The "recording" object of a file that --record wrote; returns the problem, or empty.
std::string readRecording(const json& v, RecordingHeader& out) {
  if (!v.is_object()) return "must be an object: {\"build\": ..., \"options\": [...], ...}";
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    if (k != "build" && k != "options" && k != "frames" && k != "frameTimes" && k != "sdkConfig") {
      return "unknown field " + quoted(k);
    }
  }
  if (!v.contains("build") || !v["build"].is_string() || v["build"].get<std::string>().empty()) {
    return "needs \"build\", the build that made it";
  }
  out.build = v["build"].get<std::string>();
  if (v.contains("options")) {
    const json& list = v["options"];
    if (!list.is_array() || list.size() > kMaxRecordedOptions) {
      return "\"options\" must be a list of at most " + std::to_string(kMaxRecordedOptions) +
             " command-line words";
    }
    for (const json& word : list) {
      if (!word.is_string() || word.get<std::string>().size() > kMaxOptionChars) {
        return "\"options\" must hold only command-line words (strings)";
      }
      out.options.push_back(word.get<std::string>());
    }
  }
  // Must be read before "frameTimes", whose length is checked against it.
  if (!v.contains("frames") || !readWhole(v["frames"], 0, InputScript::kMaxFrame, out.frames)) {
    return "needs \"frames\", a whole number from 0 to " + std::to_string(InputScript::kMaxFrame);
  }
  if (v.contains("frameTimes")) {
    const json& list = v["frameTimes"];
    // The lower bound of 1 on the limit lets a recording of zero frames still carry a single time
    // step.
    if (!list.is_array() || list.empty() ||
        list.size() > static_cast<size_t>(std::max<int64_t>(out.frames, 1))) {
      return "\"frameTimes\" must be a list of one time step, or one for each frame";
    }
    for (const json& step : list) {
      // Anything that is not a number becomes -1, so the range check below rejects it with the
      // same message.
      double d = step.is_number() ? step.get<double>() : -1.0;
      if (!std::isfinite(d) || d <= 0.0 || d > kMaxFrameTime) {
        return "\"frameTimes\" must hold seconds above 0 and at most 1";
      }
      out.frameTimes.push_back(d);
    }
  }
  if (v.contains("sdkConfig")) {
    if (!v["sdkConfig"].is_object()) return "\"sdkConfig\" must be an object";
    // Kept as JSON text written out again from the parsed object, so spacing and key order can
    // differ from the file.
    out.sdkConfig = v["sdkConfig"].dump();
  }
  return {};
}

}  // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, std::string& error,
                                              std::string_view name,
                                              const std::vector<std::string>& marks) {
  const std::string prefix = std::string(name) + ": ";
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    // Matches the tag only at the very start of the text; a message without it is shown whole.
    std::string what = e.what();
    // Drop nlohmann's "[json.exception.parse_error.101] " tag; keep line and column.
    if (auto close = what.find("] "); what.rfind("[json.", 0) == 0 && close != std::string::npos) {
      what = what.substr(close + 2);
    }
    error = prefix + "not valid JSON: " + what;
    return std::nullopt;
  }
  if (!doc.is_object()) {
    error = prefix + "must be an object: {\"events\": [...]}";
    return std::nullopt;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "events" && it.key() != "recording") {
      error = prefix + "unknown field " + quoted(it.key()) +
              " (only \"events\" and \"recording\" are allowed)";
      return std::nullopt;
    }
  }
  if (!doc.contains("events") || !doc["events"].is_array()) {
    error = prefix + "needs \"events\", a list of input events";
    return std::nullopt;
  }

  InputScript script;
  if (doc.contains("recording")) {
    RecordingHeader header;
    if (std::string problem = readRecording(doc["recording"], header); !problem.empty()) {
      error = prefix + "\"recording\": " + problem;
      return std::nullopt;
    }
    // Stored only once the whole header has been read, so recording() is set exactly when the file
    // has a valid "recording" object.
    script._recording = std::move(header);
  }
  const json& list = doc["events"];
  for (size_t i = 0; i < list.size(); ++i) {
    // Appends straight into the script. A failing entry may leave some events behind, but the
    // script is dropped with the return below.
    std::string problem = readEntry(list[i], static_cast<int>(i), marks, script._events);
    if (!problem.empty()) {
      error = prefix + "event " + std::to_string(i) + ": " + problem;
      return std::nullopt;
    }
  }
  // Entries may be listed in any order; ties keep the file's order.
  std::stable_sort(script._events.begin(), script._events.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) {
                     // The empty mark sorts before any name, so events counted from the start come
                     // first. lastFrame, the grouping below and the search in eventsAt all depend
                     // on this order.
                     return std::tie(a.after, a.frame) < std::tie(b.after, b.frame);
                   });
  // Each mark starts a timeline of its own; presses and releases must pair up in each.
  for (auto first = script._events.begin(); first != script._events.end();) {
    // Sorting has put the events of one mark side by side, so this finds the end of the group.
    // `first` always matches its own mark, so `last` lies beyond it and the loop advances.
    auto last = std::find_if(first, script._events.end(),
                             [&](const ScriptedEvent& e) { return e.after != first->after; });
    int badEntry = 0;
    // Each group is checked alone: a finger pressed in one timeline and released in another is an
    // error, as the release finds nothing down.
    if (std::string problem = checkSequence({first, last}, badEntry); !problem.empty()) {
      error = prefix + "event " + std::to_string(badEntry) + ": " + problem;
      return std::nullopt;
    }
    first = last;
  }
  return script;
}

std::optional<InputScript> InputScript::load(const std::string& path, std::string& error,
                                             const std::vector<std::string>& marks) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The overloads that take an error_code report through it instead of throwing, so a failure ends
  // in `error` like the other problems.
  if (!fs::is_regular_file(path, ec)) {
    error = path + ": " + (fs::exists(path, ec) ? "not a regular file" : "no such file");
    return std::nullopt;
  }
  uintmax_t size = fs::file_size(path, ec);
  // `ec` has to be looked at too, as file_size returns the largest uintmax_t on failure. The size
  // is checked before reading, so a file over 16 MiB is refused without being loaded.
  if (ec || size > kMaxFileBytes) {
    error = path + ": " +
            (ec ? "cannot read the size: " + ec.message()
                : "too large (" + std::to_string(size) + " bytes; at most " +
                      std::to_string(kMaxFileBytes) + ")");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = path + ": read failed";
    return std::nullopt;
  }
  return parse(text, error, path, marks);
}

int64_t InputScript::lastFrame() const {
  int64_t last = -1;
  for (const ScriptedEvent& e : _events) {
    if (!e.after.empty()) break;  // marked entries sort after the others
    // Frames only grow within the unmarked events, so the last one visited holds the highest.
    last = e.frame;
  }
  return last;
}

std::vector<InputEvent> InputScript::eventsAt(int64_t frame, int screenWidth, int screenHeight,
                                              const std::map<std::string, int64_t>& marks) const {
  std::vector<InputEvent> out;
  // Appends the events of one timeline at frame `at`, counted from that timeline's own start.
  auto play = [&](const std::string& after, int64_t at) {
    // Works only because parse sorted the events by the same pair of mark and frame. Events of one
    // frame come out in their stored order.
    auto [first, last] = std::equal_range(
        _events.begin(), _events.end(), std::tie(after, at), [](const auto& a, const auto& b) {
          // equal_range calls the comparison both ways round, with the event on the left or on the
          // right, so the branch is picked by the type of the left argument.
          if constexpr (std::is_same_v<std::decay_t<decltype(a)>, ScriptedEvent>) {
            return std::tie(a.after, a.frame) < b;
          } else {
            return a < std::tie(b.after, b.frame);
          }
        });
    for (auto it = first; it != last; ++it) {
      InputEvent e;
      e.type = it->type;
      e.finger = it->finger;
      e.key = it->key;
      e.button = it->button;
      e.generated = it->generated;
      // Both systems have their origin at the bottom left, so scaling is enough: 0.5 on a screen
      // 1280 wide gives 640.
      e.position = Vector2(it->viewport.x * static_cast<float>(screenWidth),
                           it->viewport.y * static_cast<float>(screenHeight));
      out.push_back(e);
    }
  };
  play(std::string(), frame);
  for (const auto& [name, markFrame] : marks) {
    // With a mark reached in frame 120, its entries for frame 1 play in frame 121. In frame 120
    // itself the mark plays nothing. Events counted from the start come first, then those of each
    // mark in name order.
    if (frame > markFrame) play(name, frame - markFrame);
  }
  return out;
}

std::vector<InputEvent> ScriptedInputBackend::eventsAt(int64_t frame) const {
  return _script.eventsAt(frame, Screen::width(), Screen::height(), _marks);
}

void ScriptedInputBackend::feed(int64_t frame, InputState& state) const {
  // Only applies events, in order; starting the frame with beginFrame is left to the caller.
  for (const InputEvent& e : eventsAt(frame)) state.apply(e);
}

}  // namespace engine
