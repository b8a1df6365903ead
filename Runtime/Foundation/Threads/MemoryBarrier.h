#pragma once
// A full memory barrier: no load after it is performed before every store before it is visible
// to the other processors. The sleep/wake hand-shakes need it (a thread announces itself as
// waiting, then looks for work; the other publishes work, then looks for waiters).
#include <atomic>
#include "Runtime/Foundation/Utility/SanitizerBuild.h"

inline void FullMemoryBarrier()
{
#if KAVRI_THREAD_SANITIZER && defined(__x86_64__)
    // The thread sanitizer does not model fences and the compiler refuses
    // std::atomic_thread_fence under it; the instruction that fence compiles to is issued
    // directly. Every variable of the hand-shakes is atomic, so the sanitizer's checks do not
    // depend on the barrier.
    __asm__ __volatile__("mfence" ::: "memory");
#else
    std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
}
