/*
 * Builds a real folder tree on disk and checks that AssetRoot opens only what lies inside its
 * root. A reference is judged first by its text and then by where symbolic links lead; Resolve
 * returns the final path, and ReadText and ReadJson build on the same rules. SetUp creates the
 * tree anew for each case and TearDown deletes it, so cases can add links and files freely.
 */
#include "engine/io/asset_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh folder tree per test: <tmp>/assets (the root) beside <tmp>/outside and <tmp>/assets2.
class AssetPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing X characters in place with a unique suffix, so it needs
        // this writable string, and base_ can be set only after the call.
        std::string pattern = (fs::temp_directory_path() / "nb_asset_path_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        fs::create_directories(base_ / "assets/levels");
        fs::create_directories(base_ / "assets/templates/ships");
        fs::create_directories(base_ / "outside");
        // The name begins with that of the root, so a check that merely compared path text by
        // prefix would take this folder for part of "assets".
        fs::create_directories(base_ / "assets2");
        Write("assets/templates/ships/ship_1.json", R"({"name": "Ship_1"})");
        Write("assets/levels/bad.json", "{\n  \"subLevels\": [1,]\n}");
        Write("outside/secret.json", "{}");
        Write("assets2/other.json", "{}");
    }
    // Removes links themselves without following them.
    void TearDown() override { fs::remove_all(base_); }

    // The temporary stream closes at the end of the statement, so the text is on disk on return.
    // It does not create folders; those must exist already.
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(base_ / relative, std::ios::binary) << text;
    }
    AssetRoot Root() const { return AssetRoot(base_ / "assets"); }

    fs::path base_;
};

TEST_F(AssetPathTest, RejectsReferencesThatCouldLeaveTheRoot) {
    // Pairs of reference and expected message fragment. Any ".." is refused, wherever it would
    // land: "levels/.." stays inside the root and still fails. The key is a std::string so it can
    // carry a NUL byte, with the length given as 15 + 1 + 4 = 20.
    const std::pair<std::string, const char*> cases[] = {
        {"", "empty asset reference"},
        {"/etc/passwd", "is absolute"},
        {"../outside/secret.json", "contains \"..\""},
        {"levels/../../outside/secret.json", "contains \"..\""},
        {"levels/..", "contains \"..\""},
        {"levels//bad.json", "empty segment"},
        {"levels/", "empty segment"},
        {"./levels/bad.json", "\".\" segment"},
        {"levels\\bad.json", "contains '\\'"},
        {"..\\outside\\secret.json", "contains '\\'"},
        {std::string("levels/bad.json\0.png", 20), "contains a NUL byte"},
    };
    for (const auto& [reference, fragment] : cases) {
        SCOPED_TRACE(reference);
        auto r = Root().Resolve(reference);
        ASSERT_FALSE(r.ok()) << r.value();
        EXPECT_NE(r.error().message.find(fragment), std::string::npos) << r.error().message;
        // An empty reference leaves nothing to quote, so its message has no such part.
        if (!reference.empty()) {
            // The message names the reference, so a loader can report it where it is used.
            EXPECT_NE(r.error().message.find("asset reference \""), std::string::npos);
        }
    }
}

TEST_F(AssetPathTest, RejectsSymbolicLinksThatLeadOutside) {
    fs::create_symlink(base_ / "outside/secret.json", base_ / "assets/levels/file_link.json");
    fs::create_directory_symlink(base_ / "outside", base_ / "assets/dir_link");
    // Relative targets start from the folder that holds the link, so two steps up from
    // assets/levels reach the base folder.
    fs::create_symlink("../../assets2/other.json", base_ / "assets/levels/sibling_link.json");
    // Neither "missing" nor the final file exists. The link must still be refused for where it
    // points, not reported as a missing file.
    fs::create_symlink("missing/../../../outside/new.json", base_ / "assets/levels/dangling.json");
    for (const char* reference : {"levels/file_link.json", "dir_link/secret.json",
                                  "levels/sibling_link.json", "levels/dangling.json"}) {
        SCOPED_TRACE(reference);
        auto r = Root().Resolve(reference);
        ASSERT_FALSE(r.ok()) << r.value();
        EXPECT_NE(r.error().message.find("symbolic link"), std::string::npos) << r.error().message;
        // Reading has to refuse the link as well, not just path resolution.
        EXPECT_FALSE(Root().ReadText(reference).ok());
    }
}

TEST_F(AssetPathTest, ResolvesReferencesInsideTheRoot) {
    // Links are not forbidden as such; this one stays inside the root and resolves to the file it
    // points to.
    fs::create_symlink("../templates/ships/ship_1.json", base_ / "assets/levels/inner_link.json");
    // Made canonical because Resolve returns a path with links followed, and the temporary folder
    // may itself be reached through one.
    const fs::path expected = fs::canonical(base_ / "assets/templates/ships/ship_1.json");
    for (const char* reference : {"templates/ships/ship_1.json", "levels/inner_link.json"}) {
        SCOPED_TRACE(reference);
        auto r = Root().Resolve(reference);
        ASSERT_TRUE(r.ok()) << r.error().ToString();
        EXPECT_EQ(r.value(), expected);
    }
    // A root given with a trailing separator or through a link of its own works the same.
    fs::create_directory_symlink(base_ / "assets", base_ / "assets_link");
    auto viaLink = AssetRoot(base_ / "assets_link/").Resolve("templates/ships/ship_1.json");
    ASSERT_TRUE(viaLink.ok()) << viaLink.error().ToString();
    EXPECT_EQ(viaLink.value(), expected);
}

TEST_F(AssetPathTest, ReadsAndParsesAssets) {
    auto doc = Root().ReadJson("templates/ships/ship_1.json");
    ASSERT_TRUE(doc.ok()) << doc.error().ToString();
    // The reported name starts with the root folder's own name, followed by the reference.
    EXPECT_EQ(doc.value().FileName(), "assets/templates/ships/ship_1.json");
    EXPECT_EQ(doc.value().Root().Find("name")->AsString(), "Ship_1");

    auto bad = Root().ReadJson("levels/bad.json");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().ToString(),
              "assets/levels/bad.json:2:19: subLevels: trailing comma before ']'");

    // The explicit length keeps the bytes after the NUL, which a plain literal would drop, so the
    // read must return all three.
    Write("assets/levels/binary.bin", std::string("a\0b", 3));
    auto bytes = Root().ReadText("levels/binary.bin");
    ASSERT_TRUE(bytes.ok()) << bytes.error().ToString();
    EXPECT_EQ(bytes.value(), std::string("a\0b", 3));
}

TEST_F(AssetPathTest, ReportsMissingAndUnreadableAssets) {
    // These failures come before parsing, so the text has no line or column.
    const std::pair<const char*, const char*> cases[] = {
        {"levels/level_99.json", "asset \"levels/level_99.json\": file not found"},
        {"levels", "asset \"levels\": is a folder, not a file"},
    };
    for (const auto& [reference, text] : cases) {
        SCOPED_TRACE(reference);
        auto r = Root().ReadJson(reference);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().ToString(), text);
    }
    // ReadTextFile opens the first argument and uses the second only as the name in messages,
    // which keeps the temporary path out of the error.
    auto direct = ReadTextFile(base_ / "nothing.json", "nothing.json");
    ASSERT_FALSE(direct.ok());
    EXPECT_EQ(direct.error().ToString(), "nothing.json: file not found");
}

} // namespace
} // namespace engine
