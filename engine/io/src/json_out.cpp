/*
 * Builds JSON values in memory as a tree and writes them out as text in two spellings. The
 * factories set a kind and the field that goes with it, and Push, Set and Insert then fill arrays
 * and objects in place. ToJsonText and ToCompactJson lead to the house writers, ToStandardJson to
 * a separate recursive writer; both sides meet in AppendScalar, which takes the number and string
 * spelling from a ScalarStyle. The writers append to a string handed down the recursion, and
 * object members come out in stored order. Utf8Sequence serves both the standard string writer and
 * IsValidUtf8, so the two agree on what is well formed.
 */
#include "engine/io/json_out.h"

#include "engine/core/assert.h"
#include "engine/io/number_text.h"
#include "grisu_digits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

// Counts the indentation of an array's items plus its one-line text, in bytes. A key in front of
// the array and a comma after it are not counted.
constexpr std::size_t kCompactArrayWidth = 96;

// Bytes from 0x80 up pass through as they are, with no UTF-8 check. 0x7f is escaped here, while
// AppendStandardString writes it raw.
void AppendEscaped(std::string& out, std::string_view text) {
    out += '"';
    for (char ch : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass the `< 0x20` test
        // below; the unsigned copy keeps it out of the escapes.
        auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

std::string FormatDouble(double value) {
    if (!std::isfinite(value)) return "null";
    std::string text = ShortestText(value);
    // A text with neither point nor exponent would read back as an integer, so "3" becomes "3.0".
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

bool IsScalar(const JsonOut& v) {
    return !v.IsArray() && !v.IsObject();
}

// How a writer spells numbers and strings: the house documents' way (shortest digits, ASCII
// escapes) or standard JSON's (the digits and escapes other programs have always read).
struct ScalarStyle {
    std::string (*number)(double value);
    void (*string)(std::string& out, std::string_view text);
};

// A null, boolean, integer, number or string, in `style`.
void AppendScalar(std::string& out, const JsonOut& v, const ScalarStyle& style) {
    // Nulls, booleans and integers are spelled alike in both styles; only the number and string
    // cases go through `style`. Callers branch off arrays and objects before coming here.
    switch (v.kind()) {
    case JsonOut::Kind::Null:
        out += "null";
        break;
    case JsonOut::Kind::Bool:
        out += v.AsBool() ? "true" : "false";
        break;
    case JsonOut::Kind::Int:
        out += std::to_string(v.AsInt());
        break;
    case JsonOut::Kind::Float:
        out += style.number(v.AsNumber());
        break;
    case JsonOut::Kind::String:
        style.string(out, v.AsString());
        break;
    case JsonOut::Kind::Array:
    case JsonOut::Kind::Object:
        NB_ASSERT(false, "AppendScalar takes no array or object");
    }
}

// Shared by AppendCompact and AppendPretty, so a scalar has the same text whether or not its array
// was folded onto one line.
constexpr ScalarStyle kHouseStyle{&FormatDouble, &AppendEscaped};

// Writes everything on one line with a space after each comma and colon, as in {"a": [1, 2]}.
// AppendPretty also uses it to find out how long an array would be.
void AppendCompact(std::string& out, const JsonOut& v) {
    if (v.IsArray()) {
        out += '[';
        bool first = true;
        for (const JsonOut& e : v.Elements()) {
            if (!first) out += ", ";
            first = false;
            AppendCompact(out, e);
        }
        out += ']';
    } else if (v.IsObject()) {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : v.Members()) {
            if (!first) out += ", ";
            first = false;
            AppendEscaped(out, key);
            out += ": ";
            AppendCompact(out, value);
        }
        out += '}';
    } else {
        AppendScalar(out, v, kHouseStyle);
    }
}

// The caller has already written the indentation and any key, so the text starts right where `out`
// ends. `indent` is the level of that line: `pad` lines up the closing bracket with it and `inner`
// sets items one level deeper.
void AppendPretty(std::string& out, const JsonOut& v, int indent) {
    const std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
    const std::string inner(static_cast<std::size_t>(indent + 1) * 2, ' ');
    if (v.IsArray()) {
        if (v.Elements().empty()) {
            out += "[]";
            return;
        }
        // One nested array or object is enough to break the outer array over lines; [[1, 2], [3,
        // 4]] puts each inner pair on its own line. Objects that have members are broken up even
        // when all their values are scalars.
        bool allScalar = true;
        for (const JsonOut& e : v.Elements())
            allScalar = allScalar && IsScalar(e);
        if (allScalar) {
            // The length is known only once the text exists, so it goes to a scratch string that
            // is dropped if too long. At indent 0 `inner` is 2 wide, which leaves 94 bytes for the
            // array.
            std::string line;
            AppendCompact(line, v);
            if (line.size() + inner.size() <= kCompactArrayWidth) {
                out += line;
                return;
            }
        }
        out += "[\n";
        for (std::size_t i = 0; i < v.Elements().size(); ++i) {
            out += inner;
            AppendPretty(out, v.Elements()[i], indent + 1);
            out += i + 1 < v.Elements().size() ? ",\n" : "\n";
        }
        out += pad + "]";
    } else if (v.IsObject()) {
        if (v.Members().empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        for (std::size_t i = 0; i < v.Members().size(); ++i) {
            out += inner;
            AppendEscaped(out, v.Members()[i].first);
            out += ": ";
            AppendPretty(out, v.Members()[i].second, indent + 1);
            out += i + 1 < v.Members().size() ? ",\n" : "\n";
        }
        out += pad + "}";
    } else {
        AppendScalar(out, v, kHouseStyle);
    }
}

// Length of the well-formed UTF-8 sequence at `at` (a byte >= 0x80 there), or, when it is
// broken, minus the length of its longest well-formed start (at least 1): the bytes one
// U+FFFD stands for.
int Utf8Sequence(std::string_view text, std::size_t at) {
    // Past the end this gives 0, which is below every continuation range, so a cut-off sequence
    // fails in the loop at its first missing byte.
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
    };
    const unsigned char c = byte(0);
    int length = 0;
    unsigned char lo = 0x80, hi = 0xBF; // the range of the second byte
    // 0x80 to 0xBF cannot lead a sequence, 0xC0 and 0xC1 could only start overlong forms of ASCII,
    // and bytes above 0xF4 would pass U+10FFFF. They all end in the -1 below.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // A smaller second byte would spell a code point that fits in two bytes; the 0xF0 case
        // does the same for those that fit in three.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F; // no UTF-16 surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char b = byte(static_cast<std::size_t>(i));
        // The offending byte is not counted, so the caller looks at it afresh. For E2 28 the
        // result is -1, and 28 is then read as an ordinary "(".
        if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return -i;
    }
    return length;
}

// The result is well-formed UTF-8 whatever the input: good multi-byte sequences are copied
// unescaped and each broken stretch becomes one U+FFFD. E2 82 41 comes out as U+FFFD followed by
// "A".
void AppendStandardString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const int n = Utf8Sequence(text, i);
            if (n > 0) {
                out.append(text, i, static_cast<std::size_t>(n));
            } else {
                out += "\xEF\xBF\xBD"; // U+FFFD
            }
            // `n` is never 0, so the loop moves on even over broken bytes. This branch steps `i`
            // itself and must skip the single-byte `++i` below.
            i += static_cast<std::size_t>(n > 0 ? n : -n);
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// The Grisu2 digits of `value`, laid out fixed for 0.0001 <= |value| < 1e15, else in exponent
// form.
std::string StandardNumber(double value) {
    if (!std::isfinite(value)) return "null";
    // Zero is settled before the digits are asked for. The comparison also holds for negative
    // zero, hence the sign test.
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    int exponent = 0; // |value| is close to digits * 10^exponent
    const std::string digits = detail::GrisuDigits(std::fabs(value), exponent);
    const int k = static_cast<int>(digits.size());
    // For 12.5 the digits are "125" with exponent -1, so k is 3 and n is 2: the point follows the
    // second digit.
    const int n = k + exponent; // the place of the point after the first digit's
    constexpr int kMinPoint = -4, kMaxPoint = 15;
    std::string out = std::signbit(value) ? "-" : "";
    // A whole number: "12" with exponent 2 has n = 4, gets two zeros and becomes "1200.0".
    if (k <= n && n <= kMaxPoint) {
        out += digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
    } else if (0 < n && n <= kMaxPoint) {
        out += digits.substr(0, static_cast<std::size_t>(n)) + "." +
               digits.substr(static_cast<std::size_t>(n));
    } else if (kMinPoint < n && n <= 0) {
        // For 0.0005 the digits are "5" with exponent -4, so n is -3 and three zeros go after the
        // point.
        out += "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1) out += "." + digits.substr(1);
        // One digit stands before the point here, so the power is one less than n. 1e15 has n = 16
        // and gives "1e+15".
        const int power = n - 1;
        out += power < 0 ? "e-" : "e+";
        // The exponent has at least two digits: 0.00001 gives "1e-05".
        if (std::abs(power) < 10) out += '0';
        out += std::to_string(std::abs(power));
    }
    return out;
}

// A negative `indent` puts everything on one line without spaces; 0 still breaks lines but adds no
// indentation. `depth` is the nesting level of `v` itself.
void AppendStandard(std::string& out, const JsonOut& v, int indent, int depth) {
    const bool lines = indent >= 0;
    // Call it only when `lines` holds, since a negative `indent` would turn into a huge unsigned
    // count.
    const auto newline = [&](int level) {
        out += '\n';
        out.append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(level), ' ');
    };
    switch (v.kind()) {
    case JsonOut::Kind::Array:
        out += '[';
        for (std::size_t i = 0; i < v.Elements().size(); ++i) {
            if (i) out += ',';
            if (lines) newline(depth + 1);
            AppendStandard(out, v.Elements()[i], indent, depth + 1);
        }
        // An empty array has had no line break, so skipping this one keeps it as "[]". Objects do
        // the same.
        if (lines && !v.Elements().empty()) newline(depth);
        out += ']';
        break;
    case JsonOut::Kind::Object:
        out += '{';
        for (std::size_t i = 0; i < v.Members().size(); ++i) {
            if (i) out += ',';
            if (lines) newline(depth + 1);
            AppendStandardString(out, v.Members()[i].first);
            out += lines ? ": " : ":";
            AppendStandard(out, v.Members()[i].second, indent, depth + 1);
        }
        if (lines && !v.Members().empty()) newline(depth);
        out += '}';
        break;
    default:
        AppendScalar(out, v, {&StandardNumber, &AppendStandardString});
    }
}

} // namespace

