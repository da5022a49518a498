/*
 * Runs the assets command, which checks asset files, writes a new data asset with its defaults, or
 * formats level files. RunAssetsCommand parses the arguments, registers the game's types, settles
 * on an assets folder and hands over to one of three subcommands, each of which builds its own
 * asset database on that folder. Results go to `out` and problems to `err`. The exit status is 0
 * for success, 1 for a problem with a file and 2 for wrong usage.
 */
#include "apps/support/assets_command.h"

#include "apps/support/visual_asset_check.h"

#include "engine/audio/sound_file.h"
#include "engine/io/asset_database.h"
#include "engine/io/atomic_file.h"
#include "engine/io/json_out.h"
#include "engine/io/option_parser.h"
#include "engine/io/type_registry.h"
#include "game/data/game_config.h"
#include "game/level/level_format.h"
#include "game/registration/game_registration.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <system_error>

namespace app {
namespace {

namespace fs = std::filesystem;

// Serves twice: the check loads it as the game's configuration, and the search for the shipped
// assets takes a folder for the right one only if it holds this file.
constexpr const char* kConfigReference = "_GameConfig.json";

// The first positional argument is the subcommand and the rest are its own arguments. A non-empty
// `error` means that the parse failed.
struct Options {
    std::string assetsDir;
    std::vector<std::string> positional;
    bool help = false;
    std::string error;
};

// The table's entries write straight into `o`. An empty `assetsDir` afterwards means that the
// caller has to look for the shipped folder.
Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    const engine::OptionEntry table[] = {
        engine::FlagOption("--help", o.help),
        engine::FlagOption("-h", o.help),
        engine::TextOption("--assets", o.assetsDir),
    };
    // The folder is the next argument whatever it looks like, and "--assets=" is the default.
    engine::OptionSyntax syntax;
    syntax.optionAsValue = true;
    syntax.emptyIsMissing = false;
    const engine::OptionError e = engine::ParseOptions(
        args, table, syntax, [&o](const std::string& a) { o.positional.push_back(a); });
    if (e.problem == engine::OptionProblem::MissingValue)
        o.error = "--assets needs a folder";
    else if (!e.ok())
        o.error = "unknown option " + e.argument;
    return o;
}

// Prints each distinct problem once (a broken level shows up again in the list that names it).
class Problems {
public:
    explicit Problems(std::ostream& err) : err_(err) {}
    void Add(const engine::ContentError& e) {
        // The whole text of the error is the key, so a problem met twice is counted once only if
        // both errors name the file in the same way.
        std::string line = e.ToString();
        if (seen_.insert(line).second) err_ << line << "\n";
    }
    std::size_t Count() const { return seen_.size(); }

private:
    std::ostream& err_;
    std::set<std::string> seen_;
};

// Fills in the name only where there is none, so an error that already names another file keeps
// that name.
engine::ContentError Named(engine::ContentError e, const std::string& displayName) {
    if (e.file.empty()) e.file = displayName;
    return e;
}

// The reference of `path` inside the assets folder, or empty when it lies outside.
std::string ReferenceInside(const fs::path& path, const fs::path& root) {
    std::error_code ec;
    // Resolves links and ".." as far as the path exists, so a file that is missing still gets a
    // reference. With the root /g/assets, /g/assets/levels/a.json gives levels/a.json, while
    // /g/b.json gives ../b.json and counts as outside.
    fs::path file = fs::weakly_canonical(fs::absolute(path, ec), ec);
    fs::path base = fs::weakly_canonical(root, ec);
    fs::path rel = file.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..") return {};
    return rel.generic_string();
}

// The references of the files under `root` whose names end in `extension`, hidden ones left out.
std::vector<std::string> FilesUnder(const fs::path& root, const std::string& extension) {
    std::vector<std::string> refs;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            // The files in a hidden folder may have plain names, so skipping the folder's own
            // entry would not keep them out.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        // The extension must match exactly, case included.
        if (it->is_regular_file(ec) && it->path().extension() == extension)
            refs.push_back(it->path().lexically_relative(root).generic_string());
    }
    // Sorted so that problems come out in the same order on each run, whatever order the file
    // system gives.
    std::sort(refs.begin(), refs.end());
    return refs;
}

