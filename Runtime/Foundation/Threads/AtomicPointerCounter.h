#pragma once
// A pointer packed with a change counter and swapped as one 16-byte unit (cmpxchg16b, built
// with -mcx16). Every successful change bumps the counter, so a compare-and-swap fails when
// the pointer was taken and put back meanwhile (the ABA problem of lock-free stacks).
#include <cstdint>

struct alignas(16) AtomicPointerCounter
{
    void* pointer;
    uint64_t counter;
};

// Reads both halves; a torn read is harmless because the following swap checks all 16 bytes.
inline AtomicPointerCounter AtomicLoadPointerCounter(const AtomicPointerCounter* target)
{
    AtomicPointerCounter value;
    value.counter = __atomic_load_n(&target->counter, __ATOMIC_ACQUIRE);
    value.pointer = __atomic_load_n(&target->pointer, __ATOMIC_ACQUIRE);
    return value;
}

// Replaces *target with desired when it still equals expected; true on success.
inline bool AtomicCompareExchangePointerCounter(AtomicPointerCounter* target, AtomicPointerCounter expected,
                                                AtomicPointerCounter desired)
{
    unsigned __int128 oldValue, newValue;
    __builtin_memcpy(&oldValue, &expected, sizeof(oldValue));
    __builtin_memcpy(&newValue, &desired, sizeof(newValue));
    return __sync_bool_compare_and_swap(reinterpret_cast<unsigned __int128*>(target), oldValue, newValue);
}
