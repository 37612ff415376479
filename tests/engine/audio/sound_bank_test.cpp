// SPDX-License-Identifier: MIT
// Reading sound bank files: every field, the pitch steps, and the messages for bad files.
#include "engine/audio/sound_bank.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Feeds the sound bank reader JSON text held in memory and checks what comes out: a bank whose
// first sound sets its fields and whose second leaves most of them out, then a table of bad texts
// with the message each must give. All texts go through one helper that passes the same asset
// path, which is why the error test can expect that path at the front of each message. The pitch
// test builds its SoundDefinition by hand and parses nothing.
const char* kBank = R"({
  "comment": "two sounds",
  "sounds": {
    "chime": {
      "volume": 0.5, "peak": 0.4, "seed": 9, "voices": 3, "pitchSteps": [0, 12, 7],
      "layers": [
        { "wave": "triangle", "frequency": 660, "frequencyEnd": 990, "gain": 0.8, "delay": 0.01,
          "attack": 0.02, "hold": 0.03, "release": 0.1, "modRatio": 2, "modIndex": 1.5,
          "tremoloRate": 4, "tremoloDepth": 0.25, "filter": "bandpass", "cutoff": 900,
          "cutoffEnd": 1800, "resonance": 2 }
      ]
    },
    "thud": { "layers": [ { "wave": "noise", "filter": "lowpass", "cutoff": 200 } ] }
  }
})";

std::shared_ptr<SoundBank> parse(const std::string& text, std::string& error) {
  // The bank comes from the text argument; the path is there to be named in messages. A null
  // result means failure, with the reason left in error.
  return SoundBank::parse(text, "assets/audio/test.json", error);
}

TEST(SoundBank, ReadsEveryFieldInFileOrder) {
  std::string error;
  auto bank = parse(kBank, error);
  // Stops the test here on a null bank, since the lines below dereference it; the reader's own
  // message is printed as the reason.
  ASSERT_TRUE(bank) << error;
  ASSERT_EQ(bank->sounds().size(), 2u);
  EXPECT_EQ(bank->sounds()[0].name, "chime");
  EXPECT_EQ(bank->sounds()[1].name, "thud");

  const SoundDefinition* chime = bank->find("chime");
  ASSERT_TRUE(chime);
  EXPECT_FLOAT_EQ(chime->volume, 0.5f);
  EXPECT_FLOAT_EQ(chime->recipe.peak, 0.4f);
  EXPECT_EQ(chime->recipe.seed, 9u);
  EXPECT_EQ(chime->voices, 3);
  EXPECT_EQ(chime->pitchSteps, (std::vector<float>{0, 12, 7}));
  ASSERT_EQ(chime->recipe.layers.size(), 1u);
  const SynthLayer& l = chime->recipe.layers[0];
  EXPECT_EQ(l.wave, Waveform::Triangle);
  EXPECT_EQ(l.filter, FilterType::BandPass);
  // The two arrays are matched by position, so a field added to one must go in at the same place
  // in the other. A mismatch prints its index: 3, for example, is the delay, 0.01.
  const float expected[] = {660, 990,  0.8f, 0.01f, 0.02f, 0.03f, 0.1f,
                            2,   1.5f, 4,    0.25f, 900,   1800,  2};
  const float read[] = {l.frequency,    l.frequencyEnd, l.gain,      l.delay,    l.attack,
                        l.hold,         l.release,      l.modRatio,  l.modIndex, l.tremoloRate,
                        l.tremoloDepth, l.cutoff,       l.cutoffEnd, l.resonance};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_FLOAT_EQ(read[i], expected[i]) << i;

  // Fields left out keep their defaults.
  const SoundDefinition* thud = bank->find("thud");
  ASSERT_TRUE(thud);
  EXPECT_FLOAT_EQ(thud->volume, 1.0f);
  EXPECT_EQ(thud->voices, 0);
  EXPECT_TRUE(thud->pitchSteps.empty());
  // Compared with a freshly made SynthLayer rather than a number, so a changed default needs no
  // edit here.
  EXPECT_FLOAT_EQ(thud->recipe.layers[0].release, SynthLayer{}.release);
  // Lookup is case-sensitive, and a name that is not in the bank gives null rather than a fallback
  // sound.
  EXPECT_EQ(bank->find("Chime"), nullptr);
}

