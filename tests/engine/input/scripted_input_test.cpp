// SPDX-License-Identifier: MIT
// The input script: what it accepts, what it refuses (and how it says so), and how its
// entries unfold frame by frame.
#include "engine/input/scripted_input.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/screen.hpp"

namespace engine {
namespace {

// Feeds JSON text to InputScript::parse, or a file to load, and checks the exact error string or
// the events that come out. Playback tests go on from there: a parsed script moves into
// ScriptedInputBackend, which feeds an InputState frame by frame, and the test reads touches and
// keys back from that state. Those tests set the static Screen size that viewport fractions are
// scaled by, and put 540 by 960 back at the end. parseOk is the shared entry for scripts expected
// to be accepted.
InputScript parseOk(const std::string& text) {
  std::string error;
  auto script = InputScript::parse(text, error, "input.json");
  EXPECT_TRUE(script.has_value()) << error;
  // An ASSERT cannot be used in a function that returns a value, so a refused script is recorded
  // as a failure and an empty script goes back. Callers that index into the events therefore check
  // the size first.
  return script ? *script : InputScript{};
}

// The messages are part of the contract: they are compared whole, so changing a word in the parser
// means changing the row here. They go from the outside in: file name, zero-based event index,
// field, problem. With several bad events the first is named: in the row where events 1 and 2 are
// both wrong, only event 1 is reported.
TEST(InputScript, RefusesBadScriptsWithThePlaceAndTheProblem) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Some rows sit on a rule that is easy to miss. A frame of 99999999999999999999 does not fit in
  // 64 bits, yet gets the ordinary range message. A "key" entry holds its key for one frame, so R
  // pressed at frame 7 is still down when a second entry presses "r" at 7, and the lower-case name
  // is reported as "R". Pairing mistakes name the earlier event that still holds the finger or
  // key. A recording of 2 frames takes 1 or 2 frame times, so 3 are refused.
  const Case cases[] = {
      {R"([])", R"(input.json: must be an object: {"events": [...]})"},
      {R"({})", R"(input.json: needs "events", a list of input events)"},
      {R"({"events": {}})", R"(input.json: needs "events", a list of input events)"},
      {R"({"events": [], "speed": 2})",
       R"(input.json: unknown field "speed" (only "events" and "recording" are allowed))"},
      {R"({"events": [3]})",
       R"(input.json: event 0: must be an object such as {"frame": 30, "tap": [0.5, 0.5]})"},
      {R"({"events": [{"tap": [0.5, 0.5]}]})", R"(input.json: event 0: needs "frame")"},
      {R"({"events": [{"frame": 1}]})",
       R"(input.json: event 0: needs one of "tap", "down", "move", "up", "key", "drag", "keyDown", "keyUp", "cancel", "buttonDown", "buttonUp")"},
      {R"({"events": [{"frame": -1, "tap": [0.5, 0.5]}]})",
       R"(input.json: event 0: "frame" must be a whole number from 0 to 100000000)"},
      {R"({"events": [{"frame": 2.5, "tap": [0.5, 0.5]}]})",
       R"(input.json: event 0: "frame" must be a whole number from 0 to 100000000)"},
      {R"({"events": [{"frame": "30", "tap": [0.5, 0.5]}]})",
       R"(input.json: event 0: "frame" must be a whole number from 0 to 100000000)"},
      {R"({"events": [{"frame": 99999999999999999999, "tap": [0.5, 0.5]}]})",
       R"(input.json: event 0: "frame" must be a whole number from 0 to 100000000)"},
      {R"({"events": [{"frame": 1, "tap": [0.5, 0.5]}, {"frame": 2}, {"frame": 3, "tap": [0.5]}, {"frame": 4, "tap": [0.2, 0.4]}]})",
       R"(input.json: event 1: needs one of "tap", "down", "move", "up", "key", "drag", "keyDown", "keyUp", "cancel", "buttonDown", "buttonUp")"},
      {R"({"events": [{"frame": 1, "tap": [0.5, 0.5]}, {"frame": 2, "tap": [0.5, 0.5]}, {"frame": 3, "tap": [0.5, 0.5]}, {"frame": 30, "tap": [0.5]}]})",
       R"(input.json: event 3: "tap" needs two numbers in [0, 1])"},
      {R"({"events": [{"frame": 1, "tap": [0.5, 1.5]}]})",
       R"(input.json: event 0: "tap" needs two numbers in [0, 1])"},
      {R"({"events": [{"frame": 1, "tap": [0.5, "0.5"]}]})",
       R"(input.json: event 0: "tap" needs two numbers in [0, 1])"},
      {R"({"events": [{"frame": 1, "tap": [0.5, 0.5, 0]}]})",
       R"(input.json: event 0: "tap" needs two numbers in [0, 1])"},
      {R"({"events": [{"frame": 1, "down": true}]})",
       R"(input.json: event 0: "down" needs two numbers in [0, 1])"},
      {R"({"events": [{"frame": 1, "tap": [0.5, 0.5], "up": [0.5, 0.5]}]})",
       R"(input.json: event 0: has both "tap" and "up": give one action per event)"},
      {R"({"events": [{"frame": 1, "tap": [0.5, 0.5], "fingr": 1}]})",
       R"(input.json: event 0: unknown field "fingr")"},
      {R"({"events": [{"frame": 1, "tap": [0.5, 0.5], "finger": -1}]})",
       R"(input.json: event 0: "finger" must be a whole number from 0 to 255)"},
      {R"({"events": [{"frame": 1, "tap": [0.5, 0.5], "finger": 1.5}]})",
       R"(input.json: event 0: "finger" must be a whole number from 0 to 255)"},
      {R"({"events": [{"frame": 1, "key": "F13"}]})",
       R"(input.json: event 0: "key": unknown key "F13" (known: A-Z, 0-9, Space, Return, Escape, Backspace, Tab, Left, Right, Up, Down))"},
      {R"({"events": [{"frame": 1, "key": 5}]})",
       R"(input.json: event 0: "key" must be a key name such as "R")"},
      {R"({"events": [{"frame": 1, "key": "R", "finger": 1}]})",
       R"(input.json: event 0: "finger" does not apply to "key")"},
      {R"({"events": [{"frame": 1, "drag": [0.5, 0.5]}]})",
       R"(input.json: event 0: "drag" must be an object: {"from": [x, y], "to": [x, y], "frames": n})"},
      {R"({"events": [{"frame": 1, "drag": {"from": [0, 0], "to": [1, 1]}}]})",
       R"(input.json: event 0: "drag" needs "from", "to" and "frames")"},
      {R"({"events": [{"frame": 1, "drag": {"from": [0, 0], "to": [1, 1], "frames": 3, "ease": 1}}]})",
       R"(input.json: event 0: "drag": unknown field "ease")"},
      {R"({"events": [{"frame": 1, "drag": {"from": [0, 2], "to": [1, 1], "frames": 3}}]})",
       R"(input.json: event 0: "drag": "from" needs two numbers in [0, 1])"},
      {R"({"events": [{"frame": 1, "drag": {"from": [0, 0], "to": null, "frames": 3}}]})",
       R"(input.json: event 0: "drag": "to" needs two numbers in [0, 1])"},
      {R"({"events": [{"frame": 1, "drag": {"from": [0, 0], "to": [1, 1], "frames": 0}}]})",
       R"(input.json: event 0: "drag": "frames" must be a whole number from 1 to 36000)"},
      {R"({"events": [{"frame": 1, "up": [0.5, 0.5]}]})",
       R"(input.json: event 0: a release of finger 0 at frame 1, which is not down)"},
      {R"({"events": [{"frame": 5, "move": [0.5, 0.5], "finger": 2}]})",
       R"(input.json: event 0: a move of finger 2 at frame 5, which is not down)"},
      {R"({"events": [{"frame": 1, "down": [0.5, 0.5]}, {"frame": 3, "tap": [0.5, 0.5]}]})",
       R"(input.json: event 1: a press of finger 0 at frame 3, which is still down from event 0)"},
      {R"({"events": [{"frame": 7, "key": "R"}, {"frame": 7, "key": "r"}]})",
       R"(input.json: event 1: key "R" pressed at frame 7 while still down from event 0)"},
      {R"({"events": [{"frame": 1, "keyDown": "R"}, {"frame": 4, "keyDown": "R"}]})",
       R"(input.json: event 1: key "R" pressed at frame 4 while still down from event 0)"},
      {R"({"events": [{"frame": 1, "keyUp": "R", "finger": 1}]})",
       R"(input.json: event 0: "finger" does not apply to "keyUp")"},
      {R"({"events": [{"frame": 1, "cancel": false}]})",
       R"(input.json: event 0: "cancel" must be true)"},
      {R"({"events": [{"frame": 1, "tap": [0.5, 0.5], "bot": 1}]})",
       R"(input.json: event 0: "bot" must be true or false)"},
      {R"({"events": [{"frame": 1, "buttonDown": 0}]})",
       R"(input.json: event 0: "buttonDown" must be mouse button 1 or 2)"},
      {R"({"events": [{"frame": 1, "buttonUp": 2, "finger": 1}]})",
       R"(input.json: event 0: "finger" does not apply to "buttonUp")"},
      // A cancel lifts every finger: a release after it has nothing to release.
      {R"({"events": [{"frame": 1, "down": [0.5, 0.5]}, {"frame": 2, "cancel": true}, {"frame": 3, "up": [0.5, 0.5]}]})",
       R"(input.json: event 2: a release of finger 0 at frame 3, which is not down)"},
      {R"({"recording": [], "events": []})",
       R"(input.json: "recording": must be an object: {"build": ..., "options": [...], ...})"},
      {R"({"recording": {"frames": 3}, "events": []})",
       R"(input.json: "recording": needs "build", the build that made it)"},
      {R"({"recording": {"build": "b", "frames": 3, "seed": 2}, "events": []})",
       R"(input.json: "recording": unknown field "seed")"},
      {R"({"recording": {"build": "b"}, "events": []})",
       R"(input.json: "recording": needs "frames", a whole number from 0 to 100000000)"},
      {R"({"recording": {"build": "b", "frames": 3, "options": ["--seed", 7]}, "events": []})",
       R"(input.json: "recording": "options" must hold only command-line words (strings))"},
      {R"({"recording": {"build": "b", "frames": 2, "frameTimes": [0.1, 0.1, 0.1]}, "events": []})",
       R"(input.json: "recording": "frameTimes" must be a list of one time step, or one for each frame)"},
      {R"({"recording": {"build": "b", "frames": 2, "frameTimes": [0.1, -0.1]}, "events": []})",
       R"(input.json: "recording": "frameTimes" must hold seconds above 0 and at most 1)"},
      {R"({"recording": {"build": "b", "frames": 2, "frameTimes": [1e9]}, "events": []})",
       R"(input.json: "recording": "frameTimes" must hold seconds above 0 and at most 1)"},
      {R"({"recording": {"build": "b", "frames": 2, "sdkConfig": "x.json"}, "events": []})",
       R"(input.json: "recording": "sdkConfig" must be an object)"},
      {R"({"events": [{"frame": 1, "tap": [0.5, 0.5]},])",
       "input.json: not valid JSON: parse error at line 1, column 45: syntax error while "
       "parsing value - unexpected ']'; expected '[', '{', or a literal"},
      {"",
       "input.json: not valid JSON: parse error at line 1, column 1: syntax error while "
       "parsing value - unexpected end of input; expected '[', '{', or a literal"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so a message left by the row before cannot satisfy the comparison.
    std::string error;
    auto script = InputScript::parse(c.text, error, "input.json");
    // The rows share these two checks, so the script text is printed to tell which row failed.
    EXPECT_FALSE(script.has_value()) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

// No verdict is demanded for these texts: parse may accept or refuse them, but it has to return,
// and a refusal must still carry the file name.
TEST(InputScript, SurvivesHostileText) {
  // In order: nesting 100000 deep, which is hard on a recursive parser; bytes that are not valid
  // UTF-8; a NUL inside the list; a number too large for a double; NaN, which JSON does not have;
  // and a drag that starts on the last allowed frame. The NUL text needs its explicit length of
  // 15, because the plain constructor would stop at the NUL after 12 characters. The drag, if
  // accepted, runs past the frame limit: its release would fall on 100000000 + 36000 + 1.
  const std::string texts[] = {
      std::string(100000, '['),
      std::string("{\"events\": [{\"frame\": 1, \"key\": \"\xff\xfe\"}]}"),
      std::string("{\"events\": [\0]}", 15),
      "{\"events\": [{\"frame\": 1e400, \"tap\": [0.5, 0.5]}]}",
      "{\"events\": [{\"frame\": 1, \"tap\": [NaN, 0.5]}]}",
      "{\"events\": [{\"frame\": 100000000, \"drag\": {\"from\": [0,0], \"to\": [1,1], "
      "\"frames\": 36000}}]}",
  };
  for (const std::string& text : texts) {
    std::string error;
    auto script = InputScript::parse(text, error, "input.json");
    if (!script) {
      // rfind with start position 0 can match only at the beginning, which makes this a
      // starts-with test.
      EXPECT_EQ(error.rfind("input.json: ", 0), 0u) << error;
    }
  }
}

// Pins how entries unfold. A tap or key at frame N is pressed at N and released at N + 1. A drag
// over n frames presses at N, moves on the n frames after it and releases at N + n + 1. Here the
// drag at 260 with 4 frames covers x from 0.5 to 0.3 in steps of 0.05: moves at 261 to 264 reach
// 0.45, 0.4, 0.35 and 0.3, and the release comes at 265.
TEST(InputScript, ExpandsTheDocumentedExampleFrameByFrame) {
  InputScript script = parseOk(R"({ "events": [
    { "frame": 30,  "tap":  [0.5, 0.4] },
    { "frame": 90,  "down": [0.5, 0.3], "finger": 0 },
    { "frame": 91,  "move": [0.56, 0.3] },
    { "frame": 150, "up":   [0.56, 0.3] },
    { "frame": 200, "key":  "R" },
    { "frame": 260, "drag": { "from": [0.5, 0.3], "to": [0.3, 0.3], "frames": 4 } }
  ] })");
  struct Expected {
    int64_t frame;
    InputEvent::Type type;
    float x, y;
    // Index of the script entry the event came from. One entry can yield several events, so the
    // drag's six all carry 5.
    int entry;
  };
  const Expected expected[] = {
      {30, InputEvent::Down, 0.5f, 0.4f, 0},   {31, InputEvent::Up, 0.5f, 0.4f, 0},
      {90, InputEvent::Down, 0.5f, 0.3f, 1},   {91, InputEvent::Move, 0.56f, 0.3f, 2},
      {150, InputEvent::Up, 0.56f, 0.3f, 3},   {200, InputEvent::KeyDown, 0, 0, 4},
      {201, InputEvent::KeyUp, 0, 0, 4},       {260, InputEvent::Down, 0.5f, 0.3f, 5},
      {261, InputEvent::Move, 0.45f, 0.3f, 5}, {262, InputEvent::Move, 0.4f, 0.3f, 5},
      {263, InputEvent::Move, 0.35f, 0.3f, 5}, {264, InputEvent::Move, 0.3f, 0.3f, 5},
      {265, InputEvent::Up, 0.3f, 0.3f, 5},
  };
  const auto& events = script.events();
  // Stops the test on a wrong count, since the loop below indexes expected by the position in
  // events.
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].frame, expected[i].frame);
    EXPECT_EQ(events[i].type, expected[i].type);
    // A tolerance is needed because the positions along a drag are computed, not copied from the
    // text.
    EXPECT_NEAR(events[i].viewport.x, expected[i].x, 1e-6);
    EXPECT_NEAR(events[i].viewport.y, expected[i].y, 1e-6);
    EXPECT_EQ(events[i].entry, expected[i].entry);
    // Entries that leave out "finger" mean finger 0, and key events carry 0 as well.
    EXPECT_EQ(events[i].finger, 0);
  }
  // Two tap events and the down, move and up come first, so index 5 is the press of R at frame
  // 200.
  EXPECT_EQ(events[5].key, KeyCode::R);
  // The last frame counts the release that a drag adds, not the 260 written in the file.
  EXPECT_EQ(script.lastFrame(), 265);
}

