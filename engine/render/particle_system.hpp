// SPDX-License-Identifier: MIT
// Particle effects: particles emitted at a rate and in timed bursts from a shape, each with
// its own lifetime, speed, size and colour, pulled by gravity, faded over their life, and
// drawn as round soft camera-facing quads in one draw call per system. The simulation runs
// in the component's update on scaled time, with a seeded generator of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/pooled.hpp"
#include "engine/math/bounds.hpp"
#include "engine/math/color.hpp"

namespace engine {

class Material;

// A constant, or a uniform draw between two values.
struct MinMaxFloat {
  float min = 0.0f;
  float max = 0.0f;
  MinMaxFloat() = default;
  MinMaxFloat(float constant) : min(constant), max(constant) {}
  MinMaxFloat(float a, float b) : min(a), max(b) {}
  bool isConstant() const { return min == max; }
};

// A constant colour, or a uniform mix between two (all channels by one draw).
struct MinMaxColor {
  Color min = Colors::white;
  Color max = Colors::white;
  MinMaxColor() = default;
  MinMaxColor(const Color& constant) : min(constant), max(constant) {}
  MinMaxColor(const Color& a, const Color& b) : min(a), max(b) {}
};

// Linear between keys over a particle's life (0 at birth, 1 at death); before the first
// key the first value holds, after the last the last. No keys: 1 (white, full size).
struct ColorKey {
  float time = 0.0f;
  Color color = Colors::white;
};
struct FloatKey {
  float time = 0.0f;
  float value = 1.0f;
};
// A system's keys and bursts come with every effect cloned from a template: their storage
// comes from the object pool.
using ColorKeys = detail::PooledVector<ColorKey>;
using FloatKeys = detail::PooledVector<FloatKey>;
Color evaluate(const ColorKeys& keys, float t);
float evaluate(const FloatKeys& keys, float t);

struct ParticleBurst {
  float time = 0.0f;       // seconds into each cycle of the system
  MinMaxFloat count = 30;  // rounded to the nearest whole particle
  int cycles = 1;          // how often it repeats
  float interval = 0.01f;  // seconds between repeats
};
using ParticleBursts = detail::PooledVector<ParticleBurst>;

enum class ParticleShape {
  Point,   // from the system's origin, in all directions
  Sphere,  // from inside a sphere, outward
  Cone,    // from a disc of `radius`, within `angle` of the system's +Z
  Box,     // from inside a box, along +Z
};

enum class ParticleSpace {
  Local,  // particles move with the system's transform
  World,  // once emitted, they stay where they are in the world
};

enum class ParticleBlend {
  Alpha,     // sorted back to front
  Additive,  // glows; order does not matter
};

enum class ParticleAlignment {
  View,    // parallel to the screen
  Facing,  // each quad turned toward the camera's position
};

enum class ParticleStopBehavior {
  StopEmitting,          // live particles live out their lives
  StopEmittingAndClear,  // and they vanish at once
};

struct Particle {
  Vector3 position{0, 0, 0};  // in the simulation space
  Vector3 velocity{0, 0, 0};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 1.0f;
  Color color = Colors::white;  // the start colour; colour over lifetime multiplies it
};

class ParticleSystem final : public Component {
 public:
  // Standard gravity; a modifier of 1 gives it in full.
  static constexpr float kGravity = 9.81f;

  std::string typeName() const override { return "ParticleSystem"; }

  // [SECTION] Main settings
  // Seconds of one cycle; a non-looping system stops emitting at its end.
  float duration() const { return _duration; }
  void setDuration(float s) { _duration = std::max(s, 0.05f); }
  bool looping() const { return _looping; }
  void setLooping(bool v) { _looping = v; }
  bool playOnAwake() const { return _playOnAwake; }
  void setPlayOnAwake(bool v) { _playOnAwake = v; }
  const MinMaxFloat& startLifetime() const { return _startLifetime; }
  void setStartLifetime(const MinMaxFloat& v) { _startLifetime = v; }
  // Metres per second along the shape's emission direction.
  const MinMaxFloat& startSpeed() const { return _startSpeed; }
  void setStartSpeed(const MinMaxFloat& v) { _startSpeed = v; }
  // Metres across.
  const MinMaxFloat& startSize() const { return _startSize; }
  void setStartSize(const MinMaxFloat& v) { _startSize = v; }
  // For particles emitted from now on; live ones keep theirs.
  const MinMaxColor& startColor() const { return _startColor; }
  void setStartColor(const MinMaxColor& c) { _startColor = c; }
  float gravityModifier() const { return _gravityModifier; }
  void setGravityModifier(float g) { _gravityModifier = g; }
  // Share of the speed lost per second (0 keeps it; 2 halves it in about a third of a second).
  float drag() const { return _drag; }
  void setDrag(float d) { _drag = std::max(d, 0.0f); }
  ParticleSpace simulationSpace() const { return _space; }
  void setSimulationSpace(ParticleSpace s);
  // Emission past this many live particles is dropped.
  int maxParticles() const { return _maxParticles; }
  void setMaxParticles(int n);
  bool useUnscaledTime() const { return _unscaledTime; }
  void setUseUnscaledTime(bool v) { _unscaledTime = v; }

  // [SECTION] Emission
  // Particles per second while playing.
  float rateOverTime() const { return _rateOverTime; }
  void setRateOverTime(float r) { _rateOverTime = std::max(r, 0.0f); }
  const ParticleBursts& bursts() const { return _bursts; }
  void setBursts(ParticleBursts b) { _bursts = std::move(b); }

