#include "Platform/Windows/Startup/ProcessHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void TuneProcessHeap()
{
#if defined(__GLIBC__)
    // Fixed values also stop the C library from moving these limits by itself.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}
