// StateMachineBehaviours: an Animator's behaviours are cloned per Animator (shared classes
// excepted) and destroyed with its bindings; the passes tell them of the states entered, updated
// and left, per layer, in range order, and stop as soon as a script unbinds the Animator.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorControl.h"
#include "Runtime/Animator/Component/StateMachineBehaviourDispatcher.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Controller/AnimatorController.h"
#include "Runtime/Animator/Tests/AnimatorRig.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Tests/Support/LogCapture.h"

using KavriTestSupport::LogCapture;

namespace
{
struct BehaviourCall
{
    int32_t behaviour; // the behaviour's instance ID
    uint32_t message;
    uint32_t state; // the state info's name hash
    int32_t layer;
    bool operator==(const BehaviourCall& other) const
    {
        return behaviour == other.behaviour && message == other.message && state == other.state && layer == other.layer;
    }
};

// The scripting host the tests stand in for: every behaviour has an instance and every method,
// unless listed otherwise.
struct FakeScripting
{
    std::vector<BehaviourCall> calls;
    std::set<int32_t> withoutInstance;
    std::set<int32_t> shared;
    std::map<int32_t, uint32_t> definedMethods; // message mask; all when absent
    std::set<int32_t> throwing;
    std::function<void(int32_t behaviour, uint32_t message)> during; // runs inside each call
};
FakeScripting* s_Fake = nullptr;

class FakeScriptingHost final : public StateMachineBehaviourScripting
{
public:
    bool HasInstance(Object& behaviour) override
    {
        return s_Fake->withoutInstance.count(behaviour.GetInstanceID()) == 0;
    }
    bool IsShared(Object& behaviour) override { return s_Fake->shared.count(behaviour.GetInstanceID()) != 0; }
    StateMachineBehaviourInvokeResult Invoke(Object& behaviour, uint32_t message,
                                             const StateMachineBehaviourCall& call) override;
};

StateMachineBehaviourInvokeResult FakeScriptingHost::Invoke(Object& behaviour, uint32_t message,
                                                            const StateMachineBehaviourCall& call)
{
    const int32_t id = behaviour.GetInstanceID();
    const auto defined = s_Fake->definedMethods.find(id);
    if (defined != s_Fake->definedMethods.end() && (defined->second & message) == 0)
        return kBehaviourMethodMissing;
    s_Fake->calls.push_back(
        {id, message, call.stateInfo != nullptr ? call.stateInfo->m_Name : uint32_t(call.pathID), call.layerIndex});
    if (s_Fake->during)
        s_Fake->during(id, message);
    return s_Fake->throwing.count(id) != 0 ? kBehaviourMethodThrew : kBehaviourMethodRan;
}
FakeScriptingHost s_FakeScripting;

uint32_t StateHash(const char* name) { return AnimatorStringToHash(name); }
constexpr uint32_t kEnter = kStateMessageEnter, kExit = kStateMessageExit, kUpdate = kStateMessageUpdate;

class AnimatorBehaviours : public AnimatorRigTest
{
protected:
    void SetUp() override
    {
        AnimatorRigTest::SetUp();
        s_Fake = &fake;
        SetStateMachineBehaviourScripting(&s_FakeScripting);
    }
    void TearDown() override
    {
        AnimatorRigTest::TearDown();
        for (Object* source : sources)
            DestroyObjectHighLevel(source);
        SetStateMachineBehaviourScripting(nullptr);
        s_Fake = nullptr;
    }

    // A behaviour object of the controller, attached to the state of the layer (appended to the
    // state's range, which must be the last one added); returns its index in the behaviour list.
    size_t Attach(const char* state, int32_t layer)
    {
        Object* made = Object::Produce(ClassID(MonoBehaviour));
        sources.push_back(made);
        controller->GetBehaviours().push_back(PPtr<MonoBehaviour>(made->GetInstanceID()));
        StateMachineBehaviourVectorDescription& description = controller->GetBehaviourDescription();
        const uint32_t index = uint32_t(controller->GetBehaviours().size() - 1);
        StateKey key;
        key.m_StateID = StateHash((std::string("Base.") + state).c_str());
        key.m_LayerIndex = layer;
        StateRange& range = description.m_StateMachineBehaviourRanges[key];
        if (range.m_Count == 0)
            range.m_StartIndex = uint32_t(description.m_StateMachineBehaviourIndices.size());
        description.m_StateMachineBehaviourIndices.push_back(index);
        ++range.m_Count;
        return index;
    }
    // The Animator's instance of the behaviour at the index (a clone, or the shared object).
    int32_t Instance(size_t index, const Animator& target) const { return target.GetBehaviours()[index]; }
    int32_t Instance(size_t index) const { return Instance(index, *animator); }
    int32_t Source(size_t index) const { return sources[index]->GetInstanceID(); }
    Behaviour& InstanceObject(size_t index) const
    {
        return *dynamic_pptr_cast<Behaviour>(Object::IDToPointer(Instance(index)));
    }
    // The calls of the frame, only the messages of the mask.
    std::vector<BehaviourCall> FrameCalls(uint32_t mask = kEnter | kExit | kUpdate)
    {
        fake.calls.clear();
        Frame({animator}, 0.25f);
        std::vector<BehaviourCall> kept;
        for (const BehaviourCall& call : fake.calls)
            if ((call.message & mask) != 0)
                kept.push_back(call);
        return kept;
    }

