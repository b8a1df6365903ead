// The physics kit's process-wide objects (foundation, SDK, the main scene and its two kit
// materials) and their life: the physics manager's class initialisation starts the kit, a scene
// load that leaves the scene without actors makes it afresh, the class clean-up shuts the kit
// down after every component kind has given its kit objects back.
#include <vector>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Physics/ClothScene.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsContacts.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "Runtime/Physics/PhysicsKitServices.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsRaycastInterface.h"
#include "Runtime/Physics/VehicleRegistry.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"

namespace
{
struct PhysicsKitObjects
{
    PhysicsKit::Foundation* foundation = nullptr;
    PhysicsKit::Physics* sdk = nullptr;
    PhysicsKit::Scene* scene = nullptr;
    PhysicsKit::Material* defaultMaterial = nullptr;
    PhysicsKit::Material* frictionlessMaterial = nullptr;
};
// The single record of what is alive. sdk decides whether the kit counts as up, so after a failed
// start it is null and IsPhysicsKitUp gives false.
PhysicsKitObjects s_Kit;

// The main scene, created at start-up; the two kit materials are made with it (or reset).
void CreateMainScene(bool adaptiveForce)
{
    PhysicsKit::SceneDesc desc;
    desc.scale = s_Kit.sdk->getTolerancesScale();
    desc.gravity = PhysicsKit::Vec3(kDefaultPhysicsGravity.x, kDefaultPhysicsGravity.y, kDefaultPhysicsGravity.z);
    desc.cpuDispatcher = &GetPhysicsCpuDispatcher();
    desc.filterShader = &PhysicsFilterShader;
    desc.simulationEventCallback = &GetPhysicsEventRecorder();
    desc.flags = PhysicsKit::kSceneEnableCCD | (adaptiveForce ? PhysicsKit::kSceneAdaptiveForce : 0u);
    s_Kit.scene = s_Kit.sdk->createScene(desc);
    if (s_Kit.scene != nullptr)
        CreateVehicleRegistry(*s_Kit.scene);
    // Materials come from the SDK, not the scene, so the default one is kept when a scene is
    // released. On a later call it is put back to 1, 1 and 0.01, dropping the values
    // SetupDefaultMaterial had copied in.
    if (s_Kit.defaultMaterial == nullptr)
        s_Kit.defaultMaterial = s_Kit.sdk->createMaterial(1, 1, 0.01f);
    else
    {
        s_Kit.defaultMaterial->setStaticFriction(1);
        s_Kit.defaultMaterial->setDynamicFriction(1);
        s_Kit.defaultMaterial->setRestitution(0.01f);
    }
    if (s_Kit.frictionlessMaterial == nullptr)
        s_Kit.frictionlessMaterial = s_Kit.sdk->createMaterial(0, 0, 1);
    s_Kit.frictionlessMaterial->setFlag(PhysicsKit::kMaterialDisableFriction, true);
}

std::vector<PhysicMaterial*> LoadedPhysicMaterials()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(PhysicMaterial), &objects);
    std::vector<PhysicMaterial*> materials;
    for (Object* object : objects)
        materials.push_back(static_cast<PhysicMaterial*>(object));
    return materials;
}
} // namespace

PhysicsKit::Physics* GetPhysicsSDK() { return s_Kit.sdk; }
PhysicsKit::Scene* GetPhysicsScene() { return s_Kit.scene; }
bool IsPhysicsKitUp() { return s_Kit.sdk != nullptr; }

PhysicsKit::Material* GetDefaultKitMaterial()
{
    if (s_Kit.sdk == nullptr)
        return nullptr;
    // Asks the SDK for one material from index 0 instead of reading s_Kit.defaultMaterial.
    // CreateMainScene makes the default material before the frictionless one; first stays null if
    // the SDK writes nothing.
    PhysicsKit::Material* first = nullptr;
    s_Kit.sdk->getMaterials(&first, 1, 0);
    return first;
}