TEST(SoundBank, PitchStepsAreSemitonesAndStepsPastTheEndKeepTheLast) {
  SoundDefinition s;
  EXPECT_FLOAT_EQ(s.pitchForStep(5), 1.0f) << "no steps: the recipe as written";
  s.pitchSteps = {0, 12, 7};
  // Each pair is a step and the playback rate it must give, 2^(semitones / 12). Step 1 is 12
  // semitones, so 2^1 = 2; step 2 is 7 semitones, about 1.498. Step -3 is held at the first entry
  // and step 40 at the last.
  const std::pair<int, float> cases[] = {{-3, 1.0f},
                                         {0, 1.0f},
                                         {1, 2.0f},
                                         {2, std::exp2(7.0f / 12.0f)},
                                         {40, std::exp2(7.0f / 12.0f)}};
  for (auto [step, rate] : cases) EXPECT_FLOAT_EQ(s.pitchForStep(step), rate) << step;
}

TEST(SoundBank, RefusesBadFilesNamingThePlace) {
  // Each pair is a bad text and a piece of the message it must cause. The pieces name the sound,
  // layer or field at fault, so a message that loses its place fails even if it still reports an
  // error.
  const std::pair<const char*, const char*> cases[] = {
      {"{", "test.json: not valid JSON"},
      {"[]", "expected an object with \"sounds\""},
      {R"({"sounds": {}})", "has no sounds"},
      {R"({"sounds": {"a": {"layers": []}}, "extra": 1})", "unknown field \"extra\""},
      {R"({"sounds": {"Loud": {"layers": [{}]}}})", "sound \"Loud\": a name is"},
      {R"({"sounds": {"a": {}}})", "sound \"a\": has no \"layers\""},
      {R"({"sounds": {"a": {"layers": [{}], "volum": 1}}})",
       "sound \"a\": unknown field \"volum\""},
      {R"({"sounds": {"a": {"layers": [{"freq": 1}]}}})", "layer 0: unknown field \"freq\""},
      {R"({"sounds": {"a": {"layers": [{"wave": "sin"}]}}})",
       "\"wave\": \"sin\" is not one of \"sine\", \"triangle\""},
      {R"({"sounds": {"a": {"layers": [{"filter": 3}]}}})", "\"filter\": 3 is not one of"},
      {R"({"sounds": {"a": {"layers": [{"gain": "loud"}]}}})", "\"gain\": expected a number"},
      {R"({"sounds": {"a": {"layers": [{}], "volume": 1.5}}})", "\"volume\": must be 0 to 1"},
      {R"({"sounds": {"a": {"layers": [{}], "pitchSteps": [0, 30]}}})", "30 semitones"},
      {R"({"sounds": {"a": {"layers": [{}], "seed": -1}}})", "\"seed\": expected a whole number"},
      {R"({"sounds": {"a": {"layers": [{}], "voices": 17}}})",
       "\"voices\": expected a whole number from 0 to 16"},
      {R"({"sounds": {"a": {"layers": [{}], "voices": 1.5}}})", "\"voices\": expected"},
      {R"({"sounds": {"a": {"layers": [{"release": -1}]}}})", "sound \"a\": layer 0: "},
      {R"({"sounds": {"a": {"layers": [{"gain": 0}]}}})", "sound \"a\": renders silence"},
  };
  for (auto [text, message] : cases) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(parse(text, error));
    // A substring match: the wording around the piece may change without breaking the case.
    EXPECT_NE(error.find(message), std::string::npos) << error;
    // With a start position of 0, rfind can match at the very beginning or not at all, which makes
    // this a starts-with check.
    EXPECT_EQ(error.rfind("assets/audio/test.json", 0), 0u) << "names the file: " << error;
  }
}

}  // namespace
}  // namespace engine
