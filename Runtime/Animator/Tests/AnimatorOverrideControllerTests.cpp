// The override controller: its stored form in both byte orders, with and without type trees;
// its clip lists and lookups against the pairs; the users told of every change; chains of
// controllers that lead back to it refused when set and playing nothing when read; an Animator
// playing an override controller samples the override clips.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Controller/AnimatorController.h"
#include "Runtime/Animator/Controller/AnimatorOverrideController.h"
#include "Runtime/Animator/Tests/AnimatorRig.h"
#include "Runtime/Animator/Tests/AssetFileTest.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"
#include "Tests/Support/LogCapture.h"

using KavriTestSupport::LogCapture;

namespace
{
// Shared by the whole suite and never reset by the handler, so a test must zero it just before the
// change it measures, or messages sent while the objects were being set up count too.
int s_OverrideChanges = 0;
// Counts one per delivery, whoever sent the message and whatever it carries: a controller with one
// counting user adds 1 for each change it announces.
void CountOverrideChange(Object*, int, MessageData&) { ++s_OverrideChanges; }

// Handed as a callback to the suite's set-up below, which takes both class initialisers in one
// function.
void InitializeControllerClasses()
{
    AnimatorController::InitializeClass();
    AnimatorOverrideController::InitializeClass();
}

// The stored controller reference alone, read into an override controller as data would set it
// (a type-tree read: the members it lacks keep their values).
struct StoredOverrideReference
{
    // The struct gives the real class's type name, so the tree described from it stands for an
    // override controller that has just this one field.
    static const char* GetTypeString() { return "AnimatorOverrideController"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The field name has to be the one the override controller's own transfer asks for; under
        // another name the tree read would leave the target's controller as it was.
        transfer.Transfer(m_Controller, "m_Controller");
    }
    PPtr<RuntimeAnimatorController> m_Controller;
};

// Puts a reference into the target without SetController, and so without its check for chains that
// lead back. The struct describes its own type tree and writes its bytes, then the target's
// ordinary transfer reads them through that tree. The target is not woken here: a caller that
// wants the effects of loading calls AwakeFromLoad afterwards.
void ReadStoredReference(StoredOverrideReference& stored, AnimatorOverrideController& target)
{
    TypeTree tree;
    ProxyTransfer describe(tree, kNoTransferInstructionFlags, &stored, sizeof(stored));
    describe.Transfer(stored, "Base");
    const dynamic_array<uint8_t> bytes = BlobTransferTest::Write<false>(stored);
    ArrayCacheReader reader(bytes);
    SafeBinaryRead read;
    read.Init(tree.Root(), 0, bytes.size(), kNoTransferInstructionFlags, kMemTempAlloc)
        .BeginReading(&reader, 0, bytes.size());
    target.VirtualRedirectTransfer(read);
    read.GetCachedReader().EndReading();
}

// Builds a reference of the type the caller names, with no check that the object is of that type.
// A null object gives instance ID 0, the same as an empty PPtr, so callers can pass null to mean
// no reference.
template<class T> PPtr<T> Ref(const Object* object) { return PPtr<T>(object != nullptr ? object->GetInstanceID() : 0); }

class AnimatorOverrideControllerFile : public AnimatorAssetFileTest
{
protected:
    static void SetUpTestSuite()
    {
        SetUpClassesAndMessages(kDidModifyAnimatorController, &CountOverrideChange, &InitializeControllerClasses);
    }