    FakeScripting fake;
    std::vector<Object*> sources;
};
} // namespace

TEST_F(AnimatorBehaviours, StatesTellTheirBehavioursOfEnterUpdateAndExitPerLayer)
{
    const size_t idle = Attach("Idle", 0), upperIdle = Attach("Idle", 1), walk = Attach("Walk", 0);
    Play();
    const int32_t i = Instance(idle), u = Instance(upperIdle), w = Instance(walk);
    const uint32_t idleName = StateHash("Idle"), walkName = StateHash("Walk");
    // Frames of 0.25 s; "Go" before frame 3 starts Idle -> Walk over 0.5 s, done in frame 5. The
    // Upper layer plays the same machine: its own behaviour hears Idle for layer 1.
    const std::vector<std::vector<BehaviourCall>> expected = {
        {{i, kEnter, idleName, 0}, {u, kEnter, idleName, 1}},
        {{i, kUpdate, idleName, 0}, {u, kUpdate, idleName, 1}},
        {{i, kUpdate, idleName, 0}, {w, kEnter, walkName, 0}, {u, kUpdate, idleName, 1}},
        {{i, kUpdate, idleName, 0}, {w, kUpdate, walkName, 0}, {u, kUpdate, idleName, 1}},
        {{i, kExit, idleName, 0}, {w, kUpdate, walkName, 0}, {u, kExit, idleName, 1}},
        {{w, kUpdate, walkName, 0}},
    };
    for (size_t frame = 0; frame < expected.size(); ++frame)
    {
        SCOPED_TRACE(frame + 1);
        if (frame == 2)
            SetAnimatorBool(*animator, StateHash("Go"), true);
        EXPECT_EQ(FrameCalls(), expected[frame]);
    }
    // "OnStateMove" reaches the playing state's behaviours after every evaluation.
    const std::vector<BehaviourCall> moves = FrameCalls(kStateMessageMove);
    EXPECT_EQ(moves, (std::vector<BehaviourCall>{{w, kStateMessageMove, walkName, 0}}));
}

TEST_F(AnimatorBehaviours, EachAnimatorClonesItsBehavioursButSharedClassesAndUnbindingDestroysTheClones)
{
    const size_t own = Attach("Idle", 0), shared = Attach("Idle", 0);
    fake.shared.insert(Source(shared));
    Play();
    Animator& other = MakeCharacter();
    Play(other);
    ASSERT_EQ(animator->GetBehaviours().size(), 2u);
    ASSERT_EQ(other.GetBehaviours().size(), 2u);
    // The shared behaviour is the controller's object for both Animators; the other one is a
    // clone per Animator, hidden.
    EXPECT_EQ(Instance(shared), Source(shared));
    EXPECT_EQ(Instance(shared, other), Source(shared));
    EXPECT_NE(Instance(own), Source(own));
    EXPECT_NE(Instance(own, other), Source(own));
    EXPECT_NE(Instance(own), Instance(own, other));
    const Object* clone = Object::IDToPointer(Instance(own));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetHideFlags(), 61);
    // Unbinding destroys the clone only.
    const int32_t cloneID = Instance(own);
    animator->ClearBindings();
    EXPECT_TRUE(animator->GetBehaviours().empty());
    EXPECT_EQ(Object::IDToPointer(cloneID), nullptr);
    EXPECT_NE(Object::IDToPointer(Source(shared)), nullptr);
    EXPECT_NE(Object::IDToPointer(Source(own)), nullptr);
}

