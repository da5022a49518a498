/*
 * Keeps event parameters as a list in the order they were added and renders their values as text.
 * A key already present is refused, so its first value stays.
 */
#include "sdk/analytics/event_parameters.h"

namespace sdk::analytics {

std::string ToText(const ParamValue& value) {
    struct Visitor {
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(const EnumValue& v) const { return v.memberName; }
    };
    return std::visit(Visitor{}, value);
}

bool EventParameters::Add(std::string key, ParamValue value) {
    if (Contains(key)) return false;
    entries_.emplace_back(std::move(key), std::move(value));
    return true;
}

// Points at the stored value itself, not a copy.
const ParamValue* EventParameters::Find(std::string_view key) const {
    for (const auto& [k, v] : entries_)
        if (k == key) return &v;
    return nullptr;
}

} // namespace sdk::analytics
