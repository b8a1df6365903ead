/*
 * Turns the colliders in tree prefabs into static physics shapes, one set per tree.
 * CreateTerrainTreeColliders first has CollectTreeColliders walk each prototype's prefab once,
 * then goes through the tree instances, picks a grid cell for each and lets AddTreeShapes add
 * scaled copies of the collected records to that cell's actor. The caller's actor list is the only
 * lasting state: the records live for one call, and a failure empties the list through
 * ReleaseTerrainTreeColliders.
 */
#include "Runtime/TerrainPhysics/TerrainTreeColliders.h"
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "External/PhysicsKit/KitScene.h"
#include "External/PhysicsKit/KitShape.h"
#include "External/PhysicsKit/KitTypes.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// One usable collider of a prefab. The pointer is borrowed from the prefab, so a record must not
// be kept beyond the build that collected it.
struct TreeColliderRecord
{
    int classID;
    Collider* collider;
    Matrix4x4f pose; // relative to the prefab's root transform
    int layer;
};

// Recurses with the same root throughout, so that every pose is relative to the prefab's root
// however deep the collider sits.
void CollectTreeColliders(const Transform& root, Kavri::GameObject& object, std::vector<TreeColliderRecord>& records)
{
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        Kavri::Component& component = object.GetComponentAtIndex(i);
        if (!component.IsDerivedFrom<Collider>())
            continue;
        Collider& collider = static_cast<Collider&>(component);
        // Skipped without a warning. The children are still visited below, even when this object
        // is inactive.
        if (!collider.GetEnabled() || !object.IsActiveIgnoreImplicitPrefab())
            continue;
        const int classID = collider.GetClassID();
        // Compares exact class IDs, as TreeGeometry picks its cast from the same ID; a class
        // derived from one of the three is turned away too. The warning comes once per collider in
        // the prefab, not once per tree.
        if (classID != ClassID(BoxCollider) && classID != ClassID(SphereCollider) &&
            classID != ClassID(CapsuleCollider))
        {
            WarningStringObject(Format("TerrainCollider: %s is not supported on terrain at the moment.",
                                       collider.GetClassName().c_str())
                                    .c_str(),
                                root.GetGameObject().GetInstanceID());
            continue;
        }
        TreeColliderRecord record{classID, &collider, Matrix4x4f::identity, int(object.GetLayer())};
        // A collider that cannot give its pose relative to the root is dropped.
        if (collider.GetRelativePoseMatrix(root, record.pose))
            records.push_back(record);
    }
    if (const Transform* transform = object.QueryComponent<Transform>())
        for (int child = 0; child < transform->GetChildrenCount(); ++child)
            CollectTreeColliders(root, transform->GetChild(child).GetGameObject(), records);
}

PhysicsKit::Geometry TreeGeometry(const TreeColliderRecord& record, const Vector3f& scale)
{
    if (record.classID == ClassID(BoxCollider))
        return PhysicsKit::Geometry::Box(
            ToKit(BoxColliderHalfExtents(static_cast<BoxCollider*>(record.collider)->GetSize(), scale)));
    if (record.classID == ClassID(SphereCollider))
        return PhysicsKit::Geometry::Sphere(
            SphereColliderRadius(static_cast<SphereCollider*>(record.collider)->GetRadius(), scale));
    // Whatever is neither box nor sphere is taken for a capsule, which holds only because
    // CollectTreeColliders lets no other class through. A new kind needs a change in both places.
    const CapsuleCollider& capsule = *static_cast<CapsuleCollider*>(record.collider);
    const Vector2f extents =
        CapsuleColliderExtents(capsule.GetRadius(), capsule.GetHeight(), capsule.GetDirection(), scale);
    // The kit is given half of the capsule's length, hence the 0.5.
    return PhysicsKit::Geometry::Capsule(extents.x, 0.5f * extents.y);
}

// Adds one tree's shapes to its cell's actor. On false, shapes already added stay on the actor,
// and the caller has to release it.
bool AddTreeShapes(PhysicsKit::RigidStatic& actor, const std::vector<TreeColliderRecord>& records,
                   const Vector3f& offset, float width, float height, PhysicsKit::Material& material,
                   const PhysicsKit::Shape* terrainShape)
{
    const Vector3f scale(width, height, width);
    for (const TreeColliderRecord& record : records)
    {
        PhysicsKit::Shape* shape = actor.createShape(TreeGeometry(record, scale), material,
                                                     PhysicsKit::kShapeSimulation | PhysicsKit::kShapeSceneQuery |
                                                         PhysicsKit::kShapeVisualization);
        if (shape == nullptr)
            return false;
        Quaternionf rotation;
        MatrixToQuaternion(record.pose, rotation);
        const Vector3f m = record.pose.GetPosition();
        // The prefab pose is scaled like the geometry, then moved to the tree. A box centred 2 up,
        // on a tree with height scale 2 whose offset is 10 up, is centred at 10 + 2 * 2 = 14.
        shape->setLocalPose(ToKit(offset + Vector3f(m.x * width, m.y * height, m.z * width), rotation));
        if (terrainShape != nullptr)
        {
            // These replace the flags given to createShape, so the trees collide and answer
            // queries as the terrain's own shape does.
            shape->setFlags(terrainShape->getFlags());
            shape->setContactOffset(terrainShape->getContactOffset());
            shape->setRestOffset(terrainShape->getRestOffset());
            shape->userData = terrainShape->userData;
            PhysicsKit::FilterData simulation = terrainShape->getSimulationFilterData();
            PhysicsKit::FilterData query = terrainShape->getQueryFilterData();
            // Only the low byte, the layer, is the prefab object's own; the other bits stay the
            // terrain's. A word of 0x1203 with layer 8 becomes 0x1208.
            simulation.word0 = (simulation.word0 & ~0xFFu) | (uint32_t(record.layer) & 0xFFu);
            query.word0 = (query.word0 & ~0xFFu) | (uint32_t(record.layer) & 0xFFu);
            shape->setSimulationFilterData(simulation);
            shape->setQueryFilterData(query);
        }
    }
    return true;
}
} // namespace

