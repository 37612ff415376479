// SPDX-License-Identifier: MIT
// Particle systems, headless: emission by bursts and rate, the alive state with and without
// children, stop and clear, the particle cap, start colours, shapes, spaces, gravity and
// replayable draws.
#include "engine/render/particle_system.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "tests/support/test_world.hpp"

using namespace engine;
using engine::test::TestWorld;

namespace {

// Runs particle systems in a world without a window and checks what they report after a known
// stretch of time. The fixture's helper hands out a quiet system that emits nothing by itself, so
// a test switches on just the feature it measures and can predict exact counts. Simulated time
// moves through the world, by seconds with run or by frames with tick, while emit, clear, stop and
// a lowered cap take effect at once. Settings meant for a whole run go in before the first
// advance. The last test builds worlds of its own, so that whole runs can be compared.
class Particles : public ::testing::Test {
 protected:
  // A one-shot system: no rate, no bursts, long-lived particles, not looping.
  ParticleSystem& system(const char* name = "Effect", Transform* parent = nullptr) {
    GameObject* o = world.create(name, parent);
    // By default a component plays as soon as it is added, so the settings below reach a system
    // that is already running. They must be in before the world first advances, or its first frame
    // would use the defaults.
    auto& ps = o->addComponent<ParticleSystem>();
    ps.setLooping(false);
    ps.setDuration(1.0f);
    ps.setRateOverTime(0);
    // Longer than any run in these tests. Unless a test shortens it, no particle dies of age and
    // the live count equals the number emitted, up to the cap.
    ps.setStartLifetime(100.0f);
    // A fixed seed makes draws from a range come out the same on every run of the test.
    ps.setRandomSeed(7);
    return ps;
  }
  TestWorld world;
};

// [SECTION] Emission

TEST_F(Particles, BurstsEmitTheirCountAtTheirTimesAndRepeatByCycle) {
  struct Case {
    const char* what;
    ParticleBursts bursts;
    double after;
    // A negative value means the exact count is not known beforehand; the loop then checks the
    // range 10 to 20 instead.
    int want;
  } cases[] = {
      {"one burst at the start", {{0.0f, 30.0f}}, 1 / 60.0, 30},
      {"a later burst has not fired yet", {{0.5f, 12.0f}}, 0.4, 0},
      {"a later burst has fired", {{0.5f, 12.0f}}, 0.6, 12},
      {"three cycles 0.1 s apart", {{0.0f, 5.0f, 3, 0.1f}}, 0.35, 15},
      {"two bursts", {{0.0f, 4.0f}, {0.2f, 6.0f}}, 0.5, 10},
      {"a count range gives a count inside it", {{0.0f, {10.0f, 20.0f}}}, 0.1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystem& ps = system();
    ps.setBursts(c.bursts);
    // Three cycles 0.1 s apart fire at 0, 0.1 and 0.2, so by 0.35 s a burst of 5 has given 15
    // particles.
    world.run(c.after);
    if (c.want >= 0) {
      EXPECT_EQ(ps.particleCount(), c.want);
    } else {
      EXPECT_GE(ps.particleCount(), 10);
      EXPECT_LE(ps.particleCount(), 20);
    }
    // The world is shared by all cases, so each one removes its system before the next is made.
    destroyImmediate(&ps.gameObject());
  }
}

TEST_F(Particles, RateEmissionCountsParticlesPerSecondAtAnyFrameRate) {
  // At 1/144 s a frame is worth only 10/144, about 0.07 of a particle. The fraction has to carry
  // over between frames, or short frames would emit nothing.
  for (double dt : {1 / 60.0, 1 / 30.0, 1 / 144.0, 0.1}) {
    SCOPED_TRACE(dt);
    ParticleSystem& ps = system();
    // A system that does not loop stops emitting at its duration, so this must exceed the 2.5 s
    // run below.
    ps.setDuration(10);
    ps.setRateOverTime(10);
    world.run(1.0, dt);
    EXPECT_EQ(ps.particleCount(), 10);
    world.run(1.5, dt);
    // The count is cumulative: 10 from the first second and 15 from the next 1.5 s.
    EXPECT_EQ(ps.particleCount(), 25);
    destroyImmediate(&ps.gameObject());
  }
}

TEST_F(Particles, ALoopingSystemRepeatsItsBurstsEveryCycle) {
  ParticleSystem& ps = system();
  ps.setLooping(true);
  ps.setDuration(0.5f);
  ps.setBursts({{0.0f, 3.0f}});
  world.run(1.05);  // cycles start at 0, 0.5 and 1.0
  // Three cycles have begun, each with one burst of 3. The extra 0.05 s above keeps the check
  // clear of the moment the third cycle starts.
  EXPECT_EQ(ps.particleCount(), 9);
  EXPECT_TRUE(ps.isEmitting());
}

TEST_F(Particles, StreamParticlesAreSpreadOverTheFrameNotClumped) {
  ParticleSystem& ps = system();
  ps.setShape(ParticleShape::Cone);
  // With no angle and no radius, particles leave one point straight along z, so z is simply speed
  // times age.
  ps.setAngle(0);
  ps.setRadius(0);
  ps.setStartSpeed(6.0f);
  ps.setDuration(10);
  ps.setRateOverTime(240);  // four a frame
  world.tick(10);
  std::vector<float> z;
  for (const Particle& p : ps.particles()) z.push_back(p.position.z);
  // Sorted so that the check does not depend on the order in which the system stores its
  // particles.
  std::sort(z.begin(), z.end());
  ASSERT_EQ(z.size(), 40u);
  // At 240 a second, births are 1/240 s apart, which at speed 6 is a gap of 0.025. Four particles
  // born together each frame would show gaps of 0 and 0.1 instead.
  for (size_t i = 1; i < z.size(); ++i) EXPECT_NEAR(z[i] - z[i - 1], 6.0f / 240, 1e-3f);
}

TEST_F(Particles, TheCapDropsWhatWouldGoPastIt) {
  ParticleSystem& ps = system();
  ps.setMaxParticles(100);
  ps.setBursts({{0.0f, 500.0f}});
  ps.setRateOverTime(50);
  world.run(0.5);
  EXPECT_EQ(ps.particleCount(), 100);
  // Direct emission obeys the same cap as bursts and rate: with 100 alive, none of the 10 gets in.
  ps.emit(10);
  EXPECT_EQ(ps.particleCount(), 100);
  ps.setMaxParticles(40);
  // Lowering the cap removes live particles at once, with no frame in between.
  EXPECT_EQ(ps.particleCount(), 40);
}

TEST_F(Particles, AChangedStartColourGoesToNewParticlesOnly) {
  ParticleSystem& ps = system();
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  ps.setStartColor(red);
  ps.emit(5);
  // A frame passes so that the red particles have been updated once before the setting changes.
  // The second emit is counted without a frame, as it adds its particles at once.
  world.tick();
  ps.setStartColor(blue);
  ps.emit(5);
  ASSERT_EQ(ps.particleCount(), 10);
  int reds = 0, blues = 0;
  for (const Particle& p : ps.particles()) {
    reds += p.color == red;
    blues += p.color == blue;
  }
  EXPECT_EQ(reds, 5);
  EXPECT_EQ(blues, 5);
  // A range gives colours between its ends.
  ps.clear();
  ps.setStartColor({red, blue});
  ps.emit(50);
  for (const Particle& p : ps.particles()) {
    // Along the line from red to blue, red falls as blue rises: at 0.3 of the way they are 0.7 and
    // 0.3. Drawing each channel separately would break the sum of 1.
    EXPECT_NEAR(p.color.r + p.color.b, 1.0f, 1e-5f);
    EXPECT_EQ(p.color.g, 0.0f);
  }
}

// [SECTION] Alive, stop and clear

TEST_F(Particles, WithoutLoopingItIsAliveWhileEmittingAndWhileParticlesLiveThenNot) {
  ParticleSystem& ps = system();
  ps.setRateOverTime(20);
  ps.setStartLifetime(0.5f);
  world.run(0.9);
  EXPECT_TRUE(ps.isEmitting());
  EXPECT_TRUE(ps.isAlive());
  world.run(0.2);  // past the duration: no more emission, particles still flying
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_GT(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isAlive());
  int before = ps.particleCount();
  world.tick();
  EXPECT_LE(ps.particleCount(), before);
  // By now about 1.6 s have passed. The last particle was born no later than 1.0 s and lives 0.5
  // s, so none can outlast 1.5 s.
  world.run(0.5);  // every particle's lifetime is over
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isAlive());
  // Playback ends by itself once emission is over and the last particle has died; nothing called
  // stop.
  EXPECT_FALSE(ps.isPlaying());
  // Played again, it starts afresh.
  ps.play();
  world.tick();
  EXPECT_TRUE(ps.isAlive());
}

TEST_F(Particles, StopEndsEmissionAndLetsLiveParticlesFinish) {
  ParticleSystem& ps = system();
  ps.setLooping(true);
  ps.setRateOverTime(30);
  ps.setStartLifetime(1.0f);
  world.run(2.0);
  // At 30 a second and a life of 1 s, about 30 are alive in the steady state; 20 leaves room for
  // frame rounding.
  ASSERT_GT(ps.particleCount(), 20);
  ps.stop();
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isAlive()) << "its particles still fly";
  int last = ps.particleCount();
  // Fifty frames are about 0.83 s, less than the 1 s lifetime, so the youngest particles must
  // still be there after the loop. The 0.25 s that follows takes them past it.
  for (int i = 0; i < 50; ++i) {
    world.tick();
    ASSERT_LE(ps.particleCount(), last) << "no new particles after stop";
    last = ps.particleCount();
  }
  EXPECT_GT(ps.particleCount(), 0);
  world.run(0.25);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isAlive());

  ps.play();
  world.run(0.5);
  ASSERT_GT(ps.particleCount(), 0);
  // The first argument includes the children; the second drops live particles at once instead of
  // letting them finish.
  ps.stop(true, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isAlive());
}

