// Contact dispatch to scripts: 1,000 touching pairs a step, each side's game object carrying a
// script (KavriBindingTests.StayCounter) whose OnCollisionStay(Collision) counts what arrives.
//
// Variants (each iteration is one step's worth of reports for the 1,000 pairs):
//  - ManagedContactDispatch: the kit's reports of the pairs (records with both colliders and
//    bodies), then the physics manager's ProcessContacts: "OnCollisionStay" sent to both game
//    objects of each pair, the script's method looked up through the message dispatch, the
//    Collision built for each receiver and the method invoked. Goal: within 1.5x of
//    PlainManagedCalls.
//  - PlainManagedCalls: the anchor: a plain loop over the same 2,000 receivers that builds the
//    same Collision argument through the same conversion and invokes the same managed method
//    (mono_runtime_invoke).
//
// Measured (RelWithDebInfo, CPU time per step of 1,000 pairs, median of 5, a shared virtual
// machine under load): ManagedContactDispatch 866 us, PlainManagedCalls 750 us: 1.15x (goal 1.5x).
//
// The runtime is started from the binding tests' data folder (KAVRI_BINDING_TEST_DATA).
#include <vector>
#include "Benchmarks/Support/BindingBenchmarkMain.h"
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitFilter.h"
#include "External/PhysicsKit/KitShape.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/PhysicsContacts.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"
#include "artifacts/generated/BoundScriptingHost.h"

namespace
{
constexpr int kTouchingPairs = 1000;

PhysicsManager* s_Manager = nullptr;
std::vector<PhysicsKit::ContactPair> s_Pairs;
std::vector<Collision> s_Records;
std::vector<MonoObject*> s_Receivers[2];
MonoMethod* s_OnStay = nullptr;

void ManagedContactDispatch(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const PhysicsKit::ContactPair& pair : s_Pairs)
        {
            PhysicsKit::ContactPairHeader header;
            header.actors[0] = pair.shapes[0]->getActor();
            header.actors[1] = pair.shapes[1]->getActor();
            GetPhysicsEventRecorder().onContact(header, &pair, 1);
        }
        s_Manager->ProcessContacts();
    }
    state.SetItemsProcessed(state.iterations() * kTouchingPairs);
}
BENCHMARK(ManagedContactDispatch)->Unit(benchmark::kMicrosecond);

void PlainManagedCalls(benchmark::State& state)
{
    ScriptingHost& host = GetScriptingHost();
    for (auto _ : state)
    {
        for (size_t i = 0; i < s_Records.size(); ++i)
            for (uint8_t side = 0; side < 2; ++side)
            {
                s_Records[i].receiverSide = side;
                void* arguments[] = {host.ConvertCollision(s_Records[i])};
                MonoObject* exception = nullptr;
                MonoApi::mono_runtime_invoke(s_OnStay, s_Receivers[side][i], arguments, &exception);
                benchmark::DoNotOptimize(exception);
            }
    }
    state.SetItemsProcessed(state.iterations() * kTouchingPairs);
}
BENCHMARK(PlainManagedCalls)->Unit(benchmark::kMicrosecond);

// A game object at the position with the components and the counting script; its script's
// managed instance, or null.
MonoObject* Make(const char* name, const Vector3f& position, bool body, MonoClass* counter)
{
    Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
    gameObject.QueryComponent<Transform>()->SetPosition(position);
    if (body)
        AddComponentsByNames(gameObject, "Rigidbody", nullptr);
    AddComponentsByNames(gameObject, "BoxCollider", nullptr);
    auto* script = static_cast<MonoBehaviour*>(AddComponentsForType(
        gameObject, ClassID(MonoBehaviour), reinterpret_cast<ScriptingClassPtr>(counter), nullptr));
    return script != nullptr ? script->GetInstance() : nullptr;
}

bool SetUpScene()
{
    MonoClass* counter = FindBindingBenchmarkLoops("StayCounter");
    if (counter == nullptr || CreateMonoScriptForClass(counter) == nullptr ||
        &GetScriptingHost() != &GetBoundScriptingHost())
        return false;
    s_OnStay = scripting_method_find_any(counter, "OnCollisionStay", 1).method;
    s_Manager = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager)));
    s_Manager->Reset();
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, s_Manager);
    s_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (int i = 0; i < kTouchingPairs; ++i)
    {
        const Vector3f place(float(i % 100) * 2.0f, 0, float(i / 100) * 2.0f);
        MonoObject* box = Make("Box", place + Vector3f(0, 1, 0), true, counter);
        MonoObject* ground = Make("Ground", place, false, counter);
        if (box == nullptr || ground == nullptr)
            return false;
        s_Receivers[0].push_back(box);
        s_Receivers[1].push_back(ground);
    }
    // The pairs as the kit reports them, and the same records for the plain loop.
    for (int i = 0; i < kTouchingPairs; ++i)
    {
        MonoBehaviour* sides[2] = {static_cast<MonoBehaviour*>(GetCachedPtrFromScriptingWrapper(s_Receivers[0][i])),
                                   static_cast<MonoBehaviour*>(GetCachedPtrFromScriptingWrapper(s_Receivers[1][i]))};
        PhysicsKit::ContactPair pair;
        Collision record;
        for (int side = 0; side < 2; ++side)
        {
            Kavri::GameObject& gameObject = sides[side]->GetGameObject();
            BoxCollider* collider = gameObject.QueryComponent<BoxCollider>();
            pair.shapes[side] = collider->GetShape();
            record.colliders[side] = collider;
            record.bodies[side] = gameObject.QueryComponent<Rigidbody>();
        }
        record.events = PhysicsKit::kPairNotifyTouchPersists;
        pair.events = PhysicsKit::kPairNotifyTouchPersists;
        s_Pairs.push_back(pair);
        s_Records.push_back(record);
    }
    return s_OnStay != nullptr;
}
} // namespace

int main(int argc, char** argv) { return RunBindingBenchmarks("PhysicsContactBenchmark", argc, argv, &SetUpScene); }
