#pragma once
// The standard reflected CRC-32 (polynomial 0x04C11DB7, 0xEDB88320 reflected; start value all
// ones; final complement), bit for bit the checksum of zlib, PNG and IEEE 802.3. It is the
// engine's hash of names (animator parameters, transform and bone paths, shader and audio
// names), so its values must never change.
//
// One-shot:     ComputeCRC32("name") or ComputeCRC32(bytes, count)
// Incremental:  uint32_t c = kCRC32Start;
//               c = CRC32Update(c, part1, n1); c = CRC32Update(c, part2, n2);
//               uint32_t crc = CRC32Finish(c);
//
// Every form runs on the same code: a carry-less-multiply folding kernel on processors that
// have it, and an 8-bytes-at-a-time table walk otherwise. The tables are compile-time
// constants, so the functions are usable from any thread and during static initialisation.
#include <cstddef>
#include <cstdint>

// The running value a computation starts from.
inline constexpr uint32_t kCRC32Start = 0xFFFFFFFFu;

// CRC-32 of a zero-terminated text; the terminator is not hashed. The empty text and a null
// pointer both give 0.
uint32_t ComputeCRC32(const char* text);

// CRC-32 of `length` bytes (a null pointer is allowed when length is 0).
uint32_t ComputeCRC32(const void* data, size_t length);

// Feeds `length` bytes into a running value (start from kCRC32Start) and returns the new one.
uint32_t CRC32Update(uint32_t crc, const void* data, size_t length);

// Turns a running value into the checksum.
inline uint32_t CRC32Finish(uint32_t crc) { return crc ^ 0xFFFFFFFFu; }
