#pragma once
// Persistent key-value store of integer and text values, kept in one file in the user's data
// directory. Every write replaces the file atomically (temporary file, flush to disk, rename),
// so a crash at any moment leaves either the old or the new contents. A file that is not JSON
// of the shape below is moved aside (suffix ".corrupt-<n>"), logged, and the store starts from
// defaults. Within a good file each entry stands alone: a bad entry (wrong kind, out of range,
// a number no double holds) is dropped with one log line, the others are kept, and the original
// is kept as ".corrupt-<n>" while the salvaged store is written at once. A file that exists but
// cannot be read (permissions, not a regular file, larger than kMaxFileBytes) or cannot be kept
// aside is never written over: the store plays on in memory and says so once.
//
// File format (UTF-8 JSON, one object):
//   {"version": 1,
//    "values": {"CurrentLevel": {"int": 3}, "lastLevelStartParams": {"text": "level=4;..."}}}
// Each entry of "values" holds exactly one member: "int" (a signed 32-bit integer) or "text" (a
// string). Keys and texts are any valid UTF-8, stored as they are. A file with another version,
// another shape or bad JSON counts as corrupt. Unknown top-level members are ignored.
//
// Two game processes on one data folder would each write back their own progress over the
// other's. The first store to open a file therefore takes an advisory lock (flock) on
// "<file>.lock" beside it and keeps it while it lives; a store that finds the lock taken reads
// the file as it is, never writes it (nor moves it aside), keeps its changes in memory only and
// says so once. Stores of one process on one file share its lock. The lock ends with the process
// that held it, however that ends. Where no lock
// can be taken (a folder that cannot be written, a filesystem without locks) the store goes on
// unlocked, and its writes fail or succeed as they would.
//
// The temporary file is "<file>.tmp-<pid>" beside the real one; a load removes those left by
// processes that no longer run (killed mid-write). One process should keep one store object per
// file, used from the main thread only. A value that fails to reach disk stays set in memory, so
// the session goes on consistently and the next successful write saves it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

struct FileRead;

class PreferenceStore {
public:
    /// Opens (or prepares to create) the store file `file`, taking its lock (made with its
    /// folder when missing); loads it if present.
    explicit PreferenceStore(std::filesystem::path file);
    /// A store that lives in memory only and never touches disk (tests, tools).
    static PreferenceStore InMemory();
    /// Releases the lock on the file, if this store holds it.
    ~PreferenceStore();
    PreferenceStore(PreferenceStore&& other) noexcept;
    PreferenceStore& operator=(PreferenceStore&& other) noexcept;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// The integer under `key`, or `defaultValue` if the key is missing or holds text.
    int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
    /// The text under `key`, or `defaultValue` if the key is missing or holds an integer.
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    /// True if the key holds a value of either kind.
    bool HasKey(const std::string& key) const;
    /// True if the key holds an integer.
    bool HoldsInt(const std::string& key) const;
    /// Stores an integer and writes the file (not when the value is already stored); returns
    /// false (and logs) if the write failed or the file is left untouched (see above).
    bool SetInt(const std::string& key, int32_t value);
    /// Stores a text and writes the file; returns false (and logs) if the write failed or if
    /// the key or text is not valid UTF-8 or the text is longer than kMaxTextBytes (then nothing
    /// is stored).
    bool SetString(const std::string& key, const std::string& value);
    /// Removes a key and writes the file; true without writing if the key was not there.
    bool DeleteKey(const std::string& key);

    /// The file this store writes, empty for an in-memory store.
    const std::filesystem::path& File() const { return file_; }
    /// True when another store (another game process) holds the file's lock, so this one
    /// keeps its changes in memory only.
    bool LockedByAnother() const { return lockedByAnother_; }

    /// The data directory: `override` if given, else $NAVALBATTLE_DATA_DIR, else
    /// $XDG_DATA_HOME/navalbattle (if absolute), else ~/.local/share/navalbattle.
    static std::filesystem::path DataDirectory(const std::filesystem::path& override = {});
    /// File name of the store inside the data directory.
    static constexpr const char* kFileName = "preferences.json";
    /// What is appended to the store's file name to name its lock file.
    static constexpr const char* kLockSuffix = ".lock";
    /// The longest text a value may hold: 1 MiB.
    static constexpr std::size_t kMaxTextBytes = std::size_t{1} << 20;
    /// The largest store file that is read: 256 MiB.
    static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

private:
    using Value = std::variant<int32_t, std::string>;

    PreferenceStore() = default;
    /// Reads the file into the store (see the class comment for what a bad one does).
    void Load();
    /// True when `read` holds the file's text; otherwise says why (once) where it must.
    bool Readable(const FileRead& read);
    /// Keeps the file aside, logs the dropped entries and writes the salvaged store.
    void KeepAsideDropped(const std::vector<std::string>& dropped);
    bool Save();
    bool Set(const std::string& key, Value value);
    void MoveAside(const std::string& problem);
    std::optional<std::filesystem::path> KeepAside();
    void RemoveStaleTemporaries() const;
    void Lock();
    void Unlock();

    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool readOnly_ = false; // the file could not be read or kept aside: never write over it
    bool unsaved_ = false;  // memory holds changes the file does not
    int lockFd_ = -1;       // the open lock file whose flock this store holds (or shares)
    std::pair<dev_t, ino_t> lockId_{};
    bool lockedByAnother_ = false;
    std::string asideError_;
};

} // namespace engine
