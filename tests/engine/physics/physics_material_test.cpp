// SPDX-License-Identifier: MIT
// Physics material files: shared by the colliders that name them, read with their errors
// named, and taking part in contacts like a collider's own values.
#include "engine/physics/physics_material.hpp"

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/scene.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/data/type_registry.hpp"
#include "engine/physics/physics_registration.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace engine::test {
namespace {

// The tests here write small JSON material files into a private directory, build scenes from JSON
// text whose colliders name those files, and check what the colliders, the ball and the error
// texts show. SetUp makes that directory the assets root, so a name such as
// "physics_materials/rubber" resolves inside it. TearDown drops the cached materials, puts the
// former root back and deletes the directory. A test calls write() before build() or a direct
// load, because the file has to be on disk when it is looked up.
class PhysicsMaterialFiles : public PhysicsTest {
 protected:
  void SetUp() override {
    registerPhysicsTypes();
    // The process id and the test's name keep the directories of test processes running side by
    // side apart.
    _root = std::filesystem::temp_directory_path() /
            ("hr_physics_materials_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(_root / "physics_materials");
    _previousRoot = Resources::assetsDirectory();
    Resources::setAssetsDirectory(_root);
  }
  void TearDown() override {
    // A material left in the cache could be handed to a later test that uses the same path with
    // different text.
    Resources::clearCache<PhysicsMaterial>();
    Resources::setAssetsDirectory(_previousRoot);
    std::filesystem::remove_all(_root);
  }
  void write(const std::string& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // text is on disk before the caller goes on.
    std::ofstream(_root / path) << text;
  }
  // Returns an empty list with the reason in error when parsing or building fails; a failed parse
  // skips the build. The callers therefore check the size first and print error with it.
  std::vector<GameObject*> build(const std::string& text, std::string& error) {
    Json doc;
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<GameObject*> out;
    if (!SceneLoader::parse(text, "scenes/test.json", doc, error) ||
        !SceneLoader::build(doc, "scenes/test.json", roots, error)) {
      return out;
    }
    // The active scene takes ownership here, so the returned pointers are plain references that
    // last as long as the scene keeps the objects.
    for (auto& r : roots) out.push_back(SceneManager::activeScene().adopt(std::move(r)));
    return out;
  }
  std::filesystem::path _root;
  std::filesystem::path _previousRoot;
};

TEST_F(PhysicsMaterialFiles, CollidersNamingOneFileShareItAndItWinsOverTheirOwnValues) {
  write("physics_materials/rubber.json", R"({"friction": 0.9, "bounciness": 0.8})");
  std::string error;
  auto objects = build(R"({"objects": [
    {"name": "A", "components": [{"type": "SphereCollider", "fields": {
      "friction": 0.1, "sharedMaterial": "physics_materials/rubber"}}]},
    {"name": "B", "components": [{"type": "BoxCollider", "fields": {
      "sharedMaterial": "physics_materials/rubber"}}]}]})",
                       error);
  ASSERT_EQ(objects.size(), 2u) << error;
  auto* a = objects[0]->getComponent<SphereCollider>();
  auto* b = objects[1]->getComponent<BoxCollider>();
  // Comparing addresses shows that the two colliders hold the same object, not two equal copies.
  EXPECT_EQ(a->sharedMaterial().get(), b->sharedMaterial().get()) << "one object for both";
  // A's own friction is 0.1, but the file's 0.9 is what material() reports while the file is set.
  EXPECT_FLOAT_EQ(a->material().friction, 0.9f);
  EXPECT_FLOAT_EQ(b->material().bounciness, 0.8f);
  a->setSharedMaterial({});
  EXPECT_FLOAT_EQ(a->material().friction, 0.1f) << "back to its own values";
}

TEST_F(PhysicsMaterialFiles, ABouncyFileMakesABallBounce) {
  write("physics_materials/bouncy.json", R"({"bounciness": 1.0, "friction": 0.0})");
  std::string error;
  auto objects = build(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {
      "size": [20, 1, 20], "sharedMaterial": "physics_materials/bouncy"}}]},
    {"name": "Ball", "position": [0, 3, 0], "components": [
      {"type": "SphereCollider", "fields": {"radius": 0.5, "sharedMaterial": "physics_materials/bouncy"}},
      {"type": "Rigidbody"}]}]})",
                       error);
  ASSERT_EQ(objects.size(), 2u) << error;
  GameObject* ball = objects[1];
  float lowest = 10;
  float highestAfter = 0;
  // The floor's top is at y 0 and the ball's radius is 0.5, so the ball touches at y 0.5 after
  // falling 2.5. That takes about 0.7 s, or 36 steps of 0.02 s, so 150 steps leave ample time for
  // the way back up.
  for (int i = 0; i < 150; ++i) {
    steps(1);
    const float y = ball->transform().position().y;
    if (y < lowest) lowest = y;
    // Heights count only once the ball has been near the floor; otherwise its starting height of 3
    // would pass the test without a bounce.
    if (lowest < 0.6f) highestAfter = std::max(highestAfter, y);
  }
  EXPECT_LT(lowest, 0.6f) << "it reached the floor";
  EXPECT_GT(highestAfter, 2.0f) << "and came most of the way back up";
}

TEST_F(PhysicsMaterialFiles, ABadFileIsRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"friction": "high"})", "field \"friction\": expected a number"},
      {R"({"bounciness": -1})", "field \"bounciness\": expected a number of at least 0"},
      {R"({"grip": 1})", "unknown field \"grip\""},
      {R"([1, 2])", "a physics material is an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The cases reuse one file name, so the cache is emptied to have the new text read.
    Resources::clearCache<PhysicsMaterial>();
    write("physics_materials/bad.json", c.text);
    std::string error;
    EXPECT_EQ(PhysicsMaterial::load("physics_materials/bad", error), nullptr);
    // The path is loaded without its extension, yet the message has to give the file's name with
    // it.
    EXPECT_NE(error.find("physics_materials/bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // The same file is now reached through a scene: the build must fail as a whole, and its
    // message must name the field that pointed to the file.
    std::string sceneError;
    auto objects = build(R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider",
      "fields": {"sharedMaterial": "physics_materials/bad"}}]}]})",
                         sceneError);
    EXPECT_TRUE(objects.empty());
    EXPECT_NE(sceneError.find("sharedMaterial"), std::string::npos) << sceneError;
  }
}

}  // namespace
}  // namespace engine::test
