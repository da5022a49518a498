#pragma once
// RunStatic: a static data member whose value lives in the current run.
//
// A class keeps its game-wide values in a per-run state (a RuntimeService it declares) and
// publishes each one as `static inline RunStatic<State, &State::field> field{};`. The member reads
// and writes like the plain static it stands for (`Owner::field = 3`, `Owner::field += 1`,
// `Owner::field[i]` for an array), but every use goes to the field of the State held by the
// runtime current on this thread (Runtime::RunService), so each run starts from State's defaults
// and two runtimes never share the value. Using one while no runtime is current asserts.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/core/runtime.h"

namespace engine {

template <class State, auto Field> class RunStatic {
public:
    using Value = std::remove_reference_t<decltype(std::declval<State&>().*Field)>;

    constexpr RunStatic() = default;
    RunStatic(const RunStatic&) = delete;
    RunStatic& operator=(const RunStatic&) = delete;

    /// The current run's value.
    static Value& Get() { return Runtime::RunService<State>().*Field; }

    operator Value&() const { return Get(); }
    Value& operator=(const Value& value) const { return Get() = value; }
    template <class U> Value& operator+=(const U& delta) const { return Get() += delta; }
    template <class U> Value& operator-=(const U& delta) const { return Get() -= delta; }
    Value& operator++() const { return ++Get(); }
    Value& operator--() const { return --Get(); }
    Value operator++(int) const { return Get()++; }
    Value operator--(int) const { return Get()--; }
    // A class value (an array) compares through here; a number through the conversion.
    friend bool operator==(const RunStatic& a, const Value& b) requires std::is_class_v<Value> {
        return a.Get() == b;
    }

    // For a value that is a container (a fixed array): indexing, iteration and fill.
    template <class I> decltype(auto) operator[](I index) const requires std::is_class_v<Value> {
        return Get()[index];
    }
    auto begin() const requires std::is_class_v<Value> { return Get().begin(); }
    auto end() const requires std::is_class_v<Value> { return Get().end(); }
    template <class U> void fill(const U& value) const requires std::is_class_v<Value> {
        Get().fill(value);
    }
};

} // namespace engine
