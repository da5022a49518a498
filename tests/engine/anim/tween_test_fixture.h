#pragma once
// A headless runtime whose next frame can be made any length, for the tween tests.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "tween_system.h"

namespace tweentest {

/// A fixed 1/60 s step unless a test asks for one frame of another length.
class AdjustableClock final : public engine::FrameClock {
public:
    double next = 1.0 / 60.0;
    double NextDelta() override { return next; }
};

class TestPlatform final : public engine::Platform {
public:
    AdjustableClock clock;
    bool PumpEvents() override { return true; }
    void ReadPointer(engine::PointerState&, double) override {}
    engine::FrameClock& Clock() override { return clock; }
    void Present(engine::Runtime&) override {}
    engine::Vec2 ScreenSize() const override { return {1080, 1920}; }
};

class TweenFixture : public ::testing::Test {
protected:
    TweenFixture() : rt(std::make_unique<TestPlatform>()) {}

    engine::GameObject& Make(const std::string& name = "node",
                             engine::Transform* parent = nullptr) {
        return rt.scene().CreateObject(name, parent);
    }
    /// Runs one frame of `seconds`.
    void Frame(double seconds) {
        auto& clock = static_cast<TestPlatform&>(rt.platform()).clock;
        clock.next = seconds;
        rt.Step();
        clock.next = 1.0 / 60.0;
    }
    /// Runs `n` frames of 1/60 s.
    void Frames(int n) { rt.Run(static_cast<uint64_t>(n)); }
    engine::TweenSystem& tweens() { return rt.Service<engine::TweenSystem>(); }

    /// A float the tweens can drive, with every value written recorded.
    struct Probe {
        float value = 0;
        std::vector<float> writes;
    };
    engine::Tween FloatOf(engine::GameObject& owner, Probe& p, float end, float seconds) {
        return engine::FloatTo(
            owner, [&p] { return p.value; },
            [&p](float v) {
                p.value = v;
                p.writes.push_back(v);
            },
            end, seconds);
    }

    engine::Runtime rt;
    std::vector<std::string> journal;
    std::string Journal() const {
        std::string s;
        for (const std::string& e : journal)
            s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

/// Angle in degrees between two rotations, computed in double (engine::Angle, in float, cannot
/// resolve less than a few hundredths of a degree).
inline double AngleBetween(const engine::Quat& a, const engine::Quat& b) {
    const glm::dquat d = glm::inverse(glm::dquat(a)) * glm::dquat(b);
    const double v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2.0 * std::atan2(v, std::abs(d.w)) * 180.0 / 3.14159265358979323846;
}

/// Yaw of a rotation in degrees, in (-180, 180].
inline float Yaw(const engine::Quat& q) {
    float y = engine::QuatToEuler(q).y;
    return y > 180.0f ? y - 360.0f : y;
}

} // namespace tweentest