// Each stage needs the one before it: the foundation, then the SDK, then the main scene. When the
// foundation or the SDK cannot be made, the function logs and returns with the later pointers
// null, and CleanupClass releases what exists.
void PhysicsManager::InitializeClass()
{
    PublishPhysicsRaycastInterface();
    RegisterAllowNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    s_Kit.foundation =
        PhysicsKit::CreateFoundation(PhysicsKit::kKitVersion, GetPhysicsAllocator(), GetPhysicsErrorReporter());
    if (s_Kit.foundation == nullptr)
    {
        DebugStringToFile("Couldn't load physics", 0, __FILE__, __LINE__, 0x8011);
        return;
    }
    s_Kit.sdk = PhysicsKit::CreatePhysics(PhysicsKit::kKitVersion, *s_Kit.foundation, PhysicsKit::TolerancesScale());
    if (s_Kit.sdk == nullptr)
    {
        DebugStringToFile("Couldn't load physics", 0, __FILE__, __LINE__, 0x8011);
        return;
    }
    // No manager's settings are consulted here, so adaptive force starts off; RecreateSceneIfEmpty
    // passes the manager's setting when it makes a new scene.
    CreateMainScene(false);
    CallbackArray& afterSceneUnloaded = GlobalCallbacks::Get().afterSceneUnloaded;
    // The check keeps a repeated initialisation from registering the hook twice.
    if (!afterSceneUnloaded.IsRegistered(&RecreateSceneIfEmpty))
        afterSceneUnloaded.Register(&RecreateSceneIfEmpty);
}

void PhysicsManager::RecreateSceneIfEmpty()
{
    if (s_Kit.sdk == nullptr || s_Kit.scene == nullptr)
        return;
    // The unloaded scene's colliders are gone, whether or not the kit scene is kept.
    PhysicsManager::ForgetTriggerStays();
    // A step's results are fetched before the actors are counted and the scene is possibly
    // released.
    s_Kit.scene->fetchResults(true);
    // One remaining static or dynamic actor is enough to keep the scene as it is.
    if (s_Kit.scene->getNbActors(PhysicsKit::kActorTypeRigidStatic | PhysicsKit::kActorTypeRigidDynamic) != 0)
        return;
    // The list is taken once, so the materials released here are the same ones awoken after the
    // new scene exists.
    const std::vector<PhysicMaterial*> materials = LoadedPhysicMaterials();
    for (PhysicMaterial* material : materials)
        material->ReleaseKitMaterial();
    // The vehicle registry was created from this scene, so it goes first; CreateMainScene makes
    // another for the new scene.
    ReleaseVehicles();
    s_Kit.scene->release();
    s_Kit.scene = nullptr;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ForgetCollisionRecords();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    CreateMainScene(manager != nullptr && manager->GetEnableAdaptiveForce());
    for (PhysicMaterial* material : materials)
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The new scene starts with the default gravity, so the manager's AwakeFromLoad has to hand it
    // the stored gravity and bounce threshold and set up the default material again.
    if (manager != nullptr)
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void PhysicsManager::CleanupClass()
{
    WithdrawPhysicsRaycastInterface();
    ReleasePhysicsCooking();
    ReleaseClothScene();
    // This is the path after a failed start: there may be a foundation without an SDK. The scene
    // hook is registered only once the SDK exists, so there is nothing to unregister.
    if (s_Kit.sdk == nullptr)
    {
        if (s_Kit.foundation != nullptr)
            s_Kit.foundation->release();
        s_Kit = PhysicsKitObjects();
        return;
    }
    GlobalCallbacks::Get().afterSceneUnloaded.Unregister(&RecreateSceneIfEmpty);
    for (PhysicMaterial* material : LoadedPhysicMaterials())
        material->ReleaseKitMaterial();
    // Meshes outlive the kit: their shared cooked meshes go back while the kit's allocator exists.
    std::vector<Object*> meshes;
    Object::FindObjectsOfType(ClassID(Mesh), &meshes);
    for (Object* mesh : meshes)
        static_cast<Mesh*>(mesh)->ReleaseCollisionMeshes();
    if (s_Kit.scene != nullptr)
    {
        s_Kit.scene->fetchResults(true);
        ReleaseVehicles();
        s_Kit.scene->release();
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->ForgetCollisionRecords();
    }
    // The SDK was created on the foundation, so it is released first, after the materials, meshes
    // and scene that came from it.
    s_Kit.sdk->release();
    s_Kit.foundation->release();
    // With the pointers cleared the getters answer null, and the manager's setters that test
    // IsPhysicsKitUp do nothing.
    s_Kit = PhysicsKitObjects();
}
