// SPDX-License-Identifier: MIT
#include "engine/core/log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/event_log.hpp"

namespace engine {

namespace {

// On the heap so that a listener being called stays where it is while another is added.
struct ListenerSlot {
  int id;
  Log::Listener fn;
  // Set instead of erasing while a line is going out; the slot is then skipped, and swept once the
  // loop has ended.
  bool removed = false;
};

struct LogState {
  std::shared_ptr<spdlog::logger> console;
  LogLevel consoleLevel = LogLevel::Info;
  std::vector<std::unique_ptr<ListenerSlot>> listeners;
  // Counts up and is not reused, so an old id cannot remove a later listener. 0 is not handed out.
  int nextId = 1;
  bool writing = false;
  bool removedWhileWriting = false;

  LogState() {
    // spdlog registers the logger under this name and throws if the name is taken, so this must
    // run once; the static in state() sees to that.
    console = spdlog::stderr_color_mt("hooprunner");
    console->set_pattern("[%l] %v");
    // Lets everything through spdlog's own filter, which leaves consoleLevel as the one threshold
    // for printing.
    console->set_level(spdlog::level::trace);
  }
};

LogState& state() {
  static LogState s;
  return s;
}

spdlog::level::level_enum toSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return spdlog::level::debug;
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  // Reached only by a value outside the enum, such as one cast from an integer.
  return spdlog::level::info;
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

// The match is exact and case-sensitive: "warning" gives Warning, "Warning" gives nothing.
std::optional<LogLevel> logLevelFromName(std::string_view name) {
  for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
    if (name == logLevelName(level)) return level;
  }
  if (name == "warn") return LogLevel::Warning;
  return std::nullopt;
}

void Log::write(LogLevel level, std::string_view message) { writeLine(level, message, true); }

void Log::writeUnrecorded(LogLevel level, std::string_view message) {
  writeLine(level, message, false);
}

void Log::writeLine(LogLevel level, std::string_view message, bool recorded) {
  LogState& s = state();
  // Relies on the enum running from least to most severe: with consoleLevel at Warning, an Info
  // line is not printed but still goes on below. The message is passed as an argument, so braces
  // in it are not read as a format.
  if (level >= s.consoleLevel) s.console->log(toSpd(level), "{}", message);
  // A listener that logs must not recurse for ever.
  if (s.writing) return;
  // Set before the event log as well as the listeners, so a line logged from inside either is
  // printed at most.
  s.writing = true;
  if (recorded) EventLog::write("log", {{"level", logLevelName(level)}, {"message", message}});
  // In place, up to the count at the start: one added meanwhile first hears the next line,
  // and one removed meanwhile is only marked (its callable may be the one running).
  const size_t count = s.listeners.size();
  for (size_t i = 0; i < count; ++i) {
    ListenerSlot& slot = *s.listeners[i];
    if (!slot.removed) slot.fn(level, message);
  }
  s.writing = false;
  if (s.removedWhileWriting) {
    // Safe for the indices only here, after the loop; erasing moves the later slots down.
    std::erase_if(s.listeners, [](const auto& l) { return l->removed; });
    s.removedWhileWriting = false;
  }
}

void Log::setConsoleLevel(LogLevel level) { state().consoleLevel = level; }

int Log::addListener(Listener listener) {
  LogState& s = state();
  int id = s.nextId++;
  s.listeners.push_back(std::make_unique<ListenerSlot>(ListenerSlot{id, std::move(listener)}));
  return id;
}

void Log::removeListener(int id) {
  LogState& s = state();
  // Marked slots are passed over, so removing the same id twice, or an unknown one, does nothing.
  auto it = std::find_if(s.listeners.begin(), s.listeners.end(),
                         [&](const auto& l) { return l->id == id && !l->removed; });
  if (it == s.listeners.end()) return;
  if (s.writing) {
    (*it)->removed = true;
    s.removedWhileWriting = true;
  } else {
    s.listeners.erase(it);
  }
}

}  // namespace engine
