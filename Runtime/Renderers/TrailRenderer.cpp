/*
 * Keeps a list of places a game object has passed through and draws a camera-facing ribbon along
 * them. A transform message sets the moved flag; UpdateRenderer then drops old points, records a
 * new one if the object went far enough, and grows the world bounds. Render builds the strip from
 * the recorded points, replaces the bounds with those of the strip and draws it. Points and their
 * times are two parallel lists, newest first, which must be changed together.
 */
#include "Runtime/Renderers/TrailRenderer.h"
#include <algorithm>
#include <limits>
#include <vector>
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/DelayedCalls/DelayedDestruction.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// Position, colour and the first texture coordinates.
const uint32_t kTrailChannelMask = 13;

void OnTrailTransformChanged(Object* receiver, int, MessageData& data)
{
    // The cast relies on the handler being registered for the TrailRenderer class in
    // InitializeClass.
    static_cast<TrailRenderer*>(receiver)->TransformMoved(data.GetInt());
}

float CurrentGameTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the time stays 0, so points are recorded at 0 and do not expire as
    // long as the trail time is not negative.
    return time != nullptr ? float(time->GetCurTime()) : 0.0f;
}
} // namespace

template<class TransferFunction> void TrailColors::Transfer(TransferFunction& transfer)
{
    // These names are part of the stored layout, in index order; changing one would lose the
    // colour stored under it.
    static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
    for (int i = 0; i < 5; ++i)
        transfer.Transfer(colors[i], kNames[i]);
}
INSTANTIATE_TEMPLATE_TRANSFER(TrailColors)

TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererTrail, label, mode), m_WorldBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
{
}

void TrailRenderer::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(TrailRenderer), kTransformChanged, &OnTrailTransformChanged,
                                              kIntMessageParameter);
}

void TrailRenderer::Reset()
{
    Super::Reset();
    // Set as if the object had moved, so the first UpdateRenderer records the starting point
    // without waiting for a transform message.
    m_WasMoved = true;
    m_Points.clear();
    m_PointTimes.clear();
    for (int i = 0; i < 4; ++i)
        m_Colors.colors[i] = ColorRGBA32(255, 255, 255, 255);
    // The last of the five colours is white with zero alpha, so by default the gradient runs out
    // to transparent.
    m_Colors.colors[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
}

// Stored numbers that are not finite would keep every point forever (a time) or make the ribbon
// and its bounds not a number (widths, distance): they go back to the defaults with a warning
// naming the renderer.
void TrailRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The range spans all finite floats, so negative numbers pass unchanged and only infinities
    // and not-a-number fall back to the defaults.
    const float anyFinite = std::numeric_limits<float>::max();
    m_Time = CheckLoadedFloat(*this, "time", m_Time, -anyFinite, anyFinite, 5.0f);
    m_Parameters.startWidth =
        CheckLoadedFloat(*this, "start width", m_Parameters.startWidth, -anyFinite, anyFinite, 1.0f);
    m_Parameters.endWidth = CheckLoadedFloat(*this, "end width", m_Parameters.endWidth, -anyFinite, anyFinite, 1.0f);
    m_MinVertexDistance =
        CheckLoadedFloat(*this, "minimum vertex distance", m_MinVertexDistance, -anyFinite, anyFinite, 0.1f);
}

void TrailRenderer::TransformMoved(int changeFlags)
{
    (void)changeFlags;
    // The base class hears of the move at once, while the point itself waits for the next
    // UpdateRenderer; several moves within a frame give at most one point.
    TransformChanged();
    m_WasMoved = true;
}

void TrailRenderer::SetWidths(float start, float end)
{
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
}

// The ribbon is centred on its points, so it reaches half its width to each side: widths 0.5 and 2
// give 1.
float TrailRenderer::HalfPadding() const { return std::max(m_Parameters.startWidth, m_Parameters.endWidth) * 0.5f; }

void TrailRenderer::UpdateRenderer()
{
    Super::UpdateRenderer();
    const float now = CurrentGameTime();
    // The oldest point is at the back, so the loop can stop at the first one still young enough.
    // The comparison is strict: a point recorded at 2 with a time of 5 is still there at 7.
    while (!m_Points.empty() && now > m_PointTimes.back() + m_Time)
    {
        m_Points.pop_back();
        m_PointTimes.pop_back();
    }
    const Transform* transform =
        m_GameObject != nullptr ? static_cast<Transform*>(m_GameObject->QueryComponentTransform()) : nullptr;
    if (m_WasMoved && transform != nullptr)
    {
        const Vector3f position = transform->GetPosition();
        // Squared lengths are compared to spare a square root: a minimum of 0.1 means more than
        // 0.01. The empty test must come first, since an empty list has no front; it also makes
        // the first point independent of distance.
        if (m_Points.empty() || SqrMagnitude(position - m_Points.front()) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_Points.push_front(position);
            m_PointTimes.push_front(now);
        }
        const Vector3f pad(HalfPadding(), HalfPadding(), HalfPadding());
        // The box only grows here and is padded around the newest recorded point, not the object's
        // exact place; Render later replaces it with a tight one.
        m_WorldBounds.Encapsulate(m_Points.front() + pad);
        m_WorldBounds.Encapsulate(m_Points.front() - pad);
        BoundsChanged();
    }
    // The flag remembers that the trail once had two points. Without it, a self-destroying object
    // would be removed on its first update, before a trail could form.
    if (m_Points.size() > 1)
        m_HadPoints = true;
    else if (m_Autodestruct && m_HadPoints && Kavri::IsWorldPlaying && m_GameObject != nullptr)
        DestroyObjectDelayed(m_GameObject, -100.0f);
    // The renderer stays registered for updates even when nothing moved, because points must go on
    // ageing while the object rests.
    UpdateManagerState(true);
    m_WasMoved = false;
}

