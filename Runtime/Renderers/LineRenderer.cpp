/*
 * Turns a list of points into a triangle strip that faces the current camera, and keeps the
 * renderer's bounds in step with those points. The setters change the points or parameters and
 * report the bounds as changed; UpdateTransformInfo later recomputes the box from the points.
 * Render brings the points into world space, lets BuildLineStrip write view-space vertices into a
 * dynamic buffer chunk, and draws that chunk. The strip itself is not kept between draws, so only
 * points, widths, colours and the space flag persist.
 */
#include "Runtime/Renderers/LineRenderer.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// Position, colour and the first texture coordinates.
const uint32_t kLineChannelMask = 13;

uint8_t LerpColorByte(uint8_t from, uint8_t to, float t)
{
    float value = (float(from) / 255.0f) * (1.0f - t) + (float(to) / 255.0f) * t;
    value = std::clamp(value, 0.0f, 1.0f);
    // Adding 0.5 before the cast rounds to the nearest byte: from 0 to 255 at t = 0.5 gives 127.5,
    // stored as 128.
    return uint8_t(value * 255.0f + 0.5f);
}

ColorRGBA32 GradientColor(const ColorRGBA32* gradient, float t)
{
    // Maps t from 0..1 onto 18 bits: the top two pick one of four segments, the next eight are the
    // weight inside it. At t = 0.5, k is 131072, so segment 2 with weight 0, exactly the third
    // colour. At t = 1 it is segment 3 with weight 255, so the index a + 1 stays within the five
    // colours.
    const uint32_t k = uint32_t(std::lround(double(t) * 262143.0));
    const uint32_t a = std::min<uint32_t>(k >> 16, 3u);
    const uint32_t weight = (k >> 8) & 255u;
    const uint32_t c0 = gradient[a].GetUInt32();
    const uint32_t c1 = gradient[a + 1].GetUInt32();
    // Two channels at a time: bytes 0 and 2, then bytes 1 and 3.
    auto blendPair = [weight](uint32_t x, uint32_t y, uint32_t mask) {
        const uint32_t px = x & mask, py = y & mask;
        uint32_t result = 0;
        for (int shift : {0, 16})
        {
            const int32_t from = int32_t((px >> shift) & 0xFFu);
            const int32_t to = int32_t((py >> shift) & 0xFFu);
            // The difference is signed so that a falling channel blends too: from 200 to 100 with
            // weight 128 gives -12800 >> 8 = -50, hence 150. Each result stays within its byte, so
            // the two channels cannot spill into each other.
            result |= uint32_t(((to - from) * int32_t(weight) >> 8) + from) << shift;
        }
        return result;
    };
    const uint32_t even = blendPair(c0, c1, 0x00FF00FFu);
    const uint32_t odd = blendPair(c0 >> 8, c1 >> 8, 0x00FF00FFu) << 8;
    return ColorRGBA32::FromUInt32(even | odd);
}
} // namespace

template<class TransferFunction> void LineParameters::Transfer(TransferFunction& transfer)
{
    // Only widths and colours are stored; the pointers and the matrix are set for a single build
    // and mean nothing afterwards.
    transfer.Transfer(startWidth, "startWidth", kMetaStoredHint);
    transfer.Transfer(endWidth, "endWidth", kMetaStoredHint);
    transfer.Transfer(startColor, "m_StartColor", kMetaStoredHint);
    transfer.Transfer(endColor, "m_EndColor", kMetaStoredHint);
}
INSTANTIATE_TEMPLATE_TRANSFER(LineParameters)

Vector3f CalculateStripSideVector(const Vector3f& a, const Vector3f& b, float halfWidth)
{
    // These are the x and y of the cross product a × b. In view space the camera sits at the
    // origin, so a is also the line of sight, and the result is at right angles to both it and the
    // heading. For a = (0, 0, -10) and b = (1, 0, 0) it is (0, -10), which becomes (0,
    // -halfWidth).
    float x = a.y * b.z - b.y * a.z;
    float y = b.x * a.z - a.x * b.z;
    const float squared = x * x + y * y;
    // Zero when the line runs straight along the line of sight or two points coincide. The side
    // then stays zero, which avoids a division by zero and pinches the ribbon to a point there.
    if (squared != 0.0f)
    {
        const float length = std::sqrt(squared);
        x /= length;
        y /= length;
    }
    return Vector3f(x * halfWidth, y * halfWidth, 0.0f);
}

