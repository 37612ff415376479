// SPDX-License-Identifier: MIT
// The skin shop seen from outside: opened from the main menu, a random unlock paid from the
// cash, a skin selected and worn by the character, cash for a watched rewarded advert, and
// the unlocked and selected skins still there when the program starts again on the same
// data folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/program/run_program.hpp"

using nlohmann::json;

namespace {

// Viewport points (a portrait screen of any size) of the main menu's shop button and the
// shop's buttons.
constexpr const char* kShopButton = "[0.815, 0.919]";
constexpr const char* kUnlock = "[0.2685, 0.0833]";
constexpr const char* kAdvert = "[0.7315, 0.0833]";
constexpr const char* kClose = "[0.1157, 0.9245]";

struct ShopProgramTest : program::EventLogRun {
  // Level 1 waiting for its first touch, with the shop opened from the main menu and then
  // `shopEvents` (input-script entries counted from the shop's opening).
  void run(const std::string& shopEvents, int frames, std::vector<std::string> extra = {},
           const std::string& sdk = {}) {
    std::string script = R"({"events": [{"after": "MainMenu", "frame": 10, "tap": )" +
                         std::string(kShopButton) + "}";
    if (!shopEvents.empty()) script += ", " + shopEvents;
    std::vector<std::string> options = {"--level", "1", "--state-every", "10"};
    options.insert(options.end(), extra.begin(), extra.end());
    for (const std::string& o : sdkOptions(sdk)) options.push_back(o);
    runHeadless(script + "]}", frames, options);
  }
  // The skins (1 to 5) written as unlocked.
  std::vector<int> unlockedWrites(size_t from = 0, size_t until = SIZE_MAX) const {
    std::vector<int> out;
    for (int k = 1; k < 6; ++k) {
      if (written("ModelSkin_" + std::to_string(k), from, until) == 1) out.push_back(k);
    }
    return out;
  }
  // The skin the character wears in the state lines from event `from` on: every such line
  // must agree, and at least one must be there.
  std::optional<int> skinWorn(size_t from, size_t until = SIZE_MAX) const {
    std::optional<int> skin;
    for (size_t i = from; i < until && i < events.size(); ++i) {
      const json& e = events[i];
      if (e["event"] != "state" || e["player"].is_null()) continue;
      const int s = e["player"]["skin"];
      if (skin && *skin != s) {
        ADD_FAILURE() << "the skin changed from " << *skin << " to " << s << " at frame "
                      << e["frame"];
      }
      skin = s;
    }
    return skin;
  }
};

TEST_F(ShopProgramTest, AnUnlockedAndSelectedSkinIsWornAndSurvivesARestart) {
  // Debug mode's C key fills the cash on display. The unlock button keeps the state it had
  // when the shop opened (too little cash) until the shop opens again; then the unlock pays
  // the first price.
  run(R"({"after": "ShopMenu", "frame": 20, "key": "C"},
         {"after": "ShopMenu", "frame": 40, "tap": )" +
          std::string(kUnlock) + R"(},
         {"after": "ShopMenu", "frame": 60, "tap": )" +
          std::string(kClose) + R"(},
         {"after": "MainMenu", "frame": 110, "tap": )" +
          std::string(kShopButton) + R"(},
         {"after": "ShopMenu", "frame": 140, "tap": )" +
          std::string(kUnlock) + R"(},
         {"after": "ShopMenu", "frame": 180, "tap": )" +
          std::string(kClose) + "}",
      // Debug mode waits out the interstitial's readiness before the level (about five
      // seconds).
      620, {"--debug"});
  auto first = find("menu_shown", "menu", "ShopMenu");
  ASSERT_TRUE(first);
  auto firstClose = find("menu_shown", "menu", "MainMenu", *first);
  ASSERT_TRUE(firstClose);
  EXPECT_EQ(written("CashAmount", *first, *firstClose), 9999);
  auto shop = find("menu_shown", "menu", "ShopMenu", *firstClose);
  ASSERT_TRUE(shop) << "opened again";
  EXPECT_TRUE(unlockedWrites(*first, *shop).empty())
      << "nothing unlocked while the button still showed the price out of reach";
  const std::vector<int> unlocked = unlockedWrites(*shop);
  ASSERT_EQ(unlocked.size(), 1u) << "one random skin unlocked";
  const int skin = unlocked[0];
  EXPECT_EQ(written("ModelSkinSelected"), skin) << "the new skin is selected at once";
  EXPECT_EQ(written("CashAmount"), 9999 - 500) << "the price for one skin unlocked";
  auto closed = find("menu_shown", "menu", "MainMenu", *shop);
  ASSERT_TRUE(closed) << "the close button goes back to the main menu";
  EXPECT_EQ(skinWorn(0, *shop), 0) << "the first skin before the shop";
  EXPECT_EQ(skinWorn(*closed + 1), skin) << "the closed shop dressed the character";

  // Started again on the same data folder: the character of the level wears the skin, and
  // the shop's items come back from the store as they were left.
  run("", 200);
  EXPECT_FALSE(written("globalSettingsInitialized")) << "no first-launch values again";
  auto again = find("menu_shown", "menu", "ShopMenu");
  ASSERT_TRUE(again);
  EXPECT_EQ(skinWorn(0), skin);
  // The items write their state as they are set up, just before the menu counts as shown.
  EXPECT_EQ(unlockedWrites(), std::vector<int>{skin});
  EXPECT_EQ(written("ModelSkinSelected"), skin);
  EXPECT_EQ(written("CashAmount").value_or(9999 - 500), 9999 - 500) << "the cash stays";
}

TEST_F(ShopProgramTest, TheAdvertButtonPaysCashOnlyForAWatchedAdvertAndNeverASkin) {
  struct Case {
    const char* outcome;
    int paid;
  };
  for (const Case c : {Case{"watched", 150}, Case{"closed", 0}}) {
    SCOPED_TRACE(c.outcome);
    program::removeTree(path("data"));
    // The unlock button is tapped too, with less cash than its price: it does nothing.
    run(R"({"after": "ShopMenu", "frame": 20, "tap": )" + std::string(kAdvert) + R"(},
           {"after": "ShopMenu", "frame": 200, "tap": )" +
            std::string(kUnlock) + "}",
        400, {},
        std::string(R"({"rewardedReadyAfter": 0, "advertDuration": 0.5, "rewardedOutcome": ")") +
            c.outcome + "\"}");
    auto shop = find("menu_shown", "menu", "ShopMenu");
    ASSERT_TRUE(shop);
    auto shown = find("publisher", "call", "showRewarded", *shop);
    ASSERT_TRUE(shown);
    EXPECT_EQ(events[*shown]["location"], "ShopMenuSkinUnlock");
    EXPECT_EQ(written("CashAmount", *shop).value_or(0), c.paid);
    EXPECT_TRUE(unlockedWrites(*shop).empty());
    EXPECT_EQ(written("ModelSkinSelected"), 0);
  }
}

}  // namespace
