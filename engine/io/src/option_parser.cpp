/*
 * Walks a command line from left to right and matches its options against a table of entries,
 * handing each value to the action of the entry that matched. ParseOptions splits an argument into
 * name and value, looks the name up with FindOption and settles the value by the entry's kind
 * before it runs the action. The first problem ends the walk, and the actions run until then keep
 * their effect.
 */
#include "engine/io/option_parser.h"

#include <optional>

namespace engine {
namespace {

OptionError Problem(OptionProblem problem, const std::string& argument, std::string_view name) {
    OptionError error;
    error.problem = problem;
    error.argument = argument;
    error.name = std::string(name);
    return error;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

// The action keeps a reference to out, so the variable must outlive every use of the entry;
// TextOption does the same.
OptionEntry FlagOption(std::string_view name, bool& out) {
    return {name, OptionKind::Flag, [&out](std::string_view) {
                out = true;
                return std::string();
            }};
}

OptionEntry TextOption(std::string_view name, std::string& out) {
    return {name, OptionKind::Value, [&out](std::string_view value) {
                out = std::string(value);
                return std::string();
            }};
}

const OptionEntry* FindOption(std::span<const OptionEntry> table, std::string_view name) {
    for (const OptionEntry& entry : table)
        if (entry.name == name) return &entry;
    return nullptr;
}

OptionError ParseOptions(std::span<const std::string> args, std::span<const OptionEntry> table,
                         const OptionSyntax& syntax,
                         const std::function<void(const std::string&)>& positional) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& argument = args[i];
        // A lone "-" and an empty argument count as positional. Without a positional callback they
        // go through the lookup like an option.
        const bool named = argument.size() > 1 && argument[0] == '-';
        if (!named && positional) {
            positional(argument);
            continue;
        }
        std::string_view name = argument;
        std::optional<std::string_view> value;
        if (syntax.equalsForm && StartsWith(name, "--"))
            if (const auto eq = name.find('='); eq != std::string_view::npos) {
                // Only the first equals sign splits: "--log=a=b" gives the value "a=b", and
                // "--log=" an empty value, which is not the same as none.
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        // The name first: an unknown option never takes the next argument for its value.
        const OptionEntry* entry = FindOption(table, name);
        if (!entry) return Problem(OptionProblem::Unknown, argument, name);
        switch (entry->kind) {
        case OptionKind::Flag:
            if (value) return Problem(OptionProblem::ValueForFlag, argument, name);
            value = std::string_view();
            break;
        case OptionKind::OptionalValue:
            if (!value) value = entry->implicitValue;
            break;
        case OptionKind::Value:
            if (!value) {
                if (i + 1 >= args.size())
                    return Problem(OptionProblem::MissingValue, argument, name);
                // An option in the value's place means the value was left out: "--log --headless"
                // must not write a file named "--headless". NAME=--x still gives such a value.
                if (!syntax.optionAsValue && StartsWith(args[i + 1], "--")) {
                    OptionError error = Problem(OptionProblem::OptionForValue, argument, name);
                    error.next = args[i + 1];
                    return error;
                }
                // Stepping i past the value keeps the loop from reading it as an argument of its
                // own.
                value = args[++i];
            }
            if (value->empty() && syntax.emptyIsMissing)
                return Problem(OptionProblem::MissingValue, argument, name);
            break;
        }
        // An empty string means the action took the value; other text is its reason for refusing.
        if (std::string why = entry->action(*value); !why.empty()) {
            OptionError error = Problem(OptionProblem::Refused, argument, name);
            error.message = std::move(why);
            return error;
        }
    }
    return {};
}

} // namespace engine
