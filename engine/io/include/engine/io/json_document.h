#pragma once
// Positioned JSON documents: every asset is parsed into a tree of JsonValue that remembers where
// each value and each object key stood in the source, so a loader can point the author at the
// exact line and column of a bad value. JsonReader walks that tree for loaders and turns every
// problem into a ContentError at the right place. JSON paths only appear in errors, so neither
// the parser nor the reader builds one until an error is reported: the parser keeps the keys and
// indices it is inside, and every value of a document knows its parent and its place there.

#include "engine/io/content_error.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// How deeply arrays and objects may nest; a deeper document is rejected, not recursed into.
inline constexpr int kJsonMaxDepth = 64;

enum class JsonKind { Null, Bool, Int, Float, String, Array, Object };

/// The kind with its article, as used in messages: "null", "a boolean", "an integer", ...
std::string_view JsonKindName(JsonKind kind);

struct JsonMember;

/// One value of a parsed document. Positions are 1-based; the column counts UTF-8 code points.
/// A number without fraction or exponent is an Int (always within int32, unless the document
/// was read with JsonParseOptions::lenient); any other number is a Float (always finite).
/// Object members keep document order and keys are unique. Accessors of the wrong kind are
/// programmer errors and assert: check Kind() first, or use JsonReader.
class JsonValue {
public:
    /// A null value with no position.
    JsonValue() = default;
    // Values are not copied: a copy's children would still name the original as their parent.
    JsonValue(const JsonValue&) = delete;
    JsonValue& operator=(const JsonValue&) = delete;
    JsonValue(JsonValue&&) noexcept = default;
    JsonValue& operator=(JsonValue&&) noexcept = default;

    /// The kind of this value.
    JsonKind Kind() const { return kind_; }
    /// 1-based line of the value's first character.
    int Line() const { return line_; }
    /// 1-based column (in code points) of the value's first character.
    int Column() const { return column_; }

    /// True for null.
    bool IsNull() const { return kind_ == JsonKind::Null; }
    /// True for true or false.
    bool IsBool() const { return kind_ == JsonKind::Bool; }
    /// True for a number written without fraction or exponent.
    bool IsInt() const { return kind_ == JsonKind::Int; }
    /// True for a number written with a fraction or an exponent.
    bool IsFloat() const { return kind_ == JsonKind::Float; }
    /// True for an Int or a Float.
    bool IsNumber() const { return IsInt() || IsFloat(); }
    /// True for a string.
    bool IsString() const { return kind_ == JsonKind::String; }
    /// True for an array.
    bool IsArray() const { return kind_ == JsonKind::Array; }
    /// True for an object.
    bool IsObject() const { return kind_ == JsonKind::Object; }

    /// True for an Int within int32 (always, unless the document was read leniently).
    bool FitsInt32() const;
    /// True for an Int written without a minus sign ("-0" has one), as counts and indices are.
    bool IsUnsignedInt() const { return IsInt() && unsigned_; }

    /// The boolean; asserts unless IsBool().
    bool AsBool() const;
    /// The integer; asserts unless IsInt() and it is within int32.
    std::int32_t AsInt() const;
    /// The integer; asserts unless IsInt() and it is within int64.
    std::int64_t AsInt64() const;
    /// The integer; asserts unless IsUnsignedInt().
    std::uint64_t AsUint64() const;
    /// The number as a double (an Int within int32 converts exactly); asserts unless IsNumber().
    double AsNumber() const;
    /// The text, UTF-8, escapes decoded; asserts unless IsString().
    const std::string& AsString() const;
    /// Elements of an array in order; asserts unless IsArray().
    const std::vector<JsonValue>& Elements() const;
    /// Members of an object in document order; asserts unless IsObject().
    const std::vector<JsonMember>& Members() const;
    /// Number of elements or members; 0 for scalars.
    std::size_t Size() const;
    /// The member with this key, or null when absent or when this is not an object.
    const JsonMember* FindMember(std::string_view key) const;
    /// The value of the member with this key, or null when absent or not an object.
    const JsonValue* Find(std::string_view key) const;

private:
    friend class JsonParser;
    friend class JsonReader;

