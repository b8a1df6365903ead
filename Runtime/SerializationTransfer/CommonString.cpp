#include "Runtime/SerializationTransfer/CommonString.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"

namespace CommonString
{
namespace
{
struct InternEntry
{
    uint32_t hash;
    const char* text; // inside kBuffer
};

// The intern table: 19 buckets holding exactly the 100 names of the buffer. Read-only once
// built, so lookups need no lock.
struct InternTable
{
    enum
    {
        kBucketCount = 19
    };

    InternTable()
    {
        for (dynamic_array<InternEntry>& bucket : buckets)
            bucket.set_memory_label(kMemString);
        for (uint32_t i = 0; i < kCount; ++i)
        {
            const char* text = kBuffer + kOffsets.offsets[i];
            const uint32_t hash = HashText(text);
            buckets[hash % kBucketCount].push_back(InternEntry{hash, text});
            lengthsByFirstByte[static_cast<unsigned char>(text[0])] |= LengthBit(text);
        }
        for (dynamic_array<InternEntry>& bucket : buckets)
            bucket.shrink_to_fit();
    }

    // Bit min(length, 63) of a text's length.
    static uint64_t LengthBit(size_t length) { return uint64_t(1) << (length < 63 ? length : 63); }
    static uint64_t LengthBit(const char* text) { return LengthBit(strnlen(text, 63)); }

    const char* Find(const char* text, size_t length) const
    {
        // Most texts asked for (object names) are not common names: a text whose first byte and
        // length match none of them is answered without hashing it.
        const unsigned char first = length != 0 ? static_cast<unsigned char>(text[0]) : 0;
        if ((lengthsByFirstByte[first] & LengthBit(length)) == 0)
            return nullptr;
        const uint32_t hash = HashText(text, length);
        // strncmp stops at the entry's NUL, so a shorter entry is never read past its end.
        for (const InternEntry& entry : buckets[hash % kBucketCount])
            if (entry.hash == hash && strncmp(entry.text, text, length) == 0 && entry.text[length] == '\0')
                return entry.text;
        return nullptr;
    }

    dynamic_array<InternEntry> buckets[kBucketCount];
    uint64_t lengthsByFirstByte[256] = {}; // per first byte, the LengthBit of every common name
};

std::atomic<InternTable*> s_InternTable{nullptr};
std::mutex s_InternTableMutex; // only taken while the table is built or freed

InternTable* GetInternTable()
{
    InternTable* table = s_InternTable.load(std::memory_order_acquire);
    if (table != nullptr)
        return table;
    InitializeInternTable();
    return s_InternTable.load(std::memory_order_acquire);
}

RegisterRuntimeInitializeAndCleanup s_InternTableRegistration(InitializeInternTable, CleanupInternTable, 0);
} // namespace

uint32_t HashText(const char* text, size_t length)
{
    uint32_t hash = 0;
    for (size_t i = 0; i < length; ++i)
    {
        hash = (hash << 4) + uint32_t(int32_t(static_cast<signed char>(text[i])));
        const uint32_t top = hash & 0xF0000000u;
        if (top != 0)
        {
            hash ^= top >> 24;
            hash &= ~top;
        }
    }
    return hash;
}

uint32_t HashText(const char* text) { return HashText(text, strlen(text)); }

const char* FindInterned(const char* text) { return FindInterned(text, strlen(text)); }

const char* FindInterned(const char* text, size_t length)
{
    // A text inside the buffer stands for itself when it ends where a buffer text ends.
    if (Contains(text) && length < size_t(BufferEnd() - text) && text[length] == '\0')
        return text;
    return GetInternTable()->Find(text, length);
}

void InitializeInternTable()
{
    std::lock_guard<std::mutex> lock(s_InternTableMutex);
    if (s_InternTable.load(std::memory_order_relaxed) != nullptr)
        return;
    s_InternTable.store(KAVRI_NEW(InternTable, kMemString)(), std::memory_order_release);
}

void CleanupInternTable()
{
    std::lock_guard<std::mutex> lock(s_InternTableMutex);
    InternTable* table = s_InternTable.exchange(nullptr, std::memory_order_acq_rel);
    KAVRI_DELETE(table, kMemString);
}
} // namespace CommonString
