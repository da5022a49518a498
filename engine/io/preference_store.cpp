/*
 * Holds integers and texts in a map and mirrors that map to one JSON file. Constructing a store
 * with a path loads the file; lookups are then answered from memory, while a change is made in the
 * map first and followed by a rewrite of the whole file. Loading takes either every entry or none:
 * a file that breaks the format is renamed out of the way and the map stays empty. An empty path
 * marks a store without a file, for which saving succeeds at once.
 */
#include "engine/io/preference_store.h"

#include "engine/core/assert.h"
#include "engine/io/log.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

using Json = nlohmann::json;
// Save writes this number and Load refuses any other, so raising it sends existing files aside
// unless Load also learns to read them.
constexpr int kFormatVersion = 1;

std::string ErrnoText(int err) {
    return std::strerror(err);
}

// A key or text shown in a log line; bytes that are not UTF-8 become U+FFFD.
std::string Quoted(const std::string& text) {
    // Dumping as JSON also escapes quotes and line breaks, so an odd key cannot split a log line.
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Asks the serializer itself: with its default strict handling, dump() throws on bad UTF-8, so a
// string that passes here will not make Save's dump fail for that reason.
bool IsValidUtf8(const std::string& text) {
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

// nlohmann messages start with "[json.exception.parse_error.101] "; the rest is what matters.
std::string ParseProblem(const Json::exception& e) {
    std::string what = e.what();
    auto close = what.find("] ");
    if (what.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
        what.erase(0, close + 2);
    return what;
}

// Reads the whole file; nullopt with `err` set if it cannot be read (ENOENT when missing).
std::optional<std::string> ReadFile(const std::filesystem::path& file, int& err) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return std::nullopt;
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before close(), which may overwrite errno.
            err = errno;
            ::close(fd);
            return std::nullopt;
        }
        // Zero means end of file. An empty file therefore gives an empty text, not nullopt, and
        // Load treats it as bad JSON.
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// write() may take fewer bytes than asked, so the loop continues with the rest: if 4096 of 10000
// bytes go out, 5904 are left. On failure errno is still that of write(), which the caller
// reports.
bool WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A bare name such as "preferences.json" has an empty parent path, which cannot be opened as a
// folder; "." can.
std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
    auto dir = file.parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

} // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    NB_ASSERT(!file_.empty(), "a preference store file needs a path; use InMemory() for none");
    Load();
}

// The default constructor leaves file_ empty, and Save takes that as its sign to skip the disk.
PreferenceStore PreferenceStore::InMemory() {
    return PreferenceStore();
}

int32_t PreferenceStore::GetInt(const std::string& key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // get_if yields null for the other kind, so nothing is converted: a stored text "3" gives the
    // default, not 3.
    const auto* value = std::get_if<int32_t>(&it->second);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key,
                                       const std::string& defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto* value = std::get_if<std::string>(&it->second);
    return value ? *value : defaultValue;
}

bool PreferenceStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

bool PreferenceStore::SetInt(const std::string& key, int32_t value) {
    return Set(key, value);
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
    // Set checks only the key. A bad text let into the map would make every later save fail, those
    // of other keys included.
    if (!IsValidUtf8(value)) {
        Log::Error("PreferenceStore: text for key " + Quoted(key) +
                   " is not valid UTF-8; it was not stored");
        return false;
    }
    return Set(key, value);
}

bool PreferenceStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) == 0) return true;
    return Save();
}

bool PreferenceStore::Set(const std::string& key, Value value) {
    if (!IsValidUtf8(key)) {
        Log::Error("PreferenceStore: key " + Quoted(key) +
                   " is not valid UTF-8; its value was not stored");
        return false;
    }
    // Replaces an earlier value of either kind. The map changes before the write and is not rolled
    // back, so a false result still leaves the new value readable.
    values_[key] = std::move(value);
    return Save();
}