void ReleaseTerrainTreeColliders(std::vector<PhysicsKit::RigidStatic*>& actors)
{
    // Cells that never got a tree hold null.
    for (PhysicsKit::RigidStatic* actor : actors)
        if (actor != nullptr)
            actor->release();
    actors.clear();
    actors.shrink_to_fit();
}

void CreateTerrainTreeColliders(const Collider& collider, TerrainData& data, const Vector3f& terrainPosition,
                                std::vector<PhysicsKit::RigidStatic*>& actors)
{
    // Emptied before the early returns below, so each of them leaves an empty list and no actors
    // from an earlier build.
    ReleaseTerrainTreeColliders(actors);
    PhysicsKit::Physics* sdk = GetPhysicsSDK();
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (sdk == nullptr || scene == nullptr)
        return;
    const TreeDatabase& trees = data.GetTreeDatabase();
    // One list per prototype, in prototype order, because a tree's index selects its list. A
    // prototype without a usable prefab keeps an empty list rather than shifting the others.
    std::vector<std::vector<TreeColliderRecord>> records(trees.GetTreePrototypes().size());
    bool any = false;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const PPtr<Kavri::GameObject> reference = trees.GetTreePrototypes()[i].prefab;
        Kavri::GameObject* prefab = reference.IsNull() ? nullptr : static_cast<Kavri::GameObject*>(reference);
        const Transform* root = prefab != nullptr ? prefab->QueryComponent<Transform>() : nullptr;
        if (root == nullptr)
            continue;
        CollectTreeColliders(*root, *prefab, records[i]);
        any = any || !records[i].empty();
    }
    const int count = trees.GetTreeInstanceCount();
    if (!any || count == 0)
        return;
    PhysicMaterial* own = static_cast<PhysicMaterial*>(collider.GetMaterial());
    PhysicsKit::Material* material =
        own != nullptr && own->GetKitMaterial() != nullptr ? own->GetKitMaterial() : GetDefaultKitMaterial();
    if (material == nullptr)
        return;
    // 0.015625 is 1 / 64. Two trees give a 1 x 1 grid; 1000 give sqrt(15.625), about 3.95, so 4 x
    // 4 cells. The count is above zero here, so the grid is at least 1.
    const int grid = int(std::ceil(std::sqrt(double(count) * 0.015625)));
    actors.assign(size_t(grid) * size_t(grid), nullptr);
    const Vector3f size = data.GetHeightmap().GetSize();
    const PhysicsKit::Transform pose = ToKit(terrainPosition, Quaternionf::identity());
    for (const TreeInstance& tree : trees.GetInstances())
    {
        // Trees with an index outside the prototypes, or whose prototype has no usable collider,
        // get no shape.
        if (tree.index < 0 || size_t(tree.index) >= records.size() || records[size_t(tree.index)].empty())
            continue;
        const int column = int(tree.position.x * float(grid));
        const int row = int(tree.position.z * float(grid));
        // With a grid of 4, a tree at x 0.6, z 0.3 has column 2, row 1 and cell 6. The clamp
        // catches the far corner, where 4 * 4 + 4 = 20 becomes 15. The cell only chooses the
        // actor; the tree's place comes from offset.
        const int cell = std::clamp(grid * row + column, 0, grid * grid - 1);
        // A reference into the list, so a new actor is stored there at once and the release on
        // failure covers it.
        PhysicsKit::RigidStatic*& actor = actors[size_t(cell)];
        if (actor == nullptr)
        {
            actor = sdk->createRigidStatic(pose);
            if (actor == nullptr)
            {
                ErrorStringObject("Could not create tree colliders. Maybe there are more trees than PhysX can handle?",
                                  collider.GetInstanceID());
                ReleaseTerrainTreeColliders(actors);
                return;
            }
            scene->addActor(*actor);
        }
        // Tree positions are fractions of the terrain's size: (0.5, 0.5, 0.5) on 64 x 20 x 64 is
        // (32, 10, 32) from the terrain's position, which the actor's pose already holds.
        const Vector3f offset(size.x * tree.position.x, size.y * tree.position.y, size.z * tree.position.z);
        if (!AddTreeShapes(*actor, records[size_t(tree.index)], offset, tree.widthScale, tree.heightScale, *material,
                           collider.GetShape()))
        {
            ErrorString("Could not create tree colliders. Maybe there are more Trees than PhysX can handle?");
            // One failed shape drops the trees of all cells, not just this one, so there is never
            // a half-built set. The terrain's own shape stays.
            ReleaseTerrainTreeColliders(actors);
            return;
        }
    }
}
