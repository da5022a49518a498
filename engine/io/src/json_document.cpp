/*
 * Turns JSON text into a tree of values that know their line, column and parent, and reads typed
 * data from that tree with errors that name the place. The parser walks the bytes once, stops at
 * the first error, and links children to parents when the tree is complete. A JsonReader is a
 * cursor on one value, or on a place where a value is missing or its parent has the wrong kind.
 * Stepping into a child does not fail; the typed reads report the problem, building the path from
 * the parent links and the steps that led nowhere.
 */
#include "engine/io/json_document.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>

#include "engine/io/number_text.h"

namespace engine {
namespace {

// Decides whether a key may stand bare in a path. The empty key is refused, so it is written as
// [""] and stays visible. Bytes above 0x7F fail the test too, so keys with accents are quoted.
bool IsPlainKey(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Path syntax: plain keys joined by '.', other keys as ["key"], elements as [i].
void AppendPathKey(std::string& path, std::string_view key) {
    if (IsPlainKey(key)) {
        // No dot at the start of a path: "hp" at the root, then "unit.hp" below it.
        if (!path.empty()) path += '.';
        path += key;
    } else {
        path += '[';
        AppendQuoted(path, key);
        path += ']';
    }
}

void AppendPathIndex(std::string& path, std::size_t index) {
    path += '[';
    path += std::to_string(index);
    path += ']';
}

// A number as people write it (shortest form that reads back the same).
std::string FormatNumber(double value) {
    return ShortestText(value);
}

// Long literals (a fuzzer's megabyte of digits) are shortened in messages.
std::string Excerpt(std::string_view text) {
    constexpr std::size_t kMax = 40;
    if (text.size() <= kMax) return std::string(text);
    return std::string(text.substr(0, kMax)) + "...";
}

// Restricted Damerau-Levenshtein (optimal string alignment): a swap of two letters costs 1.
int EditDistance(std::string_view a, std::string_view b) {
    const std::size_t n = a.size(), m = b.size();
    // Three rows replace the full table. When row i is filled, prev holds row i - 1 and prev2 row
    // i - 2, which the swap case needs. Each row has m + 1 entries because column 0 stands for the
    // empty prefix of b.
    std::vector<int> prev2(m + 1), prev(m + 1), cur(m + 1);
    for (std::size_t j = 0; j <= m; ++j)
        prev[j] = static_cast<int>(j);
    // Row i holds the cost of turning the first i letters of a into each prefix of b. For "ab" and
    // "ba", the last cell would cost 2 by single edits, but the swap case takes prev2[0] + 1 = 1.
    for (std::size_t i = 1; i <= n; ++i) {
        cur[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= m; ++j) {
            int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                cur[j] = std::min(cur[j], prev2[j - 2] + 1);
        }
        // Rotates the rows without copying: the row just filled becomes prev, the former prev
        // becomes prev2, and the oldest buffer is reused as cur. Its old contents do no harm,
        // since the next round writes cur[0] and then each later column before reading it.
        std::swap(prev2, prev);
        std::swap(prev, cur);
    }
    // The last swap put the finished row in prev. When a is empty the loop does not run, and this
    // is the initial row's m, the cost of inserting all of b.
    return prev[m];
}

std::string JoinNames(std::span<const std::string_view> names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += names[i];
    }
    return out;
}

} // namespace

// The names carry their article because they are put straight into messages of the form "expected
// an object, found a string".
std::string_view JsonKindName(JsonKind kind) {
    switch (kind) {
    case JsonKind::Null:
        return "null";
    case JsonKind::Bool:
        return "a boolean";
    case JsonKind::Int:
        return "an integer";
    case JsonKind::Float:
        return "a number";
    case JsonKind::String:
        return "a string";
    case JsonKind::Array:
        return "an array";
    case JsonKind::Object:
        return "an object";
    }
    // Reached when kind holds none of the values listed above.
    return "a value";
}

// ---------------------------------------------------------------------------------------------
// JsonValue

bool JsonValue::AsBool() const {
    NB_ASSERT(IsBool(), "AsBool() of a JSON value that is not a boolean");
    return bool_;
}

// Callers test FitsInt32() first, as JsonReader::Int does. A lenient parse can store integers up
// to 64 bits wide, and the cast would cut those short.
std::int32_t JsonValue::AsInt() const {
    NB_ASSERT(IsInt(), "AsInt() of a JSON value that is not an integer");
    NB_ASSERT(FitsInt32(), "AsInt() of a JSON integer beyond int32");
    return static_cast<std::int32_t>(int_);
}

std::int64_t JsonValue::AsInt64() const {
    NB_ASSERT(IsInt(), "AsInt64() of a JSON value that is not an integer");
    // int_ holds the bits of an unsigned value as well. With unsigned_ set, a negative int_ stands
    // for a number of 2^63 or more, which int64 cannot express.
    NB_ASSERT(!unsigned_ || int_ >= 0, "AsInt64() of a JSON integer beyond int64");
    return int_;
}

std::uint64_t JsonValue::AsUint64() const {
    NB_ASSERT(IsUnsignedInt(), "AsUint64() of a JSON value that is not an unsigned integer");
    return static_cast<std::uint64_t>(int_);
}

bool JsonValue::FitsInt32() const {
    // The first test keeps out large unsigned values whose bits look small. 18446744073709551615
    // is stored as -1 with unsigned_ set, and would otherwise pass the range check as -1.
    return (!unsigned_ || int_ >= 0) && int_ >= std::numeric_limits<std::int32_t>::min() &&
           int_ <= std::numeric_limits<std::int32_t>::max();
}

double JsonValue::AsNumber() const {
    NB_ASSERT(IsNumber(), "AsNumber() of a JSON value that is not a number");
    if (!IsInt()) return float_;
    // The cast back to uint64 must come before the conversion to double, or values from 2^63
    // upwards would turn negative. Integers beyond 2^53 may be rounded to the nearest double.
    return unsigned_ ? static_cast<double>(static_cast<std::uint64_t>(int_))
                     : static_cast<double>(int_);
}

const std::string& JsonValue::AsString() const {
    NB_ASSERT(IsString(), "AsString() of a JSON value that is not a string");
    return string_;
}

const std::vector<JsonValue>& JsonValue::Elements() const {
    NB_ASSERT(IsArray(), "Elements() of a JSON value that is not an array");
    return elements_;
}

const std::vector<JsonMember>& JsonValue::Members() const {
    NB_ASSERT(IsObject(), "Members() of a JSON value that is not an object");
    return members_;
}

// Counts direct children; scalars, strings included, give 0.
std::size_t JsonValue::Size() const {
    if (IsArray()) return elements_.size();
    if (IsObject()) return members_.size();
    return 0;
}

// Scans the members in document order, so the cost grows with the size of the object. Asking a
// value that is not an object gives null rather than an assertion, which lets callers probe
// freely.
const JsonMember* JsonValue::FindMember(std::string_view key) const {
    if (!IsObject()) return nullptr;
    for (const auto& m : members_)
        if (m.key == key) return &m;
    return nullptr;
}

// Null means there is no such member. A member whose value is the JSON literal null gives a
// pointer to a value of kind Null instead, so the two cases can be told apart.
const JsonValue* JsonValue::Find(std::string_view key) const {
    const JsonMember* m = FindMember(key);
    return m ? &m->value : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Parser: recursive descent over the bytes, bounded by kJsonMaxDepth. Each function returns
// false after recording the first error; the partial tree is then thrown away.

class JsonParser {
public:
    // In lenient mode the text ends at the first NUL byte. When there is none, find() gives npos
    // and substr() keeps the whole text. The view is not copied, so the caller's text must live
    // until Parse() returns.
    JsonParser(std::string_view text, std::string fileName, const JsonParseOptions& options)
        : text_(options.lenient ? text.substr(0, text.find('\0')) : text),
          fileName_(std::move(fileName)), options_(options) {}

    // Meant to be called once for each parser, since it moves the file name and the error out. A
    // document is one value with optional whitespace around it; anything after that value is an
    // error.
    Result<JsonDocument> Parse() {
        // A byte order mark some editors write; it is not part of the first line's columns.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            pos_ = 3;
            lineStart_ = 3;
        }
        // The root lives on the heap, so its address stays the same when the document is moved.
        // The parent links of the top-level values point at it and depend on this.
        auto root = std::make_unique<JsonValue>();
        SkipWhitespace();
        if (AtEnd()) {
            Fail("the document is empty (expected a JSON value)");
            return TakeError();
        }
        if (!ParseValue(*root)) return TakeError();
        SkipWhitespace();
        if (!AtEnd()) {
            Fail("unexpected " + Describe(pos_) + " after the end of the document");
            return TakeError();
        }
        // Must come after the whole tree is built: while parsing, the vectors of elements and
        // members still grow, and growing moves the values the links would point to.
        Link(*root);
        JsonDocument doc;
        doc.fileName_ = std::move(fileName_);
        doc.root_ = std::move(root);
        return doc;
    }

private:
    struct Pos {
        int line;
        int column;
    };

    // One step of the path to the value being parsed: a member's key or an element's index.
    struct Step {
        const std::string* key; // null for an element
        std::size_t index;
    };

    // Points every value at its parent, once no container moves any more.
    static void Link(JsonValue& value) {
        // index_ is the child's position in its parent's elements_ or members_; PathOfValue uses
        // it to find the step without a search. Leaves are not descended into, and the recursion
        // goes no deeper than the nesting the parser allowed.
        for (std::size_t i = 0; i < value.elements_.size(); ++i) {
            JsonValue& child = value.elements_[i];
            child.parent_ = &value;
            child.index_ = static_cast<std::uint32_t>(i);
            if (!child.elements_.empty() || !child.members_.empty()) Link(child);
        }
        for (std::size_t i = 0; i < value.members_.size(); ++i) {
            JsonValue& child = value.members_[i].value;
            child.parent_ = &value;
            child.index_ = static_cast<std::uint32_t>(i);
            if (!child.elements_.empty() || !child.members_.empty()) Link(child);
        }
    }

    // Keeps a pointer to the key, not a copy, so the key must not move while the step is on the
    // stack. ParseObject passes the key stored in the member, and that object's members do not
    // grow until the step is popped. EnterContainer's depth check is what keeps the index within
    // steps_.
    void PushKey(const std::string& key) { steps_[stepCount_++] = {&key, 0}; }
    void PushIndex(std::size_t index) { steps_[stepCount_++] = {nullptr, index}; }
    void PopStep() { --stepCount_; }
    // The steps become text here, so a parse without errors builds no paths. After a nested
    // failure the steps are left in place, which is harmless because the error already holds its
    // path.
    std::string CurrentPath() const {
        std::string path;
        for (int i = 0; i < stepCount_; ++i) {
            if (steps_[i].key)
                AppendPathKey(path, *steps_[i].key);
            else
                AppendPathIndex(path, steps_[i].index);
        }
        return path;
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Gives 0 past the end, so the parser can look ahead without a bounds check. A real NUL byte
    // gives 0 as well, so where the difference matters callers also ask AtEnd().
    unsigned char Peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? static_cast<unsigned char>(text_[pos_ + ahead]) : 0;
    }

    // Column of a byte offset on the current line. On a line read so far without a byte above
    // 0x7F (only strings may hold one) it is the byte count; otherwise offsets are asked for in
    // increasing order, so the count continues from the last answer and the parse stays linear.
    int ColumnOf(std::size_t offset) {
        if (asciiLine_) return static_cast<int>(std::min(offset, text_.size()) - lineStart_) + 1;
        // The remembered position belongs to an earlier line, or lies past the offset asked for:
        // count again from the start of this line.
        if (memoOffset_ < lineStart_ || offset < memoOffset_) {
            memoOffset_ = lineStart_;
            memoColumn_ = 1;
        }
        // Counts code points by skipping UTF-8 continuation bytes (10xxxxxx). For a line that
        // starts with "é" in quotes, the closing quote is at byte 3: the opening quote moves the
        // column to 2, the lead byte of é to 3, and its second byte adds nothing, so the answer is
        // 3.
        for (; memoOffset_ < offset && memoOffset_ < text_.size(); ++memoOffset_)
            if ((static_cast<unsigned char>(text_[memoOffset_]) & 0xC0) != 0x80) ++memoColumn_;
        return memoColumn_;
    }
    Pos Here() { return {line_, ColumnOf(pos_)}; }

    // Works on a local pointer and stores pos_ at the end. It is also the place where lines are
    // counted: a line break inside a string is an error, so no other code has to update line_ and
    // lineStart_.
    void SkipWhitespace() {
        const char* const begin = text_.data();
        const char* const end = begin + text_.size();
        const char* p = begin + pos_;
        while (p < end) {
            const char c = *p;
            // A lone '\r' ends a line, but in "\r\n" only the '\n' does, so both styles count one
            // line for each break.
            if (c == ' ' || c == '\t') {
                ++p;
            } else if (c == '\n' || (c == '\r' && (p + 1 == end || p[1] != '\n'))) {
                ++p;
                ++line_;
                lineStart_ = static_cast<std::size_t>(p - begin);
                asciiLine_ = true;
                // Indentation is most of the bytes of a pretty-printed document: eight at a time.
                std::uint64_t word;
                // memcpy reads the eight bytes at any alignment, and a word of eight equal bytes
                // looks the same in either byte order. Fewer than eight spaces are left to the
                // loop above.
                while (end - p >= 8 && (std::memcpy(&word, p, 8), word == 0x2020202020202020u))
                    p += 8;
            } else if (c == '\r') {
                ++p; // the '\n' that follows ends the line
            } else {
                break;
            }
        }
        pos_ = static_cast<std::size_t>(p - begin);
    }

    void FailAt(Pos where, std::string message) {
        // The first error wins; a later call cannot replace it.
        if (error_) return;
        error_ =
            ContentError{fileName_, where.line, where.column, CurrentPath(), std::move(message)};
    }
    void Fail(std::string message) { FailAt(Here(), std::move(message)); }
    // Requires a recorded error, because an empty optional is dereferenced here. Parse() calls it
    // right after a failure, and each function that returns false has recorded one.
    ContentError TakeError() { return std::move(*error_); }

    // What stands at `offset`, for "unexpected ..." messages.
    std::string Describe(std::size_t offset) const {
        if (offset >= text_.size()) return "end of file";
        auto c = static_cast<unsigned char>(text_[offset]);
        // Printable ASCII is shown as itself. The rest, such as a tab or a byte of a UTF-8
        // sequence, is shown in hex: a tab gives "byte 0x09".
        if (c >= 0x21 && c < 0x7f) return std::string("character '") + static_cast<char>(c) + "'";
        static const char* hex = "0123456789ABCDEF";
        return std::string("byte 0x") + hex[c >> 4] + hex[c & 15];
    }

    // Expects pos_ on the first byte of the value, with whitespace already skipped, and records
    // that place before any of it is consumed. The first byte alone decides which parser runs. On
    // success pos_ is just past the value, and the caller checks what follows.
    bool ParseValue(JsonValue& out) {
        Pos start = Here();
        out.line_ = start.line;
        out.column_ = start.column;
        switch (Peek()) {
        case '{':
            return ParseObject(out);
        case '[':
            return ParseArray(out);
        case '"':
            out.kind_ = JsonKind::String;
            return ParseString(out.string_);
        case 't':
            return ParseLiteral(out, "true", JsonKind::Bool, true);
        case 'f':
            return ParseLiteral(out, "false", JsonKind::Bool, false);
        case 'n':
            return ParseLiteral(out, "null", JsonKind::Null, false);
        default:
            break;
        }
        unsigned char c = Peek();
        if (c == '-' || (c >= '0' && c <= '9')) {
            // Catches -Infinity and -inf here, so they get the message about finite numbers and
            // not the one about a missing digit.
            if (c == '-' && (Peek(1) == 'I' || Peek(1) == 'i')) return FailNonFinite();
            return ParseNumber(out);
        }
        if (c == 'N' || c == 'I' || c == 'i') return FailNonFinite();
        if (c == '\'') return FailBool("strings must be in double quotes, not single quotes");
        if (c == '/') return FailBool("comments are not allowed in JSON");
        // Comes after the tests on c because Peek() gives 0 at the end, which matches none of
        // them.
        if (AtEnd()) return FailBool("unexpected end of file (expected a value)");
        return FailBool("unexpected " + Describe(pos_) + " (expected a value)");
    }

    bool FailBool(std::string message) {
        Fail(std::move(message));
        return false;
    }
    bool FailNonFinite() {
        return FailBool("NaN and infinity are not valid numbers (write a finite number)");
    }

    bool ParseLiteral(JsonValue& out, std::string_view word, JsonKind kind, bool value) {
        // Compares just the length of the word, so for "truex" the literal is accepted and the
        // caller then rejects the 'x'. A text that ends early gives a shorter piece, which does
        // not match.
        if (text_.substr(pos_, word.size()) != word)
            return FailBool("invalid literal (expected true, false or null)");
        pos_ += word.size();
        out.kind_ = kind;
        out.bool_ = value;
        return true;
    }

    // Checks the JSON grammar by hand first, then hands the exact literal to the conversion
    // functions. On the way it notes what is needed to tell a number too large from one too small,
    // should the conversion report that it is out of range.
    bool ParseNumber(JsonValue& out) {
        const std::size_t start = pos_;
        const Pos startPos = Here();
        bool negative = false;
        if (Peek() == '-') {
            negative = true;
            ++pos_;
        }
        auto digit = [this] { return Peek() >= '0' && Peek() <= '9'; };
        if (!digit()) return FailBool("invalid number: expected a digit after '-'");
        const std::size_t intStart = pos_;
        // A leading zero must stand alone: "0", "0.5" and "0e1" pass, "012" does not.
        if (Peek() == '0') {
            ++pos_;
            if (digit()) return FailBool("invalid number: leading zeros are not allowed");
        } else {
            while (digit())
                ++pos_;
        }
        const std::string_view intDigits = text_.substr(intStart, pos_ - intStart);
        bool isFloat = false;
        std::size_t leadingFractionZeros = 0;
        bool fractionHasNonZero = false;
        if (Peek() == '.') {
            isFloat = true;
            ++pos_;
            if (!digit()) return FailBool("invalid number: expected a digit after '.'");
            while (digit()) {
                // The order matters: the flag is set before the count, so the first nonzero digit
                // is not counted. "0.0070" gives two leading zeros.
                if (Peek() != '0') fractionHasNonZero = true;
                if (!fractionHasNonZero) ++leadingFractionZeros;
                ++pos_;
            }
        }
        long long exponent = 0;
        if (Peek() == 'e' || Peek() == 'E') {
            isFloat = true;
            ++pos_;
            bool negativeExponent = false;
            if (Peek() == '+' || Peek() == '-') {
                negativeExponent = Peek() == '-';
                ++pos_;
            }
            if (!digit()) return FailBool("invalid number: expected a digit in the exponent");
            while (digit()) {
                // Stops adding digits once the exponent has reached a thousand million, so it
                // cannot overflow however long the literal is. The remaining digits are still
                // consumed.
                if (exponent < 1'000'000'000) exponent = exponent * 10 + (Peek() - '0');
                ++pos_;
            }
            if (negativeExponent) exponent = -exponent;
        }
        const std::string_view literal = text_.substr(start, pos_ - start);

        if (!isFloat) {
            // The grammar above holds the literal to digits after an optional '-', so only its
            // size can refuse it.
            std::int32_t value = 0;
            const bool inInt32 = ParseInteger(literal, value) == ParseStatus::Ok;
            // The wide form is tried only when int32 fails and the parse is lenient. unsigned_
            // follows the sign in the text, so a plain 5 counts as unsigned and -5 does not.
            if (inInt32 || (options_.lenient && ParseWideInt(literal, negative, out))) {
                out.kind_ = JsonKind::Int;
                out.unsigned_ = !negative;
                if (inInt32) out.int_ = value;
                return true;
            }
            if (!options_.lenient) {
                FailAt(startPos, "integer " + Excerpt(literal) +
                                     " is out of range (-2147483648 to 2147483647)");
                return false;
            }
            // Wider than 64 bits: read as a number, as common JSON libraries do.
        }

        double value = 0.0;
        const ParseStatus parsed = ParseDecimal(literal, value);
        if (parsed == ParseStatus::OutOfRange) {
            // Too small rounds to zero; too large is an error. The decimal magnitude tells which.
            long long magnitude =
                intDigits != "0" ? static_cast<long long>(intDigits.size()) - 1 + exponent
                                 : -static_cast<long long>(leadingFractionZeros) - 1 + exponent;
            // For 0.001e400 there are two leading zeros, so the magnitude is -2 - 1 + 400 = 397:
            // too large. For 1e-400 it is 1 - 1 - 400 = -400, and the value becomes zero below.
            if (magnitude >= 0 && options_.hugeNumbersAsNull) {
                out.kind_ = JsonKind::Null;
                return true;
            }
            if (magnitude >= 0) {
                FailAt(startPos, "number " + Excerpt(literal) + " is too large");
                return false;
            }
            // Keeps the sign of the literal, so -1e-400 becomes negative zero.
            value = negative ? -0.0 : 0.0;
        } else if (parsed != ParseStatus::Ok || !std::isfinite(value)) {
            FailAt(startPos, "invalid number " + Excerpt(literal));
            return false;
        }
        out.kind_ = JsonKind::Float;
        out.float_ = value;
        return true;
    }

    // An integer literal beyond int32 into `out.int_`: int64 with a minus sign, uint64
    // without one; false when it is wider.
    static bool ParseWideInt(std::string_view literal, bool negative, JsonValue& out) {
        if (negative) {
            std::int64_t value = 0;
            if (ParseInteger(literal, value) != ParseStatus::Ok) return false;
            out.int_ = value;
            return true;
        }
        std::uint64_t value = 0;
        if (ParseInteger(literal, value) != ParseStatus::Ok) return false;
        // Stores the bits unchanged. From 2^63 upwards int_ is therefore negative, and the readers
        // of int_ must look at unsigned_, which ParseNumber sets after this returns.
        out.int_ = static_cast<std::int64_t>(value);
        return true;
    }

    static int HexValue(unsigned char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads the four hex digits after "\u" (pos_ at the 'u'); -1 when malformed.
    long ReadHex4() {
        long v = 0;
        for (int i = 1; i <= 4; ++i) {
            // Past the end Peek() gives 0, which is no hex digit, so an escape cut off by the end
            // of the text is malformed too. pos_ stays at the 'u' in that case.
            int h = HexValue(Peek(i));
            if (h < 0) return -1;
            v = v * 16 + h;
        }
        // Steps over the 'u' and its four digits.
        pos_ += 5;
        return v;
    }

    // The caller must pass a code point up to U+10FFFF that is not a surrogate; nothing is checked
    // here. U+00E9 takes the two-byte branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    static void AppendUtf8(std::string& out, unsigned long cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Bytes that stand for themselves inside a string: not '"', '\\', a control character or
    // the start of a UTF-8 sequence.
    static constexpr std::array<bool, 256> kPlainStringByte = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x80; ++c)
            plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        return plain;
    }();

    // Length of the well-formed UTF-8 sequence at pos_ (lead byte >= 0x80), or 0.
    std::size_t Utf8SequenceLength() const {
        unsigned char c = Peek();
        auto cont = [this](std::size_t i, unsigned char lo, unsigned char hi) {
            unsigned char b = Peek(i);
            return pos_ + i < text_.size() && b >= lo && b <= hi;
        };
        // Lead bytes 0xC0 and 0xC1 are left out because they could only start an overlong form of
        // an ASCII character. The raised lower bounds for 0xE0 and 0xF0 below refuse the overlong
        // forms of three and four bytes.
        if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
            unsigned char hi = c == 0xED ? 0x9F : 0xBF; // no UTF-16 surrogates
            return cont(1, lo, hi) && cont(2, 0x80, 0xBF) ? 3 : 0;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
            unsigned char hi = c == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
            return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        }
        return 0;
    }

