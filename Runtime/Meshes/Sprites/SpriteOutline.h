#pragma once
// Outlines of the opaque pixels of a sprite's rectangle and the tight mesh made from them: the
// corner mask is built (CornerMask.h), its outlines traced (OutlineTracing.h), each reduced to
// its corners (OutlineReduction.h) and simplified (OutlineSimplification.h). Nested holes are
// found by inverting each traced interior, and every simplification step only adds area, so the
// outline never cuts into an opaque pixel. Outer outlines run counter-clockwise and holes
// clockwise (OutlinePath.h).
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Meshes/Sprites/CornerMask.h"
#include "Runtime/Meshes/Sprites/OutlinePath.h"

struct ColorRGBA32;

class SpriteOutline
{
public:
    // Traces and simplifies. `detail` below 0 picks it from the outlines; `mode` 1 is the
    // area-preserving simplification every caller uses.
    void Build(const ColorRGBA32* pixels, int width, int height, float detail, int alphaTolerance, bool holeDetection,
               unsigned extrude, float offsetDistance, int mode);

    size_t GetPathCount() const { return m_Paths.size(); }
    const OutlinePath& GetRawPath(size_t index) const { return m_Paths[index]; }
    // Path `index` without the points that lie within 0.0001 of their neighbours' segment.
    std::vector<Vector2f> GetPath(size_t index) const;
    // Triangles covering every path (non-zero winding), vertices rounded to whole pixels.
    // False when the tessellator failed.
    bool Triangulate(std::vector<Vector2f>& vertices, std::vector<uint16_t>& indices) const;
    // The union of the paths' bounding boxes; false when there is no path.
    bool GetBounds(Rectf& rect) const;

private:
    std::vector<OutlinePath> m_Paths;
    CornerMask m_Reference;
    CornerMask m_Working;
};
