// One input is an image and the outline settings: byte 0 the width (1 to 64) and byte 1 the
// height (1 to 64), byte 2 the alpha tolerance, byte 3 the extrusion (0 to 40, beyond the
// generator's limits on purpose), byte 4 the detail (as a signed fraction, so below 0 picks it
// from the outlines), byte 5 hole detection and the mode, then the alpha of each pixel (missing
// pixels are clear). The outline is traced, reduced, simplified and triangulated: no point is
// NaN or far from the image, and every index names a vertex.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Meshes/Sprites/SpriteOutline.h"
#include "Tests/Fuzz/FuzzTargets.h"

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const int alphaTolerance = data[2];
    const unsigned extrude = data[3] % 41;
    const float detail = float(int8_t(data[4])) / 100.0f;
    const bool holeDetection = (data[5] & 1) != 0;
    const int mode = (data[5] >> 1) & 1;
    std::vector<ColorRGBA32> pixels(size_t(width) * size_t(height), ColorRGBA32(255, 255, 255, 0));
    for (size_t i = 0; i < pixels.size() && 6 + i < size; ++i)
        pixels[i].a = data[6 + i];

    SpriteOutline outline;
    outline.Build(pixels.data(), width, height, detail, alphaTolerance, holeDetection, extrude, 1.0f, mode);
    // Points lie around the image, however far the extrusion and the simplification move them.
    const float reach = float(width + height) + 2.0f * float(extrude) + 4.0f;
    for (size_t path = 0; path < outline.GetPathCount(); ++path)
    {
        for (const Vector2f& point : outline.GetPath(path))
        {
            if (!std::isfinite(point.x) || !std::isfinite(point.y) || std::fabs(point.x) > reach ||
                std::fabs(point.y) > reach)
                std::abort();
        }
    }
    std::vector<Vector2f> vertices;
    std::vector<uint16_t> indices;
    if (outline.Triangulate(vertices, indices))
    {
        for (uint16_t index : indices)
        {
            if (index >= vertices.size())
                std::abort();
        }
    }
    return 0;
}

KAVRI_FUZZ_TARGET(SpriteOutlineFuzzer, nullptr, TestOneInput);
