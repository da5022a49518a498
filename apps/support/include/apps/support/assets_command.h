#pragma once
// `navalbattle assets check|new|format`: the asset tool of the game executable.
//
//   assets check [FILE...]    loads every document under the assets folder (or only FILEs),
//                             prints each problem and exits 1 if there is one
//   assets new TYPE [DIR]     writes a new data asset of TYPE (GameConfig, LevelContainer,
//                             ShipData) with its defaults as DIR/<default name>.json
//                             ("_GameConfig",
//                             "_Levels", "_ShipData"); DIR defaults to the current folder, and an
//                             existing file is never overwritten
//   assets format FILE...     rewrites level files in place (atomically) with their wave and ship
//                             labels ("Sub Level: 1", "Ship: 3") following their positions
//   --assets DIR              the assets folder references are resolved in (default: see
//                             FindShippedAssets)
// Exit codes: 0 done, 1 a problem with the data (printed, one per line, to the error stream),
// 2 a usage error.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

/// Runs the asset tool with the arguments after "assets"; `program` is argv[0] (used to find the
/// shipped assets). Returns the exit code.
int RunAssetsCommand(const std::vector<std::string>& args, const std::string& program,
                     std::ostream& out, std::ostream& err);

/// The shipped assets folder: the first "assets" folder holding "_GameConfig.json" found in the
/// executable's folder or one of its parents (a build tree sits inside the source tree), then the
/// source tree the executable was built from, then "./assets".
std::filesystem::path FindShippedAssets(const std::string& program);

/// The usage text of the asset tool.
std::string AssetsUsage(const std::string& program);

} // namespace app
