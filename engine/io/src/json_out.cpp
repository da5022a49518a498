#include "engine/io/json_out.h"

#include "engine/core/assert.h"
#include "engine/io/number_text.h"

#include <cmath>
#include <cstdio>

namespace engine {
namespace {

constexpr std::size_t kCompactArrayWidth = 96;

void AppendEscaped(std::string& out, std::string_view text) {
    out += '"';
    for (char ch : text) {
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
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

bool IsScalar(const JsonOut& v) {
    return !v.IsArray() && !v.IsObject();
}

void AppendCompact(std::string& out, const JsonOut& v);

void AppendScalar(std::string& out, const JsonOut& v) {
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
        out += FormatDouble(v.AsNumber());
        break;
    case JsonOut::Kind::String:
        AppendEscaped(out, v.AsString());
        break;
    default:
        AppendCompact(out, v);
    }
}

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
        AppendScalar(out, v);
    }
}

void AppendPretty(std::string& out, const JsonOut& v, int indent) {
    const std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
    const std::string inner(static_cast<std::size_t>(indent + 1) * 2, ' ');
    if (v.IsArray()) {
        if (v.Elements().empty()) {
            out += "[]";
            return;
        }
        bool allScalar = true;
        for (const JsonOut& e : v.Elements())
            allScalar = allScalar && IsScalar(e);
        if (allScalar) {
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
        AppendScalar(out, v);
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

JsonOut JsonOut::From(const JsonValue& value) {
    switch (value.Kind()) {
    case JsonKind::Null:
        return JsonOut();
    case JsonKind::Bool:
        return Bool(value.AsBool());
    case JsonKind::Int:
        return Int(value.AsInt());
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
        for (const JsonMember& m : value.Members())
            out.Set(m.key, From(m.value));
        return out;
    }
    }
    return JsonOut();
}

JsonOut& JsonOut::Push(JsonOut value) {
    NB_ASSERT(kind_ == Kind::Array, "Push on a JSON value that is not an array");
    elements_.push_back(std::move(value));
    return elements_.back();
}

JsonOut& JsonOut::Set(std::string_view key, JsonOut value) {
    NB_ASSERT(kind_ == Kind::Object, "Set on a JSON value that is not an object");
    for (auto& [k, v] : members_)
        if (k == key) return v = std::move(value);
    members_.emplace_back(std::string(key), std::move(value));
    return members_.back().second;
}

JsonOut& JsonOut::Insert(std::size_t index, std::string_view key, JsonOut value) {
    NB_ASSERT(kind_ == Kind::Object, "Insert on a JSON value that is not an object");
    for (auto& [k, v] : members_)
        if (k == key) return v = std::move(value);
    if (index > members_.size()) index = members_.size();
    auto it = members_.emplace(members_.begin() + static_cast<std::ptrdiff_t>(index),
                               std::string(key), std::move(value));
    return it->second;
}

void JsonOut::Erase(std::string_view key) {
    std::erase_if(members_, [&](const auto& m) { return m.first == key; });
}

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
        return a.members_ == b.members_;
    }
    return false;
}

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

std::string FormatFloat(float value) {
    return ToCompactJson(JsonOut::Float(value));
}

} // namespace engine
