#pragma once
// The C++20 coroutine library types under one name, engine::co, whichever header the standard
// library ships them in: <coroutine>, or <experimental/coroutine> in a library that has not
// moved them yet (the browser build's). The compiler finds the promise machinery either way;
// only these names differ.

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace engine::co
#else
#include <experimental/coroutine>
namespace engine::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace engine::co
#endif