  // [SECTION] Shape
  ParticleShape shape() const { return _shape; }
  void setShape(ParticleShape s) { _shape = s; }
  float radius() const { return _radius; }
  void setRadius(float r) { _radius = std::max(r, 0.0f); }
  // The cone's half angle, degrees.
  float angle() const { return _angle; }
  void setAngle(float degrees) { _angle = std::clamp(degrees, 0.0f, 90.0f); }
  const Vector3& boxSize() const { return _boxSize; }
  void setBoxSize(const Vector3& s) { _boxSize = glm::max(s, Vector3(0.0f)); }

  // [SECTION] Over lifetime
  // Multiplies the start colour; the default fades alpha out over the last half of life.
  const ColorKeys& colorOverLifetime() const { return _colorOverLifetime; }
  void setColorOverLifetime(ColorKeys k) { _colorOverLifetime = std::move(k); }
  // Multiplies the start size; no keys keeps it.
  const FloatKeys& sizeOverLifetime() const { return _sizeOverLifetime; }
  void setSizeOverLifetime(FloatKeys k) { _sizeOverLifetime = std::move(k); }

  // [SECTION] Rendering
  ParticleBlend blend() const { return _blend; }
  void setBlend(ParticleBlend b) { _blend = b; }
  ParticleAlignment alignment() const { return _alignment; }
  void setAlignment(ParticleAlignment a) { _alignment = a; }
  // Optional: its colour tints every particle (a change shows at once on live ones) and
  // its texture replaces the round sprite. Shared like a mesh renderer's.
  const std::shared_ptr<Material>& sharedMaterial() const { return _material; }
  void setSharedMaterial(std::shared_ptr<Material> m) { _material = std::move(m); }

  // [SECTION] Random draws
  // 0 (the default): seeded by one draw of the global Random when it first emits, so runs
  // replay from the game's seed. Otherwise this seed, fixed.
  uint32_t randomSeed() const { return _seed; }
  void setRandomSeed(uint32_t seed);

  // [SECTION] Playback
  // Starts (or resumes after pause) from the beginning of a cycle; children too.
  void play(bool withChildren = true);
  void stop(bool withChildren = true,
            ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void pause(bool withChildren = true);
  // Removes every live particle; playback goes on.
  void clear(bool withChildren = true);
  // Emits now, whether playing or not (they are simulated either way).
  void emit(int count);
  // Moves the simulation forward by `seconds` at once (emission included while playing).
  void simulate(float seconds);

  bool isPlaying() const { return _playing && !_paused; }
  bool isPaused() const { return _paused; }
  bool isEmitting() const { return _playing && !_paused && !_finished; }
  // Emitting, or any particle alive; with children, also every system on the active
  // objects below this one. A system switched off loses its particles, as it is not drawn.
  bool isAlive(bool withChildren = true) const;
  int particleCount() const { return static_cast<int>(_particles.size()); }
  // Seconds into the current cycle.
  float time() const { return _time; }

  const std::vector<Particle>& particles() const { return _particles; }
  // World-space box around the live particles (their size included).
  const Bounds& worldBounds() const { return _bounds; }
  // The colour and size a particle shows now (over-lifetime curves applied; the material's
  // tint comes on top when drawn).
  Color currentColor(const Particle& p) const;
  float currentSize(const Particle& p) const;
  // Where a particle is in the world.
  Vector3 worldPosition(const Particle& p) const;

  static const std::vector<ParticleSystem*>& allEnabled();

 protected:
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  template <class Fn>
  void forSelfAndChildren(bool withChildren, Fn&& fn);
  void step(float dt);
  void emitOne(float preSimulate);
  void emitMany(int count, float spreadOverSeconds);
  void ensureSeeded();
  float draw(const MinMaxFloat& v);
  float draw01();
  void updateBounds();

  float _duration = 5.0f;
  bool _looping = true;
  bool _playOnAwake = true;
  MinMaxFloat _startLifetime = 5.0f;
  MinMaxFloat _startSpeed = 5.0f;
  MinMaxFloat _startSize = 1.0f;
  MinMaxColor _startColor;
  float _gravityModifier = 0.0f;
  float _drag = 0.0f;
  ParticleSpace _space = ParticleSpace::Local;
  int _maxParticles = 1000;
  static constexpr int kReservedParticles = 256;
  bool _unscaledTime = false;
  float _rateOverTime = 10.0f;
  ParticleBursts _bursts;
  ParticleShape _shape = ParticleShape::Cone;
  float _radius = 1.0f;
  float _angle = 25.0f;
  Vector3 _boxSize{1, 1, 1};
  ColorKeys _colorOverLifetime{{0.5f, Colors::white}, {1.0f, {1, 1, 1, 0}}};
  FloatKeys _sizeOverLifetime;
  ParticleBlend _blend = ParticleBlend::Alpha;
  ParticleAlignment _alignment = ParticleAlignment::View;
  std::shared_ptr<Material> _material;
  uint32_t _seed = 0;

  std::vector<Particle> _particles;
  bool _playing = false;
  bool _paused = false;
  bool _finished = false;  // a non-looping cycle has ended
  float _time = 0.0f;
  double _rateCarry = 0.0;  // fractional particles owed by the rate
  std::mt19937 _rng;
  bool _seeded = false;
  Bounds _bounds;
};

}  // namespace engine
