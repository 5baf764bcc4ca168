// A run's state is its thread's own (VARN_THREAD_LOCAL, thread_local), so
// that runs in different threads never meet.  The page's WebAssembly build
// has one thread and no thread-local storage: there the state is plain
// static storage.
#pragma once

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define VARN_THREAD_LOCAL
#else
#define VARN_THREAD_LOCAL thread_local
#endif
