// SPDX-License-Identifier: MIT
// Emission, simulation and playback of particle systems.
#include "engine/render/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {

std::vector<ParticleSystem*>& enabledSystems() {
  static std::vector<ParticleSystem*> v;
  return v;
}

// A stronger mix than the bare frame number, so neighbouring seeds give unrelated streams.
uint32_t mixSeed(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  x ^= x >> 31;
  uint32_t s = static_cast<uint32_t>(x ^ (x >> 32));
  return s ? s : 1u;
}

// Steps no longer than this keep gravity arcs and drag close to the exact curves when a
// simulation is advanced by a long time at once.
constexpr float kMaxStep = 1.0f / 30.0f;

}  // namespace

Color evaluate(const ColorKeys& keys, float t) {
  if (keys.empty()) return Colors::white;
  if (t <= keys.front().time) return keys.front().color;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const ColorKey& a = keys[i - 1];
      const ColorKey& b = keys[i];
      float span = b.time - a.time;
      return span > 0 ? glm::mix(a.color, b.color, (t - a.time) / span) : b.color;
    }
  }
  return keys.back().color;
}

float evaluate(const FloatKeys& keys, float t) {
  if (keys.empty()) return 1.0f;
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const FloatKey& a = keys[i - 1];
      const FloatKey& b = keys[i];
      float span = b.time - a.time;
      return span > 0 ? lerpUnclamped(a.value, b.value, (t - a.time) / span) : b.value;
    }
  }
  return keys.back().value;
}

const std::vector<ParticleSystem*>& ParticleSystem::allEnabled() { return enabledSystems(); }

void ParticleSystem::setSimulationSpace(ParticleSpace s) {
  if (s == _space) return;
  // Live particles stay where they are on screen.
  for (Particle& p : _particles) {
    if (s == ParticleSpace::World) {
      p.position = transform().transformPoint(p.position);
      p.velocity = transform().transformVector(p.velocity);
    } else {
      p.position = transform().inverseTransformPoint(p.position);
      p.velocity = transform().inverseTransformVector(p.velocity);
    }
  }
  _space = s;
}

void ParticleSystem::setMaxParticles(int n) {
  _maxParticles = std::max(n, 0);
  if (static_cast<int>(_particles.size()) > _maxParticles) {
    _particles.resize(static_cast<size_t>(_maxParticles));
  }
}

void ParticleSystem::setRandomSeed(uint32_t seed) {
  _seed = seed;
  // Reseeded at the next draw, so a seed set right after adding the component (which
  // plays on awake) still gives its stream from the first particle.
  _seeded = false;
}

void ParticleSystem::ensureSeeded() {
  if (_seeded) return;
  _seeded = true;
  if (_seed != 0) {
    _rng.seed(_seed);
    return;
  }
  // One draw of the game's generator: a run replays from its seed, and two effects
  // spawned together still differ.
  _rng.seed(mixSeed(Random::next()));
}

float ParticleSystem::draw01() {
  // 24 bits: every value a float holds exactly, the same on every standard library.
  return static_cast<float>(_rng() >> 8) * (1.0f / 16777216.0f);
}

float ParticleSystem::draw(const MinMaxFloat& v) {
  if (v.isConstant()) return v.min;
  return v.min + (v.max - v.min) * draw01();
}

template <class Fn>
void ParticleSystem::forSelfAndChildren(bool withChildren, Fn&& fn) {
  if (!withChildren) {
    fn(*this);
    return;
  }
  for (ParticleSystem* ps : gameObject().getComponentsInChildren<ParticleSystem>()) fn(*ps);
}

void ParticleSystem::play(bool withChildren) {
  forSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    if (ps._paused) {
      ps._paused = false;
      return;
    }
    if (ps._playing && !ps._finished) return;
    ps.ensureSeeded();
    ps._playing = true;
    ps._finished = false;
    ps._time = 0.0f;
    ps._rateCarry = 0.0;
  });
}

