// Sprung masses: the least-norm masses whose sum is the body's mass and whose moments about the
// centre of mass vanish (in the plane across gravity).
#include <cmath>
#include "External/PhysicsKit/KitVehicle.h"

namespace PhysicsKit
{
namespace
{
float Component(const Vec3& v, uint32_t axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

double Determinant3(const double m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Solves m x = b by Cramer's rule; false when m is (nearly) singular for its scale.
bool Solve3(const double m[3][3], const double b[3], double x[3])
{
    double scale = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            scale = std::fmax(scale, std::fabs(m[i][j]));
    double det = Determinant3(m);
    if (scale == 0 || std::fabs(det) <= 1e-9 * scale * scale * scale)
        return false;
    for (int c = 0; c < 3; ++c)
    {
        double replaced[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                replaced[i][j] = j == c ? b[i] : m[i][j];
        x[c] = Determinant3(replaced) / det;
    }
    return true;
}
} // namespace

void VehicleComputeSprungMasses(uint32_t wheelCount, const Vec3* wheelCentreOffsets, const Vec3& centreOfMass,
                                float totalMass, uint32_t gravityDirection, float* sprungMasses)
{
    if (wheelCount == 0)
        return;
    // The two axes across gravity.
    uint32_t a = gravityDirection == 0 ? 1 : 0, b = gravityDirection == 2 ? 1 : 2;
    double ca = Component(centreOfMass, a), cb = Component(centreOfMass, b);
    // Rows of the constraints: 1, the a coordinate and the b coordinate relative to the centre.
    double rows[3][32];
    uint32_t n = wheelCount > 32 ? 32 : wheelCount;
    for (uint32_t i = 0; i < n; ++i)
    {
        rows[0][i] = 1;
        rows[1][i] = Component(wheelCentreOffsets[i], a) - ca;
        rows[2][i] = Component(wheelCentreOffsets[i], b) - cb;
    }
    double gram[3][3] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (uint32_t i = 0; i < n; ++i)
                gram[r][c] += rows[r][i] * rows[c][i];
    double target[3] = {totalMass, 0, 0}, lambda[3] = {0, 0, 0};
    if (!Solve3(gram, target, lambda))
    {
        // Wheels in a line (or on one point): balance along the line only.
        double da = 0, db = 0;
        for (uint32_t i = 0; i < n; ++i)
        {
            double ea = rows[1][i] - rows[1][0], eb = rows[2][i] - rows[2][0];
            if (ea * ea + eb * eb > da * da + db * db)
            {
                da = ea;
                db = eb;
            }
        }
        double length = std::sqrt(da * da + db * db);
        double line[32];
        double s11 = n, s12 = 0, s22 = 0;
        for (uint32_t i = 0; i < n; ++i)
        {
            line[i] = length > 0 ? (rows[1][i] * da + rows[2][i] * db) / length : 0;
            s12 += line[i];
            s22 += line[i] * line[i];
        }
        double det = s11 * s22 - s12 * s12;
        if (length == 0 || std::fabs(det) <= 1e-9 * s11 * s22)
        {
            for (uint32_t i = 0; i < wheelCount; ++i)
                sprungMasses[i] = totalMass / float(wheelCount);
            return;
        }
        double l0 = s22 * totalMass / det, l1 = -s12 * totalMass / det;
        for (uint32_t i = 0; i < n; ++i)
            sprungMasses[i] = float(l0 + l1 * line[i]);
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
        sprungMasses[i] = float(lambda[0] * rows[0][i] + lambda[1] * rows[1][i] + lambda[2] * rows[2][i]);
}
} // namespace PhysicsKit