    // The name matters: the override controller finds the clip to pair by name, so two clips given
    // the same name here compete for one pair.
    AnimationClip* Clip(const char* name)
    {
        AnimationClip* clip = Make<AnimationClip>();
        clip->SetName(name);
        return clip;
    }
    // A controller of the test graph playing the clips, in order.
    AnimatorController& Controller(const std::vector<AnimationClip*>& clips)
    {
        // Every controller made here shares one graph and one name; only the clip list differs.
        // The same clip may be passed more than once and then fills several places, which the
        // lookup test relies on.
        AnimatorController& controller = *Make<AnimatorController>();
        controller.SetName("Locomotion");
        controller.SetControllerConstant(MakeTestController(controller.GetControllerMemory()), 2048);
        for (AnimationClip* clip : clips)
            controller.GetClips().push_back(Ref<AnimationClip>(clip));
        // Woken last, once the graph and the clips are in place, as a controller loaded from disk
        // would have them.
        controller.AwakeFromLoad(kDidLoadFromDisk);
        return controller;
    }
    // For chains that must be accepted: a refused controller fails the test here. Tests that
    // expect a refusal make the object themselves. EXPECT rather than ASSERT, since a gtest ASSERT
    // cannot be used in a function that returns a value.
    AnimatorOverrideController& Override(const char* name, const Object* controller)
    {
        AnimatorOverrideController& made = *Make<AnimatorOverrideController>();
        made.SetName(name);
        EXPECT_TRUE(made.SetController(Ref<RuntimeAnimatorController>(controller)));
        return made;
    }
    // Compares stored IDs without resolving the references, so a clip that has been destroyed
    // still shows as the ID it had instead of turning into 0.
    static std::vector<int> IDs(const dynamic_array<PPtr<AnimationClip>>& clips)
    {
        std::vector<int> ids;
        for (const PPtr<AnimationClip>& clip : clips)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }
    static int ID(const Object* object) { return object != nullptr ? object->GetInstanceID() : 0; }
};
} // namespace

TEST_F(AnimatorOverrideControllerFile, ReadsBackInBothByteOrdersWithAndWithoutTypeTrees)
{
    for (const AssetFileForm& form : kAssetFileForms)
    {
        SCOPED_TRACE(testing::Message() << "big-endian " << form.byteOrder << " type trees " << form.typeTrees);
        AnimationClip* walk = Clip("Walk");
        AnimationClip* run = Clip("Run");
        AnimationClip* sprint = Clip("Sprint");
        AnimatorController& controller = Controller({walk, run});
        AnimatorOverrideController& source = Override("Fast", &controller);
        // Two kinds of pair go into the file: Walk replaced by Sprint, and Run paired with
        // nothing. Both have to come back, in this order.
        source.SetClip(Ref<AnimationClip>(walk), Ref<AnimationClip>(sprint));
        source.SetClip(Ref<AnimationClip>(run), PPtr<AnimationClip>());
        // The override controller comes first because the first object is the one handed back; the
        // rest are written along with it so that its references resolve after loading.
        AnimatorOverrideController* read =
            WriteAndLoad<AnimatorOverrideController>({&source, &controller, walk, run, sprint}, form);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->GetName(), "Fast");
        const RuntimeAnimatorController* readController = read->GetController();
        ASSERT_NE(readController, nullptr);
        m_Loaded.push_back(readController->GetInstanceID());
        ASSERT_EQ(read->GetOverrides().size(), 2u);
        const AnimationClip* readSprint = read->GetOverrides()[0].m_OverrideClip;
        ASSERT_NE(readSprint, nullptr);
        EXPECT_STREQ(readSprint->GetName(), "Sprint");
        // The empty override returns as a pair with ID 0, not as a missing pair, which is why the
        // size above is 2.
        EXPECT_EQ(read->GetOverrides()[1].m_OverrideClip.GetInstanceID(), 0);
        // The controller's graph and names, the override's clips and bindings.
        EXPECT_EQ(read->GetControllerConstant(), readController->GetControllerConstant());
        EXPECT_EQ(read->StringFromID(11), readController->StringFromID(11));
        const dynamic_array<PPtr<AnimationClip>> originals = readController->GetAnimationClips();
        // Place 0 has a pair and shows Sprint; place 1 has a pair with a null override, so the
        // controller's own clip shows through.
        EXPECT_EQ(IDs(read->GetAnimationClips()), (std::vector<int>{ID(readSprint), originals[1].GetInstanceID()}));
        ASSERT_NE(read->GetAnimationSetBindings(), nullptr);
        EXPECT_EQ(read->GetAnimationSetBindings()->m_ClipCount, 2u);
        for (const PPtr<AnimationClip>& clip : originals)
            m_Loaded.push_back(clip.GetInstanceID());
        m_Loaded.push_back(ID(readSprint));
        Reload();
    }
}

