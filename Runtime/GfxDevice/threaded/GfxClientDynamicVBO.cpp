/*
 * Hands out memory for one chunk of dynamic geometry at a time, then writes the used part and its
 * draw to the client's current stream. The calls go in the order GetChunk, ReleaseChunk,
 * DrawChunk, and the stride, topology and flags of the first two are kept for the later ones. Each
 * call asks the client again whether it serializes, so the mode must not change within a sequence.
 */
#include "Runtime/GfxDevice/threaded/GfxClientDynamicVBO.h"

#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/GfxClientProxies.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

ClientDynamicVBO::ClientDynamicVBO(GfxDeviceClient& client)
    : DynamicVBO(client, kGfxBufferModeDynamic, nullptr, nullptr), m_Client(client), m_Vertices(kMemTempAlloc),
      m_Indices(kMemTempAlloc)
{
}

bool ClientDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology,
                                void** outVertices, uint16_t** outIndices)
{
    if (!m_Client.IsSerializing())
        return m_Client.GetRealDevice()->GetDynamicVBO().GetChunk(stride, maxVertices, maxIndices, topology,
                                                                  outVertices, outIndices);
    m_Stride = stride;
    m_Topology = topology;
    m_IndicesRequested = maxIndices != 0;
    // Sized for the most the caller may fill: a stride of 32 and 100 vertices give 3200 bytes. If
    // 40 are used, WriteChunk sends only 1280.
    m_Vertices.resize_uninitialized(size_t(stride) * maxVertices);
    *outVertices = m_Vertices.data();
    // With indices requested outIndices must be valid; without them it may be null.
    if (maxIndices != 0)
    {
        m_Indices.resize_uninitialized(maxIndices);
        *outIndices = m_Indices.data();
    }
    else if (outIndices)
        *outIndices = nullptr;
    return true;
}

void ClientDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    if (!m_Client.IsSerializing())
    {
        m_Client.GetRealDevice()->GetDynamicVBO().ReleaseChunk(actualVertices, actualIndices);
        return;
    }
    // A chunk that asked for indices but used none counts as empty even if it has vertices, and a
    // chunk that never asked needs vertices only.
    m_HasData = actualVertices != 0 && !(m_IndicesRequested && actualIndices == 0);
    if (m_HasData)
        WriteChunk(actualVertices, actualIndices);
    // The storage is given back after each chunk, so the pointers from GetChunk end here.
    m_Vertices.clear();
    m_Vertices.shrink_to_fit();
    m_Indices.clear();
    m_Indices.shrink_to_fit();
}

// The chunk's counts, then its vertices and indices as streamed blocks.
void ClientDynamicVBO::WriteChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    ThreadedStreamBuffer& stream = m_Client.GetCurrentStream();
    WriteGfxCommand(stream, kGfxCmd_DynamicVBOChunk);
    WriteGfxValue(stream, GfxCmdDynamicChunk{m_Stride, actualVertices, actualIndices, m_Topology});
    WriteGfxDataBlock(stream, m_Vertices.data(), size_t(actualVertices) * m_Stride, kGfxDataBlockStreamed);
    // Indices are 16 bits wide, hence two bytes each; without indices no second block is written,
    // which the count in the record shows.
    if (actualIndices != 0)
        WriteGfxDataBlock(stream, m_Indices.data(), size_t(actualIndices) * 2, kGfxDataBlockStreamed);
    stream.WriteSubmitData();
}

void ClientDynamicVBO::DrawChunk(const ChannelAssigns& channels, VertexDeclaration* decl)
{
    if (!m_Client.IsSerializing())
    {
        m_Client.GetRealDevice()->GetDynamicVBO().DrawChunk(channels, RealOf(decl));
        return;
    }
    // The flag stays set until the next release, so repeated calls each write a draw for the same
    // chunk.
    if (!m_HasData)
        return;
    // Runs before the draw command is started, so that anything it writes cannot fall between the
    // command and its record.
    m_Client.BeforeDrawCall();
    ThreadedStreamBuffer& stream = m_Client.GetCurrentStream();
    WriteGfxCommand(stream, kGfxCmd_DynamicVBODraw);
    WriteGfxValue(stream, GfxCmdDynamicDraw{channels, ToGfxAddress(decl)});
    stream.WriteSubmitData();
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO() { return KAVRI_NEW(ClientDynamicVBO, kMemGfxDevice)(*this); }
