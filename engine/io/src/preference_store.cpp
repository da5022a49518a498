#include "engine/io/preference_store.h"

#include "engine/core/assert.h"
#include "engine/io/atomic_file.h"
#include "engine/io/file_read.h"
#include "engine/io/json_document.h"
#include "engine/io/json_out.h"
#include "engine/io/log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace engine {
namespace {

constexpr int kFormatVersion = 1;

std::string ErrnoText(int err) {
    return std::strerror(err);
}

// A key or text shown in a log line, as the file writes it; bytes that are not UTF-8 become
// U+FFFD.
std::string QuotedForLog(const std::string& text) {
    return ToStandardJson(JsonOut::String(text));
}

// The file is read as any JSON library would (a repeated key keeps its last value, integers
// have 64 bits), so that what another tool wrote reads as it meant. A number no double can hold
// (1e400, a 400-digit integer) reads as null: it only makes the entry that holds it invalid, so
// the other entries can still be read.
constexpr JsonParseOptions kFileRules{.lenient = true, .hugeNumbersAsNull = true};

// An integer as the file holds it, for messages.
std::string IntegerText(const JsonValue& value) {
    return value.IsUnsignedInt() ? std::to_string(value.AsUint64())
                                 : std::to_string(value.AsInt64());
}

// What makes `root` no store file of this version, or nothing.
std::optional<std::string> ShapeProblem(const JsonValue& root) {
    if (!root.IsObject()) return "the top level is not an object";
    const JsonValue* version = root.Find("version");
    if (!version || !version->IsInt()) return "\"version\" is missing or not an integer";
    if (!version->FitsInt32() || version->AsInt() != kFormatVersion)
        return "\"version\" is " + IntegerText(*version) + ", this build reads " +
               std::to_string(kFormatVersion);
    const JsonValue* values = root.Find("values");
    if (!values || !values->IsObject()) return "\"values\" is missing or not an object";
    return std::nullopt;
}

using StoredValue = std::variant<int32_t, std::string>;

// Reads one entry of "values" into `out`; otherwise says what is wrong with it (a problem of
// one of its members starts with '.').
std::optional<std::string> ReadEntry(const JsonValue& entry, StoredValue& out) {
    if (!entry.IsObject() || entry.Size() != 1)
        return "must be an object with one member, \"int\" or \"text\"";
    if (const JsonValue* i = entry.Find("int")) {
        // Null stands where a number no double can hold stood (see kFileRules), or a null.
        if (i->IsNull()) return ".\"int\" is not an integer (null, or a number beyond any range)";
        if (!i->IsInt()) return ".\"int\" is not an integer";
        if (!i->FitsInt32())
            return ".\"int\" " + IntegerText(*i) + " is outside the 32-bit integer range";
        out = i->AsInt();
        return std::nullopt;
    }
    if (const JsonValue* t = entry.Find("text")) {
        if (!t->IsString()) return ".\"text\" is not a string";
        if (t->AsString().size() > PreferenceStore::kMaxTextBytes)
            return ".\"text\" is " + std::to_string(t->AsString().size()) +
                   " bytes, more than the " + std::to_string(PreferenceStore::kMaxTextBytes) +
                   " allowed";
        out = t->AsString();
        return std::nullopt;
    }
    return "has neither \"int\" nor \"text\"";
}

// The entries of "values" that read well, and one problem for each other one, in key order.
struct Entries {
    std::map<std::string, StoredValue> kept;
    std::vector<std::string> dropped;
};

Entries ReadEntries(const JsonValue& values) {
    std::vector<const JsonMember*> members;
    for (const JsonMember& m : values.Members())
        members.push_back(&m);
    std::sort(members.begin(), members.end(),
              [](const JsonMember* a, const JsonMember* b) { return a->key < b->key; });
    Entries entries;
    for (const JsonMember* m : members) {
        StoredValue value;
        if (auto problem = ReadEntry(m->value, value)) {
            entries.dropped.push_back("\"values\"." + QuotedForLog(m->key) +
                                      (problem->front() == '.' ? "" : " ") + *problem);
        } else {
            entries.kept.emplace(m->key, std::move(value));
        }
    }
    return entries;
}

std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
    auto dir = file.parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

} // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    NB_ASSERT(!file_.empty(), "a preference store file needs a path; use InMemory() for none");
    Lock();
    Load();
}

PreferenceStore::~PreferenceStore() {
    Unlock();
}

PreferenceStore::PreferenceStore(PreferenceStore&& other) noexcept
    : file_(std::move(other.file_)), values_(std::move(other.values_)), readOnly_(other.readOnly_),
      unsaved_(other.unsaved_), lockFd_(std::exchange(other.lockFd_, -1)), lockId_(other.lockId_),
      lockedByAnother_(other.lockedByAnother_), asideError_(std::move(other.asideError_)) {}

PreferenceStore& PreferenceStore::operator=(PreferenceStore&& other) noexcept {
    if (this != &other) {
        Unlock();
        file_ = std::move(other.file_);
        values_ = std::move(other.values_);
        readOnly_ = other.readOnly_;
        unsaved_ = other.unsaved_;
        lockFd_ = std::exchange(other.lockFd_, -1);
        lockId_ = other.lockId_;
        lockedByAnother_ = other.lockedByAnother_;
        asideError_ = std::move(other.asideError_);
    }
    return *this;
}

