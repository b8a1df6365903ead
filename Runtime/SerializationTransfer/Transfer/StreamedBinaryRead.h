#pragma once
// StreamedBinaryRead<kSwap>: the fast reading kind. Fields are stored one after another in the
// order of the transfer body, without names, types or sizes beyond element counts:
//   scalar   its 1, 2, 4 or 8 bytes in the stream's byte order (a bool is one byte)
//   array    signed 32-bit element count, then the elements
//   string   signed 32-bit length, the bytes, padding to a multiple of 4
//   Align    skips to the next multiple of 4 of the position
// kSwap = false reads the machine's own byte order; true swaps every scalar after reading.
//
// Stored data may come from downloaded files: an element count is checked against the bytes
// that remain before anything is allocated for it, and a count that cannot fit is refused (the
// reader logs the corruption message and goes out of bounds; the container is left empty).
// Arrays of plain elements are read with one block copy in the native kind.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/SerializationTransfer/Transfer/CachedReader.h"
#include "Runtime/SerializationTransfer/Transfer/ResourceImage.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/SwapEndianBytes.h"
#include "Runtime/SerializationTransfer/Transfer/TransferBase.h"

namespace StreamedBinaryDetail
{
template<class T> struct IsDynamicArray : std::false_type
{
};
template<class T, size_t A> struct IsDynamicArray<dynamic_array<T, A>> : std::true_type
{
};
}

template<bool kSwap> class StreamedBinaryRead : public TransferBase
{
public:
    StreamedBinaryRead() {}

    // Sets the flags and the label of what reading creates, clears the user data, and returns
    // the reader for the caller to BeginReading.
    CachedReader& Init(TransferInstructionFlags flags, MemLabelId label = kMemDefault)
    {
        m_Flags = flags;
        m_MemLabel = label;
        m_UserData = nullptr;
        return m_Cache;
    }

    CachedReader& GetCachedReader() { return m_Cache; }

    bool IsReading() const { return true; }
    bool ConvertEndianess() const { return kSwap; }
    bool NeedsInstanceIDRemapping() const { return IsFlagSet(kInstanceIDRemapping); }

    template<class T> void Transfer(T& data, const char* /*name*/, TransferMetaFlags /*metaFlags*/ = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* /*name*/, const char* /*typeName*/,
                                TransferMetaFlags /*metaFlags*/ = kNoTransferFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            uint8_t stored;
            m_Cache.Read(stored);
            data = stored != 0;
        }
        else
        {
            m_Cache.Read(data);
            if constexpr (kSwap)
                SwapEndianBytes(data);
        }
    }

    template<class T> void TransferSTLStyleArray(T& data, TransferMetaFlags metaFlags = kNoTransferFlags);
    template<class T> void TransferSTLStyleMap(T& data, TransferMetaFlags metaFlags = kNoTransferFlags);

    // A raw block: its 4-byte size here, its bytes later through TransferTypelessData. A size
    // larger than the remaining data is refused and reported as 0.
    void TransferTypeless(uint32_t* byteSize, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    // Reads byteSize bytes into data (skips them when data is null), then aligns.
    void TransferTypelessData(uint32_t byteSize, void* data, TransferMetaFlags metaFlags = kNoTransferFlags);

    // Reads a stored string and hands its bytes (not NUL-terminated) to assign(text, length):
    // straight out of the read block when they lie in it, so that a caller keeping its own copy
    // (a ConstantString) copies once. A damaged length hands over the empty text.
    template<class Assign> void ReadStringBytes(Assign&& assign)
    {
        m_Cache.ClearActiveResourceImage();
        int32_t count;
        ReadElementCount<char>(count);
        if (const uint8_t* bytes = m_Cache.PeekInBlock(size_t(count)))
        {
            assign(reinterpret_cast<const char*>(bytes), size_t(count));
            m_Cache.Skip(size_t(count));
        }
        else
        {
            KavriStr text(size_t(count), '\0');
            m_Cache.Read(text.data(), size_t(count));
            assign(text.data(), size_t(count));
        }
        m_Cache.Align();
    }

    void ReadDirect(void* data, size_t size) { m_Cache.Read(data, size); }
    void Align() { m_Cache.Align(); }
    // The next array of plain elements is taken from this resource image of the source.
    void EnableResourceImage(ActiveResourceImage kind) { m_Cache.SetActiveResourceImage(kind); }

private:
    // Reads an element count and checks that count elements can follow; false (count 0) when
    // they cannot.
    template<class Element> bool ReadElementCount(int32_t& count);
    template<class T> void AdoptResourceImageArray(T& data, int32_t count);

    CachedReader m_Cache;
};