TEST_F(AnimatorOverrideControllerFile, ClipListsAndLookupsFollowThePairs)
{
    AnimationClip* walk = Clip("Walk");
    AnimationClip* run = Clip("Run");
    AnimationClip* walk2 = Clip("Walk"); // a second clip of an earlier clip's name
    AnimationClip* sprint = Clip("Sprint");
    AnimationClip* gone = Clip("Gone");
    AnimatorController& controller = Controller({walk, run, walk, walk2});
    AnimatorOverrideController& fast = Override("Fast", &controller);
    const int w = ID(walk), r = ID(run), w2 = ID(walk2), s = ID(sprint);

    // No pairs: the controller's list.
    EXPECT_EQ(IDs(fast.GetAnimationClips()), (std::vector<int>{w, r, w, w2}));
    // Set through the second "Walk": the first clip of that name gets the pair, at both places.
    fast.SetClip(Ref<AnimationClip>(walk2), Ref<AnimationClip>(sprint));
    // The pair is stored for walk, and the list is then replaced by clip, not by name: w at places
    // 0 and 2 becomes s, while w2 at place 3 stays although it is also called "Walk".
    EXPECT_EQ(IDs(fast.GetAnimationClips()), (std::vector<int>{s, r, s, w2}));
    // A null override keeps its pair: the effective list shows the original, the override list null.
    fast.SetClipByName("Run", PPtr<AnimationClip>());
    EXPECT_EQ(IDs(fast.GetAnimationClips()), (std::vector<int>{s, r, s, w2}));
    EXPECT_EQ(IDs(fast.CopyAnimationClips()), (std::vector<int>{s, 0, s, w2}));
    // One pair for Walk and one for Run: setting a null override adds a pair, it does not remove
    // one.
    EXPECT_EQ(fast.GetOverrides().size(), 2u);
    // With effective true a lookup gives the clip that plays, with false the stored override, so
    // "Run" answers r and then 0. Names are those of the original clips and are case-sensitive:
    // "walk" finds nothing, nor does "Sprint", which is only an override here.
    const struct
    {
        const char* name;
        bool effective;
        int clip;
    } lookups[] = {{"Run", true, r},  {"Run", false, 0},   {"Walk", true, s}, {"Walk", false, s},
                   {"walk", true, 0}, {"Sprint", true, 0}, {nullptr, true, 0}};
    for (const auto& c : lookups)
        EXPECT_EQ(fast.GetClipByName(c.name, c.effective).GetInstanceID(), c.clip)
            << (c.name != nullptr ? c.name : "null") << " " << c.effective;
    EXPECT_EQ(fast.GetClip(Ref<AnimationClip>(walk2), true).GetInstanceID(), s); // found by its name
    EXPECT_EQ(fast.GetClip(PPtr<AnimationClip>(), true).GetInstanceID(), 0);
    // An override that no longer resolves leaves the original playing and stays as stored.
    fast.SetClipByName("Run", Ref<AnimationClip>(gone));
    // Taken while the clip still exists, because the object cannot be asked for its ID once
    // destroyed.
    const int goneID = ID(gone);
    DestroySingleObject(gone);
    EXPECT_EQ(IDs(fast.GetAnimationClips())[1], r);
    EXPECT_EQ(IDs(fast.CopyAnimationClips())[1], goneID);
    EXPECT_EQ(fast.GetClipByName("Run", false).GetInstanceID(), goneID);
    // Two calls refill the same list.
    EXPECT_EQ(&fast.GetAnimationClips(), &fast.GetAnimationClips());
    // Overrides apply in layers: an override controller of this one starts from its effective list.
    AnimatorOverrideController& faster = Override("Faster", &fast);
    // Sprint is no original of the base controller but stands in the effective list of fast, {s,
    // r, s, w2}. For faster that list is the original one, so s at places 0 and 2 becomes r.
    faster.SetClipByName("Sprint", Ref<AnimationClip>(run));
    EXPECT_EQ(IDs(faster.GetAnimationClips()), (std::vector<int>{r, r, r, w2}));
    EXPECT_EQ(faster.GetControllerConstant(), controller.GetControllerConstant());
}