namespace {

// The lock files this process holds, by device and inode, with the number of stores using
// each. A flock belongs to one open file description, so a second store of this process on the
// same file would find the first one's lock taken; it shares it instead: the lock keeps other
// processes out, not this one.
struct HeldLock {
    int fd = -1;
    int users = 0;
    pid_t process = 0; // a child made by fork() inherits the table, not the right to share it
};
std::mutex& HeldLocksMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<std::pair<dev_t, ino_t>, HeldLock>& HeldLocks() {
    static std::map<std::pair<dev_t, ino_t>, HeldLock> locks;
    return locks;
}

} // namespace

void PreferenceStore::Lock() {
    const auto dir = DirectoryOf(file_);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec); // the first save needs it anyway
    std::filesystem::path lock = file_;
    lock += kLockSuffix;
    // O_NOFOLLOW: a link planted in the lock's place is not followed to create a file elsewhere.
    const int fd =
        ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return; // no lock to be had; saving says what is wrong with the folder
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return;
    }
    const std::lock_guard<std::mutex> guard(HeldLocksMutex());
    auto& held = HeldLocks();
    const auto id = std::make_pair(info.st_dev, info.st_ino);
    if (auto it = held.find(id); it != held.end() && it->second.process == ::getpid()) {
        ::close(fd); // closing another descriptor of the file leaves the flock alone
        ++it->second.users;
        lockId_ = id;
        lockFd_ = it->second.fd;
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        held[id] = HeldLock{fd, 1, ::getpid()};
        lockId_ = id;
        lockFd_ = fd;
        return;
    }
    const int err = errno;
    ::close(fd);
    if (err != EWOULDBLOCK) return; // a filesystem without locks: go on as before
    lockedByAnother_ = true;
    readOnly_ = true;
    asideError_ = "another game process is using the folder";
    Log::Warning("PreferenceStore: another game process is using " + dir.string() + " (it holds " +
                 lock.filename().string() +
                 "); this one plays on with its progress in memory only, so the other's saved "
                 "progress is kept");
}

void PreferenceStore::Unlock() {
    if (lockFd_ < 0) return;
    const std::lock_guard<std::mutex> guard(HeldLocksMutex());
    auto& held = HeldLocks();
    if (auto it = held.find(lockId_); it != held.end() && --it->second.users == 0) {
        ::close(it->second.fd); // the last descriptor of the lock: the flock ends with it
        held.erase(it);
    }
    lockFd_ = -1;
}

PreferenceStore PreferenceStore::InMemory() {
    return PreferenceStore();
}

int32_t PreferenceStore::GetInt(const std::string& key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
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
    if (value.size() > kMaxTextBytes) {
        Log::Error("PreferenceStore: text for key " + QuotedForLog(key) + " is " +
                   std::to_string(value.size()) + " bytes, more than the " +
                   std::to_string(kMaxTextBytes) + " allowed; it was not stored");
        return false;
    }
    if (!IsValidUtf8(value)) {
        Log::Error("PreferenceStore: text for key " + QuotedForLog(key) +
                   " is not valid UTF-8; it was not stored");
        return false;
    }
    return Set(key, value);
}

bool PreferenceStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) == 0 && !unsaved_) return true;
    return Save();
}

bool PreferenceStore::Set(const std::string& key, Value value) {
    if (!IsValidUtf8(key)) {
        Log::Error("PreferenceStore: key " + QuotedForLog(key) +
                   " is not valid UTF-8; its value was not stored");
        return false;
    }
    auto it = values_.find(key);
    // Writing the value already on disk changes nothing; a large text is not rewritten again.
    if (it != values_.end() && it->second == value && !unsaved_) return true;
    values_[key] = std::move(value);
    return Save();
}

bool PreferenceStore::HoldsInt(const std::string& key) const {
    auto it = values_.find(key);
    return it != values_.end() && std::holds_alternative<int32_t>(it->second);
}

void PreferenceStore::Load() {
    values_.clear();
    FileRead read = ReadRegularFile(file_, kMaxFileBytes);
    RemoveStaleTemporaries();
    if (!Readable(read)) return;
    auto doc = ParseJson(read.text, file_.string(), kFileRules);
    std::string().swap(read.text); // the document holds it all now
    if (!doc) {
        const ContentError& e = doc.error();
        return MoveAside("bad JSON: parse error at line " + std::to_string(e.line) + ", column " +
                         std::to_string(e.column) + ": " + e.message);
    }
    if (auto problem = ShapeProblem(doc.value().Root())) return MoveAside(*problem);
    Entries entries = ReadEntries(*doc.value().Root().Find("values"));
    values_ = std::move(entries.kept);
    if (!entries.dropped.empty()) KeepAsideDropped(entries.dropped);
}

