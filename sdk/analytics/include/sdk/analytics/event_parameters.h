#pragma once
// The parameter map of one analytics event: text keys mapped to values, kept in the order in
// which they were added, each key at most once. Values are of three kinds: a signed 32-bit
// integer, a text, or an enumeration value (the enumeration's type name, the member's name and
// its integer). The game's reporter builds these maps and hands them to the analytics SDK, which
// writes integers and enumeration values as numbers and texts as strings.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sdk::analytics {

/// One member of an enumeration, carried with its names so logs can show the name while the
/// backend receives the integer.
struct EnumValue {
    std::string typeName;   ///< the enumeration's name, e.g. "LevelDifficult"
    std::string memberName; ///< the member's name, e.g. "standard"
    int32_t value = 0;      ///< the member's underlying integer

    bool operator==(const EnumValue&) const = default;
};

/// A parameter value: integer, text or enumeration value.
using ParamValue = std::variant<int32_t, std::string, EnumValue>;

/// The text form of a value: decimal digits (with "-" when negative), the text itself, or the
/// enumeration member's name.
std::string ToText(const ParamValue& value);

/// Insertion-ordered map of event parameters; a key occurs once. Iteration yields
/// (key, value) pairs in the order they were added. Lookups are linear: events carry a dozen
/// parameters at most.
class EventParameters {
public:
    using Entry = std::pair<std::string, ParamValue>;
    using const_iterator = std::vector<Entry>::const_iterator;

    /// Appends `key` with `value`; returns false and keeps the existing entry if the key is
    /// already present.
    bool Add(std::string key, ParamValue value);
    /// The value under `key`, or nullptr when absent; valid until the map is next changed.
    const ParamValue* Find(std::string_view key) const;
    /// True if `key` is present.
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    /// Number of entries.
    std::size_t Size() const { return entries_.size(); }
    /// True when there are no entries.
    bool Empty() const { return entries_.empty(); }
    /// The entries in insertion order.
    const std::vector<Entry>& Entries() const { return entries_; }

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    bool operator==(const EventParameters&) const = default;

private:
    std::vector<Entry> entries_;
};

} // namespace sdk::analytics