// Events are ordered by frame, and within a frame by the place of their entry in the file. Frame
// 11 shows it: it holds the release of entry 0 (finger 2), the up of entry 2 (finger 1) and the
// release of entry 3 (finger 3), in that order, although two of them are generated and one is
// written out.
TEST(InputScript, SameFrameKeepsFileOrderAndEntriesMayBeUnsorted) {
  InputScript script = parseOk(R"({"events": [
    {"frame": 10, "tap": [0.1, 0.1], "finger": 2},
    {"frame": 5, "down": [0.2, 0.2], "finger": 1},
    {"frame": 11, "up": [0.2, 0.2], "finger": 1},
    {"frame": 10, "tap": [0.3, 0.3], "finger": 3}
  ]})");
  std::vector<std::pair<int64_t, int>> order;
  for (const auto& e : script.events()) order.emplace_back(e.frame, e.finger);
  const std::vector<std::pair<int64_t, int>> expected = {{5, 1},  {10, 2}, {10, 3},
                                                         {11, 2}, {11, 1}, {11, 3}};
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(parseOk(R"({"events": []})").events().empty());
  // -1 lies below any valid frame, as 0 is itself allowed, so an empty script cannot be mistaken
  // for one that ends on frame 0.
  EXPECT_EQ(parseOk(R"({"events": []})").lastFrame(), -1);
}

