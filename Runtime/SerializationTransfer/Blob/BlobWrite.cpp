/*
 * Builds a blob in one growing byte array, using a stack of blocks that each reserve a range and
 * remember a write position. Values go to the top block and advance its position; popping resumes
 * the block below where it stopped. A pointer is stored as the distance from its own slot to its
 * target, so TransferPtrImpl has to run before the target's block is pushed, while ReduceCopyImpl
 * runs once the target is complete and may swap it for an identical earlier range.
 */
#include "Runtime/SerializationTransfer/Blob/BlobWrite.h"

#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// Targets whose offset pointers are 64 bits wide.
bool UsesWideOffsetPointers(BuildTargetPlatform target) { return target == 19 || target == 24 || target == 25; }
} // namespace

BlobWrite::BlobWrite(container_type& blob, TransferInstructionFlags flags, BuildTargetPlatform targetPlatform)
    : m_Blob(blob), m_TargetPlatform(targetPlatform), m_StartNewBlock(true), m_ReduceCopy(false),
      m_Use64BitOffsetPtr(UsesWideOffsetPointers(targetPlatform)), m_SwapEndianess(HasFlag(flags, kConvertEndianess)),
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
    // Has to give the same start that TransferPtrImpl predicted, so nothing may be appended
    // between the two calls and both need the same alignment.
    const size_t start = AlignAddress(m_Blob.size(), alignment);
    m_Context.push_back(Block{start, 0, source, size});
    m_Blob.resize(start + size); // new bytes (padding included) are zero
    m_StartNewBlock = false;
}

void BlobWrite::Pop()
{
    if (!m_Context.empty())
        m_Context.pop_back();
}

void BlobWrite::AlignPosition(size_t alignment)
{
    if (m_Context.empty())
        return;
    Block& block = m_Context.back();
    const size_t aligned = AlignAddress(block.position, alignment);
    if (aligned <= block.size)
        block.position = aligned;
}

// Moves forward only and never past the block's end; any other request leaves the position as it
// is.
void BlobWrite::SkipTo(size_t end)
{
    if (m_Context.empty())
        return;
    Block& block = m_Context.back();
    if (end > block.offset + block.position && end <= block.offset + block.size)
        block.position = end - block.offset;
}

void BlobWrite::WriteBytes(const void* bytes, size_t size)
{
    if (m_Context.empty())
    {
        ErrorString("BlobWrite: a value was written outside of any block.");
        return;
    }
    Block& block = m_Context.back();
    // An oversized value is dropped whole and the position stays, so neighbouring blocks are not
    // overwritten.
    if (block.position + size > block.size)
    {
        ErrorString("BlobWrite: a structure wrote more bytes than its size; the value is dropped.");
        return;
    }
    memcpy(m_Blob.data() + block.offset + block.position, bytes, size);
    block.position += size;
}

size_t BlobWrite::EncodeOffset(int64_t offset, uint8_t (&bytes)[8]) const
{
    if (m_Use64BitOffsetPtr)
    {
        // Swapped, this puts the high word first with each word's bytes swapped.
        int64_t value = offset;
        if (m_SwapEndianess)
            SwapEndianBytes(value);
        memcpy(bytes, &value, sizeof(value));
        return sizeof(value);
    }
    // The second word extends the sign: -8 becomes {-8, -1}, which reads as a 64-bit -8 when both
    // words are kept.
    int32_t words[2] = {int32_t(offset), offset < 0 ? -1 : 0};
    if (offset < INT32_MIN || offset > INT32_MAX)
    {
        ErrorString("BlobWrite: the blob has grown beyond the reach of 32-bit offset pointers.");
        words[0] = words[1] = 0;
    }
    if (m_SwapEndianess)
    {
        SwapEndianBytes(words[0]);
        SwapEndianBytes(words[1]);
    }
    // For the running player the offset is followed by its sign word, so that the pointer reads
    // as OffsetPtr's 64-bit offset in place.
    const size_t size = HasOffsetPtrWithDebugPtr() ? 8 : 4;
    memcpy(bytes, words, size);
    return size;
}

void BlobWrite::TransferPtrImpl(bool isValidPtr, ReduceCopyData* data, size_t alignment)
{
    m_StartNewBlock = isValidPtr;
    const size_t pointerPosition = GetActiveOffset();
    // With 20 bytes in the blob, the slot at 8 and alignment 16, the target is 32 and the stored
    // offset 24.
    const size_t target = AlignAddress(m_Blob.size(), alignment);
    const int64_t offset = isValidPtr ? int64_t(target) - int64_t(pointerPosition) : 0;

    if (data != nullptr)
    {
        // The third value is the size before alignment padding, so cutting back to it removes the
        // padding along with the target.
        if (isValidPtr)
            *data = ReduceCopyData{pointerPosition, target, m_Blob.size()};
        else
            *data = ReduceCopyData{ReduceCopyData::kNull, ReduceCopyData::kNull, ReduceCopyData::kNull};
    }

    uint8_t bytes[8];
    WriteBytes(bytes, EncodeOffset(offset, bytes));
}

void BlobWrite::ReduceCopyImpl(const ReduceCopyData& data, size_t alignment)
{
    if (data.dataStart == ReduceCopyData::kNull || data.dataStart == 0)
        return;
    const size_t target = data.dataStart;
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
        uint8_t encoded[8];
        // The earlier copy usually lies before the slot, giving a negative offset. It is patched
        // straight into the slot because WriteBytes would write at the current block position.
        const size_t size = EncodeOffset(int64_t(start) - int64_t(data.ptrPosition), encoded);
        memcpy(m_Blob.data() + data.ptrPosition, encoded, size);
        m_Blob.resize(data.blobSize);
        return;
    }
}
