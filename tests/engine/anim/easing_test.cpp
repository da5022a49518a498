/*
 * Checks the easing curves and the punch shape by sampling them over time 0 to 1. The curves are
 * held to exact end values, hand-worked points, the symmetry within each In, Out, InOut family,
 * and their range and direction. They are then compared with an independent double-precision set
 * of the classic equations written out here. Punch is checked for its zero ends, its number of
 * swings and how their height decays. The family test relies on the order of kAllEases, and a new
 * curve needs an equation in Classic and, if it leaves 0 to 1 or turns back, a place in one of the
 * two lists.
 */
#include "engine/anim/easing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

bool IsOneOf(Ease ease, std::initializer_list<Ease> set) {
    return std::find(set.begin(), set.end(), ease) != set.end();
}

// Curves that must leave the range 0 to 1 somewhere. The monotonic test checks this both ways, so
// a listed curve that stays inside fails just as an unlisted one that leaves does.
const std::initializer_list<Ease> kOvershooting = {Ease::InBack,     Ease::OutBack,
                                                   Ease::InOutBack,  Ease::InElastic,
                                                   Ease::OutElastic, Ease::InOutElastic};
// These turn back on the way but must stay within 0 to 1, so they are kept apart from the
// overshooting ones.
const std::initializer_list<Ease> kBouncing = {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce};

TEST(EasingTest, EveryEaseStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (Ease ease : kAllEases) {
        SCOPED_TRACE(std::string(EaseName(ease)));
        EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
        // Time outside [0, 1] holds the end values.
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 3.0f), 1.0f);
        // And the curve really arrives there: no jump onto the pinned end values.
        EXPECT_NEAR(Evaluate(ease, 1e-6f), 0.0f, 5e-3f);
        // The tolerance leaves room for curves that are very steep at an end: a quarter circle
        // 1e-6 from its steep end is still sqrt(2e-6), about 1.4e-3, away from the end value.
        EXPECT_NEAR(Evaluate(ease, 1.0f - 1e-6f), 1.0f, 5e-3f);
    }
    // The exponential start is rescaled to rise from 0 itself rather than from 2^-10.
    EXPECT_LT(Evaluate(Ease::InExpo, 1e-4f), 1e-5f);
    EXPECT_GT(Evaluate(Ease::OutExpo, 1.0f - 1e-4f), 1.0f - 1e-5f);
}

// The expected values are worked by hand. InExpo at 0.5 is (2^5 - 1) / (2^10 - 1) = 31/1023, and
// InElastic there is that envelope times -sin(30 degrees), hence the factor -0.5.
TEST(EasingTest, KnownValues) {
    const struct {
        Ease ease;
        float t;
        float expected;
    } cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(kPi / 4.0f)},
        {Ease::OutSine, 1.0f / 3.0f, 0.5f},
        {Ease::InOutSine, 0.25f, 0.5f * (1.0f - std::cos(kPi / 4.0f))},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InExpo, 0.5f, 31.0f / 1023.0f},
        {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutCirc, 0.4f, 0.8f},
        {Ease::InBack, 0.5f, 2.70158f * 0.125f - 1.70158f * 0.25f},
        {Ease::InElastic, 0.5f, -0.5f * 31.0f / 1023.0f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.9f, 0.988125f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << EaseName(c.ease) << " at " << c.t);
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

