// SPDX-License-Identifier: MIT
#include "game/zones/finish_zone_v1.hpp"

#include "engine/render/material.hpp"
#include "engine/render/materials.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "tests/game/zones/zones_fixture.hpp"

namespace zones_test {
namespace {

using engine::Color;

// The stage's bars and a prop beside it drawing the same light material.
constexpr const char* kStage = R"({"objects": [
  {"name": "Stage", "components": [
    {"type": "FinishZoneV1", "fields": {"_materialsToChange": ["materials/stage_light"],
      "_availableColorsToChange": ["#ff0000", "#00ff00"]}}],
   "children": [
    {"name": "BarLeft", "components": [{"type": "MeshFilter", "fields": {"mesh": "cube"}},
      {"type": "MeshRenderer", "fields": {"materials": ["materials/stage_light"]}}]},
    {"name": "BarRight", "components": [{"type": "MeshFilter", "fields": {"mesh": "cube"}},
      {"type": "MeshRenderer", "fields": {"materials": ["materials/stage_light"]}}]}]},
  {"name": "Prop", "components": [{"type": "MeshFilter", "fields": {"mesh": "cube"}},
    {"type": "MeshRenderer", "fields": {"materials": ["materials/stage_light"]}}]}
]})";

// Loads a stage whose two bars use the same light material as a separate prop, and checks that the
// bars share one recoloured copy while the asset and the prop keep the original. Each round loads
// the stage, ticks once, compares, repaints the copy and destroys the roots, so the second round
// shows that nothing carries over. renderer looks on the named child, which has to exist, or on
// the root itself when child is null.
const engine::MeshRenderer* renderer(engine::GameObject* root, const char* child) {
  engine::Transform* t = child ? root->transform().find(child) : &root->transform();
  return t->gameObject().getComponent<engine::MeshRenderer>();
}

TEST_F(ZonesTest, FinishStageLightsItsOwnBarsAndLooksAsAtFirstWhenLoadedAgain) {
  std::string error;
  auto light = engine::Materials::load("materials/stage_light", error);
  ASSERT_TRUE(light) << error;
  const Color rest = light->color();
  ASSERT_NE(rest, Color(1, 0, 0, 1)) << "the fixture's first colour must differ from the asset";

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first load" : "loaded again");
    auto roots = load(kStage);
    world.tick();
    const auto* left = renderer(roots[0], "BarLeft");
    const auto* right = renderer(roots[0], "BarRight");
    // Red is the first of the listed colours, and the check on rest above guarantees that it can't
    // be mistaken for the untouched asset.
    EXPECT_EQ(left->sharedMaterial()->color(), Color(1, 0, 0, 1));
    EXPECT_EQ(left->sharedMaterial(), right->sharedMaterial()) << "the bars still batch";
    EXPECT_EQ(renderer(roots[1], nullptr)->sharedMaterial(), light) << "the prop is not the stage";
    EXPECT_EQ(light->color(), rest);
    // What a run would do to the stage's lights before the level is left.
    left->sharedMaterial()->setColor({0, 0, 1, 1});
    // Clears the stage with its blue bars, so red in the second round must come from the new load.
    for (auto* r : roots) engine::destroy(r);
    world.tick();
  }
}

}  // namespace
}  // namespace zones_test