    JsonKind kind_ = JsonKind::Null;
    int line_ = 0;
    int column_ = 0;
    bool bool_ = false;
    bool unsigned_ = false; // an Int without a minus sign; int_ then holds its uint64 bits
    std::int64_t int_ = 0;
    double float_ = 0.0;
    std::string string_;
    std::vector<JsonValue> elements_;
    std::vector<JsonMember> members_;
    // Set once the whole document is parsed (children move while their containers grow).
    const JsonValue* parent_ = nullptr; ///< enclosing array or object; null at the root
    std::uint32_t index_ = 0;           ///< element or member index in the parent
};

/// One key of an object with its value; line and column are those of the key's opening quote.
struct JsonMember {
    std::string key;
    int line = 0;
    int column = 0;
    JsonValue value;
};

/// A parsed file: its display name (used in every error) and the root value. The root lives on
/// the heap, so moving the document keeps pointers and readers into it valid.
class JsonDocument {
public:
    /// The name errors show for this document ("assets/levels/level_01.json").
    const std::string& FileName() const { return fileName_; }
    /// The root value.
    const JsonValue& Root() const { return *root_; }

private:
    friend class JsonParser;
    std::string fileName_;
    std::unique_ptr<JsonValue> root_;
};

/// How far ParseJson bends its rules for files that other programs write (models, the
/// preference file), which may use what common JSON libraries take. The nesting limit
/// (kJsonMaxDepth) holds either way: it keeps the recursive parser within its stack.
struct JsonParseOptions {
    /// A repeated key keeps its last value (in the first one's place); integers have 64 bits
    /// (int64, or uint64 without a minus sign) and beyond that read as numbers; a NUL byte
    /// ends the text.
    bool lenient = false;
    /// A number too large for a double reads as null instead of failing the document.
    bool hugeNumbersAsNull = false;
};

/// Parses strict JSON (RFC 8259; a leading UTF-8 byte order mark is skipped). Rejects, with the
/// line and column of the fault: syntax errors, duplicate keys, integers outside int32, numbers
/// too large for a double, NaN/Infinity, invalid UTF-8, unpaired \u surrogates, and nesting
/// deeper than kJsonMaxDepth. `fileName` is only used to name the document in errors.
Result<JsonDocument> ParseJson(std::string_view text, std::string fileName);
/// As ParseJson, with the rules `options` bends.
Result<JsonDocument> ParseJson(std::string_view text, std::string fileName,
                               const JsonParseOptions& options);

/// The name in `names` that differs from `word` only in letter case, else the closest one within
/// edit distance 2 (not a rewrite of a very short word), for "did you mean" hints; else empty.
std::string_view ClosestName(std::string_view word, std::span<const std::string_view> names);

/// A cursor over a JsonDocument for loaders. It names the current value by its JSON path
/// ("subLevels[1].lineLeft.ships[0].ship") and builds ContentErrors at its position. The path is
/// rendered only when asked for (Path(), an error): a reader holds the value it stands at or,
/// when missing or broken, the nearest value that exists and the steps below it.
/// Descending never fails on the spot: Field() of a missing key gives a reader that is not
/// present (XxxOr reads then return the fallback, plain reads report the missing field), and
/// Field()/Index() of a value of the wrong kind give a broken reader whose every read returns
/// that kind error, so a chain of calls reports the first real problem. Readers are cheap
/// values that point into the document, which must outlive them.
class JsonReader {
public:
    /// A reader at the root of the document.
    explicit JsonReader(const JsonDocument& document);

    /// True when the value exists (false for a missing field or element, and when broken).
    bool IsPresent() const { return value_ != nullptr; }
    /// The current value, or null when not present.
    const JsonValue* Value() const { return value_; }
    /// JSON path of the current value; empty at the root.
    std::string Path() const;
    /// Key of this member when the reader came from Field() or Members(); empty otherwise.
    std::string_view Key() const { return key_; }
    /// The document's display name.
    const std::string& FileName() const;

    /// The member `key` of the current object.
    JsonReader Field(std::string_view key) const;
    /// The element `index` of the current array.
    JsonReader Index(std::size_t index) const;

    /// An error with this message at the current value (or, when missing, at the nearest
    /// enclosing value that exists), carrying the current path.
    ContentError Error(std::string message) const;
    /// As Error(), but at the member's key when the reader came from an object member.
    ContentError KeyError(std::string message) const;

