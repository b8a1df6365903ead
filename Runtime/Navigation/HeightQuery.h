#pragma once
// Puts agents back onto the real ground: the navigation mesh is coarser than the visible surface,
// so baked data can carry height meshes (triangles with a box tree) and terrains. For a point the
// query finds the highest surface below the point raised by the climb allowance.
//
// Invariants:
// - Entries are registered per surface id and point into their NavMeshData's arrays, which stay
//   alive while the surface is loaded (the manager removes the entry before the data goes).
// - Height mesh data is untrusted: triangle indices outside the vertices, leaves past the
//   triangles and tree escapes past the nodes are skipped, never read.
// - Main thread and crowd jobs read it; it changes only on the main thread between updates.
#include <cstdint>
#include <map>
#include <vector>
#include "External/NavigationKit/AgentHeights.h"
#include "Runtime/Foundation/Math/Vector3.h"

struct HeightMeshData;
struct HeightmapData;

class HeightQuery : public AgentHeights
{
public:
    // raise: how far above a point a surface may lie and still count (1.05 x the agents' climb);
    // halfSize: the half size of the sampling square (at least 0.001).
    void Init(float raise, float halfSize);
    // Registers or replaces the surface's entry when either array holds something.
    void SetData(int32_t surfaceId, const std::vector<HeightMeshData>* heightMeshes,
                 const std::vector<HeightmapData>* heightmaps);
    void Remove(int32_t surfaceId);
    bool HasData() const { return !m_Entries.empty(); }

    // Moves the point's height onto the nearest of the height mesh and terrain surfaces found
    // below it (the terrain on equal distance); false, point unchanged, when none is found.
    bool SampleHeight(Vector3f& inOutPos) const override;
    // The highest surface strictly below pos.y within the sampling square; false (and pos.y) when
    // there is none.
    bool HeightMeshHeight(const Vector3f& pos, float& outHeight) const;
    bool TerrainHeight(const Vector3f& pos, float& outHeight) const;

    float GetRaise() const { return m_Raise; }
    float GetHalfSize() const { return m_HalfSize; }

private:
    struct Entry
    {
        const std::vector<HeightMeshData>* heightMeshes = nullptr;
        const std::vector<HeightmapData>* heightmaps = nullptr;
    };
    std::map<int32_t, Entry> m_Entries;
    float m_Raise = 0.0f;
    float m_HalfSize = 0.001f;
};

// The highest y of the triangle's part inside the square center.xz +- halfSize; false when less
// than a polygon of it lies inside.
bool TriangleTopInSquare(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& center,
                         float halfSize, float& outHeight);
// Keeps the part of the convex polygon where normal . p + distance >= 0, cutting crossing edges;
// the number of points written to out (room for count + 1).
int ClipPolyByHalfSpace(const Vector3f& normal, float distance, const Vector3f* points, int count, Vector3f* out);
