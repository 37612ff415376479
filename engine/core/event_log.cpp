// SPDX-License-Identifier: MIT
#include "engine/core/event_log.hpp"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/core/time.hpp"

namespace engine {

namespace {

struct EventLogState {
  std::FILE* file = nullptr;
  std::string path;
  std::string writeError;
  std::map<int, EventLog::Listener> listeners;
  int nextId = 1;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  ~EventLogState() {
    if (file) std::fclose(file);
  }
};

EventLogState& state() {
  static EventLogState s;
  return s;
}

}  // namespace

bool EventLog::open(const std::string& path) {
  close();
  EventLogState& s = state();
  s.writeError.clear();
  s.path = path;
  s.file = std::fopen(path.c_str(), "w");
  return s.file != nullptr;
}

void EventLog::close() {
  EventLogState& s = state();
  if (s.file && std::fclose(s.file) != 0 && s.writeError.empty()) {
    s.writeError = std::strerror(errno);
  }
  s.file = nullptr;
}

const std::string& EventLog::writeError() { return state().writeError; }

const std::string& EventLog::path() { return state().path; }

bool EventLog::isOpen() { return state().file != nullptr; }

void EventLog::write(std::string_view event, const Json& fields) {
  EventLogState& s = state();
  if (!s.file && s.listeners.empty()) return;
  double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
  Json line;
  line["frame"] = Time::frameCount();
  line["t"] = std::round(t * 1e6) / 1e6;
  line["event"] = event;
  if (fields.is_object()) {
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  }
  if (s.file) {
    std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '\n';
    // A crashed or killed run should still leave every line written so far.
    bool written =
        std::fwrite(text.data(), 1, text.size(), s.file) == text.size() && std::fflush(s.file) == 0;
    if (!written) {
      // A log with holes would mislead whoever reads it: stop writing it at the first error.
      s.writeError = std::strerror(errno);
      std::fclose(s.file);
      s.file = nullptr;
    }
  }
  auto listeners = s.listeners;
  for (auto& [id, fn] : listeners) fn(line);
}

int EventLog::addListener(Listener listener) {
  int id = state().nextId++;
  state().listeners.emplace(id, std::move(listener));
  return id;
}

void EventLog::removeListener(int id) { state().listeners.erase(id); }

}  // namespace engine
