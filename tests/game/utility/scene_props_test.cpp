// SPDX-License-Identifier: MIT
// The props level designers place: self-removing effects and the random variations.
#include <gtest/gtest.h>

#include <set>

#include "engine/app/type_registration.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/materials.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/tween/tween_module.hpp"
#include "game/game_registration.hpp"
#include "game/utility/auto_destroy_vfx.hpp"
#include "game/utility/bounds_encapsulator.hpp"
#include "game/utility/color_changer.hpp"
#include "game/utility/prop_variations.hpp"
#include "tests/game/scene_text.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace engine;
using game::AutoDestroyVFX;

// Runs the small scene props in a test world: effects that destroy themselves, a random choice
// among children, random turns, a box that grows round its children, a colour cycle and a random
// outline colour. The fixture adds the tween and physics modules before any object is made. Each
// test then builds its objects in code or from scene text through load, lets time pass with tick
// or run, and looks at what is left. Tests that depend on a particular draw seed the shared
// generator before the component exists. A Ref turns false once its object is destroyed, which is
// how removal is seen.
struct ScenePropsTest : ::testing::Test {
  test::TestWorld world;
  ScenePropsTest() {
    world.engine().addModule<TweenModule>();
    world.engine().addModule<PhysicsWorld>();
  }

  // Builds scene text as the level loader does and puts its roots in the scene.
  std::vector<GameObject*> load(const std::string& text) { return game::test::loadSceneText(text); }

  // A one-second burst: every particle lives 0.5 s.
  ParticleSystem& burst(GameObject* o) {
    ParticleSystem& ps = o->addComponent<ParticleSystem>();
    ps.setStartLifetime(MinMaxFloat(0.5f));
    // No steady emission: the ten particles of the burst at time 0 are the only ones in a cycle,
    // so they are all gone at 0.5 s.
    ps.setRateOverTime(0);
    ParticleBurst b;
    b.time = 0;
    b.count = MinMaxFloat(10);
    ps.setBursts({b});
    ps.setDuration(1.0f);
    ps.setLooping(true);  // the effect switches it off
    return ps;
  }
};

TEST_F(ScenePropsTest, EffectRemovesItselfOnceItsParticlesAndItsChildrensAreDone) {
  GameObject* fx = world.create("Effect");
  ParticleSystem& ps = burst(fx);
  GameObject* trail = world.create("Trail", &fx->transform());
  ParticleSystem& child = burst(trail);
  // At 1.5 s the parent's particles, which live 0.5 s, are gone while these still have half a
  // second to go. At 3 s both systems are empty and the whole object must go.
  child.setStartLifetime(MinMaxFloat(2.0f));
  child.setLooping(false);  // the effect switches off only its own system's looping
  fx->addComponent<AutoDestroyVFX>();
  // Read without a tick in between: looping is already off when addComponent returns.
  EXPECT_FALSE(ps.looping());
  Ref<GameObject> ref(fx);
  world.run(1.5);
  EXPECT_TRUE(ref) << "the child's particles still live";
  world.run(1.5);
  EXPECT_FALSE(ref);
}

TEST_F(ScenePropsTest, DisabledEffectIsKeptAndEnablingRestartsTheWait) {
  GameObject* fx = world.create("Effect");
  burst(fx);
  auto& vfx = fx->addComponent<AutoDestroyVFX>();
  Ref<GameObject> ref(fx);
  world.run(0.2);
  // At 0.2 s the particles are still alive, so the effect is in the middle of its wait. The 2 s
  // that follow outlast them all, and the object must stay because nothing is waiting any more.
  vfx.setEnabled(false);
  world.run(2.0);
  EXPECT_TRUE(ref);
  vfx.setEnabled(true);
  world.run(0.1);
  EXPECT_FALSE(ref) << "nothing alive any more: the new wait ends at its first check";
}

TEST_F(ScenePropsTest, ChangeColorReachesChildrenOnlyWhenAsked) {
  GameObject* fx = world.create("Effect");
  ParticleSystem& own = burst(fx);
  ParticleSystem& child = burst(world.create("Child", &fx->transform()));
  auto& vfx = fx->addComponent<AutoDestroyVFX>();
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  vfx.changeColor(red, false);
  EXPECT_EQ(own.startColor().min, red);
  EXPECT_NE(child.startColor().min, red);
  // A second colour is used so that blue on the child can come only from this call.
  vfx.changeColor(blue, true);
  EXPECT_EQ(child.startColor().max, blue);
}

constexpr const char* kLinkedChildren = R"({"objects": [
  {"name": "Trees", "id": 1, "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"}],
   "components": [{"type": "ActivateRandomChild", "fields": {"_linkedTransform": {"ref": 2}}}]},
  {"name": "Shadows", "id": 2, "children": [{"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": "d"}]}
]})";

