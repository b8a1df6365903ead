#pragma once
// A serialized reference to a byte range of another file: the path of the file ("m_Source"),
// the position of the data in it ("m_Offset") and its length ("m_Size"). Audio clips keep
// their streamed data this way, read later through the asynchronous reader.
//
// Stored as "m_Source" (string), padding to 4 bytes, then the two 64-bit values, each field an
// inner field of the type tree.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

struct StreamedResource
{
    KavriStr m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    DECLARE_SERIALIZE_NO_PPTR(StreamedResource)

    bool operator==(const StreamedResource& other) const
    {
        return m_Source == other.m_Source && m_Offset == other.m_Offset && m_Size == other.m_Size;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
};

template<class TransferFunction> void StreamedResource::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Source, "m_Source", kMetaInnerField);
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset", kMetaInnerField);
    transfer.Transfer(m_Size, "m_Size", kMetaInnerField);
}