    // Expects pos_ at the opening quote and appends the decoded text to `out`, so `out` must be
    // empty on entry. Each round copies a run of plain bytes and then deals with the one byte that
    // ended it: the closing quote, an error, a UTF-8 sequence or an escape.
    bool ParseString(std::string& out) {
        const Pos open = Here();
        ++pos_; // opening quote
        while (true) {
            // Copy the run of plain characters in one go.
            const std::size_t runStart = pos_;
            const auto* p = reinterpret_cast<const unsigned char*>(text_.data());
            const std::size_t size = text_.size();
            while (pos_ < size && kPlainStringByte[p[pos_]])
                ++pos_;
            out.append(text_.data() + runStart, pos_ - runStart);
            if (AtEnd()) {
                // Reported at the opening quote, since the end of the text says little about which
                // string was left open.
                FailAt(open, "unterminated string (missing closing quote)");
                return false;
            }
            unsigned char c = Peek();
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c == '\n' || c == '\r')
                return FailBool("line break inside a string (missing closing quote?)");
            if (c < 0x20)
                return FailBool("control character (" + Describe(pos_) +
                                ") inside a string (write it as an escape such as \\t)");
            if (c >= 0x80) {
                std::size_t n = Utf8SequenceLength();
                if (n == 0) return FailBool("invalid UTF-8 " + Describe(pos_) + " in a string");
                // From here to the end of the line, bytes and columns differ, so ColumnOf must
                // count code points.
                asciiLine_ = false;
                out.append(text_.data() + pos_, n);
                pos_ += n;
                continue;
            }
            // Backslash escape.
            unsigned char e = Peek(1);
            // Zero means that no one-letter escape matched; none of them stands for a NUL, so the
            // value is free for this use.
            char simple = 0;
            switch (e) {
            case '"':
                simple = '"';
                break;
            case '\\':
                simple = '\\';
                break;
            case '/':
                simple = '/';
                break;
            case 'b':
                simple = '\b';
                break;
            case 'f':
                simple = '\f';
                break;
            case 'n':
                simple = '\n';
                break;
            case 'r':
                simple = '\r';
                break;
            case 't':
                simple = '\t';
                break;
            default:
                break;
            }
            if (simple) {
                out += simple;
                pos_ += 2;
                continue;
            }
            if (e != 'u') {
                // The backslash is the last byte of the text: the string is unterminated, and
                // there is no escape letter to name.
                if (pos_ + 1 >= text_.size()) {
                    FailAt(open, "unterminated string (missing closing quote)");
                    return false;
                }
                return FailBool("invalid escape \\" + std::string(1, static_cast<char>(e)) +
                                " (valid: \\\" \\\\ \\/ \\b \\f \\n \\r \\t \\uXXXX)");
            }
            const Pos escape = Here();
            ++pos_; // now at 'u'
            long cp = ReadHex4();
            if (cp < 0) {
                FailAt(escape, "invalid \\u escape (expected four hex digits)");
                return false;
            }
            // A low surrogate is valid only as the second half of a pair, and the branch below
            // consumes that half itself. One met here has no partner.
            if (cp >= 0xDC00 && cp <= 0xDFFF) {
                FailAt(escape, "invalid \\u escape: unpaired UTF-16 surrogate");
                return false;
            }
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                long low = -1;
                // ReadHex4 has left pos_ just after the first four digits, so the second escape
                // must start right here. If it is missing, malformed or not a low surrogate, low
                // fails the range test and all three cases get the same message.
                if (Peek() == '\\' && Peek(1) == 'u') {
                    ++pos_;
                    low = ReadHex4();
                }
                if (low < 0xDC00 || low > 0xDFFF) {
                    FailAt(escape, "invalid \\u escape: unpaired UTF-16 surrogate");
                    return false;
                }
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            AppendUtf8(out, static_cast<unsigned long>(cp));
        }
    }

    bool EnterContainer(const char* what) {
        // Each container that closes lowers depth_ again, so it counts those open now, not all
        // seen. The limit bounds the recursion, and with it the stack, as well as steps_ and the
        // array in PathOfValue.
        if (++depth_ > kJsonMaxDepth) {
            Fail(std::string(what) + " nested deeper than " + std::to_string(kJsonMaxDepth) +
                 " levels");
            return false;
        }
        return true;
    }

    std::string NotClosed(const char* what, Pos open) {
        return std::string("unexpected end of file: the ") + what + " opened at line " +
               std::to_string(open.line) + ", column " + std::to_string(open.column) +
               " is not closed";
    }

    // Room for the common sizes at once (vectors of up to 4 numbers, records of up to 8
    // fields): growing from empty allocates and moves at 1, 2, 4 and 8 entries.
    static constexpr std::size_t kFirstElements = 4;
    static constexpr std::size_t kFirstMembers = 8;

    bool ParseArray(JsonValue& out) {
        out.kind_ = JsonKind::Array;
        // Taken before the bracket is consumed, so that NotClosed can point back at it.
        const Pos open = Here();
        if (!EnterContainer("arrays")) return false;
        ++pos_;
        SkipWhitespace();
        if (Peek() == ']') {
            ++pos_;
            --depth_;
            return true;
        }
        out.elements_.reserve(kFirstElements);
        while (true) {
            SkipWhitespace();
            // The empty array has returned above, so a ']' at this point with elements present can
            // only follow a comma.
            if (Peek() == ']' && !out.elements_.empty())
                return FailBool("trailing comma before ']'");
            if (AtEnd()) return FailBool(NotClosed("array", open));
            // The size before the new element is added is that element's index.
            PushIndex(out.elements_.size());
            // The element is added first and parsed in place. The reference stays valid because
            // elements_ does not grow again until the nested parse has returned.
            out.elements_.emplace_back();
            if (!ParseValue(out.elements_.back())) return false;
            PopStep();
            SkipWhitespace();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == ']') {
                ++pos_;
                --depth_;
                return true;
            }
            if (AtEnd()) return FailBool(NotClosed("array", open));
            return FailBool("unexpected " + Describe(pos_) + " (expected ',' or ']')");
        }
    }

    // Follows the same pattern as ParseArray, with a key and a colon before each value. Members
    // keep the order of the text, and their keys stay unique: a repeated key is an error, or in
    // lenient mode reuses the existing member.
    bool ParseObject(JsonValue& out) {
        out.kind_ = JsonKind::Object;
        const Pos open = Here();
        if (!EnterContainer("objects")) return false;
        ++pos_;
        SkipWhitespace();
        if (Peek() == '}') {
            ++pos_;
            --depth_;
            return true;
        }
        out.members_.reserve(kFirstMembers);
        // Large objects check duplicates through a set; small ones by a scan.
        constexpr std::size_t kScanLimit = 16;
        std::unordered_set<std::string> seen;
        while (true) {
            SkipWhitespace();
            if (AtEnd()) return FailBool(NotClosed("object", open));
            if (Peek() == '}' && !out.members_.empty())
                return FailBool("trailing comma before '}'");
            if (Peek() != '"') {
                if (Peek() == '\'')
                    return FailBool("keys must be in double quotes, not single quotes");
                if (Peek() == '/') return FailBool("comments are not allowed in JSON");
                return FailBool("unexpected " + Describe(pos_) +
                                " (expected a key in double quotes)");
            }
            // Kept for the duplicate message and for the member itself; once the key is parsed,
            // pos_ is already past it.
            const Pos keyPos = Here();
            std::string key;
            if (!ParseString(key)) return false;
            // Looked up before the new member is added, or the key would find itself.
            JsonMember* first = FindDuplicate(out, seen, key, kScanLimit);
            if (first && !options_.lenient) {
                FailAt(keyPos, "duplicate key " + Quoted(key) + " (first at line " +
                                   std::to_string(first->line) + ", column " +
                                   std::to_string(first->column) + ")");
                return false;
            }
            SkipWhitespace();
            if (Peek() != ':') {
                if (AtEnd()) return FailBool(NotClosed("object", open));
                return FailBool("unexpected " + Describe(pos_) + " (expected ':' after key " +
                                Quoted(key) + ")");
            }
            ++pos_;
            SkipWhitespace();
            // The fresh value is needed because strings, elements and members are appended to what
            // is there, and the old contents would otherwise remain. The member keeps the line and
            // column of its first key, while the new value records its own.
            if (first) {
                // Lenient: the last value wins, in the place of the first.
                first->value = JsonValue();
            } else {
                JsonMember& added = out.members_.emplace_back();
                added.key = std::move(key);
                added.line = keyPos.line;
                added.column = keyPos.column;
                // When the 17th member is added, all 17 keys go into the set at once; from the
                // 18th on, each new key is added by itself. FindDuplicate switches to the set at
                // the same size, so the set is complete whenever it is consulted.
                if (out.members_.size() == kScanLimit + 1) {
                    for (const auto& m : out.members_)
                        seen.insert(m.key);
                } else if (out.members_.size() > kScanLimit + 1) {
                    seen.insert(added.key);
                }
            }
            // Safe to hold during the nested parse, since this object's members_ grows again only
            // in the next round.
            JsonMember& member = first ? *first : out.members_.back();
            PushKey(member.key);
            if (!ParseValue(member.value)) return false;
            PopStep();
            SkipWhitespace();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == '}') {
                ++pos_;
                --depth_;
                return true;
            }
            if (AtEnd()) return FailBool(NotClosed("object", open));
            return FailBool("unexpected " + Describe(pos_) + " (expected ',' or '}')");
        }
    }

    // The first member with this key, or null. Small objects are scanned; past the scan limit
    // `seen` (a copy of the keys) answers, and the scan only runs to name the first occurrence.
    static JsonMember* FindDuplicate(JsonValue& out, const std::unordered_set<std::string>& seen,
                                     const std::string& key, std::size_t scanLimit) {
        // Only a miss in the set can be answered at once. On a hit the scan below finds the
        // member, because the set holds keys and not positions.
        if (out.members_.size() > scanLimit && seen.count(key) == 0) return nullptr;
        for (auto& m : out.members_)
            if (m.key == key) return &m;
        return nullptr;
    }

    std::string_view text_;
    std::string fileName_;
    JsonParseOptions options_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::size_t lineStart_ = 0;
    bool asciiLine_ = true; // no byte above 0x7F before pos_ on the current line
    std::size_t memoOffset_ = 0;
    int memoColumn_ = 1;
    int depth_ = 0;
    // Each open container holds at most one step, and at most kJsonMaxDepth are open.
    std::array<Step, kJsonMaxDepth> steps_;
    int stepCount_ = 0;
    std::optional<ContentError> error_;
};

