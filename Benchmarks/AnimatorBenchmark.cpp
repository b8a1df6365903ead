// One frame of 1,000 generic Animators against a plain loop sampling the same curves and
// blending them with the same weights.
//
//  - Animator/BM_Animators_OneThread and Animator/BM_Animators_AllWorkers: 1,000 Animators, each
//    with its own evaluation records, playing one controller of two layers: the base layer's
//    state loops a clip of 30 streamed float curves, the second layer (override, weight 0.5)
//    loops another clip of 30 curves over the same 30 values. A frame is one job per Animator
//    (state machine pass, both layers sampled and blended into the output values), on a job
//    queue without workers (the waiting thread runs them all) or on the process's queue.
//  - Animator/BM_PlainLoop_OneThread and Animator/BM_PlainLoop_AllWorkers, the anchors: per
//    Animator the same two clips sampled at the same times through the same key streams (one
//    stream position per clip and Animator) and blended value by value with weight 0.5, split
//    into the same jobs. The goal is the Animators within 2x of the plain loop.
//  - Animator/BM_AnimatorPass_AllWorkers: the whole Animator pass of a frame for 1,000 characters
//    of 30 bone transforms each: Animator components playing an animator controller asset whose
//    two layers loop clips of the 30 bones' positions (90 streamed curves each, the second layer
//    at weight 0.5), through the manager's evaluation and finishing passes (job set-up, one
//    evaluation job per Animator on the process's queue, the pose written to the bones).
//  - Animator/BM_PlainPass_AllWorkers, the anchor: per character the same two clips sampled
//    through the same key streams and blended in the same jobs, then the 30 positions written to
//    the same transforms on the main thread. The goal is the whole pass within 2.5x of it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipSampling.h"
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Animator/Bindings/AnimationSetMemory.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorManager.h"
#include "Runtime/Animator/Controller/AnimatorClasses.h"
#include "Runtime/Animator/Controller/AnimatorController.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Evaluation/ControllerEvaluation.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include "Runtime/Animator/Evaluation/StateMachineEvaluation.h"
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Animator/Values/ValueArrayOps.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// Both scenes hold this many characters, and each timed frame schedules one job for each of them,
// so it is also the item count per iteration.
constexpr int kAnimatorCount = 1000;
constexpr int kCurveCount = 30;
// Keys are spread evenly with the last one exactly on kLength: 8 keys over 2 seconds lie 2/7,
// about 0.286 seconds, apart, and key 7 falls at 2.0.
constexpr int kKeyCount = 8;
constexpr float kLength = 2.0f;
constexpr float kFrame = 1.0f / 60.0f;
// The controller's second layer and both hand-written blends read this one constant. If they used
// different weights, the Animators and their anchors would no longer compute the same blend.
constexpr float kSecondLayerWeight = 0.5f;
// Created on first use by QueueWithoutWorkers and deleted at the end of main.
JobQueue* s_QueueWithoutWorkers = nullptr;

