#pragma once
// Conversions between the kit's value types and the simulation library's (internal to the kit).
#include <btBulletDynamicsCommon.h>
#include "External/PhysicsKit/KitTypes.h"

namespace PhysicsKit
{
inline btVector3 ToLibrary(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToLibrary(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToLibrary(const Transform& t) { return btTransform(ToLibrary(t.q), ToLibrary(t.p)); }
inline Vec3 FromLibrary(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline Quat FromLibrary(const btQuaternion& q) { return Quat(q.x(), q.y(), q.z(), q.w()); }
inline Transform FromLibrary(const btTransform& t)
{
    return Transform(FromLibrary(t.getOrigin()), FromLibrary(t.getRotation()));
}

// The library's shape of a geometry (null for kinds the kit does not make).
btCollisionShape* MakeLibraryShape(const Geometry& geometry);
// A height field's library shape: the field in a compound that puts its first sample's corner at
// the origin.
btCollisionShape* MakeLibraryHeightField(const Geometry& geometry);
// Deletes a shape MakeLibraryShape made, with the children it owns.
void DeleteLibraryShape(btCollisionShape* shape);

struct SceneReports;
SceneReports* CreateSceneReports();
void DestroySceneReports(SceneReports* reports);

// Installs the contact hook that combines the materials of each new contact point.
void InstallContactMaterialHook();
void RemoveContactMaterialHook();
// Installs the per-shape pair filter of actors with several shapes.
void InstallChildPairFilter();
void RemoveChildPairFilter();
} // namespace PhysicsKit
