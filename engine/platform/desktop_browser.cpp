// SPDX-License-Identifier: MIT
#include "engine/platform/desktop_browser.hpp"

#include <SDL.h>

#include "engine/core/log.hpp"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#endif

namespace engine {

#if defined(__EMSCRIPTEN__)
namespace {
// A new tab that cannot reach back into the game's page (noopener), nor learn where it was
// opened from (noreferrer). With noopener the call returns no window, so only a throw (a
// page that forbids pop-ups by policy) counts as a failure.
// clang-format off
EM_JS(int, hr_open_window, (const char* url), {
  try {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on
}  // namespace
#endif

void DesktopBrowser::onOpen(const std::string& url) {
  if (_headless) {
    _notOpened.push_back(url);
    Log::info("Browser: {} (not opened: headless run)", url);
    return;
  }
#if defined(__EMSCRIPTEN__)
  if (!hr_open_window(url.c_str())) Log::warn("Browser: the page could not open {}", url);
#else
  // SDL starts the desktop's URL handler with the address as a single argument.
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::warn("Browser: could not open {}: {}", url, SDL_GetError());
  }
#endif
}

}  // namespace engine
