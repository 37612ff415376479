// SPDX-License-Identifier: MIT
#include "engine/platform/desktop_haptics.hpp"

#include <SDL.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#endif

#include "engine/core/log.hpp"

namespace engine {

HapticRumble hapticRumble(HapticPattern pattern) {
  switch (pattern) {
    case HapticPattern::Selection:
      return {0.25f, 20};
    case HapticPattern::Success:
      return {0.5f, 60};
    case HapticPattern::Warning:
      return {0.6f, 120};
    case HapticPattern::Failure:
      return {0.8f, 200};
    case HapticPattern::LightImpact:
      return {0.3f, 30};
    case HapticPattern::MediumImpact:
      return {0.55f, 40};
    case HapticPattern::HeavyImpact:
      return {0.9f, 50};
    case HapticPattern::RigidImpact:
      return {1.0f, 25};
    case HapticPattern::SoftImpact:
      return {0.4f, 70};
  }
  return {0.5f, 40};
}

#if defined(__EMSCRIPTEN__)
namespace {
// Phones without a motor, and browsers without the call, ignore it; a page not yet touched
// by the user may refuse it. None of that is an error for the game.
// clang-format off
EM_JS(void, hr_vibrate, (int milliseconds), {
  try {
    if (navigator.vibrate) navigator.vibrate(milliseconds);
  } catch (e) {
  }
});
// clang-format on
}  // namespace
#endif

DesktopHaptics::DesktopHaptics(bool useDevice) {
  if (!useDevice) return;
#if defined(__EMSCRIPTEN__)
  // The page vibrates the phone itself; SDL has no haptic device there.
  _deviceName = "navigator.vibrate";
  return;
#else
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    Log::info("Haptics: no haptic subsystem ({}); patterns are recorded only", SDL_GetError());
    return;
  }
  _subsystemStarted = true;
  int count = SDL_NumHaptics();
  for (int i = 0; i < count && !_device; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (!h) continue;
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      _device = h;
      const char* name = SDL_HapticName(i);
      _deviceName = name ? name : "haptic device";
    } else {
      SDL_HapticClose(h);
    }
  }
  if (_device) {
    Log::info("Haptics: rumble on {}", _deviceName);
  } else {
    Log::info("Haptics: no rumble device; patterns are recorded only");
  }
#endif
}

DesktopHaptics::~DesktopHaptics() {
  if (_device) SDL_HapticClose(_device);
  if (_subsystemStarted) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void DesktopHaptics::onPlay(HapticPattern pattern) {
#if defined(__EMSCRIPTEN__)
  if (!_deviceName.empty()) hr_vibrate(hapticRumble(pattern).milliseconds);
#else
  if (!_device) return;
  HapticRumble r = hapticRumble(pattern);
  if (SDL_HapticRumblePlay(_device, r.strength, static_cast<Uint32>(r.milliseconds)) != 0) {
    Log::debug("Haptics: rumble failed: {}", SDL_GetError());
  }
#endif
}

}  // namespace engine
