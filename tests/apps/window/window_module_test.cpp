// The window front end as a module beside the executable: a headless run maps none of the
// window's libraries, a window run loads the module with every symbol bound (it finds all it
// needs in the executable), and a missing or broken module is one clear line and a headless run.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "apps/support/window_loader.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Lines(const std::string& text, const std::string& part) {
    int n = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos) ++n;
    return n;
}

struct GameRun {
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

// Runs `exe` with `args` (already quoted for the shell) after the environment settings `env`.
GameRun RunGame(const testing_support::TempDir& dir, const std::string& env, const fs::path& exe,
                const std::string& args) {
    const fs::path out = dir / "output.txt";
    const std::string command = env + " '" + exe.string() + "' --data-dir '" +
                                (dir / "data").string() + "' --assets '" NB_ASSETS_DIR "' " + args +
                                " >'" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out)};
}

// The game executable in a folder of its own (a hard link, else a copy), so the test decides
// what lies beside it.
fs::path LoneExecutable(const testing_support::TempDir& dir) {
    const fs::path exe = dir / "navalbattle";
    std::error_code ec;
    fs::create_hard_link(NB_GAME_EXE, exe, ec);
    if (ec) fs::copy_file(NB_GAME_EXE, exe, ec);
    return ec ? fs::path() : exe;
}

TEST(WindowModule, HeadlessRunMapsNoWindowLibrary) {
    testing_support::TempDir dir;
    // The dynamic loader names every library it maps.
    const GameRun run = RunGame(dir, "LD_DEBUG=libs", NB_GAME_EXE, "--headless --frames 1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_GT(Lines(run.output, "calling init:"), 0) << run.output;
    for (const char* library : {"libSDL2", "libGLES", "libEGL", "libX11", "libwayland", "libpulse",
                                "libasound", "libfreetype", "libharfbuzz"}) {
        SCOPED_TRACE(library);
        EXPECT_EQ(Lines(run.output, library), 0);
    }
}

TEST(WindowModule, WindowRunBindsTheModuleToTheExecutable) {
    testing_support::TempDir dir;
    // A display that does not exist: the module is loaded with all its symbols bound at once;
    // then the window either opens on the window library's off-screen fallback or fails to open
    // and the run goes on headless. Either way the module itself was fine.
    // A window that opens loads the graphics driver, whose own allocations a sanitizer build
    // reports as leaks at exit (README, "Bad input, fuzzing and the sanitizers"): this run is
    // about the module, so leak checking is off for it alone.
    const GameRun run = RunGame(dir,
                                "DISPLAY=:nb-no-such-display WAYLAND_DISPLAY= SDL_VIDEODRIVER= "
                                "LSAN_OPTIONS=detect_leaks=0",
                                NB_GAME_EXE, "--frames 2 --mute");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Lines(run.output, "window module"), 0) << run.output;
    EXPECT_EQ(Lines(run.output, "window: OpenGL ES") + Lines(run.output, "No window ("), 1)
        << run.output;
}

TEST(WindowModule, MissingOrBrokenModuleIsOneLineAndAHeadlessRun) {
    struct Case {
        const char* name;
        const char* moduleText; // null: no module file
        const char* says;
    };
    const Case cases[] = {
        {"missing", nullptr, "the window module "},
        {"not a shared object", "not a library\n", "cannot load the window module: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        const fs::path exe = LoneExecutable(dir);
        if (exe.empty()) GTEST_SKIP() << "cannot place the executable in " << dir.path();
        if (c.moduleText)
            std::ofstream(dir / fs::path(NB_WINDOW_MODULE_FILE).filename()) << c.moduleText;
        const GameRun run = RunGame(dir, "DISPLAY=:nb-no-such-display", exe, "--frames 2 --mute");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(Lines(run.output, "No window (" + std::string(c.says)), 1) << run.output;
        EXPECT_EQ(Lines(run.output, "running headless in real time"), 1) << run.output;
    }
}

TEST(WindowModule, LoaderRefusesWhatIsNoModule) {
    testing_support::TempDir dir;
    std::ofstream(dir / "text.so") << "text";
    fs::create_directory(dir / "folder.so");
    struct Case {
        fs::path path;
        const char* says;
    };
    const Case cases[] = {
        {dir / "absent.so", "is missing"},
        {dir / "folder.so", "is missing"},
        {dir / "text.so", "cannot load the window module: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        EXPECT_EQ(app::LoadWindowModule(c.path, &error), nullptr);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

} // namespace
