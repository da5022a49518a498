// `navalbattle assets check` opens every image, model and shader the game ships: a copied assets
// folder with one hostile file in place of a shipped one (or beside them) fails the check with one
// line naming the file and what is wrong, a limit by its value.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/game_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunGameCommand;
using testing_support::TempDir;

// The first 54 bytes are the two BMP headers, 14 and 40 bytes long, and the last 16 stay zero. The
// size and pixel offset fields agree with the real 70 bytes, so the dimensions are the false
// claim.
std::string HugeBmpHeader() {
    // 70 bytes claiming 60000 x 60000 pixels of 32 bits.
    std::string b(70, '\0');
    // Stores the low `bytes` bytes of `v`, lowest first, as BMP fields are laid out: 60000 is
    // 0xEA60, so put(18, 60000, 4) writes 60 EA 00 00. The caller must keep at + bytes within the
    // 70 bytes.
    const auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, 70, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    // At 4 bytes a pixel these two sides would need 14,400,000,000 bytes, more than a 32-bit size
    // can hold.
    put(18, 60000, 4);
    put(22, 60000, 4);
    put(26, 1, 2);
    put(28, 32, 2);
    return b;
}

TEST(VisualAssetCheck, RefusesHostileImagesAndShadersNamingFileAndLimit) {
    const struct {
        const char* name;
        const char* file; // under the assets folder
        // Contents with zero bytes inside are built with an explicit length; without it the string
        // would end at the first zero.
        std::string bytes;
        // Text to find somewhere in the log, not a whole line. Sizes appear in bytes, so 5 << 20
        // reads 5242880.
        const char* expected;
    } cases[] = {
        {"a BMP claiming 60000x60000", "sprites/ui/checkpoint_full.bmp", HugeBmpHeader(),
         "sprites/ui/checkpoint_full.bmp: the image claims 60000x60000 pixels, over the limit of "
         "4096 pixels a side"},
        {"another format named .bmp", "sprites/ui/checkpoint_empty.bmp",
         std::string("fLaC\0\0\0\x22", 8) + std::string(200, 'x'),
         "sprites/ui/checkpoint_empty.bmp: not a BMP image"},
        {"a PNG cut short", "sprites/cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16),
         "sprites/cut.png: a damaged PNG image"},
        {"a 5 MB shader", "shaders/sea.glsl", std::string(5 << 20, ' '),
         "shaders/sea.glsl: is 5242880 bytes, more than the 65536 bytes allowed"},
        {"a shader that never ends", "shaders/sea.glsl",
         "precision highp float;\nout vec4 o;\nvoid main() {\n  while (true) { o = vec4(1.0); "
         "}\n}\n",
         "shaders/sea.glsl: line 4: a while loop is not allowed"},
        {"a model with a mode of the wrong type", "models/buoy.glb",
         R"({"asset": {"version": "2.0"}, "nodes": [{"mesh": 0}], "meshes": [{"primitives": )"
         R"([{"attributes": {"POSITION": 0}, "mode": "4"}]}]})",
         "must be a number (4 for a triangle list)"},
        {"a 17 MB model", "models/rocks.glb", std::string(17 << 20, ' '),
         "is 17825792 bytes, more than the 16777216 bytes allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one case's bad file from being counted in the next.
        TempDir dir;
        const fs::path assets = dir / "assets";
        fs::copy(NB_ASSETS_DIR, assets, fs::copy_options::recursive);
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the command reads them.
        std::ofstream(assets / c.file, std::ios::binary | std::ios::trunc) << c.bytes;
        const testing_support::GameRun r =
            RunGameCommand(dir.path(), {"assets", "check", "--assets", assets.string()});
        EXPECT_EQ(r.exitCode, 1) << r.log;
        EXPECT_NE(r.log.find(c.expected), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("1 problem(s)"), std::string::npos) << r.log;
    }
}

} // namespace
