// SPDX-License-Identifier: MIT
// One JSON line per observable event, for tests and tools outside the process. Every line
// starts with "frame", "t" (wall-clock seconds since start: the only field that differs
// between two runs of the same seed and script) and "event".
#pragma once

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace engine {

using Json = nlohmann::ordered_json;

// One field of a line: a key and its value, both only looked at during the write (nothing is
// copied, so that a line written during play costs no allocation).
class EventField {
 public:
  enum class Kind { Null, Bool, Integer, Unsigned, Float, Text, Value };

  EventField(std::string_view key, std::nullptr_t) : _key(key) {}
  template <class B>
  requires std::same_as<B, bool> EventField(std::string_view key, B value)
      : _key(key), _kind(Kind::Bool), _bool(value) {}
  template <std::signed_integral T>
  requires(!std::same_as<T, bool>) EventField(std::string_view key, T value)
      : _key(key), _kind(Kind::Integer), _integer(static_cast<std::int64_t>(value)) {}
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>) EventField(std::string_view key, T value)
      : _key(key), _kind(Kind::Unsigned), _unsigned(static_cast<std::uint64_t>(value)) {}
  template <std::floating_point T>
  EventField(std::string_view key, T value)
      : _key(key), _kind(Kind::Float), _float(static_cast<double>(value)) {}
  EventField(std::string_view key, const char* text) : _key(key), _kind(Kind::Text), _text(text) {}
  EventField(std::string_view key, std::string_view text)
      : _key(key), _kind(Kind::Text), _text(text) {}
  EventField(std::string_view key, const std::string& text)
      : _key(key), _kind(Kind::Text), _text(text) {}
  // Any JSON value (objects and arrays too); it must outlive the write.
  EventField(std::string_view key, const Json& value)
      : _key(key), _kind(Kind::Value), _value(&value) {}

  std::string_view key() const { return _key; }
  Kind kind() const { return _kind; }
  bool boolean() const { return _bool; }
  std::int64_t integer() const { return _integer; }
  std::uint64_t unsignedInteger() const { return _unsigned; }
  double number() const { return _float; }
  std::string_view text() const { return _text; }
  const Json& value() const { return *_value; }
  // The value as JSON (allocates for texts and copies).
  Json toJson() const;

 private:
  std::string_view _key;
  Kind _kind = Kind::Null;
  union {
    bool _bool;
    std::int64_t _integer;
    std::uint64_t _unsigned;
    double _float;
    std::string_view _text;
    const Json* _value = nullptr;
  };
};

// A line as its listeners see it, valid during the call only.
class EventLine {
 public:
  // Made by the event log for each line; `json` is where json() makes the line.
  EventLine(std::int64_t frame, double t, std::string_view event, std::string_view text,
            std::span<const EventField> fields, Json& json)
      : _frame(frame), _t(t), _event(event), _text(text), _fields(fields), _json(&json) {}

  std::int64_t frame() const { return _frame; }
  std::string_view event() const { return _event; }
  // The line as written to the file, without its newline.
  std::string_view text() const { return _text; }
  // The field named `key`, or null; "frame", "t" and "event" are not fields.
  const EventField* find(std::string_view key) const;
  // A text field's value; empty when there is no such field or it is not a text.
  std::string_view text(std::string_view key) const;
  // The whole line as JSON, made on the first call (it allocates: for tests and tools).
  const Json& json() const;

 private:
  std::int64_t _frame;
  double _t;
  std::string_view _event;
  std::string_view _text;
  std::span<const EventField> _fields;
  Json* _json;
  mutable bool _jsonMade = false;
};

class EventLog {
 public:
  using Listener = std::function<void(const EventLine&)>;

  // Starts writing to `path` (truncating it); false when it cannot be opened.
  static bool open(const std::string& path);
  static void close();
  static bool isOpen();
  // The first write error since open() ("No space left on device"), empty while every line
  // has been written. The file is closed at the error; the program reports it and fails.
  static const std::string& writeError();
  // The file given to the last open().
  static const std::string& path();
  // The fields follow "frame", "t" and "event" in their order; a key given twice (or one of
  // those three) keeps its first place and takes the last value.
  static void write(std::string_view event, std::initializer_list<EventField> fields = {});
  // `fields` must be an object (or null).
  static void write(std::string_view event, const Json& fields);
  // Listeners see each entry whether or not a file is open (tests use them). One added while
  // a line is being written first sees the next line; one removed then is not called again.
  static int addListener(Listener listener);
  static void removeListener(int id);
};

}  // namespace engine
