// SPDX-License-Identifier: MIT
// The game's named sounds as a designer writes them: a JSON file under assets/audio/ with a
// synthesiser recipe per sound, its playing volume and, for sounds that climb with a count
// (the pickup chime over the stack), the pitch of each step.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/synth.hpp"

namespace engine {

struct SoundDefinition {
  std::string name;
  SoundRecipe recipe;
  float volume = 1.0f;  // 0 to 1, the voice's gain when it plays
  // At most this many of its voices at once (0: only the mixer's limit), so that a burst
  // of the same sound keeps its level.
  int voices = 0;
  // Semitones above the recipe for step 0, 1, 2…; steps past the end keep the last.
  std::vector<float> pitchSteps;

  // The playback rate for a step (1 for a sound without steps).
  float pitchForStep(int step) const;
};

class SoundBank {
 public:
  // `display` names the file in messages. Refuses unknown keys, so a misspelt field cannot
  // silently leave a sound at its default. Null with a reason on bad content.
  // Every sound is also rendered once, at a low rate, to refuse one that makes only
  // silence; with `checkSilence` false that is left to whoever renders the sounds anyway.
  static std::shared_ptr<SoundBank> parse(const std::string& text, const std::string& display,
                                          std::string& error, bool checkSilence = true);
  // `path` relative to the assets folder ("audio/sounds"), cached by path.
  static std::shared_ptr<SoundBank> load(const std::string& path, std::string& error);
  static void clearCache();
  // Hands files under assets/audio/ to parse for --validate.
  static void registerLoader();

  const std::vector<SoundDefinition>& sounds() const { return _sounds; }
  const SoundDefinition* find(std::string_view name) const;

 private:
  static std::shared_ptr<SoundBank> fromDocument(const nlohmann::ordered_json& doc,
                                                 const std::string& display, std::string& error);
  static std::shared_ptr<SoundBank> build(const nlohmann::ordered_json& doc,
                                          const std::string& display, std::string& error,
                                          bool checkSilence);

  std::vector<SoundDefinition> _sounds;  // in file order
};

}  // namespace engine
