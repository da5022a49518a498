// The game in a real window: under a virtual X server it plays a few seconds of level 1 with the
// built-in player's taps, saves its own frame, and the frame shows what a player would check:
// a picture (not a blank or single-colour frame), the level badge at the top centre, the sea in
// the three lanes, the enemy ship in the centre lane, and gun counts raised by the taps.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/image/image_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

Rgb At(const engine::ImageRgba8& img, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * img.width + x) * 4;
    return {img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]};
}

// Pixels in the rectangle for which `test` holds.
template <class F>
int Count(const engine::ImageRgba8& img, int x0, int y0, int x1, int y1, F test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += test(At(img, x, y)) ? 1 : 0;
    return n;
}

bool Sea(Rgb c) {
    return c.b > c.r + 40 && c.b > 90;
}
// The dark red of a distance ship's hull, lit or in shade (not the orange lane marker).
bool ShipRed(Rgb c) {
    return c.r > 70 && c.g < 80 && c.b < 80 && c.r > c.g + 30;
}

TEST(GameWindow, PlaysLevelOneAndItsFrameShowsTheBattle) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xvfb-run on this machine: the window cannot be tried (install xvfb)";
    testing_support::TempDir dir;
    const fs::path shot = dir / "frame.png", dump = dir / "dump.json", log = dir / "log.txt";
    // 540x960 window, fixed step: frame 420 is 7 s into level 1, the enemy ship well on its way.
    const std::string command =
        "xvfb-run -a -s '-screen 0 600x1000x24' " + std::string(NB_GAME_EXE) + " --data-dir '" +
        (dir / "data").string() + "' --dt 0.016666666666666666 --frames 420" +
        " --autoplay --mute --screen 540x960 --screenshot '" + shot.string() + "' --dump-state '" +
        dump.string() + "' --log '" + log.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (!fs::exists(log) || fs::file_size(log) == 0)
        GTEST_SKIP() << "the virtual X server did not start (xvfb-run exit " << status << ")";
    std::ifstream logIn(log);
    const std::string logText{std::istreambuf_iterator<char>(logIn), {}};
    ASSERT_NE(logText.find("window: wrote screenshot"), std::string::npos) << logText;

    engine::ImageRgba8 img;
    std::string error;
    ASSERT_TRUE(engine::LoadImageFile(shot.string(), &img, &error)) << error;
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);

    // A picture: many colours, not a cleared frame.
    const Rgb first = At(img, 0, 0);
    const int differ = Count(img, 0, 0, 540, 960, [&](Rgb c) {
        return std::abs(c.r - first.r) + std::abs(c.g - first.g) + std::abs(c.b - first.b) > 30;
    });
    EXPECT_GT(differ, 540 * 960 / 10);
    // The level badge at the top centre is dark, the sea beside it blue.
    EXPECT_GT(Count(img, 200, 35, 340, 80, [](Rgb c) { return c.r + c.g + c.b < 240; }), 2000);
    // Sea in each lane's upper half.
    for (int lane = 0; lane < 3; ++lane) {
        SCOPED_TRACE(lane);
        const int x0 = 40 + lane * 170;
        EXPECT_GT(Count(img, x0, 200, x0 + 120, 420, Sea), 120 * 220 / 2);
    }
    // The enemy ship is in the centre lane, between the horizon and the player's ship.
    const int centreRed = Count(img, 220, 200, 320, 520, ShipRed);
    EXPECT_GT(centreRed, 150);
    EXPECT_LT(Count(img, 0, 200, 140, 520, ShipRed), centreRed / 4);

    // The built-in player's taps reached the centre gun.
    std::ifstream in(dump);
    const nlohmann::json state = nlohmann::json::parse(in);
    const auto& gun = state.at("objects").at("PlayerShip/GunCenter").at("components");
    int units = -1;
    for (const auto& c : gun)
        if (c.at("type") == "PlayerGun") units = c.at("fields").at("unitNumber");
    EXPECT_GT(units, 0);
}

} // namespace