TEST_F(Particles, ClearRemovesParticlesButPlaybackGoesOn) {
  ParticleSystem& ps = system();
  ps.setLooping(true);
  ps.setRateOverTime(30);
  world.run(0.5);
  ps.clear();
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_TRUE(ps.isAlive());
  world.run(0.5);
  EXPECT_GT(ps.particleCount(), 10);
}

TEST_F(Particles, AliveWithChildrenCountsTheSystemsOnActiveObjectsBelow) {
  ParticleSystem& parent = system("Effect");
  ParticleSystem& child = system("Sparks", &parent.transform());
  ParticleSystem& grandchild = system("Smoke", &child.transform());
  child.setBursts({{0.0f, 5.0f}});
  child.setStartLifetime(0.5f);
  grandchild.setStartLifetime(2.0f);
  grandchild.setBursts({{0.0f, 3.0f}});
  world.run(1.2);  // the duration is over for all; only the grandchild's particles live
  EXPECT_FALSE(parent.isAlive(false));
  EXPECT_FALSE(child.isAlive(false));
  EXPECT_TRUE(grandchild.isAlive(false));
  EXPECT_TRUE(parent.isAlive(true));
  EXPECT_TRUE(parent.isAlive()) << "children count by default";
  // A switched-off child is gone, not frozen: it no longer keeps the effect alive.
  grandchild.gameObject().setActive(false);
  EXPECT_FALSE(parent.isAlive(true));
  grandchild.gameObject().setActive(true);
  // Switching the grandchild back on starts it afresh. Its burst fires at once and lives 2 s, so
  // 2.5 s is enough for the whole effect to end again.
  world.run(2.5);
  EXPECT_FALSE(parent.isAlive(true));

  // Play, stop and clear reach the children unless told otherwise.
  parent.play();
  world.tick();
  EXPECT_EQ(child.particleCount(), 5);
  EXPECT_EQ(grandchild.particleCount(), 3);
  parent.clear(false);
  // The child keeps its 5 particles because false limits the call to the parent; the plain call
  // below reaches down.
  EXPECT_EQ(child.particleCount(), 5);
  parent.clear();
  EXPECT_EQ(child.particleCount(), 0);
  parent.stop(false);
  EXPECT_TRUE(child.isEmitting());
  parent.stop();
  EXPECT_FALSE(child.isEmitting());
}

