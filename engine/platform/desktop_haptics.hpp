// SPDX-License-Identifier: MIT
// Haptics on a desktop: a rumble on an SDL haptic device (a game pad) when there is one,
// otherwise only the event-log line. In the browser: the phone's vibration
// (navigator.vibrate) for as long as the pattern's rumble lasts.
#pragma once

#include <string>

#include "engine/platform/haptics.hpp"

struct _SDL_Haptic;

namespace engine {

struct HapticRumble {
  float strength;  // 0..1
  int milliseconds;
};
// How each pattern feels on a rumble motor: impacts by weight, notifications as short
// (success) to long (failure) buzzes.
HapticRumble hapticRumble(HapticPattern pattern);

class DesktopHaptics final : public Haptics {
 public:
  // useDevice false (headless runs, tests): SDL is not touched at all. True: the first
  // haptic device with rumble is opened; without SDL's haptic subsystem or a device, the
  // patterns are recorded only.
  explicit DesktopHaptics(bool useDevice);
  ~DesktopHaptics() override;

  bool hasDevice() const { return _device != nullptr; }
  const std::string& deviceName() const { return _deviceName; }

 protected:
  void onPlay(HapticPattern pattern) override;

 private:
  _SDL_Haptic* _device = nullptr;
  std::string _deviceName;
  bool _subsystemStarted = false;
};

}  // namespace engine