void PreferenceStore::Load() {
    values_.clear();
    int err = 0;
    auto text = ReadFile(file_, err);
    if (!text) {
        // A missing file is the normal first start and is not logged.
        if (err != ENOENT)
            Log::Error("PreferenceStore: cannot read " + file_.string() + " (" + ErrnoText(err) +
                       "); using defaults");
        // Needed here too: a process killed during its first save leaves a temporary file but no
        // real one.
        RemoveStaleTemporaries();
        return;
    }
    RemoveStaleTemporaries();

    Json doc;
    try {
        doc = Json::parse(*text);
    } catch (const Json::parse_error& e) {
        MoveAside("bad JSON: " + ParseProblem(e));
        return;
    }

    if (!doc.is_object()) return MoveAside("the top level is not an object");
    auto version = doc.find("version");
    // The end check must come first, as the iterator may not be dereferenced otherwise. A version
    // of 1.0 is a floating-point number in JSON terms and is refused.
    if (version == doc.end() || !version->is_number_integer())
        return MoveAside("\"version\" is missing or not an integer");
    if (*version != kFormatVersion)
        return MoveAside("\"version\" is " + version->dump() + ", this build reads " +
                         std::to_string(kFormatVersion));
    auto values = doc.find("values");
    if (values == doc.end() || !values->is_object())
        return MoveAside("\"values\" is missing or not an object");

    // Entries are collected apart from values_, so a bad one late in the file cannot leave the
    // store half loaded.
    std::map<std::string, Value> loaded;
    for (const auto& [key, entry] : values->items()) {
        const std::string where = "\"values\"." + Quoted(key);
        // Requiring a single member rules out an entry with both "int" and "text", so the order of
        // the tests below never decides between them.
        if (!entry.is_object() || entry.size() != 1)
            return MoveAside(where + " must be an object with one member, \"int\" or \"text\"");
        if (auto i = entry.find("int"); i != entry.end()) {
            if (!i->is_number_integer()) return MoveAside(where + ".\"int\" is not an integer");
            // Both signed and unsigned JSON integers are compared against the int32 range.
            const bool isUnsigned = i->is_number_unsigned();
            // An unsigned number above the int64 range wraps here: 18446744073709551615 becomes -1
            // and would pass the signed test. That is why unsigned values are compared in their
            // own type; 2147483648 is refused, -2147483648 accepted.
            const auto asSigned = i->get<int64_t>();
            if (isUnsigned ? i->get<uint64_t>() > uint64_t(INT32_MAX)
                           : (asSigned < INT32_MIN || asSigned > INT32_MAX))
                return MoveAside(where + ".\"int\" " + i->dump() +
                                 " is outside the 32-bit integer range");
            loaded.emplace(key, static_cast<int32_t>(asSigned));
        } else if (auto t = entry.find("text"); t != entry.end()) {
            if (!t->is_string()) return MoveAside(where + ".\"text\" is not a string");
            loaded.emplace(key, t->get<std::string>());
        } else {
            return MoveAside(where + " has neither \"int\" nor \"text\"");
        }
    }
    values_ = std::move(loaded);
}

void PreferenceStore::MoveAside(const std::string& problem) {
    values_.clear();
    std::error_code ec;
    // Looks for the first free number, because rename() would silently replace an earlier copy:
    // with ".corrupt-1" and ".corrupt-2" present, the file becomes ".corrupt-3". Only one rename
    // is tried, whatever its outcome.
    for (int n = 1;; ++n) {
        std::filesystem::path aside = file_;
        aside += ".corrupt-" + std::to_string(n);
        // Skip names that exist; a name that cannot even be checked is tried (and reported).
        const auto type = std::filesystem::symlink_status(aside, ec).type();
        if (!ec && type != std::filesystem::file_type::not_found) continue;
        if (::rename(file_.c_str(), aside.c_str()) == 0) {
            Log::Error("PreferenceStore: " + file_.string() + " is corrupt (" + problem +
                       "); moved it to " + aside.string() + " and using defaults");
        } else {
            Log::Error("PreferenceStore: " + file_.string() + " is corrupt (" + problem +
                       ") and could not be moved to " + aside.string() + " (" + ErrnoText(errno) +
                       "); using defaults, the next save replaces it");
        }
        return;
    }
}

