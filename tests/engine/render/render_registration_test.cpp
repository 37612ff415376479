// SPDX-License-Identifier: MIT
// The render components' fields through the registry: a template's instance carries what its
// file set (a renderer's slots, a filter's mesh, a particle system's bursts), as copies
// straight from the kept tree, and sharing nothing that a change to one would show in the
// other.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/data/object_cloner.hpp"
#include "engine/data/resources.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/render/materials.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/meshes.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_registration.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

namespace engine::test {
namespace {

constexpr const char* kTemplate = R"({"objects": [
  {"name": "ASpinningHoopWithSparks", "components": [
    {"type": "MeshFilter", "fields": {"mesh": "cube"}},
    {"type": "MeshRenderer", "fields": {"materials": ["materials/test_rim", "materials/test_tape"]}},
    {"type": "ParticleSystem", "fields": {"bursts": [[0.25, 12], [1.5, 3]]}}
  ]}
]})";

class RenderRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    registerRenderTypes();
    rim = std::make_shared<Material>("rim");
    tape = std::make_shared<Material>("tape");
    Materials::add("materials/test_rim", rim);
    Materials::add("materials/test_tape", tape);
  }
  void TearDown() override { Resources::clearCache(); }

  std::shared_ptr<Material> rim, tape;
  TestWorld world;
  LogCapture log;
};

TEST_F(RenderRegistration, ATemplatesCloneCarriesTheSlotsTheMeshAndTheBurstsItsFileSet) {
  Json doc;
  std::string error;
  ASSERT_TRUE(SceneLoader::parse(kTemplate, "prefabs/test_hoop.json", doc, error)) << error;
  std::unique_ptr<GameObject> kept;
  std::vector<FieldSet> fields;
  ASSERT_TRUE(SceneLoader::buildTemplate(doc, "prefabs/test_hoop.json", kept, error, &fields))
      << error;

  // As a template's instance is made (the fields the file set), and as a live object is
  // cloned (every field).
  for (const std::vector<FieldSet>* set : {&fields, static_cast<std::vector<FieldSet>*>(nullptr)}) {
    SCOPED_TRACE(set ? "the fields the file set" : "every field");
    auto copy = ObjectCloner::clone(*kept, error, set);
    ASSERT_TRUE(copy) << error;
    EXPECT_EQ(copy->name(), "ASpinningHoopWithSparks");

    auto* renderer = copy->getComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
    EXPECT_EQ(renderer->sharedMaterials()[0], rim);
    EXPECT_EQ(renderer->sharedMaterials()[1], tape);
    // The clone's own instance leaves the template's slot and the shared material alone.
    renderer->material(0)->setColor(Colors::red);
    EXPECT_EQ(kept->getComponent<MeshRenderer>()->sharedMaterials()[0], rim);
    EXPECT_EQ(rim->color(), Colors::white);

    auto* filter = copy->getComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->sharedMesh(), Meshes::get("cube"));

    auto* sparks = copy->getComponent<ParticleSystem>();
    ASSERT_NE(sparks, nullptr);
    ASSERT_EQ(sparks->bursts().size(), 2u);
    EXPECT_FLOAT_EQ(sparks->bursts()[0].time, 0.25f);
    EXPECT_FLOAT_EQ(sparks->bursts()[0].count.min, 12.0f);
    EXPECT_FLOAT_EQ(sparks->bursts()[0].count.max, 12.0f);
    EXPECT_FLOAT_EQ(sparks->bursts()[1].time, 1.5f);
    EXPECT_FLOAT_EQ(sparks->bursts()[1].count.min, 3.0f);
    sparks->setBursts({});
    EXPECT_EQ(kept->getComponent<ParticleSystem>()->bursts().size(), 2u);
  }
  EXPECT_TRUE(log.problems().empty()) << log.problems().front();
}

}  // namespace
}  // namespace engine::test
