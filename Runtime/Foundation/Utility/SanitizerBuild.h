#pragma once
// Which sanitizer this translation unit is built with. A sanitizer build (KAVRI_SANITIZE
// "address" or "thread") gives every engine block its own system allocation, so the sanitizer
// sees each block with its red zones and its freed-memory quarantine; the allocators keep their
// labels and accounting but carve nothing out of their own memory.
// g++ announces a sanitizer with __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, clang only
// through __has_feature.
#if defined(__has_feature)
#define KAVRI_COMPILER_HAS_FEATURE(feature) __has_feature(feature)
#else
#define KAVRI_COMPILER_HAS_FEATURE(feature) 0
#endif

#if defined(__SANITIZE_ADDRESS__) || KAVRI_COMPILER_HAS_FEATURE(address_sanitizer)
#define KAVRI_ADDRESS_SANITIZER 1
#else
#define KAVRI_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__) || KAVRI_COMPILER_HAS_FEATURE(thread_sanitizer)
#define KAVRI_THREAD_SANITIZER 1
#else
#define KAVRI_THREAD_SANITIZER 0
#endif

#if KAVRI_ADDRESS_SANITIZER || KAVRI_THREAD_SANITIZER
#define KAVRI_SYSTEM_BLOCKS_ONLY 1
#else
#define KAVRI_SYSTEM_BLOCKS_ONLY 0
#endif

// Marks bytes inside a system block that the caller must never touch (headers and padding
// around a user block), so that the address sanitizer reports a stray access to them as it
// would one to its own red zones. Nothing in other builds.
#if KAVRI_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#define KAVRI_POISON_MEMORY(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define KAVRI_UNPOISON_MEMORY(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define KAVRI_POISON_MEMORY(address, size) ((void)(address), (void)(size))
#define KAVRI_UNPOISON_MEMORY(address, size) ((void)(address), (void)(size))
#endif
