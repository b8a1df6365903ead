#pragma once
// BlobWrite: the transfer kind that builds a relocatable blob, one contiguous block in which
// structures refer to each other by offset pointers (OffsetPtr.h). Each structure's fields are
// written in place in its block; every non-null pointee gets a new block at the end of the blob
// and the pointer stores the distance to it. With de-duplication on, a pointee whose bytes
// (with everything written after it) equal an earlier range of the blob is dropped and the
// pointer refers to the earlier copy.
//
// The writer can build for the running player (target -2: a 32-bit offset followed by its sign
// word, which is OffsetPtr's 64-bit offset, so the blob is usable in place) or for another
// target, in that target's byte order and offset width (64-bit offsets for targets 19, 24 and
// 25).
//
//     dynamic_array<uint8_t, 16> blob;
//     BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
//     writer.Transfer(root, "Base");
//
// A structure's body transfers its scalars and its offset pointers in memory order; blobs hold
// no standard containers (arrays are offset pointers with a count: BlobArray through
// TransferBlobArray, or BlobArrayRef for a count that lies apart). Each member is placed at its
// alignment inside its record, as the compiler lays the record out.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/SerializationTransfer/Blob/BlobArrayRef.h"
#include "Runtime/SerializationTransfer/Blob/OffsetPtr.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/SwapEndianBytes.h"
#include "Runtime/SerializationTransfer/Transfer/TransferBase.h"

// Where a pointer and its pointee were written, for de-duplication. All three are kNull for a
// null pointer.
struct ReduceCopyData
{
    static constexpr size_t kNull = 0xFFFFF; // twenty bits set

    size_t ptrPosition; // the pointer's location in the blob
    size_t dataStart;   // where the pointee's block starts
    size_t blobSize;    // the blob's size before the pointee's block
};

class BlobWrite : public TransferBase
{
public:
    typedef dynamic_array<uint8_t, 16> container_type;

    // The blob belongs to the caller and is appended to.
    BlobWrite(container_type& blob, TransferInstructionFlags flags, BuildTargetPlatform targetPlatform);

    bool IsWriting() const { return true; }
    bool IsWritingPPtr() const { return true; }
    bool IsSerializingForGameRelease() const { return true; }
    bool IsWritingGameReleaseData() const { return true; }
    bool ConvertEndianess() const { return m_SwapEndianess; }
    bool NeedsInstanceIDRemapping() const { return HasFlag(m_Flags, kInstanceIDRemapping); }
    // For -1: whether the target is a real platform (positive); else whether it is the target.
    bool IsBuildingTargetPlatform(BuildTargetPlatform platform) const;
    BuildTargetPlatform GetBuildingTargetPlatform() const { return m_TargetPlatform; }
    BuildTargetSelection GetBuildingTarget() const { return BuildTargetSelection(m_TargetPlatform, 0); }
    bool Use64BitOffsetPtr() const { return m_Use64BitOffsetPtr; }
    bool HasOffsetPtrWithDebugPtr() const { return m_TargetPlatform == kBuildNoTargetPlatform; }
    bool AllowDataLayoutValidation() const { return HasOffsetPtrWithDebugPtr() == !m_Use64BitOffsetPtr; }

    // De-duplication of pointees (off by default).
    void SetReduceCopy(bool reduceCopy) { m_ReduceCopy = reduceCopy; }

    // A structure: in a block of its own when a new block is due (the root, a pointee), else in
    // place in the open block.
    template<class T> void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    // An offset pointer to one structure.
    template<class T>
    void Transfer(OffsetPtr<T>& pointer, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferOffsetPtr(pointer, pointer.IsNull() ? 0 : 1, name, metaFlags);
    }
    // A blob array: its count and offset pointer in place, in the order they lie in the record,
    // and its elements in a block of their own.
    template<class T>
    void Transfer(BlobArrayRef<T>& array, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        uint32_t count = uint32_t(array.size());
        if (array.CountComesFirst())
            Transfer(count, "size");
        TransferOffsetPtr(array.GetOffsetPtr(), count, name, metaFlags);
        if (!array.CountComesFirst())
            Transfer(count, "size");
    }
    // An offset pointer to count elements (a blob array's data); count 0 writes a null pointer.
    template<class T>
    void TransferOffsetPtr(OffsetPtr<T>& pointer, size_t count, const char* name,
                           TransferMetaFlags metaFlags = kNoTransferFlags);

