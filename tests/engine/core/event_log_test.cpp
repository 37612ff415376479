// SPDX-License-Identifier: MIT
// The event log: the text of a line, and listeners that change the list while a line is
// being written to them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/event_log.hpp"

using engine::EventLine;
using engine::EventLog;
using engine::Json;

namespace {

// Listeners registered through it are removed at the end of the test, whatever happens.
struct Listeners {
  std::vector<int> ids;
  int add(EventLog::Listener fn) { return ids.emplace_back(EventLog::addListener(std::move(fn))); }
  ~Listeners() {
    for (int id : ids) EventLog::removeListener(id);
  }
};

// The text of a line is the JSON document its fields make, dumped compactly as the library
// dumps it: the format readers of the file depend on, whatever way the fields were given.
TEST(EventLog, LineTextIsTheCompactDumpOfItsFields) {
  const Json nested = {{"a", {1, 2.5, "x"}}, {"b", nullptr}};
  struct Case {
    const char* name;
    std::function<void()> write;
  };
  const Case cases[] = {
      {"no fields", [] { EventLog::write("quiet"); }},
      {"scalars",
       [] {
         EventLog::write("scalars", {{"int", -12},
                                     {"unsigned", std::size_t{7}},
                                     {"float", 0.1f},
                                     {"double", 1e-7},
                                     {"whole", 3.0},
                                     {"yes", true},
                                     {"none", nullptr}});
       }},
      {"texts that need escaping",
       [] {
         EventLog::write("texts", {{"quote", "say \"hi\"\\"},
                                   {"control", std::string("a\nb\tc\x01", 6)},
                                   {"unicode", "h\xc3\xa9las \xe2\x82\xac"},
                                   {"broken utf-8",
                                    "a\xff"
                                    "b"},
                                   {"key \"odd\"", std::string_view("v")}});
       }},
      {"a JSON value",
       [&] {
         EventLog::write("nested", {{"value", nested}, {"n", 1}});
       }},
      {"fields given as JSON", [&] { EventLog::write("as_json", nested); }},
      {"a key given twice keeps its first place and its last value",
       [] {
         EventLog::write("twice", {{"a", 1}, {"b", 2}, {"a", "last"}});
       }},
      {"a header key in the fields replaces the header's value",
       [] {
         EventLog::write("header", {{"event", "renamed"}, {"x", 1}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> texts, dumps;
    Listeners listeners;
    listeners.add([&](const EventLine& line) {
      texts.emplace_back(line.text());
      dumps.push_back(line.json().dump(-1, ' ', false, Json::error_handler_t::replace));
    });
    c.write();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], dumps[0]);
    EXPECT_EQ(texts[0].rfind("{\"frame\":", 0), 0u) << texts[0];
  }
}

TEST(EventLog, FieldsAreFoundByKey) {
  std::string event, text, missing;
  const engine::EventField* count = nullptr;
  long long countValue = 0;
  Listeners listeners;
  listeners.add([&](const EventLine& line) {
    event = line.event();
    text = line.text("name");
    missing = std::string(line.text("count")) + std::string(line.text("absent"));
    count = line.find("count");
    if (count) countValue = count->integer();
  });
  EventLog::write("found", {{"name", "Hoop"}, {"count", 3}});
  EXPECT_EQ(event, "found");
  EXPECT_EQ(text, "Hoop");
  EXPECT_EQ(missing, "") << "a number or an absent field has no text";
  EXPECT_NE(count, nullptr);
  EXPECT_EQ(countValue, 3);
}

// A listener that removes another (or itself) or adds one while a line is being written: the
// removed one is not called again, the added one first sees the next line, and nobody is
// called twice or skipped.
TEST(EventLog, ListenersChangedDuringAWriteTakeEffectSafely) {
  std::vector<std::string> calls;
  Listeners listeners;
  int second = 0, added = 0;
  bool changed = false;
  listeners.add([&](const EventLine& line) {
    calls.push_back("first " + std::string(line.event()));
    if (changed) return;
    changed = true;
    EventLog::removeListener(second);
    added = listeners.add(
        [&](const EventLine& l) { calls.push_back("added " + std::string(l.event())); });
  });
  second = listeners.add(
      [&](const EventLine& line) { calls.push_back("second " + std::string(line.event())); });
  int self = 0;
  self = listeners.add([&](const EventLine& line) {
    calls.push_back("self " + std::string(line.event()));
    // Its captures are read after the removal: the callable must still be alive.
    EventLog::removeListener(self);
    calls.push_back("self after removal " + std::string(line.event()));
  });
  EventLog::write("one");
  EventLog::write("two");
  EXPECT_EQ(calls, (std::vector<std::string>{"first one", "self one", "self after removal one",
                                             "first two", "added two"}));
  EXPECT_NE(added, 0);
}

// A listener that writes a line of its own: both lines reach everyone, whole, and the outer
// one's text is still its own after the inner one was made.
TEST(EventLog, AListenerMayWriteALine) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "hr_event_log_nested_test.jsonl";
  ASSERT_TRUE(EventLog::open(path.string()));
  std::vector<std::string> seen;
  Listeners listeners;
  listeners.add([&](const EventLine& line) {
    if (line.event() == "outer") EventLog::write("inner", {{"depth", 1}});
    seen.emplace_back(line.text());
  });
  EventLog::write("outer", {{"name", "a text long enough to need its own storage"}});
  EventLog::close();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].find("\"event\":\"inner\""), std::string::npos) << seen[0];
  EXPECT_NE(seen[1].find("\"event\":\"outer\",\"name\":\"a text long enough"), std::string::npos)
      << seen[1];
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{seen[1], seen[0]}))
      << "the file has each line once, the outer one first";
  std::filesystem::remove(path);
}

}  // namespace
