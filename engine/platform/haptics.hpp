// SPDX-License-Identifier: MIT
// Haptic feedback: the nine named patterns the game plays.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace engine {

enum class HapticPattern {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
  SoftImpact,
};

inline constexpr std::array<HapticPattern, 9> kAllHapticPatterns = {
    HapticPattern::Selection,   HapticPattern::Success,     HapticPattern::Warning,
    HapticPattern::Failure,     HapticPattern::LightImpact, HapticPattern::MediumImpact,
    HapticPattern::HeavyImpact, HapticPattern::RigidImpact, HapticPattern::SoftImpact,
};

// "selection", "success", "warning", "failure", "light impact", "medium impact",
// "heavy impact", "rigid impact", "soft impact": the event log's `pattern` field.
std::string_view hapticPatternName(HapticPattern pattern);
// The pattern with exactly that name, or none.
std::optional<HapticPattern> hapticPatternFromName(std::string_view name);

// play() is non-virtual so that every pattern reaches the event log the same way.
// Main thread only.
class Haptics {
 public:
  Haptics() = default;
  virtual ~Haptics() = default;
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  void play(HapticPattern pattern);

  // The haptics game code uses: the one set, or one that only writes the event log.
  static Haptics& current();
  static Haptics* currentOverride();
  static void setCurrent(Haptics* haptics);  // not owned; null puts the fallback back

 protected:
  virtual void onPlay(HapticPattern pattern) = 0;
};

}  // namespace engine
