/*
 * Builds a shell command from quoted arguments, runs it and waits, then gathers the exit code and
 * text into a GameRun. RunGameHeadless takes the text from the log the game writes and discards
 * what it prints, while RunGameCommand sends both output streams to files and joins them. The
 * other functions search or edit such text.
 */
#include "support/game_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace testing_support {
namespace {

// Single quotes keep every character of an argument as it is, except a single quote itself.
std::string ShellQuoted(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) {
        // Closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Execute(const std::vector<std::string>& args, const std::string& redirections) {
    std::string command = ShellQuoted(NB_GAME_EXE);
    for (const std::string& a : args) {
        command += ' ';
        command += ShellQuoted(a);
    }
    // The redirections go in unquoted so that the shell acts on them; callers quote the paths
    // inside.
    const int status = std::system((command + redirections).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::string StateHashOf(const GameRun& run) {
    std::smatch m;
    static const std::regex line("state hash ([0-9a-f]{16})");
    return std::regex_search(run.log, m, line) ? m[1].str() : std::string();
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    return ReadFile(file);
}

std::string WithHeader(const std::string& text, const std::string& key, const std::string& value) {
    // `key` is read as a regular expression and `$` in `value` as a format mark, so both should be
    // plain text.
    const std::regex line("# " + key + " [^\n]*");
    return std::regex_replace(text, line, "# " + key + " " + value,
                              std::regex_constants::format_first_only);
}

int GameRun::Count(const std::string& text) const {
    int n = 0;
    std::istringstream lines(log);
    // A line holding the text twice counts once.
    for (std::string line; std::getline(lines, line);)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

GameRun RunGameHeadless(const std::filesystem::path& dir, const std::vector<std::string>& args,
                        const std::string& logName) {
    const std::filesystem::path logFile = dir / logName;
    // Without this, a run that ends before logging would show the log of an earlier one.
    std::filesystem::remove(logFile);
    std::vector<std::string> all = {"--headless", "--log", logFile.string()};
    all.insert(all.end(), args.begin(), args.end());
    GameRun run;
    run.exitCode = Execute(all, " >/dev/null 2>&1");
    run.log = ReadFile(logFile);
    return run;
}

GameRun RunGameCommand(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    const std::filesystem::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    GameRun run;
    run.exitCode =
        Execute(args, " >" + ShellQuoted(out.string()) + " 2>" + ShellQuoted(err.string()));
    run.log = ReadFile(out) + ReadFile(err);
    return run;
}

} // namespace testing_support
