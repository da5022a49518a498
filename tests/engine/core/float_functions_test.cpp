/*
 * Compares the engine's float maths with the C library and glm. Random inputs from fixed seeds are
 * checked against double-precision results, allowing one float step, and special inputs are
 * checked for both value and sign. SinCos must match Sin and Cos bit for bit, while rotations and
 * the projection matrix only have to agree with glm within small tolerances.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/core/math.h"

using namespace engine;

namespace {

// Distance in float steps between two finite floats of the same sign or zero.
int64_t UlpDistance(float a, float b) {
    // Maps the bits of a float to an integer that grows by one per float step. Positive floats
    // already order like their bits. Negative ones order backwards, so they are mirrored: -0 has
    // the bits INT32_MIN and maps to 0, like +0, and the next float below maps to -1. The 64-bit
    // type keeps the subtraction from overflowing.
    auto ordered = [](float f) {
        int32_t i;
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? int64_t{INT32_MIN} - i : int64_t{i};
    };
    return std::llabs(ordered(a) - ordered(b));
}

struct Function {
    const char* name;
    float (*ours)(float);
    double (*reference)(double); // the C library's double function, far more precise than float
    float low, high;             // the sampled range
};

// The ranges stay where a count of steps makes sense: Tan stops short of its poles near 1.5708,
// and Exp2 ends at 127 because 2^128 overflows a float. Its lower end goes below -126, so
// subnormal results are covered too.
const Function kFunctions[] = {
    {"Sin", Sin, [](double x) { return std::sin(x); }, -100.0f, 100.0f},
    {"Cos", Cos, [](double x) { return std::cos(x); }, -100.0f, 100.0f},
    {"Tan", Tan, [](double x) { return std::tan(x); }, -1.5f, 1.5f},
    {"Asin", Asin, [](double x) { return std::asin(x); }, -1.0f, 1.0f},
    {"Acos", Acos, [](double x) { return std::acos(x); }, -1.0f, 1.0f},
    {"Exp2", Exp2, [](double x) { return std::exp2(x); }, -140.0f, 127.0f},
    {"Log2", Log2, [](double x) { return std::log2(x); }, 1e-30f, 1e30f},
    {"Cbrt", Cbrt, [](double x) { return std::cbrt(x); }, -1e30f, 1e30f},
};

TEST(FloatFunctions, WithinOneStepOfTheTrueValue) {
    std::mt19937 gen(7);
    for (const Function& f : kFunctions) {
        SCOPED_TRACE(f.name);
        std::uniform_real_distribution<float> pick(f.low, f.high);
        int64_t worst = 0;
        for (int i = 0; i < 20000; ++i) {
            // Small magnitudes too: the ranges above are mostly large numbers.
            const float x = i % 2 ? pick(gen) : pick(gen) * 1e-3f;
            if (x <= 0 && f.ours == Log2) continue;
            // The double result rounded to float stands for the true value, and the limit of 1
            // admits its two neighbours.
            const float expected = static_cast<float>(f.reference(x));
            worst = std::max(worst, UlpDistance(f.ours(x), expected));
            ASSERT_LE(worst, 1) << "at x = " << x;
        }
    }
}

TEST(FloatFunctions, Atan2CoversEveryQuadrantWithinOneStep) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> pick(-50.0f, 50.0f);
    for (int i = 0; i < 20000; ++i) {
        // Every third x is shrunk to at most 0.005 in size, which puts those points close to the
        // vertical axis, where y / x becomes huge.
        const float y = pick(gen), x = i % 3 ? pick(gen) : pick(gen) * 1e-4f;
        ASSERT_LE(UlpDistance(Atan2(y, x), static_cast<float>(std::atan2(double{y}, double{x}))), 1)
            << "at (" << y << ", " << x << ")";
    }
}

TEST(FloatFunctions, SpecialValuesAreTheCLibrarys) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float got, expected;
    };
    const Case cases[] = {
        {"atan2(+0, +0)", Atan2(0.0f, 0.0f), 0.0f},
        {"atan2(-0, +0)", Atan2(-0.0f, 0.0f), -0.0f},
        {"atan2(+0, -0)", Atan2(0.0f, -0.0f), std::atan2(0.0f, -0.0f)},
        {"atan2(-0, -1)", Atan2(-0.0f, -1.0f), std::atan2(-0.0f, -1.0f)},
        {"atan2(1, 0)", Atan2(1.0f, 0.0f), std::atan2(1.0f, 0.0f)},
        {"atan2(inf, -inf)", Atan2(inf, -inf), std::atan2(inf, -inf)},
        {"atan2(-1, inf)", Atan2(-1.0f, inf), -0.0f},
        {"sin(-0)", Sin(-0.0f), -0.0f},
        {"cos(0)", Cos(0.0f), 1.0f},
        {"asin(1)", Asin(1.0f), std::asin(1.0f)},
        {"acos(-1)", Acos(-1.0f), std::acos(-1.0f)},
        {"acos(1)", Acos(1.0f), 0.0f},
        {"exp2(0)", Exp2(0.0f), 1.0f},
        {"exp2(10)", Exp2(10.0f), 1024.0f},
        {"exp2(-3)", Exp2(-3.0f), 0.125f},
        {"exp2(200)", Exp2(200.0f), inf},
        {"exp2(-200)", Exp2(-200.0f), 0.0f},
        {"log2(1)", Log2(1.0f), 0.0f},
        {"log2(0.5)", Log2(0.5f), -1.0f},
        {"log2(2^100)", Log2(std::ldexp(1.0f, 100)), 100.0f},
        {"log2(0)", Log2(0.0f), -inf},
        {"log2(inf)", Log2(inf), inf},
        {"cbrt(27)", Cbrt(27.0f), 3.0f},
        {"cbrt(-8)", Cbrt(-8.0f), -2.0f},
        {"cbrt(-0)", Cbrt(-0.0f), -0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
        // The comparison above treats -0 and +0 as equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(c.got), std::signbit(c.expected));
    }
    // NaN is not equal even to itself, so these results cannot go in the table above.
    const float nans[] = {Sin(inf),         Cos(nan),    Tan(-inf), Asin(1.5f), Acos(-2.0f),
                          Atan2(nan, 1.0f), Log2(-1.0f), Exp2(nan), Cbrt(nan)};
    for (float v : nans)
        EXPECT_TRUE(std::isnan(v));
}

// SinCos is Sin and Cos worked out together: the very same bits, tiny angles and special values
// included.
TEST(FloatFunctions, SinCosGivesExactlySinAndCos) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> angle(-1000.0f, 1000.0f);
    std::vector<float> xs = {0.0f, -0.0f, 1e-20f, -3e-5f, 0.5f, 3.14159265f,
                             std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    for (int i = 0; i < 20000; ++i)
        xs.push_back(angle(rng));
    for (float x : xs) {
        float s, c;
        SinCos(x, s, c);
        const float sin = Sin(x), cos = Cos(x);
        // NaN has many bit patterns, so here it is enough that both results are NaN.
        if (std::isnan(sin)) {
            EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << x;
            continue;
        }
        // Comparing bytes also tells -0 from +0, which == would not.
        EXPECT_EQ(std::memcmp(&s, &sin, sizeof s), 0) << x;
        EXPECT_EQ(std::memcmp(&c, &cos, sizeof c), 0) << x;
    }
}

TEST(FloatFunctions, RotationsAndProjectionMatchGlm) {
    const Quat a = EulerToQuat({10, 20, 30}), b = EulerToQuat({-40, 170, 5});
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        SCOPED_TRACE(t);
        const Quat ours = Slerp(a, b, t);
        // q and -q are the same rotation, but the test compares components, so the signs must
        // agree. Negating b when the dot product is negative selects the shorter arc, which means
        // that at t = 1 the expected result is then -b, not b.
        const Quat theirs = glm::normalize(glm::slerp(a, glm::dot(a, b) < 0 ? -b : b, t));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(ours[i], theirs[i], 1e-6f);
    }
    // AngleAxis takes degrees and an axis of any length; glm wants radians and a unit axis.
    const Quat ours = AngleAxis(73.0f, {1, 2, 3});
    const Quat theirs = glm::angleAxis(glm::radians(73.0f), glm::normalize(Vec3(1, 2, 3)));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(ours[i], theirs[i], 1e-6f);

    const Mat4 p = Perspective(glm::radians(60.0f), 9.0f / 16.0f, 0.3f, 1000.0f);
    const Mat4 g = glm::perspective(glm::radians(60.0f), 9.0f / 16.0f, 0.3f, 1000.0f);
    // The tolerance is relative for entries larger than 1 and a flat 1e-5 for the rest, so zeros
    // can be compared too.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(p[c][r], g[c][r], 1e-5f * std::max(1.0f, std::abs(g[c][r])));
}

} // namespace