JsonOut JsonOut::Bool(bool value) {
    JsonOut v;
    v.kind_ = Kind::Bool;
    v.bool_ = value;
    return v;
}

JsonOut JsonOut::Int(std::int64_t value) {
    JsonOut v;
    v.kind_ = Kind::Int;
    v.int_ = value;
    return v;
}

// NaN and the infinities have no JSON spelling, so they become the same default value that From
// returns for null.
JsonOut JsonOut::Number(double value) {
    if (!std::isfinite(value)) return JsonOut();
    JsonOut v;
    v.kind_ = Kind::Float;
    v.number_ = value;
    return v;
}

JsonOut JsonOut::Float(float value) {
    if (!std::isfinite(value)) return JsonOut();
    double wide = value;
    ParseDecimal(ShortestText(value), wide);
    return Number(wide);
}

// The text is not checked here. Malformed UTF-8 stays in the value, and only the standard writer
// replaces it.
JsonOut JsonOut::String(std::string value) {
    JsonOut v;
    v.kind_ = Kind::String;
    v.string_ = std::move(value);
    return v;
}

JsonOut JsonOut::Array() {
    JsonOut v;
    v.kind_ = Kind::Array;
    return v;
}

JsonOut JsonOut::Object() {
    JsonOut v;
    v.kind_ = Kind::Object;
    return v;
}

