#pragma once
// Names for table-driven tests: a case described in words becomes its gtest name, so a failed
// case reads "Rules/wave_without_ships" instead of "Rules/7".

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

/// "wave without ships" -> "wave_without_ships".
inline std::string CaseName(std::string_view words) {
    std::string name;
    for (char ch : words)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

/// The name generator of INSTANTIATE_TEST_SUITE_P for cases with a `name` text.
struct NameOfCase {
    template <class Info> std::string operator()(const Info& info) const {
        return CaseName(info.param.name);
    }
};

} // namespace testing_support
