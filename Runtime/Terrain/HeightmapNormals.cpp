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

// The Sobel kernel's normal from the heights around a sample, H(dx, dz) for dx, dz in -1 .. 1.
template<class Height> Vector3f SobelNormal(const Height& H, float stepX, float stepZ)
{
    const float gx = (H(1, -1) + 2 * H(1, 0) + H(1, 1) - H(-1, -1) - 2 * H(-1, 0) - H(-1, 1)) / stepX;
    const float gz = (H(-1, 1) + 2 * H(0, 1) + H(1, 1) - H(-1, -1) - 2 * H(0, -1) - H(1, -1)) / stepZ;
    return Vector3f(-gx, kSobelUpWeight, -gz) / std::sqrt(gx * gx + kSobelUpWeight * kSobelUpWeight + gz * gz);
}
// The same kernel at a sample away from the grid's borders, read straight from the stored samples
// (centre[dx * stride + dz] is H(dx, dz)): the kernel's sums are exact in integers, then scaled
// to world slopes by scaleX, scaleZ (world height per sample unit over the step) and normalised
// by one reciprocal. Drawing fills every patch vertex through it.
inline Vector3f InteriorSobelNormal(const int16_t* centre, int stride, float scaleX, float scaleZ)
{
    const int sumX = (centre[stride - 1] + 2 * centre[stride] + centre[stride + 1]) -
                     (centre[-stride - 1] + 2 * centre[-stride] + centre[-stride + 1]);
    const int sumZ = (centre[-stride + 1] + 2 * centre[1] + centre[stride + 1]) -
                     (centre[-stride - 1] + 2 * centre[-1] + centre[stride - 1]);
    const float gx = static_cast<float>(sumX) * scaleX, gz = static_cast<float>(sumZ) * scaleZ;
    const float inverseLength = 1.0f / std::sqrt(gx * gx + kSobelUpWeight * kSobelUpWeight + gz * gz);
    return Vector3f(-gx * inverseLength, kSobelUpWeight * inverseLength, -gz * inverseLength);
}
} // namespace

Vector3f Heightmap::GetSampleNormal(int x, int z) const
{
    return SobelNormal([&](int dx, int dz) { return GetHeight(x + dx, z + dz); }, m_Scale.x, m_Scale.z);
}

Vector3f Heightmap::GetVertexNormal(int x, int z, const Neighbors& neighbors) const
{
    // Away from the borders the eight samples around are read directly.
    if (x > 0 && z > 0 && x < m_Width - 1 && z < m_Height - 1)
    {
        const float toWorld = m_Scale.y / TerrainPatches::kHeightSampleMaximum;
        return InteriorSobelNormal(&m_Heights[static_cast<size_t>(x) * m_Height + z], m_Height, toWorld / m_Scale.x,
                                   toWorld / m_Scale.z);
    }
    return SobelNormal([&](int dx, int dz) { return GetHeightAcross(x + dx, z + dz, neighbors); }, m_Scale.x,
                       m_Scale.z);
}

float Heightmap::GetHeightAcross(int x, int z, const Neighbors& neighbors) const
{
    // Neighbouring terrains share their border samples: one step past this border is the
    // neighbour's sample one step inside its own. Corners past two borders stay clamped.
    const bool insideX = x >= 0 && x < m_Width, insideZ = z >= 0 && z < m_Height;
    if (!insideX && insideZ)
    {
        const Heightmap* side = x < 0 ? neighbors.left : neighbors.right;
        if (side != nullptr)
            return side->GetHeight(x < 0 ? x + side->m_Width - 1 : x + 1 - m_Width, z);
    }
    if (!insideZ && insideX)
    {
        const Heightmap* side = z < 0 ? neighbors.bottom : neighbors.top;
        if (side != nullptr)
            return side->GetHeight(x, z < 0 ? z + side->m_Height - 1 : z + 1 - m_Height);
    }
    return GetHeight(x, z);
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    const float fx = static_cast<float>(m_Width - 1) * TerrainPatches::ClampToUnit(u);
    const float fz = static_cast<float>(m_Height - 1) * TerrainPatches::ClampToUnit(v);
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

void Heightmap::FillPatchVertices(int px, int pz, int level, const Neighbors& neighbors, PatchVertex* vertices) const
{
    using namespace TerrainPatches;
    const int step = 1 << level;
    const int x0 = kPatchStepsAtFinestLevel * px * step;
    const int z0 = kPatchStepsAtFinestLevel * pz * step;
    const float uStep = static_cast<float>(step) / (m_Width - 1), vStep = static_cast<float>(step) / (m_Height - 1);
    const float u0 = static_cast<float>(x0) / (m_Width - 1), v0 = static_cast<float>(z0) / (m_Height - 1);
    // The interior vertices' normals come straight from the samples, with the scales worked out
    // once per patch; those on the grid's borders read across to the neighbours.
    const float toWorld = m_Scale.y / kHeightSampleMaximum;
    const float slopeX = toWorld / m_Scale.x, slopeZ = toWorld / m_Scale.z;
    for (int i = 0; i < kPatchVertexSide; ++i)
        for (int j = 0; j < kPatchVertexSide; ++j)
        {
            const int x = x0 + i * step, z = z0 + j * step;
            PatchVertex& vertex = vertices[i * kPatchVertexSide + j];
            vertex.position = Vector3f(x * m_Scale.x, GetHeight(x, z), z * m_Scale.z);
            const bool interior = x > 0 && z > 0 && x < m_Width - 1 && z < m_Height - 1;
            vertex.normal = interior ? InteriorSobelNormal(&m_Heights[static_cast<size_t>(x) * m_Height + z], m_Height,
                                                           slopeX, slopeZ)
                                     : GetVertexNormal(x, z, neighbors);
            vertex.uv = Vector2f(i * uStep + u0, j * vStep + v0);
        }
}
