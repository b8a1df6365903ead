// One input is the stored data of a 2D physics object: the first byte chooses the byte order,
// whether it is read through the class's own type tree, and the class (the settings, a material,
// a rigid body, the box, circle, edge and polygon colliders, a constant force, the five joint
// kinds or the four effectors); the rest is the object's data. Whatever reads is used the way a
// loaded scene uses it: checked, then the settings and materials put in charge of a small scene
// and the components placed in it (on a game object of their own, a collider, joint or effector
// with or without a body of its own; an effector over a collider it uses), with a static ground
// and a falling ball around them; the scene takes a few fixed steps and renders between them,
// sends its contact messages, and the object's queries are asked.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
enum Physics2DFuzzMode : uint8_t
{
    kPhysics2DFuzzSwapped = 1,
    kPhysics2DFuzzTypeTree = 2,
    kPhysics2DFuzzOwnBody = 0x20, // a collider gets a rigid body of its own
};

// The classes, by bits 2 to 4 and then 6 and 7 of the mode byte (indices past the list wrap).
const int kFuzzedClasses[] = {ClassID(Physics2DSettings),  ClassID(PhysicsMaterial2D), ClassID(Rigidbody2D),
                              ClassID(BoxCollider2D),      ClassID(CircleCollider2D),  ClassID(EdgeCollider2D),
                              ClassID(PolygonCollider2D),  ClassID(ConstantForce2D),   ClassID(DistanceJoint2D),
                              ClassID(SpringJoint2D),      ClassID(HingeJoint2D),      ClassID(SliderJoint2D),
                              ClassID(WheelJoint2D),       ClassID(AreaEffector2D),    ClassID(PointEffector2D),
                              ClassID(PlatformEffector2D), ClassID(SurfaceEffector2D)};

int FuzzedClassOf(uint8_t mode)
{
    const size_t index = size_t((mode >> 2) & 7) | (size_t(mode >> 6) << 3);
    return kFuzzedClasses[index % std::size(kFuzzedClasses)];
}

Kavri::GameObject& MakeObject(const char* name, const Vector3f& position, const char* components)
{
    Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
    gameObject.QueryComponent<Transform>()->SetPosition(position);
    if (components != nullptr)
        AddComponentsByNames(gameObject, components, nullptr);
    return gameObject;
}

// Fixed steps with a render between them, as frames run them.
void RunFrames(TimeManager& time)
{
    for (int frame = 0; frame < 4; ++frame)
    {
        time.Update();
        while (time.StepFixedTime())
        {
            GetFixedBehaviourManager().Update();
            Physics2DFixedUpdateHook();
        }
        Physics2DInterpolateHook();
    }
}

void AskCollider(const Collider2D& collider, const Collider2D& ground)
{
    collider.GetBounds();
    collider.OverlapPoint(Vector2f(0, 1));
    collider.IsTouching(ground);
    collider.IsTouchingLayers(-1);
    collider.GetAttachedRigidbody();
}
} // namespace

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    Kavri::GameObject::InitializeMessageHandlers();
    if (GetIPhysics2D() == nullptr)
        SetupModule(PlayerModule::Physics2D);
    CreatePhysics2DWorld();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    KavriFuzz::ObjectScope scope;

    TimeManager& time = *static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    time.Reset();
    time.SetFixedDeltaTime(0.02f);
    time.SetCaptureFramerate(30);
    SetManagerPtrInContext(ManagerContext::kTimeManager, &time);

    const int classID = FuzzedClassOf(mode);
    Object& object = *Object::Produce(classID);
    object.Reset();
    if (mode & kPhysics2DFuzzTypeTree)
        KavriFuzz::ReadObjectThroughTree(object, bytes, (mode & kPhysics2DFuzzSwapped) != 0);
    else
        KavriFuzz::ReadObjectStreamed(object, bytes, (mode & kPhysics2DFuzzSwapped) != 0);

    Kavri::GameObject& ground = MakeObject("Ground", Vector3f(0, -1, 0), "BoxCollider2D");
    BoxCollider2D& groundBox = *ground.QueryComponent<BoxCollider2D>();
    MakeObject("Ball", Vector3f(0.3f, 2, 0), "Rigidbody2D CircleCollider2D");
    if (classID == ClassID(Physics2DSettings))
    {
        object.CheckConsistency();
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, &object);
        object.AwakeFromLoad(kDidLoadFromDisk);
    }
    else if (classID == ClassID(PhysicsMaterial2D))
    {
        object.CheckConsistency();
        groundBox.SetSharedMaterial(PPtr<PhysicsMaterial2D>(static_cast<PhysicsMaterial2D*>(&object)));
        groundBox.RecreateFixtures(false);
    }
    else
    {
        Kavri::GameObject& owner =
            MakeObject("Fuzzed", Vector3f(0, 1, 0), (mode & kPhysics2DFuzzOwnBody) != 0 ? "Rigidbody2D" : nullptr);
        // An effector acts through a collider of its game object that uses it; the ball falls
        // into it.
        if (object.IsDerivedFrom(ClassID(Effector2D)))
        {
            AddComponentsByNames(owner, "BoxCollider2D", nullptr);
            BoxCollider2D& used = *owner.QueryComponent<BoxCollider2D>();
            used.SetSize(Vector2f(3, 3));
            used.SetIsTrigger(static_cast<Effector2D&>(object).GetDesignedForTrigger());
            used.SetUsedByEffector(true);
        }
        // The stored owner link is replaced before anything reads it.
        auto& component = static_cast<Kavri::Component&>(object);
        Kavri::GameObject::AddComponentInternal(owner, component);
        component.CheckConsistency();
        component.AwakeFromLoad(kDidLoadFromDisk);
    }
    RunFrames(time);
    if (object.IsDerivedFrom(ClassID(Collider2D)))
        AskCollider(static_cast<Collider2D&>(object), groundBox);
    DestroyObjectHighLevel(&ground);
    RunFrames(time);

    // The next input starts from the default settings' gravity and no managers in the context.
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    Physics2DSettings& defaults = *static_cast<Physics2DSettings*>(Object::Produce(ClassID(Physics2DSettings)));
    defaults.Reset();
    defaults.ApplyGravity(*GetPhysics2DWorld());
    return 0;
}

KAVRI_FUZZ_TARGET(Physics2DDataFuzzer, InitializeTarget, TestOneInput);
