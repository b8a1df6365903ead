/*
 * Cuts a rectangle out of a texture's pixels, has SpriteOutline trace it and writes the results to
 * whichever outputs the caller has set. Paths and vertices are converted from image pixels to
 * world units around the pivot, while bounds stay in pixels from the image's corner. A missing
 * texture, an unusable rectangle or unreadable pixels end the call before any output is written,
 * so callers must set their defaults first.
 */
#include "Runtime/Meshes/Sprites/SpriteOutlineGenerator.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/Meshes/Sprites/Polygon2D.h"
#include "Runtime/Meshes/Sprites/SpriteOutline.h"
#include "Runtime/Textures/Texture2D.h"

void GenerateSpriteOutline(const Texture2D* texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset,
                           float detail, int alphaTolerance, bool holeDetection, unsigned extrude, int mode,
                           const SpriteOutlineOutputs& outputs)
{
    if (texture == nullptr)
        return;
    const int textureWidth = texture->GetDataWidth(), textureHeight = texture->GetDataHeight();
    // A script's rectangle may not be finite, or lie beyond int's range: the conversions saturate
    // and such a rectangle fails the bounds test below.
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height))
        return;
    // The rectangle grows outwards to whole pixels. With x 2.5 and width 4, x0 is 2, x1 is 7 and
    // fx is 0.5.
    const int x0 = SaturatedTruncateToInt(std::floor(double(rect.x)));
    const int y0 = SaturatedTruncateToInt(std::floor(double(rect.y)));
    int x1 = SaturatedTruncateToInt(std::ceil(double(rect.x) + double(rect.width)));
    int y1 = SaturatedTruncateToInt(std::ceil(double(rect.y) + double(rect.height)));
    // One pixel of excess is let through for rounding: a right edge of 128.001 on a 128 wide
    // texture becomes 129 and is cut back to 128 below.
    if (x0 < 0 || y0 < 0 || x1 > textureWidth + 1 || y1 > textureHeight + 1)
        return;
    x1 = std::min(x1, textureWidth);
    y1 = std::min(y1, textureHeight);
    const int w = std::max(x1 - x0, 0), h = std::max(y1 - y0, 0);
    const float fx = rect.x - float(x0), fy = rect.y - float(y0);

    std::vector<ColorRGBA32> full(size_t(textureWidth) * size_t(textureHeight));
    if (!texture->GetPixels32(0, full.data(), int(full.size())))
    {
        ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to make "
                    "the texture readable?");
        return;
    }
    std::vector<ColorRGBA32> image(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(&full[size_t(x0) + size_t(y0 + y) * size_t(textureWidth)], size_t(w),
                    &image[size_t(y) * size_t(w)]);
    // Swapping with an empty vector frees the full copy before the outline work, which clear would
    // not do.
    std::vector<ColorRGBA32>().swap(full);

    // From here on a higher value simplifies in the opposite sense to the caller's: 0.25 becomes
    // 0.75 and anything from 1 up becomes 0. Negative values pass through and mean automatic.
    if (detail >= 0)
        detail = 1 - std::min(detail, 1.0f);
    if (extrude == 0)
        extrude = 1;
    extrude = std::min(extrude, 32u);

    SpriteOutline outline;
    outline.Build(image.data(), w, h, detail, alphaTolerance, holeDetection, extrude, 1.0f, mode);

    // The pivot in pixels of the cut image; fx and fy make up for the growth to whole pixels.
    const float px = float(w) * 0.5f + offset.x - fx, py = float(h) * 0.5f + offset.y - fy;
    auto convert = [&](const Vector2f& point) {
        return Vector2f((point.x - px) / pixelsToUnits, (point.y - py) / pixelsToUnits);
    };
    // This undoes convert and adds the rectangle's corner. With px 0, rect.x 10 and 100 pixels per
    // unit, pixel 64 becomes 0.64 and maps back to texture pixel 74.
    if (outputs.uvTransform != nullptr)
        *outputs.uvTransform = Vector4f(pixelsToUnits, rect.x + px, pixelsToUnits, rect.y + py);
    if (outputs.polygon != nullptr)
    {
        outputs.polygon->SetPathCount(outline.GetPathCount());
        for (size_t i = 0; i < outline.GetPathCount(); ++i)
        {
            const std::vector<Vector2f> points = outline.GetPath(i);
            Polygon2D::Path& path = outputs.polygon->GetPath(i);
            // SetPathCount keeps existing paths, so their old points have to go first.
            path.clear();
            path.reserve(points.size());
            for (const Vector2f& point : points)
                path.push_back(convert(point));
        }
    }
    if (outputs.vertices != nullptr && outputs.indices != nullptr)
    {
        std::vector<Vector2f> vertices;
        std::vector<uint16_t> indices;
        // If the tessellator fails or yields no triangle, both arrays keep their previous
        // contents.
        if (outline.Triangulate(vertices, indices) && !indices.empty())
        {
            // Reading the list backwards turns round the winding of each triangle: 0, 1, 2, 3, 4,
            // 5 becomes 5, 4, 3 and 2, 1, 0.
            outputs.indices->assign(indices.rbegin(), indices.rend());
            outputs.vertices->clear();
            outputs.vertices->reserve(vertices.size());
            for (const Vector2f& vertex : vertices)
            {
                const Vector2f position = convert(vertex);
                outputs.vertices->push_back(SpriteVertex{Vector3f(position.x, position.y, 0), Vector2f(0, 0)});
            }
        }
    }
    // Without any path the bounds are the whole cut image.
    if (outputs.bounds != nullptr && !outline.GetBounds(*outputs.bounds))
        *outputs.bounds = Rectf(0, 0, float(w), float(h));
}