TEST_F(Particles, PlayOnAwakeStartsItAndSwitchingOffEndsIt) {
  GameObject* o = world.create("Puff");
  auto& ps = o->addComponent<ParticleSystem>();
  EXPECT_TRUE(ps.isPlaying()) << "plays on awake by default";
  world.run(1.0);
  EXPECT_GT(ps.particleCount(), 0);
  o->setActive(false);
  // Switching the object off removes the particles immediately, before any frame runs.
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isAlive());
  o->setActive(true);
  EXPECT_TRUE(ps.isPlaying());

  auto& idle = world.create("Idle")->addComponent<ParticleSystem>();
  idle.setPlayOnAwake(false);
  // The component started playing when it was added, so turning off play on awake afterwards does
  // not halt it; it has to be stopped as well.
  idle.stop();
  world.run(0.5);
  EXPECT_EQ(idle.particleCount(), 0);
  EXPECT_FALSE(idle.isAlive());
  // emit works on a stopped system, and its particles still move and die.
  idle.setStartLifetime(0.2f);
  idle.emit(4);
  EXPECT_TRUE(idle.isAlive());
  world.run(0.3);
  EXPECT_FALSE(idle.isAlive());
}

TEST_F(Particles, PauseFreezesEverything) {
  ParticleSystem& ps = system();
  ps.setRateOverTime(10);
  world.run(0.5);
  ps.pause();
  // A copy of the position, not a reference, so that it can be compared with the particle after
  // the pause.
  Vector3 first = ps.particles().front().position;
  int count = ps.particleCount();
  world.run(0.5);
  EXPECT_EQ(ps.particleCount(), count);
  EXPECT_EQ(ps.particles().front().position, first);
  ps.play();
  world.run(0.3);
  EXPECT_GT(ps.particleCount(), count);
}

