// The engine's one platform seam: the SSE2 forms of a few byte loops where the
// compiler offers SSE2 (x86, and WebAssembly built with -msimd128 -msse2, as
// the web page is), the plain loops everywhere else.  A build with VARN_SCALAR
// defined takes the plain loops on x86 too, so that the suite can test them
// on this machine.
#pragma once

#if defined(__SSE2__) && !defined(VARN_SCALAR)
#define VARN_SSE2 1
#include <emmintrin.h>
#else
#define VARN_SSE2 0
#endif