TEST_F(ScenePropsTest, RandomChildShowsTheSameIndexOnBothSets) {
  std::set<size_t> chosen;
  // One seed could not tell a random choice from a fixed index. Over twelve seeds, a fixed index
  // would leave a single entry in chosen.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    Random::initState(seed);
    auto roots = load(kLinkedChildren);
    world.tick();  // the choice is made before the first frame
    GameObject* trees = roots[0];
    GameObject* shadows = roots[1];
    std::vector<size_t> shown;
    for (size_t i = 0; i < 4; ++i) {
      // Comparing index by index means the linked set must also hide its other three children.
      // Once the two sets agree, counting the shown children of the first is enough.
      EXPECT_EQ(trees->child(i)->activeSelf(), shadows->child(i)->activeSelf()) << seed;
      if (trees->child(i)->activeSelf()) shown.push_back(i);
    }
    ASSERT_EQ(shown.size(), 1u) << seed;
    chosen.insert(shown[0]);
    // The roots are destroyed and a tick follows, so each seed starts without the objects of the
    // one before; the next load uses the same names and ids.
    for (GameObject* r : roots) destroy(r);
    world.tick();
  }
  EXPECT_GT(chosen.size(), 1u) << "the child is drawn at random";
}

TEST_F(ScenePropsTest, RandomChildWithMismatchedLinkShowsNothingAndSaysWhy) {
  test::LogCapture log;
  auto roots = load(R"({"objects": [
    {"name": "Trees", "id": 1, "children": [{"name": "A"}, {"name": "B"}],
     "components": [{"type": "ActivateRandomChild", "fields": {"_linkedTransform": {"ref": 2}}}]},
    {"name": "Shadows", "id": 2, "children": [{"name": "a"}]}
  ]})");
  // Two children against one: an index drawn for the first set might have no partner in the
  // second, so the component shows none at all.
  world.tick();
  EXPECT_TRUE(log.contains("Transforms child count not equal"));
  EXPECT_FALSE(roots[0]->child(0)->activeSelf());
  EXPECT_FALSE(roots[0]->child(1)->activeSelf());
}

TEST_F(ScenePropsTest, StartupRotationWithTheDefaultAxisIsAYawOnly) {
  Random::initState(9);
  GameObject* o = world.create("Rock");
  o->addComponent<game::RandomStartupRotation>();
  // A turn about y leaves the up vector at (0, 1, 0) whatever the angle, while a tilt about x or z
  // would lower its y.
  Vector3 up = o->transform().localRotation() * Vec3::up;
  EXPECT_NEAR(up.y, 1.0f, 1e-5f);
  // One draw in [-360, 360]: the same seed gives the same turn.
  Random::initState(9);
  // Repeats the component's own draw, so the test holds only while the component asks for this
  // range first and draws nothing before it.
  float r = Random::range(-360.0f, 360.0f);
  EXPECT_LT(angle(o->transform().localRotation(), euler(0, r, 0)), 0.01f);
}

TEST_F(ScenePropsTest, RotatorSpinsAboutItsRandomUnitAxisAtItsSpeed) {
  GameObject* o = world.create("Hoop visual");
  auto& rotator = o->addComponent<game::RandomRotator>();
  EXPECT_NEAR(glm::length(rotator.Axis()), 1.0f, 1e-5f);
  // The object starts unrotated, so its angle from the identity is the whole turn made in that
  // second. The angle is the same for any unit axis, so no seed is needed.
  world.run(1.0);
  // 1 degree a second by default, about the drawn axis.
  EXPECT_NEAR(angle(o->transform().localRotation(), identityRotation()), 1.0f, 0.05f);
}

TEST_F(ScenePropsTest, EncapsulatorWrapsChildBoxesWithAMargin) {
  struct Case {
    Vector3 ownCenter, ownSize;
    Vector3 childPosition, childSize;
    Vector3 expectCenter, expectSize;
  };
  const Case cases[] = {
      // The own box already spans the child: 0.2 larger on each axis.
      {{0, 1, 0}, {4, 2, 4}, {0, 1, 0}, {1, 1, 1}, {0, 1, 0}, {4.2f, 2.2f, 4.2f}},
      // A child off to the side stretches the box (the object's position counts too).
      // (The object sits at x = 10: own box 9.5..10.5, child 12..14, so 9.5..14.)
      {{0, 0, 0}, {1, 1, 1}, {3, 0, 0}, {2, 2, 2}, {1.75f, 0, 0}, {4.7f, 2.2f, 2.2f}},
  };
  // The expected boxes are in the object's own space. In the second case x spans 9.5 to 14: the
  // middle is 11.75, less the object's 10 gives 1.75, and the width of 4.5 plus 0.2 gives 4.7. On
  // y and z the child's 2 exceeds the own box's 1, hence 2.2.
  for (const auto& c : cases) {
    // Built outside the scene, so both boxes, the child and the encapsulator are in place before
    // adopt brings them in together.
    auto root = GameObject::createDetached("Gate");
    root->transform().setLocalPosition({10, 0, 0});
    auto& own = root->addComponent<BoxCollider>();
    own.setCenter(c.ownCenter);
    own.setSize(c.ownSize);
    GameObject* part = GameObject::create("Part", &root->transform());
    part->transform().setLocalPosition(c.childPosition);
    part->addComponent<BoxCollider>().setSize(c.childSize);
    root->addComponent<game::BoundsEncapsulator>();
    // Ownership passes to the scene here, so root must not be used from now on; the gate is
    // reached through the returned pointer.
    GameObject* gate = SceneManager::activeScene().adopt(std::move(root));
    auto* box = gate->getComponent<BoxCollider>();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(box->center()[i], c.expectCenter[i], 1e-4f) << i;
      EXPECT_NEAR(box->size()[i], c.expectSize[i], 1e-4f) << i;
    }
  }
}