TEST_F(AnimatorOverrideControllerFile, UsersHearOfEveryChangeButSettingTheSameController)
{
    AnimationClip* walk = Clip("Walk");
    AnimationClip* sprint = Clip("Sprint");
    AnimatorController& controller = Controller({walk});
    AnimatorController& other = Controller({walk});
    AnimatorOverrideController& fast = Override("Fast", &controller);
    PersistentTestAsset& user = *MakeAsset(0);
    UserListNode node(&user);
    fast.GetUsers().AddUser(node);
    // The rows run in order on the same objects and build on each other. The switch to the other
    // controller makes the next two rows meaningful, and the last row needs Sprint to be the
    // override set by the first. Setting an equal override again is still announced; only a name
    // without a clip and the controller already set are silent.
    const struct
    {
        const char* what;
        std::function<void()> change;
        int told;
    } cases[] = {
        {"an override", [&] { fast.SetClipByName("Walk", Ref<AnimationClip>(sprint)); }, 1},
        {"the same override again", [&] { fast.SetClipByName("Walk", Ref<AnimationClip>(sprint)); }, 1},
        {"a name no clip carries", [&] { fast.SetClipByName("Jog", Ref<AnimationClip>(sprint)); }, 0},
        {"the controller already set", [&] { fast.SetController(Ref<RuntimeAnimatorController>(&controller)); }, 0},
        {"another controller", [&] { fast.SetController(Ref<RuntimeAnimatorController>(&other)); }, 1},
        {"a change of the controller", [&] { other.GetUsers().SendMessage(kDidModifyAnimatorController); }, 1},
        {"a change of the old controller", [&] { controller.GetUsers().SendMessage(kDidModifyAnimatorController); }, 0},
        {"a change of a clip", [&] { sprint->SetEvents({}); }, 1},
    };
    for (const auto& c : cases)
    {
        // Requires bindings before each change, which also shows that the change in the row before
        // did not leave the controller without them.
        ASSERT_NE(fast.GetAnimationSetBindings(), nullptr) << c.what;
        const AnimationSetBindings* before = fast.GetAnimationSetBindings();
        // Zeroed after the bindings are fetched, so that only messages sent by the change itself
        // are counted.
        s_OverrideChanges = 0;
        c.change();
        EXPECT_EQ(s_OverrideChanges, c.told) << c.what;
        if (c.told == 0)
            EXPECT_EQ(fast.GetAnimationSetBindings(), before) << c.what; // kept
    }
    // Cleanup empties the user list, so the node is out of it while the user itself still exists.
    fast.MainThreadCleanup();
    EXPECT_FALSE(node.IsInList());
}

TEST_F(AnimatorOverrideControllerFile, ChainsThatLeadBackAreRefusedWhenSetAndPlayNothingWhenRead)
{
    AnimationClip* walk = Clip("Walk");
    AnimatorController& controller = Controller({walk});
    AnimatorOverrideController& a = Override("A", &controller);
    // The chain is now B, A, controller. Setting B on A would close it into a loop, and setting A
    // on itself is the shortest loop; each is refused with its own message.
    AnimatorOverrideController& b = Override("B", &a);
    {
        LogCapture log;
        EXPECT_FALSE(a.SetController(Ref<RuntimeAnimatorController>(&b)));
        EXPECT_FALSE(a.SetController(Ref<RuntimeAnimatorController>(&a)));
        EXPECT_EQ(log.Count("The animator override controller 'A' cannot override 'B': its chain of controllers "
                            "leads back to the override controller"),
                  1);
        EXPECT_EQ(log.Count("cannot override 'A'"), 1);
    }
    // A refusal leaves the earlier controller in place, so B still reaches the graph through A.
    EXPECT_EQ(a.GetController().GetInstanceID(), ID(&controller));
    EXPECT_NE(b.GetControllerConstant(), nullptr);

    // Data can hold a cycle: A -> B -> A plays nothing and says so once; A does not join B's
    // users, so a change goes round no loop: B's user hears of A's waking once.
    StoredOverrideReference stored;
    stored.m_Controller = Ref<RuntimeAnimatorController>(&b);
    // Goes round the check that SetController has just been seen to make, leaving A pointing at B
    // while B still points at A.
    ReadStoredReference(stored, a);
    PersistentTestAsset& user = *MakeAsset(0);
    UserListNode node(&user);
    b.GetUsers().AddUser(node);
    s_OverrideChanges = 0;
    {
        LogCapture log;
        a.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(log.Count("The animator override controller 'A' overrides a chain of controllers that leads back "
                            "to it; it plays nothing"),
                  1);
    }
    // B joined A's users when it was set over A, so waking A reaches B, and B passes it to its own
    // user: 1 in total.
    EXPECT_EQ(s_OverrideChanges, 1);
    // Both members of the loop are asked, since following the chain from either never arrives at a
    // controller with a graph. The answers are empty lists, strings and null pointers, not errors.
    for (const AnimatorOverrideController* cyclic : {&a, &b})
    {
        EXPECT_EQ(cyclic->GetControllerConstant(), nullptr);
        EXPECT_TRUE(cyclic->GetAnimationClips().empty());
        EXPECT_TRUE(cyclic->CopyAnimationClips().empty());
        EXPECT_EQ(cyclic->GetAnimationSetBindings(), nullptr);
        EXPECT_EQ(cyclic->StringFromID(11), "");
        EXPECT_TRUE(cyclic->GetStateMachineBehaviours().empty());
        EXPECT_FALSE(cyclic->GetMultiThreadedStateMachine());
    }

    // Chains are followed kMaxOverrideDepth links deep: one more is refused when set, and one
    // read from data plays nothing.
    std::vector<AnimatorOverrideController*> chain = {&Override("0", &controller)};
    // Override i has i override controllers below it, then the plain controller. With a limit of 2
    // the chain would be 2, 1, 0, controller, and the last one made still finds the graph; an
    // override on top of it would need a third link.
    for (int i = 1; i <= AnimatorOverrideController::kMaxOverrideDepth; ++i)
        chain.push_back(&Override(std::to_string(i).c_str(), chain.back()));
    EXPECT_EQ(chain.back()->GetControllerConstant(), controller.GetControllerConstant());
    // Made directly, because the helper would report the expected refusal as a failure.
    AnimatorOverrideController& deeper = *Make<AnimatorOverrideController>();
    deeper.SetName("Deeper");
    {
        LogCapture log;
        EXPECT_FALSE(deeper.SetController(Ref<RuntimeAnimatorController>(chain.back())));
        EXPECT_TRUE(log.Contains("'Deeper' cannot override"));
    }
    stored.m_Controller = Ref<RuntimeAnimatorController>(chain.back());
    // Unlike A above, this one is not woken after the read: its answers are asked for straight
    // away.
    ReadStoredReference(stored, deeper);
    EXPECT_EQ(deeper.GetControllerConstant(), nullptr);
    EXPECT_TRUE(deeper.GetAnimationClips().empty());
}

