// SPDX-License-Identifier: MIT
// The README's input-script example, run as printed: a newcomer's first script must do what
// the README says it does.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"

namespace {

// The first ```json block after `heading` in README.md.
std::string readmeBlock(const std::string& heading) {
  std::ifstream in(std::string(HR_TEST_SOURCE_DIR) + "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  auto section = readme.find(heading);
  if (section == std::string::npos) return {};
  auto open = readme.find("```json\n", section);
  if (open == std::string::npos) return {};
  open += 8;
  auto close = readme.find("```", open);
  return close == std::string::npos ? std::string() : readme.substr(open, close - open);
}

TEST(Readme, TheInputScriptExampleStartsTheRunWithItsFirstTap) {
  const std::string script = readmeBlock("### Input scripts");
  ASSERT_FALSE(script.empty()) << "README.md has no json block under \"### Input scripts\"";
  const auto doc = nlohmann::json::parse(script);
  const auto& first = doc["events"][0];
  ASSERT_TRUE(first.contains("tap")) << "the example begins with a tap: " << first.dump();

  std::string dir = program::makeTempDir();
  program::writeFile(dir + "/example.json", script);
  auto r =
      program::run({"--headless", "--frames", "600", "--data-dir", dir + "/data", "--input-script",
                    dir + "/example.json", "--event-log", dir + "/events.jsonl"});
  ASSERT_EQ(r.status, 0) << r.output;
  std::optional<int64_t> mainMenu, gameMenu;
  for (const auto& e : program::readEventLog(dir + "/events.jsonl")) {
    EXPECT_NE(e["event"], "error") << e.dump();
    if (e["event"] != "menu_shown") continue;
    if (e["menu"] == "MainMenu" && !mainMenu) mainMenu = e["frame"].get<int64_t>();
    if (e["menu"] == "GameMenu" && !gameMenu) gameMenu = e["frame"].get<int64_t>();
  }
  program::removeTree(dir);
  ASSERT_TRUE(mainMenu);
  ASSERT_TRUE(gameMenu) << "no tap of the example started the run";
  // The first tap's frame: counted from the main menu when the entry waits for it.
  int64_t tapFrame = first["frame"].get<int64_t>();
  if (first.value("after", "") == "MainMenu") tapFrame += *mainMenu;
  EXPECT_EQ(*gameMenu, tapFrame) << "the run starts on the frame of the first tap";
}

}  // namespace
