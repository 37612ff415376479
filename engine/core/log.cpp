// SPDX-License-Identifier: MIT
#include "engine/core/log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>

#include "engine/core/event_log.hpp"

namespace engine {

namespace {

struct LogState {
  std::shared_ptr<spdlog::logger> console;
  LogLevel consoleLevel = LogLevel::Info;
  std::map<int, Log::Listener> listeners;
  int nextId = 1;
  bool writing = false;

  LogState() {
    console = spdlog::stderr_color_mt("hooprunner");
    console->set_pattern("[%l] %v");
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

std::optional<LogLevel> logLevelFromName(std::string_view name) {
  for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
    if (name == logLevelName(level)) return level;
  }
  if (name == "warn") return LogLevel::Warning;
  return std::nullopt;
}

void Log::write(LogLevel level, std::string_view message) {
  LogState& s = state();
  if (level >= s.consoleLevel) s.console->log(toSpd(level), "{}", message);
  // A listener that logs must not recurse for ever.
  if (s.writing) return;
  s.writing = true;
  EventLog::write("log", {{"level", logLevelName(level)}, {"message", message}});
  auto listeners = s.listeners;
  for (auto& [id, fn] : listeners) fn(level, message);
  s.writing = false;
}

void Log::setConsoleLevel(LogLevel level) { state().consoleLevel = level; }

int Log::addListener(Listener listener) {
  LogState& s = state();
  int id = s.nextId++;
  s.listeners.emplace(id, std::move(listener));
  return id;
}

void Log::removeListener(int id) { state().listeners.erase(id); }

}  // namespace engine
