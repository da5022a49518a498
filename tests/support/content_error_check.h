#pragma once
// Checks that a refused document's error points where a person would look: the file, the line
// and column of a marker text in it, the JSON path and a fragment of the message.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "engine/io/content_error.h"

namespace testing_support {

/// Line and column (both from 1) of the first occurrence of `what` in `text`.
inline std::pair<int, int> PositionOf(const std::string& text, const std::string& what) {
    std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << "marker " << what << " not in the document";
    int line = 1, column = 1;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

/// Expects `e` to name assets/`file` at the place of `marker` in `fileText`, the JSON path
/// `path` and a message holding `words`.
inline void ExpectErrorAt(const engine::ContentError& e, const std::string& file,
                          const std::string& fileText, const std::string& marker,
                          const std::string& path, const std::string& words) {
    auto [line, column] = PositionOf(fileText, marker);
    EXPECT_EQ(e.file, "assets/" + file) << e.ToString();
    EXPECT_EQ(e.line, line) << e.ToString();
    EXPECT_EQ(e.column, column) << e.ToString();
    EXPECT_EQ(e.jsonPath, path) << e.ToString();
    EXPECT_NE(e.message.find(words), std::string::npos) << e.ToString();
}

} // namespace testing_support
