#pragma once
// The fuzz targets' oracle failure: says which property broke, with the input's detail, and
// aborts so the fuzzer keeps the input as a crash.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace nb_fuzz {

/// Reports the broken property `what` (and `detail`) on stderr and aborts.
[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz oracle failed: %s %s\n", what, detail.c_str());
    std::abort();
}

/// A command line from fuzz input: the program name, then the bytes split at each zero byte
/// into arguments (a trailing zero adds no empty argument).
inline std::vector<std::string> CommandLineOf(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    if (args.back().empty()) args.pop_back();
    return args;
}

} // namespace nb_fuzz