// [SECTION] Motion

TEST_F(Particles, GravityPullsAndDragSlows) {
  ParticleSystem& ps = system();
  ps.setShape(ParticleShape::Point);
  ps.setStartSpeed(0.0f);
  ps.setGravityModifier(1.0f);
  ps.setSimulationSpace(ParticleSpace::World);
  ps.emit(1);
  world.run(1.0);
  const Particle& p = ps.particles().front();
  // Falling from rest for 1 s covers half of g. The tolerance leaves room for motion computed in
  // frame-sized steps.
  EXPECT_NEAR(p.position.y, -0.5f * ParticleSystem::kGravity, 0.1f);
  EXPECT_NEAR(p.velocity.y, -ParticleSystem::kGravity, 1e-3f);

  ParticleSystem& slow = system();
  slow.setShape(ParticleShape::Cone);
  slow.setAngle(0);
  slow.setRadius(0);
  slow.setStartSpeed(4.0f);
  slow.setDrag(2.0f);
  slow.emit(1);
  world.run(0.5);
  // Drag is an exponential decay: speed 4 with drag 2 over 0.5 s gives 4 times e to the -1, about
  // 1.47.
  EXPECT_NEAR(glm::length(slow.particles().front().velocity), 4.0f * std::exp(-1.0f), 1e-3f);
}

TEST_F(Particles, LocalParticlesMoveWithTheirSystemWorldOnesStayBehind) {
  ParticleSystem& local = system();
  local.setSimulationSpace(ParticleSpace::Local);
  ParticleSystem& worldly = system();
  worldly.setSimulationSpace(ParticleSpace::World);
  for (ParticleSystem* ps : {&local, &worldly}) {
    ps->setShape(ParticleShape::Point);
    // With no speed of their own, the particles can only change place if the system carries them.
    ps->setStartSpeed(0.0f);
    ps->emit(1);
  }
  world.tick();
  local.transform().setPosition({5, 0, 0});
  worldly.transform().setPosition({5, 0, 0});
  world.tick();
  EXPECT_NEAR(local.worldPosition(local.particles().front()).x, 5, 1e-5f);
  EXPECT_NEAR(worldly.worldPosition(worldly.particles().front()).x, 0, 1e-5f);
  EXPECT_TRUE(local.worldBounds().contains({5, 0, 0}));
  // Switching space keeps particles where they are.
  local.setSimulationSpace(ParticleSpace::World);
  EXPECT_NEAR(local.worldPosition(local.particles().front()).x, 5, 1e-5f);
}

