// SPDX-License-Identifier: MIT
#include "game/zones/swing_target.hpp"

#include "engine/render/material.hpp"
#include "engine/render/materials.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "tests/game/zones/zones_fixture.hpp"

namespace zones_test {
namespace {

using engine::Color;

// USE stands where a JSON boolean belongs, so the text can be parsed only after marker() has
// filled it in. The systems do not play on awake, so one that plays was started by the target.
// Plain has no particle system and checks that such a child is passed over.
constexpr const char* kMarker = R"({"objects": [
  {"name": "Marker", "components": [
    {"type": "SwingTarget", "fields": {"_useVFX": USE, "_vfxHolder": {"ref": 2},
      "_vfxMaterial": "materials/swing_glow.json", "_vfxColors": ["#ff0000", "#0000ff"],
      "_changeVfxColorTimer": 0.1}}],
   "children": [{"name": "Vfx", "id": 2, "children": [
     {"name": "Sparks", "components": [{"type": "ParticleSystem",
       "fields": {"playOnAwake": false, "looping": true, "rateOverTime": 20}}]},
     {"name": "Glow", "components": [{"type": "ParticleSystem",
       "fields": {"playOnAwake": false, "looping": true, "rateOverTime": 5}}]},
     {"name": "Plain"}]},
    {"name": "Lamp", "components": [{"type": "MeshFilter", "fields": {"mesh": "sphere"}},
      {"type": "MeshRenderer", "fields": {"materials": ["materials/swing_glow"]}}]}]}
]})";

std::string marker(bool useVfx) {
  std::string s = kMarker;
  // The search is case-sensitive, so it passes over _useVFX and finds the placeholder.
  s.replace(s.find("USE"), 3, useVfx ? "true" : "false");
  return s;
}

using SwingTargetTest = ZonesTest;

// Reads the material the renderer holds at the moment, which during a swing may differ in colour
// from the loaded asset.
engine::Color lampColor(engine::GameObject* marker) {
  auto* lamp = marker->transform().find("Lamp")->gameObject().getComponent<engine::MeshRenderer>();
  return lamp->sharedMaterial()->color();
}

TEST_F(SwingTargetTest, ActiveItPlaysEveryChildsParticlesAndWalksItsLampsColours) {
  std::string error;
  auto glow = engine::Materials::load("materials/swing_glow.json", error);
  ASSERT_TRUE(glow) << error;
  // Copied before the marker is loaded, as the colour to compare with later.
  const Color rest = glow->color();
  auto roots = load(marker(true));
  auto* target = roots[0]->getComponent<game::SwingTarget>();
  auto systems = roots[0]->getComponentsInChildren<engine::ParticleSystem>();
  ASSERT_EQ(systems.size(), 2u);
  world.tick(3);
  EXPECT_FALSE(target->IsActive());
  EXPECT_EQ(lampColor(roots[0]), rest) << "nothing changes before the swing";
  for (auto* ps : systems) EXPECT_FALSE(ps->isPlaying());

  target->activate();
  EXPECT_TRUE(target->IsActive());
  for (auto* ps : systems) EXPECT_TRUE(ps->isPlaying());
  world.run(1.0);
  const Color c = lampColor(roots[0]);
  EXPECT_NE(c, rest);
  // Neither #ff0000 nor #0000ff has any green, so each step towards them lowers it.
  EXPECT_LT(c.g, rest.g) << "walking between red and blue takes the green out";
  EXPECT_EQ(glow->color(), rest) << "the asset keeps its colour";

  target->deactivate();
  EXPECT_FALSE(target->IsActive());
  for (auto* ps : systems) EXPECT_FALSE(ps->isPlaying());
  // Twice the 0.1 s of the change timer, so a change already begun is over before the settled
  // colour is read.
  world.run(0.2);  // the change under way may finish
  const Color settled = lampColor(roots[0]);
  world.run(1.0);
  EXPECT_EQ(lampColor(roots[0]), settled) << "no new change once it is off";
}

TEST_F(SwingTargetTest, AMarkerLoadedAgainAfterASwingLooksAsAtFirst) {
  std::string error;
  auto glow = engine::Materials::load("materials/swing_glow.json", error);
  ASSERT_TRUE(glow) << error;
  const Color rest = glow->color();
  auto first = load(marker(true));
  first[0]->getComponent<game::SwingTarget>()->activate();
  world.run(1.0);
  // Without a changed colour here, the comparison at the end would prove nothing.
  ASSERT_NE(lampColor(first[0]), rest);
  engine::destroy(first[0]);
  // The tick lets the destruction finish before the marker is loaded again.
  world.tick();

  auto again = load(marker(true));
  world.tick();
  // Fails if the first marker wrote its colours into the shared material, since the second lamp
  // loads the same one.
  EXPECT_EQ(lampColor(again[0]), rest);
}

TEST_F(SwingTargetTest, WithoutEffectsItOnlyKeepsItsState) {
  std::string error;
  auto glow = engine::Materials::load("materials/swing_glow.json", error);
  ASSERT_TRUE(glow) << error;
  const Color rest = glow->color();
  auto roots = load(marker(false));
  auto* target = roots[0]->getComponent<game::SwingTarget>();
  target->activate();
  world.run(1.0);
  EXPECT_TRUE(target->IsActive());
  EXPECT_EQ(lampColor(roots[0]), rest);
  // The holder and its systems are set up as in the other tests, so the switch alone must keep
  // them still.
  for (auto* ps : roots[0]->getComponentsInChildren<engine::ParticleSystem>()) {
    EXPECT_FALSE(ps->isPlaying());
  }
}

}  // namespace
}  // namespace zones_test