// Every sound the game ships (each .wav and .ogg file under the assets folder) opens and
// decodes within the sound limits, as the window would read it; returns the number checked.
std::size_t CheckSounds(const engine::AssetRoot& root, Problems& problems) {
    std::vector<std::string> sounds = FilesUnder(root.Root(), ".wav");
    // The temporary list lives until the loop ends and nobody else uses it, so its strings can be
    // moved out.
    for (std::string& ref : FilesUnder(root.Root(), ".ogg"))
        sounds.push_back(std::move(ref));
    for (const std::string& ref : sounds)
        if (auto sound = engine::ReadSound(root, ref); !sound) problems.Add(sound.error());
    return sounds.size();
}

// With no files named it covers the whole folder, otherwise just the files given. It goes on after
// a problem, so one run shows them all, and the status is decided at the end from the number of
// distinct problems.
int Check(const Options& o, const fs::path& root, std::ostream& out, std::ostream& err) {
    engine::AssetDatabase db(root);
    Problems problems(err);
    const auto report = [&](const engine::ContentError& e) { problems.Add(e); };
    std::size_t checked = 0;
    // Skips the word "check" itself; RunAssetsCommand has already made sure that there is a first
    // argument.
    const std::vector<std::string> files(o.positional.begin() + 1, o.positional.end());
    if (files.empty()) {
        for (const std::string& ref : FilesUnder(db.root().Root(), ".json")) {
            ++checked;
            if (auto r = db.LoadAny(ref); !r)
                problems.Add(Named(r.error(), db.root().DisplayName(ref)));
        }
        const std::string configName = db.root().DisplayName(kConfigReference);
        // The walk above sees only files that exist, so it cannot notice a missing configuration;
        // asking for it by name does. If it loads, it must also pass CheckPlayable. It is not
        // added to `checked` again.
        auto config = db.LoadAsset<GameConfig>(kConfigReference);
        if (!config)
            problems.Add(Named(config.error(), configName));
        else if (auto playable = CheckPlayable(*config.value(), configName); !playable)
            problems.Add(playable.error());
        checked += CheckVisualAssets(db.root(), report);
        checked += CheckSounds(db.root(), problems);
    } else {
        for (const std::string& file : files) {
            ++checked;
            // The kind of file decides the reader: images, models and shaders first, then sounds,
            // and whatever is left is read as a document.
            if (IsVisualAsset(file)) {
                const std::string ref = ReferenceInside(file, db.root().Root());
                const fs::path path(file);
                // The file's own folder then stands in as the assets root. For /tmp/a.png the root
                // is /tmp and the reference a.png, and the error's file is set back to /tmp/a.png
                // so that the user sees the path they typed.
                if (ref.empty()) // outside the assets folder: named as given
                    CheckVisualAsset(engine::AssetRoot(path.parent_path()),
                                     path.filename().string(), [&](engine::ContentError e) {
                                         e.file = file;
                                         problems.Add(e);
                                     });
                else
                    CheckVisualAsset(db.root(), ref, report);
                continue;
            }
            if (const fs::path extension = fs::path(file).extension();
                extension == ".wav" || extension == ".ogg") {
                const std::string ref = ReferenceInside(file, db.root().Root());
                const fs::path path(file);
                // The same two cases as for images: a file outside is read with its own folder as
                // the root.
                auto sound = ref.empty() // outside the assets folder: named as given
                                 ? engine::ReadSound(engine::AssetRoot(path.parent_path()),
                                                     path.filename().string())
                                 : engine::ReadSound(db.root(), ref);
                if (!sound) {
                    engine::ContentError e = sound.error();
                    if (ref.empty()) e.file = file;
                    problems.Add(e);
                }
                continue;
            }
            // A document inside the folder is loaded by its reference; one outside has none, so
            // its text is read here and parsed by the same database.
            if (std::string ref = ReferenceInside(file, db.root().Root()); !ref.empty()) {
                if (auto r = db.LoadAny(ref); !r)
                    problems.Add(Named(r.error(), db.root().DisplayName(ref)));
                continue;
            }
            auto text = engine::ReadTextFile(file, file);
            if (!text) {
                problems.Add(text.error());
                continue;
            }
            if (auto r = db.ParseAny(text.value(), file); !r) problems.Add(Named(r.error(), file));
        }
    }
    if (problems.Count() > 0) {
        err << problems.Count() << " problem(s) in the assets at " << db.root().Root().string()
            << "\n";
        return 1;
    }
    out << "checked " << checked << " file(s) in " << db.root().Root().string()
        << ": no problems\n";
    return 0;
}

