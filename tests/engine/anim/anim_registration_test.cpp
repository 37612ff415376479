// SPDX-License-Identifier: MIT
#include "engine/anim/anim_registration.hpp"

#include <gtest/gtest.h>

#include "engine/data/object_cloner.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/data/type_registry.hpp"
#include "tests/engine/anim/anim_fixture.hpp"

namespace engine {
namespace {

// Checks that an animator described in scene JSON comes out with its fields set, and that a bad
// controller path stops the build. SetUp registers the types and writes a clip and a controller
// into the scratch folder, and build() wraps a test's fields in a one-object scene. The scratch
// folder is declared before the world, so it is made first and still exists while the world is
// torn down.
class AnimRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAnimationTypes();
    ObjectCloner::install();
    files.write("clips.json", R"({"name":"wave","length":1,
      "bones":{"Arm":{"rotation":[[0,0,0,0],[0.5,0,0,90]]}}})");
    files.write("animation/controllers/c.json", R"({"clipFiles":["clips.json"],
      "parameters":[{"name":"Waving","type":"bool","default":true}],
      "states":[{"name":"Wave","clip":"wave"}]})");
  }
  // The animator is written as disabled, so a test decides when it starts to play. Parsing and
  // building share `error`, and a parse failure returns before `roots` is touched.
  bool build(const std::string& fields, std::vector<std::unique_ptr<GameObject>>& roots,
             std::string& error) {
    Json doc;
    std::string text = R"({"objects":[{"name":"Waver","components":[
        {"type":"Animator","enabled":false,"fields":)" +
                       fields + R"(}],
        "children":[{"name":"Arm"}]}]})";
    if (!SceneLoader::parse(text, "scene.json", doc, error)) return false;
    return SceneLoader::build(doc, "scene.json", roots, error);
  }

  test::AnimFiles files;
  test::TestWorld world;
};

TEST_F(AnimRegistration, ASceneSetsTheAnimatorsFieldsAndTheControllerWakesWithIt) {
  std::vector<std::unique_ptr<GameObject>> roots;
  std::string error;
  ASSERT_TRUE(build(R"({"controller":"animation/controllers/c.json","applyRootMotion":true,
                        "speed":0.5})",
                    roots, error))
      << error;
  GameObject* o = roots.front().get();
  auto* a = o->getComponent<Animator>();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->typeName(), "Animator");
  EXPECT_TRUE(a->applyRootMotion());
  EXPECT_FLOAT_EQ(a->speed(), 0.5f);
  EXPECT_FALSE(a->enabled());
  EXPECT_EQ(a->controllerPath(), "animation/controllers/c.json");
  // Only ownership moves to the scene, so `o` and `a` still point to the same objects.
  SceneManager::activeScene().adopt(std::move(roots.front()));
  // The parameter already reads its default of true, though the animator is still disabled.
  EXPECT_TRUE(a->getBool("Waving"));
  a->setEnabled(true);
  world.tick(15);  // a quarter second at half speed: a quarter of the way to 90
  EXPECT_NEAR(test::zDegrees(o->transform().find("Arm")->localRotation()), 22.5f, 1.0f);

  // A clone gets the same controller with fresh parameters.
  a->setBool("Waving", false);
  // The source's parameter was just set to false, so a true on the clone must come from the
  // controller's default and not from copied state.
  GameObject* copy = instantiate(*o);
  ASSERT_TRUE(copy);
  auto* b = copy->getComponent<Animator>();
  ASSERT_TRUE(b && b->controller());
  // Both animators point to one controller object; only their parameter values are separate.
  EXPECT_EQ(b->controller(), a->controller());
  EXPECT_TRUE(b->getBool("Waving"));
  EXPECT_FLOAT_EQ(b->speed(), 0.5f);
}

TEST_F(AnimRegistration, ABadControllerPathIsRefusedNamingTheFileObjectAndField) {
  std::vector<std::unique_ptr<GameObject>> roots;
  std::string error;
  EXPECT_FALSE(build(R"({"controller":"animation/controllers/none.json"})", roots, error));
  // The fragments are looked for one by one, so the wording between them may change.
  for (const char* part : {"scene.json", "Waver", "controller", "none.json"}) {
    EXPECT_NE(error.find(part), std::string::npos) << error;
  }
  EXPECT_TRUE(roots.empty());
}

}  // namespace
}  // namespace engine
