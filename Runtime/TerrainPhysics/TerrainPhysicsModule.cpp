/*
 * Connects terrain colliders to the module and class tables. RegisterTerrainPhysicsClasses enters
 * the class and the module's two lifetime functions; setup then publishes gTerrainPhysics and a
 * hit hook, and clean-up takes both back. The published object adds colliders to game objects,
 * while the hook turns a world hit point into a terrain coordinate through TerrainHitCoordinate.
 */
#include "Runtime/TerrainPhysics/TerrainPhysicsModule.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/ITerrainPhysics.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/RaycastTexCoord.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/TerrainPhysics/TerrainCollider.h"

void RegisterClass_TerrainCollider();

namespace
{
class TerrainPhysics final : public ITerrainPhysics
{
public:
    void CreateTerrainCollider(Kavri::GameObject& gameObject, TerrainData* data) override
    {
        Kavri::Component* component = AddComponentByClassName(gameObject, "TerrainCollider", nullptr);
        // The component is made by name, so its type is checked before the cast. Null data becomes
        // instance ID 0, which is no asset.
        if (component != nullptr && component->IsDerivedFrom(ClassID(TerrainCollider)))
            static_cast<TerrainCollider*>(component)->SetTerrainData(
                PPtr<TerrainData>(data != nullptr ? data->GetInstanceID() : 0));
    }
};

TerrainPhysics* gTerrainPhysics = nullptr;

bool TerrainColliderHitCoordinate(const Collider& collider, const Vector3f& point, Vector2f& coordinate)
{
    // Returning false leaves coordinate untouched for other kinds of collider.
    if (!collider.IsDerivedFrom(ClassID(TerrainCollider)))
        return false;
    coordinate = TerrainHitCoordinate(static_cast<const TerrainCollider&>(collider), point);
    return true;
}
} // namespace

Vector2f TerrainHitCoordinate(const TerrainCollider& collider, const Vector3f& point)
{
    const Kavri::GameObject* gameObject = collider.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Vector3f& inverse = collider.GetInverseTerrainSize();
    // Height plays no part and nothing is clamped. For a 32 x 10 x 16 terrain at (-4, 1, 2), a
    // point at x 12, z 10 gives (16 / 32, 8 / 16) = (0.5, 0.5).
    return Vector2f((point.x - position.x) * inverse.x, (point.z - position.z) * inverse.z);
}

void SetupTerrainPhysicsModule()
{
    gTerrainPhysics = KAVRI_NEW(TerrainPhysics, kMemTerrainPhysics)();
    SetITerrainPhysics(gTerrainPhysics);
    SetTerrainHitTexCoordHook(&TerrainColliderHitCoordinate);
}

void CleanupTerrainPhysicsModule()
{
    // Both are withdrawn before the delete, so the published pointer never outlives the object.
    SetTerrainHitTexCoordHook(nullptr);
    SetITerrainPhysics(nullptr);
    KAVRI_DELETE(gTerrainPhysics, kMemTerrainPhysics);
    gTerrainPhysics = nullptr;
}

void RegisterTerrainPhysicsClasses()
{
    SetClassRegistrations({{ClassID(TerrainCollider), &RegisterClass_TerrainCollider}});
    SetModuleLifetime({PlayerModule::TerrainPhysics, &SetupTerrainPhysicsModule, &CleanupTerrainPhysicsModule});
}
