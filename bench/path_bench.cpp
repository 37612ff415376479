// SPDX-License-Identifier: MIT
// Cost of the path queries a level makes every frame: nearest place on a 500 m winding
// track, point and frame at a distance, and building the table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/path/sampled_path.hpp"

namespace {

using engine::BezierCurve;
using engine::SampledPath;
using engine::Vector3;

// A winding, climbing track of about 500 m: anchors every ~10 m, swinging left and right.
BezierCurve track500() {
  // The anchor is stored before the step, so the first lies at the origin and 51 anchors give 50
  // spans. Sine and cosine of the heading make each step 10 m long on the ground, with at most 0.5
  // m of climb or drop. The first step leads to (0, 0, 10); the heading then turns to 0.6 *
  // sin(0.7), about 0.39 radians, and the next anchor is near (3.8, 0.15, 19.3).
  std::vector<Vector3> anchors;
  Vector3 p{0, 0, 0};
  float heading = 0.0f;
  for (int k = 0; k < 51; ++k) {
    anchors.push_back(p);
    heading += 0.6f * std::sin(k * 0.7f);
    p += Vector3(std::sin(heading), 0.05f * std::sin(k * 0.3f), std::cos(heading)) * 10.0f;
  }
  return BezierCurve::fromPoints(anchors, false);
}

// Scatters points around the track, up to 3 m along the normal to either side and 0.9 m up or
// down. The fixed seed keeps runs comparable.
std::vector<Vector3> queryPoints(const SampledPath& path, int count) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> along(0.0f, path.length());
  std::uniform_real_distribution<float> side(-3.0f, 3.0f);
  std::vector<Vector3> points;
  for (int i = 0; i < count; ++i) {
    float d = along(rng);
    points.push_back(path.pointAtDistance(d) + path.normalAtDistance(d) * side(rng) +
                     Vector3(0, side(rng) * 0.3f, 0));
  }
  return points;
}

void BM_ClosestDistance100k(benchmark::State& state) {
  SampledPath path(track500(), 0.1f);
  std::vector<Vector3> points = queryPoints(path, 100000);
  for (auto _ : state) {
    // The sum uses each result, so the compiler can't drop the queries. One iteration covers all
    // 100,000 points: 50 ms would mean 0.5 microseconds a query.
    float sum = 0.0f;
    for (const Vector3& p : points) sum += path.closestDistance(p);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["path_m"] = path.length();
  state.counters["samples"] = path.sampleCount();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_ClosestDistance100k)->Unit(benchmark::kMillisecond);

void BM_FrameAtDistance(benchmark::State& state) {
  SampledPath path(track500(), 0.1f);
  float d = 0.0f;
  for (auto _ : state) {
    // Wraps at the end of the track: on a 500 m path, 499.5 moves on to 0.87.
    d = std::fmod(d + 1.37f, path.length());
    benchmark::DoNotOptimize(path.pointAtDistance(d));
    benchmark::DoNotOptimize(path.normalAtDistance(d));
    benchmark::DoNotOptimize(path.directionAtDistance(d));
  }
}
BENCHMARK(BM_FrameAtDistance);

void BM_BuildTable500m(benchmark::State& state) {
  BezierCurve curve = track500();
  for (auto _ : state) {
    SampledPath path(curve, 0.1f);
    benchmark::DoNotOptimize(path.length());
  }
}
BENCHMARK(BM_BuildTable500m)->Unit(benchmark::kMillisecond);

}  // namespace
