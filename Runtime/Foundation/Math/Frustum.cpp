/*
 * Maps the corners of a fixed clip-space cube through a matrix, cuts slices out of the resulting
 * frustum, and encloses slices in spheres. The eight-point arrays pass from one step to the next,
 * so the steps agree only through corner order. The slice sphere tries two cheap diameters before
 * solving for a sphere through four points, and that solver falls back to an averaged centre when
 * it has no finite answer.
 */
#include "Runtime/Foundation/Math/Frustum.h"

#include <cmath>
#include "Runtime/Foundation/Math/Matrix4x4.h"

namespace
{
// Entries i and i + 4 must stay the two ends of one side edge: slicing blends those pairs, and the
// bounding sphere picks corners by index.
const Vector3f kNormalizedCorners[kFrustumCornerCount] = {
    {-1.0f, -1.0f, -1.0f}, {1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, -1.0f}, {-1.0f, 1.0f, -1.0f},
    {-1.0f, -1.0f, 1.0f},  {1.0f, -1.0f, 1.0f},  {1.0f, 1.0f, 1.0f},  {-1.0f, 1.0f, 1.0f},
};

// Sphere around the average of the points reaching the furthest one; the answer for four
// points without a circumsphere.
void SphereAroundAverage(const Vector3f points[4], Vector3f& outCenter, float& outRadius)
{
    const Vector3f center = (points[0] + points[1] + points[2] + points[3]) * 0.25f;
    float sqrRadius = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const float sqrDistance = SqrMagnitude(points[i] - center);
        if (sqrDistance > sqrRadius)
            sqrRadius = sqrDistance;
    }
    outCenter = center;
    outRadius = std::sqrt(sqrRadius);
}

// The determinant of the matrix whose row i is (c0[i], c1[i], c2[i], c3[i]).
float DeterminantOfColumns(const float* c0, const float* c1, const float* c2, const float* c3)
{
    Matrix4x4f m;
    for (int row = 0; row < 4; ++row)
    {
        m.Get(row, 0) = c0[row];
        m.Get(row, 1) = c1[row];
        m.Get(row, 2) = c2[row];
        m.Get(row, 3) = c3[row];
    }
    return static_cast<float>(m.GetDeterminant());
}
}

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f outPoints[kFrustumCornerCount])
{
    for (int i = 0; i < kFrustumCornerCount; ++i)
        clipToWorld.PerspectiveMultiplyPoint3(kNormalizedCorners[i], outPoints[i]);
}

void InterpolateFrustumPoints(const Vector3f corners[kFrustumCornerCount], float a, float b,
                              Vector3f outPoints[kFrustumCornerCount])
{
    for (int i = 0; i < 4; ++i)
    {
        // Both blends read corners[i] and corners[i + 4]. With depths 1 and 101, a = 0.1 gives 11.
        // Writing in place would feed the first result into the second blend.
        outPoints[i] = corners[i] * (1.0f - a) + corners[i + 4] * a;
        outPoints[i + 4] = corners[i] * (1.0f - b) + corners[i + 4] * b;
    }
}

void CalculateFrustumSliceBoundingSphere(const Vector3f points[kFrustumCornerCount], Vector3f& outCenter,
                                         float& outRadius)
{
    const Vector3f quad[4] = {points[0], points[3], points[5], points[7]};

    // The sphere on the far diagonal first, then the one on the near diagonal.
    const int diagonals[2][4] = {{2, 3, 0, 1}, {0, 1, 2, 3}};
    // Each row names the two ends of the diameter, then the two points to test against it.
    for (const int* d : diagonals)
    {
        const Vector3f center = (quad[d[0]] + quad[d[1]]) * 0.5f;
        const float sqrRadius = SqrMagnitude(quad[d[0]] - center);
        if (sqrRadius >= SqrMagnitude(quad[d[2]] - center) && sqrRadius >= SqrMagnitude(quad[d[3]] - center))
        {
            outCenter = center;
            outRadius = std::sqrt(sqrRadius);
            return;
        }
    }
    CalculateCircumsphere(quad, outCenter, outRadius);
}

void CalculateCircumsphere(const Vector3f points[4], Vector3f& outCenter, float& outRadius)
{
    float x[4], y[4], z[4], sqr[4];
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        x[i] = points[i].x;
        y[i] = points[i].y;
        z[i] = points[i].z;
        sqr[i] = SqrMagnitude(points[i]);
    }

    // The centre C solves 2·P_i·C + (r² - |C|²) = |P_i|² for the four points.
    const float a = DeterminantOfColumns(x, y, z, one);
    // An exact zero test is enough here, since tiny determinants that blow up are caught by the
    // finiteness check below.
    if (a == 0.0f)
    {
        SphereAroundAverage(points, outCenter, outRadius);
        return;
    }
    const float dx = DeterminantOfColumns(sqr, y, z, one);
    const float dy = DeterminantOfColumns(x, sqr, z, one);
    const float dz = DeterminantOfColumns(x, y, sqr, one);
    // Moving the squares from last to first column takes three swaps and flips the sign, hence the
    // minus before c / a. For (0,0,0), (2,0,0), (0,2,0), (0,0,2): a = -8, dx = dy = dz = -16, c =
    // 0, so the centre is (1,1,1) and the radius √3.
    const float c = DeterminantOfColumns(sqr, x, y, z);

    const Vector3f center = Vector3f(dx, dy, dz) / (2.0f * a);
    const float radius = std::sqrt(SqrMagnitude(center) - c / a);
    // Rounding can also make the radicand negative; the resulting NaN radius is caught here too.
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z) || !std::isfinite(radius))
    {
        // Nearly coplanar points whose sphere is beyond float range.
        SphereAroundAverage(points, outCenter, outRadius);
        return;
    }
    outCenter = center;
    outRadius = radius;
}