Result<JsonDocument> ParseJson(std::string_view text, std::string fileName) {
    return JsonParser(text, std::move(fileName), JsonParseOptions{}).Parse();
}

Result<JsonDocument> ParseJson(std::string_view text, std::string fileName,
                               const JsonParseOptions& options) {
    return JsonParser(text, std::move(fileName), options).Parse();
}

// ---------------------------------------------------------------------------------------------
// ClosestName

std::string_view ClosestName(std::string_view word, std::span<const std::string_view> names) {
    // Folds ASCII letters only, so the result does not depend on the locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::string_view name : names) {
        // A slip of the shift key ("hp" for "HP") is the likeliest typo of all.
        if (!word.empty() && name.size() == word.size() &&
            std::equal(name.begin(), name.end(), word.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return name;
    }
    // Stays empty when nothing is close enough, which callers take as "no suggestion". Otherwise
    // the result is a view into `names`.
    std::string_view best;
    // Starting at 3 with a strict comparison admits distances 1 and 2, and among equally close
    // names the first one wins. "sped" finds "speed" at distance 1.
    int bestDistance = 3;
    for (std::string_view name : names) {
        // Cheap bound first: lengths that differ by more than 2 cannot be within distance 2.
        std::size_t diff =
            name.size() > word.size() ? name.size() - word.size() : word.size() - name.size();
        if (diff > 2) continue;
        int d = EditDistance(word, name);
        // A distance as long as the word itself is a rewrite, not a typo ("ab" -> "HP").
        if (d < bestDistance && d < static_cast<int>(std::min(word.size(), name.size()))) {
            best = name;
            bestDistance = d;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// JsonReader

JsonReader::JsonReader(const JsonDocument& document)
    : document_(&document), value_(&document.Root()), anchor_(&document.Root()) {}

const std::string& JsonReader::FileName() const {
    return document_->FileName();
}

std::string JsonReader::PathOfValue(const JsonValue* value) {
    // A value has at most one ancestor per level of nesting.
    std::array<const JsonValue*, kJsonMaxDepth + 1> chain;
    std::size_t n = 0;
    // Climbs from the value to the root, which has no parent and adds no step; the root's own path
    // is therefore empty. The chain is then read backwards, so the steps come out from the root
    // down, as in units[2].name.
    for (const JsonValue* v = value; v && v->parent_; v = v->parent_)
        chain[n++] = v;
    std::string path;
    while (n > 0) {
        const JsonValue* v = chain[--n];
        if (v->parent_->IsArray())
            AppendPathIndex(path, v->index_);
        else
            AppendPathKey(path, v->parent_->members_[v->index_].key);
    }
    return path;
}

namespace {

// `base` followed by a path tail written below a value (".key" steps lose their dot at the
// root).
std::string JoinPath(std::string base, std::string_view tail) {
    if (base.empty() && !tail.empty() && tail.front() == '.') tail.remove_prefix(1);
    base += tail;
    return base;
}

// A path step as JsonReader::tail_ holds it: ".key" for a plain key (the dot is dropped at the
// root), ["key"] otherwise, [i] for an element.
std::string KeyStep(std::string_view key) {
    std::string step;
    if (IsPlainKey(key)) {
        step += '.';
        step += key;
    } else {
        AppendPathKey(step, key);
    }
    return step;
}

std::string IndexStep(std::size_t index) {
    std::string step;
    AppendPathIndex(step, index);
    return step;
}

} // namespace

std::string JsonReader::RenderedTail() const {
    // With bareKey_ set, tail_ is the raw key and is turned into a path step only when somebody
    // needs the text. Otherwise tail_ already holds finished steps.
    return bareKey_ ? KeyStep(tail_) : tail_;
}

std::string JsonReader::Path() const {
    return JoinPath(PathOfValue(anchor_), RenderedTail());
}

// The reader for a key that a present value did not supply. With the right kind the member is
// merely missing, and the reads ending in Or give their fallback; with the wrong kind the reader
// is broken, and those reads fail too.
JsonReader JsonReader::AbsentMember(std::string_view key, bool rightKind) const {
    JsonReader child;
    child.document_ = document_;
    child.anchor_ = anchor_;
    child.broken_ = !rightKind;
    child.tail_ = key;
    child.bareKey_ = true;
    return child;
}

// Extends a reader by a step that leads nowhere. firstStep_ is the length of the first such step
// within tail_, the one an error has to name. If the root lacks "a", Field("a") holds the bare
// key; Field("b") on that makes the tail ".a", sets firstStep_ to 2 and appends ".b".
JsonReader JsonReader::AbsentChild(std::string_view step, bool rightKind) const {
    JsonReader child;
    child.document_ = document_;
    child.anchor_ = anchor_;
    if (value_) {
        // A present value that cannot hold the step: every read below reports its kind.
        child.broken_ = !rightKind;
        child.tail_ = step;
        child.firstStep_ = static_cast<std::uint32_t>(step.size());
    } else {
        // Below a missing or broken value: the same state, one step further.
        child.broken_ = broken_;
        child.tail_ = RenderedTail();
        child.firstStep_ = bareKey_ ? static_cast<std::uint32_t>(child.tail_.size()) : firstStep_;
        child.tail_ += step;
    }
    return child;
}

// Does not fail itself: a missing key or a parent of the wrong kind gives a reader that remembers
// the step, so calls can be chained and checked once at the read. The reader for a member that
// exists also keeps the place of its key, for KeyError.
JsonReader JsonReader::Field(std::string_view key) const {
    if (value_ && value_->IsObject()) {
        if (const JsonMember* m = value_->FindMember(key)) {
            JsonReader child;
            child.document_ = document_;
            child.value_ = &m->value;
            child.anchor_ = &m->value;
            child.key_ = m->key;
            child.keyLine_ = m->line;
            child.keyColumn_ = m->column;
            return child;
        }
    }
    if (value_) return AbsentMember(key, value_->IsObject());
    // There is no value here, so AbsentChild passes on the present state and does not look at the
    // flag.
    return AbsentChild(KeyStep(key), false);
}

JsonReader JsonReader::Index(std::size_t index) const {
    if (value_ && value_->IsArray() && index < value_->Elements().size()) {
        JsonReader child;
        child.document_ = document_;
        child.value_ = &value_->Elements()[index];
        child.anchor_ = child.value_;
        return child;
    }
    // An index past the end of an array counts as missing; an index into a value of another kind
    // makes the reader broken.
    return AbsentChild(IndexStep(index), value_ && value_->IsArray());
}

ContentError JsonReader::ErrorAt(int line, int column, std::string path,
                                 std::string message) const {
    return ContentError{document_->FileName(), line, column, std::move(path), std::move(message)};
}

// Without a value, the place is that of the nearest ancestor that exists, while the path still
// names the full way that was asked for.
ContentError JsonReader::Error(std::string message) const {
    return ErrorAt(anchor_->Line(), anchor_->Column(), Path(), std::move(message));
}

ContentError JsonReader::KeyError(std::string message) const {
    // Lines count from 1, so 0 means this reader was not reached through a member that exists.
    if (keyLine_ > 0) return ErrorAt(keyLine_, keyColumn_, Path(), std::move(message));
    return Error(std::move(message));
}

// Explains why there is no value, naming the first step that failed and not the deeper ones. If
// "a" is missing, reading a.b reports the field "a", because "b" could not exist either.
ContentError JsonReader::MissingOrBrokenError() const {
    NB_ASSERT(!value_ && (bareKey_ || firstStep_ > 0),
              "a reader without a value is missing or broken");
    // Needs its own variable: step is a view into it when the key is bare, and must stay valid to
    // the end of the method.
    const std::string rendered = bareKey_ ? KeyStep(tail_) : std::string();
    const std::string_view step =
        bareKey_ ? std::string_view(rendered) : std::string_view(tail_).substr(0, firstStep_);
    // Both forms may start with a bracket: [3] is an index, while a key that is not plain has a
    // quote next, as in ["a b"].
    const bool isIndex = step.size() > 1 && step[0] == '[' && step[1] != '"';
    const std::string anchorPath = PathOfValue(anchor_);
    if (broken_) {
        // The anchor has the wrong kind for the step into it.
        return ErrorAt(anchor_->Line(), anchor_->Column(), anchorPath,
                       "expected " + std::string(isIndex ? "an array" : "an object") + ", found " +
                           std::string(JsonKindName(anchor_->Kind())));
    }
    // The first missing link, reported at the object or array that lacks it.
    std::string message;
    if (isIndex) {
        // Cuts the brackets off, so "[3]" is shown as 3.
        message = "missing element " + std::string(step.substr(1, step.size() - 2)) +
                  " (the array has " + std::to_string(anchor_->Elements().size()) + ")";
    } else if (step[0] == '.') {
        message = "missing field " + Quoted(step.substr(1));
    } else {
        // The key inside the brackets is quoted already, so only the brackets are removed.
        message = "missing field " + std::string(step.substr(1, step.size() - 2));
    }
    return ErrorAt(anchor_->Line(), anchor_->Column(), JoinPath(anchorPath, step),
                   std::move(message));
}

// For readers that have a value; the callers deal with a missing one first, since value_ is
// dereferenced here.
ContentError JsonReader::KindError(std::string_view expected) const {
    return Error("expected " + std::string(expected) + ", found " +
                 std::string(JsonKindName(value_->Kind())));
}

Result<void> JsonReader::Expect(JsonKind kind) const {
    if (!value_) return MissingOrBrokenError();
    if (value_->Kind() == kind) return {};
    // An integer is accepted where a number is asked for, but not the other way round: 3.0 fails a
    // check for JsonKind::Int, although Int() would read it.
    if (kind == JsonKind::Float && value_->IsInt()) return {};
    return KindError(JsonKindName(kind));
}

// Stops at the first unknown member in document order and reports it at its key. The value must be
// an object, so a missing one is an error here as well.
Result<void> JsonReader::ExpectOnly(std::span<const std::string_view> known) const {
    if (auto r = Expect(JsonKind::Object); !r) return r;
    for (const JsonMember& m : value_->Members()) {
        if (std::find(known.begin(), known.end(), m.key) != known.end()) continue;
        std::string path = Path();
        AppendPathKey(path, m.key);
        std::string message = "unknown field " + Quoted(m.key);
        std::string_view suggestion = ClosestName(m.key, known);
        if (!suggestion.empty())
            message += " (did you mean " + Quoted(suggestion) + "?)";
        else if (known.empty())
            message += " (this object takes no fields)";
        else
            message += " (known fields: " + JoinNames(known) + ")";
        return ErrorAt(m.line, m.column, std::move(path), std::move(message));
    }
    return {};
}

Result<void> JsonReader::ExpectOnly(std::initializer_list<std::string_view> known) const {
    return ExpectOnly(std::span<const std::string_view>(known.begin(), known.size()));
}

Result<bool> JsonReader::Bool() const {
    if (!value_) return MissingOrBrokenError();
    if (!value_->IsBool()) return KindError("a boolean");
    return value_->AsBool();
}

Result<bool> JsonReader::BoolOr(bool fallback) const {
    // The fallback is for a missing value only. An explicit null is present and gets the error
    // about its kind, and a broken reader reports its parent's kind, so mistakes in the data are
    // not hidden. The other reads ending in Or follow the same rule.
    if (!value_ && !broken_) return fallback;
    return Bool();
}

Result<std::int32_t> JsonReader::Int() const {
    if (!value_) return MissingOrBrokenError();
    if (value_->IsInt() && value_->FitsInt32()) return value_->AsInt();
    if (!value_->IsNumber()) return KindError("an integer");
    // What is left are floats and integers beyond int32. A float with a whole value counts as an
    // integer: 1e3 reads as 1000, while 2.5 is refused.
    double v = value_->AsNumber();
    if (v != std::trunc(v)) return Error("expected an integer, found " + FormatNumber(v));
    // Must precede the cast, because converting a double outside the range of int32 is undefined.
    // Both limits are exact as doubles, so -2147483648 and 2147483647 themselves pass.
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return Error("integer " + FormatNumber(v) + " is out of range (-2147483648 to 2147483647)");
    return static_cast<std::int32_t>(v);
}

Result<std::int32_t> JsonReader::IntOr(std::int32_t fallback) const {
    if (!value_ && !broken_) return fallback;
    return Int();
}

Result<float> JsonReader::Float() const {
    if (!value_) return MissingOrBrokenError();
    if (!value_->IsNumber()) return KindError("a number");
    double v = value_->AsNumber();
    // Compared as doubles before the cast, since a value beyond the range of float must not be
    // converted. Within the range, digits a float cannot hold are rounded away.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return Error("number " + FormatNumber(v) + " is too large for a float");
    return static_cast<float>(v);
}

Result<float> JsonReader::FloatOr(float fallback) const {
    if (!value_ && !broken_) return fallback;
    return Float();
}

Result<std::string> JsonReader::String() const {
    if (!value_) return MissingOrBrokenError();
    if (!value_->IsString()) return KindError("a string");
    return value_->AsString();
}

Result<std::string> JsonReader::StringOr(std::string fallback) const {
    if (!value_ && !broken_) return fallback;
    return String();
}

// Gives the position of the text in `names`, so the order of that list must match the values the
// caller maps it to. The comparison is exact, including case.
Result<int> JsonReader::Enum(std::span<const std::string_view> names) const {
    if (!value_) return MissingOrBrokenError();
    if (!value_->IsString()) return KindError("a string");
    const std::string& text = value_->AsString();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return static_cast<int>(i);
    return Error("unknown value " + Quoted(text) + " (expected one of " + JoinNames(names) + ")");
}

Result<int> JsonReader::Enum(std::initializer_list<std::string_view> names) const {
    return Enum(std::span<const std::string_view>(names.begin(), names.size()));
}

Result<int> JsonReader::EnumOr(std::span<const std::string_view> names, int fallback) const {
    if (!value_ && !broken_) return fallback;
    return Enum(names);
}

Result<int> JsonReader::EnumOr(std::initializer_list<std::string_view> names, int fallback) const {
    return EnumOr(std::span<const std::string_view>(names.begin(), names.size()), fallback);
}

// Gives one reader for each element, in order. The readers point into the document and do not own
// it, so it must outlive them.
Result<std::vector<JsonReader>> JsonReader::Elements() const {
    if (auto r = Expect(JsonKind::Array); !r) return r.error();
    std::vector<JsonReader> out;
    out.reserve(value_->Elements().size());
    for (std::size_t i = 0; i < value_->Elements().size(); ++i)
        out.push_back(Index(i));
    return out;
}

// Answers from the array's size without building a reader for each element.
Result<std::size_t> JsonReader::ElementCount() const {
    if (auto r = Expect(JsonKind::Array); !r) return r.error();
    return value_->Elements().size();
}

Result<std::size_t> JsonReader::ElementCountOrZero() const {
    if (!value_ && !broken_) return std::size_t{0};
    return ElementCount();
}

Result<std::vector<JsonReader>> JsonReader::ElementsOrEmpty() const {
    if (!value_ && !broken_) return std::vector<JsonReader>{};
    return Elements();
}

// Lists the members in document order, each reader carrying its key and the key's place. It suits
// objects whose keys are data and not known in advance.
Result<std::vector<JsonReader>> JsonReader::Members() const {
    if (auto r = Expect(JsonKind::Object); !r) return r.error();
    std::vector<JsonReader> out;
    out.reserve(value_->Members().size());
    for (std::size_t i = 0; i < value_->Members().size(); ++i)
        out.push_back(MemberAt(i));
    return out;
}

// Builds the same reader as Field() does for a member that exists, but by position and so without
// searching for the key. The index must be below the member count; unlike Index(), it does not
// turn a bad one into a missing reader.
JsonReader JsonReader::MemberAt(std::size_t index) const {
    NB_ASSERT(value_ && value_->IsObject() && index < value_->Members().size(),
              "MemberAt() past the members of an object");
    const JsonMember& m = value_->Members()[index];
    JsonReader child;
    child.document_ = document_;
    child.value_ = &m.value;
    child.anchor_ = &m.value;
    child.key_ = m.key;
    child.keyLine_ = m.line;
    child.keyColumn_ = m.column;
    return child;
}

} // namespace engine
