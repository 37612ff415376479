// SPDX-License-Identifier: MIT
// The engine's log: spdlog to standard error, and every line also to the event log.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

std::string_view logLevelName(LogLevel level);
// The level of a name that logLevelName gives ("warn" is taken for "warning"); empty for
// any other text.
std::optional<LogLevel> logLevelFromName(std::string_view name);

class Log {
 public:
  using Listener = std::function<void(LogLevel, std::string_view)>;

  static void write(LogLevel level, std::string_view message);
  // The same line kept out of the event log: for news whose moment the machine sets, not
  // the game (a device that finished opening on a thread of its own), which would make two
  // runs of one recording write different logs. Printed and heard by listeners as any line.
  static void writeUnrecorded(LogLevel level, std::string_view message);

  template <class... Args>
  static void debug(fmt::format_string<Args...> f, Args&&... args) {
    write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void info(fmt::format_string<Args...> f, Args&&... args) {
    write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void warn(fmt::format_string<Args...> f, Args&&... args) {
    write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void error(fmt::format_string<Args...> f, Args&&... args) {
    write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }

  // Lines below this level are not printed to standard error (they still reach
  // listeners and the event log).
  static void setConsoleLevel(LogLevel level);
  // A listener sees every line; returns an id for removeListener. Tests capture with it.
  static int addListener(Listener listener);
  static void removeListener(int id);

 private:
  static void writeLine(LogLevel level, std::string_view message, bool recorded);
};

}  // namespace engine
