#pragma once
// The immediate-mode collector behind GfxDevice::ImmediateBegin ... ImmediateEnd: each vertex
// is written straight into mapped vertex memory, and a batch is drawn every 768 vertices (a
// triangle strip carries its last two vertices over so that it continues unbroken).
#include <cstdint>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// The immediate vertex: position, normal, colour and four texture coordinates (88 bytes).
struct ImmediateVertex
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertex) == 88, "the immediate vertex layout is fixed");

class ImmediateModeCollector
{
public:
    enum
    {
        kMaxBatchVertices = 768,
        kQuadIndexCount = kMaxBatchVertices / 4 * 6
    };

    explicit ImmediateModeCollector(GfxDevice& device);
    ~ImmediateModeCollector();
    ImmediateModeCollector(const ImmediateModeCollector&) = delete;
    ImmediateModeCollector& operator=(const ImmediateModeCollector&) = delete;

    // Ignored while a batch is open. Null channels use an empty assignment.
    void Begin(GfxPrimitiveType type, const ChannelAssigns* channels);
    void Vertex(float x, float y, float z);
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    void TexCoordAll(float x, float y, float z);
    // Units above 3 are ignored.
    void TexCoord(int unit, float x, float y, float z);
    // Draws what was collected; nothing when no batch is open.
    void End();

    void ResetCurrentVertex();
    bool IsBatchOpen() const { return m_Write != nullptr; }
    int GetBatchVertexCount() const { return m_VertexCount; }

private:
    bool Map();
    void Flush();

    GfxDevice& m_Device;
    ChannelAssigns m_Channels;
    VertexBuffer* m_VertexBuffer = nullptr; // own buffer (not used through the dynamic buffer)
    IndexBuffer* m_QuadIndices = nullptr;   // triangle pairs of a full batch of quads
    ImmediateVertex* m_Write = nullptr;     // null when nothing is mapped
    GfxPrimitiveType m_Type = kPrimitiveTriangles;
    int m_VertexCount = 0;
    ImmediateVertex m_Current;
    ImmediateVertex m_Saved;
    bool m_UseDynamicVBO;
};
