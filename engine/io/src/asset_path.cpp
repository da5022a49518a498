#include "engine/io/asset_path.h"

#include "engine/io/file_read.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include <sys/stat.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

ContentError ReferenceError(std::string_view reference, std::string problem) {
    return ContentError{"", 0, 0, "", "asset reference " + Quoted(reference) + " " + problem};
}

// True when every component of `root` starts `path`: "/a/assets2" is not inside "/a/assets".
bool IsInside(const fs::path& path, const fs::path& root) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty()) continue; // a trailing separator of the root
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

fs::path Normalised(fs::path path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (!ec) path = absolute;
    path = path.lexically_normal();
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
}

} // namespace

bool IsModelFile(std::string_view reference) {
    return reference.ends_with(".glb") || reference.ends_with(".gltf");
}

Result<void> CheckAssetReference(std::string_view reference) {
    if (reference.empty()) return ContentError{"", 0, 0, "", "empty asset reference"};
    if (reference.find('\0') != std::string_view::npos)
        return ReferenceError(reference, "contains a NUL byte");
    if (reference.find('\\') != std::string_view::npos)
        return ReferenceError(reference, "contains '\\'; separate folders with '/'");
    if (reference.front() == '/')
        return ReferenceError(reference, "is absolute; write it relative to the assets folder");
    std::size_t start = 0;
    while (true) {
        std::size_t end = reference.find('/', start);
        std::string_view segment = reference.substr(start, end - start);
        if (segment.empty())
            return ReferenceError(reference, "has an empty segment (\"//\" or a trailing '/')");
        if (segment == "..")
            return ReferenceError(reference, "contains \"..\"; references stay inside the "
                                             "assets folder");
        if (segment == ".")
            return ReferenceError(reference, "contains a \".\" segment; write the path without it");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return {};
}

Result<std::string> ReadTextFile(const fs::path& path, const std::string& displayName,
                                 std::size_t maxBytes) {
    FileRead read = ReadRegularFile(path, maxBytes);
    if (read.error != 0) return ContentError{displayName, 0, 0, "", std::move(read.problem)};
    return std::move(read.text);
}

AssetRoot::AssetRoot(fs::path root) : root_(Normalised(std::move(root))) {}

std::string AssetRoot::DisplayName(std::string_view reference) const {
    std::string name = root_.filename().string();
    if (name.empty()) return std::string(reference);
    return name + "/" + std::string(reference);
}

Result<fs::path> AssetRoot::Resolve(std::string_view reference) const {
    if (auto r = CheckAssetReference(reference); !r) return r.error();
    std::error_code ec;
    fs::path root = canonicalRoot_;
    if (root.empty()) {
        root = fs::weakly_canonical(root_, ec);
        if (ec)
            return ReferenceError(reference, "cannot be resolved: the assets folder " +
                                                 Quoted(root_.string()) + " is unreachable");
        if (fs::is_directory(root, ec)) canonicalRoot_ = root;
    }
    // weakly_canonical resolves links only up to the first name that does not exist, and a
    // dangling link counts as not existing, so such a link would be followed later, when the
    // file is opened. Refuse them: they cannot name a readable asset anyway.
    // The checked reference has only plain segments (no "", "." or ".."), so the walk goes
    // segment by segment on the text itself, with lstat and stat, without path objects.
    std::string walk = root.string();
    bool plain = true; // no link and nothing missing on the way: root/reference is canonical
    for (std::size_t start = 0; start <= reference.size();) {
        std::size_t end = reference.find('/', start);
        if (end == std::string_view::npos) end = reference.size();
        if (walk.empty() || walk.back() != '/') walk += '/';
        walk.append(reference.substr(start, end - start));
        start = end + 1;
        struct stat link {};
        if (::lstat(walk.c_str(), &link) != 0) {
            plain = false; // missing, or not reachable: resolved below, as a whole
            break;
        }
        if (S_ISLNK(link.st_mode)) {
            plain = false;
            struct stat target {};
            if (::stat(walk.c_str(), &target) != 0)
                return ReferenceError(reference, "goes through a broken symbolic link");
        }
    }
    // Every asset of a start passes here: skip resolving the whole path again, link by link,
    // when the walk saw nothing to resolve.
    if (plain) return fs::path(std::move(walk));
    fs::path target = fs::weakly_canonical(root_ / fs::path(std::string(reference)), ec);
    if (ec) return ReferenceError(reference, "cannot be resolved (" + ec.message() + ")");
    if (!IsInside(target, root))
        return ReferenceError(reference, "leads outside the assets folder through a symbolic link");
    return target;
}

Result<std::string> AssetRoot::ReadText(std::string_view reference) const {
    auto path = Resolve(reference);
    if (!path) return path.error();
    auto text = ReadTextFile(path.value(), DisplayName(reference));
    if (!text) {
        // Name the reference in the message, so a loader can report it at the place that
        // refers to the asset.
        return ContentError{"", 0, 0, "",
                            "asset " + Quoted(reference) + ": " + text.error().message};
    }
    return text;
}

Result<JsonDocument> AssetRoot::ReadJson(std::string_view reference) const {
    auto text = ReadText(reference);
    if (!text) return text.error();
    return ParseJson(text.value(), DisplayName(reference));
}

} // namespace engine
