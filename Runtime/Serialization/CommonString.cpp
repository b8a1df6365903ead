#include "Runtime/Serialization/CommonString.h"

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
    const char* text;  // inside kBuffer
};

// The intern table: 19 buckets holding exactly the 100 names of the buffer. Read-only once
// built, so lookups need no lock.
struct InternTable
{
    enum { kBucketCount = 19 };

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
    static uint64_t LengthBit(const char* text) { return uint64_t(1) << strnlen(text, 63); }

    const char* Find(const char* text) const
    {
        // Most texts asked for (object names) are not common names: a text whose first byte and
        // length match none of them is answered without hashing it.
        if ((lengthsByFirstByte[static_cast<unsigned char>(text[0])] & LengthBit(text)) == 0)
            return nullptr;
        const uint32_t hash = HashText(text);
        for (const InternEntry& entry : buckets[hash % kBucketCount])
            if (entry.hash == hash && strcmp(entry.text, text) == 0)
                return entry.text;
        return nullptr;
    }

    dynamic_array<InternEntry> buckets[kBucketCount];
    uint64_t lengthsByFirstByte[256] = {};  // per first byte, the LengthBit of every common name
};

std::atomic<InternTable*> s_InternTable{nullptr};
std::mutex s_InternTableMutex;  // only taken while the table is built or freed

InternTable* GetInternTable()
{
    InternTable* table = s_InternTable.load(std::memory_order_acquire);
    if (table != nullptr)
        return table;
    InitializeInternTable();
    return s_InternTable.load(std::memory_order_acquire);
}

RegisterRuntimeInitializeAndCleanup s_InternTableRegistration(InitializeInternTable, CleanupInternTable, 0);
}  // namespace

uint32_t HashText(const char* text)
{
    uint32_t hash = 0;
    for (; *text != '\0'; ++text)
    {
        hash = (hash << 4) + uint32_t(int32_t(static_cast<signed char>(*text)));
        const uint32_t top = hash & 0xF0000000u;
        if (top != 0)
        {
            hash ^= top >> 24;
            hash &= ~top;
        }
    }
    return hash;
}

const char* FindInterned(const char* text)
{
    if (Contains(text))
        return text;
    return GetInternTable()->Find(text);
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
}  // namespace CommonString
