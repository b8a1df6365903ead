// The controller asset read back by the persistent manager: its constant, names, clips and
// behaviour description in both byte orders, with and without type trees; the links that carry
// a clip's change to the controller's users; a damaged constant dropped with one error; the
// clean-up that leaves the asset empty.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Controller/AnimatorClasses.h"
#include "Runtime/Animator/Controller/AnimatorController.h"
#include "Runtime/Animator/Tests/AssetFileTest.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Receives kDidModifyAnimatorController on behalf of a test asset (its user list is a node).
int s_ControllerChanges = 0;
// The count lives in a file-level variable because the handler is a plain function. It ignores its
// arguments, so every delivery counts, whichever asset receives it; a test has to zero the counter
// before the step it measures.
void CountControllerChange(Object*, int, MessageData&) { ++s_ControllerChanges; }

class AnimatorControllerFile : public AnimatorAssetFileTest
{
protected:
    static void SetUpTestSuite()
    {
        SetUpClassesAndMessages(kDidModifyAnimatorController, &CountControllerChange,
                                &AnimatorController::InitializeClass);
    }

    // A controller with the test graph, two names, a clip and a behaviour range.
    AnimatorController& Source(AnimationClip*& clip)
    {
        // The controller holds the clip only as an instance ID, so the clip comes back through the
        // parameter and the caller must write it out together with the controller.
        AnimatorController& controller = *Make<AnimatorController>();
        controller.SetName("Locomotion");
        // The constant is built in the controller's own memory, because the controller keeps the
        // pointer it is given here.
        controller.SetControllerConstant(MakeTestController(controller.GetControllerMemory()), 2048);
        controller.GetNames() = {{0xBA5E, "Base Layer"}, {11, "Base Layer.Idle"}};
        clip = Make<AnimationClip>();
        clip->SetName("Walk");
        controller.GetClips().push_back(PPtr<AnimationClip>(clip->GetInstanceID()));
        StateMachineBehaviourVectorDescription& description = controller.GetBehaviourDescription();
        // The key's 11 is also the ID of "Base Layer.Idle" in the names above, and the range's
        // count of 2 covers both entries of the index list.
        description.m_StateMachineBehaviourRanges[StateKey{11, 0}] = StateRange{0, 2};
        description.m_StateMachineBehaviourIndices = {1, 0};
        // False is the opposite of what clean-up leaves behind, so the tests can tell a value read
        // from the file from a reset one.
        controller.SetMultiThreadedStateMachine(false);
        return controller;
    }
};

// Behaviours as a version-4 asset stored them (one record each), and, from version 5, the list
// that replaced them.
struct StoredBehaviourInfo
{
    static const char* GetTypeString() { return "StateMachineBehaviourInfo"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Behaviour, "m_Behaviour");
    }
    PPtr<MonoBehaviour> m_Behaviour;
};

struct StoredBehaviours
{
    // Answers with the controller's type name, so that the tree described from this struct stands
    // for a stored controller.
    static const char* GetTypeString() { return "AnimatorController"; }
    static constexpr bool MightContainPPtr() { return true; }
    // The same function describes the type tree and writes the bytes, so the two agree on fields
    // and order. The version goes in through SetVersion and is not a field of its own. At version
    // 4 the new list is missing from both; from 5 on, the list and the old records are both
    // stored, which lets a test see which one the controller takes.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(m_Version);
        if (m_Version >= 5)
            transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
        transfer.Transfer(m_Behaviours, "m_Behaviours");
    }
    int m_Version = 4;
    std::vector<PPtr<MonoBehaviour>> m_StateMachineBehaviours;
    std::vector<StoredBehaviourInfo> m_Behaviours;
};