// Script coordinates are fractions of the screen with y already pointing up, so they are scaled
// but not flipped: 0.25 of 540 is 135 and 0.75 of 960 is 720.
TEST(InputScript, ViewportBecomesPixelsOfTheScreen) {
  InputScript script = parseOk(R"({"events": [{"frame": 3, "down": [0.25, 0.75]},
                                              {"frame": 3, "down": [1, 0], "finger": 4}]})");
  auto portrait = script.eventsAt(3, 540, 960);
  ASSERT_EQ(portrait.size(), 2u);
  EXPECT_EQ(portrait[0].position, Vector2(135, 720));
  EXPECT_EQ(portrait[1].position, Vector2(540, 0));
  EXPECT_EQ(portrait[1].finger, 4);
  // The size is given when events are asked for, not when the script is parsed, so one script
  // serves both orientations: the same point is now 0.25 of 1280 and 0.75 of 720.
  auto landscape = script.eventsAt(3, 1280, 720);
  EXPECT_EQ(landscape[0].position, Vector2(320, 540));
  // Only the exact frame matches. Events of an earlier frame are not handed out late, nor those of
  // a later one early.
  EXPECT_TRUE(script.eventsAt(2, 540, 960).empty());
  EXPECT_TRUE(script.eventsAt(4, 540, 960).empty());
}

