#pragma once
// The 3D physics module's interface for subsystems that must not depend on physics (network state
// synchronisation, audio velocities, particle gravity, primitive creation, the shared collision
// meshes of Mesh, cloth skinning, terrain height fields). The physics module publishes its object
// with SetIPhysics when the module is set up and withdraws it (null) at its clean-up; users ask
// GetIPhysics (ModuleInterface.h) and treat null as "no physics in this player".
//
// Kit objects (cooked meshes, height fields) cross this interface as opaque pointers: only the
// physics module knows their types. Operations that cook or create kit objects need the kit
// started (the physics manager's class initialisation) and give null otherwise. Main thread only.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

class CapsuleCollider;
class Cloth;
class Mesh;
class MeshCollider;
class MeshFilter;
class Rigidbody;
namespace Kavri
{
class Component;
class GameObject;
}

// A body's pose and velocities, as exchanged by SetRigidbodyState and GetRigidbodyState.
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

class IPhysics
{
public:
    virtual ~IPhysics() = default;

    // Position, rotation, velocity and angular velocity, set in that order through the body.
    // `body` is a Rigidbody component (the caller checks its class: users such as network state
    // synchronisation see only the component).
    virtual void SetRigidbodyState(Kavri::Component& body, const RigidbodyState& state) = 0;
    virtual RigidbodyState GetRigidbodyState(const Kavri::Component& body) = 0;
    virtual Vector3f GetRigidbodyVelocity(const Rigidbody& body) = 0;
    // The velocity of the game object's own body (a component of exactly the class Rigidbody):
    // false, and `velocity` untouched, when it has none (audio sources measure their Doppler
    // motion from it).
    virtual bool GetOwnRigidbodyVelocity(Kavri::GameObject& gameObject, Vector3f& velocity) = 0;
    // The physics manager's gravity ((0, -9.81, 0) while there is no manager).
    virtual Vector3f GetGravity() = 0;
    virtual void SetCapsuleColliderHeight(CapsuleCollider& collider, float height) = 0;
    // The managed "Collision" (a scripting object) of a collision record for the record's current
    // receiver: the argument of a collision message to scripts. Null without the physics bindings.
    virtual void* ConvertCollisionToScripting(const void* collisionRecord) = 0;
    // The instance ID of the filter's shared mesh (0 for none).
    virtual int GetMeshFilterSharedMesh(MeshFilter& filter) = 0;
    // The instance ID of the mesh collider's mesh (0 for none).
    virtual int GetMeshColliderSharedMesh(const MeshCollider& collider) = 0;
    // A kit triangle mesh or (convex) convex mesh cooked from the mesh, its points moved by the
    // transform's 3x3 part when flags is not 0; null when the mesh cannot be cooked. The caller
    // owns one reference and gives it back with ReleaseKitTriangleMesh / ReleaseKitConvexMesh.
    virtual void* CreateKitMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int flags) = 0;
    // The cooked bytes of the mesh; empty when cooking fails.
    virtual void CookMeshToBytes(const Mesh& mesh, bool convex, bool otherPlatform, dynamic_array<uint8_t>& out) = 0;
    // Hands skinned vertices to a cloth; with writeBack the cloth's output is written at once.
    virtual void UpdateClothSkinning(Cloth& cloth, const void* vertices, const void* normals, const void* tangents,
                                     int stride, bool writeBack) = 0;
    // Releases a kit height field (null: nothing).
    virtual void ReleaseKitHeightField(void* heightField) = 0;
    // A kit height field from a kit height-field description (the kit's HeightFieldDesc); null
    // for a description the kit refuses or while the kit is down. The caller owns one reference.
    virtual void* CreateHeightField(const void* description) = 0;
    virtual void ReleaseKitTriangleMesh(void* mesh) = 0;
    virtual void ReleaseKitConvexMesh(void* mesh) = 0;
    // A kit convex mesh (convex) or triangle mesh read from cooked bytes; null for bytes that
    // are not a cooked mesh of that kind.
    virtual void* CreateKitMeshFromBytes(bool convex, const void* bytes, uint32_t size) = 0;
    // Frees a block of the module's memory (kMemPhysics).
    virtual void FreeBytes(void* block) = 0;
};
