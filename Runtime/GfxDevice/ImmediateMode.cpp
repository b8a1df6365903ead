/*
 * Turns single vertex calls into batched draws. Begin prepares and maps vertex memory and resets
 * the current vertex; the attribute calls then change that vertex, Vertex copies it whole into the
 * mapped memory, and End draws what is left through Flush. The memory comes either from the
 * device's dynamic buffer or from a buffer owned here, a choice made once at construction. m_Write
 * ties the methods together: Map sets it, Flush clears it, and a null value makes Vertex and End
 * do nothing.
 */
#include "Runtime/GfxDevice/ImmediateMode.h"
#include <cstring>
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

namespace
{
const size_t kBatchBytes = ImmediateModeCollector::kMaxBatchVertices * sizeof(ImmediateVertex); // 67584
}

ImmediateModeCollector::ImmediateModeCollector(GfxDevice& device)
    : m_Device(device), m_UseDynamicVBO(GetGraphicsCaps().useDynamicVBOForImmediate)
{
    ResetCurrentVertex();
    // Neither vertex has an initializer in the class, so the saved one starts as a copy of the
    // reset one.
    m_Saved = m_Current;
}

ImmediateModeCollector::~ImmediateModeCollector()
{
    if (m_VertexBuffer)
        m_Device.DeleteVertexBuffer(m_VertexBuffer);
    if (m_QuadIndices)
        m_Device.DeleteIndexBuffer(m_QuadIndices);
}

void ImmediateModeCollector::ResetCurrentVertex()
{
    std::memset(&m_Current, 0, sizeof(m_Current));
    for (float& c : m_Current.color)
        c = 1.0f;
}

bool ImmediateModeCollector::Map()
{
    if (m_UseDynamicVBO)
    {
        void* vertices = nullptr;
        // Room for a full batch is requested because the final vertex count is unknown here; Flush
        // reports the real count on release.
        if (!m_Device.GetDynamicVBO().GetChunk(sizeof(ImmediateVertex), kMaxBatchVertices, 0, m_Type, &vertices,
                                               nullptr))
            return false;
        m_Write = static_cast<ImmediateVertex*>(vertices);
        return true;
    }
    // Needs m_VertexBuffer, which Begin has created before it calls here.
    m_Write = static_cast<ImmediateVertex*>(m_Device.BeginWriteVertices(*m_VertexBuffer, 0, kBatchBytes));
    return m_Write != nullptr;
}

void ImmediateModeCollector::Begin(GfxPrimitiveType type, const ChannelAssigns* channels)
{
    if (m_Write)
        return;
    if (!m_UseDynamicVBO)
    {
        const bool created = !m_VertexBuffer;
        if (created)
            m_VertexBuffer = m_Device.CreateVertexBuffer();
        if (!m_VertexBuffer)
            return;
        // Storage is allocated for a new buffer or after a loss; otherwise the existing storage is
        // reused by later batches.
        if (created || m_VertexBuffer->IsStorageLost())
            m_Device.UpdateVertexBuffer(*m_VertexBuffer, kGfxBufferModeDynamic, kBatchBytes, nullptr);
    }
    m_Channels = channels ? *channels : ChannelAssigns();
    m_Type = type;
    m_VertexCount = 0;
    Map();
    // Attributes set before Begin are discarded: a batch starts with white and zeros elsewhere.
    ResetCurrentVertex();
}

void ImmediateModeCollector::Normal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void ImmediateModeCollector::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void ImmediateModeCollector::TexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < 4; ++unit)
        TexCoord(unit, x, y, z);
}

void ImmediateModeCollector::TexCoord(int unit, float x, float y, float z)
{
    // Negative units are dropped as well, since the unit indexes a four-entry array directly.
    if (unit < 0 || unit > 3)
        return;
    m_Current.texCoords[unit][0] = x;
    m_Current.texCoords[unit][1] = y;
    m_Current.texCoords[unit][2] = z;
}

