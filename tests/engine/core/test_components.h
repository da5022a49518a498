#pragma once
// Tiny components for the engine core's tests: each records what happened to it in a shared
// journal, so a test can assert the exact order of lifecycle steps, calls and routines.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"

namespace coretest {

/// The shared journal; tests clear it in SetUp.
std::vector<std::string>& Journal();
/// The journal joined with " " (handy in expectations).
std::string JournalText();

/// Records every lifecycle step as "<tag>.<Step>".
class Probe : public engine::Component {
    NB_COMPONENT(Probe, engine::Component)
public:
    std::string tag = "probe";
    int updates = 0;
    void Ping() {
        Journal().push_back(tag + ".Ping@" + std::to_string(runtime().time().frameCount));
    }
    void PingArg(int v) { Journal().push_back(tag + ".Ping" + std::to_string(v)); }
    void CancelSelf() {
        Journal().push_back(tag + ".CancelSelf");
        CancelAllCalls();
    }
    engine::Routine Counter(int steps);
    engine::Routine Waiter();

protected:
    void OnCreate() override { Journal().push_back(tag + ".Create"); }
    void OnStart() override {
        Journal().push_back(tag + ".Start@" + std::to_string(time().frameCount));
    }
    void OnUpdate() override { ++updates; }
    void OnEnabled() override { Journal().push_back(tag + ".Enabled"); }
    void OnDisabled() override { Journal().push_back(tag + ".Disabled"); }
    void OnDestroyed() override { Journal().push_back(tag + ".Destroyed"); }
};

/// Runs its creation step before ordinary components.
class Early : public engine::Component {
    NB_COMPONENT(Early, engine::Component)
protected:
    void OnCreate() override { Journal().push_back("early.Create"); }
};

} // namespace coretest
