// A run's state is its thread's own (VARN_THREAD_LOCAL, thread_local), so
// that runs in different threads never meet.  The page's WebAssembly build
// has one thread and no thread-local storage: there the state is plain
// static storage, and a run never starts threads of its own (VARN_THREADS
// is 0); everywhere else a large data file is validated on several threads
// (run/parallel.h).
#pragma once

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define VARN_THREAD_LOCAL
#define VARN_THREADS 0
#else
#define VARN_THREAD_LOCAL thread_local
#define VARN_THREADS 1
#endif
