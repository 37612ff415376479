// SPDX-License-Identifier: MIT
// One JSON line per observable event, for tests and tools outside the process. Every line
// starts with "frame", "t" (wall-clock seconds since start: the only field that differs
// between two runs of the same seed and script) and "event".
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::ordered_json;

class EventLog {
 public:
  using Listener = std::function<void(const Json&)>;

  // Starts writing to `path` (truncating it); false when it cannot be opened.
  static bool open(const std::string& path);
  static void close();
  static bool isOpen();
  // The first write error since open() ("No space left on device"), empty while every line
  // has been written. The file is closed at the error; the program reports it and fails.
  static const std::string& writeError();
  // The file given to the last open().
  static const std::string& path();
  // `fields` must be an object (or null); they follow "frame", "t" and "event".
  static void write(std::string_view event, const Json& fields = Json::object());
  // Listeners see each entry whether or not a file is open (tests use them).
  static int addListener(Listener listener);
  static void removeListener(int id);
};

}  // namespace engine
