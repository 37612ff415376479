// SPDX-License-Identifier: MIT
#include "engine/audio/sound_bank.hpp"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/mixer.hpp"
#include "engine/data/asset_ref.hpp"
#include "engine/data/json_document.hpp"
#include "engine/data/resources.hpp"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

// A pitch step beyond two octaves is a typo, not a tune.
constexpr float kMaxPitchStep = 24.0f;
// A per-sound limit above the mixer's own would mean nothing.
constexpr int64_t kMaxVoices = kMixerVoices;
// A rendered check needs a rate; the output's own is used at play time.
constexpr int kCheckSampleRate = 22050;

// Reads one number for the caller. `out` is written only on success, so a refused value leaves the
// field's default in place, and `where` leads the message so that the designer can find the spot.
bool readNumber(const Json& v, const std::string& where, float& out, std::string& error) {
  if (!v.is_number()) {
    error = fmt::format("{}: expected a number, not {}", where, v.dump());
    return false;
  }
  const double d = v.get<double>();
  if (!std::isfinite(d)) {
    error = fmt::format("{}: not a finite number", where);
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

// Matches a string against a table of names and stores the value paired with it. `out` changes
// only on a match.
template <class E>
bool readName(const Json& v, const std::string& where,
              std::initializer_list<std::pair<const char*, E>> names, E& out, std::string& error) {
  if (v.is_string()) {
    for (const auto& [name, value] : names) {
      if (v.get<std::string>() == name) {
        out = value;
        return true;
      }
    }
  }
  // Reached both by a value that is not a string and by a string that no entry matches. The list
  // of choices is built from the same table the search used, so the message cannot fall out of
  // step with what is accepted.
  std::string allowed;
  for (const auto& n : names)
    allowed += (allowed.empty() ? "\"" : ", \"") + std::string(n.first) + "\"";
  error = fmt::format("{}: {} is not one of {}", where, v.dump(), allowed);
  return false;
}

// Overlays the keys present on a layer that already holds its defaults, so an absent key keeps its
// default. Only types and names are judged here; whether the numbers make a usable recipe is left
// to checkRecipe, once the whole sound is read.
bool readLayer(const Json& doc, const std::string& where, SynthLayer& l, std::string& error) {
  // Needed before items(), which also walks other kinds of value: a null has no items and would
  // pass as a layer made only of defaults.
  if (!doc.is_object()) {
    error = where + ": expected an object";
    return false;
  }
  for (const auto& [key, v] : doc.items()) {
    const std::string at = fmt::format("{}: \"{}\"", where, key);
    if (key == "wave") {
      if (!readName<Waveform>(v, at,
                              {{"sine", Waveform::Sine},
                               {"triangle", Waveform::Triangle},
                               {"square", Waveform::Square},
                               {"saw", Waveform::Saw},
                               {"noise", Waveform::Noise}},
                              l.wave, error))
        return false;
      continue;
    }
    if (key == "filter") {
      if (!readName<FilterType>(v, at,
                                {{"none", FilterType::None},
                                 {"lowpass", FilterType::LowPass},
                                 {"highpass", FilterType::HighPass},
                                 {"bandpass", FilterType::BandPass}},
                                l.filter, error))
        return false;
      continue;
    }
    // The remaining fields are all floats, so the key only picks where the number goes and one
    // readNumber call serves them all. A null target means that the key is none of them.
    float* target = key == "frequency"      ? &l.frequency
                    : key == "frequencyEnd" ? &l.frequencyEnd
                    : key == "gain"         ? &l.gain
                    : key == "delay"        ? &l.delay
                    : key == "attack"       ? &l.attack
                    : key == "hold"         ? &l.hold
                    : key == "release"      ? &l.release
                    : key == "modRatio"     ? &l.modRatio
                    : key == "modIndex"     ? &l.modIndex
                    : key == "tremoloRate"  ? &l.tremoloRate
                    : key == "tremoloDepth" ? &l.tremoloDepth
                    : key == "cutoff"       ? &l.cutoff
                    : key == "cutoffEnd"    ? &l.cutoffEnd
                    : key == "resonance"    ? &l.resonance
                                            : nullptr;
    if (!target) {
      error = fmt::format("{}: unknown field \"{}\"", where, key);
      return false;
    }
    if (!readNumber(v, at, *target, error)) return false;
  }
  return true;
}

// Judges bytes, so an accented letter is refused along with capitals, spaces and dashes: "coin_2"
// passes, "Coin" does not.
bool validName(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// Fills `s` key by key, in whatever order the file has them, then checks the recipe as a whole. On
// failure `s` may be half filled, and the caller must drop it.
bool readSound(const std::string& name, const Json& doc, const std::string& where,
               SoundDefinition& s, std::string& error, bool checkSilence) {
  if (!doc.is_object()) {
    error = where + ": expected an object";
    return false;
  }
  s.name = name;
  bool hasLayers = false;
  for (const auto& [key, v] : doc.items()) {
    const std::string at = fmt::format("{}: \"{}\"", where, key);
    if (key == "layers") {
      if (!v.is_array()) {
        error = at + ": expected a list of layers";
        return false;
      }
      // Set for an empty list too: the message about missing layers is for an absent key, while
      // what the list holds is for checkRecipe to judge.
      hasLayers = true;
      for (size_t i = 0; i < v.size(); ++i) {
        SynthLayer layer;
        if (!readLayer(v[i], fmt::format("{}: layer {}", where, i), layer, error)) return false;
        s.recipe.layers.push_back(layer);
      }
    } else if (key == "pitchSteps") {
      if (!v.is_array()) {
        error = at + ": expected a list of semitones";
        return false;
      }
      for (size_t i = 0; i < v.size(); ++i) {
        float semis = 0.0f;
        if (!readNumber(v[i], fmt::format("{} {}", at, i), semis, error)) return false;
        // The bound itself is allowed in both directions: 24 and -24 pass, 24.5 is refused.
        if (std::abs(semis) > kMaxPitchStep) {
          error = fmt::format("{} {}: {} semitones is beyond ±{}", at, i, semis, kMaxPitchStep);
          return false;
        }
        s.pitchSteps.push_back(semis);
      }
    } else if (key == "volume") {
      if (!readNumber(v, at, s.volume, error)) return false;
      if (s.volume < 0.0f || s.volume > 1.0f) {
        error = at + ": must be 0 to 1";
        return false;
      }
    } else if (key == "peak") {
      if (!readNumber(v, at, s.recipe.peak, error)) return false;
    } else if (key == "voices") {
      // The type test comes first, so 3.0 is refused although it is whole. An unsigned value too
      // large for int64_t turns negative in the conversion and falls to the lower bound:
      // 18446744073709551615 reads as -1.
      if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > kMaxVoices) {
        error = fmt::format("{}: expected a whole number from 0 to {}", at, kMaxVoices);
        return false;
      }
      s.voices = static_cast<int>(v.get<int64_t>());
    } else if (key == "seed") {
      if (!v.is_number_unsigned()) {
        error = at + ": expected a whole number of 0 or more";
        return false;
      }
      s.recipe.seed = static_cast<uint32_t>(v.get<uint64_t>());
    } else if (key == "comment") {
      // A designer's note beside the numbers.
      if (!v.is_string()) {
        error = at + ": expected text";
        return false;
      }
    } else {
      error = fmt::format("{}: unknown field \"{}\"", where, key);
      return false;
    }
  }
  if (!hasLayers) {
    error = where + ": has no \"layers\"";
    return false;
  }
  // Has to wait for the loop to end, since layers, peak and seed can come in any order. An empty
  // string means the recipe is accepted.
  if (std::string e = checkRecipe(s.recipe); !e.empty()) {
    error = fmt::format("{}: {}", where, e);
    return false;
  }
  if (!checkSilence) return true;
  // Rendering once here catches a recipe that is valid number by number but silent.
  std::vector<float> check = synthesize(s.recipe, kCheckSampleRate, error);
  // The samples are thrown away; only whether there are any matters. `error` is both read and
  // assigned here, which works because format builds the new string before the assignment.
  if (check.empty()) {
    error = fmt::format("{}: {}", where, error);
    return false;
  }
  return true;
}

}  // namespace

// Turns semitones into a rate: 12 semitones double it. With steps {0, 4, 7}, step 5 is held at
// index 2 and gives 2^(7/12), about 1.498. Steps of 0 or less are caught before the cast, since a
// negative int would become a huge size_t and pick the last entry instead of the first.
float SoundDefinition::pitchForStep(int step) const {
  if (pitchSteps.empty()) return 1.0f;
  const size_t i = step <= 0 ? 0 : std::min(static_cast<size_t>(step), pitchSteps.size() - 1);
  return std::exp2(pitchSteps[i] / 12.0f);
}

std::shared_ptr<SoundBank> SoundBank::parse(const std::string& text, const std::string& display,
                                            std::string& error, bool checkSilence) {
  Json doc;
  if (!parseJsonDocument(text, display, doc, error)) return nullptr;
  return build(doc, display, error, checkSilence);
}

// The builder that load() passes to Resources. It has no `checkSilence` parameter, so a bank
// loaded by path has each sound rendered once as a check.
std::shared_ptr<SoundBank> SoundBank::fromDocument(const Json& doc, const std::string& display,
                                                   std::string& error) {
  return build(doc, display, error, true);
}

// All or nothing: the first bad key, name or sound ends the build with null, and the partly filled
// bank is freed with its shared_ptr.
std::shared_ptr<SoundBank> SoundBank::build(const Json& doc, const std::string& display,
                                            std::string& error, bool checkSilence) {
  // The order of the tests matters: indexing a const document with a key it lacks is undefined, so
  // contains() must come before doc["sounds"].
  if (!doc.is_object() || !doc.contains("sounds") || !doc["sounds"].is_object()) {
    error = display + ": expected an object with \"sounds\": { name: sound, … }";
    return nullptr;
  }
  for (const auto& [key, v] : doc.items()) {
    if (key != "sounds" && key != "comment") {
      error = fmt::format("{}: unknown field \"{}\"", display, key);
      return nullptr;
    }
  }
  auto bank = std::make_shared<SoundBank>();
  for (const auto& [name, v] : doc["sounds"].items()) {
    const std::string where = fmt::format("{}: sound \"{}\"", display, name);
    if (!validName(name)) {
      error = where + ": a name is 1 to 32 of a-z, 0-9 and _";
      return nullptr;
    }
    // A fresh definition for each sound, so nothing carries over from the one before; it joins the
    // bank only after readSound accepts it.
    SoundDefinition s;
    if (!readSound(name, v, where, s, error, checkSilence)) return nullptr;
    bank->_sounds.push_back(std::move(s));
  }
  // An empty "sounds" object passes the shape test above and is caught here, so a bank that is
  // returned holds at least one sound.
  if (bank->_sounds.empty()) {
    error = display + ": has no sounds";
    return nullptr;
  }
  return bank;
}

std::shared_ptr<SoundBank> SoundBank::load(const std::string& path, std::string& error) {
  return Resources::loadAsset<SoundBank>(path, error, &fromDocument);
}

// A bank somebody still holds lives on through its own shared_ptr.
void SoundBank::clearCache() { Resources::clearCache<SoundBank>(); }

// The registered function goes through load(), so files checked this way get the silence check as
// well.
void SoundBank::registerLoader() {
  AssetLoaders::registerLoader<SoundBank>(
      "sound bank", [](const std::string& path, std::string& error) { return load(path, error); },
      "audio");
}

// A linear search by exact name. The pointer leads into the bank's own vector, so it is good only
// while the bank is alive; null means no such sound.
const SoundDefinition* SoundBank::find(std::string_view name) const {
  for (const auto& s : _sounds) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

}  // namespace engine
