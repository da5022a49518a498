#pragma once
// The fuzz targets' oracle failure: says which property broke, with the input's detail, and
// aborts so the fuzzer keeps the input as a crash.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace nb_fuzz {

/// Reports the broken property `what` (and `detail`) on stderr and aborts.
[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz oracle failed: %s %s\n", what, detail.c_str());
    std::abort();
}

} // namespace nb_fuzz
