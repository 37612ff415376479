// SPDX-License-Identifier: MIT
#include "engine/core/event_log.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/json_text.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {

// What one line is made in, kept from line to line so that writing costs no allocation once
// warm. A listener may write a line of its own while it is called: each depth of such
// nesting has its own.
struct LineWriter {
  // Written by appendJson and its kin: the JSON library's bytes, no allocation once warm.
  std::string text;
  // The fields of a line written as JSON.
  std::vector<EventField> fields;
  Json json;
};

// On the heap so that a listener being called stays where it is while another is added.
struct ListenerSlot {
  int id;
  EventLog::Listener fn;
  bool removed = false;
};

struct EventLogState {
  std::FILE* file = nullptr;
  std::string path;
  std::string writeError;
  std::vector<std::unique_ptr<ListenerSlot>> listeners;
  int nextId = 1;
  // Lines being written (nested when a listener writes); removals wait until it is 0.
  int depth = 0;
  bool removedWhileWriting = false;
  std::deque<LineWriter> writers;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  ~EventLogState() {
    if (file) std::fclose(file);
  }
};

EventLogState& state() {
  static EventLogState s;
  return s;
}

void dumpText(LineWriter& w, std::string_view text) { appendJsonString(w.text, text); }

void dumpField(LineWriter& w, const EventField& f) {
  switch (f.kind()) {
    case EventField::Kind::Null:
      w.text += "null";
      return;
    case EventField::Kind::Bool:
      w.text += f.boolean() ? "true" : "false";
      return;
    case EventField::Kind::Integer:
      appendJsonNumber(w.text, f.integer());
      return;
    case EventField::Kind::Unsigned:
      appendJsonNumber(w.text, f.unsignedInteger());
      return;
    case EventField::Kind::Float:
      appendJsonNumber(w.text, f.number());
      return;
    case EventField::Kind::Text:
      dumpText(w, f.text());
      return;
    case EventField::Kind::Value:
      appendJson(w.text, f.value());
      return;
  }
}

// The last field named `key` (the value a key given twice ends with), or null.
const EventField* lastField(std::span<const EventField> fields, std::string_view key) {
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
    if (it->key() == key) return &*it;
  }
  return nullptr;
}

bool isHeaderKey(std::string_view key) { return key == "frame" || key == "t" || key == "event"; }

void format(LineWriter& w, std::int64_t frame, double t, std::string_view event,
            std::span<const EventField> fields) {
  w.text.clear();
  w.text += "{\"frame\":";
  if (const EventField* f = lastField(fields, "frame")) {
    dumpField(w, *f);
  } else {
    appendJsonNumber(w.text, frame);
  }
  w.text += ",\"t\":";
  if (const EventField* f = lastField(fields, "t")) {
    dumpField(w, *f);
  } else {
    appendJsonNumber(w.text, t);
  }
  w.text += ",\"event\":";
  if (const EventField* f = lastField(fields, "event")) {
    dumpField(w, *f);
  } else {
    dumpText(w, event);
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string_view key = fields[i].key();
    if (isHeaderKey(key)) continue;
    // A key given again keeps its first place.
    if (std::any_of(fields.begin(), fields.begin() + i, [&](auto& f) { return f.key() == key; })) {
      continue;
    }
    w.text += ',';
    dumpText(w, key);
    w.text += ':';
    dumpField(w, *lastField(fields, key));
  }
  w.text += '}';
}