// Copies the whole tree by recursion, so the depth of the document is also the depth of the calls.
JsonOut JsonOut::From(const JsonValue& value) {
    switch (value.Kind()) {
    case JsonKind::Null:
        return JsonOut();
    case JsonKind::Bool:
        return Bool(value.AsBool());
    case JsonKind::Int:
        // A lenient document's integer above int64 has no Int to hold it.
        if (value.IsUnsignedInt() && value.AsUint64() > std::uint64_t{INT64_MAX})
            return Number(value.AsNumber());
        return Int(value.AsInt64());
    case JsonKind::Float:
        return Number(value.AsNumber());
    case JsonKind::String:
        return String(value.AsString());
    case JsonKind::Array: {
        JsonOut out = Array();
        for (const JsonValue& e : value.Elements())
            out.Push(From(e));
        return out;
    }
    case JsonKind::Object: {
        JsonOut out = Object();
        // Set replaces on a repeated key, so members a=1, b=2, a=3 would end up as a=3, b=2.
        for (const JsonMember& m : value.Members())
            out.Set(m.key, From(m.value));
        return out;
    }
    }
    return JsonOut();
}

// The reference lets a caller go on filling a nested value in place. Don't hold it across another
// Push, which may move the elements.
JsonOut& JsonOut::Push(JsonOut value) {
    NB_ASSERT(kind_ == Kind::Array, "Push on a JSON value that is not an array");
    elements_.push_back(std::move(value));
    return elements_.back();
}

