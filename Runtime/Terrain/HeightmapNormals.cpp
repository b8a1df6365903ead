// Surface normals, steepness and patch vertices of the heightmap: a Sobel kernel over the neighbouring samples
// gives each sample's normal; between samples the four surrounding normals are blended.
#include <cmath>
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/HeightmapLayout.h"
#include "Runtime/Terrain/PatchVertex.h"

namespace
{
// The kernel's weight on the up axis: with unit sample steps the x and z gradients of the
// kernel are eight times the slope.
constexpr float kSobelUpWeight = 8.0f;
constexpr float kDegreesPerRadian = 360.0f / (2.0f * 3.1415927f);
} // namespace

Vector3f Heightmap::GetSampleNormal(int x, int z) const
{
    const auto H = [this](int a, int b) { return GetHeight(a, b); };
    const float gx =
        (H(x + 1, z - 1) + 2 * H(x + 1, z) + H(x + 1, z + 1) - H(x - 1, z - 1) - 2 * H(x - 1, z) - H(x - 1, z + 1)) /
        m_Scale.x;
    const float gz =
        (H(x - 1, z + 1) + 2 * H(x, z + 1) + H(x + 1, z + 1) - H(x - 1, z - 1) - 2 * H(x, z - 1) - H(x + 1, z - 1)) /
        m_Scale.z;
    return Vector3f(-gx, kSobelUpWeight, -gz) / std::sqrt(gx * gx + kSobelUpWeight * kSobelUpWeight + gz * gz);
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    const float fx = static_cast<float>(m_Width - 1) * u;
    const float fz = static_cast<float>(m_Height - 1) * v;
    const int ix = static_cast<int>(fx);
    const int iz = static_cast<int>(fz);
    const float tx = fx - ix;
    const float tz = fz - iz;
    const Vector3f near = GetSampleNormal(ix, iz) * (1 - tx) + GetSampleNormal(ix + 1, iz) * tx;
    const Vector3f far = GetSampleNormal(ix, iz + 1) * (1 - tx) + GetSampleNormal(ix + 1, iz + 1) * tx;
    const Vector3f blended = near * (1 - tz) + far * tz;
    const float lengthSquared = SqrMagnitude(blended);
    return lengthSquared == 0 ? Vector3f::zero : blended / std::sqrt(lengthSquared);
}

float Heightmap::GetSteepness(float u, float v) const
{
    // Rounding may push a vertical normal's y a hair past 1, where acos has no value.
    const float up = std::fmin(std::fmax(GetInterpolatedNormal(u, v).y, -1.0f), 1.0f);
    return std::acos(up) * kDegreesPerRadian;
}

void Heightmap::FillPatchVertices(int px, int pz, int level, PatchVertex* vertices) const
{
    using namespace TerrainPatches;
    const int step = 1 << level;
    const int x0 = kPatchStepsAtFinestLevel * px * step;
    const int z0 = kPatchStepsAtFinestLevel * pz * step;
    const float uStep = static_cast<float>(step) / (m_Width - 1), vStep = static_cast<float>(step) / (m_Height - 1);
    const float u0 = static_cast<float>(x0) / (m_Width - 1), v0 = static_cast<float>(z0) / (m_Height - 1);
    for (int i = 0; i < kPatchVertexSide; ++i)
        for (int j = 0; j < kPatchVertexSide; ++j)
        {
            const int x = x0 + i * step, z = z0 + j * step;
            PatchVertex& vertex = vertices[i * kPatchVertexSide + j];
            vertex.position = Vector3f(x * m_Scale.x, GetHeight(x, z), z * m_Scale.z);
            vertex.normal = GetSampleNormal(x, z);
            vertex.uv = Vector2f(i * uStep + u0, j * vStep + v0);
        }
}
