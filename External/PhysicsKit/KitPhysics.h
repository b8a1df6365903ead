#pragma once
// The kit's front door: the physics object that makes materials, actors and scenes. One per
// foundation. Objects are released in the reverse order of their creation: scenes and actors
// first, then materials, the physics object, the foundation.
#include <cstdint>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitArray.h"
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitHeightField.h"
#include "External/PhysicsKit/KitJoint.h"
#include "External/PhysicsKit/KitMaterial.h"
#include "External/PhysicsKit/KitMesh.h"
#include "External/PhysicsKit/KitQuery.h"
#include "External/PhysicsKit/KitScene.h"
#include "External/PhysicsKit/KitShape.h"
#include "External/PhysicsKit/KitTypes.h"

namespace PhysicsKit
{
class Physics
{
public:
    // Null (reported) for invalid values.
    Material* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    // The live materials in the order of their creation; index 0 is the first still alive.
    uint32_t getNbMaterials() const { return static_cast<uint32_t>(m_Materials.size()); }
    uint32_t getMaterials(Material** buffer, uint32_t bufferSize, uint32_t start = 0) const;
    RigidStatic* createRigidStatic(const Transform& pose);
    RigidDynamic* createRigidDynamic(const Transform& pose);
    Scene* createScene(const SceneDesc& desc);
    // A joint of the type between two actors (either may be null for the world, not both, and
    // not the same actor twice) with the frames relative to them; null (reported) otherwise.
    Joint* createJoint(JointType type, RigidActor* actor0, const Transform& frame0, RigidActor* actor1,
                       const Transform& frame1);
    // Meshes from cooked bytes (Cooking); null (reported) for bytes that are not such a mesh.
    TriangleMesh* createTriangleMesh(InputStream& stream);
    ConvexMesh* createConvexMesh(InputStream& stream);
    // A height field of the samples; null (reported) for a description that is not valid.
    HeightField* createHeightField(const HeightFieldDesc& desc);
    const TolerancesScale& getTolerancesScale() const { return m_Scale; }
    void release();

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    friend Physics* CreatePhysics(uint32_t, Foundation&, const TolerancesScale&);
    explicit Physics(const TolerancesScale& scale) : m_Scale(scale) {}
    TolerancesScale m_Scale;
    KitArray<Material*> m_Materials;
};

// Null (reported) for a wrong version or a second physics object.
Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale);
Physics* GetPhysics();
} // namespace PhysicsKit