TEST_F(ScenePropsTest, ColorChangerCyclesItsOwnMaterialInstanceOnly) {
  auto roots = load(R"({"objects": [
    {"name": "Lamp", "components": [
      {"type": "MeshFilter", "fields": {"mesh": "cube"}},
      {"type": "MeshRenderer", "fields": {"materials": ["materials/ground.json"]}},
      {"type": "ColorChanger", "fields": {"_colors": ["#ff0000", "#0000ff"],
                                          "_changeColorDelay": 0.5, "_changeColorDuration": 0.5}}]}
  ]})");
  auto* renderer = roots[0]->getComponent<MeshRenderer>();
  ASSERT_TRUE(renderer->hasInstance()) << "the cycle works on the renderer's own copy";
  std::string error;
  auto asset = Materials::load("materials/ground.json", error);
  ASSERT_TRUE(asset) << error;
  // Noted before the cycle has run, as the value the shared asset must still have at the end.
  const Color assetBefore = asset->color();
  auto instance = renderer->material();
  const Color start = instance->color();
  // 0.4 s lies inside the 0.5 s delay. The next run brings the total to 1.1 s, just past the 1.0 s
  // at which the first delay and change are over, so the colour is then read at rest.
  world.run(0.4);
  EXPECT_EQ(instance->color(), start) << "still in the delay";
  world.run(0.7);  // delay and duration over: one of the two colours exactly
  Color c = instance->color();
  EXPECT_TRUE(c == Color(1, 0, 0, 1) || c == Color(0, 0, 1, 1)) << c.r << " " << c.g << " " << c.b;
  world.run(2.0);
  EXPECT_EQ(asset->color(), assetBefore) << "other users of the material keep its colour";
}

TEST_F(ScenePropsTest, PropsOutliveTheComponentsTheyUse) {
  // The effect's own system goes first: nothing is left to wait for, so the effect goes.
  GameObject* fx = world.create("Effect");
  ParticleSystem& ps = burst(fx);
  ps.setStartLifetime(MinMaxFloat(5.0f));
  fx->addComponent<AutoDestroyVFX>();
  Ref<GameObject> fxRef(fx);
  world.tick(2);
  // The particles would live for 5 s and only a few frames pass in this test, so the effect can go
  // only because its system is gone.
  destroy(&ps);
  world.tick(3);
  EXPECT_FALSE(fxRef);

  // The colour cycle's renderer goes in the middle of a change: the cycle just stops.
  auto roots = load(R"({"objects": [
    {"name": "Lamp", "components": [
      {"type": "MeshFilter", "fields": {"mesh": "cube"}},
      {"type": "MeshRenderer", "fields": {"materials": ["materials/ground.json"]}},
      {"type": "ColorChanger", "fields": {"_colors": ["#ff0000"], "_changeColorDelay": 0.1,
                                          "_changeColorDuration": 0.2}}]}
  ]})");
  // Capture starts after the load, so only what is logged from the renderer's destruction onwards
  // counts.
  test::LogCapture log;
  destroy(roots[0]->getComponent<MeshRenderer>());
  // One second is more than three rounds of 0.1 s delay and 0.2 s change, which gives a cycle that
  // carried on without its renderer time to show up in the log.
  world.run(1.0);
  EXPECT_NE(roots[0]->getComponent<game::ColorChanger>(), nullptr);
  EXPECT_TRUE(log.problems().empty()) << ::testing::PrintToString(log.problems());
}

TEST_F(ScenePropsTest, OutlineTakesOneOfTheListedColours) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    Random::initState(seed);
    auto roots = load(R"({"objects": [
      {"name": "Bush", "components": [
        {"type": "Outline"},
        {"type": "RandomOutlineableColor", "fields": {"_colors": ["#ff0000", "#00ff00"]}}]}
    ]})");
    // No tick comes before this: the colour is already picked when load returns.
    Color c = roots[0]->getComponent<Outline>()->color();
    EXPECT_TRUE(c == Color(1, 0, 0, 1) || c == Color(0, 1, 0, 1)) << seed;
  }
}

}  // namespace
