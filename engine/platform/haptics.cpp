// SPDX-License-Identifier: MIT
#include "engine/platform/haptics.hpp"

#include <string>

#include "engine/core/event_log.hpp"

namespace engine {

namespace {

// Writes each pattern played to the event log and passes it to the active haptics. play() logs
// first and calls the virtual onPlay() second, so a pattern played through the NullHaptics
// fallback still leaves a log line. current() chooses between g_current, set by setCurrent(), and
// that fallback.
class NullHaptics final : public Haptics {
 protected:
  void onPlay(HapticPattern) override {}
};

Haptics* g_current = nullptr;

}  // namespace

std::string_view hapticPatternName(HapticPattern pattern) {
  switch (pattern) {
    case HapticPattern::Selection:
      return "selection";
    case HapticPattern::Success:
      return "success";
    case HapticPattern::Warning:
      return "warning";
    case HapticPattern::Failure:
      return "failure";
    case HapticPattern::LightImpact:
      return "light impact";
    case HapticPattern::MediumImpact:
      return "medium impact";
    case HapticPattern::HeavyImpact:
      return "heavy impact";
    case HapticPattern::RigidImpact:
      return "rigid impact";
    case HapticPattern::SoftImpact:
      return "soft impact";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "selection";
}

std::optional<HapticPattern> hapticPatternFromName(std::string_view name) {
  for (HapticPattern p : kAllHapticPatterns) {
    // Names must match exactly: "Selection" finds nothing, and a pattern absent from
    // kAllHapticPatterns cannot be found.
    if (hapticPatternName(p) == name) return p;
  }
  return std::nullopt;
}

void Haptics::play(HapticPattern pattern) {
  EventLog::write("haptic", {{"pattern", hapticPatternName(pattern)}});
  onPlay(pattern);
}

Haptics& Haptics::current() {
  static NullHaptics fallback;
  return g_current ? *g_current : fallback;
}

Haptics* Haptics::currentOverride() { return g_current; }

void Haptics::setCurrent(Haptics* haptics) { g_current = haptics; }

}  // namespace engine