// Out is In run backwards and InOut is point-symmetric about the middle, for every family.
TEST(EasingTest, OutMirrorsInAndInOutIsSymmetric) {
    // Index 0 belongs to no family; from index 1 the array must run In, Out, InOut in threes. The
    // bound i + 2 keeps the last read inside the array.
    for (std::size_t i = 1; i + 2 < kAllEases.size(); i += 3) {
        const Ease in = kAllEases[i], out = kAllEases[i + 1], inOut = kAllEases[i + 2];
        SCOPED_TRACE(std::string(EaseName(in)));
        // Dropping the leading "In" leaves the family name, so "InQuad" must be followed by
        // "OutQuad" and "InOutQuad". A wrong order stops the test here, before unrelated curves
        // are compared.
        ASSERT_EQ(EaseName(out), "Out" + std::string(EaseName(in).substr(2)));
        ASSERT_EQ(EaseName(inOut), "InOut" + std::string(EaseName(in).substr(2)));
        EXPECT_FLOAT_EQ(Evaluate(inOut, 0.5f), 0.5f);
        for (int k = 1; k < 100; ++k) {
            const float t = static_cast<float>(k) / 100.0f;
            EXPECT_NEAR(Evaluate(out, t), 1.0f - Evaluate(in, 1.0f - t), 2e-6f) << "t " << t;
            EXPECT_NEAR(Evaluate(inOut, t) + Evaluate(inOut, 1.0f - t), 1.0f, 2e-6f) << "t " << t;
        }
    }
}

TEST(EasingTest, MonotonicUnlessItOvershootsOrBounces) {
    for (Ease ease : kAllEases) {
        SCOPED_TRACE(std::string(EaseName(ease)));
        bool monotonic = true;
        // Starting from the end values means only a sample outside 0 to 1 can move either bound,
        // which is what the overshoot check below reads.
        float low = 0.0f, high = 1.0f;
        float previous = 0.0f;
        for (int k = 1; k <= 1000; ++k) {
            const float value = Evaluate(ease, static_cast<float>(k) / 1000.0f);
            monotonic = monotonic && value >= previous;
            low = std::min(low, value);
            high = std::max(high, value);
            previous = value;
        }
        const bool overshoots = IsOneOf(ease, kOvershooting);
        EXPECT_EQ(monotonic, !overshoots && !IsOneOf(ease, kBouncing));
        EXPECT_EQ(low < 0.0f || high > 1.0f, overshoots);
    }
}

// The classic closed forms tween users know (double precision), one a curve.
double OutBounceClassic(double x) {
    // Here n equals d * d, so the first parabola reaches 1 at x = 1/d. The later arcs reach 1 at
    // their edges too: the second is 0.5/d from centre to edge, which adds 0.25 to its floor of
    // 0.75.
    const double n = 7.5625, d = 2.75;
    if (x < 1 / d) return n * x * x;
    const auto around = [&](double centre, double floor) {
        return n * (x - centre / d) * (x - centre / d) + floor;
    };
    // For x = 0.9 the third arc applies, as 2.5/d is about 0.909: 7.5625 * (0.9 - 2.25/2.75)^2 +
    // 0.9375 = 0.988125.
    if (x < 2 / d) return around(1.5, 0.75);
    if (x < 2.5 / d) return around(2.25, 0.9375);
    return around(2.625, 0.984375);
}

