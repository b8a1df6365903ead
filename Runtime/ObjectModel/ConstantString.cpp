#include "Runtime/ObjectModel/ConstantString.h"

#include <atomic>
#include <cstring>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/SerializationTransfer/CommonString.h"

namespace
{
const size_t kHeaderSize = 4;

uint32_t* HeaderOf(const char* text) { return reinterpret_cast<uint32_t*>(const_cast<char*>(text) - kHeaderSize); }

// A new block holding the text's first length bytes and a NUL, its count at 1.
const char* AllocateBlock(const char* text, size_t length, MemLabelId label)
{
    char* block = static_cast<char*>(KAVRI_MALLOC_ALIGNED(label, length + 1 + kHeaderSize, 16));
    const uint32_t header = 1u | (uint32_t(label.identifier) << ConstantString::kLabelShift);
    memcpy(block, &header, sizeof(header));
    memcpy(block + kHeaderSize, text, length);
    block[kHeaderSize + length] = '\0';
    return block + kHeaderSize;
}

// Adds a holder unless the block already has the most it can count.
bool TryAddHolder(const char* text)
{
    std::atomic_ref<uint32_t> header(*HeaderOf(text));
    uint32_t value = header.load(std::memory_order_relaxed);
    do
    {
        if ((value & ConstantString::kCountMask) == ConstantString::kMaxHolders)
            return false;
    } while (!header.compare_exchange_weak(value, value + 1, std::memory_order_relaxed));
    return true;
}
} // namespace

ConstantString::ConstantString() : m_Buffer(CommonString::Empty()) {}

bool ConstantString::IsCommonString() const { return m_Buffer != nullptr && CommonString::Contains(m_Buffer); }

void ConstantString::AssignText(const char* text, MemLabelId label)
{
    if (text == nullptr)
        text = CommonString::Empty(); // no name: the shared empty text
    AssignText(text, strlen(text), label);
}

void ConstantString::AssignText(const char* text, size_t length, MemLabelId label)
{
    // The copy is made before the old text is released: the text may be the old one.
    length = strnlen(text, length);
    const char* common = CommonString::FindInterned(text, length);
    const char* buffer = common != nullptr ? common : AllocateBlock(text, length, label);
    Release();
    m_Buffer = buffer;
}

void ConstantString::Assign(const ConstantString& other)
{
    if (&other == this)
        return;
    // Take the other's text before releasing ours: the two may share one block.
    const char* text = other.m_Buffer;
    if (text != nullptr && !CommonString::Contains(text) && !TryAddHolder(text))
    {
        // The block is full: this holder gets its own copy, under the same label.
        const uint32_t header = std::atomic_ref<uint32_t>(*HeaderOf(text)).load(std::memory_order_relaxed);
        text = AllocateBlock(text, strlen(text), MemLabelId(MemLabelIdentifier(header >> kLabelShift)));
    }
    Release();
    m_Buffer = text;
}

void ConstantString::Release()
{
    const char* text = m_Buffer;
    m_Buffer = nullptr;
    if (text == nullptr || CommonString::Contains(text))
        return;
    std::atomic_ref<uint32_t> header(*HeaderOf(text));
    const uint32_t previous = header.fetch_sub(1, std::memory_order_acq_rel);
    if ((previous & kCountMask) == 1)
        free_alloc_internal(HeaderOf(text), MemLabelId(MemLabelIdentifier(previous >> kLabelShift)));
}

void ConstantString::Reset()
{
    Release();
    m_Buffer = CommonString::Empty();
}

bool operator==(const ConstantString& a, const ConstantString& b)
{
    if (a.m_Buffer == b.m_Buffer)
        return true;
    if (a.m_Buffer == nullptr || b.m_Buffer == nullptr)
        return false;
    return strcmp(a.m_Buffer, b.m_Buffer) == 0;
}

bool operator==(const ConstantString& a, const char* text)
{
    if (a.m_Buffer == nullptr || text == nullptr)
        return a.m_Buffer == text;
    return strcmp(a.m_Buffer, text) == 0;
}
