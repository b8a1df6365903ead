#include "External/NavigationKit/ObstacleAvoidance.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kAvoidPi = 3.14159265f;
constexpr int kMaxPatternPoints = 1 + 7 * 3;

// The start of the sweep of a point along (rx, rz) against a circle at (cx, cz) of radius r, both
// relative to the point; false without contact. An overlap gives a positive time proportional to
// it.
bool SweepCircle(float cx, float cz, float radius, float rx, float rz, float& t0)
{
    const float a = rx * rx + rz * rz;
    const float b = cx * rx + cz * rz;
    const float c = cx * cx + cz * cz - radius * radius;
    const float discriminant = b * b - a * c;
    if (discriminant < 0.0f || a <= 0.0f)
        return false;
    const float root = std::sqrt(discriminant);
    t0 = (b - root) / a;
    const float t1 = (b + root) / a;
    if (t0 < 0.0f && t1 > 0.0f)
        t0 = -t0 * 2.0f / t1;
    return true;
}

// The times during which the moving point is inside a slab |offset + rate t| <= half; false when
// never. A rate parallel to the slab leaves the interval unlimited when inside.
bool SlabInterval(float offset, float rate, float half, float& tmin, float& tmax)
{
    if (std::fabs(rate) < 0.000001f)
        return std::fabs(offset) <= half;
    float ta = (-half - offset) / rate, tb = (half - offset) / rate;
    if (ta > tb)
        std::swap(ta, tb);
    tmin = std::max(tmin, ta);
    tmax = std::min(tmax, tb);
    return tmin <= tmax;
}
} // namespace

void ObstacleAvoidanceQuery::Reset(const Vector3f& position, float radius, float height)
{
    m_Position = position;
    m_Radius = radius;
    m_Height = height;
    m_CircleCount = m_WallCount = m_SegmentCount = 0;
}

void ObstacleAvoidanceQuery::AddCircle(const Vector3f& position, float radius, float weight, const Vector3f& velocity)
{
    if (m_CircleCount >= kMaxItems)
        return;
    m_Circles[m_CircleCount++] = Circle{position.x, position.z, velocity.x, velocity.z, m_Radius + radius, weight};
}

void ObstacleAvoidanceQuery::AddWall(const Vector3f& start, const Vector3f& end, bool touching)
{
    if (m_WallCount >= kMaxItems)
        return;
    m_Walls[m_WallCount++] = Wall{start.x, start.z, end.x, end.z, 0.5f, touching};
}

void ObstacleAvoidanceQuery::AddMovingSegment(const Vector3f& start, const Vector3f& end, const Vector3f& velocity,
                                              float radius, float weight)
{
    if (m_SegmentCount >= kMaxItems)
        return;
    m_Segments[m_SegmentCount++] =
        MovingSegment{start.x, start.z, end.x, end.z, velocity.x, velocity.z, 0, 0, 0, 0, 0, radius, weight};
}

float ObstacleAvoidanceQuery::Penalty(float vx, float vz, const Vector3f& velocity,
                                      const Vector3f& desiredVelocity) const
{
    float tmin = m_PredictionTime;
    for (int i = 0; i < m_CircleCount; ++i)
    {
        const Circle& circle = m_Circles[i];
        const float rx = vx - (circle.weight * circle.vx + (1.0f - circle.weight) * velocity.x);
        const float rz = vz - (circle.weight * circle.vz + (1.0f - circle.weight) * velocity.z);
        if (rx * rx + rz * rz < 0.0001f)
            continue;
        float t0;
        if (SweepCircle(circle.x - m_Position.x, circle.z - m_Position.z, circle.radius, rx, rz, t0) && t0 >= 0.0f &&
            t0 < tmin)
            tmin = t0;
    }
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        const MovingSegment& segment = m_Segments[i];
        const float rx = vx - (segment.weight * segment.vx + (1.0f - segment.weight) * velocity.x);
        const float rz = vz - (segment.weight * segment.vz + (1.0f - segment.weight) * velocity.z);
        if (rx * rx + rz * rz < 0.0001f)
            continue;
        const float dx = m_Position.x - segment.mx, dz = m_Position.z - segment.mz;
        float t0;
        if (segment.halfLength < 0.000001f)
        {
            if (SweepCircle(-dx, -dz, segment.radius, rx, rz, t0) && t0 >= 0.0f && t0 < tmin)
                tmin = t0;
            continue;
        }
        // The relative ray against the slab along the segment and the slab across it.
        const float nx = -segment.uz, nz = segment.ux;
        float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
        if (!SlabInterval(dx * segment.ux + dz * segment.uz, rx * segment.ux + rz * segment.uz, segment.halfLength,
                          enter, leave) ||
            !SlabInterval(dx * nx + dz * nz, rx * nx + rz * nz, segment.radius, enter, leave) ||
            !std::isfinite(enter) || !std::isfinite(leave))
            continue;
        t0 = enter;
        if (t0 < 0.0f && leave > 0.0f)
            t0 = -t0 * 2.0f / leave;
        const float along = (dx + rx * enter) * segment.ux + (dz + rz * enter) * segment.uz;
        const float u = std::clamp((along + segment.halfLength) / (2.0f * segment.halfLength), 0.0f, 1.0f);
        const float t = (0.5f + 0.5f * (1.0f - 2.0f * u) * (1.0f - 2.0f * u)) * t0;
        if (t >= 0.0f && t < tmin)
            tmin = t;
    }
    for (int i = 0; i < m_WallCount; ++i)
    {
        const Wall& wall = m_Walls[i];
        const float wx = wall.ex - wall.sx, wz = wall.ez - wall.sz;
        if (wall.touching)
        {
            if (vx * wz - vz * wx <= 0.0f)
            {
                tmin = 0.0f;
                break;
            }
            continue;
        }
        // The ray from the agent along v against the wall.
        const float denominator = vx * wz - vz * wx;
        if (std::fabs(denominator) < 0.000001f)
            continue;
        const float ox = wall.sx - m_Position.x, oz = wall.sz - m_Position.z;
        const float hit = (ox * wz - oz * wx) / denominator;
        const float s = (ox * vz - oz * vx) / denominator;
        if (hit < 0.0f || s < 0.0f || s > 1.0f)
            continue;
        const float t = hit / wall.timeFactor;
        if (t <= tmin)
            tmin = t;
    }
    const float desiredOff = std::sqrt((vx - desiredVelocity.x) * (vx - desiredVelocity.x) +
                                       (vz - desiredVelocity.z) * (vz - desiredVelocity.z));
    const float currentOff = std::sqrt((vx - velocity.x) * (vx - velocity.x) + (vz - velocity.z) * (vz - velocity.z));
    return m_Params.desiredVelocityWeight * desiredOff * m_InvDesiredSpeed +
           m_Params.currentVelocityWeight * currentOff * m_InvDesiredSpeed +
           m_Params.timeOfImpactWeight / (tmin * m_InvPredictionTime + 0.1f);
}

