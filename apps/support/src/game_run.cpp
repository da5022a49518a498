/*
 * Advances a coroutine one resume at a time and rethrows, once, any exception its promise stored.
 */
#include "apps/support/game_run.h"

#include <utility>

namespace app {

bool GameRun::Step() {
    if (!handle_ || handle_.done()) return false;
    handle_.resume();
    if (handle_.promise().failure)
        std::rethrow_exception(std::exchange(handle_.promise().failure, {}));
    return !handle_.done();
}

} // namespace app
