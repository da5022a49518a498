/*
 * Keeps one process-wide table of component types, data assets, records and enums, and looks them
 * up by name or, for components, also by type. Registration only adds entries, so the pointers,
 * name views and spans handed out stay valid. A component's base must be registered before it,
 * because inheritance chains are built by following base pointers and keeping the types found in
 * the table. Those chains, base first, decide which field tables are used to write a component.
 */
#include "engine/io/type_registry.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {

struct Registry {
    // The std::less<> comparator lets find() take a string_view without building a std::string.
    std::map<std::string, ComponentTypeInfo, std::less<>> components;
    // Points into `components`; a std::map does not move its nodes, so later registrations leave
    // these pointers valid.
    std::map<const ComponentType*, const ComponentTypeInfo*> componentsByType;
    std::map<std::string, DataAssetTypeInfo, std::less<>> dataAssets;
    // Holds the caller's table by pointer, so the table must outlive its use through the registry.
    std::map<std::string, const FieldTable*, std::less<>> records;
    std::map<std::string, EnumTypeInfo, std::less<>> enums;
    // Chain() and FieldChain() of registered types, filled on first use.
    struct Chains {
        std::vector<const ComponentTypeInfo*> infos;
        std::vector<const FieldTable*> tables;
    };
    std::map<const ComponentType*, Chains> chains;
};

// A function-local static is built on the first call, so registration also works from another
// file's static initialisers.
Registry& Types() {
    static Registry registry;
    return registry;
}

// The names come out sorted, as the map is, and the views point at the map's own keys.
template <class Map> std::vector<std::string_view> Names(const Map& map) {
    std::vector<std::string_view> out;
    for (const auto& [name, info] : map)
        out.push_back(name);
    return out;
}

std::string UnknownMessage(std::string_view what, std::string_view name,
                           const std::vector<std::string_view>& known) {
    std::string message = "unknown " + std::string(what) + " \"" + std::string(name) + "\"";
    if (auto near = ClosestName(name, known); !near.empty())
        message += " (did you mean \"" + std::string(near) + "\"?)";
    else if (known.empty())
        message += " (no types are registered: is the module's registration function called?)";
    return message;
}

} // namespace

void TypeRegistry::AddComponent(const ComponentTypeInfo& info) {
    Registry& r = Types();
    // Registering the same type again changes nothing.
    if (r.componentsByType.count(info.type)) return;
    // On a shared name emplace would keep the first entry, and componentsByType would then map the
    // second type to the first one's info.
    NB_ASSERT(!r.components.count(info.type->name), "two component types share one name");
    NB_ASSERT(!info.type->base || info.type->base == &Component::StaticType() ||
                  r.componentsByType.count(info.type->base),
              "register a component's base type before the component type");
    // The type is not in the maps yet, so its chain holds only its bases. After the insertion
    // below it would meet its own fields and report them as hidden.
    for (const FieldTable* base : FieldChain(*info.type))
        for (const FieldInfo& f : info.fields->Fields())
            NB_ASSERT(!base->Find(f.name), "a component field hides a field of its base type");
    auto [it, added] = r.components.emplace(info.type->name, info);
    r.componentsByType[info.type] = &it->second;
}

void TypeRegistry::AddDataAsset(DataAssetTypeInfo info) {
    Registry& r = Types();
    if (r.dataAssets.count(info.name)) return;
    // The key needs its own copy, since `info` and the name in it are moved into the value.
    std::string name = info.name;
    r.dataAssets.emplace(std::move(name), std::move(info));
}

void TypeRegistry::AddRecord(const FieldTable& table) {
    Types().records.emplace(table.Name(), &table);
}

void TypeRegistry::AddEnum(EnumTypeInfo info) {
    Registry& r = Types();
    if (r.enums.count(info.name)) return;
    std::string name = info.name;
    r.enums.emplace(std::move(name), std::move(info));
}

const ComponentTypeInfo* TypeRegistry::FindComponent(std::string_view name) {
    const Registry& r = Types();
    auto it = r.components.find(name);
    return it == r.components.end() ? nullptr : &it->second;
}

const ComponentTypeInfo* TypeRegistry::FindComponent(const ComponentType& type) {
    const Registry& r = Types();
    auto it = r.componentsByType.find(&type);
    return it == r.componentsByType.end() ? nullptr : it->second;
}

const DataAssetTypeInfo* TypeRegistry::FindDataAsset(std::string_view name) {
    const Registry& r = Types();
    auto it = r.dataAssets.find(name);
    return it == r.dataAssets.end() ? nullptr : &it->second;
}

const FieldTable* TypeRegistry::FindRecord(std::string_view name) {
    const Registry& r = Types();
    auto it = r.records.find(name);
    return it == r.records.end() ? nullptr : it->second;
}

const EnumTypeInfo* TypeRegistry::FindEnum(std::string_view name) {
    const Registry& r = Types();
    auto it = r.enums.find(name);
    return it == r.enums.end() ? nullptr : &it->second;
}

std::vector<std::string_view> TypeRegistry::ComponentNames() {
    return Names(Types().components);
}

std::vector<std::string_view> TypeRegistry::DataAssetNames() {
    return Names(Types().dataAssets);
}

std::string TypeRegistry::UnknownComponentMessage(std::string_view name) {
    return UnknownMessage("component type", name, ComponentNames());
}

std::string TypeRegistry::UnknownDataAssetMessage(std::string_view name) {
    return UnknownMessage("data asset type", name, DataAssetNames());
}

std::vector<const ComponentTypeInfo*> TypeRegistry::Chain(const ComponentType& type) {
    std::vector<const ComponentTypeInfo*> chain;
    // Walks from the type up to its root, skipping unregistered types, and the reverse below puts
    // the base first: for C derived from B derived from A, all registered, the result is A, B, C.
    for (const ComponentType* t = &type; t; t = t->base)
        if (const ComponentTypeInfo* info = FindComponent(*t)) chain.push_back(info);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::vector<const FieldTable*> TypeRegistry::FieldChain(const ComponentType& type) {
    std::vector<const FieldTable*> tables;
    for (const ComponentTypeInfo* info : Chain(type))
        tables.push_back(info->fields);
    return tables;
}

namespace {

// The first call for a type inserts into the registry, so even a lookup can change it. The stored
// chain is not refreshed later; this relies on AddComponent's rule that bases are registered
// first.
const Registry::Chains& RegisteredChains(const ComponentType& type) {
    Registry& r = Types();
    auto it = r.chains.find(&type);
    if (it == r.chains.end()) {
        NB_ASSERT(r.componentsByType.count(&type), "chains of a component type not registered");
        Registry::Chains chains;
        chains.infos = TypeRegistry::Chain(type);
        chains.tables = TypeRegistry::FieldChain(type);
        it = r.chains.emplace(&type, std::move(chains)).first;
    }
    return it->second;
}

} // namespace

std::span<const FieldTable* const> TypeRegistry::RegisteredFieldChain(const ComponentType& type) {
    return RegisteredChains(type).tables;
}

std::span<const ComponentTypeInfo* const> TypeRegistry::RegisteredChain(const ComponentType& type) {
    return RegisteredChains(type).infos;
}

JsonOut TypeRegistry::WriteComponent(const Component& component, const WriteContext& context) {
    // FieldChain, unlike RegisteredFieldChain, accepts an unregistered type and then yields only
    // the tables of its registered bases.
    std::vector<const FieldTable*> tables = FieldChain(component.GetType());
    return WriteFields(tables, static_cast<const void*>(&component), context);
}

} // namespace engine
