// SPDX-License-Identifier: MIT
#include "engine/anim/body_morph.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "tests/engine/anim/anim_fixture.hpp"

namespace engine {
namespace {

using test::AnimFiles;
using test::LogCapture;
using test::TestWorld;

// The bone Hips/Arm swings 0 → 90 degrees about Z over a looping second.
constexpr const char* kClips = R"({"clips":[
  {"name":"swing","length":1,"loop":true,
   "bones":{"Hips/Arm":{"rotation":[[0,0,0,0],[0.5,0,0,90]]}}}]})";
constexpr const char* kController = R"({"name": "Body", "clipFiles": ["clips.json"],
  "parameters": [{"name": "Fast", "type": "bool"}],
  "defaultState": "Stand",
  "states": [{"name": "Stand"}, {"name": "Swing", "clip": "swing"}],
  "transitions": []})";

// Body
//   Hips
//     Belly (a coloured part whose size and place differ between bodies)
//     Arm   (a bone the animator turns; its rest place differs between bodies)
struct Body {
  GameObject* root;
  Transform* belly;
  Transform* arm;
  MeshRenderer* renderer;
  std::shared_ptr<Material> material;
  Animator* animator;

  Body(const std::string& name, float girth, const Vector4& colour, float shoulder,
       Transform* parent) {
    root = GameObject::create(name, parent);
    Transform* hips = &GameObject::create("Hips", &root->transform())->transform();
    belly = &GameObject::create("Belly", hips)->transform();
    belly->setLocalPosition({0, 0.1f, girth * 0.1f});
    belly->setLocalScale({girth, 1, girth});
    renderer = &belly->gameObject().addComponent<MeshRenderer>();
    material = std::make_shared<Material>(name + " skin");
    material->setColor(colour);
    renderer->setSharedMaterial(material);
    arm = &GameObject::create("Arm", hips)->transform();
    arm->setLocalPosition({shoulder, 0.5f, 0});
    animator = &root->addComponent<Animator>();
    EXPECT_TRUE(animator->setControllerPath("body.controller.json"));
  }
};

class MeshMorphConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.write("clips.json", kClips);
    files.write("body.controller.json", kController);
    holder = GameObject::create("Holder");
    converter = &holder->addComponent<MeshMorphConverter>();
    converter->setDuration(1.0f);
    converter->FinishEvent().add([this](GameObject* model) { finished.push_back(model); });
    thin = std::make_unique<Body>("Thin", 1.0f, Vector4(1, 0, 0, 1), 0.2f, &holder->transform());
    wide = std::make_unique<Body>("Wide", 3.0f, Vector4(0, 0, 1, 1), 0.4f, &holder->transform());
    wide->root->setActive(false);
    thin->animator->play("Swing");
    world.tick();
  }

  AnimFiles files;
  TestWorld world;
  GameObject* holder = nullptr;
  MeshMorphConverter* converter = nullptr;
  std::unique_ptr<Body> thin, wide;
  std::vector<GameObject*> finished;
};

TEST_F(MeshMorphConverterTest, BlendsPartsTowardTheOtherBodyThenHandsItOver) {
  ASSERT_TRUE(converter->convert(thin->root, wide->root));
  EXPECT_TRUE(converter->InProgress());
  world.run(0.5);
  // Half way in time is half way in shape on the smooth curve, on the body still shown.
  EXPECT_TRUE(thin->root->activeSelf());
  EXPECT_FALSE(wide->root->activeSelf());
  EXPECT_NEAR(thin->belly->localScale().x, 2.0f, 0.05f);
  EXPECT_NEAR(thin->belly->localPosition().z, 0.2f, 0.01f);
  const Vector4 c = thin->renderer->material()->color();
  EXPECT_NEAR(c.r, 0.5f, 0.03f);
  EXPECT_NEAR(c.b, 0.5f, 0.03f);
  // The shared material is untouched: other bodies using it keep their colour.
  EXPECT_EQ(thin->material->color(), Vector4(1, 0, 0, 1));
  EXPECT_TRUE(finished.empty());

  world.run(0.55);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0], wide->root);
  EXPECT_FALSE(converter->InProgress());
  EXPECT_FALSE(thin->root->activeSelf());
  EXPECT_TRUE(wide->root->activeSelf());
  // The body put away is its own shape and colour again, ready to be worn later.
  EXPECT_EQ(thin->belly->localScale(), Vector3(1, 1, 1));
  EXPECT_NEAR(thin->belly->localPosition().z, 0.1f, 1e-6f);
  EXPECT_EQ(thin->renderer->sharedMaterial(), thin->material);
  world.tick(5);
  EXPECT_EQ(finished.size(), 1u) << "one finish per conversion";
}

