#include "Platform/Windows/Startup/ProcessHeap.h"

#include <cstdlib>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void TuneProcessHeap()
{
    const char* defaults = std::getenv("KAVRI_HEAP_DEFAULTS");
    if (defaults != nullptr && std::strcmp(defaults, "1") == 0)
        return;
#if defined(__GLIBC__)
    // Fixed values also stop the C library from moving these limits by itself.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}