double Classic(Ease ease, double x) {
    // c3 is c1 + 1 so that InBack, c3 - c1 at x = 1, ends on 1.
    const double pi = std::numbers::pi, c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1;
    // These set the length of an elastic wave: c4 gives a period of 0.3 in x, c5, used with 20 *
    // x, one of 0.225.
    const double c4 = 2 * pi / 3, c5 = 2 * pi / 4.5;
    // The ends are pinned because some formulas miss them: the classic InExpo gives 2^-10 at 0,
    // and OutExpo 1 - 2^-10 at 1.
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    switch (ease) {
    case Ease::Linear:
        return x;
    case Ease::InSine:
        return 1 - std::cos(x * pi / 2);
    case Ease::OutSine:
        return std::sin(x * pi / 2);
    case Ease::InOutSine:
        return -(std::cos(pi * x) - 1) / 2;
    case Ease::InQuad:
        return x * x;
    case Ease::OutQuad:
        return 1 - (1 - x) * (1 - x);
    case Ease::InOutQuad:
        // The InOut forms run the In curve at double speed and half height, then its mirror image.
        // At x = 0.25 this gives 2 * 0.0625 = 0.125.
        return x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2;
    case Ease::InCubic:
        return x * x * x;
    case Ease::OutCubic:
        return 1 - std::pow(1 - x, 3);
    case Ease::InOutCubic:
        return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
    case Ease::InQuart:
        return std::pow(x, 4);
    case Ease::OutQuart:
        return 1 - std::pow(1 - x, 4);
    case Ease::InOutQuart:
        return x < 0.5 ? 8 * std::pow(x, 4) : 1 - std::pow(-2 * x + 2, 4) / 2;
    case Ease::InQuint:
        return std::pow(x, 5);
    case Ease::OutQuint:
        return 1 - std::pow(1 - x, 5);
    case Ease::InOutQuint:
        return x < 0.5 ? 16 * std::pow(x, 5) : 1 - std::pow(-2 * x + 2, 5) / 2;
    case Ease::InExpo:
        return std::pow(2, 10 * x - 10);
    case Ease::OutExpo:
        return 1 - std::pow(2, -10 * x);
    case Ease::InOutExpo:
        return x < 0.5 ? std::pow(2, 20 * x - 10) / 2 : (2 - std::pow(2, -20 * x + 10)) / 2;
    case Ease::InCirc:
        return 1 - std::sqrt(1 - x * x);
    case Ease::OutCirc:
        return std::sqrt(1 - (x - 1) * (x - 1));
    case Ease::InOutCirc:
        return x < 0.5 ? (1 - std::sqrt(1 - std::pow(2 * x, 2))) / 2
                       : (std::sqrt(1 - std::pow(-2 * x + 2, 2)) + 1) / 2;
    case Ease::InBack:
        return c3 * x * x * x - c1 * x * x;
    case Ease::OutBack:
        return 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2);
    case Ease::InOutBack:
        return x < 0.5 ? std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2) / 2
                       : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic:
        // The offset 10.75 puts the sine at -1 when x = 1, so the curve arrives at 1; 0.75 does
        // the same for OutElastic at its start.
        return -std::pow(2, 10 * x - 10) * std::sin((x * 10 - 10.75) * c4);
    case Ease::OutElastic:
        return std::pow(2, -10 * x) * std::sin((x * 10 - 0.75) * c4) + 1;
    case Ease::InOutElastic:
        return x < 0.5 ? -(std::pow(2, 20 * x - 10) * std::sin((20 * x - 11.125) * c5)) / 2
                       : std::pow(2, -20 * x + 10) * std::sin((20 * x - 11.125) * c5) / 2 + 1;
    case Ease::InBounce:
        return 1 - OutBounceClassic(1 - x);
    case Ease::OutBounce:
        return OutBounceClassic(x);
    case Ease::InOutBounce:
        return x < 0.5 ? (1 - OutBounceClassic(1 - 2 * x)) / 2
                       : (1 + OutBounceClassic(2 * x - 1)) / 2;
    }
    // Reached only by a value with no case above, which would then be compared with a straight
    // line.
    return x;
}

// Every curve follows its classic equation at 101 points. The exponential ones differ by their
// rescaled envelope (they start at exactly 0 rather than at 2^-10), under 1e-3.
TEST(EasingTest, FollowsTheClassicEquations) {
    for (Ease ease : kAllEases) {
        SCOPED_TRACE(std::string(EaseName(ease)));
        double worst = 0;
        for (int k = 0; k <= 100; ++k) {
            const double t = k / 100.0;
            worst =
                std::max(worst, std::abs(Evaluate(ease, static_cast<float>(t)) - Classic(ease, t)));
        }
        // The bound is tight: at t = 0.5 InExpo gives 31/1023, about 0.0303, against the classic
        // 0.03125, a gap of about 9.5e-4.
        EXPECT_LT(worst, 1e-3);
    }
}

