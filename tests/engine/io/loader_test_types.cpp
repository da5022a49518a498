/*
 * Supplies the out-of-line parts of the loader test types: the component definitions, the waiting
 * method, the validation and the field lists. RegisterLoaderTestTypes enters each type in the
 * TypeRegistry. The field lists come after the namespace and therefore use full type names.
 */
#include "loader_test_types.h"

#include "engine/io/type_registry.h"

namespace loader_test {

NB_DEFINE_COMPONENT(Receiver, NB_METHOD(Receiver, Ping), NB_METHOD(Receiver, Add),
                    NB_METHOD(Receiver, Scale), NB_METHOD(Receiver, Say), NB_METHOD(Receiver, Wait))
NB_DEFINE_COMPONENT(Abstract)
NB_DEFINE_COMPONENT(Holder)

engine::Routine Receiver::Wait(int n) {
    // Journaled before the routine waits for the next frame, and "Wait end" after it resumes, so a
    // test can tell the two halves apart.
    journal.push_back("Wait start " + std::to_string(n));
    co_await engine::NextFrame{};
    journal.push_back("Wait end");
}

engine::Result<void> Table::ValidateData(const Table& t, const engine::JsonReader& fields) {
    // The error is made from the reader of "size", so it points at that field in the document.
    if (t.size < 0) return fields.Field("size").Error("size cannot be negative");
    return {};
}

void RegisterLoaderTestTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<Lane>();
    TypeRegistry::Register<Entry>();
    TypeRegistry::Register<Wave>();
    TypeRegistry::Register<Table>();
    TypeRegistry::Register<Receiver>();
    TypeRegistry::Register<Abstract>();
    TypeRegistry::Register<Holder>();
}

} // namespace loader_test

NB_FIELDS(loader_test::Entry, NB_FIELD(name), NB_FIELD(hp), NB_FIELD(speed), NB_FIELD(lane))
NB_FIELDS(loader_test::Wave, NB_FIELD(ships), NB_FIELD(offset), NB_FIELD(tint))
NB_FIELDS(loader_test::Table, NB_FIELD(entries), NB_FIELD(size))
NB_FIELDS(loader_test::Receiver)
NB_FIELDS(loader_test::Abstract, NB_FIELD(baseValue))
NB_FIELDS(loader_test::Holder, NB_FIELD(count), NB_FIELD(speed), NB_FIELD(flag), NB_FIELD(label),
          NB_FIELD(offset), NB_FIELD(color), NB_FIELD(lane), NB_FIELD(target), NB_FIELD(point),
          NB_FIELD(receiver), NB_FIELD(prefab), NB_FIELD(waves), NB_FIELD(table), NB_FIELD(onFire),
          NB_FIELD(onCount), NB_STATE(derived))
