// SPDX-License-Identifier: MIT
#include "game/ui/ui_version_text.hpp"

#include <fmt/format.h>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/platform/app_info.hpp"
#include "engine/ui/text.hpp"

namespace game {

void UIVersionText::reflect(engine::TypeBuilder<UIVersionText>& t) {
  t.field("_format", &UIVersionText::_format);
}

std::string UIVersionText::versionText(const std::string& version) const {
  try {
    return fmt::format(fmt::runtime(_format), version);
  } catch (const fmt::format_error& e) {
    // A designer's typo in the format must not hide the version.
    engine::Log::error("{}: UIVersionText: \"_format\" \"{}\" is not a format of one value ({})",
                       gameObject().name(), _format, e.what());
    return "v" + version;
  }
}

// Read again on every show: the version is the platform's, which a test may swap. The
// build follows it so that a tester can tell which build a recording needs.
void UIVersionText::onEnable() {
  if (engine::Text* text = gameObject().getComponent<engine::Text>()) {
    text->setText(versionText(engine::AppInfo::current().version()) + " (" + engine::buildId() +
                  ")");
  }
}

}  // namespace game
