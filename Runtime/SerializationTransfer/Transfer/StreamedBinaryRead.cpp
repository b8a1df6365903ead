#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"

template<bool kSwap>
void StreamedBinaryRead<kSwap>::TransferTypeless(uint32_t* byteSize, const char* /*name*/,
                                                 TransferMetaFlags /*metaFlags*/)
{
    uint32_t size = 0;
    TransferBasicData(size);
    // The caller sizes its buffer from this value: never hand out more than can follow.
    if (!m_Cache.CheckReadable(size))
        size = 0;
    *byteSize = size;
}

template<bool kSwap>
void StreamedBinaryRead<kSwap>::TransferTypelessData(uint32_t byteSize, void* data, TransferMetaFlags /*metaFlags*/)
{
    // The writer pads after the block even when it is empty; so does the type tree.
    if (byteSize != 0)
    {
        if (data != nullptr)
            m_Cache.Read(data, byteSize);
        else
            m_Cache.Skip(byteSize);
    }
    m_Cache.Align();
}

template class StreamedBinaryRead<false>;
template class StreamedBinaryRead<true>;
