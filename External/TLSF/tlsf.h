#pragma once
// Two-level segregated-fit allocator over caller-provided pools: constant-time allocate and
// free with good fragmentation behaviour. Configured for 32 second-level lists, a first-level
// split at 128 bytes and blocks of at most 2^30 bytes. The granularity is the pointer size
// (8 bytes on x86-64, 4 on a 32-bit build) because a free block keeps its list links inside
// itself; every block size is a multiple of it.
//
// Not thread-safe: the caller serialises all calls on one control structure.
#include <cstddef>

typedef void* tlsf_t; // a control structure
typedef void* pool_t; // a pool added to a control structure

// Creates a control structure at the start of mem (aligned to tlsf_align_size()) and makes the
// rest of it one pool. Sizes outside tlsf_pool_bytes_min() to tlsf_pool_bytes_max() are
// refused (null) with "tlsf_create: Pool size must be between %u and %u bytes.\n" on standard
// output; those bounds are the control structure plus the pool overhead plus the smallest or
// largest block.
tlsf_t tlsf_create_with_pool(void* mem, size_t bytes);
pool_t tlsf_get_pool(tlsf_t tlsf);

// Size 0 is served with the smallest block. Null when no free block is large enough.
void* tlsf_malloc(tlsf_t tlsf, size_t bytes);
// align must be 0 or a power of two (anything else gives null).
void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t bytes);
// Grows in place when the following block is free and large enough and ptr meets align;
// otherwise moves within the same pool. Null (ptr untouched) when the pool cannot serve it.
// A null ptr allocates; bytes 0 frees ptr and answers null.
void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t align, size_t bytes);
void tlsf_free(tlsf_t tlsf, void* ptr); // null is ignored

size_t tlsf_block_size(void* ptr); // usable bytes of an allocated block (0 for null)
size_t tlsf_size();                // bytes of the control structure
size_t tlsf_pool_overhead();       // bytes a pool loses to its first header and end sentinel
size_t tlsf_alloc_overhead();      // bytes each further block costs beyond its usable bytes
size_t tlsf_align_size();          // granularity of block sizes and natural pointer alignment
size_t tlsf_block_size_min();      // smallest block (a free block must hold its list links)
size_t tlsf_block_size_max();      // largest block (2^30)
size_t tlsf_pool_bytes_min();      // smallest `bytes` tlsf_create_with_pool accepts
size_t tlsf_pool_bytes_max();      // largest `bytes` tlsf_create_with_pool accepts

// Visits every block of the pool in address order (the end sentinel excluded). pool must come
// from tlsf_get_pool. A null walker visits nothing.
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);
void tlsf_walk_pool(pool_t pool, tlsf_walker walker, void* user);
// Both answer the number of inconsistencies found, 0 when all is well.
// tlsf_check: the bitmaps agree with the free lists, every listed block is free, correctly
// sized and filed, has no free neighbour, and the lists hold exactly the pool's free blocks.
int tlsf_check(tlsf_t tlsf);
// tlsf_check_pool: the chain of blocks in address order: sizes, previous-free flags and links,
// no two adjacent free blocks, and the end sentinel exactly at the end of the pool.
int tlsf_check_pool(pool_t pool);
