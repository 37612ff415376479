// SPDX-License-Identifier: MIT
#include "engine/platform/desktop_browser.hpp"

#include <SDL.h>

#include "engine/core/log.hpp"

namespace engine {

void DesktopBrowser::onOpen(const std::string& url) {
  if (_headless) {
    _notOpened.push_back(url);
    Log::info("Browser: {} (not opened: headless run)", url);
    return;
  }
  // SDL starts the desktop's URL handler with the address as a single argument.
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::warn("Browser: could not open {}: {}", url, SDL_GetError());
  }
}

}  // namespace engine
