// SPDX-License-Identifier: MIT
#include "engine/anim/animation_clip.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "tests/engine/anim/anim_fixture.hpp"

namespace engine {
namespace {

// Parses clips from JSON text or a scratch file and checks the values sampled from their curves.
// The helpers keep the tests short: one parses and reports the parser's error on failure, the
// other samples a clip's first bone as degrees about Z. Sampling is a static function that is told
// the time, length and looping, so these tests need no animator or world.
std::shared_ptr<AnimationClip> parseClip(const char* text) {
  std::string error;
  auto clip = AnimationClip::parse(nlohmann::json::parse(text), "test.json", error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

// Reads curve 0 only, so it suits clips that animate a single bone.
float zAt(const AnimationClip& clip, float t) {
  return test::zDegrees(
      AnimationClip::sample(clip.curves()[0].rotation, t, clip.length(), clip.loop()));
}

TEST(AnimationClip, SamplesRotationKeysByInterpolation) {
  auto linear = parseClip(R"({"name":"a","length":1,"loop":false,
    "bones":{"B":{"rotation":[[0,0,0,0],[1,0,0,80]]}}})");
  auto ease = parseClip(R"({"name":"a","length":1,"loop":false,"interpolation":"ease",
    "bones":{"B":{"rotation":[[0,0,0,0],[1,0,0,80]]}}})");
  auto step = parseClip(R"({"name":"a","length":1,"loop":false,
    "bones":{"B":{"rotation":[{"t":0,"v":[0,0,0],"interpolation":"step"},[1,0,0,80]]}}})");
  auto looping = parseClip(R"({"name":"a","length":1,"loop":true,
    "bones":{"B":{"rotation":[[0,0,0,0],[0.5,0,0,80]]}}})");
  // Times outside a clip that does not loop hold its end keys: 2.0 gives 80 and -1.0 gives 0. Ease
  // follows 3t² - 2t³, so 0.25 gives 0.15625 of 80, which is 12.5. A step key holds until the next
  // key's exact time. The looping clip's last key is at 0.5, so at 0.75 it is half-way back to 0,
  // and 1.25 wraps to 0.25.
  struct Case {
    const AnimationClip* clip;
    float time;
    float z;
  } cases[] = {
      {linear.get(), 0.0f, 0},    {linear.get(), 0.25f, 20},  {linear.get(), 0.5f, 40},
      {linear.get(), 2.0f, 80},   {linear.get(), -1.0f, 0},   {ease.get(), 0.25f, 12.5f},
      {ease.get(), 0.5f, 40},     {ease.get(), 0.75f, 67.5f}, {step.get(), 0.99f, 0},
      {step.get(), 1.0f, 80},     {looping.get(), 0.25f, 40}, {looping.get(), 0.75f, 40},
      {looping.get(), 1.25f, 40}, {looping.get(), 1.5f, 80},  {looping.get(), 0.0f, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(zAt(*c.clip, c.time), c.z, 0.05f) << "time " << c.time;
  }
}

TEST(AnimationClip, OffsetsAndPositionsAreSampledLinearly) {
  auto clip = parseClip(R"({"name":"bob","length":0.5,
    "bones":{"Hips":{"offset":[[0,0,0,0],[0.25,0,0.1,0]]},
             "Hand":{"position":[[0,1,2,3]]}}})");
  ASSERT_EQ(clip->curves().size(), 2u);
  // The curves are told apart by path, so the test does not depend on the order in which the
  // parser stores them.
  const BoneCurve& hips = clip->curves()[0].path == "Hips" ? clip->curves()[0] : clip->curves()[1];
  const BoneCurve& hand = &hips == &clip->curves()[0] ? clip->curves()[1] : clip->curves()[0];
  EXPECT_TRUE(hips.positionIsOffset);
  EXPECT_FALSE(hand.positionIsOffset);
  // 0.125 is half-way to the key at 0.25, hence half of 0.1.
  EXPECT_NEAR(AnimationClip::sample(hips.position, 0.125f, 0.5f, true).y, 0.05f, 1e-5f);
  // Looping back from the last key to the first over the rest of the clip.
  EXPECT_NEAR(AnimationClip::sample(hips.position, 0.375f, 0.5f, true).y, 0.05f, 1e-5f);
  // A single key holds its value at other times too.
  EXPECT_EQ(AnimationClip::sample(hand.position, 0.3f, 0.5f, true), Vector3(1, 2, 3));
}

TEST(AnimationClip, LoadsEveryClipOfALibraryFileOnce) {
  test::AnimFiles files;
  files.write("lib.json", R"({"clips":[
    {"name":"a","length":1,"bones":{"B":{"rotation":[[0,0,0,0]]}}},
    {"name":"b","length":2,"loop":false,"bones":{"B":{"rotation":[[0,0,0,10]]}}}]})");
  std::string error;
  auto lib = AnimationClip::loadFile("lib.json", error);
  ASSERT_TRUE(lib) << error;
  ASSERT_EQ(lib->size(), 2u);
  EXPECT_EQ((*lib)[1]->name(), "b");
  EXPECT_FLOAT_EQ((*lib)[1]->length(), 2.0f);
  EXPECT_FALSE((*lib)[1]->loop());
  // The second load returns the very same library object, not an equal copy.
  EXPECT_EQ(AnimationClip::loadFile("lib.json", error), lib);
}

}  // namespace
}  // namespace engine
