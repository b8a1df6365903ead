/*
 * Creates and tears down the process-wide physics object and checks arguments before making
 * materials, actors, scenes and joints. CreatePhysics must succeed first: it fills s_Physics,
 * which GetPhysics hands out, and installs the two library hooks that release later removes.
 * Invalid arguments are reported and give null before anything is allocated. Materials are the one
 * kind of object tracked here, so release can free those still alive; the rest are left to their
 * callers.
 */
#include "External/PhysicsKit/KitPhysics.h"
#include <algorithm>
#include "External/PhysicsKit/KitLibrary.h"

namespace PhysicsKit
{
namespace
{
Physics* s_Physics = nullptr;
}

Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale)
{
    (void)foundation;
    // The version is compared for equality, so a newer one is refused just like an older one.
    if (version != kKitVersion)
    {
        KIT_REPORT(kErrorInvalidParameter, "CreatePhysics: version 0x%08x does not match", version);
        return nullptr;
    }
    // A second call gets null, not the existing object; GetPhysics gives that one.
    if (s_Physics != nullptr)
    {
        KIT_REPORT(kErrorInvalidOperation, "CreatePhysics: a physics object exists already");
        return nullptr;
    }
    s_Physics = KitNew<Physics>("Physics", scale);
    // Hooks go in only once the object exists, so a failed allocation leaves nothing to undo and a
    // later call can try again.
    if (s_Physics != nullptr)
    {
        InstallContactMaterialHook();
        InstallChildPairFilter();
        // Seconds of low energy before sleep (the kit's test in RigidDynamic::AfterStep).
        gDeactivationTime = kWakeCounterReset;
    }
    return s_Physics;
}

Physics* GetPhysics() { return s_Physics; }

TriangleMesh* Physics::createTriangleMesh(InputStream& stream) { return TriangleMesh::Read(stream); }
ConvexMesh* Physics::createConvexMesh(InputStream& stream) { return ConvexMesh::Read(stream); }
HeightField* Physics::createHeightField(const HeightFieldDesc& desc) { return HeightField::Create(desc); }

void Physics::release()
{
    // Each release must take its material out of m_Materials, or this loop would not end.
    while (!m_Materials.empty())
        m_Materials.back()->release();
    RemoveContactMaterialHook();
    RemoveChildPairFilter();
    s_Physics = nullptr;
    KitDelete(this);
}

static bool IsValidMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    // Friction has no upper bound and dynamic may exceed static: 1.5, 2 and 1 pass, while a
    // restitution of 1.01 fails. NaN and infinity fail isfinite.
    return std::isfinite(staticFriction) && staticFriction >= 0 && std::isfinite(dynamicFriction) &&
           dynamicFriction >= 0 && std::isfinite(restitution) && restitution >= 0 && restitution <= 1;
}

Material* Physics::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    if (!IsValidMaterial(staticFriction, dynamicFriction, restitution))
    {
        KIT_REPORT(kErrorInvalidParameter, "Physics::createMaterial: invalid values");
        return nullptr;
    }
    // The material receives the list itself; appending here keeps creation order, which
    // getMaterials' indices rely on.
    Material* material = KitNew<Material>("Material", m_Materials, staticFriction, dynamicFriction, restitution);
    if (material != nullptr)
        m_Materials.push_back(material);
    return material;
}

uint32_t Physics::getMaterials(Material** buffer, uint32_t bufferSize, uint32_t start) const
{
    return CopyOut(m_Materials, buffer, bufferSize, start);
}

RigidStatic* Physics::createRigidStatic(const Transform& pose)
{
    if (!IsValid(pose))
    {
        KIT_REPORT(kErrorInvalidParameter, "Physics::createRigidStatic: pose is not valid (" KIT_POSE_RULE ")");
        return nullptr;
    }
    return KitNew<RigidStatic>("RigidStatic", pose);
}

RigidDynamic* Physics::createRigidDynamic(const Transform& pose)
{
    if (!IsValid(pose))
    {
        KIT_REPORT(kErrorInvalidParameter, "Physics::createRigidDynamic: pose is not valid (" KIT_POSE_RULE ")");
        return nullptr;
    }
    return KitNew<RigidDynamic>("RigidDynamic", pose);
}

Scene* Physics::createScene(const SceneDesc& desc)
{
    if (!IsFinite(desc.gravity))
    {
        KIT_REPORT(kErrorInvalidParameter, "Physics::createScene: gravity is not finite");
        return nullptr;
    }
    return KitNew<Scene>("Scene", *this, desc);
}
Joint* Physics::createJoint(JointType type, RigidActor* actor0, const Transform& frame0, RigidActor* actor1,
                            const Transform& frame1)
{
    bool knownType = type == JointType::kD6 || type == JointType::kDistance || type == JointType::kFixed ||
                     type == JointType::kRevolute;
    // Comparing the actors also rejects two nulls, a joint from world to world; a single null
    // passes.
    if (!knownType || actor0 == actor1 || !IsValid(frame0) || !IsValid(frame1))
    {
        KIT_REPORT(kErrorInvalidParameter, "Physics::createJoint: invalid type, actors or frames");
        return nullptr;
    }
    return KitNew<Joint>("Joint", type, actor0, frame0, actor1, frame1);
}
} // namespace PhysicsKit