int ObstacleAvoidanceQuery::SampleVelocityAdaptive(const Vector3f& velocity, const Vector3f& desiredVelocity,
                                                   float desiredSpeed, Vector3f& outNewVelocity, float predictionTime,
                                                   const ObstacleAvoidanceParams& params)
{
    if (predictionTime < 0.00001f || (m_CircleCount == 0 && m_WallCount == 0))
    {
        outNewVelocity = desiredVelocity;
        return 0;
    }
    outNewVelocity = Vector3f::zero;
    if (desiredSpeed < 0.00001f)
        return 0;
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        MovingSegment& segment = m_Segments[i];
        const float dx = segment.ex - segment.sx, dz = segment.ez - segment.sz;
        const float length = std::sqrt(dx * dx + dz * dz);
        segment.mx = segment.sx + dx * 0.5f;
        segment.mz = segment.sz + dz * 0.5f;
        if (length < 0.000001f)
        {
            segment.mx = segment.mz = segment.ux = segment.uz = segment.halfLength = 0.0f;
            segment.mx = segment.sx;
            segment.mz = segment.sz;
            continue;
        }
        segment.ux = dx / length;
        segment.uz = dz / length;
        segment.halfLength = length * 0.5f;
    }
    m_Params = params;
    m_PredictionTime = predictionTime;
    m_InvPredictionTime = 1.0f / predictionTime;
    m_InvDesiredSpeed = 1.0f / desiredSpeed;

    const int divisions = std::clamp(int(params.divisions), 1, 7);
    const int rings = std::clamp(int(params.rings), 1, 3);
    float pattern[kMaxPatternPoints * 2] = {0, 0};
    int points = 1;
    const float step = 2.0f * kAvoidPi / float(divisions);
    const float heading = std::atan2(desiredVelocity.z, desiredVelocity.x);
    for (int j = 0; j < rings; ++j)
    {
        const float r = float(rings - j) / float(rings);
        float angle = heading + ((j & 1) ? step * 0.5f : 0.0f);
        for (int i = 0; i < divisions; ++i, angle += step)
        {
            pattern[points * 2] = r * std::cos(angle);
            pattern[points * 2 + 1] = r * std::sin(angle);
            ++points;
        }
    }

    float resX = params.velocityBias * desiredVelocity.x + 0.04f * desiredVelocity.z;
    float resZ = params.velocityBias * desiredVelocity.z - 0.04f * desiredVelocity.x;
    float cr = desiredSpeed * (1.0f - params.velocityBias);
    const float limitSqr = (desiredSpeed + 0.001f) * (desiredSpeed + 0.001f);
    int scored = 0;
    for (int pass = 0; pass < int(params.depth); ++pass)
    {
        float bestPenalty = std::numeric_limits<float>::max();
        float bestX = 0.0f, bestZ = 0.0f;
        bool found = false;
        for (int k = 0; k < points; ++k)
        {
            float cx, cz;
            if (pass == 0 && k == 0)
            {
                cx = desiredVelocity.x;
                cz = desiredVelocity.z;
            }
            else
            {
                cx = resX + pattern[k * 2] * cr;
                cz = resZ + pattern[k * 2 + 1] * cr;
            }
            if (cx * cx + cz * cz > limitSqr)
                continue;
            const float penalty = Penalty(cx, cz, velocity, desiredVelocity);
            ++scored;
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                bestX = cx;
                bestZ = cz;
                found = true;
            }
        }
        resX = found ? bestX : 0.0f;
        resZ = found ? bestZ : 0.0f;
        cr *= 0.5f;
    }
    outNewVelocity = Vector3f(resX, 0.0f, resZ);
    return scored;
}