// The classes and message tables, as the player sets them up, once for both scenes.
void RegisterBenchmarkClasses()
{
    // Either scene may be the first or the only one built, depending on which benchmarks are
    // selected, so both constructors call this and the flag turns the second call into a no-op.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RunStaticInitializers();
    RegisterAnimationClasses();
    RegisterAnimatorClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    AnimatorController::InitializeClass();
    Animator::InitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

// A looping clip of kCurveCount streamed curves, each with its own keys; its bindings name float
// fields value0 ... value29 of one component class, the same for both clips.
AnimationClip* MakeClip(int seed, std::vector<AnimationCurve>& curves)
{
    // The seed picks both the key values and the slice of the shared curve vector: seed 0 fills
    // curves 0 to 29, seed 1 fills 30 to 59. The vector must already have its full size, because
    // elements are assigned by index and their addresses are handed to the clip builder.
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    ClipCurveSources sources;
    for (int c = 0; c < kCurveCount; ++c)
    {
        std::vector<AnimationCurve::Keyframe> keys;
        for (int k = 0; k < kKeyCount; ++k)
        {
            const float time = kLength * float(k) / float(kKeyCount - 1);
            // The values are a fixed function of seed, curve and key, so each run animates the
            // same data. For seed 1, curve 2, key 3 the value is sin(31 + 14 + 3) = sin(48).
            keys.emplace_back(time, std::sin(float(seed * 31 + c * 7 + k)), 0.5f, -0.25f);
        }
        curves[size_t(seed * kCurveCount + c)].Assign(keys.data(), keys.data() + keys.size());
        sources.streamed.push_back(&curves[size_t(seed * kCurveCount + c)]);
    }
    ClipMuscleConstant& constant = clip->CreateCompiledData(4096);
    constant.m_Clip.Set(BuildClip(clip->GetClipMemory(), sources));
    // The stop time equals the time of the last key and the length at which the plain loop wraps,
    // so both sides loop over the same two seconds.
    constant.m_StopTime = kLength;
    constant.m_LoopTime = true;
    // One binding per curve, added in the order of the streamed curves, so binding c names what
    // curve c drives. The names do not depend on the seed, which is why both layers meet on the
    // same 30 values instead of animating 60.
    for (int c = 0; c < kCurveCount; ++c)
    {
        ClipGenericBinding binding;
        binding.classID = 114;
        binding.attribute = ComputeCRC32(("value" + std::to_string(c)).c_str());
        clip->GetBindingConstant().genericBindings.push_back(binding);
    }
    return clip;
}

// A machine with one state playing the clip of slot `slot` (ID clipID).
StateMachineConstant* MakeMachine(uint32_t clipID, uint32_t slot, AnimationMemoryList& memory)
{
    // The constants are built from the inside out, since each level stores pointers to the one
    // below: leaf, blend tree, state, machine. All of them come from the given memory list and
    // none is freed singly, so the list must outlive the controller that uses them.
    BlendTreeNodeConstant* leaf = AnimationMemoryListNew<BlendTreeNodeConstant>(memory);
    leaf->m_ClipID = clipID;
    leaf->m_Duration = 1.0f;
    BlendTreeConstant* tree = AnimationMemoryListNew<BlendTreeConstant>(memory);
    PointBlobArray(tree->m_NodeArray, std::vector<BlendTreeNodeConstant*>{leaf}, memory);
    StateConstant* state = AnimationMemoryListNew<StateConstant>(memory);
    // Index 0 selects the first and only entry of the blend tree array filled below. The index
    // array, the leaf info and the motion set count of 1 describe the same single motion and have
    // to change together.
    FillBlobArray(state->m_BlendTreeConstantIndexArray, std::vector<int32_t>{0}, memory);
    LeafInfoConstant* leafInfo = AnimationMemoryListNew<LeafInfoConstant>(memory);
    FillBlobArray(leafInfo->m_IDArray, std::vector<uint32_t>{clipID}, memory);
    // The slot is the position of the clip in the controller's clip list, while the ID is what the
    // leaf refers to. MakeController pairs ID 1 with slot 0 and ID 2 with slot 1.
    leafInfo->m_IndexOffset = slot;
    state->m_LeafInfoArray.Set(leafInfo);
    PointBlobArray(state->m_BlendTreeConstantArray, std::vector<BlendTreeConstant*>{tree}, memory);
    state->m_Loop = true;
    StateMachineConstant* machine = AnimationMemoryListNew<StateMachineConstant>(memory);
    PointBlobArray(machine->m_StateConstantArray, std::vector<StateConstant*>{state}, memory);
    machine->m_MotionSetCount = 1;
    return machine;
}

// Both scenes use this: one passes its own list, the other the list of the controller asset. Each
// layer gets a state machine of its own, base on machine 0 and upper on machine 1, and the
// machines expect the two clips in slots 0 and 1 in that order.
ControllerConstant* MakeController(AnimationMemoryList& memory)
{
    LayerConstant* base = AnimationMemoryListNew<LayerConstant>(memory);
    base->m_StateMachineIndex = 0;
    base->m_DefaultWeight = 1.0f;
    LayerConstant* upper = AnimationMemoryListNew<LayerConstant>(memory);
    upper->m_StateMachineIndex = 1;
    upper->m_DefaultWeight = kSecondLayerWeight;
    ControllerConstant* controller = AnimationMemoryListNew<ControllerConstant>(memory);
    PointBlobArray(controller->m_LayerArray, std::vector<LayerConstant*>{base, upper}, memory);
    PointBlobArray(controller->m_StateMachineArray,
                   std::vector<StateMachineConstant*>{MakeMachine(1, 0, memory), MakeMachine(2, 1, memory)}, memory);
    // No controller parameters are added: the value description and its defaults are set to newly
    // made objects and left as they are.
    controller->m_Values.Set(AnimationMemoryListNew<ValueArrayConstant>(memory));
    controller->m_DefaultValues.Set(AnimationMemoryListNew<ValueArray>(memory));
    return controller;
}

// Everything one Animator changes while it is evaluated. The struct has no destructor of its own;
// Scene creates the pointers from its allocator and must hand them back to the same one.
struct AnimatorRecords
{
    AnimationSetMemory* setMemory = nullptr;
    ControllerMemory* memory = nullptr;
    ControllerWorkspace* workspace = nullptr;
    AvatarInput input;
    AvatarOutput output;
};

// What the plain loop keeps per Animator: a stream position per clip, the samples, the values.
struct PlainRecords
{
    StreamedClipCache caches[2];
    std::vector<float> samples[2];
    std::vector<float> values;
    float time = 0.0f;
};

// Controller, bindings, defaults and clips are shared by all the jobs of a frame, while each job
// is given the records of its own index. That split is what lets the jobs run at the same time
// without locks.
struct Scene
{
    // Sized for both clips at once, 2 * 30 = 60 curves, because MakeClip writes by index and
    // passes on element addresses that a growing vector would invalidate.
    std::vector<AnimationCurve> curves = std::vector<AnimationCurve>(2 * kCurveCount);
    AnimationClip* clips[2] = {};
    AnimationMemoryList constants;
    ControllerConstant* controller = nullptr;
    InstanceMemoryHeapAllocator allocator{kMemAnimation};
    AnimationSetBindings* bindings = nullptr;
    ValueArray* defaults = nullptr;
    std::vector<AnimatorRecords> animators = std::vector<AnimatorRecords>(kAnimatorCount);
    std::vector<PlainRecords> plain = std::vector<PlainRecords>(kAnimatorCount);
    AnimationMemoryList plainMemory;

    Scene()
    {
        RegisterBenchmarkClasses();
        clips[0] = MakeClip(0, curves);
        clips[1] = MakeClip(1, curves);
        controller = MakeController(constants);
        // Resolving the bindings is done once for all Animators. The resulting animation set
        // describes the dynamic values, and the memory, workspace and output of each Animator are
        // created from it, so this has to come before the loop.
        bindings = AnimationResolveBindings(*controller, clips, 2, allocator);
        const AnimationSet& set = *bindings->m_AnimationSet;
        defaults = CreateValueArray(*set.m_DynamicValues, allocator);
        for (size_t i = 0; i < animators.size(); ++i)
        {
            AnimatorRecords& animator = animators[i];
            animator.setMemory = CreateAnimationSetMemory(set, false, allocator);
            animator.memory = CreateControllerMemory(*controller, *set.m_DynamicValues, false, allocator);
            animator.workspace = CreateControllerWorkspace(*controller, set, false, allocator);
            // The 2 matches the two layers that MakeController builds, each with its own state
            // machine; a further layer would need a larger count here.
            CreateGotoStateRequests(2, animator.input.m_GotoStateRequests, allocator);
            CreateAvatarOutput(*set.m_DynamicValues, false, animator.output, allocator);
            // The output and the blending buffers of the state machines start from the default
            // values, so the first evaluation finds defined contents in them.
            ValueArrayCopy(*defaults, *animator.output.m_DynamicValues);
            for (BlendingState& state : animator.memory->m_BlendingStateArray)
                ValueArrayCopy(*defaults, *state.m_DynamicValuesBlending);
            // Set by hand before the first evaluation and cleared at the end of EvaluateAnimator.
            // The untimed call below uses it up, so timed frames run with the flag at 0.
            animator.memory->m_FirstEval = 1;
            // Spread the Animators over the clip.
            EvaluateAnimator(animator, kLength * float(i) / float(kAnimatorCount));

            PlainRecords& record = plain[i];
            for (int c = 0; c < 2; ++c)
            {
                CreateStreamedClipCache(*clips[c]->GetMuscleClip()->m_Clip, plainMemory, record.caches[c]);
                record.samples[c].assign(kCurveCount, 0.0f);
            }
            record.values.assign(kCurveCount, 0.0f);
            // The same starting phase as Animator i was given above: number 500 of 1000 starts at
            // 1.0 second on both sides. Each frame therefore samples positions all over the clip
            // instead of one shared time.
            record.time = kLength * float(i) / float(kAnimatorCount);
        }
    }

    // Teardown runs against the order of construction: first the records of each Animator, then
    // the defaults and the bindings they were made from, then the clips. The allocator is a
    // member, so it still exists while this body runs.
    ~Scene()
    {
        for (AnimatorRecords& animator : animators)
        {
            DestroyAvatarOutput(animator.output, allocator);
            allocator.Deallocate(animator.input.m_GotoStateRequests);
            DestroyControllerWorkspace(animator.workspace, allocator);
            DestroyControllerMemory(animator.memory, allocator);
            DestroyAnimationSetMemory(animator.setMemory, allocator);
        }
        DestroyValueArray(defaults, allocator);
        FreeAnimationSetBindings(bindings, allocator);
        for (AnimationClip* clip : clips)
            DestroySingleObject(clip);
    }

    // The state machine pass comes first and leaves its results in the Animator's memory and
    // workspace, which the layer evaluation is then given. The flag for the first evaluation is
    // cleared last, so both passes still see it.
    void EvaluateAnimator(AnimatorRecords& animator, float deltaTime)
    {
        animator.input.m_DeltaTime = deltaTime;
        EvaluateStateMachines(*controller, deltaTime, animator.input.m_GotoStateRequests, *animator.memory,
                              *animator.workspace);
        const ControllerEvaluationContext context{*controller, *bindings->m_AnimationSet, *animator.setMemory,
                                                  *defaults,   *animator.memory,          *animator.workspace,
                                                  false};
        EvaluateControllerLayers(context, animator.input, animator.output);
        animator.memory->m_FirstEval = 0;
    }

    void EvaluatePlain(PlainRecords& record, float deltaTime)
    {
        // The time wraps at the clip's end: 1.99 plus a frame of 1/60 gives about 0.007. The
        // caches are not reset there, so SampleClip is then handed an earlier time than in the
        // frame before.
        record.time = std::fmod(record.time + deltaTime, kLength);
        for (int c = 0; c < 2; ++c)
            SampleClip(*clips[c]->GetMuscleClip()->m_Clip, record.caches[c], record.time, record.samples[c].data());
        // An override blend written out: with weight 0.5, samples of 0.8 and 0.2 give 0.8 * 0.5 +
        // 0.2 * 0.5 = 0.5.
        for (int k = 0; k < kCurveCount; ++k)
            record.values[size_t(k)] = record.samples[0][size_t(k)] * (1.0f - kSecondLayerWeight) +
                                       record.samples[1][size_t(k)] * kSecondLayerWeight;
    }
};

// A plain pointer rather than a static object, so that main decides when the scene goes: after the
// benchmarks, but before the job queue is destroyed.
Scene* s_Scene = nullptr;

// Builds the scene on the first request and keeps it for later benchmarks, so its records go on
// from where the previous run left them. There is no lock; the callers are benchmark bodies, not
// jobs.
Scene& GetScene()
{
    if (s_Scene == nullptr)
        s_Scene = KAVRI_NEW(Scene, kMemDefault)();
    return *s_Scene;
}

// The job index is the Animator's index, so no two jobs of a frame touch the same records and
// their order does not matter.
void AnimatorJob(void* data, unsigned index)
{
    Scene& scene = *static_cast<Scene*>(data);
    scene.EvaluateAnimator(scene.animators[index], kFrame);
}

void PlainJob(void* data, unsigned index)
{
    Scene& scene = *static_cast<Scene*>(data);
    scene.EvaluatePlain(scene.plain[index], kFrame);
}

// One iteration is one frame. The Animators and the plain loop go through this same function, so
// the cost of scheduling and waiting is part of both figures and only the job body differs. The
// scene is fetched before the loop, which keeps its construction out of the timing.
void RunFrames(benchmark::State& state, JobQueue& queue, JobForEachFunc* job)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        const JobGroupID id = queue.ScheduleJobsForEach(job, &scene, kAnimatorCount, nullptr, queue.GetAnyJobGroupID(),
                                                        kNormalJobPriority);
        // The frame must be finished before the next iteration, because the next group of jobs
        // advances the same records. On the queue without workers, this call is also where the
        // jobs run.
        queue.WaitForJobGroup(id);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAnimatorCount);
}