TEST_F(AnimatorBehaviours, ARangeSkipsWhatCannotHearAndWarnsOfUnknownMessages)
{
    // Five behaviours on Idle: the second disabled, the third without instance, the fourth
    // defining only "OnStateEnter", the fifth throwing.
    for (int b = 0; b < 5; ++b)
        Attach("Idle", 0);
    // An index past the behaviour list, at the end of the range.
    controller->GetBehaviourDescription().m_StateMachineBehaviourIndices.push_back(99);
    ++controller->GetBehaviourDescription().m_StateMachineBehaviourRanges.begin()->second.m_Count;
    Play();
    Frame({animator}, 0.25f);
    InstanceObject(1).SetEnabled(false);
    fake.withoutInstance.insert(Instance(2));
    fake.definedMethods[Instance(3)] = kEnter;
    fake.throwing.insert(Instance(4));

    StateMachineBehaviourDispatcher dispatcher;
    dispatcher.Init(animator->GetBehaviourOwner());
    AnimatorStateInfo info;
    ASSERT_TRUE(GetAnimatorStateInfo(*animator, 0, kCurrentState, info));
    const struct
    {
        uint32_t message;
        std::vector<size_t> heard; // behaviour indices whose method ran or threw
        bool result;
        int warnings;
    } cases[] = {
        {kUpdate, {0, 4}, true, 0}, // the fourth lacks the method: silently skipped
        {kEnter, {0, 3, 4}, true, 0},
        {3, {}, false, 3}, // a combination is unknown: one warning per behaviour that could hear
        {0x100, {}, false, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        fake.calls.clear();
        EXPECT_EQ(dispatcher.SendStateMessage(info, info.m_FullPath, 0, c.message), c.result);
        std::vector<size_t> heard;
        for (const BehaviourCall& call : fake.calls)
            for (size_t b = 0; b < 5; ++b)
                if (call.behaviour == Instance(b))
                    heard.push_back(b);
        EXPECT_EQ(heard, c.heard);
        char warning[64];
        std::snprintf(warning, sizeof(warning), "Unknow Message ID: %x", c.message);
        EXPECT_EQ(log.Count(warning), c.warnings);
    }
    // Only a throwing behaviour heard: no call counts as made.
    fake.definedMethods[Instance(0)] = 0;
    EXPECT_FALSE(dispatcher.SendStateMessage(info, info.m_FullPath, 0, kUpdate));
    // Another layer's key has no range.
    fake.calls.clear();
    EXPECT_FALSE(dispatcher.SendStateMessage(info, info.m_FullPath, 1, kUpdate));
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(AnimatorBehaviours, KeysBisectByUnsignedStateThenSignedLayer)
{
    StateMachineBehaviourVectorDescription description;
    const auto add = [&](uint32_t state, int32_t layer, uint32_t start) {
        StateKey key;
        key.m_StateID = state;
        key.m_LayerIndex = layer;
        description.m_StateMachineBehaviourRanges[key] = StateRange{start, 1};
    };
    add(5, 1, 10);
    add(5, 0, 20);
    add(3, 2, 30);
    add(0x80000000u, -1, 40);
    add(5, -3, 50);
    const struct
    {
        uint32_t state;
        int32_t layer;
        uint32_t start;
        uint32_t count;
    } cases[] = {
        {5, 1, 10, 1}, {5, 0, 20, 1}, {3, 2, 30, 1}, {0x80000000u, -1, 40, 1}, {5, -3, 50, 1},
        {5, 2, 0, 0},  {4, 0, 0, 0},  {3, 1, 0, 0},  {0x80000000u, 0, 0, 0},   {0xFFFFFFFFu, -1, 0, 0},
    };
    for (const auto& c : cases)
    {
        StateKey key;
        key.m_StateID = c.state;
        key.m_LayerIndex = c.layer;
        const StateRange range = StateMachineBehaviourDispatcher::FindRange(description, key);
        EXPECT_EQ(range.m_StartIndex, c.start) << c.state << " " << c.layer;
        EXPECT_EQ(range.m_Count, c.count) << c.state << " " << c.layer;
    }
    // The unsigned order puts 0x80000000 after 5; the signed one puts layer -3 first.
    std::vector<uint32_t> starts;
    for (const auto& [key, range] : description.m_StateMachineBehaviourRanges)
        starts.push_back(range.m_StartIndex);
    EXPECT_EQ(starts, (std::vector<uint32_t>{30, 50, 20, 10, 40}));
}

TEST_F(AnimatorBehaviours, AScriptThatUnbindsItsAnimatorEndsTheMessagesOfThatPass)
{
    const size_t first = Attach("Idle", 0);
    Attach("Idle", 0);
    Attach("Idle", 1);
    Play();
    const int32_t unbinding = Instance(first);
    fake.during = [&](int32_t behaviour, uint32_t message) {
        if (behaviour == unbinding && message == kEnter)
            animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>());
    };
    // Only the first behaviour hears "OnStateEnter"; the rest of the pass (layer 1, "OnStateMove",
    // the root motion) leaves the unbound Animator alone.
    const std::vector<BehaviourCall> calls = FrameCalls(0xFF);
    EXPECT_EQ(calls, (std::vector<BehaviourCall>{{unbinding, kEnter, StateHash("Idle"), 0}}));
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_TRUE(animator->GetBehaviours().empty());
    // A later pass plays the controller set again, with new behaviours.
    fake.during = nullptr;
    Play();
    EXPECT_EQ(FrameCalls().size(), 3u);
}

TEST_F(AnimatorBehaviours, AMoveThatRunsTakesTheRootMotionOver)
{
    const size_t idle = Attach("Idle", 0);
    fake.definedMethods[Source(idle)] = 0; // the clone keeps none of the source's entries
    Play();
    fake.definedMethods[Instance(idle)] = kStateMessageMove;
    // The root's own x curve (10 + 4t) is not written while "OnStateMove" runs.
    root->SetLocalPosition(Vector3f(-1.0f, 0.0f, 0.0f));
    Frame({animator}, 0.25f);
    EXPECT_FLOAT_EQ(root->GetLocalPosition().x, -1.0f);
    // Without the method the curve writes the root again.
    fake.definedMethods[Instance(idle)] = 0;
    Frame({animator}, 0.25f);
    EXPECT_FLOAT_EQ(root->GetLocalPosition().x, IdleCurves::RootX(0.5f));
}

// A controller that runs its state machines on the main thread: the any-state "Jump" transition
// leads through the entry selector of a sub-state machine ("Base.Air") back to Idle, and the
// machine's behaviours hear "OnStateMachineEnter" with its path ID during the pass; one that
// unbinds its Animator there ends the pass's messages, and the Animator binds again.
TEST_F(AnimatorBehaviours, SubStateMachinesEnteredTellTheirBehavioursDuringTheMainThreadPass)
{
    AnimationMemoryList& memory = controller->GetControllerMemory();
    StateMachineConstant& machine =
        const_cast<StateMachineConstant&>(*controller->GetControllerConstant()->m_StateMachineArray[0]);
    SelectorTransitionConstant* toIdle = NewRecord<SelectorTransitionConstant>(memory);
    toIdle->m_Destination = 0;
    SelectorStateConstant* air = NewRecord<SelectorStateConstant>(memory);
    air->m_IsEntry = true;
    air->m_FullPathID = StateHash("Base.Air");
    PointBlobArray(air->m_TransitionConstantArray, std::vector<SelectorTransitionConstant*>{toIdle}, memory);
    PointBlobArray(machine.m_SelectorStateConstantArray, std::vector<SelectorStateConstant*>{air}, memory);
    const_cast<TransitionConstant&>(*machine.m_AnyStateTransitionConstantArray[0]).m_DestinationState =
        kSelectorDestinationBase;
    controller->SetMultiThreadedStateMachine(false);
    const size_t entered = Attach("Air", 0);
    Play();
    EXPECT_FALSE(animator->GetStateMachineInJob());
    Frame({animator}, 0.25f);
    const int32_t behaviour = Instance(entered);
    SetAnimatorBool(*animator, StateHash("Jump"), true);
    EXPECT_EQ(FrameCalls(kStateMachineMessageEnter | kStateMachineMessageExit),
              (std::vector<BehaviourCall>{{behaviour, kStateMachineMessageEnter, StateHash("Base.Air"), 0}}));
    // The trigger was used up by the pass.
    bool jump = true;
    GetAnimatorBool(*animator, StateHash("Jump"), jump);
    EXPECT_FALSE(jump);

    fake.during = [&](int32_t, uint32_t message) {
        if (message == kStateMachineMessageEnter)
            animator->ClearBindings();
    };
    SetAnimatorBool(*animator, StateHash("Jump"), true);
    const uint32_t generation = animator->GetBindingGeneration();
    // Nothing more of the pass reaches the behaviours; the finishing pass binds the Animator again.
    EXPECT_EQ(FrameCalls(0xFF).size(), 1u);
    EXPECT_NE(animator->GetBindingGeneration(), generation);
    EXPECT_TRUE(animator->IsInitialized());
    fake.during = nullptr;
    Frame({animator}, 0.25f);
}
