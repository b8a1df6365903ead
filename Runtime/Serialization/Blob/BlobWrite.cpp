/*
 * Builds a relocatable blob as a stack of blocks inside one growing byte buffer. Push reserves
 * zeroed space at the aligned end, WriteBytes fills the top block from its own position, and Pop
 * returns to the enclosing block. TransferPtrImpl writes a pointer as the distance to where the
 * next block will start, so that block has to be pushed next and with the same alignment. Once its
 * data is written, ReduceCopyImpl can redirect the pointer to an equal earlier range and cut the
 * new bytes off.
 */
#include "Runtime/Serialization/Blob/BlobWrite.h"

#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// Targets whose offset pointers are 64 bits wide.
bool UsesWideOffsetPointers(BuildTargetPlatform target)
{
    return target == 19 || target == 24 || target == 25;
}

// The slot after each offset pointer of a blob for the running player, where readers may keep
// the resolved address (pointer-sized).
const size_t kDebugPtrSlotSize = 8;
}  // namespace

BlobWrite::BlobWrite(container_type& blob, TransferInstructionFlags flags, BuildTargetPlatform targetPlatform)
    : m_Blob(blob),
      m_TargetPlatform(targetPlatform),
      m_StartNewBlock(true),
      m_ReduceCopy(false),
      m_Use64BitOffsetPtr(UsesWideOffsetPointers(targetPlatform)),
      m_SwapEndianess(HasFlag(flags, kConvertEndianess)),
      m_Context(kMemSerialization)
{
    m_Flags = flags;
}

bool BlobWrite::IsBuildingTargetPlatform(BuildTargetPlatform platform) const
{
    if (platform == kBuildAnyPlayerData)
        return m_TargetPlatform > 0;
    return m_TargetPlatform == platform;
}

size_t BlobWrite::GetActiveOffset() const
{
    if (m_Context.empty())
        return 0;
    const Block& block = m_Context.back();
    return block.offset + block.position;
}

void BlobWrite::Push(size_t size, const void* source, size_t alignment)
{
    const size_t start = AlignAddress(m_Blob.size(), alignment);
    // Blocks are kept as offsets, not addresses, because the resize below may move the whole
    // buffer. With 13 bytes in the blob and alignment 8, the block starts at 16.
    m_Context.push_back(Block{start, 0, source, size});
    m_Blob.resize(start + size);  // new bytes (padding included) are zero
    m_StartNewBlock = false;
}

void BlobWrite::Pop()
{
    if (!m_Context.empty())
        m_Context.pop_back();
}

void BlobWrite::WriteBytes(const void* bytes, size_t size)
{
    if (m_Context.empty())
    {
        ErrorString("BlobWrite: a value was written outside of any block.");
        return;
    }
    Block& block = m_Context.back();
    // A value goes in whole or not at all, so a block can't run over into the bytes of the next
    // one.
    if (block.position + size > block.size)
    {
        ErrorString("BlobWrite: a structure wrote more bytes than its size; the value is dropped.");
        return;
    }
    memcpy(m_Blob.data() + block.offset + block.position, bytes, size);
    block.position += size;
}

void BlobWrite::TransferPtrImpl(bool isValidPtr, ReduceCopyData* data, size_t alignment)
{
    m_StartNewBlock = isValidPtr;
    const size_t pointerPosition = GetActiveOffset();
    const size_t target = AlignAddress(m_Blob.size(), alignment);
    const int64_t offset = isValidPtr ? int64_t(target) - int64_t(pointerPosition) : 0;

    if (data != nullptr)
    {
        // The size is noted before any padding, so that cutting the blob back to it removes the
        // alignment gap along with the data.
        if (isValidPtr)
            *data = ReduceCopyData{pointerPosition, target, m_Blob.size()};
        else
            *data = ReduceCopyData{ReduceCopyData::kNull, ReduceCopyData::kNull, ReduceCopyData::kNull};
    }

    if (m_Use64BitOffsetPtr)
    {
        int64_t value = offset;
        TransferBasicData(value);
    }
    else
    {
        int32_t value = int32_t(offset);
        if (offset < INT32_MIN || offset > INT32_MAX)
        {
            ErrorString("BlobWrite: the blob has grown beyond the reach of 32-bit offset pointers.");
            value = 0;
        }
        TransferBasicData(value);
    }
    if (HasOffsetPtrWithDebugPtr())
    {
        // The bytes are zero already; writing them moves the block's position past the slot, so
        // the next member lands behind it.
        const uint8_t zeros[kDebugPtrSlotSize] = {};
        WriteBytes(zeros, sizeof(zeros));
    }
}

void BlobWrite::ReduceCopyImpl(const ReduceCopyData& data, size_t alignment)
{
    if (data.dataStart == ReduceCopyData::kNull || data.dataStart == 0)
        return;
    const size_t target = data.dataStart;
    // When nothing was pushed, the aligned target can lie past the end (size 13, target 16), and
    // the subtraction below would wrap around.
    if (target > m_Blob.size())
        return;
    const size_t length = m_Blob.size() - target;
    const uint8_t* bytes = m_Blob.data();
    // Only ranges that end before the new block may be reused: they survive cutting it off.
    for (size_t start = 0; start < target && start + length <= data.blobSize; start += alignment)
    {
        if (memcmp(bytes + start, bytes + target, length) != 0)
            continue;

        // Point at the earlier copy and drop the new one.
        const int64_t offset = int64_t(start) - int64_t(data.ptrPosition);
        // The block has moved on past the pointer, so it is patched in place and byte-swapped here
        // by hand. A copy at 8 for a pointer at 20 gives -12.
        uint8_t* pointer = m_Blob.data() + data.ptrPosition;
        if (m_Use64BitOffsetPtr)
        {
            int64_t value = offset;
            if (m_SwapEndianess)
                SwapEndianBytes(value);
            memcpy(pointer, &value, sizeof(value));
        }
        else
        {
            int32_t value = int32_t(offset);
            if (m_SwapEndianess)
                SwapEndianBytes(value);
            memcpy(pointer, &value, sizeof(value));
        }
        m_Blob.resize(data.blobSize);
        return;
    }
}