void PreferenceStore::RemoveStaleTemporaries() const {
    const std::string prefix = file_.filename().string() + ".tmp-";
    // Errors end the scan quietly; a folder that does not exist yet simply has nothing to remove.
    std::error_code ec;
    std::filesystem::directory_iterator it(DirectoryOf(file_), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // Nine digits at most keep the number within pid_t (999999999 is below 2147483647), and
        // digits alone keep stol from throwing.
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // Signal 0 sends nothing and only tests whether the process exists. EPERM means it runs
        // under another user, so only ESRCH allows the removal.
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // Only a writer that no longer runs can have left its temporary file behind for good.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
    }
}

bool PreferenceStore::Save() {
    if (file_.empty()) return true;

    auto fail = [this](const std::string& what) {
        Log::Error("PreferenceStore: could not save " + file_.string() + ": " + what +
                   "; the change is kept in memory only");
        return false;
    };

    // Made an object explicitly, so an empty store is written as {} and not as null, which Load
    // would refuse.
    Json values = Json::object();
    for (const auto& [key, value] : values_) {
        // A braced list of pairs that start with a string becomes a JSON object, so 3 is stored as
        // {"int": 3}.
        if (const auto* i = std::get_if<int32_t>(&value))
            values[key] = {{"int", *i}};
        else
            values[key] = {{"text", std::get<std::string>(value)}};
    }
    std::string text;
    try {
        // The text is complete before the disk is touched, so a failure here leaves the old file
        // as it was.
        text = Json{{"version", kFormatVersion}, {"values", std::move(values)}}.dump(2) + "\n";
    } catch (const Json::exception& e) {
        return fail(ParseProblem(e));
    }

    const auto dir = DirectoryOf(file_);
    std::error_code ec;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot create directory " + dir.string() + " (" + ec.message() + ")");

    // Beside the real file because rename() is atomic only within one filesystem. The pid keeps
    // two processes from sharing a temporary file and tells RemoveStaleTemporaries whose it was.
    std::filesystem::path temp = file_;
    temp += ".tmp-" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + temp.string() + " (" + ErrnoText(errno) + ")");

    // Cleans up after a failed step. errno is copied first, since close() and unlink() may change
    // it.
    auto abandon = [&](const std::string& step) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return fail(step + " " + temp.string() + " failed (" + ErrnoText(err) + ")");
    };
    if (!WriteAll(fd, text)) return abandon("writing");
    // The contents must reach the disk before the rename; otherwise a power loss could leave an
    // empty or partial file under the real name.
    if (::fsync(fd) != 0) return abandon("flushing");
    const int closed = ::close(fd);
    // Cleared even when close() failed, so that abandon does not close the same descriptor again.
    fd = -1;
    if (closed != 0) return abandon("closing");
    if (::rename(temp.c_str(), file_.c_str()) != 0) return abandon("renaming over the file");

    // The rename only survives a power loss once the directory entry itself is on disk.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now the new file is in place, so a failure from here on returns false although readers
    // already see the new values.
    if (dirFd < 0) return fail("cannot open directory " + dir.string() + " to flush it");
    const bool flushed = ::fsync(dirFd) == 0 || errno == EINVAL; // EINVAL: not supported here
    const int err = errno;
    ::close(dirFd);
    if (!flushed) return fail("flushing directory " + dir.string() + " (" + ErrnoText(err) + ")");
    return true;
}

// Only works out a path; Save creates the folder when it first writes.
std::filesystem::path PreferenceStore::DataDirectory(const std::filesystem::path& override) {
    if (!override.empty()) return override;
    auto env = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? value : "";
    };
    // Unlike XDG_DATA_HOME, this may be relative. A variable set to nothing counts as unset.
    if (auto dir = env("NAVALBATTLE_DATA_DIR"); !dir.empty()) return dir;
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    if (std::filesystem::path xdg = env("XDG_DATA_HOME"); xdg.is_absolute())
        return xdg / "navalbattle";
    std::filesystem::path home = env("HOME");
    if (home.empty()) {
        // The password database is asked only when HOME gives nothing, and it may have no entry
        // for the user.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) return "navalbattle"; // no home at all: beside the working directory
    return home / ".local" / "share" / "navalbattle";
}

} // namespace engine