    /// Succeeds when the value exists and has this kind (an Int passes as a Float).
    Result<void> Expect(JsonKind kind) const;
    /// Succeeds when the value is an object whose keys are all in `known`; otherwise reports the
    /// first unknown key at its position, with a "did you mean" hint when one is close.
    Result<void> ExpectOnly(std::span<const std::string_view> known) const;
    Result<void> ExpectOnly(std::initializer_list<std::string_view> known) const;

    /// A boolean.
    Result<bool> Bool() const;
    /// A boolean, or `fallback` when missing.
    Result<bool> BoolOr(bool fallback) const;
    /// An int32. A Float with an integral value in range is accepted (5.0 reads as 5); a wider
    /// Int (lenient documents) is out of range.
    Result<std::int32_t> Int() const;
    /// An int32, or `fallback` when missing.
    Result<std::int32_t> IntOr(std::int32_t fallback) const;
    /// A number as float (an Int converts); fails when beyond the range of float.
    Result<float> Float() const;
    /// A float, or `fallback` when missing.
    Result<float> FloatOr(float fallback) const;
    /// A string.
    Result<std::string> String() const;
    /// A string, or `fallback` when missing.
    Result<std::string> StringOr(std::string fallback) const;
    /// A string that must equal one of `names`; returns its index in `names`.
    Result<int> Enum(std::span<const std::string_view> names) const;
    Result<int> Enum(std::initializer_list<std::string_view> names) const;
    /// As Enum(), or `fallback` when missing.
    Result<int> EnumOr(std::span<const std::string_view> names, int fallback) const;
    Result<int> EnumOr(std::initializer_list<std::string_view> names, int fallback) const;

    /// Readers for the elements of the current array, in order.
    Result<std::vector<JsonReader>> Elements() const;
    /// As Elements(), but a missing array reads as empty.
    Result<std::vector<JsonReader>> ElementsOrEmpty() const;
    /// The number of elements of the current array (read them with Index()); fails as
    /// Elements() does.
    Result<std::size_t> ElementCount() const;
    /// As ElementCount(), but a missing array has none.
    Result<std::size_t> ElementCountOrZero() const;
    /// Readers for the members of the current object, in document order (see Key()).
    Result<std::vector<JsonReader>> Members() const;
    /// The reader of member `index` (in document order) of the current value, which must be
    /// an object with more members than that (asserts otherwise), as Members() would give it.
    JsonReader MemberAt(std::size_t index) const;

private:
    /// The child one step (a rendered path segment) below a missing or broken reader, or below
    /// a present value that lacks it (`rightKind`) or cannot hold it (a value of another kind).
    JsonReader AbsentChild(std::string_view step, bool rightKind) const;
    /// The child for member `key` that a present value does not have (`rightKind`: it is an
    /// object).
    JsonReader AbsentMember(std::string_view key, bool rightKind) const;
    /// tail_ as Path() writes it.
    std::string RenderedTail() const;
    JsonReader() = default;
    /// The JSON path of a value of the document, from its parent links.
    static std::string PathOfValue(const JsonValue* value);
    ContentError ErrorAt(int line, int column, std::string path, std::string message) const;
    ContentError MissingOrBrokenError() const;
    ContentError KindError(std::string_view expected) const;

    const JsonDocument* document_ = nullptr;
    const JsonValue* value_ = nullptr;  // null when missing or broken
    const JsonValue* anchor_ = nullptr; // the value, or the nearest existing ancestor
    std::string_view key_;
    int keyLine_ = 0;
    int keyColumn_ = 0;
    // When missing or broken: the path below the anchor (".name", "[\"a b\"]", "[2]", as
    // Path() writes them), whose first step is the first missing link, or the step into the
    // anchor that has the wrong kind when broken. The child of a present value that lacks the
    // member (or is no object) keeps just the bare key, rendered only if an error needs it.
    std::string tail_;
    std::uint32_t firstStep_ = 0; // length of that first step in tail_ (unless bareKey_)
    bool broken_ = false;
    bool bareKey_ = false; // tail_ is the bare key of the one step below the anchor
};

} // namespace engine
