#pragma once
// TrailRenderer (class 96): records the world positions its game object passes through and draws
// a camera-facing ribbon from the object back to the oldest recorded point. A point is added when
// the object has moved farther than the minimum vertex distance from the newest point, and is
// forgotten once it is older than the trail's time (the time manager's game clock). The ribbon
// is built on every draw with the line renderer's strip builder, coloured by five colours spread
// from the object (first) to the oldest point (last).
#include <deque>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Renderers/LineRenderer.h"

// The five colours of a trail, stored as "Gradient" holding "m_Color[0]" to "m_Color[4]".
struct TrailColors
{
    ColorRGBA32 colors[5];

    static const char* GetTypeString() { return "Gradient"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class TrailRenderer : public Renderer
{
    REGISTER_CLASS(TrailRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(TrailRenderer)

public:
    TrailRenderer(MemLabelId label, ObjectCreationMode mode);

    // Registers the transform-changed handler that marks the trail as moved.
    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;
    // Ages out old points, records the object's position when it moved, and destroys the game
    // object of an autodestructing trail that has run out of points while the world plays.
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // The object's transform moved (the transform-changed message).
    void TransformMoved(int changeFlags);

    float GetTime() const { return m_Time; }
    void SetTime(float seconds) { m_Time = seconds; }
    float GetStartWidth() const { return m_Parameters.startWidth; }
    float GetEndWidth() const { return m_Parameters.endWidth; }
    void SetWidths(float start, float end);
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    const ColorRGBA32* GetColors() const { return m_Colors.colors; }
    void SetColor(int index, ColorRGBA32 color) { m_Colors.colors[index] = color; }

    // The recorded points and their times, newest first.
    const std::deque<Vector3f>& GetPoints() const { return m_Points; }
    const std::deque<float>& GetPointTimes() const { return m_PointTimes; }
    const MinMaxAABB& GetTrailWorldBounds() const { return m_WorldBounds; }

protected:
    // The world matrix every time; the world bounds are the trail's box, the local bounds that
    // box in the frame of the transform's position and rotation.
    void UpdateTransformInfo() override;

private:
    float HalfPadding() const;

    bool m_WasMoved = false;
    bool m_HadPoints = false;
    std::deque<Vector3f> m_Points; // newest first
    std::deque<float> m_PointTimes;
    MinMaxAABB m_WorldBounds;
    TrailColors m_Colors;
    LineParameters m_Parameters;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
};
