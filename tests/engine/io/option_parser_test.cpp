#include "engine/io/option_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/number_text.h"

using namespace engine;

namespace {

// A small command: a counted value, a text, a flag, an optional value, and what was left over.
struct Command {
    int count = 0;
    std::string name;
    bool verbose = false;
    std::string mode;
    std::vector<std::string> positional;

    std::vector<OptionEntry> Table() {
        return {
            {"--count", OptionKind::Value,
             [this](std::string_view v) {
                 if (ParseInteger(v, count, 1, 9) == ParseStatus::Ok) return std::string();
                 return "--count takes 1 to 9, not " + std::string(v);
             }},
            {"--name", OptionKind::Value,
             [this](std::string_view v) {
                 name = std::string(v);
                 return std::string();
             }},
            {"--verbose", OptionKind::Flag,
             [this](std::string_view) {
                 verbose = true;
                 return std::string();
             }},
            {"--mode", OptionKind::OptionalValue,
             [this](std::string_view v) {
                 mode = std::string(v);
                 return std::string();
             },
             "auto"},
        };
    }
    std::string State() const {
        std::string s =
            std::to_string(count) + "|" + name + "|" + (verbose ? "v" : "-") + "|" + mode + "|";
        for (const std::string& p : positional)
            s += p + ",";
        return s;
    }
};

struct Case {
    std::vector<std::string> args;
    OptionSyntax syntax;
    bool positional; // the command takes positional arguments
    OptionProblem problem;
    const char* name;   // of the problem (or "")
    const char* detail; // `next` for OptionForValue, `message` for Refused, else `argument`
    const char* state;  // what the actions stored, up to the problem
};

constexpr OptionSyntax kDefault{};
constexpr OptionSyntax kLoose{true, true, false};     // "--x" may be a value, "" is one
constexpr OptionSyntax kNoEquals{false, true, false}; // "--name VALUE" only

TEST(OptionParser, WalksTheTableAndStopsAtTheFirstProblem) {
    using P = OptionProblem;
    const Case cases[] = {
        // Both spellings of a value, a flag, an optional value alone and with "=".
        {{"--count", "3", "--name=a=b", "--verbose", "--mode"},
         kDefault,
         false,
         P::None,
         "",
         "",
         "3|a=b|v|auto|"},
        {{"--mode=fast", "--name", "-x"}, kDefault, false, P::None, "", "", "0|-x|-|fast|"},
        {{"--mode", "fast"}, kDefault, false, P::Unknown, "fast", "fast", "0||-|auto|"},
        {{"--mode="}, kDefault, false, P::None, "", "", "0||-||"},
        // Unknown options, named as typed; an unknown option takes no value with it.
        {{"--bogus=1", "--count", "2"},
         kDefault,
         false,
         P::Unknown,
         "--bogus",
         "--bogus=1",
         "0||-||"},
        {{"-c"}, kDefault, false, P::Unknown, "-c", "-c", "0||-||"},
        {{"stray"}, kDefault, false, P::Unknown, "stray", "stray", "0||-||"},
        {{"--count", "2", "stray", "-", "--verbose"},
         kDefault,
         true,
         P::None,
         "",
         "",
         "2||v||stray,-,"},
        {{"-"}, kDefault, false, P::Unknown, "-", "-", "0||-||"},
        // Missing values: at the end, empty, or an option in the value's place.
        {{"--verbose", "--name"}, kDefault, false, P::MissingValue, "--name", "--name", "0||v||"},
        {{"--name="}, kDefault, false, P::MissingValue, "--name", "--name=", "0||-||"},
        {{"--name", ""}, kDefault, false, P::MissingValue, "--name", "--name", "0||-||"},
        {{"--name", "--verbose"},
         kDefault,
         false,
         P::OptionForValue,
         "--name",
         "--verbose",
         "0||-||"},
        {{"--name=--verbose"}, kDefault, false, P::None, "", "", "0|--verbose|-||"},
        {{"--name", "--verbose"}, kLoose, false, P::None, "", "", "0|--verbose|-||"},
        {{"--name", ""}, kLoose, false, P::None, "", "", "0||-||"},
        // A flag takes no value.
        {{"--verbose=yes"},
         kDefault,
         false,
         P::ValueForFlag,
         "--verbose",
         "--verbose=yes",
         "0||-||"},
        // Without the "=" form, "--name=x" is a name of its own.
        {{"--count=2"}, kNoEquals, false, P::Unknown, "--count=2", "--count=2", "0||-||"},
        {{"--count", "2"}, kNoEquals, false, P::None, "", "", "2||-||"},
        // A bad number is refused in the action's words, after what came before it.
        {{"--verbose", "--count", "x7"},
         kDefault,
         false,
         P::Refused,
         "--count",
         "--count takes 1 to 9, not x7",
         "0||v||"},
        {{"--count=10"},
         kDefault,
         false,
         P::Refused,
         "--count",
         "--count takes 1 to 9, not 10",
         "0||-||"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += "[" + a + "]";
        SCOPED_TRACE(line);
        Command command;
        const std::vector<OptionEntry> table = command.Table();
        const OptionError e =
            c.positional
                ? ParseOptions(c.args, table, c.syntax,
                               [&](const std::string& a) { command.positional.push_back(a); })
                : ParseOptions(c.args, table, c.syntax);
        EXPECT_EQ(e.problem, c.problem);
        EXPECT_EQ(e.ok(), c.problem == P::None);
        EXPECT_EQ(e.name, c.name);
        switch (c.problem) {
        case P::None:
            break;
        case P::OptionForValue:
            EXPECT_EQ(e.next, c.detail);
            break;
        case P::Refused:
            EXPECT_EQ(e.message, c.detail);
            break;
        default:
            EXPECT_EQ(e.argument, c.detail);
        }
        EXPECT_EQ(command.State(), c.state);
    }
}

TEST(OptionParser, FindsAnOptionByItsWholeName) {
    Command command;
    const std::vector<OptionEntry> table = command.Table();
    ASSERT_NE(FindOption(table, "--count"), nullptr);
    EXPECT_EQ(FindOption(table, "--count")->kind, OptionKind::Value);
    EXPECT_EQ(FindOption(table, "--coun"), nullptr);
    EXPECT_EQ(FindOption(table, "count"), nullptr);
}

} // namespace
