// The cloth's collision shapes: the listed sphere colliders (alone, or in pairs that also form a
// tapered capsule) and capsule colliders become kit spheres in the frame of the renderer's root
// bone without scale, with capsules as pairs of sphere indices.
#include <algorithm>
#include "External/PhysicsKit/KitCloth.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
// A cloth without a renderer falls back to its own object's Transform. A null result is possible,
// and ComputeCollisionSpheres then works in world space.
Transform* ClothFrame(const Cloth& cloth)
{
    if (SkinnedMeshRenderer* renderer = cloth.GetRenderer())
        return renderer->GetActualRootBone();
    return cloth.GetGameObjectPtr() != nullptr ? cloth.GetGameObject().QueryComponent<Transform>() : nullptr;
}

int IndexOf(const dynamic_array<int>& list, int id)
{
    // A linear search that returns the first position of the id, or -1 when it is absent. The
    // position doubles as the kit's sphere index, so the list must keep its order.
    const auto found = std::find(list.begin(), list.end(), id);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}
} // namespace

void Cloth::UpdateColliders()
{
    if (m_KitCloth == nullptr)
        return;
    m_UniqueSphereColliders.clear();
    dynamic_array<uint32_t> capsules(kMemTempAlloc);
    // Spheres shared between pairs are listed once. Pairs (A, B) and (B, C) give the list A, B, C
    // and the capsule indices 0, 1, 1, 2; one capsule collider after them takes spheres 3 and 4.
    for (const ClothSphereColliderPair& pair : m_SphereColliders)
    {
        for (const PPtr<SphereCollider>* member : {&pair.first, &pair.second})
        {
            const int id = member->GetInstanceID();
            // Dead references stay out of the list because ComputeCollisionSpheres skips them. A
            // listed id without a sphere would shift the indices behind it.
            if (id != 0 && IndexOf(m_UniqueSphereColliders, id) < 0 && static_cast<SphereCollider*>(*member) != nullptr)
                m_UniqueSphereColliders.push_back(id);
        }
        SphereCollider* first = pair.first;
        SphereCollider* second = pair.second;
        // A pair with one side empty, or with the same collider on both sides, adds its sphere but
        // no capsule.
        if (first != nullptr && second != nullptr && first != second)
        {
            capsules.push_back(static_cast<uint32_t>(IndexOf(m_UniqueSphereColliders, pair.first.GetInstanceID())));
            capsules.push_back(static_cast<uint32_t>(IndexOf(m_UniqueSphereColliders, pair.second.GetInstanceID())));
        }
    }
    // Capsule colliders take two spheres apiece after the listed ones. This numbering has to match
    // the order in which ComputeCollisionSpheres appends them, including its skipping of null
    // capsules.
    uint32_t next = static_cast<uint32_t>(m_UniqueSphereColliders.size());
    for (const PPtr<CapsuleCollider>& capsule : m_CapsuleColliders)
    {
        if (static_cast<CapsuleCollider*>(capsule) == nullptr)
            continue;
        capsules.push_back(next);
        capsules.push_back(next + 1);
        next += 2;
    }
    ComputeCollisionSpheres();
    // The cast relies on Vector4f and the kit's sphere sharing one layout: centre in x, y, z and
    // radius in the fourth float. The spheres go in before the capsules that refer to them by
    // index.
    m_KitCloth->setCollisionSpheres(reinterpret_cast<const PhysicsKit::ClothSphere*>(m_CollisionSpheres.data()),
                                    static_cast<uint32_t>(m_CollisionSpheres.size()));
    // Capsules of earlier calls go: the kit would otherwise join spheres that moved in the list.
    m_KitCloth->clearCollisionCapsules();
    for (size_t i = 0; i + 1 < capsules.size(); i += 2)
        m_KitCloth->addCollisionCapsule(capsules[i], capsules[i + 1]);
}

// Rebuilds the list from the colliders' present positions. UpdateColliders calls it when the set
// of shapes changes and SetSkinnedInput calls it again for new poses, without touching the capsule
// indices.
void Cloth::ComputeCollisionSpheres()
{
    m_CollisionSpheres.clear();
    Transform* frame = ClothFrame(*this);
    const Matrix4x4f toCloth = frame != nullptr ? frame->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
    for (int id : m_UniqueSphereColliders)
    {
        SphereCollider* sphere = static_cast<SphereCollider*>(PPtr<SphereCollider>(id));
        if (sphere == nullptr)
            continue;
        const Vector3f centre = toCloth.MultiplyPoint3(sphere->GetGlobalCenter());
        m_CollisionSpheres.push_back(Vector4f(centre.x, centre.y, centre.z, sphere->GetGlobalRadius()));
    }
    for (const PPtr<CapsuleCollider>& reference : m_CapsuleColliders)
    {
        CapsuleCollider* capsule = reference;
        if (capsule == nullptr)
            continue;
        const Vector2f extents = capsule->GetGlobalExtents();
        const Transform* transform = capsule->GetGameObject().QueryComponent<Transform>();
        Matrix4x4f matrix;
        MultiplyMatrices4x4(toCloth, capsule->GetShapeMatrix(*transform), matrix);
        // The capsule's axis is the local x of its shape matrix, with the length between sphere
        // centres in extents.y and the radius in extents.x. A length of 2 puts the centres at x =
        // 1 and x = -1.
        for (float side : {0.5f, -0.5f})
        {
            const Vector3f centre = matrix.MultiplyPoint3(Vector3f(extents.y * side, 0, 0));
            m_CollisionSpheres.push_back(Vector4f(centre.x, centre.y, centre.z, extents.x));
        }
    }
}