// Wrong arguments or an unknown type give 2; a file that exists or cannot be written gives 1.
int New(const Options& o, const fs::path& root, std::ostream& out, std::ostream& err) {
    if (o.positional.size() < 2 || o.positional.size() > 3) {
        err << "usage: assets new TYPE [DIR]\n";
        return 2;
    }
    const std::string& typeName = o.positional[1];
    const engine::DataAssetTypeInfo* info = engine::TypeRegistry::FindDataAsset(typeName);
    if (!info) {
        err << engine::TypeRegistry::UnknownDataAssetMessage(typeName) << "; known types:";
        for (std::string_view name : engine::TypeRegistry::DataAssetNames())
            err << " " << name;
        err << "\n";
        return 2;
    }
    fs::path dir = o.positional.size() == 3 ? fs::path(o.positional[2]) : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    // A type without a default name uses its type name, so a type T would give T.json.
    const std::string fileName =
        std::string(info->defaultName.empty() ? std::string_view(info->name) : info->defaultName) +
        ".json";
    const fs::path file = dir / fileName;
    // Tested before anything is written, so an asset that someone has edited is not replaced by
    // defaults.
    if (fs::exists(file, ec)) {
        err << file.string() << ": already exists; it is not overwritten (remove it or choose "
            << "another folder)\n";
        return 1;
    }
    // A fresh object holds the defaults, and the type's field table, passed as a span of one, says
    // which of them are written.
    std::unique_ptr<engine::DataAsset> asset = info->create();
    const engine::FieldTable* table = info->fields;
    engine::WriteContext data;
    data.includeState = false;
    engine::JsonOut doc = engine::JsonOut::Object();
    doc.Set("kind", engine::JsonOut::String("asset"));
    doc.Set("type", engine::JsonOut::String(info->name));
    doc.Set("fields", engine::WriteFields({&table, 1}, asset.get(), data));
    const std::string text = engine::ToJsonText(doc);
    if (auto written = engine::WriteFileAtomically(file, text); !written) {
        err << written.error().ToString() << "\n";
        return 1;
    }
    out << "wrote " << file.string() << " (" << info->name << " with its defaults)\n";
    // Parses the text just written as a trial. A failure here is only a note: the file stays and
    // the status is still 0, since defaults may need filling in before they are usable.
    engine::AssetDatabase db(root);
    if (auto loads = db.ParseAsset(text, file.string()); !loads)
        out << "note: it is not usable as it stands: " << loads.error().message << "\n";
    return 0;
}

