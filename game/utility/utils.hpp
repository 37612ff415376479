// SPDX-License-Identifier: MIT
// Small stateless helpers shared by the whole game.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.hpp"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace game {

class Utils {
 public:
  static bool toBool(int value) { return value != 0; }
  static int toInt(bool value) { return value ? 1 : 0; }
  // Maps value from one range to another, clamped to the target range; a reversed target
  // maps downwards; an empty source range maps to toMin.
  static float map(float value, float fromMin, float fromMax, float toMin, float toMax);
  // Where value's projection lies on the segment a→b, clamped to [0, 1]. a != b.
  static float InverseLerp(const engine::Vector3& a, const engine::Vector3& b,
                           const engine::Vector3& value);
  // Non-negative angles land in (-180, 180]; negative ones are only reduced modulo 360.
  static float wrapAngle(float angle);
  // Negative angles land in (0, 360]; others are returned as they are.
  static float unwrapAngle(float angle);
  static int randomSign();
  static engine::Vector4 randomColor();
  static engine::Vector4 transparentColor() { return {1, 1, 1, 0}; }
  // Euler angles of axis × a draw in [-360, 360] each, drawn x, y, z.
  static engine::Quaternion randomRotation(const engine::Vector3& axis);
  static bool checkoutLayer(int layerMask, int layer) { return (layerMask >> (layer & 31)) & 1; }
  // The length in seconds of the first clip of the animator's controller named exactly
  // clipName; none (not 0) when no clip has that name.
  static std::optional<float> animationClipLength(const engine::Animator& animator,
                                                  const std::string& clipName);
  // The object and, depth first in child order, every descendant.
  static void setLayerRecursively(engine::GameObject* target, int layer);
};

// Each element of `source` once, in random order, drawn as the sequence is walked (a
// Fisher–Yates shuffle run from the end): taking only the first element draws one number.
// `rng(minInclusive, maxExclusive)` draws an integer. Walking it again copies the source
// again and draws anew.
template <class T, class Rng>
class Shuffled {
 public:
  Shuffled(std::vector<T> source, Rng& rng) : _source(std::move(source)), _rng(&rng) {}

  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    const T& operator*() const { return _items[_pick]; }
    iterator& operator++() {
      _items[_pick] = _items[static_cast<size_t>(_i)];
      --_i;
      draw();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return _i < 0; }

   private:
    friend class Shuffled;
    iterator(std::vector<T> items, Rng* rng)
        : _items(std::move(items)), _rng(rng), _i(static_cast<long>(_items.size()) - 1) {
      draw();
    }
    void draw() {
      if (_i >= 0) _pick = static_cast<size_t>((*_rng)(0, static_cast<int>(_i) + 1));
    }
    std::vector<T> _items;
    Rng* _rng = nullptr;
    long _i = -1;
    size_t _pick = 0;
  };

  iterator begin() const { return iterator(_source, _rng); }
  std::default_sentinel_t end() const { return {}; }

 private:
  std::vector<T> _source;
  Rng* _rng;
};

template <class T, class Rng>
Shuffled<T, Rng> shuffle(std::vector<T> source, Rng& rng) {
  return Shuffled<T, Rng>(std::move(source), rng);
}

}  // namespace game