// The tap takes frames 1 and 2, and the drag presses at 2, moves at 3 and 4 and releases at 5.
// Frame 2 therefore has one finger ending while the other begins, and the two must not disturb
// each other.
TEST(ScriptedInputBackend, TapAndDragPlayFrameByFrame) {
  // feed takes no size, so the expected pixels depend on this call: the middle of the drag is
  // (100,50) only on a 200 by 100 screen.
  Screen::setSize(200, 100);
  ScriptedInputBackend backend(parseOk(R"({"events": [
    {"frame": 1, "tap": [0.5, 0.5]},
    {"frame": 2, "drag": {"from": [0, 0], "to": [1, 1], "frames": 2}, "finger": 1}
  ]})"));
  InputState state;
  std::vector<std::string> seen;
  // The names are looked up by the numeric value of the phase, so their order has to follow the
  // declaration of TouchPhase.
  auto phaseName = [](TouchPhase p) {
    const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    return std::string(names[static_cast<int>(p)]);
  };
  // Runs one frame past the end to show that a touch is gone in the frame after it ended.
  for (int64_t frame = 1; frame <= backend.lastFrame() + 1; ++frame) {
    // A new frame has to be opened before its events are fed; this is what retires the touch that
    // ended in the frame before.
    state.beginFrame();
    backend.feed(frame, state);
    std::string line = std::to_string(frame) + ":";
    for (int i = 0; i < state.touchCount(); ++i) {
      Touch t = state.touch(i);
      line += " " + std::to_string(t.fingerId) + " " + phaseName(t.phase) + " (" +
              std::to_string(static_cast<int>(t.position.x)) + "," +
              std::to_string(static_cast<int>(t.position.y)) + ")";
    }
    // A frame without touches still adds its line, which is why "6:" is expected with nothing
    // after it.
    seen.push_back(line);
  }
  const std::vector<std::string> expected = {
      "1: 0 Began (100,50)",  "2: 0 Ended (100,50) 1 Began (0,0)",
      "3: 1 Moved (100,50)",  "4: 1 Moved (200,100)",
      "5: 1 Ended (200,100)", "6:",
  };
  EXPECT_EQ(seen, expected);
  // Puts the size back for the tests that follow. The check above is an EXPECT, so this line is
  // reached even when it fails.
  Screen::setSize(540, 960);
}