void writeLine(std::string_view event, std::span<const EventField> fields, LineWriter& w) {
  EventLogState& s = state();
  double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
  const std::int64_t frame = Time::frameCount();
  t = std::round(t * 1e6) / 1e6;
  format(w, frame, t, event, fields);
  const EventLine line(frame, t, event, w.text, fields, w.json);
  if (s.file) {
    // A crashed or killed run should still leave every line written so far.
    bool written = std::fwrite(w.text.data(), 1, w.text.size(), s.file) == w.text.size() &&
                   std::fputc('\n', s.file) != EOF && std::fflush(s.file) == 0;
    if (!written) {
      // A log with holes would mislead whoever reads it: stop writing it at the first error.
      s.writeError = std::strerror(errno);
      std::fclose(s.file);
      s.file = nullptr;
    }
  }
  // By index and up to the count at the start, with no copy of the list: a listener added
  // meanwhile first sees the next line, and one removed meanwhile is only marked (its callable
  // may be the one running) until the outermost write is over.
  const std::size_t count = s.listeners.size();
  for (std::size_t i = 0; i < count; ++i) {
    ListenerSlot& slot = *s.listeners[i];
    if (!slot.removed) slot.fn(line);
  }
}

}  // namespace

Json EventField::toJson() const {
  switch (_kind) {
    case Kind::Null:
      return nullptr;
    case Kind::Bool:
      return _bool;
    case Kind::Integer:
      return _integer;
    case Kind::Unsigned:
      return _unsigned;
    case Kind::Float:
      return _float;
    case Kind::Text:
      return std::string(_text);
    case Kind::Value:
      return *_value;
  }
  return nullptr;
}

const EventField* EventLine::find(std::string_view key) const {
  if (isHeaderKey(key)) return nullptr;
  return lastField(_fields, key);
}

std::string_view EventLine::text(std::string_view key) const {
  const EventField* f = find(key);
  if (!f) return {};
  if (f->kind() == EventField::Kind::Text) return f->text();
  if (f->kind() == EventField::Kind::Value && f->value().is_string()) {
    return f->value().get_ref<const std::string&>();
  }
  return {};
}

const Json& EventLine::json() const {
  if (!_jsonMade) {
    Json& j = *_json;
    j = Json::object();
    j["frame"] = _frame;
    j["t"] = _t;
    j["event"] = _event;
    for (const EventField& f : _fields) j[std::string(f.key())] = f.toJson();
    _jsonMade = true;
  }
  return *_json;
}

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

namespace {

// Runs `body` with the writer of this nesting depth; the outermost write drops the slots of
// listeners removed during it.
template <class Body>
void withWriter(Body&& body) {
  EventLogState& s = state();
  if (s.writers.size() <= static_cast<std::size_t>(s.depth)) s.writers.emplace_back();
  LineWriter& w = s.writers[static_cast<std::size_t>(s.depth)];
  ++s.depth;
  body(w);
  --s.depth;
  if (s.depth == 0 && s.removedWhileWriting) {
    std::erase_if(s.listeners, [](const auto& l) { return l->removed; });
    s.removedWhileWriting = false;
  }
}

}  // namespace

void EventLog::write(std::string_view event, std::initializer_list<EventField> fields) {
  EventLogState& s = state();
  if (!s.file && s.listeners.empty()) return;
  withWriter([&](LineWriter& w) { writeLine(event, std::span(fields.begin(), fields.size()), w); });
}

void EventLog::write(std::string_view event, const Json& fields) {
  EventLogState& s = state();
  if (!s.file && s.listeners.empty()) return;
  withWriter([&](LineWriter& w) {
    w.fields.clear();
    if (fields.is_object()) {
      for (auto it = fields.begin(); it != fields.end(); ++it) {
        w.fields.emplace_back(it.key(), it.value());
      }
    }
    writeLine(event, w.fields, w);
  });
}

int EventLog::addListener(Listener listener) {
  EventLogState& s = state();
  int id = s.nextId++;
  s.listeners.push_back(std::make_unique<ListenerSlot>(ListenerSlot{id, std::move(listener)}));
  return id;
}

void EventLog::removeListener(int id) {
  EventLogState& s = state();
  auto it = std::find_if(s.listeners.begin(), s.listeners.end(),
                         [&](const auto& l) { return l->id == id && !l->removed; });
  if (it == s.listeners.end()) return;
  if (s.depth > 0) {
    (*it)->removed = true;
    s.removedWhileWriting = true;
  } else {
    s.listeners.erase(it);
  }
}

}  // namespace engine
