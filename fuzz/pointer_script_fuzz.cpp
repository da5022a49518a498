// Fuzzes the headless pointer script reader (--input FILE) on arbitrary bytes. Besides the
// sanitizers, these oracles abort on a wrong answer:
//  - a refused script names the file and a line that exists, with a message;
//  - an accepted script has finite, non-negative times in order and positions within the bound
//    a camera ray can use.

#include "apps/support/pointer_script.h"
#include "oracle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using nb_fuzz::Fail;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto events = app::ParsePointerScript(text, "fuzz.txt");
    if (!events) {
        const auto& e = events.error();
        const long lines = 1 + std::count(text.begin(), text.end(), '\n');
        if (e.file != "fuzz.txt" || e.line < 1 || e.line > lines || e.message.empty())
            Fail("error without a place", e.ToString());
        return 0;
    }
    double last = 0;
    for (const engine::PointerEvent& event : events.value()) {
        if (!std::isfinite(event.time) || event.time < last) Fail("times out of order");
        last = event.time;
        for (float c : {event.position.x, event.position.y})
            if (!std::isfinite(c) || std::abs(c) > app::kMaxPointerCoordinate)
                Fail("a position beyond the bound", std::to_string(c));
    }
    return 0;
}
