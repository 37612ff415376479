// SPDX-License-Identifier: MIT
// The menu and interface types in scene files.
#include "engine/anim/animator.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/game_registration.hpp"
#include "game/ui/ui_base_menu.hpp"
#include "game/ui/ui_bilboard.hpp"
#include "game/ui/ui_cash.hpp"
#include "game/ui/ui_end_level_menu.hpp"
#include "game/ui/ui_end_level_meters.hpp"
#include "game/ui/ui_fever_mode.hpp"
#include "game/ui/ui_finish_zone_helper.hpp"
#include "game/ui/ui_game_menu.hpp"
#include "game/ui/ui_loading_menu.hpp"
#include "game/ui/ui_main_menu.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/ui/ui_progress_bar.hpp"
#include "game/ui/ui_restart_level_menu.hpp"
#include "game/ui/ui_score_bonus_text.hpp"
#include "game/ui/ui_settings_checker.hpp"
#include "game/ui/ui_settings_panel.hpp"
#include "game/ui/ui_shop_items.hpp"
#include "game/ui/ui_shop_menu.hpp"
#include "game/ui/ui_swing_zone_v2_helper.hpp"
#include "game/ui/ui_swipe_hint.hpp"
#include "game/ui/ui_theme_unlocker.hpp"
#include "game/ui/ui_version_text.hpp"

namespace game {

// Makes the menu and interface types known to the engine's type registry, first two enumerations
// with the names of their values, then the component classes one by one. The classes are passed as
// template arguments, which is why their headers are included above.
void registerUiTypes() {
  using MenuType = UIManager::MenuType;
  // These names are written out by hand and match those menuTypeName returns. A new MenuType value
  // needs an entry here, a case in menuTypeName and a place in kAllMenuTypes; left out of the
  // last, its menus would be skipped when UIManager fills its registry.
  engine::registerEnum<MenuType>("UIManager.MenuType", {{"BaseMenu", MenuType::BaseMenu},
                                                        {"LoadingMenu", MenuType::LoadingMenu},
                                                        {"MainMenu", MenuType::MainMenu},
                                                        {"GameMenu", MenuType::GameMenu},
                                                        {"RestartMenu", MenuType::RestartMenu},
                                                        {"EndLevelMenu", MenuType::EndLevelMenu},
                                                        {"ShopMenu", MenuType::ShopMenu}});
  using State = UISettingsChecker::SettingsCheckerState;
  // Lists both states by name, separately from the component that uses them, which is registered
  // below.
  engine::registerEnum<State>("UISettingsChecker.SettingsCheckerState",
                              {{"On", State::On}, {"Off", State::Off}});

  engine::registerComponent<UIManager>();
  // The base class has its own entry, and so does each menu that names it as base in its reflect:
  // registering the base does not stand in for the derived classes.
  engine::registerComponent<UIBaseMenu>();
  engine::registerComponent<UILoadingMenu>();
  engine::registerComponent<UIMainMenu>();
  engine::registerComponent<UIGameMenu>();
  engine::registerComponent<UIRestartLevelMenu>();
  engine::registerComponent<UISettingsChecker>();
  engine::registerComponent<UISettingsPanel>();
  engine::registerComponent<UISwipeHint>();
  engine::registerComponent<UIVersionText>();
  engine::registerComponent<UIFinishZoneHelper>();
  engine::registerComponent<UISwingZoneV2Helper>();
  engine::registerComponent<UIBilboard>();
  // UIGameMenu points at this component and the next three through its fields, yet each is a
  // component in its own right and needs its own line.
  engine::registerComponent<UICash>();
  engine::registerComponent<UIScoreBonusText>();
  engine::registerComponent<UIProgressBar>();
  engine::registerComponent<UIFeverMode>();
  engine::registerComponent<UIEndLevelMenu>();
  engine::registerComponent<UIEndLevelGift>();
  engine::registerComponent<UIPlayerSilhouettes>();
  engine::registerComponent<UIThemeUnlocker>();
  engine::registerComponent<UIShopMenu>();
  engine::registerComponent<UIShopPanelSkinItem>();
  engine::registerComponent<UIShopUnlockButton>();
}

}  // namespace game
