/*
 * Checks which messages transforms send when their pose, parent or sibling order changes, and that
 * cached world matrices follow. Tests build a small hierarchy, clear the recorder's shared log,
 * make one change and compare the logged entries of name, message and mask in order. Changes made
 * without notification gather in a pending mask until a batch call announces them. Further tests
 * cover a transform without a game object and the repair of bad values, child lists and father
 * links by CheckConsistency.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/ObjectModel/Tests/TransformTestSupport.h"

using TransformTests::Hierarchy;
using TransformTests::MessageRecorder;
using TransformTests::Near;
using TransformTests::Received;

namespace
{
// Of these four, the first is logged with a mask of what changed. The expected entries for the
// other three have -1 in place of a mask.
const char* const kChanged = "OnTransformChanged";
const char* const kParentChanged = "OnTransformParentChanged";
const char* const kBeforeParentChanged = "OnBeforeTransformParentChanged";
const char* const kChildrenChanged = "OnTransformChildrenChanged";

// root - child - grandchild, every game object handling "OnTransformChanged".
class TransformNotification : public ::testing::Test
{
protected:
    TransformNotification()
        : root(h.Make("root")), child(h.Make("child", &root)), grandchild(h.Make("grandchild", &child))
    {
        for (Transform* t : {&root, &child, &grandchild})
            MessageRecorder::Want(*t);
        // Comes last, so that nothing logged while the hierarchy was being set up reaches a test's
        // expectations.
        MessageRecorder::Clear();
    }

    // Declared before the hierarchy, so the recorder exists when the first transform is made and
    // is destroyed after the last. The hierarchy in turn must come before the references, which
    // are initialized from it.
    MessageRecorder recorder;
    Hierarchy h;
    Transform& root;
    Transform& child;
    Transform& grandchild;
};
} // namespace

TEST_F(TransformNotification, PoseChangesSendTheirMaskToTheSubtreeParentsFirst)
{
    struct Case
    {
        const char* name;
        void (*change)(Transform& t);
        int own;
        int descendants;
    };
    // Position is bit 0x1, rotation 0x2 and scale 0x8. Turning the child also moves what hangs
    // below it, so the grandchild gets 0x2 + 0x1 = 0x3. The scale setter sends all three bits,
    // 0xB. The cases run on one hierarchy, each starting from the pose the one before left.
    const Case cases[] = {
        {"position", [](Transform& t) { t.SetLocalPosition(Vector3f(1, 2, 3)); }, 0x1, 0x1},
        {"rotation", [](Transform& t) { t.SetLocalRotation(Quaternionf(0, 1, 0, 0)); }, 0x2, 0x3},
        {"scale", [](Transform& t) { t.SetLocalScale(Vector3f(2, 2, 2)); }, 0xB, 0xB},
        {"position and rotation",
         [](Transform& t) { t.SetLocalPositionAndRotation(Vector3f(4, 0, 0), Quaternionf::identity()); }, 0x3, 0x3},
        {"world position", [](Transform& t) { t.SetPosition(Vector3f(9, 9, 9)); }, 0x1, 0x1},
        {"rotate", [](Transform& t) { t.RotateAroundLocal(Vector3f(0, 0, 1), 0.5f); }, 0x2, 0x3},
    };
    for (const Case& c : cases)
    {
        MessageRecorder::Clear();
        // Cleared so that the checks below show the change raising both flags, also on the
        // grandchild, whose own values stay the same.
        child.SetChangedFlag(false);
        grandchild.SetChangedFlag(false);
        c.change(child);
        const std::vector<Received> expected = {{"child", kChanged, c.own}, {"grandchild", kChanged, c.descendants}};
        EXPECT_EQ(expected, MessageRecorder::Log()) << c.name;
        EXPECT_TRUE(child.GetChangedFlag());
        EXPECT_TRUE(grandchild.GetChangedFlag());

        // The same value again changes nothing.
        MessageRecorder::Clear();
        c.change(child);
        // "rotate" turns by another 0.5 each time, so its second call is a real change. For the
        // combined setter the test makes no claim about a repeated call.
        if (std::string(c.name) != "rotate" && std::string(c.name) != "position and rotation")
        {
            EXPECT_TRUE(MessageRecorder::Log().empty()) << c.name;
        }
    }
}

TEST_F(TransformNotification, MatricesFollowEveryAnnouncedChange)
{
    // Each matrix is read before the next change, so one kept from the earlier read would show up
    // as a wrong position.
    EXPECT_TRUE(Near(Vector3f::zero, grandchild.GetLocalToWorldMatrix().GetPosition()));
    root.SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_TRUE(Near(Vector3f(1, 0, 0), grandchild.GetLocalToWorldMatrix().GetPosition()));
    child.SetLocalScale(Vector3f(2, 2, 2));
    grandchild.SetLocalPosition(Vector3f(1, 1, 1));
    // The child's scale applies to the grandchild's position: 1 + 2 * 1 = 3 in x and 2 * 1 = 2 in
    // y and z.
    EXPECT_TRUE(Near(Vector3f(3, 2, 2), grandchild.GetLocalToWorldMatrix().GetPosition()));
    Matrix4x4f m;
    // The grandchild's own scale is still one. The uniform scale comes from the child above it.
    EXPECT_EQ(kScaleUniform, grandchild.CalculateTransformMatrix(m));
}

TEST_F(TransformNotification, ReparentingTellsTheWholeSubtreeAndBothFathers)
{
    Transform& other = h.Make("other");
    // Gives the new father a child already, so the check of the order below can tell appending
    // from inserting in front.
    Transform& otherChild = h.Make("otherChild", &other);
    MessageRecorder::Want(other);
    MessageRecorder::Clear();

    // grandchild does not want the change message but still hears about its new parent.
    Transform& quiet = grandchild;
    quiet.GetGameObject().InvalidateSupportedMessages();
    quiet.SupportedMessagesDidChange(0);

    ASSERT_TRUE(child.SetParent(&other, Transform::kDefaultParentingOptions));
    // The whole subtree is told before the move, then come the change and the new parent, and last
    // the old and the new father. The mask 0x2B is the parenting bit 0x20 plus 0xB for position,
    // rotation and scale. The grandchild has no change entry, as it gave up that message.
    const std::vector<Received> expected = {
        {"child", kBeforeParentChanged, -1}, {"grandchild", kBeforeParentChanged, -1}, {"child", kChanged, 0x2B},
        {"child", kParentChanged, -1},       {"grandchild", kParentChanged, -1},       {"root", kChildrenChanged, -1},
        {"other", kChildrenChanged, -1},
    };
    EXPECT_EQ(expected, MessageRecorder::Log());
    EXPECT_EQ("otherChildchild", std::string(other.GetChild(0).GetName()) + other.GetChild(1).GetName());
    (void)otherChild;

    // Keeping the world pose sends the parenting bit alone (plus position below).
    MessageRecorder::Want(grandchild);
    MessageRecorder::Clear();
    ASSERT_TRUE(child.SetParent(&root, Transform::kKeepWorldPose));
    EXPECT_EQ((std::vector<Received>{{"child", kChanged, 0x20}, {"grandchild", kChanged, 0x21}}),
              MessageRecorder::Of(kTransformChanged));

    // Without notifications nothing is sent, but the caches still go.
    other.SetLocalPosition(Vector3f(7, 0, 0));
    // Moving the other root does not affect the grandchild yet. This read also has its matrix
    // calculated at the old place, without which the check after the silent move would not show
    // that caches are dropped.
    EXPECT_TRUE(Near(Vector3f::zero, grandchild.GetLocalToWorldMatrix().GetPosition()));
    MessageRecorder::Clear();
    ASSERT_TRUE(child.SetParent(&other, Transform::kNoNotifications));
    EXPECT_TRUE(MessageRecorder::Log().empty());
    // The child's local position is zero, so under its new father at x = 7 the grandchild ends up
    // there too.
    EXPECT_TRUE(Near(Vector3f(7, 0, 0), grandchild.GetLocalToWorldMatrix().GetPosition()));
}

TEST_F(TransformNotification, SiblingOrderChangesReachTheParentingPathOfHandlers)
{
    Transform& second = h.Make("second", &root);
    (void)second;
    MessageRecorder::Clear();
    child.SetAsLastSibling();
    // The order bit is 0x80, and the grandchild gets 0x80 + 0x1 = 0x81. Unlike a change of father,
    // this has no message beforehand and none to the father, and each transform hears both of its
    // messages before the next one's turn.
    EXPECT_EQ((std::vector<Received>{{"child", kChanged, 0x80},
                                     {"child", kParentChanged, -1},
                                     {"grandchild", kChanged, 0x81},
                                     {"grandchild", kParentChanged, -1}}),
              MessageRecorder::Log());

    // Moving after the own predecessor changes nothing but is still announced.
    MessageRecorder::Clear();
    child.MoveAfter(&second);
    // Uses at, which throws if nothing was logged, so a missing announcement fails the test.
    EXPECT_EQ(0x80, MessageRecorder::Of(kTransformChanged).at(0).mask);

    // An index that already names this transform changes and sends nothing.
    MessageRecorder::Clear();
    // With two children the child is already at index 1, after "second".
    child.SetSiblingIndex(1);
    EXPECT_TRUE(MessageRecorder::Log().empty());
}

TEST_F(TransformNotification, SilentChangesAreAnnouncedOnceByTheBatchCall)
{
    child.SetLocalPositionWithoutNotification(Vector3f(1, 0, 0));
    child.SetLocalRotationWithoutNotification(Quaternionf(0, 0, 1, 0));
    EXPECT_TRUE(MessageRecorder::Log().empty());
    // The bits of both silent changes add up: 0x1 for position and 0x2 for rotation.
    EXPECT_EQ(0x3, child.GetPendingChangeMask());
    // The chain walks see the new values at once.
    EXPECT_TRUE(Near(Vector3f(1, 0, 0), grandchild.GetPosition()));

    // Called on the root, which did not change itself: the call searches the subtree for pending
    // changes. The two changes arrive as one message per transform, and the pending mask is empty
    // afterwards.
    root.SendTransformChangedToModifiedTransforms();
    EXPECT_EQ((std::vector<Received>{{"child", kChanged, 0x3}, {"grandchild", kChanged, 0x3}}), MessageRecorder::Log());
    EXPECT_EQ(0, child.GetPendingChangeMask());
    EXPECT_TRUE(Near(Vector3f(1, 0, 0), grandchild.GetLocalToWorldMatrix().GetPosition()));

    MessageRecorder::Clear();
    grandchild.SetLocalScaleWithoutNotification(Vector3f(3, 3, 3));
    // The transform type follows the new scale at once, without waiting for the announcement.
    EXPECT_EQ(kScaleUniform, grandchild.GetInternalTransformType());
    root.SendTransformChangedToModifiedTransforms();
    // A silent scale change leaves just 0x8 pending, unlike the 0xB of the announcing setter.
    // Transforms above the changed one hear nothing.
    EXPECT_EQ((std::vector<Received>{{"grandchild", kChanged, 0x8}}), MessageRecorder::Log());
}

TEST_F(TransformNotification, CompareSettersIgnoreChangesWithinEpsilon)
{
    child.SetLocalRotation(Quaternionf(0, 0, 1, 0));
    child.SetLocalPosition(Vector3f(1, 1, 1));
    child.SetLocalScale(Vector3f(2, 2, 2));
    MessageRecorder::Clear();

    child.SetLocalRotationOnCompareWithoutNotification(Quaternionf(0, 0, -1, 0)); // the same rotation
    child.SetLocalPositionOnCompareWithoutNotification(Vector3f(1, 1, 1.000001f));
    child.SetLocalScaleOnCompareWithoutNotification(Vector3f(2, 2.000001f, 2));
    EXPECT_EQ(0, child.GetPendingChangeMask());
    // The stored rotation keeps its sign, so the setter skipped the write and did not merely leave
    // the mask alone.
    EXPECT_EQ(Quaternionf(0, 0, 1, 0), child.GetLocalRotation());

    // A difference of 0.1 is well beyond the tolerance. Position and scale together leave 0x1 +
    // 0x8 = 0x9, and the uneven scale of 2, 1, 2 changes the transform type.
    child.SetLocalPositionOnCompareWithoutNotification(Vector3f(1, 1, 1.1f));
    child.SetLocalScaleOnCompareWithoutNotification(Vector3f(2, 1, 2));
    EXPECT_EQ(0x9, child.GetPendingChangeMask());
    EXPECT_EQ(kScaleNonUniform, child.GetInternalTransformType());
    // The position bit is already set, so this adds nothing. The half turn about another axis then
    // adds 0x2, which makes 0xB.
    child.DirtyPositionMaskWithoutNotification();
    child.SetLocalRotationOnCompareWithoutNotification(Quaternionf(0, 1, 0, 0));
    EXPECT_EQ(0xB, child.GetPendingChangeMask());
}

TEST_F(TransformNotification, AwakeningAnnouncesOnlyInTheDefaultMode)
{
    child.AwakeFromLoad(kLoadedFromFileAwakeFromLoad);
    EXPECT_TRUE(MessageRecorder::Log().empty());

    child.SetChangedFlag(false);
    child.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Awakening sends 0x40 on top of the three pose bits: 0x40 + 0xB = 0x4B. No value has changed
    // here, so the mode alone causes the message. Reset below sends 0xB without that extra bit.
    EXPECT_EQ((std::vector<Received>{{"child", kChanged, 0x4B}, {"grandchild", kChanged, 0x4B}}),
              MessageRecorder::Log());
    EXPECT_TRUE(child.GetChangedFlag());

    // Reset announces too.
    MessageRecorder::Clear();
    child.Reset();
    EXPECT_EQ(0xB, MessageRecorder::Of(kTransformChanged).at(0).mask);
}

TEST_F(TransformNotification, DetachingForDestructionTellsTheFather)
{
    grandchild.RemoveFromParent(true);
    // There is no new father, so only the old one hears about its children, as the last message.
    // The change carries the parenting bit 0x20 alone.
    EXPECT_EQ((std::vector<Received>{{"grandchild", kBeforeParentChanged, -1},
                                     {"grandchild", kChanged, 0x20},
                                     {"grandchild", kParentChanged, -1},
                                     {"child", kChildrenChanged, -1}}),
              MessageRecorder::Log());
    EXPECT_EQ(0, child.GetChildrenCount());
}

TEST_F(TransformNotification, BroadcastReachesTheSubtreeInOrder)
{
    Transform& second = h.Make("second", &root);
    (void)second;
    MessageData empty;
    root.BroadcastMessageAny(kTransformChildrenChanged, empty);
    // Depth first: the grandchild comes before "second", although "second" is a direct child of
    // the root.
    EXPECT_EQ((std::vector<Received>{{"root", kChildrenChanged, -1},
                                     {"child", kChildrenChanged, -1},
                                     {"grandchild", kChildrenChanged, -1},
                                     {"second", kChildrenChanged, -1}}),
              MessageRecorder::Log());
}

TEST(TransformWithoutGameObject, ChangesInvalidateWithoutMessages)
{
    MessageRecorder recorder;
    Hierarchy h;
    Transform& detached = h.MakeDetached();
    // A new transform counts as changed, with position, rotation and scale all pending.
    EXPECT_TRUE(detached.GetChangedFlag());
    EXPECT_EQ(0xB, detached.GetPendingChangeMask());
    detached.Reset(); // no game object: nothing announced, the pending bits stay
    EXPECT_EQ(0xB, detached.GetPendingChangeMask());
    EXPECT_EQ(Vector3f::one, detached.GetLocalScale());

    // The setter clears the pending bits even though there is no game object to send a message to,
    // while Reset above left them in place.
    detached.SetLocalPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(0, detached.GetPendingChangeMask());
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), detached.GetLocalToWorldMatrix().GetPosition()));
    EXPECT_TRUE(MessageRecorder::Log().empty());
}

namespace
{
class TransformConsistency : public ::testing::Test
{
protected:
    TransformConsistency() : parent(h.Make("parent")), a(h.Make("a", &parent)), b(h.Make("b", &parent)) {}

    Hierarchy h;
    Transform& parent;
    Transform& a;
    Transform& b;
};
} // namespace

TEST_F(TransformConsistency, NonFiniteValuesBecomeZeroAndTheRotationUnit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Uses the silent setters, so the bad values are stored without announcing them, and
    // CheckConsistency finds them there.
    a.SetLocalPositionWithoutNotification(Vector3f(nan, 2, -inf));
    a.SetLocalRotationWithoutNotification(Quaternionf(nan, 0, 0, 2));
    a.SetLocalScaleWithoutNotification(Vector3f(inf, 1, 1));
    a.CheckConsistency();
    // Each component is judged on its own: the NaN and the infinity become 0, the valid 2 stays.
    EXPECT_EQ(Vector3f(0, 2, 0), a.GetLocalPosition());
    // Replacing the NaN gives 0, 0, 0, 2, and bringing that to unit length gives the identity.
    EXPECT_EQ(Quaternionf::identity(), a.GetLocalRotation());
    // A bad scale component also becomes 0, not 1, which leaves the scale uneven.
    EXPECT_EQ(Vector3f(0, 1, 1), a.GetLocalScale());
    EXPECT_EQ(kScaleNonUniform, a.GetInternalTransformType());
}

TEST_F(TransformConsistency, BrokenChildListsAreRepairedAndReported)
{
    Transform& stranger = h.Make("stranger");
    // The list starts as a, b, and the entries below make it a, b, null, a, stranger, a. They go
    // in directly, so no father link changes along with them.
    Transform::TransformComList& children = parent.GetChildrenInternal();
    children.push_back(Transform::TransformPtr(nullptr));
    children.push_back(Transform::TransformPtr(&a));
    children.push_back(Transform::TransformPtr(&stranger)); // its father is not parent
    children.push_back(Transform::TransformPtr(&a));

    ObjectModelTests::LogCapture log;
    parent.CheckConsistency();
    // The first link to each real child stays in place and the later ones go, so the order a, b
    // survives the repair.
    EXPECT_EQ("ab", std::string(parent.GetChild(0).GetName()) + parent.GetChild(1).GetName());
    EXPECT_EQ(2, parent.GetChildrenCount());
    EXPECT_TRUE(log.Contains("CheckConsistency: Transform child can't be loaded"));
    EXPECT_TRUE(log.Contains("CheckConsistency: Transform child has another parent"));
    EXPECT_TRUE(log.Contains(
        "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent"));

    // A father that does not list its child takes it back.
    parent.ClearChild(&a);
    // The father link still names the parent although its list no longer has the child. The repair
    // appends it at the end, which turns the order into b, a.
    a.CheckConsistency();
    EXPECT_EQ("ba", std::string(parent.GetChild(0).GetName()) + parent.GetChild(1).GetName());
}

TEST_F(TransformConsistency, ALoopOfFatherLinksIsBroken)
{
    // parent -> a -> parent, as a corrupt file could link them.
    parent.GetParentPtrInternal() = &a;
    // Links the loop from both sides, so that the loop itself is what is wrong and not a list that
    // disagrees with a father link.
    a.GetChildrenInternal().push_back(Transform::TransformPtr(&parent));
    ObjectModelTests::LogCapture log;
    b.CheckConsistency(); // below the loop, not in it: left to the loop's members
    EXPECT_FALSE(log.Contains("own ancestor"));
    // The loop is opened at the member being checked: the parent loses its father and becomes a
    // root, and the other transform drops it from its children.
    parent.CheckConsistency();
    EXPECT_TRUE(log.Contains("CheckConsistency: Transform is its own ancestor"));
    EXPECT_EQ(nullptr, parent.GetParent());
    EXPECT_EQ(0, a.GetChildrenCount());
    // Counting the depth follows the father links to the root, which has an end again: one step
    // from b to the parent.
    EXPECT_EQ(1, GetTransformDepth(b));
}