void ParticleSystem::stop(bool withChildren, ParticleStopBehavior behavior) {
  forSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) {
    ps._playing = false;
    ps._paused = false;
    ps._finished = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps._particles.clear();
  });
}

void ParticleSystem::pause(bool withChildren) {
  forSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps._paused = true; });
}

void ParticleSystem::clear(bool withChildren) {
  forSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    ps._particles.clear();
    ps._bounds = Bounds{ps.transform().position(), Vec3::zero};
  });
}

void ParticleSystem::emit(int count) {
  if (count <= 0) return;
  ensureSeeded();
  emitMany(count, 0.0f);
  updateBounds();
}

void ParticleSystem::simulate(float seconds) {
  while (seconds > 0) {
    float dt = std::min(seconds, kMaxStep);
    step(dt);
    seconds -= dt;
  }
}

bool ParticleSystem::isAlive(bool withChildren) const {
  auto alive = [](const ParticleSystem& ps) {
    return (ps._playing && !ps._finished) || !ps._particles.empty();
  };
  if (!withChildren) return alive(*this);
  // Asked every frame while an effect waits to end: no list is made.
  return gameObject().anyComponentInChildren<ParticleSystem>(alive);
}

Color ParticleSystem::currentColor(const Particle& p) const {
  float t = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
  return p.color * evaluate(_colorOverLifetime, t);
}

float ParticleSystem::currentSize(const Particle& p) const {
  float t = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
  return p.size * evaluate(_sizeOverLifetime, t);
}

Vector3 ParticleSystem::worldPosition(const Particle& p) const {
  return _space == ParticleSpace::World ? p.position : transform().transformPoint(p.position);
}

void ParticleSystem::onEnable() {
  enabledSystems().push_back(this);
  _bounds = Bounds{transform().position(), Vec3::zero};
  if (_playOnAwake) play(false);
}

void ParticleSystem::onDisable() {
  auto& list = enabledSystems();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Switched off, an effect is gone, not frozen: switched on again it starts afresh.
  _particles.clear();
  _playing = false;
  _paused = false;
  _finished = false;
}

