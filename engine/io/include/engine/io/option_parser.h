#pragma once
// The command-line reader of the game's programs (the game, its balance report and asset tool,
// the window demos): each program describes its options once in a table (name, how the value is
// written, the action that checks and stores it) and ParseOptions walks the arguments through it.
//
// Options are read in order and each action runs as its option is met; the first problem stops
// the walk and comes back as an OptionError, which the program puts in its own words, so that
// each keeps the messages and exit codes it has always had. "-" alone and words that do not
// start with "-" are positional arguments; everything else names an option. Where the programs'
// rules differ (whether "--name=VALUE" exists, whether a following "--x" may be a value,
// whether an empty value counts), OptionSyntax says which.
//
// Why our own and not CLI11 (Debian's libcli11-dev): CLI11 writes its own messages and exits
// with its own codes ("The following argument was not expected", code 109 and so on), while
// every message and exit code of our programs is relied on by their users, tests and scripts and
// stays as it is. It also has rules of its own that ours do not share: "-abc" read as three
// short flags, "--" ending the options, an option with an optional value taking the next word.
// Bending it to our rules would take more code than this reader, which is about a hundred lines.

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// How an option is written on the command line.
enum class OptionKind {
    Flag,          ///< "--name" alone; "--name=VALUE" is refused (ValueForFlag)
    Value,         ///< "--name VALUE", and "--name=VALUE" where the syntax has that form
    OptionalValue, ///< "--name" or "--name=VALUE"; the argument after it is never its value
};

/// What an option does with its value: checks and stores it, and returns "" or why it refuses
/// it (one line, in the program's words). A flag gets "", an OptionalValue written alone its
/// `implicitValue`. The value lives only for the call.
using OptionAction = std::function<std::string(std::string_view value)>;

/// One line of an option table.
struct OptionEntry {
    std::string_view name; ///< with its dashes, as typed: "--seed", "-h"
    OptionKind kind = OptionKind::Flag;
    OptionAction action;
    std::string_view implicitValue = {}; ///< OptionalValue: the value when none is written
};

/// The rules on which the programs' command lines differ.
struct OptionSyntax {
    bool equalsForm = true;     ///< an argument "--name=VALUE" gives the value after the first '='
    bool optionAsValue = false; ///< the argument after a Value option may start with "--"
    bool emptyIsMissing = true; ///< an empty value of a Value option counts as none
};

/// What stopped the walk.
enum class OptionProblem {
    None,
    Unknown,        ///< `argument` names no option (a positional one with nowhere to go too)
    MissingValue,   ///< `name` needs a value and has none (or, by the syntax, an empty one)
    OptionForValue, ///< `name` needs a value, but the option `next` stands in its place
    ValueForFlag,   ///< `name` is a flag but was written "name=VALUE"
    Refused,        ///< `name`'s action refused its value; `message` says why
};

/// The first problem of a command line, for the program to word.
struct OptionError {
    OptionProblem problem = OptionProblem::None;
    std::string argument; ///< the argument as typed ("--seed=x")
    std::string name;     ///< the option's name in it, without "=VALUE" ("--seed")
    std::string next;     ///< OptionForValue: the argument after the option
    std::string message;  ///< Refused: the action's words
    bool ok() const { return problem == OptionProblem::None; }
};

/// Walks `args` (the arguments after the program's name) through `table`, running each option's
/// action in order; positional arguments go to `positional`, or are Unknown without it. Returns
/// the first problem, or an OptionError that is ok().
OptionError ParseOptions(std::span<const std::string> args, std::span<const OptionEntry> table,
                         const OptionSyntax& syntax = {},
                         const std::function<void(const std::string&)>& positional = {});

/// A flag that sets `out` to true; `out` must outlive the table.
OptionEntry FlagOption(std::string_view name, bool& out);
/// A value stored as typed in `out`; `out` must outlive the table.
OptionEntry TextOption(std::string_view name, std::string& out);

/// The line of `table` named `name`, or null.
const OptionEntry* FindOption(std::span<const OptionEntry> table, std::string_view name);

} // namespace engine
