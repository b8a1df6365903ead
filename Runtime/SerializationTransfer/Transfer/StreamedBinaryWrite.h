#pragma once
// StreamedBinaryWrite<kSwap>: writes fields in the stream form StreamedBinaryRead reads (see
// there). kSwap = false writes the machine's own byte order; true swaps every scalar before
// writing it. `Align` writes zero bytes up to the next multiple of 4 of the position.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include "Runtime/SerializationTransfer/Transfer/CachedWriter.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/SwapEndianBytes.h"
#include "Runtime/SerializationTransfer/Transfer/TransferBase.h"

// Build descriptions handed through by the authoring side; the player does not use them.
struct BuildUsageTag
{
};
struct GlobalBuildData
{
};

template<bool kSwap> class StreamedBinaryWrite : public TransferBase
{
public:
    StreamedBinaryWrite() {}

    // Sets the flags and the target, clears the user data, and returns the writer for the
    // caller to BeginWriting.
    CachedWriter& Init(TransferInstructionFlags flags, BuildTargetSelection target)
    {
        m_Flags = flags;
        m_Target = target;
        m_UserData = nullptr;
        return m_Cache;
    }
    // The same, continuing where an existing writer stands.
    CachedWriter& Init(const CachedWriter& writer, TransferInstructionFlags flags, BuildTargetSelection target,
                       const BuildUsageTag& /*usage*/, const GlobalBuildData& /*globalData*/)
    {
        m_Cache = writer;
        return Init(flags, target);
    }

    CachedWriter& GetCachedWriter() { return m_Cache; }

    bool IsWriting() const { return true; }
    bool ConvertEndianess() const { return kSwap; }
    bool NeedsInstanceIDRemapping() const { return IsFlagSet(kInstanceIDRemapping); }
    BuildTargetSelection GetBuildingTarget() const { return m_Target; }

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

    template<class T> void TransferBasicData(const T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            m_Cache.Write(uint8_t(data ? 1 : 0));
        }
        else if constexpr (kSwap)
        {
            T swapped = data;
            SwapEndianBytes(swapped);
            m_Cache.Write(swapped);
        }
        else
        {
            m_Cache.Write(data);
        }
    }

    template<class T> void TransferSTLStyleArray(T& data, TransferMetaFlags /*metaFlags*/ = kNoTransferFlags)
    {
        typedef SerializeTraits<T> Traits;
        typedef typename Traits::value_type Element;
        int32_t count = int32_t(data.size());
        TransferBasicData(count);
        if constexpr ((!kSwap || sizeof(Element) == 1) && SerializeTraits<Element>::AllowTransferOptimization() &&
                      Traits::IsContinousMemoryArray())
        {
            if (count != 0)
                WriteDirect(data.data(), size_t(count) * sizeof(Element));
        }
        else
        {
            for (auto& element : data)
                SerializeTraits<Element>::Transfer(element, *this);
        }
    }

    // Elements of associative containers are const; each is written from a copy.
    template<class T> void TransferSTLStyleMap(T& data, TransferMetaFlags /*metaFlags*/ = kNoTransferFlags)
    {
        typedef typename SerializeTraits<T>::value_type Element;
        int32_t count = int32_t(data.size());
        TransferBasicData(count);
        for (const auto& element : data)
        {
            Element copy(element);
            SerializeTraits<Element>::Transfer(copy, *this);
        }
    }

    void TransferTypeless(uint32_t* byteSize, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    // Writes the bytes, then aligns.
    void TransferTypelessData(uint32_t byteSize, void* data, TransferMetaFlags metaFlags = kNoTransferFlags);

    void WriteDirect(const void* data, size_t size) { m_Cache.Write(data, size); }
    void Align() { m_Cache.Align(); }

private:
    CachedWriter m_Cache;
    BuildTargetSelection m_Target;
};

extern template class StreamedBinaryWrite<false>;
extern template class StreamedBinaryWrite<true>;
