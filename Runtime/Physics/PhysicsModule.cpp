/*
 * Gives the rest of the engine access to rigidbodies, colliders, cooked meshes, height fields and
 * cloth through the IPhysics interface. SetupPhysicsModule allocates the implementation and
 * publishes it; CleanupPhysicsModule withdraws and frees it. In between, a call casts its
 * component or void pointer to the concrete physics type and passes the work on. Those casts are
 * unchecked, so the caller must hand in the right kind of object, and a kit object must go back to
 * the release method for its own type.
 */
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Cloth.h"
#include "External/PhysicsKit/KitHeightField.h"
#include "External/PhysicsKit/KitMesh.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/IPhysics.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Physics/PhysicsContacts.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Every operation forwards to the physics object it names; nothing is kept here.
class PhysicsModule final : public IPhysics
{
public:
    void SetRigidbodyState(Kavri::Component& component, const RigidbodyState& state) override
    {
        // The component must really be a Rigidbody, since nothing here tests its class.
        Rigidbody& body = static_cast<Rigidbody&>(component);
        body.SetPosition(state.position);
        body.SetRotation(state.rotation);
        body.SetVelocity(state.velocity);
        body.SetAngularVelocity(state.angularVelocity);
    }
    RigidbodyState GetRigidbodyState(const Kavri::Component& component) override
    {
        const Rigidbody& body = static_cast<const Rigidbody&>(component);
        RigidbodyState state;
        state.position = body.GetPosition();
        state.rotation = body.GetRotation();
        state.velocity = body.GetVelocity();
        state.angularVelocity = body.GetAngularVelocity();
        return state;
    }
    Vector3f GetRigidbodyVelocity(const Rigidbody& body) override { return body.GetVelocity(); }
    // Searches this object's own components in index order, not its parents', and stops at the
    // first whose class ID equals Rigidbody's. On false, velocity keeps whatever the caller had in
    // it.
    bool GetOwnRigidbodyVelocity(Kavri::GameObject& gameObject, Vector3f& velocity) override
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Kavri::Component& component = gameObject.GetComponentAtIndex(i);
            if (component.GetClassID() == ClassID(Rigidbody))
            {
                velocity = static_cast<Rigidbody&>(component).GetVelocity();
                return true;
            }
        }
        return false;
    }
    Vector3f GetGravity() override
    {
        // The default gravity stands in while there is no physics manager, so callers get a usable
        // vector at any time.
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        return manager != nullptr ? manager->GetGravity() : kDefaultPhysicsGravity;
    }
    void SetCapsuleColliderHeight(CapsuleCollider& collider, float height) override { collider.SetHeight(height); }
    // The managed classes are the scripting host's: it converts the record.
    void* ConvertCollisionToScripting(const void* collisionRecord) override
    {
        if (collisionRecord == nullptr)
            return nullptr;
        return GetScriptingHost().ConvertCollision(*static_cast<const Collision*>(collisionRecord));
    }
    int GetMeshFilterSharedMesh(MeshFilter& filter) override { return filter.GetSharedMesh().GetInstanceID(); }
    int GetMeshColliderSharedMesh(const MeshCollider& collider) override
    {
        return collider.GetSharedMesh().GetInstanceID();
    }
    void* CreateKitMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, int flags) override
    {
        // The leading :: selects the free function. Without it the name would find this method,
        // which takes the same arguments, and recurse without end.
        return ::CreateKitMesh(mesh, convex, transform, flags);
    }
    void CookMeshToBytes(const Mesh& mesh, bool convex, bool otherPlatform, dynamic_array<uint8_t>& out) override
    {
        ::CookMeshToBytes(mesh, convex, otherPlatform, out);
    }
    // The skinned pose goes to the cloth; with writeBack its output is written at once.
    void UpdateClothSkinning(Cloth& cloth, const void* vertices, const void* normals, const void*, int stride,
                             bool writeBack) override
    {
        // SetSkinnedInput takes writable byte pointers, hence the const_cast. One stride serves
        // both vertices and normals, and the unnamed third pointer is ignored.
        cloth.SetSkinnedInput(static_cast<uint8_t*>(const_cast<void*>(vertices)),
                              static_cast<uint8_t*>(const_cast<void*>(normals)), stride);
        if (writeBack)
            cloth.WriteSimulatedVertices();
    }
    void ReleaseKitHeightField(void* heightField) override
    {
        // Null is accepted and does nothing, so a caller can release a handle that was never
        // created.
        if (heightField != nullptr)
            static_cast<PhysicsKit::HeightField*>(heightField)->release();
    }
    // The description is the kit's (PhysicsKit::HeightFieldDesc); null without the kit.
    void* CreateHeightField(const void* description) override
    {
        PhysicsKit::Physics* sdk = GetPhysicsSDK();
        // A null description is refused here because the call below dereferences it.
        if (sdk == nullptr || description == nullptr)
            return nullptr;
        return sdk->createHeightField(*static_cast<const PhysicsKit::HeightFieldDesc*>(description));
    }
    void ReleaseKitTriangleMesh(void* mesh) override
    {
        if (mesh != nullptr)
            static_cast<PhysicsKit::TriangleMesh*>(mesh)->release();
    }
    void ReleaseKitConvexMesh(void* mesh) override
    {
        if (mesh != nullptr)
            static_cast<PhysicsKit::ConvexMesh*>(mesh)->release();
    }
    void* CreateKitMeshFromBytes(bool convex, const void* bytes, uint32_t size) override
    {
        return ::CreateKitMeshFromBytes(convex, bytes, size);
    }
    // The block is freed under the kMemPhysics label, so it must have been allocated under that
    // label too.
    void FreeBytes(void* block) override { KAVRI_FREE(kMemPhysics, block); }
};
} // namespace

void SetupPhysicsModule()
{
    // A repeated call keeps the object already published, so a second one is never allocated over
    // it.
    if (GetIPhysics() == nullptr)
        SetIPhysics(KAVRI_NEW(PhysicsModule, kMemPhysics)());
}

void CleanupPhysicsModule()
{
    IPhysics* physics = GetIPhysics();
    // Withdrawn before it is freed, so GetIPhysics never returns a pointer to a deleted object.
    // With nothing published, both steps have no effect.
    SetIPhysics(nullptr);
    if (physics != nullptr)
        KAVRI_DELETE(physics, kMemPhysics);
}