TEST(EasingTest, NamesRoundTrip) {
    for (Ease ease : kAllEases)
        EXPECT_EQ(FindEase(EaseName(ease)), ease);
    EXPECT_EQ(EaseName(kDefaultEase), "OutQuad");
    // Lookup is case-sensitive, and an unknown or empty name gives no value rather than the
    // default ease.
    EXPECT_FALSE(FindEase("outquad").has_value());
    EXPECT_FALSE(FindEase("").has_value());
}

TEST(PunchTest, EndsExactlyOnZero) {
    for (int vibrato : {1, 3, 10})
        for (float elasticity : {0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE(testing::Message()
                         << "vibrato " << vibrato << " elasticity " << elasticity);
            EXPECT_EQ(Punch(0.0f, vibrato, elasticity), 0.0f);
            EXPECT_EQ(Punch(1.0f, vibrato, elasticity), 0.0f);
            EXPECT_EQ(Punch(-1.0f, vibrato, elasticity), 0.0f);
            EXPECT_EQ(Punch(2.0f, vibrato, elasticity), 0.0f);
            // Just before the end the value is already close to 0, so the exact 0 at 1 is no
            // visible jump.
            EXPECT_NEAR(Punch(1.0f - 1e-5f, vibrato, elasticity), 0.0f, 1e-4f);
        }
}

// The shape: `vibrato` outward swings whose height decays from nearly 1, each followed by a
// swing back past the start that is `elasticity` times as deep.
TEST(PunchTest, SwingsOutVibratoTimesAndBackByElasticity) {
    // The last two rows show that a vibrato below 1 behaves as 1.
    const struct {
        int vibrato;
        float elasticity;
        int outwardSwings;
    } cases[] = {
        {1, 1.0f, 1}, {3, 0.5f, 3}, {10, 1.0f, 10}, {10, 0.0f, 10}, {0, 1.0f, 1}, {-4, 1.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "vibrato " << c.vibrato << " elasticity " << c.elasticity);
        const int v = std::max(c.vibrato, 1);
        constexpr int kSamples = 20000;
        int outwardSwings = 0;
        float high = 0.0f, low = 0.0f, previous = 0.0f;
        for (int k = 1; k < kSamples; ++k) {
            const float value = Punch(static_cast<float>(k) / kSamples, c.vibrato, c.elasticity);
            // Counts each rise from zero or below. The comparison includes zero because with
            // elasticity 0 the backward half lies flat there, and because `previous` starts at 0
            // for the first swing.
            if (previous <= 0.0f && value > 0.0f) ++outwardSwings;
            high = std::max(high, value);
            low = std::min(low, value);
            previous = value;
        }
        EXPECT_EQ(outwardSwings, c.outwardSwings);
        // The first outward swing reaches at least its height at t = 1 / (4v), the first
        // backward one at least elasticity times its depth at t = 3 / (4v); neither goes past 1.
        const float vf = static_cast<float>(v);
        // For v = 10 the peak must reach 1 - 0.025 = 0.975, and with elasticity 1 the dip must
        // reach -0.925. The 1e-4 allows for a peak that falls between two samples.
        EXPECT_GE(high, 1.0f - 0.25f / vf - 1e-4f);
        EXPECT_LE(high, 1.0f);
        EXPECT_LE(low, -c.elasticity * (1.0f - 0.75f / vf) + 1e-4f);
        EXPECT_GE(low, -c.elasticity);
    }
    // Each outward swing is lower than the one before.
    EXPECT_GT(Punch(0.025f, 10, 1.0f), Punch(0.125f, 10, 1.0f));
    // With vibrato 10 a swing out and back takes 0.1, so 0.025, 0.125 and 0.925 are a quarter of
    // the way into the first, second and tenth.
    EXPECT_GT(Punch(0.125f, 10, 1.0f), Punch(0.925f, 10, 1.0f));
    EXPECT_GT(Punch(0.925f, 10, 1.0f), 0.0f);
}

} // namespace
} // namespace engine
