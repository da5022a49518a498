/*
 * Runs the check directly, or for root in a forked child that answers through its exit status.
 */
#include "support/unprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

bool AsUnprivilegedUser(const std::function<bool()>& check) {
    if (::geteuid() != 0) return check();
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: after setuid the child may no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace testing_support