// The behaviours a controller reads from stored data, by instance ID.
std::vector<int> ReadBehaviours(StoredBehaviours& stored, AnimatorController& controller)
{
    // The stored struct is described as a type tree, written to bytes and read into the controller
    // by matching that tree. This bypasses the persistent manager, and the controller is not woken
    // here.
    TypeTree tree;
    ProxyTransfer describe(tree, kNoTransferInstructionFlags, &stored, sizeof(stored));
    describe.Transfer(stored, "Base");
    const dynamic_array<uint8_t> bytes = BlobTransferTest::Write<false>(stored);
    ArrayCacheReader reader(bytes);
    SafeBinaryRead read;
    read.Init(tree.Root(), 0, bytes.size(), kNoTransferInstructionFlags, kMemTempAlloc)
        .BeginReading(&reader, 0, bytes.size());
    controller.VirtualRedirectTransfer(read);
    read.GetCachedReader().EndReading();
    std::vector<int> ids;
    // Only the IDs are compared, so no behaviour objects have to exist behind the pointers.
    for (const PPtr<MonoBehaviour>& behaviour : controller.GetStateMachineBehaviours())
        ids.push_back(behaviour.GetInstanceID());
    return ids;
}

TEST_F(AnimatorControllerFile, ReadsBackInBothByteOrdersWithAndWithoutTypeTrees)
{
    for (const AssetFileForm& form : kAssetFileForms)
    {
        SCOPED_TRACE(testing::Message() << "big-endian " << form.byteOrder << " type trees " << form.typeTrees);
        AnimationClip* clip = nullptr;
        AnimatorController& source = Source(clip);
        AnimatorController* read = WriteAndLoad<AnimatorController>({&source, clip}, form);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetName(), "Locomotion");
        ASSERT_NE(read->GetControllerConstant(), nullptr);
        ExpectTestController(*read->GetControllerConstant());
        EXPECT_EQ(read->StringFromID(0xBA5E), "Base Layer");
        EXPECT_EQ(read->StringFromID(11), "Base Layer.Idle");
        EXPECT_EQ(read->StringFromID(12), "");
        ASSERT_EQ(read->GetAnimationClips().size(), 1u);
        const AnimationClip* readClip = read->GetAnimationClips()[0];
        ASSERT_NE(readClip, nullptr);
        // The clip was reached through the controller, not returned by WriteAndLoad, so its ID is
        // added to the fixture's list by hand.
        m_Loaded.push_back(readClip->GetInstanceID());
        EXPECT_STREQ(readClip->GetName(), "Walk");
        const StateMachineBehaviourVectorDescription& description = read->GetStateMachineBehaviourVectorDescription();
        ASSERT_EQ(description.m_StateMachineBehaviourRanges.size(), 1u);
        EXPECT_EQ(description.m_StateMachineBehaviourRanges.begin()->first.m_StateID, 11u);
        EXPECT_EQ(description.m_StateMachineBehaviourRanges.begin()->second.m_Count, 2u);
        EXPECT_EQ(description.m_StateMachineBehaviourIndices.size(), 2u);
        EXPECT_FALSE(read->GetMultiThreadedStateMachine());
        // Without a clip there is nothing to build from, and the answer is null.
        EXPECT_EQ(read->CreateClipControllerConstant(nullptr, source.GetControllerMemory()), nullptr);
        // Waking merged the clips' bindings for the constant's two layers.
        ASSERT_NE(read->GetAnimationSetBindings(), nullptr);
        EXPECT_EQ(read->GetAnimationSetBindings()->m_ClipCount, 1u);
        EXPECT_EQ(read->GetAnimationSetBindings()->m_AnimationSet->m_LayerCount, 2u);

        // The clip's change reaches the controller's users once, through the links made on waking.
        PersistentTestAsset& user = *MakeAsset(0);
        // The node puts the test asset on the controller's user list, which is how the change
        // message gets to CountControllerChange.
        UserListNode node(&user);
        read->GetUsers().AddUser(node);
        // The counter carries over from the previous form's pass; without the reset the exact
        // counts below would fail from the second pass on.
        s_ControllerChanges = 0;
        // The controller hands out its clips as const. Setting an empty event list is already
        // enough to count as a change.
        const_cast<AnimationClip*>(readClip)->SetEvents({});
        EXPECT_EQ(s_ControllerChanges, 1);
        EXPECT_NE(read->GetAnimationSetBindings(), nullptr); // merged again

        // Clean-up tells the users once more, then leaves the asset empty.
        read->MainThreadCleanup();
        EXPECT_EQ(s_ControllerChanges, 2);
        // Clean-up also unlinks the users, so the node is off the list although the test never
        // removed it.
        EXPECT_FALSE(node.IsInList());
        EXPECT_EQ(read->GetControllerConstant(), nullptr);
        EXPECT_EQ(read->GetAnimationSetBindings(), nullptr);
        EXPECT_TRUE(read->GetAnimationClips().empty());
        EXPECT_TRUE(read->GetMultiThreadedStateMachine());
        EXPECT_EQ(read->StringFromID(0xBA5E), "");
        Reload();
    }
}