bool PreferenceStore::Readable(const FileRead& read) {
    // No file (or a file where a folder should be on the way to it): nothing to protect.
    if (read.error == ENOENT || read.error == ENOTDIR) return false;
    if (read.error == EISDIR) {
        // A folder holds no progress, and the atomic rename cannot replace one that has files.
        Log::Error("PreferenceStore: cannot read " + file_.string() + " (" + read.problem +
                   "); using defaults");
        return false;
    }
    if (read.error != 0) {
        // Progress the game cannot read now (permissions, a FIFO, an oversized file) may be
        // readable later: it is never written over.
        readOnly_ = true;
        Log::Error("PreferenceStore: cannot read " + file_.string() + " (" + read.problem +
                   "); playing on defaults in memory, the file is left untouched");
        return false;
    }
    return true;
}

void PreferenceStore::KeepAsideDropped(const std::vector<std::string>& dropped) {
    // Keep the original for the player (or support) to inspect, then write the salvaged store
    // at once, so the next start finds a clean file.
    const auto aside = KeepAside();
    if (!aside) {
        readOnly_ = true;
        for (const auto& problem : dropped)
            Log::Error("PreferenceStore: " + file_.string() + ": dropped " + problem +
                       "; the file could not be kept aside, so it is left untouched and the "
                       "other entries are used in memory only");
        return;
    }
    for (const auto& problem : dropped)
        Log::Error("PreferenceStore: " + file_.string() + ": dropped " + problem +
                   "; the other entries are kept, the original file is " + aside->string());
    Save();
}

std::optional<std::filesystem::path> PreferenceStore::KeepAside() {
    if (lockedByAnother_) return std::nullopt; // the file is the other process's to repair
    std::error_code ec;
    for (int n = 1;; ++n) {
        std::filesystem::path aside = file_;
        aside += ".corrupt-" + std::to_string(n);
        // Skip names that exist; a name that cannot even be checked is tried (and reported).
        const auto type = std::filesystem::symlink_status(aside, ec).type();
        if (!ec && type != std::filesystem::file_type::not_found) continue;
        // link() never replaces an existing name, unlike rename(); fall back to rename where
        // the filesystem has no hard links.
        if (::link(file_.c_str(), aside.c_str()) == 0) {
            ::unlink(file_.c_str());
            return aside;
        }
        if (errno == EEXIST) continue;
        if (::rename(file_.c_str(), aside.c_str()) == 0) return aside;
        asideError_ = ErrnoText(errno);
        return std::nullopt;
    }
}

void PreferenceStore::MoveAside(const std::string& problem) {
    values_.clear();
    if (const auto aside = KeepAside()) {
        Log::Error("PreferenceStore: " + file_.string() + " is corrupt (" + problem +
                   "); moved it to " + aside->string() + " and using defaults");
        return;
    }
    readOnly_ = true;
    Log::Error("PreferenceStore: " + file_.string() + " is corrupt (" + problem +
               ") and could not be moved aside (" + asideError_ +
               "); playing on defaults in memory, the file is left untouched");
}

void PreferenceStore::RemoveStaleTemporaries() const {
    const std::string prefix = file_.filename().string() + ".tmp-";
    std::error_code ec;
    std::filesystem::directory_iterator it(DirectoryOf(file_), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // Only a writer that no longer runs can have left its temporary file behind for good.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
    }
}

bool PreferenceStore::Save() {
    if (file_.empty()) return true;
    // The file on disk could not be read or kept aside: it is never replaced (said at load).
    if (readOnly_) {
        unsaved_ = true;
        return false;
    }

    auto fail = [this](const std::string& what) {
        unsaved_ = true;
        Log::Error("PreferenceStore: could not save " + file_.string() + ": " + what +
                   "; the change is kept in memory only");
        return false;
    };

    // Members in key order, "values" before "version", as the file has always been written.
    JsonOut values = JsonOut::Object();
    for (const auto& [key, value] : values_) {
        JsonOut entry = JsonOut::Object();
        if (const auto* i = std::get_if<int32_t>(&value))
            entry.Set("int", JsonOut::Int(*i));
        else
            entry.Set("text", JsonOut::String(std::get<std::string>(value)));
        values.Members().emplace_back(key, std::move(entry)); // the keys are unique
    }
    JsonOut doc = JsonOut::Object();
    doc.Set("values", std::move(values));
    doc.Set("version", JsonOut::Int(kFormatVersion));
    const std::string text = ToStandardJson(doc, 2) + "\n";

    const auto dir = DirectoryOf(file_);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot create directory " + dir.string() + " (" + ec.message() + ")");

    if (auto written = WriteFileAtomically(file_, text); !written)
        return fail(written.error().message);
    unsaved_ = false;
    return true;
}

std::filesystem::path PreferenceStore::DataDirectory(const std::filesystem::path& override) {
    if (!override.empty()) return override;
    auto env = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? value : "";
    };
    if (auto dir = env("NAVALBATTLE_DATA_DIR"); !dir.empty()) return dir;
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    if (std::filesystem::path xdg = env("XDG_DATA_HOME"); xdg.is_absolute())
        return xdg / "navalbattle";
    std::filesystem::path home = env("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) return "navalbattle"; // no home at all: beside the working directory
    return home / ".local" / "share" / "navalbattle";
}

} // namespace engine
