// Fuzzes the preference store's loading of its file on arbitrary bytes. Besides the sanitizers,
// these oracles abort on a wrong answer:
//  - a file that loads without a word is left exactly as it was;
//  - a file that is not loaded cleanly is kept, byte for byte, as "<file>.corrupt-1";
//  - whatever the store then holds on disk reloads without a word (salvaging is complete);
//  - a value stored after the load survives a restart.

#include "engine/io/log.h"
#include "engine/io/preference_store.h"
#include "oracle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using nb_fuzz::Fail;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path Folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "nb_fuzz_prefs_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) Fail("cannot make a temporary folder");
        return fs::path(pattern);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path dir = Folder();
    for (const auto& e : fs::directory_iterator(dir))
        fs::remove(e.path());
    const fs::path file = dir / engine::PreferenceStore::kFileName;
    const std::string original(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << original;

    engine::LogCapture log;
    {
        engine::PreferenceStore store(file);
        const fs::path aside = file.string() + ".corrupt-1";
        if (log.Lines().empty()) {
            if (ReadText(file) != original) Fail("a clean load changed the file");
        } else {
            if (!fs::exists(aside)) Fail("a bad file was not kept aside", log.Lines()[0]);
            if (ReadText(aside) != original) Fail("the copy aside differs from the original");
            if (fs::exists(file)) {
                log.Clear();
                engine::PreferenceStore again(file);
                if (!log.Lines().empty())
                    Fail("the salvaged store does not reload cleanly", log.Lines()[0]);
            }
        }
        if (!store.SetInt("fuzz-written", 17)) Fail("a store in a writable folder cannot save");
    }
    log.Clear();
    engine::PreferenceStore restarted(file);
    if (restarted.GetInt("fuzz-written") != 17) Fail("a stored value did not survive a restart");
    if (!log.Lines().empty()) Fail("a saved store does not reload cleanly", log.Lines()[0]);
    return 0;
}
