#pragma once
// The two flag words of serialization.
//
// TransferInstructionFlags is fixed for a whole transfer (what the caller wants done);
// TransferMetaFlags travel with each field (how the field is described and treated). Both
// values are stored in files (meta flags inside type-tree nodes), so the bit values below may
// never change, and a bit listed here may never be reused for something else.
#include <cstdint>

enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // Persistent pointers go through the (local file index, local identifier in file) form
    // that the persistent manager converts to and from instance IDs. Without it the instance
    // ID itself is stored in the file-index field.
    kInstanceIDRemapping = 0x1,
    // Type-tree generation gives nodes flagged kMetaSkipIndex the index -1.
    kApplySkipIndex = 0x20,
    // Carried by every transfer that reads from an opened serialized file.
    kLoadedFromSerializedFile = 0x100,
    // The stored data has the opposite byte order; every multi-byte scalar is swapped.
    kConvertEndianess = 0x200,
    // Type trees generated only for comparison, and the unused-asset pointer walk.
    kNoNonCriticalMetaFlags = 0x2000,
    // Copying values from one object into another: a component leaves out its owner link and
    // a transform its hierarchy links, in every transfer kind.
    kCopyValuesOnly = 0x4000,
    // An object read on the loading thread; immediate pointers resolve thread-safely.
    kThreadedLoadMode = 0x800000,
    // File flag: objects read from the file get every hide flag.
    kHideLoadedObjects = 0x1000000,
    // The pointer walk of the unused-asset collection (set together with 0x2000).
    kUnusedAssetWalk = 0x2000000,
    // Instantiation reading a copied state back (set together with 0x4000).
    kInstantiationRead = 0x10000000
};

enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    // Inner fields of persistent pointers, the "Array" node of strings, the packed colour's
    // "rgba", a named object's "m_Name". Stored only.
    kMetaInnerField = 0x1,
    // The pointer is followed by the dependency walk.
    kMetaDependencyPPtr = 0x40,
    // With kMetaInnerField, on a byte field that holds a boolean. Stored only.
    kMetaBooleanByte = 0x100,
    // On pose fields and name lists of a few classes. Stored only.
    kMetaStoredHint = 0x800,
    // The node takes no running index under kApplySkipIndex.
    kMetaSkipIndex = 0x1000,
    // The field is followed by padding to a 4-byte boundary.
    kMetaAlignAfter = 0x4000,
    // Some descendant carries kMetaAlignAfter: the node's stored size is not a fixed count.
    kMetaDescendantAligns = 0x8000,
    // A component's owner link (given as 0x10041 together with 0x40 and 0x1).
    kMetaOwnerLink = 0x10000,
    // Small vector values (Vector2f/3f/4f, Quaternionf, float colour). Stored only.
    kMetaCompactVector = 0x200000,
    // With kMetaInnerField on the "m_Bits" member of a BitField. Stored only.
    kMetaBitField = 0x400000
};

constexpr TransferInstructionFlags operator|(TransferInstructionFlags a, TransferInstructionFlags b)
{
    return TransferInstructionFlags(uint32_t(a) | uint32_t(b));
}
constexpr TransferInstructionFlags operator&(TransferInstructionFlags a, TransferInstructionFlags b)
{
    return TransferInstructionFlags(uint32_t(a) & uint32_t(b));
}
constexpr TransferInstructionFlags operator~(TransferInstructionFlags a)
{
    return TransferInstructionFlags(~uint32_t(a));
}
inline TransferInstructionFlags& operator|=(TransferInstructionFlags& a, TransferInstructionFlags b)
{
    return a = a | b;
}
inline TransferInstructionFlags& operator&=(TransferInstructionFlags& a, TransferInstructionFlags b)
{
    return a = a & b;
}

constexpr TransferMetaFlags operator|(TransferMetaFlags a, TransferMetaFlags b)
{
    return TransferMetaFlags(uint32_t(a) | uint32_t(b));
}
constexpr TransferMetaFlags operator&(TransferMetaFlags a, TransferMetaFlags b)
{
    return TransferMetaFlags(uint32_t(a) & uint32_t(b));
}
constexpr TransferMetaFlags operator~(TransferMetaFlags a) { return TransferMetaFlags(~uint32_t(a)); }
inline TransferMetaFlags& operator|=(TransferMetaFlags& a, TransferMetaFlags b) { return a = a | b; }
inline TransferMetaFlags& operator&=(TransferMetaFlags& a, TransferMetaFlags b) { return a = a & b; }

// Whether any bit of mask is set in flags.
constexpr bool HasFlag(TransferInstructionFlags flags, TransferInstructionFlags mask)
{
    return (uint32_t(flags) & uint32_t(mask)) != 0;
}
constexpr bool HasFlag(TransferMetaFlags flags, TransferMetaFlags mask)
{
    return (uint32_t(flags) & uint32_t(mask)) != 0;
}
