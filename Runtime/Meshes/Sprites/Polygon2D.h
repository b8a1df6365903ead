#pragma once
// A 2D shape as a list of closed point paths (outer outlines and holes): the shape of 2D polygon
// colliders and the target of the sprite outline generator. A new polygon is the square from
// (-1, -1) to (1, 1). Stored as "Polygon2D" with one field, "m_Paths": a list of point lists.
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

class Sprite;

class Polygon2D
{
public:
    typedef dynamic_array<Vector2f> Path;

    DECLARE_SERIALIZE_NO_PPTR(Polygon2D)

    Polygon2D();

    // One path, the default square (-1, -1), (-1, 1), (1, 1), (1, -1).
    void Default();
    // Drops paths at the end or appends empty ones.
    void SetPathCount(size_t count);
    // Copies the points into path `index`. Index 0 of a polygon without paths creates the path;
    // any other index outside the paths logs "Failed setting path. Index is out of bounds." and
    // changes nothing. Returns whether the path was set.
    bool SetPath(int index, const Path& points);
    // The polygon becomes a single path holding a copy of the points.
    void SetPoints(const Vector2f* points, size_t count);
    // Replaces the paths with the outline of the sprite's opaque pixels (extrude 0, which the
    // generator raises to 1), each point moved by `offset`.
    void GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, float detail, unsigned char alphaTolerance,
                            bool holeDetection);
    // The sprite's outline as a new 2D polygon collider takes it: detail 0.25, alpha tolerance
    // 200, holes kept, no offset.
    void GenerateColliderOutline(const Sprite& sprite);

    size_t GetPathCount() const { return m_Paths.size(); }
    const Path& GetPath(size_t index) const { return m_Paths[index]; }
    Path& GetPath(size_t index) { return m_Paths[index]; }
    size_t GetTotalPointCount() const;

private:
    std::vector<Path> m_Paths;
};

template<class TransferFunction> void Polygon2D::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Paths, "m_Paths");
}

// Distance from p to the closest point of the segment from a to b.
float DistancePointToSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b);
