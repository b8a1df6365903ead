#pragma once
// The walls of the navigation mesh close to one agent: at most 8 segments, nearest first, taken
// from the polygons around it and kept until the agent has moved a quarter of the range away.
#include <cfloat>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/PolyRef.h"

class NavMeshQuery;
struct QueryFilter;

class LocalBoundary
{
public:
    static constexpr int kMaxSegments = 8;
    struct Segment
    {
        Vector3f start, end;
        float distanceSqr;
    };

    void Reset();
    // Keeps the segments sorted by squared distance, at most 8.
    void AddSegment(float distanceSqr, const Vector3f& start, const Vector3f& end);
    void Update(PolyRef ref, const Vector3f& position, float range, NavMeshQuery& query, const QueryFilter& filter);

    bool IsSet() const { return m_Center.x != FLT_MAX; }
    const Vector3f& GetCenter() const { return m_Center; }
    int GetSegmentCount() const { return m_Count; }
    const Segment& GetSegment(int i) const { return m_Segments[i]; }

private:
    Vector3f m_Center = Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    Segment m_Segments[kMaxSegments];
    int m_Count = 0;
};
