#pragma once
// The device client's dynamic buffer: while the client serializes, chunks are collected in
// main-thread memory and streamed to the real device's dynamic buffer when they are released
// (kGfxCmd_DynamicVBOChunk, then kGfxCmd_DynamicVBODraw); otherwise the real device's dynamic
// buffer is used directly. A chunk released without vertices, or without the indices it asked
// for, writes nothing and draws nothing.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxDeviceClient;

class ClientDynamicVBO : public DynamicVBO
{
public:
    explicit ClientDynamicVBO(GfxDeviceClient& client);

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology,
                  void** outVertices, uint16_t** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels, VertexDeclaration* decl) override;

private:
    void WriteChunk(uint32_t actualVertices, uint32_t actualIndices);

    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t, 32> m_Vertices;
    dynamic_array<uint16_t> m_Indices;
    uint32_t m_Stride = 0;
    int32_t m_Topology = 0;
    bool m_HasData = false;
    bool m_IndicesRequested = false;
};
