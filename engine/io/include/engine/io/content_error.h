#pragma once
// The one error channel for data. Everything that reads assets returns a Result: either the
// value or a ContentError that says where the bad data is (file, line, column, JSON path) and
// what is wrong with it. Bad data never throws out of the loader and never asserts; the caller
// that gives up logs the error once (LogContentError) and refuses the half-read asset.

#include "engine/core/assert.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

/// `text` in double quotes for a message, with quotes, backslashes and control characters
/// escaped so that a name from a file can never break the message's line.
std::string Quoted(std::string_view text);
/// Appends Quoted(`text`) to `out`.
void AppendQuoted(std::string& out, std::string_view text);

/// What is wrong with a piece of data and where. Line and column are 1-based (0 = unknown);
/// the column counts characters (UTF-8 code points), not bytes, as a text editor shows them.
struct ContentError {
    std::string file;     ///< File the data came from, as shown to people ("assets/levels/x.json").
    int line = 0;         ///< 1-based line, 0 when unknown.
    int column = 0;       ///< 1-based column, 0 when unknown.
    std::string jsonPath; ///< Path of the value inside the document ("subLevels[1].lineLeft").
    std::string message;  ///< The problem, phrased so the author knows what to change.

    /// Formats as "file:line:column: path: message", leaving out the parts that are unknown.
    std::string ToString() const;
};

/// Writes the error as one line to the engine log at error level.
void LogContentError(const ContentError& error);

/// Either a value of T or the ContentError that prevented it. Built implicitly from either, so a
/// function returning Result<T> can `return value;` or `return error;`. Asking for the value of
/// a failed result (or the error of a good one) is a programmer error and asserts.
template <class T> class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::decay_t<T>, ContentError>,
                  "Result of an error is ambiguous");

public:
    /// A successful result holding `value`.
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    /// A failed result.
    Result(ContentError error) : state_(std::in_place_index<1>, std::move(error)) {}

    /// True when the result holds a value.
    bool ok() const { return state_.index() == 0; }
    /// Same as ok().
    explicit operator bool() const { return ok(); }

    /// The value; asserts when the result is an error.
    const T& value() const& {
        NB_ASSERT(ok(), "value() of a failed Result");
        return std::get<0>(state_);
    }
    T& value() & {
        NB_ASSERT(ok(), "value() of a failed Result");
        return std::get<0>(state_);
    }
    /// Moves the value out; asserts when the result is an error.
    T&& value() && {
        NB_ASSERT(ok(), "value() of a failed Result");
        return std::get<0>(std::move(state_));
    }
    /// The error; asserts when the result holds a value.
    const ContentError& error() const {
        NB_ASSERT(!ok(), "error() of a successful Result");
        return std::get<1>(state_);
    }
    /// The value, or `fallback` when the result is an error.
    T value_or(T fallback) const& { return ok() ? std::get<0>(state_) : std::move(fallback); }

private:
    std::variant<T, ContentError> state_;
};

/// A result without a value: success, or the error. Default-constructed it is a success.
template <> class [[nodiscard]] Result<void> {
public:
    /// A success.
    Result() = default;
    /// A failure.
    Result(ContentError error) : error_(std::move(error)), failed_(true) {}

    /// True on success.
    bool ok() const { return !failed_; }
    /// Same as ok().
    explicit operator bool() const { return ok(); }
    /// The error; asserts on success.
    const ContentError& error() const {
        NB_ASSERT(failed_, "error() of a successful Result");
        return error_;
    }

private:
    ContentError error_;
    bool failed_ = false;
};

} // namespace engine