// The memory label must stay the one main uses when it deletes the queue.
JobQueue& QueueWithoutWorkers()
{
    if (s_QueueWithoutWorkers == nullptr)
        s_QueueWithoutWorkers = KAVRI_NEW(JobQueue, kMemThread)(0);
    return *s_QueueWithoutWorkers;
}

void BM_Animators_OneThread(benchmark::State& state) { RunFrames(state, QueueWithoutWorkers(), AnimatorJob); }
BENCHMARK(BM_Animators_OneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Animators_AllWorkers(benchmark::State& state) { RunFrames(state, GetJobQueue(), AnimatorJob); }
// Wall-clock time is what counts here: the work is spread over worker threads, and the CPU time of
// the calling thread would leave their share out. The single-threaded variants use it too, so the
// figures compare.
BENCHMARK(BM_Animators_AllWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainLoop_OneThread(benchmark::State& state) { RunFrames(state, QueueWithoutWorkers(), PlainJob); }
BENCHMARK(BM_PlainLoop_OneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainLoop_AllWorkers(benchmark::State& state) { RunFrames(state, GetJobQueue(), PlainJob); }
BENCHMARK(BM_PlainLoop_AllWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- The whole pass over characters ---

constexpr int kBoneCount = 30;

// A looping clip of the 30 bones' positions (three streamed curves a bone).
AnimationClip* MakeBoneClip(int seed, std::vector<AnimationCurve>& curves)
{
    // Three neighbouring curves make up one bone's position: bone 5 owns curves 15, 16 and 17 for
    // x, y and z. Each seed fills 90 curves of the shared vector, seed 1 those from 90 to 179.
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    ClipCurveSources sources;
    for (int c = 0; c < 3 * kBoneCount; ++c)
    {
        std::vector<AnimationCurve::Keyframe> keys;
        for (int k = 0; k < kKeyCount; ++k)
        {
            const float time = kLength * float(k) / float(kKeyCount - 1);
            keys.emplace_back(time, std::sin(float(seed * 37 + c * 5 + k)), 0.25f, -0.5f);
        }
        AnimationCurve& curve = curves[size_t(seed * 3 * kBoneCount + c)];
        curve.Assign(keys.data(), keys.data() + keys.size());
        sources.streamed.push_back(&curve);
    }
    ClipMuscleConstant& constant = clip->CreateCompiledData(16384);
    constant.m_Clip.Set(BuildClip(clip->GetClipMemory(), sources));
    constant.m_StopTime = kLength;
    constant.m_LoopTime = true;
    // One binding stands for three curves, so 30 bindings cover the 90 streamed curves. They must
    // follow the bone order used for the curves, or bones would receive each other's motion.
    for (int b = 0; b < kBoneCount; ++b)
    {
        ClipGenericBinding binding;
        binding.classID = uint16_t(ClassID(Transform));
        // The path is the hash of the bone's name. CharacterScene gives the same names to direct
        // children of the character, and the two spellings must stay equal for the clip to find
        // its bones.
        binding.path = ComputeCRC32(("Bone" + std::to_string(b)).c_str());
        binding.attribute = kPositionTransformBinding;
        clip->GetBindingConstant().genericBindings.push_back(binding);
    }
    return clip;
}

// The bone pointers refer to transforms of the character's hierarchy, the same ones its Animator
// drives; this record does not own them.
struct PlainCharacter
{
    StreamedClipCache caches[2];
    std::vector<float> samples[2];
    std::vector<float> values;
    std::vector<Transform*> bones;
    float time = 0.0f;
};

// Builds 1,000 characters with 30 bones each, 31,000 GameObjects in all. Both whole-pass
// benchmarks share them, so the anchor writes to the very transforms the Animators write to.
struct CharacterScene
{
    std::vector<AnimationCurve> curves = std::vector<AnimationCurve>(2 * 3 * kBoneCount);
    AnimationClip* clips[2] = {};
    AnimatorController* controller = nullptr;
    std::vector<Kavri::GameObject*> characters;
    std::vector<Animator*> animators;
    std::vector<PlainCharacter> plain = std::vector<PlainCharacter>(kAnimatorCount);
    AnimationMemoryList plainMemory;

    CharacterScene()
    {
        RegisterBenchmarkClasses();
        clips[0] = MakeBoneClip(0, curves);
        clips[1] = MakeBoneClip(1, curves);
        controller = static_cast<AnimatorController*>(Object::Produce(ClassID(AnimatorController)));
        controller->SetControllerConstant(MakeController(controller->GetControllerMemory()), 4096);
        // The order of this list gives the slots MakeMachine refers to: clips[0] becomes slot 0
        // and clips[1] slot 1. Constant and clips are both in place before AwakeFromLoad is
        // called.
        for (AnimationClip* clip : clips)
            controller->GetClips().push_back(PPtr<AnimationClip>(clip->GetInstanceID()));
        controller->AwakeFromLoad(kDidLoadFromDisk);
        for (int i = 0; i < kAnimatorCount; ++i)
        {
            Kavri::GameObject& character = CreateGameObject("Character", "Transform", "Animator", nullptr);
            characters.push_back(&character);
            Transform& root = *static_cast<Transform*>(character.QueryComponentTransform());
            PlainCharacter& record = plain[size_t(i)];
            // The bones are created and parented before the controller is assigned below, so the
            // whole hierarchy exists by the time the Animator can look for the paths its clips
            // name.
            for (int b = 0; b < kBoneCount; ++b)
            {
                Kavri::GameObject& bone = CreateGameObject(("Bone" + std::to_string(b)).c_str(), "Transform", nullptr);
                Transform& transform = *static_cast<Transform*>(bone.QueryComponentTransform());
                transform.SetParent(&root, Transform::kDefaultParentingOptions);
                record.bones.push_back(&transform);
            }
            Animator& animator = *character.QueryComponent<Animator>();
            animator.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(controller->GetInstanceID()));
            animators.push_back(&animator);
            for (int c = 0; c < 2; ++c)
            {
                CreateStreamedClipCache(*clips[c]->GetMuscleClip()->m_Clip, plainMemory, record.caches[c]);
                record.samples[c].assign(3 * kBoneCount, 0.0f);
            }
            record.values.assign(3 * kBoneCount, 0.0f);
            record.time = kLength * float(i) / float(kAnimatorCount);
        }
        // Spread the Animators over the clip, then one ordinary frame.
        for (int i = 0; i < kAnimatorCount; ++i)
        {
            // UpdateAnimators applies one time step to all the Animators it is given, so each is
            // passed alone here to get its own offset. Number 250 advances by 0.5 seconds,
            // matching the starting time of its plain record.
            Animator* animator = animators[size_t(i)];
            GetAnimatorManagerPtr()->UpdateAnimators(&animator, 1, kLength * float(i) / float(kAnimatorCount), 0.0f,
                                                     true, true);
        }
    }

    // Users go before what they use: the characters with their Animators first, then the
    // controller, then the clips it lists. The controller gets its main-thread cleanup before it
    // is destroyed.
    ~CharacterScene()
    {
        for (Kavri::GameObject* character : characters)
            DestroyObjectHighLevel(character);
        controller->MainThreadCleanup();
        DestroySingleObject(controller);
        for (AnimationClip* clip : clips)
            DestroySingleObject(clip);
    }

    // Runs inside a job and stops at the blended values. The transforms are left to the main
    // thread, which writes them once all the jobs are done.
    void EvaluatePlain(PlainCharacter& record, float deltaTime)
    {
        record.time = std::fmod(record.time + deltaTime, kLength);
        for (int c = 0; c < 2; ++c)
            SampleClip(*clips[c]->GetMuscleClip()->m_Clip, record.caches[c], record.time, record.samples[c].data());
        for (int k = 0; k < 3 * kBoneCount; ++k)
            record.values[size_t(k)] = record.samples[0][size_t(k)] * (1.0f - kSecondLayerWeight) +
                                       record.samples[1][size_t(k)] * kSecondLayerWeight;
    }
};

CharacterScene* s_Characters = nullptr;

CharacterScene& GetCharacters()
{
    if (s_Characters == nullptr)
        s_Characters = KAVRI_NEW(CharacterScene, kMemDefault)();
    return *s_Characters;
}

void PlainCharacterJob(void* data, unsigned index)
{
    CharacterScene& scene = *static_cast<CharacterScene*>(data);
    scene.EvaluatePlain(scene.plain[index], kFrame);
}

void BM_AnimatorPass_AllWorkers(benchmark::State& state)
{
    CharacterScene& scene = GetCharacters();
    AnimatorManager& manager = *GetAnimatorManagerPtr();
    for (auto _ : state)
    {
        manager.UpdateAnimators(scene.animators.data(), scene.animators.size(), kFrame, 0.0f, true, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAnimatorCount);
}
BENCHMARK(BM_AnimatorPass_AllWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainPass_AllWorkers(benchmark::State& state)
{
    CharacterScene& scene = GetCharacters();
    JobQueue& queue = GetJobQueue();
    for (auto _ : state)
    {
        const JobGroupID id = queue.ScheduleJobsForEach(PlainCharacterJob, &scene, kAnimatorCount, nullptr,
                                                        queue.GetAnyJobGroupID(), kNormalJobPriority);
        // The loop below reads the values the jobs write, so it may not start before the whole
        // group has finished.
        queue.WaitForJobGroup(id);
        for (PlainCharacter& record : scene.plain)
            for (int b = 0; b < kBoneCount; ++b)
            {
                // Three consecutive values belong to a bone, in the curve order of MakeBoneClip:
                // bone 4 reads values 12, 13 and 14.
                const float* v = &record.values[size_t(3 * b)];
                record.bones[size_t(b)]->SetLocalPosition(Vector3f(v[0], v[1], v[2]));
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAnimatorCount);
}
BENCHMARK(BM_PlainPass_AllWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // Declared first and therefore destroyed last, after the scenes and the queues below are gone.
    BenchmarkMainThread mainThread;
    // The process's queue has to exist before any benchmark runs, since the variants for all
    // workers fetch it through GetJobQueue.
    CreateJobQueue();

    // The result is kept rather than returned at once, so that the cleanup below still runs.
    const int result = RunSelectedBenchmarks(argc, argv);

    // The scenes are deleted before the job queues, and each deletion names the memory label its
    // object was allocated with.
    KAVRI_DELETE(s_Scene, kMemDefault);
    KAVRI_DELETE(s_Characters, kMemDefault);
    KAVRI_DELETE(s_QueueWithoutWorkers, kMemThread);
    DestroyJobQueue();
    return result;
}
