#pragma once
// LineRenderer (class 120): a camera-facing ribbon through a list of points, rebuilt on every
// draw in the current camera's view space and written straight into the device's dynamic vertex
// buffer as a triangle strip, drawn with the camera-to-world matrix as world matrix. The strip
// builder is shared with the trail and the particle system.
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Renderers/Renderer.h"

class MinMaxAABB;

// One strip vertex: position, colour (bytes in the device's order), texture coordinates.
struct LineStripVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(LineStripVertex) == 24, "strip vertices are 24 bytes");

// The strip builder's input (also the line renderer's stored parameter block).
struct LineParameters
{
    LineStripVertex* outVertices = nullptr;
    MinMaxAABB* outBounds = nullptr;
    const ColorRGBA32* gradient = nullptr; // null, or five colours spread evenly over the strip
    ColorRGBA32 startColor = ColorRGBA32(0, 0, 0, 0);
    ColorRGBA32 endColor = ColorRGBA32(0, 0, 0, 0);
    Matrix4x4f matrix = Matrix4x4f::identity; // applied to every point
    float startWidth = 1.0f;
    float endWidth = 1.0f;

    static const char* GetTypeString() { return "LineParameters"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Writes 2 * count vertices (count >= 2) and grows the output bounds by every input point.
void BuildLineStrip(const LineParameters& parameters, const Vector3f* points, int count);
// The side of a ribbon at a view-space point a heading along b, times the half width (x, y only).
Vector3f CalculateStripSideVector(const Vector3f& a, const Vector3f& b, float halfWidth);

// The most points a line renderer takes (two strip vertices each must fit 16-bit indices).
const int kMaxLineRendererVertexCount = 32767;

class LineRenderer : public Renderer
{
    REGISTER_CLASS(LineRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(LineRenderer)

public:
    // Starts hidden (no points yet).
    LineRenderer(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // A negative count logs and gives none; the line is visible with more than one point.
    void SetVertexCount(int count);
    int GetVertexCount() const { return int(m_Positions.size()); }
    // An index outside the points logs and stores nothing.
    void SetPosition(int index, const Vector3f& position);
    const std::vector<Vector3f>& GetPositions() const { return m_Positions; }
    void SetUseWorldSpace(bool useWorldSpace);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    LineParameters& GetParameters() { return m_Parameters; }
    void SetWidth(float start, float end);

protected:
    // The box of the points (widths do not count): the world bounds in world space, the local
    // bounds otherwise.
    void UpdateTransformInfo() override;

private:
    bool m_UseWorldSpace = true;
    LineParameters m_Parameters;
    std::vector<Vector3f> m_Positions;
};
