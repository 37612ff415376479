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
  // `fields` must be an object (or null); they follow "frame", "t" and "event".
  static void write(std::string_view event, const Json& fields = Json::object());
  // Listeners see each entry whether or not a file is open (tests use them).
  static int addListener(Listener listener);
  static void removeListener(int id);
};

}  // namespace engine