void TrailRenderer::UpdateTransformInfo()
{
    const Transform* transform =
        m_GameObject != nullptr ? static_cast<Transform*>(m_GameObject->QueryComponentTransform()) : nullptr;
    if (transform == nullptr)
        return;
    m_TransformInfo.transformType = transform->CalculateTransformMatrix(m_TransformInfo.worldMatrix);
    // The world box comes from the recorded points, not from a local box moved by the matrix. The
    // local box is derived backwards from it with position and rotation alone, leaving out the
    // scale.
    m_TransformInfo.worldAABB = AABB(m_WorldBounds.GetCenter(), m_WorldBounds.GetExtent());
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    InverseTransformAABBPositionRotation(m_TransformInfo.worldAABB, position, rotation, m_TransformInfo.localAABB);
}

void TrailRenderer::Render(int, const ChannelAssigns& channels)
{
    const int count = int(m_Points.size());
    Camera* camera = GetRenderManager().GetCurrentCamera();
    const Transform* transform =
        m_GameObject != nullptr ? static_cast<Transform*>(m_GameObject->QueryComponentTransform()) : nullptr;
    // A strip needs at least two points, and the ribbon cannot be turned to the viewer without a
    // camera.
    if (count < 2 || camera == nullptr || transform == nullptr)
        return;
    // The ribbon always reaches the object: the newest point is where it is now.
    std::vector<Vector3f> points(m_Points.begin(), m_Points.end());
    // Only the copy is changed; the recorded point keeps its place, so the distance test in
    // UpdateRenderer is unaffected.
    points[0] = transform->GetPosition();

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& buffer = device.GetDynamicVBO();
    void* vertices = nullptr;
    // Each point becomes two vertices, one per edge of the ribbon, and the strip needs no indices.
    // If no chunk can be had, this draw is skipped and the bounds stay as they were.
    if (!buffer.GetChunk(sizeof(LineStripVertex), uint32_t(2 * count), 0, kPrimitiveTriangleStrip, &vertices, nullptr))
        return;
    MinMaxAABB box;
    LineParameters parameters = m_Parameters;
    // The output pointers are set on a local copy, so m_Parameters never keeps addresses of the
    // chunk or of the local box.
    parameters.outVertices = static_cast<LineStripVertex*>(vertices);
    parameters.outBounds = &box;
    parameters.gradient = m_Colors.colors;
    parameters.matrix = camera->GetWorldToCameraMatrix();
    BuildLineStrip(parameters, points.data(), count);
    buffer.ReleaseChunk(uint32_t(2 * count), 0);

    const Vector3f pad(HalfPadding(), HalfPadding(), HalfPadding());
    const MinMaxAABB padded(box.GetMin() - pad, box.GetMax() + pad);
    // The box is replaced, not grown, so it shrinks again once old points are gone. The comparison
    // avoids reporting a change on every draw of a resting trail.
    if (!(padded == m_WorldBounds))
    {
        m_WorldBounds = padded;
        BoundsChanged();
    }

    // The vertices were built with the world-to-camera matrix, so the inverse direction serves as
    // world matrix and takes them back to the world.
    device.SetWorldMatrix(camera->GetCameraToWorldMatrix());
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    // The channel mask is fixed, so one lookup on the first draw serves all trails.
    static MeshVertexFormat* format = GetMeshVertexFormatCache().GetDefaultMeshVertexFormat(kTrailChannelMask);
    buffer.DrawChunk(channels, format->GetVertexDecl(channels.GetSourceMap(), nullptr));
}

template<class TransferFunction> void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the stored layout, after the base renderer's fields; the layout
    // test compares the names in this order.
    transfer.Transfer(m_Time, "m_Time", kMetaStoredHint);
    transfer.Transfer(m_Parameters.startWidth, "m_StartWidth", kMetaStoredHint);
    transfer.Transfer(m_Parameters.endWidth, "m_EndWidth", kMetaStoredHint);
    transfer.Transfer(m_Colors, "m_Colors", kMetaStoredHint);
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    // If loaded data turns self-destruction off, the memory of earlier points is cleared, so
    // turning it on later waits for a new trail first.
    if (transfer.IsReading() && !m_Autodestruct)
        m_HadPoints = false;
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(TrailRenderer)
IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)
