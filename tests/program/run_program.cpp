// SPDX-License-Identifier: MIT
#include "tests/program/run_program.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/storage/sqlite_key_value_store.hpp"

namespace program {

// Starts the game or another program through a shell, waits for it to end, and turns the files it
// leaves into values that tests can check. Both run and runProgram go through runCommand, which
// quotes the arguments and returns the exit status with the output. EventLogRun builds on that: it
// writes the input script, runs the game and loads the log into `events`. LevelRun adds a level
// file and the starting tap on top. The queries read `events`, which the next successful run
// replaces, so an index from find belongs to the latest run only.
std::string binary() {
  const char* dir = std::getenv("HR_BIN");
  // An empty HR_BIN counts as unset; otherwise the path would become "/hooprunner", at the root of
  // the file system.
  return std::string(dir && *dir ? dir : HR_TEST_BIN_DIR) + "/hooprunner";
}

std::string makeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "hrtest-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer, and it
  // returns null when it fails.
  char* made = mkdtemp(tmpl.data());
  return made ? std::string(made) : std::string();
}

void removeTree(const std::string& dir) {
  // The error_code overload does not throw on a file system error, so cleaning up cannot break a
  // test's TearDown.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

static std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new one opened: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

namespace {

RunResult runCommand(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::vector<std::string>& unsetEnv) {
  // Arguments are the test's own; quoting keeps spaces and quotes intact. Nothing from the
  // test's own working folder or environment may point the program at the assets.
  std::string cmd = "cd " +
                    quote(cwd.empty() ? std::filesystem::temp_directory_path().string() : cwd) +
                    " && env -u HR_ASSETS ";
  for (const auto& name : unsetEnv) cmd += "-u " + quote(name) + " ";
  cmd += quote(program);
  for (const auto& a : args) cmd += " " + quote(a);
  cmd += " 2>&1";
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  // Called only once the output is read to its end: a program that fills the pipe would otherwise
  // block while this waits for it.
  int status = pclose(p);
  // The exit code is packed inside the wait status: on Linux, code 2 arrives as 512 and is
  // unpacked to 2. Other endings give -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

RunResult run(const std::vector<std::string>& args, const std::string& cwd,
              const std::vector<std::string>& unsetEnv) {
  return runCommand(binary(), args, cwd, unsetEnv);
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd) {
  return runCommand(program, args, cwd, {});
}

std::vector<nlohmann::json> readEventLog(const std::string& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    auto j = nlohmann::json::parse(line, nullptr, false);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. A bad line is
    // reported and left out while the rest is still read; a missing file gives an empty list.
    EXPECT_FALSE(j.is_discarded()) << path << ":" << number << ": not JSON: " << line;
    if (!j.is_discarded()) out.push_back(std::move(j));
  }
  return out;
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

Picture readPicture(const std::string& path) {
  Picture p;
  int channels = 0;
  // The final 3 asks for RGB whatever the file holds; `channels` only receives the file's own
  // count.
  unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
  if (!data) return {};
  p.rgb.assign(data, data + size_t(p.width) * p.height * 3);
  stbi_image_free(data);
  return p;
}

std::string assetsDir() {
  const char* env = std::getenv("HR_ASSETS");
  return env ? env : "assets";
}

::testing::AssertionResult writePlayerData(const std::string& dataDir, int levelsPassed) {
  auto store = engine::SqliteKeyValueStore::open(dataDir + "/prefs.sqlite3");
  if (!store) return ::testing::AssertionFailure() << "cannot open the store in " << dataDir;
  store->setInt("globalSettingsInitialized", 1);
  store->setInt("soundOn", 1);
  store->setInt("vibrationOn", 1);
  store->setInt("totalLevelsPassed", levelsPassed);
  return ::testing::AssertionSuccess();
}

void EventLogRun::runHeadless(const std::string& script, int frames,
                              const std::vector<std::string>& options) {
  writeFile(path("script.json"), script);
  std::vector<std::string> args = {
      "--headless",  "--frames",        std::to_string(frames), "--data-dir",        path(dataDir),
      "--event-log", path("log.jsonl"), "--input-script",       path("script.json"), "--assets",
      assets};
  args.insert(args.end(), options.begin(), options.end());
  const RunResult r = program::run(args);
  // A failure here returns before `events` is replaced, and only from this function, so the
  // calling test goes on.
  ASSERT_EQ(r.status, 0) << r.output;
  events = readEventLog(path("log.jsonl"));
  ASSERT_FALSE(events.empty());
}

std::vector<std::string> EventLogRun::sdkOptions(const std::string& config) {
  if (config.empty()) return {};
  writeFile(path("sdk.json"), config);
  return {"--sdk-config", path("sdk.json")};
}

std::vector<nlohmann::json> EventLogRun::ofKind(const std::string& kind) const {
  std::vector<nlohmann::json> out;
  for (const auto& e : events) {
    if (e["event"] == kind) out.push_back(e);
  }
  return out;
}

std::optional<size_t> EventLogRun::find(const std::string& kind, const std::string& field,
                                        const nlohmann::json& value, size_t from) const {
  for (size_t i = from; i < events.size(); ++i) {
    const nlohmann::json& e = events[i];
    if (e["event"] != kind) continue;
    // contains comes first because reading an absent key of a const JSON object is undefined. With
    // an empty field, `value` is ignored.
    if (!field.empty() && (!e.contains(field) || e[field] != value)) continue;
    return i;
  }
  return std::nullopt;
}

std::optional<int> EventLogRun::written(const std::string& key, size_t from, size_t until) const {
  std::optional<int> value;
  for (size_t i = from; i < until && i < events.size(); ++i) {
    // No early exit, so later writes win: 5, 10, 15 in the range gives 15.
    if (events[i]["event"] == "kv_write" && events[i]["key"] == key) value = events[i]["value"];
  }
  return value;
}

void LevelRun::play(const std::string& levelText, int framesAfterStart, int stateEvery,
                    const std::vector<std::string>& moves) {
  if (!std::filesystem::exists(path("assets"))) {
    // Tests overwrite level_1.json in this copy, which leaves the game's own assets as they are.
    std::filesystem::copy(assetsDir(), path("assets"), std::filesystem::copy_options::recursive);
  }
  writeFile(path("assets/scenes/level_1.json"), levelText);
  assets = path("assets");
  run(moves, framesAfterStart, stateEvery);
}

void LevelRun::run(const std::vector<std::string>& moves, int framesAfterStart, int stateEvery) {
  std::string script =
      R"({"events": [{"frame": )" + std::to_string(kStartedFrame) + R"(, "tap": [0.5, 0.45]})";
  for (const std::string& m : moves) script += ", " + m;
  std::vector<std::string> args = {"--state-every", std::to_string(stateEvery)};
  args.insert(args.end(), options.begin(), options.end());
  // The length counts from the program's start: 540 frames after the tap make 420 + 540 = 960.
  runHeadless(script + "]}", kStartedFrame + framesAfterStart, args);
}

std::vector<std::string> LevelRun::modes() const {
  std::vector<std::string> out;
  for (const auto& e : ofKind("player_mode")) out.push_back(e["mode"]);
  return out;
}

int LevelRun::frameOfMode(const std::string& mode, int nth) const {
  for (const auto& e : ofKind("player_mode")) {
    // nth drops only on a matching mode: with nth 1, the first match lowers it to 0 and the second
    // is returned.
    if (e["mode"] == mode && nth-- == 0) return e["frame"];
  }
  return -1;
}

std::vector<nlohmann::json> LevelRun::players() const {
  std::vector<nlohmann::json> out;
  for (const auto& s : ofKind("state")) {
    if (!s["player"].is_null()) out.push_back(s["player"]);
  }
  return out;
}

nlohmann::json LevelRun::lastPlayer() const {
  const std::vector<nlohmann::json> all = players();
  return all.empty() ? nlohmann::json() : all.back();
}

}  // namespace program
