#pragma once
// The coroutine library types under their standard names. The web toolchain's
// C++ library still ships them as std::experimental only; the compiler finds
// the traits there by itself, so only the types the game names are brought in.

#ifdef __EMSCRIPTEN__
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#else
#include <coroutine>
#endif
