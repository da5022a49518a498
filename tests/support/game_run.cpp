#include "support/game_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {
namespace {

// Single quotes keep every character of an argument as it is, except a single quote itself.
std::string ShellQuoted(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

} // namespace

int GameRun::Count(const std::string& text) const {
    int n = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

GameRun RunGameHeadless(const std::filesystem::path& dir, const std::vector<std::string>& args,
                        const std::string& logName) {
    const std::filesystem::path logFile = dir / logName;
    std::filesystem::remove(logFile);
    std::string command =
        ShellQuoted(NB_GAME_EXE) + " --headless --log " + ShellQuoted(logFile.string());
    for (const std::string& a : args)
        command += " " + ShellQuoted(a);
    command += " >/dev/null 2>&1";
    GameRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    run.log = text.str();
    return run;
}

} // namespace testing_support
