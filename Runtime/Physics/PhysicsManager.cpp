#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/VehicleRegistry.h"
#include "Runtime/Physics/ClothScene.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsContacts.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/PhysicsKitServices.h"
#include "Runtime/Physics/PhysicsRaycastInterface.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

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
PhysicsKitObjects s_Kit;

const Vector3f kDefaultGravity(0, -9.81f, 0);

// The main scene, created at start-up; the two kit materials are made with it (or reset).
void CreateMainScene(bool adaptiveForce)
{
    PhysicsKit::SceneDesc desc;
    desc.scale = s_Kit.sdk->getTolerancesScale();
    desc.gravity = PhysicsKit::Vec3(kDefaultGravity.x, kDefaultGravity.y, kDefaultGravity.z);
    desc.cpuDispatcher = &GetPhysicsCpuDispatcher();
    desc.filterShader = &PhysicsFilterShader;
    desc.simulationEventCallback = &GetPhysicsEventRecorder();
    desc.flags = PhysicsKit::kSceneEnableCCD | (adaptiveForce ? PhysicsKit::kSceneAdaptiveForce : 0u);
    s_Kit.scene = s_Kit.sdk->createScene(desc);
    if (s_Kit.scene != nullptr)
        CreateVehicleRegistry(*s_Kit.scene);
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
    PhysicsKit::Material* first = nullptr;
    s_Kit.sdk->getMaterials(&first, 1, 0);
    return first;
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}

PhysicsManager& GetPhysicsManager() { return *GetPhysicsManagerPtr(); }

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
    CreateMainScene(false);
    CallbackArray& afterSceneUnloaded = GlobalCallbacks::Get().afterSceneUnloaded;
    if (!afterSceneUnloaded.IsRegistered(&RecreateSceneIfEmpty))
        afterSceneUnloaded.Register(&RecreateSceneIfEmpty);
}

void PhysicsManager::RecreateSceneIfEmpty()
{
    if (s_Kit.sdk == nullptr || s_Kit.scene == nullptr)
        return;
    s_Kit.scene->fetchResults(true);
    if (s_Kit.scene->getNbActors(PhysicsKit::kActorTypeRigidStatic | PhysicsKit::kActorTypeRigidDynamic) != 0)
        return;
    const std::vector<PhysicMaterial*> materials = LoadedPhysicMaterials();
    for (PhysicMaterial* material : materials)
        material->ReleaseKitMaterial();
    ReleaseVehicles();
    s_Kit.scene->release();
    s_Kit.scene = nullptr;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ForgetCollisionRecords();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    CreateMainScene(manager != nullptr && manager->GetEnableAdaptiveForce());
    for (PhysicMaterial* material : materials)
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (manager != nullptr)
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void PhysicsManager::CleanupClass()
{
    WithdrawPhysicsRaycastInterface();
    ReleasePhysicsCooking();
    ReleaseClothScene();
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
    s_Kit.sdk->release();
    s_Kit.foundation->release();
    s_Kit = PhysicsKitObjects();
}

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Gravity(kDefaultGravity), m_SleepThreshold(0.005f), m_DefaultContactOffset(0.01f),
      m_BounceThreshold(2), m_RaycastsHitTriggers(true), m_EnableAdaptiveForce(false), m_TransformMessagesEnabled(true),
      m_InterpolatingPoses(false), m_CurrentDefaultMaterial(nullptr), m_SolverIterationCount(6),
      m_LayerCollisionMatrix(32, 0xFFFFFFFFu), m_SimulatedTime(0), m_RigidbodyRegistered(false)
{
    m_QueryHits.reserve(128);
    m_OverlapColliders.reserve(128);
    if (!IsPhysicsKitUp())
        return;
    SetupDefaultMaterial();
    m_RigidbodyRegistered = Object::ClassIDToRTTI(ClassID(Rigidbody)) != nullptr;
}

PhysicsManager::~PhysicsManager() = default;

void PhysicsManager::MainThreadCleanup()
{
    while (!m_InterpolationList.empty())
        m_InterpolationList.begin()->RemoveFromList();
    for (RigidbodyDepthBucket& bucket : m_DepthBuckets)
        while (!bucket.empty())
            bucket.begin()->RemoveFromList();
    m_DeferredErrors.clear();
    Super::MainThreadCleanup();
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!IsPhysicsKitUp())
        return;
    s_Kit.scene->setGravity(PhysicsKit::Vec3(m_Gravity.x, m_Gravity.y, m_Gravity.z));
    s_Kit.scene->setBounceThresholdVelocity(m_BounceThreshold);
    if (GetPhysicsManagerPtr() == this)
        SetupDefaultMaterial();
}

void PhysicsManager::Reset()
{
    Super::Reset();
    if (!IsPhysicsKitUp())
        return;
    m_Gravity = kDefaultGravity;
    m_BounceThreshold = 2;
    m_LayerCollisionMatrix.resize(32, 0xFFFFFFFFu);
    m_SolverIterationCount = 6;
}

void PhysicsManager::SetupDefaultMaterial()
{
    m_CurrentDefaultMaterial = m_DefaultMaterial;
    if (m_CurrentDefaultMaterial != nullptr)
    {
        m_CurrentDefaultMaterial->ApplyToDefaultKitMaterial();
        return;
    }
    if (PhysicsKit::Material* first = GetDefaultKitMaterial())
    {
        first->setDynamicFriction(0.6f);
        first->setStaticFriction(0.6f);
        first->setRestitution(0);
        first->setFrictionCombineMode(PhysicsKit::CombineMode::kAverage);
        first->setRestitutionCombineMode(PhysicsKit::CombineMode::kAverage);
    }
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    if (gravity == m_Gravity)
        return;
    m_Gravity = gravity;
    if (s_Kit.scene == nullptr)
        return;
    s_Kit.scene->setGravity(PhysicsKit::Vec3(gravity.x, gravity.y, gravity.z));
    WakeAllBodies();
}

void PhysicsManager::SetBounceThreshold(float threshold)
{
    if (!IsPhysicsKitUp() || threshold == m_BounceThreshold)
        return;
    m_BounceThreshold = threshold;
    s_Kit.scene->setBounceThresholdVelocity(threshold);
}

void PhysicsManager::SetSleepThreshold(float threshold)
{
    if (IsPhysicsKitUp())
        m_SleepThreshold = threshold;
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (!IsPhysicsKitUp())
        return;
    if (!(offset > 0))
    {
        ErrorString("The default contact offset must be greater than zero");
        return;
    }
    m_DefaultContactOffset = offset;
}

void PhysicsManager::SetSolverIterationCount(int count)
{
    if (IsPhysicsKitUp())
        m_SolverIterationCount = count <= 0 ? 1 : (count > 100 ? 100 : count);
}

void PhysicsManager::PostDeferredError(const KavriStr& message, int instanceID)
{
    m_DeferredErrors.emplace_back(message, instanceID);
}

template<class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", kMetaStoredHint);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kMetaStoredHint);
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold", kMetaStoredHint);
    // The thresholds and the iteration count go through their setters, which keep them only
    // while the kit is up.
    float sleepThreshold = m_SleepThreshold;
    float contactOffset = m_DefaultContactOffset;
    int iterations = m_SolverIterationCount;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    transfer.Transfer(iterations, "m_SolverIterationCount");
    if (transfer.IsReading())
    {
        SetSleepThreshold(sleepThreshold);
        SetDefaultContactOffset(contactOffset);
        SetSolverIterationCount(iterations);
    }
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", static_cast<TransferMetaFlags>(1));
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(PhysicsManager)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)