void ImmediateModeCollector::Vertex(float x, float y, float z)
{
    if (!m_Write)
        return;
    m_Current.position[0] = x;
    m_Current.position[1] = y;
    m_Current.position[2] = z;
    // The whole current vertex is copied, so a normal, colour or texture coordinate stays in force
    // for later vertices until it is changed.
    m_Write[m_VertexCount++] = m_Current;
    if (m_VertexCount < kMaxBatchVertices - 1)
        return;
    if (m_VertexCount == kMaxBatchVertices - 1)
    {
        // This is vertex 767 of 768, the second to last. It is kept aside because the mapped
        // memory is given up in Flush before the next batch needs it.
        if (m_Type == kPrimitiveTriangleStrip)
            m_Saved = m_Current;
        return;
    }
    // A full batch: draw it and continue in a new one.
    Flush();
    // If mapping fails, m_Write stays null, so the remaining vertices are dropped and End draws
    // nothing more.
    if (!Map())
        return;
    if (m_Type == kPrimitiveTriangleStrip)
    {
        // The new batch starts at strip position 766, an even one, so the alternating winding of
        // the strip is unchanged.
        m_Write[0] = m_Saved;
        m_Write[1] = m_Current;
        m_VertexCount = 2;
    }
}

void ImmediateModeCollector::End()
{
    if (m_Write)
        Flush();
}

void ImmediateModeCollector::Flush()
{
    const int primitives = GetPrimitiveCount(m_Type, m_VertexCount);
    VertexDeclaration* decl =
        m_Device.GetVertexDeclaration(VertexChannelsLayout::ForImmediateVertex(m_Channels.GetSourceMap()));
    if (m_UseDynamicVBO)
    {
        DynamicVBO& vbo = m_Device.GetDynamicVBO();
        // The chunk is released even when there is no complete primitive to draw, as after a batch
        // that filled up exactly.
        vbo.ReleaseChunk(m_VertexCount, 0);
        if (primitives > 0)
            vbo.DrawChunk(m_Channels, decl);
    }
    else
    {
        m_Device.EndWriteVertices(*m_VertexBuffer, size_t(m_VertexCount) * sizeof(ImmediateVertex));
        if (primitives > 0)
        {
            VertexStreamSource stream;
            stream.buffer = m_VertexBuffer;
            stream.stride = sizeof(ImmediateVertex);
            DrawBuffersRange range;
            range.topology = m_Type;
            range.vertexCount = uint32_t(m_VertexCount);
            IndexBuffer* indices = nullptr;
            if (m_Type == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad)
            {
                if (!m_QuadIndices && (m_QuadIndices = m_Device.CreateIndexBuffer()) != nullptr)
                {
                    uint16_t data[kQuadIndexCount];
                    for (int quad = 0; quad < kMaxBatchVertices / 4; ++quad)
                    {
                        // Quad 1 has base 4 and gives 5, 6, 4 and 6, 7, 4. The highest index is
                        // 191 * 4 + 3 = 767, well within 16 bits.
                        const uint16_t base = uint16_t(quad * 4);
                        const uint16_t pattern[6] = {uint16_t(base + 1), uint16_t(base + 2), base,
                                                     uint16_t(base + 2), uint16_t(base + 3), base};
                        std::memcpy(data + quad * 6, pattern, sizeof(pattern));
                    }
                    m_Device.UpdateIndexBuffer(*m_QuadIndices, kGfxBufferModeStatic, sizeof(data), data);
                }
                // Without an index buffer the quads go down as they are.
                if (m_QuadIndices)
                {
                    indices = m_QuadIndices;
                    range.topology = kPrimitiveTriangles;
                    // The division drops an incomplete quad: 10 vertices give 10 / 4 * 6 = 12
                    // indices.
                    range.indexCount = uint32_t(m_VertexCount / 4 * 6);
                }
            }
            m_Device.DrawBuffers(indices, &stream, 1, &range, 1, decl, m_Channels);
        }
    }
    m_VertexCount = 0;
    m_Write = nullptr;
}
