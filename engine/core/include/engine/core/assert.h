#pragma once
// The one assertion macro. Programmer errors (a broken invariant, a call the contract forbids)
// stop the program loudly in every build type; content errors never come here: they are
// returned as results and logged (see engine/io/content_error.h).

#include <cstdio>
#include <cstdlib>

namespace engine::detail {
[[noreturn]] inline void AssertFailed(const char* expr, const char* msg, const char* file,
                                      int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, msg, expr);
    std::fflush(stderr);
    std::abort();
}
} // namespace engine::detail

/// Checks a programmer invariant in every build type; prints the message and aborts when false.
#define NB_ASSERT(cond, msg)                                                                       \
    do {                                                                                           \
        if (!(cond)) ::engine::detail::AssertFailed(#cond, msg, __FILE__, __LINE__);               \
    } while (false)