TEST_F(MeshMorphConverterTest, AnimatedBonesKeepTheirAnimationWhileTheirRestMoves) {
  ASSERT_TRUE(converter->convert(thin->root, wide->root));
  world.run(0.5);
  // The animator still swings the arm (it turns between frames) while the shoulder slides
  // toward the wider body's.
  const float z0 = test::zDegrees(thin->arm->localRotation());
  world.tick();
  const float z1 = test::zDegrees(thin->arm->localRotation());
  EXPECT_GT(std::abs(z1 - z0), 1.0f);
  EXPECT_GT(thin->arm->localPosition().x, 0.25f);
  EXPECT_LT(thin->arm->localPosition().x, 0.35f);
}

TEST_F(MeshMorphConverterTest, TheNewBodyCarriesOnWithTheAnimatorState) {
  world.run(0.3);
  const AnimatorStateInfo before = thin->animator->currentStateInfo();
  ASSERT_EQ(before.name, "Swing");
  converter->setDuration(0);
  ASSERT_TRUE(converter->convert(thin->root, wide->root));
  world.tick();
  ASSERT_EQ(finished.size(), 1u);
  const AnimatorStateInfo after = wide->animator->currentStateInfo();
  EXPECT_EQ(after.name, "Swing");
  EXPECT_NEAR(after.normalizedTime, before.normalizedTime, 0.05f);
  // The new body stands where the old one stood, turned the same way.
  EXPECT_EQ(wide->root->transform().position(), thin->root->transform().position());
}

TEST_F(MeshMorphConverterTest, OneConversionAtATimeAndBothModelsNeeded) {
  LogCapture log;
  EXPECT_FALSE(converter->convert(thin->root, nullptr));
  EXPECT_FALSE(converter->InProgress());
  ASSERT_TRUE(converter->convert(thin->root, wide->root));
  EXPECT_FALSE(converter->convert(wide->root, thin->root));
  EXPECT_TRUE(log.contains("already running"));
  world.run(1.1);
  EXPECT_EQ(finished.size(), 1u);
  // Back again: the way from the wide body to the thin one is open now.
  EXPECT_TRUE(converter->convert(wide->root, thin->root));
  world.run(1.1);
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished[1], thin->root);
  EXPECT_TRUE(thin->root->activeSelf());
}

TEST_F(MeshMorphConverterTest, ABodyIntoItselfFinishesAtOnceUnchanged) {
  ASSERT_TRUE(converter->convert(thin->root, thin->root));
  world.tick();
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0], thin->root);
  EXPECT_TRUE(thin->root->activeSelf());
  EXPECT_FALSE(wide->root->activeSelf());
  EXPECT_EQ(thin->belly->localScale(), Vector3(1, 1, 1));
}

TEST_F(MeshMorphConverterTest, ATargetDestroyedMidwayEndsTheConversionWithoutAFinish) {
  LogCapture log;
  ASSERT_TRUE(converter->convert(thin->root, wide->root));
  world.run(0.5);
  destroyImmediate(wide->root);
  world.tick();
  EXPECT_FALSE(converter->InProgress());
  EXPECT_TRUE(finished.empty());
  EXPECT_EQ(thin->belly->localScale(), Vector3(1, 1, 1));
  EXPECT_TRUE(log.contains("gone"));
}

TEST_F(MeshMorphConverterTest, PartsOnlyTheShownBodyHasShrinkAway) {
  Transform* hat = &GameObject::create("Hat", &thin->root->transform())->transform();
  ASSERT_TRUE(converter->convert(thin->root, wide->root));
  world.run(0.5);
  EXPECT_NEAR(hat->localScale().x, 0.5f, 0.05f);
  world.run(0.6);
  EXPECT_EQ(hat->localScale(), Vector3(1, 1, 1)) << "restored on the body put away";
}

}  // namespace
}  // namespace engine
