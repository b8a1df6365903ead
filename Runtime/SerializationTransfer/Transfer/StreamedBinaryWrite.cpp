/*
 * Writes a raw block in two calls, its 4-byte size first and its bytes with padding later, for
 * both byte orders.
 */
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"

template<bool kSwap>
void StreamedBinaryWrite<kSwap>::TransferTypeless(uint32_t* byteSize, const char* /*name*/,
                                                  TransferMetaFlags /*metaFlags*/)
{
    TransferBasicData(*byteSize);
}

template<bool kSwap>
void StreamedBinaryWrite<kSwap>::TransferTypelessData(uint32_t byteSize, void* data, TransferMetaFlags /*metaFlags*/)
{
    if (data != nullptr)
    {
        m_Cache.Write(data, byteSize);
    }
    else
    {
        // Without data the announced size is still honoured, so the stream stays readable.
        static const uint8_t kZeros[256] = {};
        // A size of 600 goes out as 256, 256 and 88.
        for (uint32_t left = byteSize; left != 0;)
        {
            const uint32_t piece = left < sizeof(kZeros) ? left : uint32_t(sizeof(kZeros));
            m_Cache.Write(kZeros, piece);
            left -= piece;
        }
    }
    // Needed after an empty block too, since the reader aligns there as well.
    m_Cache.Align();
}

// The header declares both instantiations extern, so their code is emitted here.
template class StreamedBinaryWrite<false>;
template class StreamedBinaryWrite<true>;