    // A scalar at the active offset, in the target's byte order.
    template<class T> void TransferBasicData(T& data)
    {
        if (m_SwapEndianess)
        {
            T swapped = data;
            SwapEndianBytes(swapped);
            WriteBytes(&swapped, sizeof(T));
        }
        else
        {
            WriteBytes(&data, sizeof(T));
        }
    }

    // The open block's start plus its write position, and that place in the blob.
    size_t GetActiveOffset() const;
    uint8_t* GetActiveBlobPtr() { return m_Blob.data() + GetActiveOffset(); }

    // Starts a block of size bytes at the blob's end rounded up to alignment (zero-filled).
    void Push(size_t size, const void* source, size_t alignment);
    void Pop();
    // Writes an offset pointer at the active offset (its target is where the next block of the
    // alignment will start) and records where, for ReduceCopyImpl.
    void TransferPtrImpl(bool isValidPtr, ReduceCopyData* data, size_t alignment);
    // Replaces the pointee just written by an equal earlier range, when there is one.
    void ReduceCopyImpl(const ReduceCopyData& data, size_t alignment);
    static size_t AlignAddress(size_t address, size_t alignment)
    {
        return (address + alignment - 1) & ~(alignment - 1);
    }
    // Layout checks are a tool-side matter; the player writes without them.
    void ValidateSerializedLayout(const void*, size_t) {}

    // Moves the open block's write position up to a multiple of alignment (padding stays zero).
    void AlignPosition(size_t alignment);
    // Moves the open block's write position up to the blob offset end (never back).
    void SkipTo(size_t end);
    // Records align to 4 after a run of bools.
    void Align() { AlignPosition(4); }

    // Writes bytes at the active offset and advances; a write past the open block's end is
    // refused with an error (the structure's body does not match its size).
    void WriteBytes(const void* bytes, size_t size);

    size_t GetBlockDepth() const { return m_Context.size(); }

private:
    // The stored bytes of an offset pointer in the target's width and byte order: the size used.
    size_t EncodeOffset(int64_t offset, uint8_t (&bytes)[8]) const;

    struct Block
    {
        size_t offset;      // start in the blob
        size_t position;    // write position within the block
        const void* source; // the structure written into it
        size_t size;        // bytes
    };

    container_type& m_Blob;
    BuildTargetPlatform m_TargetPlatform;
    bool m_StartNewBlock;
    bool m_ReduceCopy;
    bool m_Use64BitOffsetPtr;
    bool m_SwapEndianess;
    dynamic_array<Block> m_Context;
};

template<class T> void BlobWrite::Transfer(T& data, const char*, TransferMetaFlags)
{
    const bool ownBlock = m_StartNewBlock;
    if (ownBlock)
        Push(sizeof(T), &data, alignof(T));
    else
        AlignPosition(alignof(T));
    const size_t start = GetActiveOffset();
    SerializeTraits<T>::Transfer(data, *this);
    if (ownBlock)
        Pop();
    else
        SkipTo(start + sizeof(T)); // past the record's tail padding
}

template<class T> void BlobWrite::TransferOffsetPtr(OffsetPtr<T>& pointer, size_t count, const char*, TransferMetaFlags)
{
    // A pointer written on its own (not as a member of a structure) gets a block of its own.
    const bool ownBlock = m_StartNewBlock;
    if (ownBlock)
        Push(AlignAddress(sizeof(OffsetPtr<T>), 4), &pointer, 4);
    else
        AlignPosition(4);

    const bool valid = !pointer.IsNull() && count > 0;
    ReduceCopyData reduce;
    TransferPtrImpl(valid, &reduce, alignof(T));
    if (valid)
    {
        T* elements = pointer.Get();
        Push(count * sizeof(T), elements, alignof(T));
        for (size_t i = 0; i < count; ++i)
            Transfer(elements[i], "data");
        Pop();
        if (m_ReduceCopy)
            ReduceCopyImpl(reduce, alignof(T));
    }

    if (ownBlock)
        Pop();
}
