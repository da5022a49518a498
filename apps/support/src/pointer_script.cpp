/*
 * Reads pointer scripts, text with one event on a line, into a list of events in time order.
 * LoadPointerScript fetches the file and ParsePointerScript does the rest: it cuts comments,
 * splits a line into fields and checks them. The first bad line ends the parse with an error that
 * names the file and the line, so a caller gets the whole list or none of it.
 */
#include "apps/support/pointer_script.h"

#include "engine/io/asset_path.h"
#include "engine/io/content_error.h"
#include "engine/io/number_text.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <tuple>

namespace app {
namespace {

// The fields are views into `line`, so they are valid only as long as the script's text is. A run
// of blanks counts as one separator.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // Blanks at the end of a line leave start equal to i, and no empty field is added for
        // them.
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

/// A finite decimal number spelled completely by `text`.
std::optional<double> ParseNumber(std::string_view text) {
    // Decimals take no leading '+'; allow it, people write "+0.5" in hand-made scripts.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    if (engine::ParseDecimal(text, value) != engine::ParseStatus::Ok) return std::nullopt;
    return value;
}

} // namespace

engine::Result<std::vector<engine::PointerEvent>>
ParsePointerScript(std::string_view text, const std::string& displayName) {
    std::vector<engine::PointerEvent> events;
    int lineNumber = 0;
    double lastTime = 0;
    std::size_t pos = 0;
    // The bound is <= so that an empty last line is still visited; eol + 1 then moves pos past the
    // size and ends the loop. An empty text gives one empty line and an empty list.
    while (pos <= text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNumber;
        // Accepts files with CRLF line ends, whose last field would otherwise carry the carriage
        // return.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);

        auto fail = [&](std::string message) {
            engine::ContentError e;
            e.file = displayName;
            e.line = lineNumber;
            e.message = std::move(message);
            return e;
        };

        std::vector<std::string_view> f = SplitFields(line);
        // Blank and comment lines are skipped after they were counted, so the line number in an
        // error matches the file.
        if (f.empty()) continue;
        if (f.size() < 2)
            return fail("expected \"<seconds> down <x> <y>\", \"<seconds> move <x> <y>\" or "
                        "\"<seconds> up\"");
        std::optional<double> time = ParseNumber(f[0]);
        if (!time || *time < 0)
            return fail(engine::Quoted(f[0]) + " is not a time in seconds (a number >= 0)");
        // Equal times are allowed, since a press and its release can fall in the same frame: 0.5
        // followed by 0.5 passes, 0.5 followed by 0.4 does not.
        if (*time < lastTime)
            return fail("time " + std::string(f[0]) +
                        " is earlier than the line before; events must be in time order");

        engine::PointerEvent event;
        event.time = *time;
        const std::string_view kind = f[1];
        if (kind == "down" || kind == "move") {
            event.kind = kind == "down" ? engine::PointerEvent::Kind::Down
                                        : engine::PointerEvent::Kind::Move;
            // The count is checked before f[2] and f[3] are read.
            if (f.size() != 4)
                return fail(engine::Quoted(kind) + " takes a position: \"<seconds> " +
                            std::string(kind) + " <x> <y>\"");
            std::optional<double> x = ParseNumber(f[2]), y = ParseNumber(f[3]);
            if (!x) return fail(engine::Quoted(f[2]) + " is not an x position in pixels");
            if (!y) return fail(engine::Quoted(f[3]) + " is not a y position in pixels");
            // The range is checked on the doubles, before they are narrowed to float.
            for (auto [value, text, axis] : {std::tuple{*x, f[2], "x"}, std::tuple{*y, f[3], "y"}})
                if (std::abs(value) > kMaxPointerCoordinate)
                    return fail(engine::Quoted(text) + " is not an " + axis +
                                " position in pixels: it lies beyond +-" +
                                std::to_string(static_cast<long>(kMaxPointerCoordinate)));
            event.position = {static_cast<float>(*x), static_cast<float>(*y)};
        } else if (kind == "up") {
            event.kind = engine::PointerEvent::Kind::Up;
            if (f.size() != 2) return fail("\"up\" takes no position: \"<seconds> up\"");
        } else {
            return fail("unknown event \"" + std::string(kind) + "\" (expected down, move or up)");
        }
        lastTime = *time;
        events.push_back(event);
    }
    return events;
}

// The file's path also serves as the name shown in errors, both for a failed read and for a bad
// line.
engine::Result<std::vector<engine::PointerEvent>>
LoadPointerScript(const std::filesystem::path& file) {
    engine::Result<std::string> text = engine::ReadTextFile(file, file.string());
    if (!text) return text.error();
    return ParsePointerScript(text.value(), file.string());
}

} // namespace app
