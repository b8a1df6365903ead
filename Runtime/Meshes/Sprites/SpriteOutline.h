#pragma once
// Outlines of the opaque pixels of a sprite's rectangle and the tight mesh made from them.
// Outlines are traced on the grid of pixel corners (x right, y up, row 0 the first row of the
// pixel data), nested holes found by inverting each traced interior, and every simplification
// step only adds area, so the outline never cuts into an opaque pixel. Outer outlines run
// counter-clockwise and holes clockwise: the opaque side is on the left of travel and every
// vertex normal points away from it.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Containers/dynamic_bitset.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/DrawUtil.h"

class Polygon2D;
class Texture2D;

// One bit per pixel corner: (pixel width + 1) x (pixel height + 1), bit x + y * width.
struct CornerMask
{
    int width = 0;
    int height = 0;
    dynamic_bitset bits;

    bool Test(int x, int y) const { return bits.test(size_t(x) + size_t(y) * size_t(width)); }
};

struct OutlinePoint // 32 bytes: the stride the tessellator reads x and y with
{
    float x = 0, y = 0;
    float normalX = 0, normalY = 0;
    int32_t side = 0;           // +1: on the opaque side of the chord of its neighbours (a notch)
    float accumulatedError = 0; // removal costs already charged to this vertex
    float cost = 0;             // cost of removing it; -1: must stay
    float shift = 0;            // how far the neighbours move along their normals on removal
};

static_assert(sizeof(OutlinePoint) == 32, "outline points are read with a 32-byte stride");

struct OutlinePath
{
    enum Kind : int32_t
    {
        kOuter = '+',
        kHole = '-'
    };

    std::vector<OutlinePoint> points;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t kind = kOuter;
    float area = 0; // absolute area enclosed, in square pixels
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<OutlinePoint> tracedPoints; // as traced and offset: simplification restarts here
    std::vector<int32_t> candidates;        // vertices whose costs are out of date
};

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

// The building blocks, exposed for their own tests.
void BuildCornerMask(const ColorRGBA32* pixels, int width, int height, int alphaTolerance, unsigned extrude,
                     CornerMask& mask);
// Reduces a traced path to its corner points and moves them `offsetDistance` along their normals.
void ReduceOutline(OutlinePath& path, float offsetDistance);
void SimplifyOutline(OutlinePath& path, float detail, int mode);

// The outline generator behind sprites and 2D colliders. Every output that is null is not
// computed. Points leave in world units relative to the pivot. Logs an error when the pixels
// cannot be read; a missing texture or a rectangle outside it computes nothing.
struct SpriteOutlineOutputs
{
    Polygon2D* polygon = nullptr;
    dynamic_array<SpriteVertex>* vertices = nullptr;
    dynamic_array<uint16_t>* indices = nullptr;
    Rectf* bounds = nullptr;
    Vector4f* uvTransform = nullptr;
};

void GenerateSpriteOutline(const Texture2D* texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset,
                           float detail, int alphaTolerance, bool holeDetection, unsigned extrude, int mode,
                           const SpriteOutlineOutputs& outputs);