void ParticleSystem::update() {
  step(_unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void ParticleSystem::emitMany(int count, float spreadOverSeconds) {
  // Spread over the part of the frame they belong to, so a stream leaves evenly spaced
  // particles instead of clumps at each frame.
  for (int i = 0; i < count; ++i) {
    emitOne(spreadOverSeconds * (static_cast<float>(count - i) - 0.5f) / static_cast<float>(count));
  }
}

void ParticleSystem::emitOne(float preSimulate) {
  if (static_cast<int>(_particles.size()) >= _maxParticles) return;
  // Taken once at the first particle rather than grown a doubling at a time while a burst
  // goes out; few effects keep more than this many alive, and those grow from here.
  if (_particles.capacity() == 0) {
    _particles.reserve(static_cast<size_t>(std::min(_maxParticles, kReservedParticles)));
  }
  ensureSeeded();
  Vector3 pos{0, 0, 0};
  Vector3 dir{0, 0, 1};
  auto onSphere = [this] {
    float z = 2.0f * draw01() - 1.0f;
    float a = 2.0f * 3.14159265f * draw01();
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3(r * std::cos(a), r * std::sin(a), z);
  };
  switch (_shape) {
    case ParticleShape::Point:
      dir = onSphere();
      break;
    case ParticleShape::Sphere: {
      dir = onSphere();
      pos = dir * (_radius * std::cbrt(draw01()));
      break;
    }
    case ParticleShape::Cone: {
      float theta = 2.0f * 3.14159265f * draw01();
      float half = _angle * kDeg2Rad;
      float tilt;
      if (_radius > 0) {
        // Particles near the rim lean out by the full angle, those at the centre go straight.
        float f = std::sqrt(draw01());
        pos = Vector3(std::cos(theta), std::sin(theta), 0) * (f * _radius);
        tilt = f * half;
      } else {
        tilt = std::acos(1.0f - draw01() * (1.0f - std::cos(half)));
      }
      dir = {std::cos(theta) * std::sin(tilt), std::sin(theta) * std::sin(tilt), std::cos(tilt)};
      break;
    }
    case ParticleShape::Box:
      pos = (Vector3(draw01(), draw01(), draw01()) - 0.5f) * _boxSize;
      break;
  }
  Particle p;
  float speed = draw(_startSpeed);
  p.lifetime = std::max(draw(_startLifetime), 1e-3f);
  p.size = draw(_startSize);
  p.color = glm::mix(_startColor.min, _startColor.max, draw01());
  if (_space == ParticleSpace::World) {
    p.position = transform().transformPoint(pos);
    p.velocity = transform().transformDirection(dir) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  if (preSimulate > 0) {
    Vector3 g =
        _space == ParticleSpace::World
            ? Vector3(0, -kGravity * _gravityModifier, 0)
            : transform().inverseTransformVector(Vector3(0, -kGravity * _gravityModifier, 0));
    p.velocity += g * preSimulate;
    p.position += p.velocity * preSimulate;
    p.age = preSimulate;
  }
  if (p.age >= p.lifetime) return;
  _particles.push_back(p);
}

void ParticleSystem::step(float dt) {
  if (_paused || dt <= 0) return;

  // [SECTION] Live particles
  const Vector3 worldGravity{0, -kGravity * _gravityModifier, 0};
  const Vector3 g = _space == ParticleSpace::World
                        ? worldGravity
                        : transform().inverseTransformVector(worldGravity);
  const float keep = _drag > 0 ? std::exp(-_drag * dt) : 1.0f;
  for (size_t i = 0; i < _particles.size();) {
    Particle& p = _particles[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // Order does not matter: alpha-blended systems are sorted when drawn.
      p = _particles.back();
      _particles.pop_back();
      continue;
    }
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    ++i;
  }

  // [SECTION] Emission, cycle by cycle (a long step may wrap a looping system)
  float remaining = dt;
  while (_playing && !_finished && remaining > 0) {
    float seg = std::min(remaining, _duration - _time);
    float start = _time, end = _time + seg;
    // Seconds from each emission to the end of this frame.
    float afterSegment = remaining - seg;
    _rateCarry += static_cast<double>(_rateOverTime) * seg;
    int n = static_cast<int>(std::floor(_rateCarry + 1e-6));
    if (n > 0) {
      _rateCarry -= n;
      for (int i = 0; i < n; ++i) {
        emitOne(afterSegment + seg * (static_cast<float>(n - i) - 0.5f) / static_cast<float>(n));
      }
    }
    for (const ParticleBurst& b : _bursts) {
      for (int c = 0; c < std::max(b.cycles, 1); ++c) {
        float at = b.time + static_cast<float>(c) * b.interval;
        if (at >= _duration) break;
        if (at >= start && at < end) {
          int count = static_cast<int>(std::lround(draw(b.count)));
          for (int i = 0; i < count; ++i) emitOne(afterSegment + (end - at));
        }
      }
    }
    _time = end;
    remaining -= seg;
    if (_time >= _duration - 1e-6f) {
      if (_looping) {
        _time = 0.0f;
      } else {
        _time = _duration;
        _finished = true;
      }
    }
  }
  if (_finished && _particles.empty()) _playing = false;
  updateBounds();
}

void ParticleSystem::updateBounds() {
  if (_particles.empty()) {
    _bounds = Bounds{transform().position(), Vec3::zero};
    return;
  }
  Vector3 lo{INFINITY}, hi{-INFINITY};
  float largest = 0;
  const bool local = _space == ParticleSpace::Local;
  const Matrix4& m = transform().localToWorldMatrix();
  for (const Particle& p : _particles) {
    Vector3 w = local ? Vector3(m * Vector4(p.position, 1.0f)) : p.position;
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
    largest = std::max(largest, currentSize(p));
  }
  Vector3 pad(largest * 0.5f);
  _bounds = Bounds::fromMinMax(lo - pad, hi + pad);
}

}  // namespace engine