void BuildLineStrip(const LineParameters& parameters, const Vector3f* points, int count)
{
    const bool swizzle = GetGraphicsCaps().needsToSwizzleVertexColors;
    LineStripVertex* out = parameters.outVertices;
    Vector3f delta(0, 0, 0);
    for (int i = 0; i < count; ++i)
    {
        // Needs count of at least 2, or this divides by zero. t runs from 0 to 1 by point number,
        // not by distance, so unevenly spaced points stretch the colours and texture.
        const float t = float(i) / float(count - 1);
        const Vector3f q = parameters.matrix.MultiplyPoint3(points[i]);
        // The last point has no successor and reuses the delta of the segment before it, so the
        // ribbon ends square to its final segment.
        if (i < count - 1)
            delta = q - parameters.matrix.MultiplyPoint3(points[i + 1]);
        const float halfWidth = (parameters.endWidth * t + parameters.startWidth * (1.0f - t)) * 0.5f;
        const Vector3f side = CalculateStripSideVector(q, delta, halfWidth);
        ColorRGBA32 color;
        if (parameters.gradient != nullptr)
        {
            color = GradientColor(parameters.gradient, t);
        }
        else
        {
            color = ColorRGBA32(LerpColorByte(parameters.startColor.r, parameters.endColor.r, t),
                                LerpColorByte(parameters.startColor.g, parameters.endColor.g, t),
                                LerpColorByte(parameters.startColor.b, parameters.endColor.b, t),
                                LerpColorByte(parameters.startColor.a, parameters.endColor.a, t));
        }
        // Done after blending, so both colour paths work in plain channel order and only the
        // written vertex follows the device's order.
        if (swizzle)
            std::swap(color.r, color.b);
        // Two vertices per point, one on either side, in the same order along the line, as a strip
        // needs. Three points give 6 vertices and so 4 triangles.
        out[2 * i] = LineStripVertex{Vector3f(q.x - side.x, q.y - side.y, q.z), color, t, 1.0f};
        out[2 * i + 1] = LineStripVertex{Vector3f(q.x + side.x, q.y + side.y, q.z), color, t, 0.0f};
        // Grows by the point as passed in, before the matrix is applied, so the box is in the
        // caller's space rather than view space.
        if (parameters.outBounds != nullptr)
            parameters.outBounds->Encapsulate(points[i]);
    }
    if (parameters.outBounds != nullptr)
        parameters.outBounds->Encapsulate(points[count - 1]);
}

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode) : Super(kRendererLine, label, mode)
{
    m_Visible = false;
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    m_Parameters.startColor = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.endColor = ColorRGBA32(255, 255, 255, 255);
    // Two points, so the line has a segment to draw and can be made visible below.
    m_Positions = {Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
    SetVisible(true);
}

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Visibility follows from the loaded point count, by the same rule as in SetVertexCount.
    SetVisible(m_Positions.size() > 1);
    if ((mode & kDidLoadFromDisk) == 0)
        BoundsChanged();
}

// Stored widths that are not finite numbers would make every vertex of the strip, and its bounds,
// not a number: they go back to the default with a warning naming the renderer.
void LineRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    const float anyFinite = std::numeric_limits<float>::max();
    m_Parameters.startWidth =
        CheckLoadedFloat(*this, "start width", m_Parameters.startWidth, -anyFinite, anyFinite, 1.0f);
    m_Parameters.endWidth = CheckLoadedFloat(*this, "end width", m_Parameters.endWidth, -anyFinite, anyFinite, 1.0f);
}

void LineRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    if (m_BoundsDirty)
        BoundsChanged();
}

void LineRenderer::SetVertexCount(int count)
{
    if (count < 0)
    {
        ErrorString("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!");
        count = 0;
    }
    // Every point is two vertices of one strip with 16-bit indices: more could never be drawn,
    // and a script's huge count would take gigabytes.
    if (count > kMaxLineRendererVertexCount)
    {
        ErrorStringObject(Format("LineRenderer.SetVertexCount: Vertex count can't be set above %d (asked %d).",
                                 kMaxLineRendererVertexCount, count),
                          GetInstanceID());
        // Too large a count leaves the points as they were, while a negative one goes on as 0 and
        // clears them.
        return;
    }
    UpdateManagerState(true);
    // Points that remain keep their positions and new ones start at the origin: going from 2 to 4
    // adds two points at (0, 0, 0) until SetPosition moves them.
    m_Positions.resize(size_t(count), Vector3f(0, 0, 0));
    SetVisible(count > 1);
    BoundsChanged();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    UpdateManagerState(true);
    if (index < 0 || size_t(index) >= m_Positions.size())
        ErrorString("LineRenderer.SetPosition index out of bounds!");
    else
        m_Positions[size_t(index)] = position;
    BoundsChanged();
}

