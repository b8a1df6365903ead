#pragma once
// A hash for tables whose keys come in runs of consecutive values (a file's local identifiers,
// the instance IDs handed out for one load).
//
// Eight neighbouring keys keep eight neighbouring buckets (one or two cache lines), so walking a
// run walks the table nearly in order. The groups of eight are spread over the table by a 64-bit
// mix. A plain "key as bucket" hash would keep even more locality, but removing a run of entries
// then leaves one long stretch of deleted buckets that an open-addressing table never reuses
// until it rehashes: every later search that lands in it probes on until it leaves it, hundreds
// of probes for a run of a hundred thousand. With groups spread out, a removed run leaves gaps
// of at most eight buckets.
#include <cstddef>
#include <cstdint>

inline size_t HashConsecutiveKeys(uint64_t key)
{
    // The finaliser of the 64-bit MurmurHash3: every bit of the group number reaches the low bits.
    uint64_t group = key >> 3;
    group ^= group >> 33;
    group *= 0xff51afd7ed558ccdull;
    group ^= group >> 33;
    group *= 0xc4ceb9fe1a85ec53ull;
    group ^= group >> 33;
    return size_t((group << 3) | (key & 7));
}