TEST_F(Particles, ShapesEmitFromWhereTheyShould) {
  struct Case {
    ParticleShape shape;
    const char* what;
  } cases[] = {{ParticleShape::Point, "point"},
               {ParticleShape::Sphere, "sphere"},
               {ParticleShape::Cone, "cone"},
               {ParticleShape::Box, "box"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystem& ps = system();
    ps.setShape(c.shape);
    ps.setRadius(2.0f);
    ps.setAngle(30);
    ps.setBoxSize({1, 2, 3});
    ps.setStartSpeed(1.0f);
    ps.emit(300);
    for (const Particle& p : ps.particles()) {
      switch (c.shape) {
        case ParticleShape::Point:
          EXPECT_EQ(p.position, Vec3::zero);
          EXPECT_NEAR(glm::length(p.velocity), 1.0f, 1e-5f);
          break;
        case ParticleShape::Sphere:
          EXPECT_LE(glm::length(p.position), 2.0f + 1e-5f);
          // A velocity that points away from the centre has a dot product of zero or more with the
          // position. The small slack covers particles born almost at the centre.
          EXPECT_GT(glm::dot(p.velocity, p.position), -1e-6f) << "outward";
          break;
        case ParticleShape::Cone:
          EXPECT_NEAR(p.position.z, 0, 1e-6f);
          EXPECT_LE(glm::length(Vector2(p.position)), 2.0f + 1e-5f);
          EXPECT_LE(engine::angle(p.velocity, Vec3::forward), 30.0f + 1e-3f);
          break;
        case ParticleShape::Box:
          // The box is centred on the system, so the limits are half of its sizes 1, 2 and 3.
          EXPECT_LE(std::fabs(p.position.x), 0.5f);
          EXPECT_LE(std::fabs(p.position.y), 1.0f);
          EXPECT_LE(std::fabs(p.position.z), 1.5f);
          EXPECT_EQ(p.velocity, Vec3::forward);
          break;
      }
    }
    destroyImmediate(&ps.gameObject());
  }
}

TEST_F(Particles, ColourAndSizeFollowTheirCurvesOverLife) {
  ParticleSystem& ps = system();
  ps.setStartLifetime(2.0f);
  ps.setStartColor(Color{1, 0.5f, 0, 1});
  ps.setSizeOverLifetime({{0, 1}, {1, 0}});
  ps.emit(1);
  world.run(1.5);  // three quarters of its life: the default fade is half-way out
  const Particle& p = ps.particles().front();
  Color c = ps.currentColor(p);
  EXPECT_NEAR(c.a, 0.5f, 0.02f);
  EXPECT_NEAR(c.g, 0.5f, 1e-6f);
  // The size runs from 1 down to 0 over life, so at three quarters it is 0.25.
  EXPECT_NEAR(ps.currentSize(p), 0.25f, 0.02f);
  // An empty list of keys gives 1, which leaves a multiplied value unchanged. A single key, as
  // below, holds its value at later times too.
  EXPECT_EQ(evaluate(FloatKeys{}, 0.3f), 1.0f);
  EXPECT_EQ(evaluate(ColorKeys{{0.2f, Colors::red}}, 0.9f), Colors::red);
}

TEST(ParticleSystem, TheSameSetUpGivesTheSameParticlesEveryRun) {
  // Each call makes a new world and system, so two runs share nothing but the seed. Speed and
  // lifetime are ranges, which gives different seeds something to differ in.
  auto run = [](uint32_t seed) {
    TestWorld w;
    auto& ps = w.create("Fx")->addComponent<ParticleSystem>();
    ps.setRandomSeed(seed);
    ps.setShape(ParticleShape::Sphere);
    ps.setStartSpeed({1.0f, 3.0f});
    ps.setStartLifetime({1.0f, 2.0f});
    ps.setRateOverTime(50);
    w.run(0.5);
    std::vector<Vector3> out;
    for (const Particle& p : ps.particles()) out.push_back(p.position);
    return out;
  };
  EXPECT_EQ(run(0), run(0)) << "the automatic seed replays";
  EXPECT_EQ(run(42), run(42));
  EXPECT_NE(run(42), run(43));
}

}  // namespace
