// Fuzzes the positioned JSON parser and the reader on arbitrary bytes. Besides the sanitizers,
// three oracles abort on a wrong answer:
//  - every accepted document is also accepted by nlohmann-json and decodes to the same values,
//    and every document we reject that nlohmann-json accepts breaks one of our extra rules
//    (nesting depth, int32 range, duplicate keys);
//  - the recorded line/column of every value and key points at the byte that starts it;
//  - every error the reader builds carries the document's name and a real position.

#include "engine/io/json_document.h"
#include "oracle.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::JsonKind;
using engine::JsonReader;
using engine::JsonValue;

constexpr const char* kFileName = "fuzz.json";

using nb_fuzz::Fail;

// Byte offsets of line starts, splitting at "\n", "\r\n" and a lone "\r" as the parser does.
class LineTable {
public:
    explicit LineTable(std::string_view text) : text_(text) {
        std::size_t first = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        starts_.push_back(first);
        for (std::size_t i = first; i < text.size(); ++i) {
            if (text[i] == '\n' ||
                (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
                starts_.push_back(i + 1);
        }
    }
    // The byte at (line, column), or -1 when the position is outside the text.
    int ByteAt(int line, int column) const {
        if (line < 1 || column < 1 || static_cast<std::size_t>(line) > starts_.size()) return -1;
        std::size_t i = starts_[static_cast<std::size_t>(line) - 1];
        for (int c = 1; c < column; ++c) {
            if (i >= text_.size()) return -1;
            ++i;
            while (i < text_.size() && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80)
                ++i;
        }
        return i < text_.size() ? static_cast<unsigned char>(text_[i]) : -1;
    }

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
};

void CheckPositions(const JsonValue& v, const LineTable& lines) {
    int b = lines.ByteAt(v.Line(), v.Column());
    bool ok = false;
    switch (v.Kind()) {
    case JsonKind::Null:
        ok = b == 'n';
        break;
    case JsonKind::Bool:
        ok = b == (v.AsBool() ? 't' : 'f');
        break;
    case JsonKind::Int:
    case JsonKind::Float:
        ok = b == '-' || (b >= '0' && b <= '9');
        break;
    case JsonKind::String:
        ok = b == '"';
        break;
    case JsonKind::Array:
        ok = b == '[';
        break;
    case JsonKind::Object:
        ok = b == '{';
        break;
    }
    if (!ok) Fail("value position", std::to_string(v.Line()) + ":" + std::to_string(v.Column()));
    if (v.IsArray())
        for (const auto& e : v.Elements())
            CheckPositions(e, lines);
    if (v.IsObject()) {
        for (const auto& m : v.Members()) {
            if (lines.ByteAt(m.line, m.column) != '"') Fail("key position", m.key);
            CheckPositions(m.value, lines);
        }
    }
}

void CheckSame(const JsonValue& ours, const nlohmann::json& theirs) {
    switch (ours.Kind()) {
    case JsonKind::Null:
        if (!theirs.is_null()) Fail("null differs");
        break;
    case JsonKind::Bool:
        if (!theirs.is_boolean() || theirs.get<bool>() != ours.AsBool()) Fail("bool differs");
        break;
    case JsonKind::Int:
        if (!theirs.is_number_integer() || theirs.get<std::int64_t>() != ours.AsInt())
            Fail("int differs", theirs.dump());
        break;
    case JsonKind::Float:
        if (!theirs.is_number_float() || theirs.get<double>() != ours.AsNumber())
            Fail("float differs", theirs.dump());
        break;
    case JsonKind::String:
        if (!theirs.is_string() || theirs.get_ref<const std::string&>() != ours.AsString())
            Fail("string differs");
        break;
    case JsonKind::Array:
        if (!theirs.is_array() || theirs.size() != ours.Size()) Fail("array differs");
        for (std::size_t i = 0; i < ours.Size(); ++i)
            CheckSame(ours.Elements()[i], theirs[i]);
        break;
    case JsonKind::Object:
        if (!theirs.is_object() || theirs.size() != ours.Size()) Fail("object differs");
        for (const auto& m : ours.Members()) {
            auto it = theirs.find(m.key);
            if (it == theirs.end()) Fail("key missing", m.key);
            CheckSame(m.value, *it);
        }
        break;
    }
}

void CheckError(const engine::ContentError& e) {
    if (e.file != kFileName || e.line < 1 || e.column < 1 || e.message.empty())
        Fail("error without a position", e.ToString());
    (void)e.ToString();
}

template <class T> void Check(const engine::Result<T>& r) {
    if (!r.ok()) CheckError(r.error());
}

void Walk(const JsonReader& r, int depth) {
    if (depth > engine::kJsonMaxDepth + 1) Fail("walk deeper than the nesting limit");
    Check(r.Bool());
    Check(r.Int());
    Check(r.Float());
    Check(r.String());
    Check(r.Enum({"Ship_1", "ShipSuicide_1", "ShipSlow_1"}));
    Check(r.ExpectOnly({"name", "active", "layer", "speed", "subLevels"}));
    Check(r.Field("speed").FloatOr(1.0f));
    Check(r.Field("absent").Field("deeper").Index(3).IntOr(7));
    Check(r.Index(0).Field("name").StringOr("x"));
    Check(r.Index(1u << 30).Int());
    CheckError(r.Error("custom"));
    CheckError(r.KeyError("custom"));
    if (auto elements = r.Elements(); elements.ok()) {
        for (const auto& e : elements.value())
            Walk(e, depth + 1);
    } else {
        CheckError(elements.error());
    }
    if (auto members = r.Members(); members.ok()) {
        for (const auto& m : members.value()) {
            if (r.Field(m.Key()).Value() != m.Value()) Fail("Field() finds another member");
            Walk(m, depth + 1);
        }
    }
}

bool IsExtraRule(const std::string& message) {
    return message.find("nested deeper than") != std::string::npos ||
           message.find("is out of range") != std::string::npos ||
           message.find("duplicate key") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto doc = engine::ParseJson(text, kFileName);
    // nlohmann-json stops at a NUL byte as if the input ended there; a NUL is never valid JSON.
    bool theirsAccepts = text.find('\0') == std::string_view::npos && nlohmann::json::accept(text);
    if (!doc.ok()) {
        CheckError(doc.error());
        if (theirsAccepts && !IsExtraRule(doc.error().message))
            Fail("rejected valid JSON", doc.error().ToString());
        return 0;
    }
    if (!theirsAccepts) Fail("accepted invalid JSON");
    CheckSame(doc.value().Root(), nlohmann::json::parse(text));
    CheckPositions(doc.value().Root(), LineTable(text));
    Walk(JsonReader(doc.value()), 0);
    return 0;
}