void LineRenderer::SetUseWorldSpace(bool useWorldSpace)
{
    // The points are not converted: the same numbers are now read in the other space, so the line
    // jumps unless the object sits at the identity transform.
    m_UseWorldSpace = useWorldSpace;
    UpdateManagerState(true);
    BoundsChanged();
}

void LineRenderer::SetWidth(float start, float end)
{
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
    BoundsChanged();
}

void LineRenderer::UpdateTransformInfo()
{
    Transform* transform =
        m_GameObject != nullptr ? static_cast<Transform*>(m_GameObject->QueryComponentTransform()) : nullptr;
    // The matrix has to be refreshed before the bounds, since the local-space branch below uses it
    // to get the world box.
    if (m_TransformDirty)
    {
        if (transform != nullptr)
            m_TransformInfo.transformType = transform->CalculateTransformMatrix(m_TransformInfo.worldMatrix);
        else
            m_TransformInfo.worldMatrix = Matrix4x4f::identity;
    }
    if (!m_BoundsDirty)
        return;
    MinMaxAABB box;
    for (const Vector3f& point : m_Positions)
        box.Encapsulate(point);
    // Without points the box was never grown and is not valid, so zero bounds stand in for it.
    const AABB points = box.IsValid() ? AABB(box) : AABB::zero;
    // The points give one box directly, and the other is derived from it: local from world through
    // the inverse matrix, or world from local.
    if (m_UseWorldSpace)
    {
        m_TransformInfo.worldAABB = points;
        const Matrix4x4f toLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
        TransformAABB(points, toLocal, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = points;
        TransformAABB(points, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
    }
}

void LineRenderer::Render(int, const ChannelAssigns& channels)
{
    const int count = int(m_Positions.size());
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (count < 2 || camera == nullptr)
        return;
    // Works on a copy, as the conversion below would otherwise move the stored points again with
    // each draw.
    std::vector<Vector3f> points(m_Positions);
    if (!m_UseWorldSpace)
    {
        const Transform* transform =
            m_GameObject != nullptr ? static_cast<Transform*>(m_GameObject->QueryComponentTransform()) : nullptr;
        // BuildLineStrip gets only the world-to-camera matrix, so local points must be in world
        // space first.
        if (transform != nullptr)
            for (Vector3f& point : points)
                point = transform->TransformPoint(point);
    }
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& buffer = device.GetDynamicVBO();
    void* vertices = nullptr;
    if (!buffer.GetChunk(sizeof(LineStripVertex), uint32_t(2 * count), 0, kPrimitiveTriangleStrip, &vertices, nullptr))
        return;
    MinMaxAABB scratch;
    // A copy, so that pointers to the chunk and to the local box do not stay behind in the member.
    LineParameters parameters = m_Parameters;
    parameters.outVertices = static_cast<LineStripVertex*>(vertices);
    parameters.outBounds = &scratch;
    parameters.gradient = nullptr;
    parameters.matrix = camera->GetWorldToCameraMatrix();
    BuildLineStrip(parameters, points.data(), count);
    // The chunk is handed back with the number of vertices written before it is drawn.
    buffer.ReleaseChunk(uint32_t(2 * count), 0);

    // The vertices are already in view space; this matrix undoes the view transform that the draw
    // applies.
    device.SetWorldMatrix(camera->GetCameraToWorldMatrix());
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    // Looked up on the first draw and then reused; its channels must match the layout of
    // LineStripVertex.
    static MeshVertexFormat* format = GetMeshVertexFormatCache().GetDefaultMeshVertexFormat(kLineChannelMask);
    buffer.DrawChunk(channels, format->GetVertexDecl(channels.GetSourceMap(), nullptr));
}

template<class TransferFunction> void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions", kMetaStoredHint);
    transfer.Transfer(m_Parameters, "m_Parameters", kMetaStoredHint);
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}

IMPLEMENT_REGISTER_CLASS(LineRenderer)
IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)