// Each file is handled by itself: if the second of three cannot be read, the first and third are
// still formatted and the status is 1.
int Format(const Options& o, const fs::path& root, std::ostream& out, std::ostream& err) {
    if (o.positional.size() < 2) {
        err << "usage: assets format LEVEL.json...\n";
        return 2;
    }
    engine::AssetDatabase db(root);
    int status = 0;
    for (std::size_t i = 1; i < o.positional.size(); ++i) {
        const std::string& file = o.positional[i];
        auto text = engine::ReadTextFile(file, file);
        if (!text) {
            err << text.error().ToString() << "\n";
            status = 1;
            continue;
        }
        auto formatted = LevelFormatter::FormatDocument(text.value(), file, db);
        if (!formatted) {
            err << Named(formatted.error(), file).ToString() << " (the file is unchanged)\n";
            status = 1;
            continue;
        }
        // Equal text means that there is nothing to write, so the file is left untouched and
        // formatting twice does no harm.
        if (formatted.value() == text.value()) {
            out << file << ": already formatted\n";
            continue;
        }
        if (auto written = engine::WriteFileAtomically(file, formatted.value()); !written) {
            err << written.error().ToString() << "\n";
            status = 1;
            continue;
        }
        out << file << ": formatted\n";
    }
    return status;
}

} // namespace

std::string AssetsUsage(const std::string& program) {
    return "usage: " + program +
           " assets <check|new|format> [--assets DIR]\n"
           "  check [FILE...]       load every document, decode every image and check every\n"
           "                        shader under the assets folder (or only the FILEs),\n"
           "                        print each problem, exit 1 if there is one\n"
           "  new TYPE [DIR]        write a new GameConfig, LevelContainer or ShipData with its\n"
           "                        defaults as DIR/_GameConfig.json, _Levels.json or\n"
           "                        _ShipData.json (DIR: the current folder; never overwrites)\n"
           "  format FILE...        relabel the waves and ships of level files in place\n"
           "  --assets DIR          the assets folder (default: the shipped assets/)\n";
}

// Climbs from the executable's folder to the root, trying "assets" at each level: for /g/build/app
// it tries /g/build/assets, /g/assets and /assets. The result may not exist, so the caller has to
// test it.
fs::path FindShippedAssets(const std::string& program) {
    auto holdsConfig = [](const fs::path& dir) {
        // With an error code the test gives false for an unreadable path instead of throwing.
        std::error_code ec;
        return fs::is_regular_file(dir / kConfigReference, ec);
    };
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Where the link cannot be read, the name the program was started by is used, taken from the
    // working directory if relative.
    if (ec || exe.empty()) exe = fs::absolute(program, ec);
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (holdsConfig(dir / "assets")) return dir / "assets";
        // The parent of the root is the root itself, so without this the loop would never end.
        if (dir == dir.root_path()) break;
    }
    // The source tree this file was compiled from (apps/ is one level below the root).
    fs::path source = fs::path(__FILE__).parent_path().parent_path() / "assets";
    if (holdsConfig(source)) return source;
    return fs::path("assets");
}

int RunAssetsCommand(const std::vector<std::string>& args, const std::string& program,
                     std::ostream& out, std::ostream& err) {
    Options o = ParseOptions(args);
    // Comes before the help, so a wrong option gives status 2 even next to --help.
    if (!o.error.empty()) {
        err << o.error << "\n" << AssetsUsage(program);
        return 2;
    }
    if (o.help) {
        out << AssetsUsage(program);
        return 0;
    }
    if (o.positional.empty()) {
        err << AssetsUsage(program);
        return 2;
    }
    // Must come before the subcommands: "new" looks its type up in the registry.
    RegisterGameTypes();
    const fs::path root = o.assetsDir.empty() ? FindShippedAssets(program) : fs::path(o.assetsDir);
    std::error_code ec;
    const std::string& command = o.positional[0];
    // "new" is let through because it writes to a folder of its own and needs no assets folder to
    // exist.
    if (command != "new" && !fs::is_directory(root, ec)) {
        err << root.string() << ": no such assets folder (give one with --assets DIR)\n";
        return 2;
    }
    if (command == "check") return Check(o, root, out, err);
    if (command == "new") return New(o, root, out, err);
    if (command == "format") return Format(o, root, out, err);
    err << "unknown assets command \"" << command << "\"\n" << AssetsUsage(program);
    return 2;
}

} // namespace app