// A key that exists keeps its place and gets the new value; a new one goes last. The search is
// linear, so filling an object costs quadratic time in its number of keys.
JsonOut& JsonOut::Set(std::string_view key, JsonOut value) {
    NB_ASSERT(kind_ == Kind::Object, "Set on a JSON value that is not an object");
    for (auto& [k, v] : members_)
        if (k == key) return v = std::move(value);
    members_.emplace_back(std::string(key), std::move(value));
    return members_.back().second;
}

// `index` counts only for a new key: an existing member is replaced where it stands, not moved.
JsonOut& JsonOut::Insert(std::size_t index, std::string_view key, JsonOut value) {
    NB_ASSERT(kind_ == Kind::Object, "Insert on a JSON value that is not an object");
    for (auto& [k, v] : members_)
        if (k == key) return v = std::move(value);
    // An index past the end appends: 10 in an object of three members becomes 3.
    if (index > members_.size()) index = members_.size();
    auto it = members_.emplace(members_.begin() + static_cast<std::ptrdiff_t>(index),
                               std::string(key), std::move(value));
    return it->second;
}

// A missing key changes nothing. The other members keep their order.
void JsonOut::Erase(std::string_view key) {
    std::erase_if(members_, [&](const auto& m) { return m.first == key; });
}

// Null means no such member. The pointer leads into the member list, so use it before the next
// Set, Insert or Erase on this object.
JsonOut* JsonOut::Find(std::string_view key) {
    for (auto& [k, v] : members_)
        if (k == key) return &v;
    return nullptr;
}

const JsonOut* JsonOut::Find(std::string_view key) const {
    for (const auto& [k, v] : members_)
        if (k == key) return &v;
    return nullptr;
}

// The kinds must match first, so Int 1 and Float 1.0 differ. Floats compare by value, which makes
// 0.0 equal to -0.0 although ToStandardJson spells them differently.
bool operator==(const JsonOut& a, const JsonOut& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    case JsonOut::Kind::Null:
        return true;
    case JsonOut::Kind::Bool:
        return a.bool_ == b.bool_;
    case JsonOut::Kind::Int:
        return a.int_ == b.int_;
    case JsonOut::Kind::Float:
        return a.number_ == b.number_;
    case JsonOut::Kind::String:
        return a.string_ == b.string_;
    case JsonOut::Kind::Array:
        return a.elements_ == b.elements_;
    case JsonOut::Kind::Object:
        // Members are compared in order: the same keys and values set in another order make
        // unequal objects.
        return a.members_ == b.members_;
    }
    return false;
}

// Ends with a newline, unlike ToCompactJson and ToStandardJson.
std::string ToJsonText(const JsonOut& value) {
    std::string out;
    AppendPretty(out, value, 0);
    out += '\n';
    return out;
}

std::string ToCompactJson(const JsonOut& value) {
    std::string out;
    AppendCompact(out, value);
    return out;
}

// Going through JsonOut::Float gives the same text the value would have inside a house document,
// including "null" for NaN.
std::string FormatFloat(float value) {
    return ToCompactJson(JsonOut::Float(value));
}

std::string ToStandardJson(const JsonOut& value, int indent) {
    std::string out;
    AppendStandard(out, value, indent, 0);
    return out;
}

// True exactly when AppendStandardString would put in no replacement character; empty text counts
// as valid.
bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const int n = Utf8Sequence(text, i);
        if (n < 0) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace engine
