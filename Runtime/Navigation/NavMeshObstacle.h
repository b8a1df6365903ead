#pragma once
// NavMeshObstacle (class 208): a box or capsule that agents must not walk through. While it is
// enabled and active it is registered with the navigation manager, which asks it once a frame
// whether it moves; a moving or non-carving obstacle is one the crowd avoids, a still carving one
// cuts the mesh (each change of its carving shape raises its carving version).
//
// Invariants:
// - The shape is 0 (capsule) or 1 (box); every extent is above 1e-5; the move threshold and the
//   time to stationary are not negative (CheckConsistency); after loading, the centre, extents,
//   threshold and time are finite and within ±1e6 (otherwise defaults, with a warning).
// - Change flags: bit 0 position, bit 1 rotation, bit 2 scale changed since the snapshot, bit 3
//   settings changed (the next update takes a new snapshot and raises the version).
#include <cstdint>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"

class Transform;
struct CarveShape;

class NavMeshObstacle : public Behaviour
{
    REGISTER_CLASS(NavMeshObstacle, Behaviour)
    DECLARE_OBJECT_SERIALIZE(NavMeshObstacle)

public:
    enum Shape
    {
        kCapsule = 0,
        kBox = 1,
    };
    static constexpr int kSettingsChanged = 8;

    NavMeshObstacle(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    uint32_t CalculateSupportedMessages() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    int GetShape() const { return m_Shape; }
    void SetShape(int shape);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetExtents() const { return m_Extents; }
    Vector3f GetSize() const { return m_Extents * 2.0f; }
    void SetSize(const Vector3f& size);
    float GetRadius() const { return m_Extents.x; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Extents.y * 2.0f; }
    void SetHeight(float height);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetVelocity(const Vector3f& velocity) { m_Velocity = velocity; }
    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool carve);
    bool GetCarveOnlyStationary() const { return m_CarveOnlyStationary; }
    void SetCarveOnlyStationary(bool value);
    float GetMoveThreshold() const { return m_MoveThreshold; }
    void SetMoveThreshold(float value) { m_MoveThreshold = value; }
    float GetTimeToStationary() const { return m_TimeToStationary; }
    void SetTimeToStationary(float value) { m_TimeToStationary = value; }
    // Fits the shape to the game object's renderer bounds (or the shape's defaults without any).
    void FitExtents();

    int GetChangeFlags() const { return m_ChangeFlags; }
    bool IsMoving() const { return m_Moving != 0; }
    int GetCarvingVersion() const { return m_CarvingVersion; }
    float GetStationaryTime() const { return m_StationaryTime; }
    int& ManagerIndex() { return m_ManagerIndex; }

    // Once a frame, from the manager: whether the obstacle moves and whether its carving shape
    // changed (the version).
    void UpdateMovingState(float dt);
    bool HasMoved(float threshold) const;
    Vector3f GetScaledExtents() const;
    // The world centre and the three world axes.
    void GetWorldCenterAndAxes(Vector3f& center, Vector3f axes[3]) const;
    // The shape carving works on: kind, scaled extents, world centre and axes, world bounds.
    void GetCarveShape(CarveShape& shape) const;

    void OnTransformChanged(int flags);
    void OnDidVelocityChange(const Vector3f& velocity) { m_Velocity = velocity; }

private:
    void TakeSnapshot();
    Transform* GetTransformPtr() const;

    int m_ManagerIndex;
    int m_Shape;
    Vector3f m_Center;
    Vector3f m_Extents;
    bool m_Carve;
    bool m_CarveOnlyStationary;
    float m_MoveThreshold;
    float m_TimeToStationary;
    Vector3f m_Velocity;
    Vector3f m_SnapshotPosition;
    Quaternionf m_SnapshotRotation;
    Vector3f m_SnapshotScale;
    float m_SnapshotExtentSq;
    int m_ChangeFlags;
    int m_Moving;
    float m_StationaryTime;
    int m_CarvingVersion;
};
