// SPDX-License-Identifier: MIT
// Captures the event log's lines of one kind for a test's lifetime.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/event_log.hpp"

namespace engine::test {

// The event log's lines of one kind, with "frame", "t" and "event" taken off so that a
// test compares only the fields the kind defines.
class EventCapture {
 public:
  explicit EventCapture(std::string kind) : _kind(std::move(kind)) {
    _id = EventLog::addListener([this](const EventLine& entry) {
      const Json& line = entry.json();
      if (line.value("event", "") != _kind) return;
      Json fields = line;
      fields.erase("frame");
      fields.erase("t");
      fields.erase("event");
      _lines.push_back(std::move(fields));
    });
  }
  ~EventCapture() { EventLog::removeListener(_id); }
  EventCapture(const EventCapture&) = delete;
  EventCapture& operator=(const EventCapture&) = delete;

  const std::vector<Json>& lines() const { return _lines; }
  // One string field of every line, in order ("message" of the "error" lines).
  std::vector<std::string> values(const std::string& field) const {
    std::vector<std::string> out;
    for (const Json& line : _lines) out.push_back(line.value(field, ""));
    return out;
  }
  void clear() { _lines.clear(); }

 private:
  std::string _kind;
  int _id;
  std::vector<Json> _lines;
};

}  // namespace engine::test