TEST_F(AnimatorControllerFile, Version4BehaviourRecordsBecomeTheBehaviourListAndLaterOnesAreIgnored)
{
    StoredBehaviours version4;
    for (int id : {12, 14, 16})
        version4.m_Behaviours.push_back(StoredBehaviourInfo{PPtr<MonoBehaviour>(id)});
    // Each record gives one entry and the stored order is kept.
    EXPECT_EQ(ReadBehaviours(version4, *Make<AnimatorController>()), (std::vector<int>{12, 14, 16}));

    // The copy keeps the records 12, 14 and 16 beside the new list. Reading back only 20 shows
    // that the two are neither merged nor swapped.
    StoredBehaviours version5 = version4;
    version5.m_Version = 5;
    version5.m_StateMachineBehaviours = {PPtr<MonoBehaviour>(20)};
    EXPECT_EQ(ReadBehaviours(version5, *Make<AnimatorController>()), (std::vector<int>{20}));
}

TEST_F(AnimatorControllerFile, AnAssetWithoutAConstantReadsAnEmptyOne)
{
    AnimatorController& source = *Make<AnimatorController>();
    const AnimatorController* read = WriteAndLoad<AnimatorController>({&source}, kAssetFileForms[0]);
    ASSERT_NE(read, nullptr);
    // A constant that was never set reads back as an object with zero layers, not as null; null is
    // what a damaged constant leaves.
    ASSERT_NE(read->GetControllerConstant(), nullptr);
    EXPECT_EQ(read->GetControllerConstant()->m_LayerArray.count, 0u);
}

TEST_F(AnimatorControllerFile, ADamagedConstantIsDroppedWithOneErrorNamingTheAsset)
{
    for (const AssetFileForm& form : kAssetFileForms)
    {
        SCOPED_TRACE(testing::Message() << "big-endian " << form.byteOrder << " type trees " << form.typeTrees);
        AnimatorController& source = *Make<AnimatorController>();
        source.SetName("Broken");
        ControllerConstant* constant = MakeTestController(source.GetControllerMemory());
        // Layer 1 is pointed at state machine 5 and the rest of the graph stays as built, so this
        // one index is what gets the constant rejected.
        const_cast<LayerConstant*>(constant->m_LayerArray[1].Get())->m_StateMachineIndex = 5;
        source.SetControllerConstant(constant, 0);
        // Capturing starts before the load, since the error is logged while the asset is loaded. A
        // fresh capture in each pass lets the count start from zero.
        KavriTestSupport::LogCapture log;
        AnimatorController* read = WriteAndLoad<AnimatorController>({&source}, form);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetControllerConstant(), nullptr);
        EXPECT_EQ(log.Count("'Broken' holds a damaged state machine graph"), 1);
        // Waking the asset a second time must not report the damage again. The shorter search text
        // also catches any other message that names the asset.
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(log.Count("'Broken'"), 1);
        // With the constant gone there are no layers to merge bindings for, even after the second
        // waking.
        EXPECT_EQ(read->GetAnimationSetBindings(), nullptr);
        Reload();
    }
}
} // namespace
