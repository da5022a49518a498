#pragma once
// JSON values built by writers: field tables writing a component or a data asset, the tools
// that write new assets and rewrite level files, and the headless state dump. Object members
// keep the order they were added in, so written files follow declaration order. Text comes out
// in one house style: two-space indent, an object member per line, arrays of plain values on
// one line, numbers in their shortest round-trip form.

#include "engine/io/json_document.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class JsonOut {
public:
    enum class Kind { Null, Bool, Int, Float, String, Array, Object };

    /// A null value.
    JsonOut() = default;
    /// A boolean.
    static JsonOut Bool(bool value);
    /// An integer.
    static JsonOut Int(std::int64_t value);
    /// A double; a non-finite value is written as null.
    static JsonOut Number(double value);
    /// A float, written in the shortest form that reads back as the same float (0.15f -> 0.15).
    static JsonOut Float(float value);
    /// A string (UTF-8).
    static JsonOut String(std::string value);
    /// An empty array.
    static JsonOut Array();
    /// An empty object.
    static JsonOut Object();
    /// The same value as a parsed one (positions are dropped).
    static JsonOut From(const JsonValue& value);

    /// The kind of value.
    Kind kind() const { return kind_; }
    /// True for null.
    bool IsNull() const { return kind_ == Kind::Null; }
    /// True for an array.
    bool IsArray() const { return kind_ == Kind::Array; }
    /// True for an object.
    bool IsObject() const { return kind_ == Kind::Object; }
    /// The boolean (false for other kinds).
    bool AsBool() const { return bool_; }
    /// The integer (0 for other kinds).
    std::int64_t AsInt() const { return int_; }
    /// The number, an integer converted (0 for other kinds).
    double AsNumber() const { return kind_ == Kind::Int ? static_cast<double>(int_) : number_; }
    /// The string (empty for other kinds).
    const std::string& AsString() const { return string_; }

    /// Appends an element; asserts unless this is an array.
    JsonOut& Push(JsonOut value);
    /// Sets member `key` (replacing its value in place, or appending it); asserts unless this is
    /// an object. Returns the stored value.
    JsonOut& Set(std::string_view key, JsonOut value);
    /// Inserts member `key` at position `index` (or replaces it where it stands).
    JsonOut& Insert(std::size_t index, std::string_view key, JsonOut value);
    /// Removes member `key` if present.
    void Erase(std::string_view key);
    /// The member's value, or null when absent or when this is not an object.
    JsonOut* Find(std::string_view key);
    /// As Find, read-only.
    const JsonOut* Find(std::string_view key) const;
    /// Array elements, in order (empty for other kinds).
    std::vector<JsonOut>& Elements() { return elements_; }
    const std::vector<JsonOut>& Elements() const { return elements_; }
    /// Object members, in order (empty for other kinds).
    const std::vector<std::pair<std::string, JsonOut>>& Members() const { return members_; }
    std::vector<std::pair<std::string, JsonOut>>& Members() { return members_; }

    /// Structural equality (member order matters; an Int and a Float are never equal).
    friend bool operator==(const JsonOut& a, const JsonOut& b);

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    std::int64_t int_ = 0;
    double number_ = 0.0;
    std::string string_;
    std::vector<JsonOut> elements_;
    std::vector<std::pair<std::string, JsonOut>> members_;
};

/// The value as JSON text in the house style, ending with a newline.
std::string ToJsonText(const JsonOut& value);
/// The value on one line ("[0, 0, 14]", {"a": 1}), no trailing newline.
std::string ToCompactJson(const JsonOut& value);
/// The shortest decimal text that reads back as `value` ("0.15", "5.0", "-3.0e-07").
std::string FormatFloat(float value);

/// The value as standard JSON for files that other programs read as data (the preference file,
/// the analytics lines, the balance report), in the layout those files have always had: with
/// `indent` < 0 on one line without spaces ({"a":1,"b":[2,3]}); else every member and element
/// on a line of its own, `indent` more spaces a level, "key": value, no trailing newline. Texts
/// keep every byte but the escapes JSON requires (\" \\ \b \f \n \r \t, \u00xx for other
/// control characters); each broken piece of a text that is not UTF-8 becomes U+FFFD. A Float
/// has its Grisu2 digits (see grisu_digits.h), fixed from 0.0001 to below 1e15 ("0.0001",
/// "120.0"), else as "1e+15", "1e-05"; a non-finite one is null.
std::string ToStandardJson(const JsonOut& value, int indent = -1);
/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

} // namespace engine
