#pragma once
// Running a check as a user that is not root: root reads and writes every file whatever its
// mode, so permission cases need another user to mean anything.

#include <functional>

namespace testing_support {

/// Runs `check` as is when this process is not root; otherwise in a forked child that drops to
/// "nobody" (uid and gid 65534). Returns the check's result (false if the child could not drop).
bool AsUnprivilegedUser(const std::function<bool()>& check);

} // namespace testing_support
