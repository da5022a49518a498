/*
 * The types build on one another: Wave and Table hold Entry records, and Holder gathers waves, a
 * table, references and events beside plain values. The macros after the namespace declare the
 * enumeration names and the field lists, which the source file defines.
 */
#pragma once
// Tiny types for the document loader tests: a component with a field of every kind, a receiver
// of event bindings that journals its calls, a record, an enumeration and a data asset.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/template.h"
#include "engine/io/data_asset.h"
#include "engine/io/fields.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace loader_test {

enum class Lane : std::int32_t { left = 0, center = 1, right = 2 };

struct Entry {
    // Defaults that differ from zero and empty let a test see whether an absent field kept its
    // default.
    std::string name = "Entry";
    std::int32_t hp = 5;
    float speed = 2.0f;
    Lane lane = Lane::left;
};

struct Wave {
    std::vector<Entry> ships;
    engine::Vec3 offset{0, 0, 0};
    engine::Color tint{1, 1, 1, 1};
};

class Table : public engine::DataAsset {
public:
    std::vector<Entry> entries;
    std::int32_t size = 0;
    /// size must not be negative.
    static engine::Result<void> ValidateData(const Table& t, const engine::JsonReader& fields);
};

class Receiver : public engine::Component {
    NB_COMPONENT(Receiver, engine::Component)
public:
    // The methods below append to it in call order, so it shows which ones ran and with which
    // arguments.
    std::vector<std::string> journal;
    void Ping() { journal.push_back("Ping"); }
    void Add(int n) { journal.push_back("Add " + std::to_string(n)); }
    // std::to_string prints six decimals, so 1.5 is journaled as "Scale 1.500000".
    void Scale(float f) { journal.push_back("Scale " + std::to_string(f)); }
    void Say(std::string s) { journal.push_back("Say " + s); }
    engine::Routine Wait(int n);
};

class Abstract : public engine::Component {
    NB_COMPONENT(Abstract, engine::Component)
public:
    // Being pure virtual, it prevents objects of this class itself, although the class is
    // registered.
    virtual void Must() = 0;
    std::int32_t baseValue = 1;
};

class Holder : public engine::Component {
    NB_COMPONENT(Holder, engine::Component)
public:
    std::int32_t count = 0;
    float speed = 1.0f;
    bool flag = false;
    std::string label = "none";
    engine::Vec3 offset{0, 0, 0};
    engine::Color color{1, 1, 1, 1};
    Lane lane = Lane::left;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Transform> point;
    engine::Ref<Receiver> receiver;
    engine::TemplatePtr prefab;
    std::vector<Wave> waves;
    // Shared and const: several holders can point at one table, and none can change it through
    // this pointer.
    std::shared_ptr<const Table> table;
    engine::ListenerEvent<> onFire;
    engine::ListenerEvent<int> onCount;
    // Listed with NB_STATE in the source file, unlike the members above it, which use NB_FIELD.
    std::int32_t derived = 0;
};

/// Registers the types above (idempotent).
void RegisterLoaderTestTypes();

} // namespace loader_test

NB_ENUM(loader_test::Lane, left, center, right)
NB_DECLARE_FIELDS(loader_test::Entry)
NB_DECLARE_FIELDS(loader_test::Wave)
NB_DECLARE_FIELDS(loader_test::Table)
NB_DECLARE_FIELDS(loader_test::Receiver)
NB_DECLARE_FIELDS(loader_test::Abstract)
NB_DECLARE_FIELDS(loader_test::Holder)
