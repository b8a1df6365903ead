#pragma once
// Obstacle avoidance by velocity sampling: for one agent, the neighbours (circles), obstacle edges
// (moving segments) and walls it must not run into within the prediction time; candidate
// velocities sampled on rings around a biased guess are scored by a penalty (away from the desired
// velocity, away from the current one, early impact) and the best is refined with half the
// sampling radius, depth times in all.
//
// Invariants:
// - At most 104 circles, walls and moving segments each; more are ignored.
// - x-z only: every y is ignored.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"

struct ObstacleAvoidanceParams
{
    float velocityBias = 0.7f;
    float desiredVelocityWeight = 0.2f;
    float currentVelocityWeight = 0.1f;
    float timeOfImpactWeight = 2.0f;
    uint8_t divisions = 7;
    uint8_t rings = 3;
    uint8_t depth = 3;
};

class ObstacleAvoidanceQuery
{
public:
    static constexpr int kMaxItems = 104;

    void Reset(const Vector3f& position, float radius, float height);
    // The stored radius is the agent's plus the given one.
    void AddCircle(const Vector3f& position, float radius, float weight, const Vector3f& velocity);
    void AddWall(const Vector3f& start, const Vector3f& end, bool touching);
    void AddMovingSegment(const Vector3f& start, const Vector3f& end, const Vector3f& velocity, float radius,
                          float weight);
    // The new velocity (x, 0, z); the number of candidates scored.
    int SampleVelocityAdaptive(const Vector3f& velocity, const Vector3f& desiredVelocity, float desiredSpeed,
                               Vector3f& outNewVelocity, float predictionTime, const ObstacleAvoidanceParams& params);

    int CircleCount() const { return m_CircleCount; }
    int WallCount() const { return m_WallCount; }
    int SegmentCount() const { return m_SegmentCount; }

private:
    struct Circle
    {
        float x, z, vx, vz, radius, weight;
    };
    struct Wall
    {
        float sx, sz, ex, ez, timeFactor;
        bool touching;
    };
    struct MovingSegment
    {
        float sx, sz, ex, ez, vx, vz, mx, mz, ux, uz, halfLength, radius, weight;
    };
    float Penalty(float vx, float vz, const Vector3f& velocity, const Vector3f& desiredVelocity) const;

    Circle m_Circles[kMaxItems];
    Wall m_Walls[kMaxItems];
    MovingSegment m_Segments[kMaxItems];
    ObstacleAvoidanceParams m_Params;
    float m_PredictionTime = 0.0f, m_InvPredictionTime = 0.0f, m_InvDesiredSpeed = 0.0f;
    Vector3f m_Position;
    float m_Radius = 0.0f, m_Height = 0.0f;
    int m_CircleCount = 0, m_WallCount = 0, m_SegmentCount = 0;
};
