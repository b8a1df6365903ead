#pragma once
// Cutting the polygons of a carve polygon set by carve regions: each polygon a region's prism
// overlaps is replaced by convex pieces (at most 6 vertices) covering the polygon minus the
// prism. The part inside is found by clipping with tags that remember which outline part each
// vertex ends, the rest is filled with triangle fans, and the triangles are merged back.
//
// Invariants:
// - Tags: below 0x80 the source edge ending at that source vertex; 0x80 | p an outline part along
//   region plane p.
// - A polygon is clipped only when its vertices plus the region's planes fit the 32-entry clip
//   buffers; otherwise the carve is refused (`CarvePolySet::overflow`), never cut short.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"

struct CarvePlane;
struct CarveRegion;
class CarvePolySet;

using CarvePiece = std::vector<Vector3f>;

// True when a region cut at least one polygon.
bool CarvePolys(CarvePolySet& set, const std::vector<CarveRegion>& regions);

// Intersects a convex polygon with the region's prism; tags[k] describes the outline ending at
// vertex k. The polygon and tags hold at most 32 entries.
void ClipPolygonByRegion(std::vector<Vector3f>& polygon, const CarveRegion& region, float tolerance,
                         std::vector<uint8_t>& tags);
int ClassifyAndClipTagged(const CarvePlane& plane, const std::vector<Vector3f>& input, std::vector<Vector3f>& output,
                          float tolerance, std::vector<uint8_t>& tags, int planeIndex);
// Triangles covering source minus the inside polygon.
std::vector<CarvePiece> SubtractFromPolygon(const std::vector<Vector3f>& source, const std::vector<Vector3f>& inside,
                                            const std::vector<uint8_t>& tags, const std::vector<CarvePlane>& planes,
                                            float tolerance);
void MergePieces(std::vector<CarvePiece>& pieces);
bool TryMergePolygons(const CarvePiece& a, const CarvePiece& b, CarvePiece& merged);
bool IsConvexPolygon(const CarvePiece& polygon);
bool IsDegenerateTriangle(const Vector3f& a, const Vector3f& b, const Vector3f& c);