TEST(InputScript, LoadNamesTheFileInItsMessages) {
  // mkdtemp overwrites the X characters with the name it picks, so this has to be a writable array
  // and not a pointer to a literal.
  char dir[] = "/tmp/hr_input_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/input.json";
  std::string error;
  // The directory is still empty here, so the path names nothing yet.
  EXPECT_FALSE(InputScript::load(path, error));
  EXPECT_EQ(error, path + ": no such file");
  // The directory itself exists, which separates this refusal from that of a missing file.
  EXPECT_FALSE(InputScript::load(dir, error));
  EXPECT_EQ(error, std::string(dir) + ": not a regular file");
  { std::ofstream(path) << R"({"events": [{"frame": 3, "tap": [2, 0]}]})"; }
  // The temporary stream is destroyed at the end of its statement, so the text is flushed and the
  // file closed before load opens it. The path takes the place that "input.json" has in the parse
  // tests.
  EXPECT_FALSE(InputScript::load(path, error));
  EXPECT_EQ(error, path + R"(: event 0: "tap" needs two numbers in [0, 1])");
  { std::ofstream(path) << R"({"events": [{"frame": 3, "key": "Escape"}]})"; }
  auto script = InputScript::load(path, error);
  ASSERT_TRUE(script.has_value()) << error;
  // Escape is pressed at frame 3 and released one frame later.
  EXPECT_EQ(script->lastFrame(), 4);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Entries with "after" are timed from a named menu instead of the start. The name is checked
// against the marks given to parse, and the message lists the known ones.
TEST(InputScript, AfterNamesAKnownMarkAndCountsFromTheNextFrame) {
  const std::vector<std::string> marks = {"LoadingMenu", "MainMenu"};
  struct Case {
    const char* events;
    const char* message;  // empty: accepted
  };
  // "frame" may be left out after a menu, as the first row shows. If given, it starts at 1 and not
  // at 0 as it does for entries timed from the start. An entry with only "after" is refused for
  // its missing action, not for a missing frame.
  const Case cases[] = {
      {R"({"after": "MainMenu", "tap": [0.5, 0.5]})", ""},
      {R"({"after": "MainMenu", "frame": 3, "key": "R"})", ""},
      {R"({"after": "MainMnu", "frame": 1, "tap": [0.5, 0.5]})",
       R"(input.json: event 0: "after": unknown menu "MainMnu" (known: LoadingMenu, MainMenu))"},
      {R"({"after": 2, "frame": 1, "tap": [0.5, 0.5]})",
       R"(input.json: event 0: "after" must be the name of a menu such as "MainMenu")"},
      {R"({"after": "", "frame": 1, "tap": [0.5, 0.5]})",
       R"(input.json: event 0: "after" must be the name of a menu such as "MainMenu")"},
      {R"({"after": "MainMenu", "frame": 0, "tap": [0.5, 0.5]})",
       R"(input.json: event 0: "frame" after a menu must be a whole number from 1 to 100000000)"},
      {R"({"after": "MainMenu"})",
       R"(input.json: event 0: needs one of "tap", "down", "move", "up", "key", "drag", "keyDown", "keyUp", "cancel", "buttonDown", "buttonUp")"},
      // Each timeline pairs its own presses and releases.
      {R"({"frame": 5, "down": [0.5, 0.5]}, {"after": "MainMenu", "frame": 9, "up": [0.5, 0.5]})",
       R"(input.json: event 1: a release of finger 0 at frame 9, which is not down)"},
  };
  for (const Case& c : cases) {
    std::string error;
    // A row holds just the inside of the list, so it can supply two events, as the pairing row
    // does.
    auto script = InputScript::parse(std::string(R"({"events": [)") + c.events + "]}", error,
                                     "input.json", marks);
    // An empty message has the terminator as its first character, so this reads: accepted exactly
    // when no message is expected.
    EXPECT_EQ(script.has_value(), *c.message == 0) << c.events << ": " << error;
    EXPECT_EQ(error, c.message) << c.events;
  }
  // Without a list of marks any name is taken.
  EXPECT_EQ(parseOk(R"({"events": [{"after": "Anything", "tap": [0.5, 0.5]}]})").events().size(),
            2u);
}

// Times after a mark are added to the frame it was given for. With MainMenu marked at frame 4, the
// tap without a frame counts as 1 and plays at 5, and the key with frame 3 plays at 7. The entry
// without "after" plays at 2 whatever the marks do.
TEST(ScriptedInputBackend, EntriesAfterAMarkWaitForItsFirstTime) {
  Screen::setSize(100, 100);
  ScriptedInputBackend backend(parseOk(R"({"events": [
    {"after": "MainMenu", "tap": [0.5, 0.5]},
    {"after": "MainMenu", "frame": 3, "key": "R"},
    {"frame": 2, "tap": [0.1, 0.1], "finger": 1}
  ]})"));
  // The unmarked tap is pressed at 2 and released at 3. Entries after a mark have no known frame
  // yet, so they cannot be counted.
  EXPECT_EQ(backend.lastFrame(), 3) << "only the entries counted from the start";
  InputState state;
  std::vector<std::string> seen;
  // Twelve frames are enough to expose a replay: if the second mark restarted the entries, the tap
  // would show at 10 and the key at 12.
  for (int64_t frame = 1; frame <= 12; ++frame) {
    state.beginFrame();
    backend.feed(frame, state);
    for (int i = 0; i < state.touchCount(); ++i) {
      // Only the first frame of a touch is noted, so the release in the next frame adds no line.
      if (state.touch(i).phase == TouchPhase::Began) {
        seen.push_back(std::to_string(frame) + ": finger " +
                       std::to_string(state.touch(i).fingerId));
      }
    }
    if (state.keyDown(KeyCode::R)) seen.push_back(std::to_string(frame) + ": R");
    // The menu is shown at the end of frame 4, and again (after a restart) in frame 9.
    if (frame == 4) backend.mark("MainMenu", 4);
    // Marks come after feed in the same pass, as the menu appears at the end of a frame. This
    // repeated one must change nothing.
    if (frame == 9) backend.mark("MainMenu", 9);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"2: finger 1", "5: finger 0", "7: R"}));
  Screen::setSize(540, 960);
}

}  // namespace
}  // namespace engine
