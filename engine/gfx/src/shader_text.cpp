#include "engine/gfx/shader_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace engine {
namespace {

enum class Kind { Name, Number, Punct };

struct Token {
    Kind kind;
    std::string text;
    int line;
    bool spaceBefore; // whitespace (or a line start) right before it
};

// The first rule a file breaks, in one line that says where.
struct Refusal {
    std::string message;
};

std::string At(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Longest first within each length.
constexpr std::string_view kPunct[] = {
    "<<=", ">>=", "++", "--", "+=", "-=", "*=", "/=", "%=", "&=", "|=",
    "^=",  "==",  "!=", "<=", ">=", "&&", "||", "^^", "<<", ">>", "##"};

// One source line of directive or code, tokens in order.
struct Line {
    bool directive = false;
    std::vector<Token> tokens;
};

// Splits the text into lines of tokens: comments dropped, continued lines joined (their tokens
// keep the line they are on), a line whose first token is '#' marked as a directive.
std::optional<Refusal> Tokenize(std::string_view s, std::vector<Line>& lines) {
    int line = 1;
    bool space = true;
    lines.push_back({});
    const auto newLine = [&] {
        ++line;
        space = true;
        lines.push_back({});
    };
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\n' || s[i + 1] == '\r')) {
            i += (s[i + 1] == '\r' && i + 2 < s.size() && s[i + 2] == '\n') ? 3 : 2;
            ++line; // the logical line goes on
            space = true;
            continue;
        }
        if (c == '\n') {
            newLine();
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const int start = line;
            const std::size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos)
                return Refusal{At(start, "a comment that is never closed")};
            // A comment spanning lines still ends a directive at its first line break.
            for (std::size_t k = i; k < end; ++k)
                if (s[k] == '\n') newLine();
            i = end + 2;
            space = true;
            continue;
        }
        Token t{Kind::Punct, {}, line, space};
        space = false;
        const std::size_t from = i;
        if (IsNameStart(c)) {
            while (i < s.size() && IsNameChar(s[i]))
                ++i;
            t.kind = Kind::Name;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() &&
                    std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            const bool hex = c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X');
            ++i;
            while (i < s.size() &&
                   (IsNameChar(s[i]) || s[i] == '.' ||
                    (!hex && (s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
                ++i;
            t.kind = Kind::Number;
        } else {
            std::size_t n = 1;
            for (std::string_view p : kPunct)
                if (s.substr(i, p.size()) == p) {
                    n = p.size();
                    break;
                }
            i += n;
        }
        t.text = std::string(s.substr(from, i - from));
        Line& current = lines.back();
        if (current.tokens.empty() && t.text == "#") current.directive = true;
        current.tokens.push_back(std::move(t));
    }
    return std::nullopt;
}

struct Macro {
    bool function = false;
    std::vector<std::string> params;
    std::vector<Token> body;
};

// Expands the macros the way the driver's preprocessor does (a macro is not expanded again
// inside its own expansion), counting the tokens it makes: a file that would grow past the limit
// is refused before it is built, not after minutes in the driver. Conditional blocks are not
// evaluated: both sides of an #ifdef are expanded and checked.
class Expander {
public:
    std::vector<Token> out;
    std::optional<Refusal> refusal;

    void Directive(const std::vector<Token>& d) {
        if (d.size() < 2) return;
        if (d[1].text == "undef" && d.size() > 2) macros_.erase(d[2].text);
        if (d[1].text != "define" || d.size() < 3 || d[2].kind != Kind::Name) return;
        Macro m;
        std::size_t at = 3;
        if (at < d.size() && d[at].text == "(" && !d[at].spaceBefore) {
            m.function = true;
            for (++at; at < d.size() && d[at].text != ")"; ++at)
                if (d[at].kind == Kind::Name) m.params.push_back(d[at].text);
            ++at;
        }
        for (; at < d.size(); ++at) {
            if (d[at].text == "##" || d[at].text == "#") {
                Fail(At(d[at].line, "a macro may not paste or quote tokens (" + d[at].text + ")"));
                return;
            }
            m.body.push_back(d[at]);
        }
        macros_[d[2].text] = std::move(m);
    }

    // Expands `in` onto `into`, the macros in `off` left as they are; false once refused.
    bool Expand(const std::vector<Token>& in, std::vector<Token>& into, std::set<std::string>& off,
                int line) {
        for (std::size_t i = 0; i < in.size(); ++i) {
            const Token& t = in[i];
            const int where = line ? line : t.line; // tokens of an expansion: the use's line
            auto it = t.kind == Kind::Name && !off.contains(t.text) ? macros_.find(t.text)
                                                                    : macros_.end();
            if (it == macros_.end()) {
                if (!Push(into, t, where)) return false;
                continue;
            }
            const Macro& m = it->second; // expanding defines nothing: the map stays as it is
            std::vector<Token> body;
            if (!m.function) {
                body = m.body;
            } else {
                if (i + 1 >= in.size() || in[i + 1].text != "(") {
                    if (!Push(into, t, where)) return false;
                    continue;
                }
                // The arguments, split at top-level commas, each expanded first.
                std::vector<std::vector<Token>> args(1);
                int depth = 0;
                std::size_t k = i + 2;
                for (; k < in.size(); ++k) {
                    const std::string& p = in[k].text;
                    if (p == "(") ++depth;
                    if (p == ")" && depth-- == 0) break;
                    if (p == "," && depth == 0)
                        args.emplace_back();
                    else
                        args.back().push_back(in[k]);
                }
                if (k >= in.size()) {
                    Fail(At(where, "the macro " + t.text + " is used without its closing ')'"));
                    return false;
                }
                i = k;
                std::vector<std::vector<Token>> expanded(args.size());
                for (std::size_t a = 0; a < args.size(); ++a)
                    if (!Expand(args[a], expanded[a], off, where)) return false;
                for (const Token& b : m.body) {
                    const auto p = std::find(m.params.begin(), m.params.end(), b.text);
                    const std::size_t n = static_cast<std::size_t>(p - m.params.begin());
                    if (b.kind == Kind::Name && p != m.params.end() && n < expanded.size()) {
                        for (const Token& e : expanded[n])
                            if (!Push(body, e, where)) return false;
                    } else if (!Push(body, b, where)) {
                        return false;
                    }
                }
            }
            off.insert(t.text);
            const bool ok = Expand(body, into, off, where);
            off.erase(t.text);
            if (!ok) return false;
        }
        return true;
    }

private:
    bool Push(std::vector<Token>& into, Token t, int line) {
        // Every token made counts, those of arguments and bodies on their way too, so the work
        // stays in proportion to the limit.
        if (++made_ > kMaxShaderTokens) {
            Fail(At(line, "with its macros expanded the shader grows past the limit of " +
                              std::to_string(kMaxShaderTokens) + " tokens"));
            return false;
        }
        t.line = line;
        into.push_back(std::move(t));
        return true;
    }
    void Fail(std::string message) {
        if (!refusal) refusal = Refusal{std::move(message)};
    }

    std::map<std::string, Macro> macros_;
    std::size_t made_ = 0;
};

bool IsAssignment(const std::string& p) {
    return p == "=" || p == "+=" || p == "-=" || p == "*=" || p == "/=" || p == "%=" ||
           p == "<<=" || p == ">>=" || p == "&=" || p == "|=" || p == "^=";
}

bool IsPrecision(const std::string& s) {
    return s == "highp" || s == "mediump" || s == "lowp";
}

std::optional<double> ParseNumber(std::string s) {
    const bool hex = s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    // An unsigned suffix, or a float one (1.0f) where f is no hex digit.
    if (!s.empty() &&
        (s.back() == 'u' || s.back() == 'U' || (!hex && (s.back() == 'f' || s.back() == 'F'))))
        s.pop_back();
    char* end = nullptr;
    double v;
    if (!hex && s.find_first_of(".eE") != std::string::npos)
        v = std::strtod(s.c_str(), &end);
    else
        v = static_cast<double>(std::strtoll(s.c_str(), &end, 0));
    if (!end || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The loops of the expanded code, with what they need to know of it.
class LoopCheck {
public:
    explicit LoopCheck(const std::vector<Token>& code) : t_(code) {
        CollectConstants();
        CollectFunctionsWithOutputs();
    }

    std::optional<Refusal> Run() {
        // The loops around the token at hand: where each body ends, and the passes so far.
        std::vector<std::pair<std::size_t, long>> around;
        passes_.assign(t_.size(), 1);
        for (std::size_t i = 0; i < t_.size(); ++i) {
            while (!around.empty() && i >= around.back().first)
                around.pop_back();
            if (!around.empty()) passes_[i] = around.back().second;
            const Token& tok = t_[i];
            if (tok.kind != Kind::Name) continue;
            if (tok.text == "while" || tok.text == "do")
                return Refusal{At(tok.line, "a " + tok.text +
                                                " loop is not allowed: its length cannot be "
                                                "known; use a for loop with constant bounds")};
            if (tok.text != "for") continue;
            std::size_t bodyEnd = 0;
            long passes = 0;
            if (auto r = ForLoop(i, bodyEnd, passes)) return r;
            // Both at most kMaxLoopPasses + 1: the product fits.
            const long outer = around.empty() ? 1 : around.back().second;
            const long total = passes * outer;
            if (total > kMaxLoopPasses) {
                const std::string count = passes > kMaxLoopPasses
                                              ? "more than " + std::to_string(kMaxLoopPasses)
                                              : std::to_string(passes);
                return Refusal{At(
                    tok.line,
                    "the loop runs " + count + " passes" +
                        (outer > 1 ? " inside loops of " + std::to_string(outer) : std::string()) +
                        ", over the limit of " + std::to_string(kMaxLoopPasses) +
                        " passes in all")};
            }
            around.emplace_back(bodyEnd, total);
        }
        return Work();
    }

private:
    // `const [precision] int|uint|float NAME = [-]NUMBER ;` anywhere; a name given two values
    // is no constant.
    void CollectConstants() {
        std::set<std::string> clashing;
        for (std::size_t i = 0; i + 4 < t_.size(); ++i) {
            if (t_[i].text != "const") continue;
            std::size_t k = i + 1;
            if (IsPrecision(t_[k].text)) ++k;
            if (k + 3 >= t_.size()) continue;
            const std::string& type = t_[k].text;
            if (type != "int" && type != "uint" && type != "float") continue;
            const std::string& name = t_[k + 1].text;
            if (t_[k + 2].text != "=") continue;
            std::size_t v = k + 3;
            if (auto value = Value(v); value && v < t_.size() && t_[v].text == ";") {
                auto [it, fresh] = constants_.emplace(name, *value);
                if (!fresh && it->second != *value) clashing.insert(name);
            }
        }
        for (const std::string& name : clashing)
            constants_.erase(name);
    }

    // Functions with an out or inout parameter: a loop variable passed to one may change.
    void CollectFunctionsWithOutputs() {
        int braces = 0;
        for (std::size_t i = 0; i + 1 < t_.size(); ++i) {
            if (t_[i].text == "{") ++braces;
            if (t_[i].text == "}") --braces;
            if (braces != 0 || t_[i].kind != Kind::Name || t_[i + 1].text != "(") continue;
            int depth = 0;
            for (std::size_t k = i + 1; k < t_.size(); ++k) {
                if (t_[k].text == "(") ++depth;
                if (t_[k].text == ")" && --depth == 0) break;
                if (t_[k].text == "out" || t_[k].text == "inout") outputs_.insert(t_[i].text);
            }
        }
    }

    // A constant at `at` ([+|-] a number or a constant's name); moves `at` past it.
    std::optional<double> Value(std::size_t& at) const {
        double sign = 1;
        if (at < t_.size() && (t_[at].text == "-" || t_[at].text == "+")) {
            if (t_[at].text == "-") sign = -1;
            ++at;
        }
        if (at >= t_.size()) return std::nullopt;
        std::optional<double> v;
        if (t_[at].kind == Kind::Number) v = ParseNumber(t_[at].text);
        if (t_[at].kind == Kind::Name)
            if (auto it = constants_.find(t_[at].text); it != constants_.end()) v = it->second;
        if (v) ++at;
        return v ? std::optional<double>(sign * *v) : std::nullopt;
    }

    // The for loop at `i`: its passes and the end of its body.
    std::optional<Refusal> ForLoop(std::size_t i, std::size_t& bodyEnd, long& passes) const {
        const int line = t_[i].line;
        const Refusal form{At(line, "a for loop must count one variable from a constant to a "
                                    "constant in constant steps, as in for (int i = 0; i < 8; "
                                    "++i)")};
        std::size_t k = i + 1;
        if (k >= t_.size() || t_[k].text != "(") return form;
        ++k;
        // The header: [precision] type NAME = VALUE ; NAME OP VALUE ; STEP )
        if (k < t_.size() && IsPrecision(t_[k].text)) ++k;
        if (k + 2 >= t_.size()) return form;
        const std::string type = t_[k].text;
        if (type != "int" && type != "uint" && type != "float") return form;
        const std::string name = t_[k + 1].text;
        if (t_[k + 1].kind != Kind::Name || t_[k + 2].text != "=") return form;
        k += 3;
        const std::optional<double> init = Value(k);
        if (!init || k >= t_.size() || t_[k].text != ";") return form;
        ++k;
        if (k + 1 >= t_.size() || t_[k].text != name) return form;
        const std::string op = t_[k + 1].text;
        if (op != "<" && op != "<=" && op != ">" && op != ">=" && op != "!=" && op != "==")
            return form;
        k += 2;
        const std::optional<double> bound = Value(k);
        if (!bound || k >= t_.size() || t_[k].text != ";") return form;
        ++k;
        double step = 0;
        if (k + 1 < t_.size() && t_[k].text == name &&
            (t_[k + 1].text == "++" || t_[k + 1].text == "--")) {
            step = t_[k + 1].text == "++" ? 1 : -1;
            k += 2;
        } else if (k + 1 < t_.size() && (t_[k].text == "++" || t_[k].text == "--") &&
                   t_[k + 1].text == name) {
            step = t_[k].text == "++" ? 1 : -1;
            k += 2;
        } else if (k + 2 < t_.size() && t_[k].text == name &&
                   (t_[k + 1].text == "+=" || t_[k + 1].text == "-=")) {
            const bool up = t_[k + 1].text == "+=";
            k += 2;
            const std::optional<double> by = Value(k);
            if (!by) return form;
            step = up ? *by : -*by;
        } else {
            return form;
        }
        if (k >= t_.size() || t_[k].text != ")") return form;
        ++k;
        if (k >= t_.size() || t_[k].text != "{")
            return Refusal{At(line, "a for loop's body goes in braces { }")};
        int depth = 0;
        std::size_t end = k;
        for (; end < t_.size(); ++end) {
            if (t_[end].text == "{") ++depth;
            if (t_[end].text == "}" && --depth == 0) break;
        }
        if (end >= t_.size()) return Refusal{At(line, "a for loop's body is never closed")};
        bodyEnd = end;
        // The body leaves the variable alone.
        for (std::size_t b = k + 1; b < end; ++b) {
            if (t_[b].text == name && t_[b].kind == Kind::Name) {
                const std::string& next = b + 1 < end ? t_[b + 1].text : std::string();
                const std::string& prev = t_[b - 1].text;
                if (IsAssignment(next) || next == "++" || next == "--" || prev == "++" ||
                    prev == "--")
                    return Refusal{At(t_[b].line,
                                      "the loop variable " + name + " is changed inside its loop")};
            }
            if (outputs_.contains(t_[b].text) && b + 1 < end && t_[b + 1].text == "(") {
                int d = 0;
                for (std::size_t a = b + 1; a < end; ++a) {
                    if (t_[a].text == "(") ++d;
                    if (t_[a].text == ")" && --d == 0) break;
                    if (t_[a].text == name)
                        return Refusal{At(t_[a].line, "the loop variable " + name +
                                                          " is passed to " + t_[b].text +
                                                          ", which has an out parameter")};
                }
            }
        }
        // The passes, counted as the GPU would run them (floats in single precision).
        passes = 0;
        const auto holds = [&](double v) {
            if (op == "<") return v < *bound;
            if (op == "<=") return v <= *bound;
            if (op == ">") return v > *bound;
            if (op == ">=") return v >= *bound;
            if (op == "!=") return v != *bound;
            return v == *bound;
        };
        if (type == "float") {
            for (float v = static_cast<float>(*init); holds(v) && passes <= kMaxLoopPasses;
                 v += static_cast<float>(step))
                ++passes;
        } else {
            for (double v = std::trunc(*init); holds(v) && passes <= kMaxLoopPasses;
                 v += std::trunc(step))
                ++passes;
        }
        return std::nullopt;
    }

    struct Function {
        std::size_t open = 0, close = 0; // its body's braces
        int line = 0;
    };

    // What one run of a stage costs: the tokens of its main(), each as many times as the loops
    // around it pass (a loop's condition and step too), a call costing what its function does.
    // The size limit bounds what a file without loops does; this keeps loops and calls from
    // multiplying that past the limit.
    std::optional<Refusal> Work() {
        int braces = 0;
        for (std::size_t i = 0; i + 1 < t_.size(); ++i) {
            if (t_[i].text == "{") ++braces;
            if (t_[i].text == "}") --braces;
            if (braces != 0 || t_[i].kind != Kind::Name || t_[i + 1].text != "(") continue;
            std::size_t k = i + 1;
            for (int depth = 0; k < t_.size(); ++k) {
                if (t_[k].text == "(") ++depth;
                if (t_[k].text == ")" && --depth == 0) break;
            }
            if (k + 1 >= t_.size() || t_[k + 1].text != "{") continue; // a declaration
            std::size_t close = k + 1;
            for (int depth = 0; close < t_.size(); ++close) {
                if (t_[close].text == "{") ++depth;
                if (t_[close].text == "}" && --depth == 0) break;
            }
            functions_.emplace(t_[i].text, Function{k + 1, close, t_[i].line});
        }
        // Each stage's main() on its own (the file holds one for each).
        for (auto [it, end] = functions_.equal_range("main"); it != end; ++it) {
            const long work = BodyCost(it->second);
            if (refusal_) return refusal_;
            if (work > kMaxShaderWork)
                return Refusal{At(it->second.line,
                                  "main() takes more than " + std::to_string(kMaxShaderWork) +
                                      " steps with its loops and calls (a step for each token "
                                      "of code each time it runs), over the limit")};
        }
        return std::nullopt;
    }

    // One definition's steps, at most kMaxShaderWork + 1.
    long BodyCost(const Function& f) {
        long sum = 0;
        for (std::size_t j = f.open; j < f.close && sum <= kMaxShaderWork; ++j) {
            long each = 1;
            if (t_[j].kind == Kind::Name && j + 1 < t_.size() && t_[j + 1].text == "(" &&
                functions_.contains(t_[j].text))
                each += CostOf(t_[j].text);
            sum += std::min(each, kMaxShaderWork + 1) * passes_[j];
        }
        return std::min(sum, kMaxShaderWork + 1);
    }

    // A call's steps: the dearest overload of the function.
    long CostOf(const std::string& name) {
        if (auto it = cost_.find(name); it != cost_.end()) return it->second;
        if (!calling_.insert(name).second) {
            if (!refusal_) refusal_ = Refusal{"the function " + name + " calls itself"};
            return kMaxShaderWork + 1;
        }
        long dearest = 0;
        for (auto [it, end] = functions_.equal_range(name); it != end; ++it)
            dearest = std::max(dearest, BodyCost(it->second));
        calling_.erase(name);
        return cost_[name] = dearest;
    }

    const std::vector<Token>& t_;
    std::map<std::string, double> constants_;
    std::set<std::string> outputs_;
    std::vector<long> passes_; // per token: the passes of the loops around it
    std::multimap<std::string, Function> functions_;
    std::map<std::string, long> cost_; // by name
    std::set<std::string> calling_;    // the calls being costed, innermost last
    std::optional<Refusal> refusal_;
};

bool Blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

} // namespace

std::string CheckShaderText(std::string_view text) {
    if (text.size() > kMaxShaderBytes)
        return "the shader is " + std::to_string(text.size()) + " bytes, over the limit of " +
               std::to_string(kMaxShaderBytes) + " bytes";
    if (Blank(text)) return "the shader file is empty";
    std::vector<Line> lines;
    if (auto r = Tokenize(text, lines)) return r->message;
    // The code between two directives is expanded as one run: a macro's arguments may span
    // lines.
    Expander expander;
    std::vector<Token> code;
    const auto flush = [&] {
        std::set<std::string> off;
        expander.Expand(code, expander.out, off, 0);
        code.clear();
    };
    for (const Line& l : lines) {
        if (!l.directive) {
            code.insert(code.end(), l.tokens.begin(), l.tokens.end());
            continue;
        }
        flush();
        // A #version anywhere but the very first line is an error in GLSL, so the file must
        // leave it to the engine, which needs its own define before the file's first line.
        if (l.tokens.size() > 1 && l.tokens[1].text == "version")
            return "leave out the #version line: the engine adds \"#version 300 es\" and "
                   "defines VERTEX or FRAGMENT for each stage";
        if (!expander.refusal) expander.Directive(l.tokens);
        if (expander.refusal) return expander.refusal->message;
    }
    flush();
    if (expander.refusal) return expander.refusal->message;
    if (auto r = LoopCheck(expander.out).Run()) return r->message;
    return {};
}

} // namespace engine
