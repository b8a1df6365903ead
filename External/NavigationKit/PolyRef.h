#pragma once
// The 64-bit reference of a navigation polygon or off-mesh connection: bits 0-15 the polygon
// index (for a connection its record index), bits 16-19 the kind, bits 20-47 the tile slot index
// (0 for connections), bits 48-63 the salt of the slot or record it names.
//
// Invariants:
// - 0 means no polygon; a live slot's salt is never 0, so no live reference is 0.
// - A reference made before its slot or record was freed keeps the old salt and is stale.
#include <cstdint>

using PolyRef = uint64_t;

enum class PolyKind : uint32_t
{
    kGround = 0,
    kOffMeshConnection = 1,
};

constexpr uint32_t kPolyRefSaltBits = 16;
constexpr uint32_t kPolyRefTileBits = 28;
constexpr uint32_t kPolyRefPolyBits = 16;
constexpr uint32_t kMaxTileSlots = 1u << kPolyRefTileBits;
constexpr uint32_t kMaxPolysPerReference = 1u << kPolyRefPolyBits;

constexpr PolyRef EncodePolyRef(uint32_t salt, uint32_t tileIndex, uint32_t polyIndex, PolyKind kind)
{
    return (PolyRef(salt & 0xFFFFu) << 48) | (PolyRef(tileIndex & (kMaxTileSlots - 1)) << 20) |
           (PolyRef(uint32_t(kind) & 0xFu) << 16) | PolyRef(polyIndex & 0xFFFFu);
}

constexpr uint32_t PolyRefSalt(PolyRef ref) { return uint32_t(ref >> 48) & 0xFFFFu; }
constexpr uint32_t PolyRefTile(PolyRef ref) { return uint32_t(ref >> 20) & (kMaxTileSlots - 1); }
constexpr uint32_t PolyRefPoly(PolyRef ref) { return uint32_t(ref) & 0xFFFFu; }
constexpr PolyKind PolyRefKind(PolyRef ref) { return PolyKind((uint32_t(ref) >> 16) & 0xFu); }

// The salt that follows `salt` when its slot or record is freed: it wraps within 16 bits and
// skips 0.
constexpr uint32_t NextSalt(uint32_t salt)
{
    const uint32_t next = (salt + 1) & 0xFFFFu;
    return next == 0 ? 1 : next;
}
