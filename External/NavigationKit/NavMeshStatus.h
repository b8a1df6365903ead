#pragma once
// The result word of the navigation mesh and its queries: one of the success, failure and
// in-progress bits with detail bits beside it. The navigation mesh code never logs; it reports
// through this word and its callers turn failures into messages.
//
// Invariants:
// - A status is failed exactly when its top bit is set (negative as a signed number).
// - Detail bits are only meaningful together with one of the three state bits.
#include <cstdint>

using NavMeshStatus = uint32_t;

constexpr NavMeshStatus kStatusFailure = 0x80000000u;
constexpr NavMeshStatus kStatusSuccess = 0x40000000u;
constexpr NavMeshStatus kStatusInProgress = 0x20000000u;

constexpr NavMeshStatus kStatusDetailMask = 0x0FFFFFFFu;
constexpr NavMeshStatus kStatusWrongMagic = 0x1u;
constexpr NavMeshStatus kStatusWrongVersion = 0x2u;
constexpr NavMeshStatus kStatusOutOfMemory = 0x4u;
constexpr NavMeshStatus kStatusInvalidParam = 0x8u;
constexpr NavMeshStatus kStatusBufferTooSmall = 0x10u;
constexpr NavMeshStatus kStatusOutOfNodes = 0x20u;
constexpr NavMeshStatus kStatusPartialResult = 0x40u;

inline bool NavStatusFailed(NavMeshStatus status) { return (status & kStatusFailure) != 0; }
inline bool NavStatusSucceeded(NavMeshStatus status) { return (status & kStatusSuccess) != 0; }
inline bool NavStatusInProgress(NavMeshStatus status) { return (status & kStatusInProgress) != 0; }
inline bool NavStatusHasDetail(NavMeshStatus status, NavMeshStatus detail) { return (status & detail) != 0; }