template<bool kSwap> template<class Element> bool StreamedBinaryRead<kSwap>::ReadElementCount(int32_t& count)
{
    TransferBasicData(count);
    if (count < 0)
    {
        // No data is that long: the range check reports the damage.
        m_Cache.CheckReadable(size_t(-1));
        count = 0;
        return false;
    }
    const size_t minimum = SerializeTraits<Element>::MinimumStoredSize();
    if (!m_Cache.CheckReadable(size_t(count) * minimum))
    {
        count = 0;
        return false;
    }
    return true;
}

template<bool kSwap> template<class T> void StreamedBinaryRead<kSwap>::AdoptResourceImageArray(T& data, int32_t count)
{
    typedef typename T::value_type Element;
    uint32_t offset = 0;
    TransferBasicData(offset);
    const size_t byteSize = size_t(count) * sizeof(Element);
    void* bytes = m_Cache.GetResourceImageBytes(offset, byteSize);
    if (bytes == nullptr || count == 0)
    {
        data.clear();
        return;
    }
    if (reinterpret_cast<uintptr_t>(bytes) % alignof(Element) == 0)
    {
        // Refers to the image in place; the array never frees it.
        data.assign_external(static_cast<Element*>(bytes), size_t(count));
    }
    else
    {
        data.clear();
        SerializeTraits<T>::ResizeSTLStyleArray(data, size_t(count), m_MemLabel);
        memcpy(static_cast<void*>(data.data()), bytes, byteSize);
    }
}

template<bool kSwap>
template<class T>
void StreamedBinaryRead<kSwap>::TransferSTLStyleArray(T& data, TransferMetaFlags /*metaFlags*/)
{
    typedef SerializeTraits<T> Traits;
    typedef typename Traits::value_type Element;
    constexpr bool kPlainElements = SerializeTraits<Element>::AllowTransferOptimization();

    if constexpr (StreamedBinaryDetail::IsDynamicArray<T>::value && kPlainElements)
    {
        if (m_Cache.IsResourceImageActive())
        {
            int32_t count;
            TransferBasicData(count);
            if (count < 0)
                count = 0;
            AdoptResourceImageArray(data, count);
            m_Cache.ClearActiveResourceImage();
            return;
        }
    }
    m_Cache.ClearActiveResourceImage();

    int32_t count;
    ReadElementCount<Element>(count);
    Traits::ResizeSTLStyleArray(data, size_t(count), m_MemLabel);
    if (count == 0)
        return;
    if constexpr (kPlainElements)
    {
        if (data.size() != size_t(count))
        {
            // The container had no room (a blob array whose allocator ran out): its stored
            // elements are skipped so that the fields after it read from their place.
            m_Cache.Skip(size_t(count) * sizeof(Element));
            return;
        }
    }

    // Single bytes read the same in either byte order.
    if constexpr ((!kSwap || sizeof(Element) == 1) && kPlainElements && Traits::IsContinousMemoryArray())
    {
        m_Cache.Read(static_cast<void*>(data.data()), size_t(count) * sizeof(Element));
    }
    else
    {
        for (auto& element : data)
        {
            SerializeTraits<Element>::Transfer(element, *this);
            if (m_Cache.IsOutOfBounds())
                break; // the rest keeps its default value
        }
    }
}

template<bool kSwap>
template<class T>
void StreamedBinaryRead<kSwap>::TransferSTLStyleMap(T& data, TransferMetaFlags /*metaFlags*/)
{
    typedef typename SerializeTraits<T>::value_type Element;
    int32_t count;
    ReadElementCount<Element>(count);
    data.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        Element element{};
        SerializeTraits<Element>::Transfer(element, *this);
        if (m_Cache.IsOutOfBounds())
            break;
        data.insert(std::move(element));
    }
}

extern template class StreamedBinaryRead<false>;
extern template class StreamedBinaryRead<true>;
