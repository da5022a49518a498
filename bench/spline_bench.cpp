// Cost of sampling a path by distance, the per-frame work of every running unit and moving
// object, and of building one (done once per path when a scene loads).

#include "engine/anim/spline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A winding 20-point deck-sized path with uneven spacing.
std::vector<engine::Vec3> TwentyPoints() {
    std::vector<engine::Vec3> points;
    for (int i = 0; i < 20; ++i) {
        const float f = static_cast<float>(i);
        points.push_back(
            {3.0f * std::sin(0.7f * f), 0.2f * std::cos(f), f * (1.0f + 0.5f * std::sin(f))});
    }
    return points;
}

// Distances spread over the path in an order that defeats the branch predictor, as many units
// at different places along it would.
std::vector<float> Distances(float length) {
    std::vector<float> distances;
    for (int i = 0; i < 1024; ++i)
        distances.push_back(length * static_cast<float>((i * 617) % 1024) / 1024.0f);
    return distances;
}

void BM_PointAtDistance(benchmark::State& state) {
    const engine::Spline spline(TwentyPoints());
    const std::vector<float> distances = Distances(spline.Length());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(spline.PointAtDistance(distances[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointAtDistance);

void BM_PointAtDistanceLoop(benchmark::State& state) {
    const engine::Spline spline(TwentyPoints(), true);
    std::vector<float> distances = Distances(3.0f * spline.Length());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(spline.PointAtDistance(distances[i], engine::EndRule::Loop));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointAtDistanceLoop);

void BM_RotationAtDistance(benchmark::State& state) {
    const engine::Spline spline(TwentyPoints());
    const std::vector<float> distances = Distances(spline.Length());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(spline.RotationAtDistance(distances[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RotationAtDistance);

void BM_Build(benchmark::State& state) {
    const std::vector<engine::Vec3> points = TwentyPoints();
    for (auto _ : state) {
        engine::Spline spline(points);
        benchmark::DoNotOptimize(spline.Length());
    }
}
BENCHMARK(BM_Build);

} // namespace