namespace
{
class AnimatorPlayingAnOverride : public AnimatorRigTest
{
protected:
    void SetUp() override
    {
        AnimatorRigTest::SetUp();
        AnimatorOverrideController::InitializeClass();
        override = static_cast<AnimatorOverrideController*>(Object::Produce(ClassID(AnimatorOverrideController)));
        // Starts without pairs, so until a test sets one it gives the rig controller's own clips.
        override->SetController(Ref<RuntimeAnimatorController>(controller));
    }
    void TearDown() override
    {
        // The override goes before the rig, while the controller it refers to still exists.
        // Cleanup first takes its users off the list, since the Animator may still be playing it.
        override->MainThreadCleanup();
        DestroySingleObject(override);
        AnimatorRigTest::TearDown();
    }
    AnimatorOverrideController* override = nullptr;
};
} // namespace

// Idle's clip overridden by Walk's: the Animator samples Walk in the Idle state, and a new
// override while it plays takes effect at the next pass.
TEST_F(AnimatorPlayingAnOverride, SamplesTheOverrideClipsAndRebindsWhenTheyChange)
{
    const dynamic_array<PPtr<AnimationClip>>& clips = controller->GetAnimationClips();
    AnimationClip* idle = clips[0];
    AnimationClip* walk = clips[1];
    // The clips are named first because SetClipByName searches the controller's clips by name;
    // without distinct names it could not tell Idle's clip from Walk's.
    idle->SetName("Idle");
    walk->SetName("Walk");
    override->SetClipByName("Idle", Ref<AnimationClip>(walk));
    animator->SetRuntimeAnimatorController(Ref<RuntimeAnimatorController>(override));
    Frame({animator}, 0.25f);
    ASSERT_TRUE(animator->IsInitialized());
    // Idle is still the playing state; the arm stands at Walk's value only because the clip in
    // Idle's place was replaced.
    EXPECT_FLOAT_EQ(arm->GetLocalPosition().x, WalkCurves::kArmX);
    // A null override brings Idle's original clip back into the effective list.
    override->SetClipByName("Idle", PPtr<AnimationClip>());
    EXPECT_FALSE(animator->IsInitialized()); // told, unbound until the next pass
    Frame({animator}, 0.25f);
    // The expected value is Idle's curve at 0.25, this frame's step alone, not at the 0.5 that the
    // two frames add up to: binding again starts the state over.
    EXPECT_NEAR(arm->GetLocalPosition().x, IdleCurves::ArmX(0.25f), 1e-5f);
}
